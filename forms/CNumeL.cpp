// Form description of the display filter.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeL.h"

#include <cstdio>

namespace {

// Check boxes "<prefix>1" .. "<prefix><count>" captioned "01" onward, eight
// to a row.
void AddNumberBoxes(TCNumeL* f, TGroupBox* group, const char* prefix, int count) {
    // Column is (n - 1) % 8 and row is (n - 1) / 8. For example, n = 10 goes to left 12 + 52 = 64,
    // top 20 + 22 = 42.
    for (int n = 1; n <= count; ++n) {
        auto* box = new TCheckBox(f);
        box->SetName(prefix + std::to_string(n));
        box->SetParent(group);
        // Twelve bytes hold any int printed with %02d. Numbers from 100 up print three digits.
        char caption[12];
        std::snprintf(caption, sizeof caption, "%02d", n);
        box->SetCaption(caption);
        box->SetBounds(12 + 52 * ((n - 1) % 8), 20 + 22 * ((n - 1) / 8), 48, 19);
    }
}

// Every button made here calls BitBtnClick. Tags are 0 for ALL ON, 1 for ALL OFF, 2 for OK and 3
// for Cancel. Both groups reuse Tags 0 and 1, so the Tag alone does not say which group a button
// is in.
TBitBtn* AddButton(TCNumeL* f, TWinControl* parent, const char* name, const char* caption, int tag,
                   int left, int top) {
    auto* b = new TBitBtn(f);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    b->Tag = tag;
    b->SetBounds(left, top, 84, 25);
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCNumeL(TCNumeL* f) {
    f->SetName("CNumeL");
    f->SetCaption("Display filter");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 454, 420);

    f->GroupBox1 = new TGroupBox(f);
    f->GroupBox1->SetName("GroupBox1");
    f->GroupBox1->SetParent(f);
    f->GroupBox1->SetCaption("Spindle number");
    f->GroupBox1->SetBounds(8, 8, 438, 140);
    // Scb1 to Scb32 fill four full rows, tops 20 to 86, above the buttons at top 108.
    AddNumberBoxes(f, f->GroupBox1, "Scb", 32);
    f->BitBtn1 = AddButton(f, f->GroupBox1, "BitBtn1", "ALL ON", 0, 250, 108);
    f->BitBtn2 = AddButton(f, f->GroupBox1, "BitBtn2", "ALL OFF", 1, 342, 108);

    f->GroupBox2 = new TGroupBox(f);
    f->GroupBox2->SetName("GroupBox2");
    f->GroupBox2->SetParent(f);
    f->GroupBox2->SetCaption("Program number");
    f->GroupBox2->SetBounds(8, 154, 438, 140);
    // Pcb1 to Pcb31, so the fourth row holds only seven boxes.
    AddNumberBoxes(f, f->GroupBox2, "Pcb", 31);
    f->BitBtn3 = AddButton(f, f->GroupBox2, "BitBtn3", "ALL ON", 0, 250, 108);
    f->BitBtn4 = AddButton(f, f->GroupBox2, "BitBtn4", "ALL OFF", 1, 342, 108);

    f->Jud = new TRadioGroup(f);
    f->Jud->SetName("Jud");
    f->Jud->SetParent(f);
    f->Jud->SetCaption("Judge");
    // Three columns put ALL, OK and NG on one line.
    f->Jud->SetColumns(3);
    f->Jud->Items()->Add("ALL");
    f->Jud->Items()->Add("OK");
    f->Jud->Items()->Add("NG");
    f->Jud->SetBounds(8, 300, 438, 44);

    f->BitBtn5 = AddButton(f, f, "BitBtn5", "OK", 2, 270, 354);
    // Enter clicks OK and Esc clicks Cancel; both still go through BitBtnClick.
    f->BitBtn5->SetDefault(true);
    f->BitBtn6 = AddButton(f, f, "BitBtn6", "Cancel", 3, 362, 354);
    f->BitBtn6->SetCancel(true);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
