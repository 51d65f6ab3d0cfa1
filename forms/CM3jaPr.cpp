// Form description of the servo amplifier's pulse reset window.
#include "maintenance/ZTQMasterCM3jaPr.h"
#include "platform/ui/UI.h"

void BuildCM3jaPr(TCM3jaPr* f) {
    f->SetName("CM3jaPr");
    f->SetCaption("MR-J3A Pulse reset");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(231);
    f->SetClientHeight(87);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 80, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    // A single top line divides the SP selector from the buttons.
    f->Bevel1 = MakeControl<TBevel>(f, f, "Bevel1", 8, 44, 215, 2);
    f->Bevel1->SetShape(bsTopLine);

    const char* buttons[2] = {"Reset", "Close"};
    TBitBtn** slots[2] = {&f->BitBtn1, &f->BitBtn2};
    for (int i = 0; i < 2; ++i) {
        auto* b =
            MakeControl<TBitBtn>(f, f, i == 0 ? "BitBtn1" : "BitBtn2", 8 + i * 111, 54, 104, 27);
        b->SetCaption(buttons[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // This window saves through SaveSettings.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
