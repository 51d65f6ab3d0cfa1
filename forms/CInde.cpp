// Form description of the index monitor.
#include "maintenance/ZTQMasterCInde.h"
#include "platform/ui/UI.h"

// Builds the index window on an existing TCInde. Each event handler is a lambda that captures `f`
// and forwards to the form's own method, so `f` must still exist whenever the grid, the buttons,
// the timer or the form raise an event.
void BuildCInde(TCInde* f) {
    f->SetName("CInde");
    f->SetCaption("Index");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(278);
    f->SetClientHeight(356);
    f->SetKeyPreview(true);

    // The grid has 4 columns of 62 and 16 rows of 18, with no fixed cells and no scroll bars. That
    // is 248 by 288 pixels, which fits the 256 by 308 box, so all 64 cells are visible at once.
    auto* g = MakeControl<TStringGrid>(f, f, "StringGrid", 11, 8, 256, 308);
    g->SetColCount(4);
    g->SetRowCount(16);
    g->SetFixedCols(0);
    g->SetFixedRows(0);
    g->SetScrollBars(ssNone);
    g->SetDefaultColWidth(62);
    g->SetDefaultRowHeight(18);
    g->SetOptions(goVertLine | goHorzLine);
    g->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(o, c, r, rect, st);
    };
    g->OnSelectCell = [f](TObject* o, int c, int r, bool& can) {
        f->StringGridSelectCell(o, c, r, can);
    };
    g->OnKeyPress = [f](TObject* o, char& k) { f->StringGridKeyPress(o, k); };
    g->OnMouseUp = [f](TObject* o, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(o, b, sh, x, y);
    };
    f->StringGrid = g;

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 40, 322, 90, 27);
    f->BitBtn1->SetCaption("Select");
    // BitBtnClick is shared by both buttons and tells them apart by Tag: 0 is Select and 1 is
    // Close.
    f->BitBtn1->Tag = 0;
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 148, 322, 90, 27);
    f->BitBtn2->SetCaption("Close");
    f->BitBtn2->Tag = 1;
    for (TBitBtn* b : {f->BitBtn1, f->BitBtn2})
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->Timer = new TTimer(f);
    // The timer calls TimerTimer every 1000 ms. Nothing here switches it off, unlike the timers of
    // the other windows, which are created disabled.
    f->Timer->SetInterval(1000);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    // Loaded comes last, after every control and handler exists.
    f->Loaded();
}
