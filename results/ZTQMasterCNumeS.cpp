/*
 * Shows one check box per result column, CheckBox1 for column 0 onward, each ticked from the
 * caller's visibility flags on show. OK copies the ticks back as 1 or 0, and Escape cancels
 * without writing. A null set leaves the flags alone.
 */
#include "results/ZTQMasterCNumeS.h"

#include "core/services/Language.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCNumeS> CNumeS;

TCNumeS::TCNumeS(TComponent* Owner, NumericColumnSet* set) : TForm(Owner), set_(set) {
    BuildCNumeS(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCNumeS::FormShow(TObject*) {
    if (!set_)
        return;
    for (int i = 0; i < kNumericColumns; ++i)
        if (auto* box = Find<TCheckBox>(Format("CheckBox%d", i + 1)))
            box->SetChecked(set_->Visible[i] != 0);
}

void TCNumeS::BitBtnClick(TObject*) {
    if (set_)
        for (int i = 0; i < kNumericColumns; ++i)
            if (auto* box = Find<TCheckBox>(Format("CheckBox%d", i + 1)))
                set_->Visible[i] = box->Checked() ? 1 : 0;
    SetModalResult(mrOk);
}

void TCNumeS::FormKeyPress(TObject*, char& Key) {
    // 27 is Escape; clearing Key stops any further handling of it.
    if (Key == 27) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

void TCNumeS::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
