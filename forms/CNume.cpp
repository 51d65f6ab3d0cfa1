// Form description of the numerical result monitor.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNume.h"

namespace {

struct ButtonDef {
    const char* name;
    const char* caption;
    int tag;
};

// Tags match array positions 0 to 4, and the slots array in BuildCNume must list the members in
// the same order.
constexpr ButtonDef kButtons[5] = {
    {"BitBtn1", "New", 0},    {"BitBtn2", "Receive", 1}, {"BitBtn3", "Setting", 2},
    {"BitBtn4", "Filter", 3}, {"BitBtn5", "Close", 4},
};

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 27;
constexpr int kButtonGap = 6;

// Receive, Setting, Filter and Close keep their distance to the right edge.
void PlaceRightButtons(TCNume* f) {
    TBitBtn* right[4] = {f->BitBtn2, f->BitBtn3, f->BitBtn4, f->BitBtn5};
    // The four buttons and their three gaps take 4 × 90 + 3 × 6 = 378, plus an 8-pixel margin. For
    // a panel width of 800, x starts at 414, the buttons sit at 414, 510, 606 and 702, and the
    // last one ends at 792.
    int x = f->Panel1->Width() - 8 - 4 * kButtonWidth - 3 * kButtonGap;
    for (TBitBtn* b : right) {
        b->SetLeft(x);
        x += kButtonWidth + kButtonGap;
    }
}

} // namespace

void BuildCNume(TCNume* f) {
    f->SetName("CNume");
    f->SetCaption("Numerical");
    f->SetBounds(0, 0, TCNume::kDesignWidth, TCNume::kDesignHeight);
    f->SetKeyPreview(true);

    f->Panel1 = new TPanel(f);
    f->Panel1->SetName("Panel1");
    f->Panel1->SetParent(f);
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetHeight(41);
    f->Panel1->SetCaption("");

    TBitBtn** slots[5] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4, &f->BitBtn5};
    for (int i = 0; i < 5; ++i) {
        auto* b = new TBitBtn(f);
        b->SetName(kButtons[i].name);
        b->SetParent(f->Panel1);
        b->SetCaption(kButtons[i].caption);
        b->Tag = kButtons[i].tag;
        // All buttons start at x = 8. New stays there, and PlaceRightButtons moves the other four.
        b->SetBounds(8, 7, kButtonWidth, kButtonHeight);
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }
    // The resize handler keeps the four buttons anchored right. The direct call places them for
    // the initial width and must come after the loop has filled BitBtn2 to BitBtn5.
    f->Panel1->OnResize = [f](TObject*) { PlaceRightButtons(f); };
    PlaceRightButtons(f);

    f->StringGrid = new TStringGrid(f);
    f->StringGrid->SetName("StringGrid");
    f->StringGrid->SetParent(f);
    f->StringGrid->SetAlign(alClient);
    f->StringGrid->SetColCount(kNumericColumns);
    // One header row is added on top of TCNume::kRows data rows.
    f->StringGrid->SetRowCount(1 + TCNume::kRows);
    f->StringGrid->SetFixedCols(0);
    // No fixed column: the view and the current cell start at column 0.
    f->StringGrid->SetLeftCol(0);
    f->StringGrid->SetCol(0);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultColWidth(74);
    f->StringGrid->SetDefaultRowHeight(16);
    // Column 3 is widened to 96 for the date.
    f->StringGrid->SetColWidths(3, 96); // Date
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                              goThumbTracking);
    // With default drawing off, StringGridDrawCell must paint every cell, including the header.
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->OnClick = [f](TObject* s) { f->StringGridClick(s); };
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
