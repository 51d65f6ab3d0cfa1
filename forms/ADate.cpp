// Form description of "Date setting".
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterADate.h"

namespace {

// Year, month, day, then hour, minute, second, in one row of the group.
void MakeClockPanels(TADate* f, TGroupBox* group, const std::array<TPanel**, 6>& slots,
                     const char* prefix) {
    // Panel names are prefix plus field, for example "Myy" or "Pss".
    static const char* const kFields[6] = {"yy", "mm", "dd", "hh", "nn", "ss"};
    int left = 10;
    for (int i = 0; i < 6; ++i) {
        // The year panel is wider than the five two-digit fields.
        const int width = i == 0 ? 56 : 38;
        const std::string name = std::string(prefix) + kFields[i];
        auto* p = MakeControl<TPanel>(f, group, name.c_str(), left, 24, width, 24);
        p->SetBevelOuter(bvLowered);
        p->SetAlignment(taRightJustify);
        p->SetCaption("");
        *slots[static_cast<std::size_t>(i)] = p;
        // Gaps are 6 px, except 18 px after the day to split the date from the time. The panels
        // start at 10, 72, 116, 172, 216 and 260, so the last one ends at 298, inside the 308-wide
        // group.
        left += width + (i == 2 ? 18 : 6);
    }
}

} // namespace

// Lays out the controller clock row (ZTQ, M panels) above the PC clock row (P panels), then the
// Receive, Transmit and Close buttons, which all call BitBtnClick. Loaded is called last, after
// every control and handler exists.
void BuildADate(TADate* f) {
    f->SetName("ADate");
    f->SetCaption("Date setting");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(324);
    f->SetClientHeight(204);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 90, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    f->Sp->OnClick = [f](TObject* s) { f->ComboBoxClick(s); };

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 42, 308, 58);
    f->GroupBox1->SetCaption("ZTQ");
    MakeClockPanels(f, f->GroupBox1, {&f->Myy, &f->Mmm, &f->Mdd, &f->Mhh, &f->Mnn, &f->Mss}, "M");
    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 106, 308, 58);
    f->GroupBox2->SetCaption("PC");
    MakeClockPanels(f, f->GroupBox2, {&f->Pyy, &f->Pmm, &f->Pdd, &f->Phh, &f->Pnn, &f->Pss}, "P");

    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Receive", "Transmit", "Close"}, 8, 172, 100,
                            [f](TObject* s) { f->BitBtnClick(s); });

    // A hidden panel that holds a spindle number; it is never shown.
    f->SNo_ = MakeControl<TPanel>(f, f, "SNo_", 200, 10, 40, 24);
    f->SNo_->SetVisible(false);

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    // Ticks once a second; whether it runs is left to the form's own code.
    f->Timer->SetInterval(1000);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
