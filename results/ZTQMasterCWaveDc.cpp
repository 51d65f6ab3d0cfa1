/*
 * A print comment dialog that keeps the caller's line list. Its button replaces those lines with
 * the memo's and closes with OK, and the form frees itself on close.
 */
#include "results/ZTQMasterCWaveDc.h"

#include "core/services/Language.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCWaveDc> CWaveDc;

TCWaveDc::TCWaveDc(TComponent* Owner, TStringList* lines) : TForm(Owner), lines_(lines) {
    BuildCWaveDc(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCWaveDc::BitBtnClick(TObject*) {
    if (lines_) {
        lines_->Clear();
        for (int i = 0; i < Memo->Lines()->Count(); ++i)
            lines_->Add(Memo->Lines()->Strings(i));
    }
    SetModalResult(mrOk);
}

void TCWaveDc::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
