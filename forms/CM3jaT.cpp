// Form description of the servo amplifier's torque window.
#include "maintenance/ZTQMasterCM3jaT.h"
#include "platform/ui/UI.h"

namespace {

// The label of a row whose field starts at `top`.
TLabel* RowLabel(TCM3jaT* f, const char* name, const char* caption, int top) {
    // Each label sits 4 pixels below its field's top, so the texts line up.
    auto* label = MakeControl<TLabel>(f, f, name, 8, top + 4, 124, 16);
    label->SetCaption(caption);
    return label;
}

// The monitor panels only show values; they take no input.
TPanel* Monitor(TCM3jaT* f, const char* name, int top) {
    auto* p = MakeControl<TPanel>(f, f, name, 134, top, 80, 24);
    p->SetBevelOuter(bvLowered);
    p->SetAlignment(taRightJustify);
    p->SetCaption("");
    return p;
}

// The spin edit's limits are set before its value, so the starting value is checked against the
// final range.
TCSpinEdit* Spin(TCM3jaT* f, const char* name, int tag, int top, int min, int max, int value) {
    auto* s = MakeControl<TCSpinEdit>(f, f, name, 134, top, 80, 24);
    s->Tag = tag;
    s->SetMinValue(min);
    s->SetMaxValue(max);
    s->SetValue(value);
    // The spin edit starts disabled.
    s->SetEnabled(false);
    // Wired after the value, so building the form writes nothing.
    s->OnChange = [f](TObject* o) { f->CSpinEditChange(o); };
    return s;
}

} // namespace

void BuildCM3jaT(TCM3jaT* f) {
    f->SetName("CM3jaT");
    f->SetCaption("MR-J3A Torque");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(222);
    f->SetClientHeight(260);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 8, 12, 60, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 134, 8, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    // Group index 1 together with AllowAllUp makes Monitor a toggle: one click latches it down and
    // the next releases it.
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 8, 40, 206, 27);
    f->SpeedButton1->SetCaption("Monitor");
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };

    f->Label2 = RowLabel(f, "Label2", "Voltage monitor (V):", 76);
    // The two monitors sit at 76 and 106, 30 apart, under the toggle.
    f->VolM = Monitor(f, "VolM", 76);
    f->Label6 = RowLabel(f, "Label6", "DAC monitor (V):", 106);
    f->DacM = Monitor(f, "DacM", 106);
    f->Label4 = RowLabel(f, "Label4", "Target voltage (V):", 140);
    // The Tag selects the setting in CSpinEditChange: 0 is the target voltage (0 to 10, starting
    // at 10), 1 is the gain (500 to 1024, starting at 800), and 2 is the offset (-1024 to 1024,
    // starting at 500).
    f->CSpinEdit1 = Spin(f, "CSpinEdit1", 0, 140, 0, 10, 10);
    f->Label3 = RowLabel(f, "Label3", "Gain:", 170);
    f->CSpinEdit2 = Spin(f, "CSpinEdit2", 1, 170, 500, 1024, 800);
    f->Label5 = RowLabel(f, "Label5", "Offset:", 200);
    f->CSpinEdit3 = Spin(f, "CSpinEdit3", 2, 200, -1024, 1024, 500);

    const char* buttons[2] = {"Transmit", "Close"};
    TBitBtn** slots[2] = {&f->BitBtn1, &f->BitBtn2};
    for (int i = 0; i < 2; ++i) {
        auto* b =
            MakeControl<TBitBtn>(f, f, i == 0 ? "BitBtn1" : "BitBtn2", 8 + i * 106, 228, 100, 27);
        b->SetCaption(buttons[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    // The timer is created disabled with a 1000 ms interval.
    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(1000);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
