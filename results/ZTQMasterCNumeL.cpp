/*
 * Edits a NumericFilter in place. On show it ticks the spindle boxes Scb1..Scb32 and the program
 * boxes Pcb1..Pcb31 from the filter and picks the judgement item. The OK button writes the boxes
 * and the judgement back. The ALL ON and ALL OFF buttons act only on the check boxes inside their
 * own group box, and Cancel leaves the filter as it was. A null filter makes show and OK touch
 * nothing but the modal result.
 */
#include "results/ZTQMasterCNumeL.h"

#include "core/services/Language.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCNumeL> CNumeL;

TCNumeL::TCNumeL(TComponent* Owner, NumericFilter* filter) : TForm(Owner), filter_(filter) {
    BuildCNumeL(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCNumeL::FormShow(TObject*) {
    if (!filter_)
        return;
    // A number whose box the form lacks is skipped, both here and on OK, so that entry of the
    // filter keeps its value.
    for (int n = 1; n <= 32; ++n)
        if (auto* box = Find<TCheckBox>(Format("Scb%d", n)))
            box->SetChecked(filter_->Spindle(n) != 0);
    for (int n = 1; n <= 31; ++n)
        if (auto* box = Find<TCheckBox>(Format("Pcb%d", n)))
            box->SetChecked(filter_->Program(n) != 0);
    // A judgement outside the three items selects none.
    const int judge = filter_->Judge();
    Jud->SetItemIndex(judge >= 0 && judge < Jud->Items()->Count() ? judge : -1);
}

void TCNumeL::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TControl*>(Sender);
    if (!button)
        return;
    // Tags 0 and 1 are ALL ON and ALL OFF. The group is the button's parent, so the same two cases
    // serve both the spindle group and the program group.
    switch (button->Tag) {
    case 0:
    case 1: {
        TWinControl* group = button->Parent();
        if (!group)
            return;
        for (int i = 0; i < group->ControlCount(); ++i) {
            TControl* c = group->Controls(i);
            // Only check boxes change; the group's buttons and any other controls in it are left
            // alone.
            if (c->ClassName() == "TCheckBox")
                static_cast<TCheckBox*>(c)->SetChecked(button->Tag == 0);
        }
        break;
    }
    case 2:
        if (filter_) {
            for (int n = 1; n <= 32; ++n)
                if (auto* box = Find<TCheckBox>(Format("Scb%d", n)))
                    filter_->Spindle(n) = box->Checked() ? 1 : 0;
            for (int n = 1; n <= 31; ++n)
                if (auto* box = Find<TCheckBox>(Format("Pcb%d", n)))
                    filter_->Program(n) = box->Checked() ? 1 : 0;
            // No choice keeps "all".
            filter_->Judge() = Jud->ItemIndex() >= 0 ? Jud->ItemIndex() : 0;
        }
        // OK sets mrOk even when there is no filter to write.
        SetModalResult(mrOk);
        break;
    case 3:
        SetModalResult(mrCancel);
        break;
    default:
        break;
    }
}

void TCNumeL::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
