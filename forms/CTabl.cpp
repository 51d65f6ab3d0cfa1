// Form description of the value table window.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCTabl.h"

// Sets up the caption, the fixed border and the client size, then the spindle box and the four
// grids. It wires every event to a method of f and calls Loaded only once all controls and
// handlers exist.
void BuildCTabl(TCTabl* f) {
    f->SetName("CTabl");
    f->SetCaption("Table setting");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(748);
    f->SetClientHeight(488);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 76, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    // Every spindle change goes through ComboBoxChange with the combo as the sender.
    f->Sp->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    const char* captions[4] = {"Position", "Speed", "Load", "Home"};
    TGroupBox** groups[4] = {&f->GroupBox1, &f->GroupBox2, &f->GroupBox3, &f->GroupBox4};
    TStringGrid** grids[4] = {&f->StringGrid1, &f->StringGrid2, &f->StringGrid3, &f->StringGrid4};
    // Builds a 2 by 2 layout. t % 2 picks the column and t / 2 picks the row. For example, t = 3
    // gives left 8 + 370 = 378 and top 42 + 204 = 246.
    for (int t = 0; t < 4; ++t) {
        const std::string group = "GroupBox" + std::to_string(t + 1);
        const std::string grid = "StringGrid" + std::to_string(t + 1);
        auto* g = MakeControl<TGroupBox>(f, f, group.c_str(), 8 + (t % 2) * 370, 42 + (t / 2) * 204,
                                         362, 198);
        g->SetCaption(captions[t]);
        *groups[t] = g;
        auto* s = MakeControl<TStringGrid>(f, g, grid.c_str(), 6, 20, 350, 172);
        // All four grids share the same handlers, and Tag holds the grid's index 0 to 3. The tag
        // is the only value set here that differs between them.
        s->Tag = t;
        s->SetColCount(8);
        s->SetRowCount(8);
        s->SetFixedCols(0);
        s->SetFixedRows(0);
        s->SetScrollBars(ssNone);
        s->SetDefaultRowHeight(20);
        // Even columns are 29 wide and odd ones 55. That gives 4 × (29 + 55) = 336, which fits the
        // 350-wide grid. Eight rows of 20 give 160, inside its height of 172, so ssNone loses no
        // cells.
        for (int c = 0; c < 8; ++c)
            s->SetColWidths(c, c % 2 == 0 ? 29 : 55);
        s->SetOptions(goVertLine | goHorzLine);
        s->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
            f->StringGridDrawCell(o, c, r, rect, st);
        };
        s->OnSelectCell = [f](TObject* o, int c, int r, bool& can) {
            f->StringGridSelectCell(o, c, r, can);
        };
        s->OnKeyPress = [f](TObject* o, char& k) { f->StringGridKeyPress(o, k); };
        s->OnMouseUp = [f](TObject* o, TMouseButton b, TShiftState sh, int x, int y) {
            f->StringGridMouseUp(o, b, sh, x, y);
        };
        *grids[t] = s;
    }

    // Top 454 places the file controls below the lower groups, which end at 246 + 198 = 444.
    MakeTableFileControls(f, 8, 454, 98, 104);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
