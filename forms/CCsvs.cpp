// Form description of the CSV save settings.
#include "platform/ui/UI.h"
#include "results/SettingGrid.h"
#include "results/ZTQMasterCCsvs.h"

void BuildCCsvs(TCCsvs* f) {
    f->SetName("CCsvs");
    f->SetCaption("CSV save");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, 280, 170);

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 8, 256, 80);
    f->GroupBox1->SetCaption("CSV making selection");
    // The check boxes are given no initial state here.
    f->CheckBox1 = MakeControl<TCheckBox>(f, f->GroupBox1, "CheckBox1", 16, 24, 220, 20);
    f->CheckBox1->SetCaption("Numerical data");
    f->CheckBox2 = MakeControl<TCheckBox>(f, f->GroupBox1, "CheckBox2", 16, 50, 220, 20);
    f->CheckBox2->SetCaption("Wave data");

    // The helper receives both button slots, the position 84, 100, and the one click handler that
    // both buttons share.
    MakeOkCancel(f, f->BitBtn1, f->BitBtn2, 84, 100, [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Destruction is routed to FormDestroy, besides the show and close hooks.
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
