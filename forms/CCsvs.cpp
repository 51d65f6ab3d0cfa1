// Form description of the CSV save settings.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCCsvs.h"

void BuildCCsvs(TCCsvs* f) {
    f->SetName("CCsvs");
    f->SetCaption("CSV save");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, 280, 170);

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 8, 256, 80);
    f->GroupBox1->SetCaption("CSV making selection");
    f->CheckBox1 = MakeControl<TCheckBox>(f, f->GroupBox1, "CheckBox1", 16, 24, 220, 20);
    f->CheckBox1->SetCaption("Numerical data");
    f->CheckBox2 = MakeControl<TCheckBox>(f, f->GroupBox1, "CheckBox2", 16, 50, 220, 20);
    f->CheckBox2->SetCaption("Wave data");

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 84, 100, 84, 27);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->Tag = 0;
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 178, 100, 84, 27);
    f->BitBtn2->SetCaption("Cancel");
    f->BitBtn2->Tag = 1;
    for (TBitBtn* b : {f->BitBtn1, f->BitBtn2})
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->Loaded();
}
