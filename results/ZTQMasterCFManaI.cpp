/*
 * Fills the edit from the caller's text on show and writes the edit back through that pointer only
 * on OK; with a null pointer the field starts empty and nothing is kept.
 */
#include "results/ZTQMasterCFManaI.h"

#include "core/services/Language.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCFManaI> CFManaI;

TCFManaI::TCFManaI(TComponent* Owner, std::string* text) : TForm(Owner), text_(text) {
    BuildCFManaI(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCFManaI::FormShow(TObject*) {
    Edit1->SetText(text_ ? *text_ : std::string());
}

void TCFManaI::BitBtnClick(TObject*) {
    if (text_)
        *text_ = Edit1->Text();
    SetModalResult(mrOk);
}

void TCFManaI::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
