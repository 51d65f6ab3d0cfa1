// Form description of the amplifier calibration dialog.
#include "maintenance/ZTQMasterCMainC.h"
#include "platform/ui/UI.h"

#include <string>

namespace {

// One row of the block that repeats in every channel group, given as its name prefix, caption,
// Tag, decimals and up-down limits.
struct Row {
    const char* kind;
    const char* caption;
    int tag;      // keypad entry; -1 for the monitor
    int decimals; // the panel's HelpContext
    // These are the limits given to the row's up-down; they are unused for the monitor row, which
    // gets no up-down.
    short min, max;
};

// The row order must match the panels and upDowns arrays in BuildCMainC, because both are indexed
// by the same row number.
constexpr Row kMainCRows[5] = {
    {"Mon", "Monitor:", -1, 2, 0, 0},
    {"Ran", "Range:", TCMainC::kRangeTag, 2, -30000, 20000},
    {"Dac", "Hard offset:", TCMainC::kHardOffsetTag, 0, 0, 4095},
    {"Das", "Soft offset:", TCMainC::kSoftOffsetTag, 2, -30000, 30000},
    {"Gai", "Gain:", TCMainC::kGainTag, 0, 0, 255},
};

} // namespace

// Builds the calibration dialog: an SP and motor capacity selector, one group per channel holding
// five rows of value panels with up-downs, and a strip of buttons along the bottom.
void BuildCMainC(TCMainC* f) {
    f->SetName("CMainC");
    f->SetCaption("Proofreading of I/V amp.");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(896);
    f->SetClientHeight(312);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 24, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 80, 20, 70, 24);
    f->SNo->SetStyle(csDropDownList);
    f->SNo->SetDropDownCount(12);
    f->SNo->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    // GroupBox5 holds the motor capacity combo box. It is created before the channel groups, even
    // though they are numbered 1 to 4.
    f->GroupBox5 = MakeControl<TGroupBox>(f, f, "GroupBox5", 170, 4, 270, 56);
    f->Label2 = MakeControl<TLabel>(f, f->GroupBox5, "Label2", 10, 26, 120, 16);
    f->Label2->SetCaption("Motor capacity:");
    f->Cur = MakeControl<TComboBox>(f, f->GroupBox5, "Cur", 140, 22, 110, 24);
    f->Cur->SetStyle(csDropDownList);
    for (const char* c : {"100W", "200W", "400W", "600W"})
        f->Cur->Items()->Add(c);
    // Cur shares ComboBoxChange with SNo; the handler receives the sender to tell them apart.
    f->Cur->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    const char* groups[4] = {"U phase current", "W phase current", "DC current", "DC voltage"};
    const char* units[4] = {"A", "A", "A", "V"};
    // These are indexed by row, parallel to kMainCRows. The nullptr for the monitor row is what
    // stops an up-down from being built for it.
    std::array<TPanel*, TCMainC::kChannels>* panels[5] = {&f->Mon, &f->Ran, &f->Dac, &f->Das,
                                                          &f->Gai};
    std::array<TUpDown*, TCMainC::kChannels>* upDowns[5] = {nullptr, &f->Rans, &f->Dacs, &f->Dass,
                                                            &f->Gais};
    // Label numbering starts at 3 because Label1 and Label2 already exist. Each group takes five
    // labels: group 1 uses Label3 to Label7 and group 2 uses Label8 to Label12.
    int label = 3;
    for (int n = 1; n <= TCMainC::kChannels; ++n) {
        const std::string group = "GroupBox" + std::to_string(n);
        // Group n sits at x = 8 + 222(n - 1), so the fourth group is at 674 and ends at 888,
        // inside the 896-pixel client width. The groups and units arrays supply one entry for each
        // of four channels.
        auto* g = MakeControl<TGroupBox>(f, f, group.c_str(), 8 + (n - 1) * 222, 72, 214, 186);
        g->SetCaption(groups[n - 1]);
        g->Tag = n;
        f->GroupBox[n - 1] = g;
        for (int row = 0; row < 5; ++row) {
            const Row& r = kMainCRows[row];
            // The rows sit at tops 24, 55, 86, 117 and 148, which is 31 apart.
            const int top = 24 + row * 31;
            const std::string labelName = "Label" + std::to_string(label++);
            MakeControl<TLabel>(f, g, labelName.c_str(), 8, top + 4, 86, 16)->SetCaption(r.caption);
            // The name is the row prefix plus the channel number, for example "Ran2". Its up-down
            // then becomes "Ran2s".
            const std::string name = r.kind + std::to_string(n);
            auto* p = MakeControl<TPanel>(f, g, name.c_str(), 96, top, 84, 24);
            p->SetBevelOuter(bvLowered);
            p->SetAlignment(taRightJustify);
            p->SetCaption("");
            p->Tag = r.tag;
            // The Tag carries the keypad entry, or -1 for the monitor, and HelpContext carries the
            // number of decimals to show.
            p->HelpContext = r.decimals;
            (*panels[row])[n - 1] = p;
            // Monitor panels skip the rest of the loop, so they get neither an up-down nor a click
            // handler.
            if (!upDowns[row])
                continue;
            const std::string upName = name + "s";
            auto* u = MakeControl<TUpDown>(f, g, upName.c_str(), 182, top, 18, 24);
            u->SetMin(r.min);
            u->SetMax(r.max);
            u->OnChangingEx = [f](TObject* s, bool& allow, short value, TUpDownDirection d) {
                f->UpDownChangingEx(s, allow, value, d);
            };
            (*upDowns[row])[n - 1] = u;
            // The soft offsets of the current channels are measured values.
            if (r.tag == TCMainC::kSoftOffsetTag && n < 4)
                u->SetVisible(false);
            else
                p->OnClick = [f](TObject* s) { f->PanelClick(s); };
        }
    }
    // The unit labels come after all the rows, so their numbers continue on from the last row
    // label.
    for (int n = 1; n <= TCMainC::kChannels; ++n) {
        const std::string labelName = "Label" + std::to_string(label++);
        // Each unit label sits beside the monitor panel at x 184, inside its group.
        MakeControl<TLabel>(f, f->GroupBox[n - 1], labelName.c_str(), 184, 28, 20, 16)
            ->SetCaption(units[n - 1]);
    }

    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 8, 272, 110, 30);
    f->SpeedButton1->SetCaption("Monitor");
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->Tag = 0;
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    f->SpeedButton2 = MakeControl<TSpeedButton>(f, f, "SpeedButton2", 126, 272, 80, 30);
    f->SpeedButton2->SetCaption("ZERO");
    // ZERO has its own group index 2, so it toggles independently of Monitor, and it starts
    // hidden.
    f->SpeedButton2->SetGroupIndex(2);
    f->SpeedButton2->SetAllowAllUp(true);
    f->SpeedButton2->Tag = 1;
    f->SpeedButton2->SetVisible(false);
    f->SpeedButton2->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };

    struct Button {
        TBitBtn** slot;
        const char* name;
        const char* caption;
        int tag;
        int left;
    };
    // The Tags do not follow the left-to-right order: Preset has Tag 5 and sits before Close,
    // which has Tag 4.
    const Button buttons[5] = {
        {&f->BitBtn1, "BitBtn1", "ZERO", 1, 214},    {&f->BitBtn2, "BitBtn2", "Write", 2, 456},
        {&f->BitBtn3, "BitBtn3", "Receive", 3, 566}, {&f->BitBtn5, "BitBtn5", "Preset", 5, 676},
        {&f->BitBtn4, "BitBtn4", "Close", 4, 786},
    };
    for (const Button& b : buttons) {
        auto* button = MakeControl<TBitBtn>(f, f, b.name, b.left, 272, 102, 30);
        button->SetCaption(b.caption);
        button->Tag = b.tag;
        button->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *b.slot = button;
    }
    // The ZERO bit button is hidden from the start, and so is the ZERO speed button.
    f->BitBtn1->SetVisible(false);

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetEnabled(false);
    // The timer is created disabled with a 1000 ms interval.
    f->Timer->SetInterval(1000);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
