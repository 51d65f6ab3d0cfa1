// Form description of the calibration preset dialog.
#include "maintenance/ZTQMasterCMainC2.h"
#include "platform/ui/UI.h"

#include <string>

namespace {

// The labels and edits of set (i, j) in `group`; the labels are numbered
// on from `label`.
void MakeSet(TCMainC2* f, TGroupBox* group, int i, int j, int& label) {
    // Example: for i = 3 and j = 2, ij is "32", so the edits are Ran32, Har32 and Gai32 and are
    // stored at index [2][1].
    const std::string ij = std::to_string(i) + std::to_string(j);
    const char* captions[3] = {"Range:", "Hard offset:", "Gain:"};
    const std::string names[3] = {"Ran" + ij, "Har" + ij, "Gai" + ij};
    TEdit** slots[3] = {&f->Ran[i - 1][j - 1], &f->Har[i - 1][j - 1], &f->Gai[i - 1][j - 1]};
    for (int k = 0; k < 3; ++k) {
        // The three rows sit at tops 22, 50 and 78 within the set's group box.
        const int top = 22 + 28 * k;
        const std::string labelName = "Label" + std::to_string(label++);
        MakeControl<TLabel>(f, group, labelName.c_str(), 8, top + 4, 84, 16)
            ->SetCaption(captions[k]);
        auto* e = MakeControl<TEdit>(f, group, names[k].c_str(), 96, top, 72, 24);
        e->SetReadOnly(true);
        e->SetAlignment(taRightJustify);
        // The Tag is the row: 0 for range, 1 for hard offset and 2 for gain.
        e->Tag = k;
        e->OnClick = [f](TObject* s) { f->EditClick(s); };
        e->OnKeyPress = [f](TObject* s, char& key) { f->EditKeyPress(s, key); };
        *slots[k] = e;
    }
}

} // namespace

void BuildCMainC2(TCMainC2* f) {
    f->SetName("CMainC2");
    f->SetCaption("Preset");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(784);
    f->SetClientHeight(468);

    f->Label11 = MakeControl<TLabel>(f, f, "Label11", 12, 14, 60, 16);
    f->Label11->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 80, 10, 70, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    const char* capacities[4] = {"100W", "200W", "400W", "600W"};
    const char* kinds[2] = {"U/W phase current", "DC current"};
    // Labels start at 12 because Label11 is the SP label. Inner groups start at 6 because
    // GroupBox1 to GroupBox5 are the outer ones.
    int label = 12;
    int inner = 6;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "GroupBox" + std::to_string(i);
        // The capacities form a 2 by 2 grid: 100W at (8, 42), 200W at (396, 42), 400W at (8, 194)
        // and 600W at (396, 194).
        auto* g = MakeControl<TGroupBox>(f, f, name.c_str(), 8 + ((i - 1) % 2) * 388,
                                         42 + ((i - 1) / 2) * 152, 380, 144);
        g->SetCaption(capacities[i - 1]);
        f->GroupBox[i - 1] = g;
        for (int j = 1; j <= 2; ++j) {
            const std::string innerName = "GroupBox" + std::to_string(inner++);
            auto* set =
                MakeControl<TGroupBox>(f, g, innerName.c_str(), 8 + (j - 1) * 184, 22, 180, 112);
            set->SetCaption(kinds[j - 1]);
            MakeSet(f, set, i, j, label);
        }
    }
    // The fifth group, VDC, holds one set with i = 5 and j = 1, so Ran51 is stored at [4][0]. The
    // loop used 4 * 2 * 3 = 24 labels (Label12 to Label35), so this set uses Label36 to Label38.
    f->GroupBox[4] = MakeControl<TGroupBox>(f, f, "GroupBox5", 8, 346, 180, 112);
    f->GroupBox[4]->SetCaption("VDC");
    MakeSet(f, f->GroupBox[4], 5, 1, label);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 560, 420, 104, 30);
    f->BitBtn1->SetCaption("Write");
    f->BitBtn1->Tag = 0;
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 672, 420, 104, 30);
    f->BitBtn2->SetCaption("Cancel");
    f->BitBtn2->Tag = 1;
    // The Cancel button ends the modal dialog with mrCancel, and so does the Escape key.
    f->BitBtn2->ModalResult = mrCancel;
    f->BitBtn2->SetCancel(true);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
