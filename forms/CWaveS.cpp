// Form description of the wave skip window.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveS.h"

void BuildCWaveS(TCWaveS* f) {
    f->SetName("CWaveS");
    f->SetCaption("Skip");
    f->SetBorderStyle(bsSingle);
    // Only the system menu and minimize icons are shown, and the single border keeps the size
    // fixed.
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, 436, 100);

    struct Def {
        // slot is the address of the form's button field that the loop fills in.
        TBitBtn** slot;
        const char* name;
        const char* caption;
    };
    const Def buttons[5] = {{&f->BitBtn1, "BitBtn1", "|<Head"},
                            {&f->BitBtn2, "BitBtn2", "<Prev"},
                            {&f->BitBtn3, "BitBtn3", "Next>"},
                            {&f->BitBtn4, "BitBtn4", "Last>|"},
                            {&f->BitBtn5, "BitBtn5", "Close"}};
    for (int i = 0; i < 5; ++i) {
        // Buttons step 84 from left 8 (8, 92, 176, 260, 344), so Close ends at 424 inside the
        // 436-wide form.
        auto* b = MakeControl<TBitBtn>(f, f, buttons[i].name, 8 + 84 * i, 40, 80, 27);
        b->SetCaption(buttons[i].caption);
        // Tag is the position, so BitBtnClick gets 0 Head, 1 Prev, 2 Next, 3 Last and 4 Close.
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *buttons[i].slot = b;
    }
    // Info and Indx sit side by side above the buttons, lowered and with an empty caption.
    f->Info = MakeControl<TPanel>(f, f, "Info", 8, 6, 164, 26);
    f->Indx = MakeControl<TPanel>(f, f, "Indx", 176, 6, 164, 26);
    for (TPanel* p : {f->Info, f->Indx}) {
        p->SetBevelOuter(bvLowered);
        p->SetCaption("");
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
