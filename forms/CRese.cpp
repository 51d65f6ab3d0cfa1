// Form description of the collection filter.
#include "platform/ui/UI.h"
#include "results/SettingGrid.h"
#include "results/ZTQMasterCRese.h"

namespace {

// Width of the SP column and of each of the four data columns.
constexpr int kSpColumn = 60;
constexpr int kColumn = 80;
constexpr int kRowHeight = 20;
// 60 + 4 * 80 + 5 + 22 = 407. Both grids use this width, so their columns line up.
constexpr int kGridWidth = kSpColumn + 4 * kColumn + 5 + 22;

} // namespace

// Builds the filter window: a one-row group header grid above a 33-row grid, plus OK and Cancel,
// laid out from the width constants.
void BuildCRese(TCRese* f) {
    f->SetName("CRese");
    f->SetCaption("Filter");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, kGridWidth + 24, 470);

    // The header grid: one row over the main grid's header, one cell per group.
    f->StringGrid2 = MakeControl<TStringGrid>(f, f, "StringGrid2", 8, 8, kGridWidth, 22);
    // There are three header cells: one over the SP column, then two groups that each span two
    // data columns. Each group is 2 * 80 + 1 = 161 wide, the +1 covering the line between the
    // pair.
    f->StringGrid2->SetColCount(3);
    f->StringGrid2->SetRowCount(1);
    f->StringGrid2->SetFixedCols(0);
    f->StringGrid2->SetFixedRows(0);
    f->StringGrid2->SetDefaultRowHeight(kRowHeight);
    f->StringGrid2->SetColWidths(0, kSpColumn);
    f->StringGrid2->SetColWidths(1, 2 * kColumn + 1);
    f->StringGrid2->SetColWidths(2, 2 * kColumn + 1);
    f->StringGrid2->SetScrollBars(ssNone);
    f->StringGrid2->SetColor(clBtnFace);
    // The leading comma leaves cell 0 empty, so Numerical and Wave fall into cells 1 and 2.
    f->StringGrid2->SetRowCommaText(0, ",Numerical,Wave");
    f->StringGrid2->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGrid2DrawCell(s, c, r, rect, st);
    };

    // Top 29 is one pixel above the header grid's bottom at 8 + 22 = 30, so the two grids overlap
    // by a line.
    f->StringGrid1 = MakeControl<TStringGrid>(f, f, "StringGrid1", 8, 29, kGridWidth, 360);
    f->StringGrid1->SetColCount(5);
    // The grid has one fixed header row and 32 data rows. The SP column is fixed as well.
    f->StringGrid1->SetRowCount(33);
    f->StringGrid1->SetFixedCols(1);
    f->StringGrid1->SetFixedRows(1);
    f->StringGrid1->SetDefaultRowHeight(kRowHeight);
    f->StringGrid1->SetDefaultColWidth(kColumn);
    f->StringGrid1->SetColWidths(0, kSpColumn);
    f->StringGrid1->SetScrollBars(ssVertical);
    f->StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // The quotes keep "SP No." in one cell despite its space. The pairs Receive, Judge sit under
    // Numerical and then under Wave.
    f->StringGrid1->SetRowCommaText(0, "\"SP No.\",Receive,Judge,Receive,Judge");
    f->StringGrid1->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGrid1DrawCell(s, c, r, rect, st);
    };
    // Clicks are handled on mouse-up, which passes the pixel position, rather than through cell
    // selection.
    f->StringGrid1->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGrid1MouseUp(s, b, sh, x, y);
    };

    // Passes both button slots, left kGridWidth - 176 = 231, top 400 and the shared BitBtnClick
    // handler to MakeOkCancel.
    MakeOkCancel(f, f->BitBtn1, f->BitBtn2, kGridWidth - 176, 400,
                 [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
