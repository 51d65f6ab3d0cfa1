// The wait dialog of long transfers: a stay-on-top progress window with an
// optional Cancel button. The transfer steps it, lets pending window
// messages run between steps and stops when `cancelled` is set.
//
// One transfer at a time: create it with TAWait::Create, which answers null
// while another wait dialog exists (AWait is never overwritten). From
// BeginProgress until the dialog closes, the window that owns it refuses to
// close (a close asked for meanwhile runs when the dialog closes), its
// controls are disabled and a deferred free of it waits.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <functional>

class TPanel;
class TLabel;
class TProgressBar;
class TBitBtn;

class TAWait : public TForm {
public:
    // Panels by the bits of `parts`: 1 message, 2 first bar, 4 second bar,
    // 8 Cancel button. Stored in AWait when no other wait dialog exists.
    TAWait(TComponent* owner, int parts);
    ~TAWait() override;

    // The wait dialog of a new transfer, or null while another one runs.
    static TAWait* Create(TComponent* owner, int parts);

    // First bar: maximum `max`, then the window is shown on top at once.
    void BeginProgress(int max);
    void StepProgress();
    // Second bar (backup transfer): maximum and position 0, then steps.
    void BeginSubProgress(int max);
    void StepSubProgress();

    bool cancelled = false;

    // Controls (form description in forms/AWait.cpp).
    TPanel* P1 = nullptr;
    TLabel* Msg1 = nullptr;
    TLabel* Msg2 = nullptr;
    TPanel* P2 = nullptr;
    TProgressBar* Pb1 = nullptr;
    TPanel* P3 = nullptr;
    TProgressBar* Pb2 = nullptr;
    TPanel* P4 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    // Handlers.
    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);

    // The window whose transfer this is (null when the owner is no window).
    TForm* OwnerForm() const { return ownerForm_; }
    bool Locked() const { return locked_; }
    // Where the transfer runs, taken by BeginProgress: the message loops
    // running one inside the other (a higher level now means a box or a
    // modal window waits above the transfer) and the handlers running
    // beneath it (fewer once the one that runs the transfer has returned).
    int LoopLevel() const { return loopLevel_; }
    int HandlerDepth() const { return handlerDepth_; }

private:
    void LockOwner();
    void UnlockOwner();
    TForm* ownerForm_ = nullptr;
    bool locked_ = false;
    int loopLevel_ = 0;
    int handlerDepth_ = 0;
    bool ownerWasEnabled_ = true;
    bool closeAsked_ = false;
    TCloseQueryEvent ownerCloseQuery_;
};

// The form description (forms/AWait.cpp).
void BuildAWait(TAWait* f, int parts);

extern FormRef<TAWait> AWait;
