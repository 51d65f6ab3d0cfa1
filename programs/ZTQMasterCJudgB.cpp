/*
 * A modal picker for an NG bit. FormShow marks the caller's value in Ngb, a click on an entry
 * writes its index back through value_ and closes with OK, and Escape closes with Cancel.
 */
#include "programs/ZTQMasterCJudgB.h"

#include "core/services/Language.h"
#include "platform/ui/ExtCtrls.h"

FormRef<TCJudgB> CJudgB;

TCJudgB::TCJudgB(int* value, TComponent* Owner) : TForm(Owner), value_(value) {
    BuildCJudgB(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCJudgB::FormShow(TObject*) {
    // Choosing the caller's value is no click of the user.
    showing_ = true;
    const int v = value_ ? *value_ : -1;
    // A value outside the group's entries selects nothing.
    Ngb->SetItemIndex(v >= 0 && v < Ngb->Items()->Count() ? v : -1);
    showing_ = false;
}

void TCJudgB::RadioGroupClick(TObject*) {
    if (showing_ || Ngb->ItemIndex() < 0)
        return;
    if (value_)
        *value_ = Ngb->ItemIndex();
    SetModalResult(mrOk);
}

void TCJudgB::FormKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}
