/*
 * Runs the Setting dialog on the caller's integer. The show selects the radio item that integer
 * names, OK writes the chosen item back and closes with mrOk, and every close frees the form.
 */
#include "tools/ZTQMasterCMotoS.h"

#include "core/services/Language.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

FormRef<TCMotoS> CMotoS;

TCMotoS::TCMotoS(TComponent* Owner) : TForm(Owner) {
    BuildCMotoS(this);
    if (Language)
        Language->TranslateForm(this);
}

TCMotoS* TCMotoS::CreateWithSetting(TComponent* Owner, int32_t* standard) {
    auto* d = new TCMotoS(Owner);
    d->standard_ = standard;
    return d;
}

void TCMotoS::FormShow(TObject*) {
    const int32_t value = standard_ ? *standard_ : -1;
    // A missing setting, or a value with no item, shows no choice, and OK then leaves the caller's
    // integer unchanged.
    Rg1->SetItemIndex(value >= 0 && value < Rg1->Items()->Count() ? value : -1);
}

void TCMotoS::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCMotoS::BitBtn1Click(TObject*) {
    if (standard_ && Rg1->ItemIndex() >= 0)
        *standard_ = Rg1->ItemIndex();
    SetModalResult(mrOk);
}
