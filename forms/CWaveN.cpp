// Form description of the numerical data of the waves.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveN.h"

namespace {

// Both button widths and the gap feed PlaceButtons, so changing them moves both buttons
// consistently.
constexpr int kWaveNButtonWidth = 90;
constexpr int kWaveNButtonGap = 6;

// "Setting" and "Close" keep their distance to the right edge.
void PlaceButtons(TCWaveN* f) {
    // x is chosen so the two buttons and the gap end 8 pixels from the panel's right edge. With a
    // panel width of 600: x = 600 - 8 - 180 - 6 = 406. Setting lands at 406 and Close at 502, and
    // Close's right edge is 592.
    int x = f->Panel1->Width() - 8 - 2 * kWaveNButtonWidth - kWaveNButtonGap;
    for (TBitBtn* b : {f->BitBtn1, f->BitBtn2}) {
        b->SetLeft(x);
        x += kWaveNButtonWidth + kWaveNButtonGap;
    }
}

} // namespace

void BuildCWaveN(TCWaveN* f) {
    f->SetName("CWaveN");
    f->SetCaption("Numerical data");
    // The size comes from TCWaveN design constants, and unlike the dialogs no border style is set.
    f->SetBounds(0, 0, TCWaveN::kDesignWidth, TCWaveN::kDesignHeight);
    f->SetKeyPreview(true);

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, TCWaveN::kDesignWidth, 20);
    f->StatusBar1->SetAlign(alBottom);

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, TCWaveN::kDesignWidth, 41);
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetCaption("");
    // Both buttons are created at left 8; PlaceButtons then moves them into place.
    f->BitBtn1 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn1", 8, 7, kWaveNButtonWidth, 27);
    f->BitBtn1->SetCaption("Setting");
    f->BitBtn1->Tag = 1;
    f->BitBtn2 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn2", 8, 7, kWaveNButtonWidth, 27);
    f->BitBtn2->SetCaption("Close");
    f->BitBtn2->Tag = 2;
    for (TBitBtn* b : {f->BitBtn1, f->BitBtn2})
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    // Rerunning PlaceButtons on each panel resize keeps the buttons tied to the right edge. The
    // direct call that follows sets their first position.
    f->Panel1->OnResize = [f](TObject*) { PlaceButtons(f); };
    PlaceButtons(f);

    f->PopupMenu1 = new TPopupMenu(f);
    f->PopupMenu1->SetName("PopupMenu1");
    f->PopupMenu1->OnPopup = [f](TObject* s) { f->MenuItemClick(s); };
    f->MenuItem1 = new TMenuItem(f);
    f->MenuItem1->SetName("MenuItem1");
    f->MenuItem1->SetCaption("JudgeTable");
    f->MenuItem1->Tag = 1;
    f->MenuItem1->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
    f->PopupMenu1->Items()->Add(f->MenuItem1);

    f->StringGrid = MakeControl<TStringGrid>(f, f, "StringGrid", 0, 0, TCWaveN::kDesignWidth,
                                             TCWaveN::kGridHeight);
    f->StringGrid->SetAlign(alTop);
    f->StringGrid->SetColCount(kNumericColumns);
    // Row 0 is the fixed header, so data rows run from 1 to TCWaveN::kRows.
    f->StringGrid->SetRowCount(1 + TCWaveN::kRows);
    f->StringGrid->SetFixedCols(0);
    f->StringGrid->SetLeftCol(0);
    f->StringGrid->SetCol(0);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultColWidth(74);
    f->StringGrid->SetDefaultRowHeight(16);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                              goThumbTracking);
    // With default drawing off, StringGridDrawCell paints every cell, the header row included.
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    f->StringGrid->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(s, b, sh, x, y);
    };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    // Because KeyPreview is on, FormKeyPress sees keys before the grid does.
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
