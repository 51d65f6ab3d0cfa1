// Form description of the judge table window.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCJudg.h"

// Builds the judge table window: two combo boxes for SP and table number, a header grid, and the
// table file controls along the bottom.
void BuildCJudg(TCJudg* f) {
    f->SetName("CJudg");
    f->SetCaption("Judge table");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(560);
    f->SetClientHeight(472);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 76, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 180, 14, 76, 16);
    f->Label2->SetCaption("Table No.:");
    f->Tn = MakeControl<TComboBox>(f, f, "Tn", 260, 10, 80, 24);
    f->Tn->SetStyle(csDropDownList);
    f->Tn->SetDropDownCount(12);
    // Tn carries Tag 1 into ComboBoxChange. It is the only combo box with a change handler here;
    // Sp gets none.
    f->Tn->Tag = 1;
    f->Tn->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    // The grid has 2 fixed header rows and 1 fixed label column. The column widths add up to 100 +
    // 50 + 4 * 94 = 526, inside the 544-pixel box, so no scroll bars are needed.
    auto* g = MakeControl<TStringGrid>(f, f, "StringGrid", 8, 42, 544, 388);
    g->SetColCount(6);
    g->SetRowCount(18);
    g->SetFixedCols(1);
    g->SetFixedRows(2);
    g->SetScrollBars(ssNone);
    g->SetDefaultRowHeight(20);
    g->SetColWidths(0, 100);
    g->SetColWidths(1, 50);
    // Columns 2 to 5 share one width; the loop bound must follow SetColCount.
    for (int c = 2; c < 6; ++c)
        g->SetColWidths(c, 94);
    g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    g->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(o, c, r, rect, st);
    };
    g->OnKeyPress = [f](TObject* o, char& k) { f->StringGridKeyPress(o, k); };
    g->OnMouseUp = [f](TObject* o, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(o, b, sh, x, y);
    };
    f->StringGrid = g;

    // The table file controls go in the strip under the grid, at y = 438.
    MakeTableFileControls(f, 8, 438, 74, 78);

    // Unlike most of these windows, no OnClose handler is set.
    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
