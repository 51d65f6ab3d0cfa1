/*
 * Runs the wait dialog and the lock it puts on the window that owns it. The constructor builds the
 * panels, takes the owner's colour and registers itself in AWait when that is empty; Create
 * refuses while AWait is set. BeginProgress records where the transfer runs, and LockOwner then
 * swaps the owner's close query for one that only notes the request, disables the owner and marks
 * it busy. UnlockOwner, reached from FormClose or the destructor, restores all three and replays a
 * noted close.
 */
#include "core/services/ZTQMasterAWait.h"

#include "core/services/Language.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TAWait> AWait;

TAWait::TAWait(TComponent* owner, int parts) : TForm(owner) {
    BuildAWait(this, parts);
    ownerForm_ = dynamic_cast<TForm*>(owner);
    if (ownerForm_)
        SetColor(ownerForm_->Color());
    if (Language)
        Language->TranslateForm(this);
    if (!AWait)
        AWait = this;
}

TAWait::~TAWait() {
    // Deleted with its window or directly: no close of the owner from here.
    closeAsked_ = false;
    UnlockOwner();
}

TAWait* TAWait::Create(TComponent* owner, int parts) {
    if (AWait)
        return nullptr;
    return new TAWait(owner, parts);
}

void TAWait::BeginProgress(int max) {
    Pb1->SetMax(max);
    // Taken only while not locked, so a second BeginProgress keeps the values of the first.
    if (!locked_ && Application) {
        loopLevel_ = Application->LoopLevel();
        handlerDepth_ = Application->DispatchDepth();
    }
    LockOwner();
    Show();
    BringToFront();
    Repaint();
}

void TAWait::StepProgress() {
    Pb1->SetPosition(Pb1->Position() + 1);
}

void TAWait::BeginSubProgress(int max) {
    Pb2->SetMax(max);
    Pb2->SetPosition(0);
}

void TAWait::StepSubProgress() {
    Pb2->SetPosition(Pb2->Position() + 1);
}

void TAWait::LockOwner() {
    if (locked_ || !ownerForm_)
        return;
    locked_ = true;
    closeAsked_ = false;
    ownerCloseQuery_ = ownerForm_->OnCloseQuery;
    // Every close request of the owner is refused and remembered until UnlockOwner puts the saved
    // handler back.
    ownerForm_->OnCloseQuery = [this](TObject*, bool& canClose) {
        closeAsked_ = true;
        canClose = false;
    };
    ownerWasEnabled_ = ownerForm_->Enabled();
    ownerForm_->SetEnabled(false);
    Application->MarkBusy(ownerForm_);
}

void TAWait::UnlockOwner() {
    if (!locked_)
        return;
    locked_ = false;
    TForm* owner = ownerForm_;
    owner->OnCloseQuery = ownerCloseQuery_;
    ownerCloseQuery_ = nullptr;
    owner->SetEnabled(ownerWasEnabled_);
    Application->UnmarkBusy(owner);
    // A close asked for during the transfer goes through the window's
    // normal close now.
    if (closeAsked_) {
        closeAsked_ = false;
        owner->Close();
    }
}

void TAWait::FormShow(TObject*) {
    cancelled = false;
}

void TAWait::BitBtnClick(TObject*) {
    cancelled = true;
}

void TAWait::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
    // Only a dialog registered in AWait clears it.
    if (AWait == this)
        AWait = nullptr;
    UnlockOwner();
}

void TAWait::FormKeyPress(TObject*, char&) {}
