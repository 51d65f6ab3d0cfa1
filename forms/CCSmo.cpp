// Form description of the connected spindle list.
#include "maintenance/ZTQMasterCCSmo.h"
#include "platform/ui/UI.h"

void BuildCCSmo(TCCSmo* f) {
    f->SetName("CCSmo");
    f->SetCaption("Connected spindle list");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(676);
    f->SetClientHeight(337);

    // The grid is stored through a local pointer and assigned to f->StringGrid after setup.
    auto* g = MakeControl<TStringGrid>(f, f, "StringGrid", 3, 4, 670, 292);
    g->SetColCount(8);
    // There are 17 rows with one fixed header row, which leaves 16 data rows; at 16 px each they
    // fit the 292 px height with no scroll bars.
    g->SetRowCount(17);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetScrollBars(ssNone);
    g->SetDefaultRowHeight(16);
    // Four widths are repeated across eight columns by c % 4; for example, column 5 uses 150. The
    // two identical column sets total 2 * 330 = 660 px.
    const int widths[4] = {52, 150, 72, 56}; // number, tool type, version, status
    for (int c = 0; c < 8; ++c)
        g->SetColWidths(c, widths[c % 4]);
    // The grid is disabled, so it takes no clicks or edits; its content is shown only through
    // StringGridDrawCell.
    g->SetEnabled(false);
    g->Tag = 0;
    g->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(o, c, r, rect, st);
    };
    f->StringGrid = g;

    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 444, 303, 110, 27);
    f->SpeedButton1->SetCaption("Scan");
    // Group index 1 together with AllowAllUp lets Scan stay pressed after a click and be released
    // by a second click.
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButton1Click(s); };
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 562, 303, 110, 27);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };

    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
