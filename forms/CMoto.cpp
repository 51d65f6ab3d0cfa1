// Form description of the motor operation window.
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCMoto.h"

#include <initializer_list>
#include <tuple>

namespace {

// Creates a right-justified, lowered, empty panel for a numeric readout. The parent is passed
// separately from the form so the panel can sit inside a group box.
TPanel* ValuePanel(TCMoto* f, TWinControl* parent, const char* name, int left, int top, int width,
                   int height) {
    auto* p = MakeControl<TPanel>(f, parent, name, left, top, width, height);
    p->SetBevelOuter(bvLowered);
    p->SetAlignment(taRightJustify);
    p->SetCaption("");
    return p;
}

// The edit is read-only, so values arrive only through EditClick and EditKeyPress. The tag
// identifies the field: Can 0, SSpdC 1, RSpdC 2, RTrqC 3 and RVolC 4.
TEdit* KeypadEdit(TCMoto* f, TWinControl* parent, const char* name, int tag, int left, int top,
                  int width) {
    auto* e = MakeControl<TEdit>(f, parent, name, left, top, width, 24);
    e->SetReadOnly(true);
    e->SetAlignment(taRightJustify);
    e->Tag = tag;
    e->OnClick = [f](TObject* s) { f->EditClick(s); };
    e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return e;
}

// One bar column of the speed and restriction boxes: its caption panel, the
// limit labels above and below the bar, the monitor panel (when it has one),
// the keypad edit and the "Effective" box (when it has one).
struct BarColumn {
    // Each double pointer is the form member that receives the created control. A null monitor or
    // effective field makes MakeColumn skip that control.
    TPanel** caption;
    const char* captionName;
    const char* captionText;
    TLabel** max;
    const char* maxName;
    TTrackBar** bar;
    const char* barName;
    int barTag;
    int barMax;
    TLabel** min;
    const char* minName;
    TPanel** monitor;
    const char* monitorName;
    TEdit** edit;
    const char* editName;
    int editTag;
    TCheckBox** effective;
    const char* effectiveName;
};

// Lays one 80-wide column out at x = left from fixed tops: caption 18, max label 40, bar 56 to
// 156, min label 158, monitor 176, edit 202 and checkbox 230.
void MakeColumn(TCMoto* f, TWinControl* box, const BarColumn& c, int left) {
    constexpr int kWidth = 80;
    *c.caption = MakeControl<TPanel>(f, box, c.captionName, left, 18, kWidth, 20);
    (*c.caption)->SetBevelOuter(bvNone);
    (*c.caption)->SetCaption(c.captionText);
    // The max and min labels differ only in slot, name and top, so one loop creates both, each
    // starting at "0".
    for (auto [label, name, top] :
         {std::tuple{c.max, c.maxName, 40}, std::tuple{c.min, c.minName, 158}}) {
        *label = MakeControl<TLabel>(f, box, name, left, top, kWidth, 16);
        (*label)->SetAlignment(taCenter);
        (*label)->SetCaption("0");
    }
    // The 32-wide bar is centred in the column: for left = 5 its x is 5 + 40 − 16 = 29.
    auto* bar = MakeControl<TTrackBar>(f, box, c.barName, left + kWidth / 2 - 16, 56, 32, 100);
    bar->SetOrientation(trVertical);
    bar->SetTickMarks(tmBoth);
    bar->SetParams(0, 0, c.barMax);
    // Ticks land at a tenth of the range: 3000 gives a frequency of 300 and 1000 gives 100.
    bar->SetFrequency(c.barMax / 10);
    // The bar tag tells TrackBarChange which bar moved: SSpd 0, RSpd 1, RTrq 2 and RVol 3.
    bar->Tag = c.barTag;
    bar->OnChange = [f](TObject* s) { f->TrackBarChange(s); };
    *c.bar = bar;
    // The RSpd column passes no monitor, so no panel is made for it and no form member is written.
    if (c.monitor)
        *c.monitor = ValuePanel(f, box, c.monitorName, left, 176, kWidth, 22);
    *c.edit = KeypadEdit(f, box, c.editName, c.editTag, left, 202, kWidth);
    if (c.effective) {
        *c.effective = MakeControl<TCheckBox>(f, box, c.effectiveName, left, 230, kWidth, 18);
        (*c.effective)->SetCaption("Effective");
    }
}

TSpeedButton* Button(TCMoto* f, TWinControl* parent, const char* name, const char* caption, int tag,
                     int left, int top, int width, int height) {
    auto* b = MakeControl<TSpeedButton>(f, parent, name, left, top, width, height);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    return b;
}

} // namespace

void BuildCMoto(TCMoto* f) {
    f->SetName("CMoto");
    f->SetCaption("Motor operation");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(538);
    f->SetClientHeight(348);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 8, 12, 50, 16);
    f->Label1->SetCaption("SP No.:");
    // SNo gets no items in this function; choosing an entry calls SNoChange.
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 60, 8, 64, 24);
    f->SNo->SetStyle(csDropDownList);
    f->SNo->SetDropDownCount(12);
    f->SNo->OnChange = [f](TObject* s) { f->SNoChange(s); };
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 134, 12, 70, 16);
    f->Label2->SetCaption("Tool type:");
    f->Tty = MakeControl<TPanel>(f, f, "Tty", 206, 8, 150, 24);
    f->Tty->SetBevelOuter(bvLowered);
    f->Tty->SetCaption("");
    f->Label3 = MakeControl<TLabel>(f, f, "Label3", 366, 12, 88, 16);
    f->Label3->SetCaption("Acceleration:");
    f->Acc = MakeControl<TComboBox>(f, f, "Acc", 456, 8, 74, 24);
    f->Acc->SetStyle(csDropDownList);
    // "No" sits at index 0, so for levels 1 to 5 the item index equals the level.
    for (const char* item : {"No", "1", "2", "3", "4", "5"})
        f->Acc->Items()->Add(item);

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 38, 256, 108);
    f->GroupBox1->SetCaption("Positioning operation");
    f->Label4 = MakeControl<TLabel>(f, f->GroupBox1, "Label4", 10, 26, 84, 16);
    f->Label4->SetCaption("Monitor:");
    f->Ran = ValuePanel(f, f->GroupBox1, "Ran", 96, 22, 110, 24);
    f->Label7 = MakeControl<TLabel>(f, f->GroupBox1, "Label7", 212, 26, 38, 16);
    f->Label7->SetCaption("pls");
    f->Label8 = MakeControl<TLabel>(f, f->GroupBox1, "Label8", 10, 54, 84, 16);
    f->Label8->SetCaption("Instructions");
    f->Can = KeypadEdit(f, f->GroupBox1, "Can", 0, 96, 50, 110);
    f->Can->SetText("0");
    f->Label9 = MakeControl<TLabel>(f, f->GroupBox1, "Label9", 212, 54, 38, 16);
    f->Label9->SetCaption("pls");
    // Start is alone in group 1 with allow-all-up, so it toggles between down and up.
    f->SpeedButton1 = Button(f, f->GroupBox1, "SpeedButton1", "Start", 1, 10, 78, 100, 24);
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->Gsz = MakeControl<TCheckBox>(f, f->GroupBox1, "Gsz", 124, 80, 120, 20);
    f->Gsz->SetCaption("Relative");

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 150, 256, 62);
    f->GroupBox2->SetCaption("JOG operation");
    f->SpeedButton3 = Button(f, f->GroupBox2, "SpeedButton3", "CW", 3, 10, 22, 114, 32);
    f->SpeedButton4 = Button(f, f->GroupBox2, "SpeedButton4", "CCW", 4, 132, 22, 114, 32);
    // Besides the shared click handler, both jog buttons report press and release separately.
    for (TSpeedButton* jog : {f->SpeedButton3, f->SpeedButton4}) {
        jog->OnMouseDown = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            f->SpeedButtonMouseDown(s, b, sh, x, y);
        };
        jog->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            f->SpeedButtonMouseUp(s, b, sh, x, y);
        };
    }

    f->SpeedButton2 = Button(f, f, "SpeedButton2", "Stop", 2, 8, 218, 74, 30);
    f->Label5 = MakeControl<TLabel>(f, f, "Label5", 88, 225, 40, 16);
    f->Label5->SetCaption("ZERO");
    f->SpeedButton5 = Button(f, f, "SpeedButton5", "ON", 12, 128, 218, 40, 30);
    f->SpeedButton6 = Button(f, f, "SpeedButton6", "OFF", 13, 168, 218, 40, 30);
    // ON (tag 12) and OFF (tag 13) share group 2 without allow-all-up, so exactly one is down; ON
    // starts pressed.
    for (TSpeedButton* zero : {f->SpeedButton5, f->SpeedButton6})
        zero->SetGroupIndex(2);
    f->SpeedButton5->SetDown(true);
    // Origin (tag 14) is alone in group 3 with allow-all-up, so it toggles.
    f->SpeedButton7 = Button(f, f, "SpeedButton7", "Origin", 14, 212, 218, 52, 30);
    f->SpeedButton7->SetGroupIndex(3);
    f->SpeedButton7->SetAllowAllUp(true);
    f->Err = MakeControl<TPanel>(f, f, "Err", 8, 254, 256, 26);
    f->Err->SetBevelOuter(bvLowered);
    f->Err->SetCaption("");
    // The error panel draws its text in red.
    f->Err->Font()->SetColor(clRed);

    f->GroupBox3 = MakeControl<TGroupBox>(f, f, "GroupBox3", 270, 38, 90, 250);
    f->GroupBox3->SetCaption("Instruction");
    // GroupBox3 is 90 wide and holds a single column at left 5, ending at 85. The bar's tag is 0
    // and its edit's tag is 1.
    MakeColumn(f, f->GroupBox3,
               {&f->Panel4, "Panel4", "Speed(rpm)", &f->SSpdLmax, "SSpdLmax", &f->SSpd, "SSpd", 0,
                3000, &f->SSpdLmin, "SSpdLmin", &f->SSpdM, "SSpdM", &f->SSpdC, "SSpdC", 1, nullptr,
                nullptr},
               5);
    // The page size can only be set after MakeColumn has stored the bar in SSpd.
    f->SSpd->SetPageSize(150);
    f->GroupBox4 = MakeControl<TGroupBox>(f, f, "GroupBox4", 364, 38, 168, 250);
    f->GroupBox4->SetCaption("Restriction value");
    // GroupBox4 is 168 wide and shows two columns, at 4 and at 84 (84 + 80 = 164).
    MakeColumn(f, f->GroupBox4,
               {&f->Panel6, "Panel6", "Speed(rpm)", &f->RSpdLmax, "RSpdLmax", &f->RSpd, "RSpd", 1,
                3000, &f->RSpdLmin, "RSpdLmin", nullptr, nullptr, &f->RSpdC, "RSpdC", 2, nullptr,
                nullptr},
               4);
    MakeColumn(f, f->GroupBox4,
               {&f->Panel8, "Panel8", "Load(kN)", &f->RTrqLmax, "RTrqLmax", &f->RTrq, "RTrq", 2,
                3000, &f->RTrqLmin, "RTrqLmin", &f->RTrqM, "RTrqM", &f->RTrqC, "RTrqC", 3,
                &f->CheckBox1, "CheckBox1"},
               84);
    // The current bar and its controls are never shown.
    MakeColumn(f, f->GroupBox4,
               {&f->Panel10, "Panel10", "Current(A)", &f->RVolLmax, "RVolLmax", &f->RVol, "RVol", 3,
                1000, &f->RVolLmin, "RVolLmin", &f->RVolM, "RVolM", &f->RVolC, "RVolC", 4,
                &f->CheckBox2, "CheckBox2"},
               84);
    // The current column shares left 84 with the load column, so every control MakeColumn made for
    // it must be in this list or it would overlap the load controls.
    for (TControl* c : std::initializer_list<TControl*>{
             f->Panel10, f->RVolLmax, f->RVol, f->RVolLmin, f->RVolM, f->RVolC, f->CheckBox2})
        c->SetVisible(false);
    f->Tlf = MakeControl<TCheckBox>(f, f, "Tlf", 270, 292, 160, 20);
    f->Tlf->SetCaption("Torque limit feedback");
    f->Tlf->SetVisible(false);

    struct Action {
        TBitBtn** slot;
        const char* name;
        const char* caption;
        int left;
    };
    // Each button's tag is its array index, not its name: Servo OFF 0, Position 1, Setting 2 and
    // Close 3. Reordering the array changes what BitBtnClick sees.
    const Action actions[] = {{&f->BitBtn1, "BitBtn1", "Servo OFF", 8},
                              {&f->BitBtn4, "BitBtn4", "Position", 116},
                              {&f->BitBtn3, "BitBtn3", "Setting", 224},
                              {&f->BitBtn2, "BitBtn2", "Close", 430}};
    for (int tag = 0; tag < 4; ++tag) {
        const Action& a = actions[tag];
        auto* b = MakeControl<TBitBtn>(f, f, a.name, a.left, 294, 100, 28);
        b->SetCaption(a.caption);
        b->Tag = tag;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *a.slot = b;
    }

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 328, 538, 20);
    f->StatusBar->SetAlign(alBottom);
    struct PanelSpec {
        int width;
        const char* text; // null: a value panel
    };
    // Seven panels alternate captions and values. Captions have no bevel; nullptr entries become
    // empty lowered panels at indices 1, 3, 5 and 6. Their widths add up to 496 of 538.
    for (const PanelSpec& p :
         {PanelSpec{112, "Resistance temp"}, PanelSpec{72, nullptr}, PanelSpec{50, "Status"},
          PanelSpec{50, nullptr}, PanelSpec{62, "Position"}, PanelSpec{100, nullptr},
          PanelSpec{50, nullptr}}) {
        TStatusPanel* panel = f->StatusBar->AddPanel();
        panel->SetWidth(p.width);
        panel->SetBevel(p.text ? pbNone : pbLowered);
        panel->SetText(p.text ? p.text : "");
    }

    // The timer starts disabled with a 300 ms period.
    f->Timer1 = new TTimer(f);
    f->Timer1->SetName("Timer1");
    f->Timer1->SetEnabled(false);
    f->Timer1->SetInterval(300);
    f->Timer1->OnTimer = [f](TObject* s) { f->Timer1Timer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // This form saves through SaveSettings and, unlike the others, also handles destroy and
    // deactivate.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->OnDeactivate = [f](TObject* s) { f->FormDeactivate(s); };
    f->Loaded();
}
