// Form description of the angle monitor and lamp test.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCDebu5.h"
#include "platform/ui/UI.h"

#include <vector>

void BuildCDebu5(TCDebu5* f) {
    f->SetName("CDebu5");
    f->SetCaption("Angle/LED");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(390);
    f->SetClientHeight(348);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 80, 10, 64, 24);
    // The drop-down-list style lets the user only pick an entry, not type one.
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(16);

    auto* g1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 42, 374, 124);
    g1->SetCaption("Angle monitor");
    f->GroupBox1 = g1;
    f->Label2 = MakeControl<TLabel>(f, g1, "Label2", 12, 28, 156, 16);
    f->Label2->SetCaption("Distance of origin sensor:");
    // The three value panels sit at a fixed left of 172, with tops 30 apart at 24, 54 and 84.
    // Their labels sit 4 px lower so the text lines up.
    f->Val1 = kit::MakeValuePanel(f, g1, "Val1", 172, 24, 72);
    f->Label4 = MakeControl<TLabel>(f, g1, "Label4", 250, 28, 12, 16);
    // The unit shown after the first two values is a single double-quote character.
    f->Label4->SetCaption("\"");
    f->Label3 = MakeControl<TLabel>(f, g1, "Label3", 12, 58, 156, 16);
    f->Label3->SetCaption("Present position:");
    f->Val2 = kit::MakeValuePanel(f, g1, "Val2", 172, 54, 72);
    f->Label5 = MakeControl<TLabel>(f, g1, "Label5", 250, 58, 12, 16);
    f->Label5->SetCaption("\"");
    f->Label6 = MakeControl<TLabel>(f, g1, "Label6", 12, 88, 156, 16);
    f->Label6->SetCaption("Origin sensor:");
    f->Val3 = kit::MakeValuePanel(f, g1, "Val3", 172, 84, 72);
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, g1, "SpeedButton1", 280, 24, 84, 28);
    f->SpeedButton1->SetCaption("Monitor");
    // A group index with all-up allowed makes this lone speed button act as a toggle. One click
    // keeps it down, and the next click releases it.
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButton1Click(s); };

    auto* g2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 170, 374, 138);
    g2->SetCaption("LED test");
    f->GroupBox2 = g2;
    struct Lamp {
        TRadioGroup** group;
        const char* name;
        const char* caption;
        std::vector<const char*> items;
    };
    // The order of this table, not the field names, sets the on-screen order. "LED 1" is
    // RadioGroup2 and "LED 2" is RadioGroup1.
    const Lamp lamps[] = {
        {&f->RadioGroup2, "RadioGroup2", "LED 1", {"None", "Green"}},
        {&f->RadioGroup1, "RadioGroup1", "LED 2", {"None", "Orange"}},
        {&f->RadioGroup3, "RadioGroup3", "LED 3", {"None", "Green", "Red", "Orange"}},
        {&f->RadioGroup4, "RadioGroup4", "LED 4", {"None", "Green", "Red", "Orange"}},
    };
    // The groups are 84 wide and step 90 to the right, starting at lefts of 10, 100, 190 and 280.
    // The last one ends at 364, inside the 374-wide box.
    int left = 10;
    for (const Lamp& l : lamps) {
        auto* g = MakeControl<TRadioGroup>(f, g2, l.name, left, 22, 84, 108);
        g->SetCaption(l.caption);
        for (const char* item : l.items)
            g->Items()->Add(item);
        // Item 0 is "None" in every list, so each lamp group starts with None selected.
        g->SetItemIndex(0);
        // All four groups report to one RadioGroupClick, which receives the clicked group as the
        // sender.
        g->OnClick = [f](TObject* s) { f->RadioGroupClick(s); };
        *l.group = g;
        left += 90;
    }

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 290, 314, 92, 28);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    // The timer is built disabled with a one-second interval, and nothing in this builder starts
    // it.
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(1000);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
