// Form description of the judge code view.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeJ.h"

// Builds a fixed-size dialog with a non-interactive, owner-drawn two-column grid and a Close
// button.
void BuildCNumeJ(TCNumeJ* f) {
    f->SetName("CNumeJ");
    f->SetCaption("JudgeTable");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetKeyPreview(true);
    f->SetBounds(0, 0, 196, 352);

    f->StringGrid = new TStringGrid(f);
    f->StringGrid->SetName("StringGrid");
    f->StringGrid->SetParent(f);
    f->StringGrid->SetBounds(8, 8, 182, 291);
    f->StringGrid->SetColCount(2);
    // Seventeen rows: the one fixed header row plus 16 data rows.
    f->StringGrid->SetRowCount(17);
    f->StringGrid->SetFixedCols(0);
    // No fixed column: the view and the current cell start at column 0.
    f->StringGrid->SetLeftCol(0);
    f->StringGrid->SetCol(0);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultRowHeight(16);
    // Widths 113 + 64 = 177 fit inside the 182-wide grid, which has scroll bars turned off.
    f->StringGrid->SetColWidths(0, 113);
    f->StringGrid->SetColWidths(1, 64);
    f->StringGrid->SetScrollBars(ssNone);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // Disabled, so cells cannot be selected or edited, but the grid is still drawn.
    f->StringGrid->SetEnabled(false);
    // With default drawing off, StringGridDrawCell paints every cell, the header row included.
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };

    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f);
    // The bkOK kind is kept, but its caption is replaced with "Close".
    f->BitBtn1->SetKind(bkOK);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->SetBounds(58, 310, 80, 27);

    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
