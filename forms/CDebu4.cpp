// Form description of the rotary switch test.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCDebu4.h"
#include "platform/ui/UI.h"

// Only the Close button and the timer have handlers of their own. The switch panels and the grid
// get no input handlers here and serve only as displays.
void BuildCDebu4(TCDebu4* f) {
    f->SetName("CDebu4");
    f->SetCaption("Rotary switch test");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(298);
    f->SetClientHeight(242);

    // The kit helper builds the caption and the choice control and stores them in Label1 and SNo,
    // so this form does not lay them out itself.
    kit::MakeSpindleChoice(f, f->Label1, f->SNo);

    auto* g1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 42, 282, 84);
    g1->SetCaption("Rotary switch");
    f->GroupBox1 = g1;
    f->Label2 = MakeControl<TLabel>(f, g1, "Label2", 24, 22, 100, 16);
    f->Label2->SetCaption("ID SWITCH1");
    f->Label2->SetAlignment(taCenter);
    f->Sw1 = MakeControl<TPanel>(f, g1, "Sw1", 24, 44, 100, 28);
    f->Label3 = MakeControl<TLabel>(f, g1, "Label3", 158, 22, 100, 16);
    f->Label3->SetCaption("ID SWITCH2");
    f->Label3->SetAlignment(taCenter);
    f->Sw2 = MakeControl<TPanel>(f, g1, "Sw2", 158, 44, 100, 28);
    // Both switch readouts are sunken panels that start with no text.
    for (TPanel* p : {f->Sw1, f->Sw2}) {
        p->SetBevelOuter(bvLowered);
        p->SetCaption("");
    }

    auto* g2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 132, 282, 66);
    g2->SetCaption("SW1");
    f->GroupBox2 = g2;
    // 8 columns of 32 and 2 rows of 16, with the grid lines between them.
    auto* g = MakeControl<TStringGrid>(f, g2, "StringGrid", 10, 24, 8 * 33 + 3, 2 * 17 + 3);
    // Eight columns and two rows, one of them fixed, leave a header row and a single row of eight
    // data cells. The width works out as 8 × 33 + 3 = 267 and the height as 2 × 17 + 3 = 37.
    g->SetColCount(8);
    g->SetRowCount(2);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetScrollBars(ssNone);
    g->SetDefaultColWidth(32);
    g->SetDefaultRowHeight(16);
    // The grid is disabled so the user cannot select or edit cells. Its content comes only through
    // StringGridDrawCell.
    g->SetEnabled(false);
    g->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(o, c, r, rect, st);
    };
    f->StringGrid = g;

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 198, 206, 92, 28);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };

    // The form owns the timer. Unlike most windows here, it is enabled as soon as it is built and
    // calls TimerTimer every 500 ms.
    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetInterval(500);
    f->Timer->SetEnabled(true);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
