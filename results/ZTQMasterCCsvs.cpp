/*
 * Window for the two CSV save switches held in the store's CsvSave words. On show the boxes take
 * their state from the store. Only OK (tag 0) writes them back, and every button closes the
 * window. Without a store the boxes keep their built state and OK writes nothing.
 */
#include "results/ZTQMasterCCsvs.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCCsvs> CCsvs;

namespace {

constexpr const char* kCsvsSection = "CCsvs";

} // namespace

TCCsvs::TCCsvs(TComponent* Owner) : TForm(Owner) {
    BuildCCsvs(this);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCCsvs::FormShow(TObject*) {
    RestorePlacement(this, kCsvsSection);
    if (DBase) {
        CheckBox1->SetChecked(DBase->CsvSave[0] != 0);
        CheckBox2->SetChecked(DBase->CsvSave[1] != 0);
    }
}

void TCCsvs::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

// This window keeps its place when it is destroyed, not when it closes.
void TCCsvs::FormDestroy(TObject*) {
    SaveSettings();
}

void TCCsvs::SaveSettings() {
    SavePlacement(this, kCsvsSection);
}

void TCCsvs::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (button && button->Tag == 0 && DBase) {
        DBase->CsvSave[0] = CheckBox1->Checked() ? 1 : 0;
        DBase->CsvSave[1] = CheckBox2->Checked() ? 1 : 0;
    }
    // Both buttons close the window. caFree then frees the form, and its destruction saves its
    // placement.
    Close();
}
