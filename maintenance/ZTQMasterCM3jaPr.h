// "MR-J3A Pulse reset": sends a spindle's controller the command that resets
// the pulse count of its servo amplifier. Only a failed write is reported.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBevel;
class TBitBtn;
class TComboBox;
class TLabel;

class TCM3jaPr : public TForm {
public:
    explicit TCM3jaPr(TComponent* Owner);

    TLabel* Label1 = nullptr;   // "SP No.:"
    TComboBox* Sp = nullptr;    // "01" .. "32", carrying 1 .. 32
    TBevel* Bevel1 = nullptr;   // between the list and the buttons
    TBitBtn* BitBtn1 = nullptr; // Reset (0)
    TBitBtn* BitBtn2 = nullptr; // Close (1)

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
};

void BuildCM3jaPr(TCM3jaPr* f);

extern FormRef<TCM3jaPr> CM3jaPr;
