/*
 * An options dialog that shows the int it was given as a check box and writes 1 or 0 back to it
 * only when OK is clicked. A null pointer shows unchecked and is never written.
 */
#include "programs/ZTQMasterCProgO.h"

#include "core/services/Language.h"
#include "platform/ui/UI.h"

FormRef<TCProgO> CProgO;

TCProgO::TCProgO(TComponent* owner, int* loadInputCheck) : TForm(owner), flag_(loadInputCheck) {
    BuildCProgO(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCProgO::FormShow(TObject*) {
    LoadInputCheck->SetChecked(flag_ && *flag_ != 0);
}

void TCProgO::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCProgO::BitBtn1Click(TObject*) {
    if (flag_)
        *flag_ = LoadInputCheck->Checked() ? 1 : 0;
}
