// Form description of the transmission rate window.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCDebu7.h"
#include "platform/ui/UI.h"

void BuildCDebu7(TCDebu7* f) {
    f->SetName("CDebu7");
    f->SetCaption("Transmission rate");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(224);
    f->SetClientHeight(308);
    f->SetKeyPreview(true);

    // The lambda stores the new label in the form field passed by reference. Every label it makes
    // is 16 px high and sits directly on the form.
    const auto label = [f](TLabel*& l, const char* name, const char* caption, int left, int top,
                           int width) {
        l = MakeControl<TLabel>(f, f, name, left, top, width, 16);
        l->SetCaption(caption);
    };
    label(f->Label1, "Label1", "SP No.:", 10, 14, 88);
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 100, 10, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(16);

    label(f->Label2, "Label2", "Address:", 10, 44, 88);
    f->Syu = MakeControl<TComboBox>(f, f, "Syu", 100, 40, 42, 24);
    f->Syu->SetStyle(csDropDownList);
    // The four address letters are added in a fixed order, and index 0 selects "C" at start.
    for (const char* letter : {"C", "D", "R", "S"})
        f->Syu->Items()->Add(letter);
    f->Syu->SetItemIndex(0);
    f->Adr = MakeControl<TEdit>(f, f, "Adr", 146, 40, 68, 24);
    // The address starts as "999999", and the word and loop counts start as "100". All three are
    // right-aligned below.
    f->Adr->SetCaption("999999");

    label(f->Label3, "Label3", "WORD count:", 10, 74, 88);
    f->Suu = MakeControl<TEdit>(f, f, "Suu", 100, 70, 64, 24);
    f->Suu->SetCaption("100");
    label(f->Label4, "Label4", "Loop count:", 10, 104, 88);
    f->Cnt = MakeControl<TEdit>(f, f, "Cnt", 100, 100, 64, 24);
    f->Cnt->SetCaption("100");
    for (TEdit* e : {f->Adr, f->Suu, f->Cnt})
        e->SetAlignment(taRightJustify);

    label(f->Label7, "Label7", "Access:", 10, 134, 88);
    f->Acc = MakeControl<TComboBox>(f, f, "Acc", 100, 130, 84, 24);
    f->Acc->SetStyle(csDropDownList);
    f->Acc->Items()->Add("Read");
    f->Acc->Items()->Add("Write");
    f->Acc->SetItemIndex(0);

    label(f->Label5, "Label5", "Total time:", 10, 168, 88);
    // The three result panels sit 30 px apart at tops 164, 194 and 224. Each has a caption on the
    // left and a unit label on the right.
    f->Ttm = kit::MakeValuePanel(f, f, "Ttm", 100, 164, 84);
    label(f->Label6, "Label6", "ms", 190, 168, 26);
    label(f->Label8, "Label8", "Mean time:", 10, 198, 88);
    f->Mtm = kit::MakeValuePanel(f, f, "Mtm", 100, 194, 84);
    label(f->Label9, "Label9", "ms", 190, 198, 26);
    label(f->Label10, "Label10", "NG count:", 10, 228, 88);
    f->Ncn = kit::MakeValuePanel(f, f, "Ncn", 100, 224, 84);
    // This third unit label is built and then hidden, so the NG count row shows no unit.
    label(f->Label11, "Label11", "ms", 190, 228, 26);
    f->Label11->SetVisible(false);

    f->ProgressBar = MakeControl<TProgressBar>(f, f, "ProgressBar", 8, 256, 208, 14);

    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 8, 276, 100, 28);
    f->SpeedButton1->SetCaption("Start");
    // Group index 1 with all-up allowed turns Start into a toggle button that stays down until it
    // is clicked again.
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButton1Click(s); };
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 116, 276, 100, 28);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetEnabled(false);
    // The timer starts disabled with a 10 ms interval, much shorter than the other windows'
    // timers.
    f->Timer->SetInterval(10);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
