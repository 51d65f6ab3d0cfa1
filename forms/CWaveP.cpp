// Form description of the wave parameters dialog.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveP.h"

namespace {

constexpr int kWavePButtonWidth = 88;
constexpr int kWavePButtonHeight = 27;

// Labels are 16 high and 96 wide unless a width is given.
TLabel* MakeLabel(TCWaveP* f, TWinControl* parent, const char* name, const char* caption, int left,
                  int top, int width = 96) {
    auto* l = MakeControl<TLabel>(f, parent, name, left, top, width, 16);
    l->SetCaption(caption);
    return l;
}

// Every list made here reports changes to SelectionChange and drops 16 rows. That lets all 16 Val
// entries show without scrolling.
TComboBox* MakeList(TCWaveP* f, TWinControl* parent, const char* name, int left, int top,
                    int width = 96) {
    auto* c = MakeControl<TComboBox>(f, parent, name, left, top, width, 22);
    c->SetStyle(csDropDownList);
    c->SetDropDownCount(16);
    c->OnChange = [f](TObject* s) { f->SelectionChange(s); };
    return c;
}

// BitBtnClick tells buttons apart by tag. Transmit and Receive carry tags 0 and 1 on both the
// Detail and Judge pages, so the tag alone does not say which page's button was pressed.
TBitBtn* MakeButton(TCWaveP* f, TWinControl* parent, const char* name, const char* caption, int tag,
                    int left, int top) {
    auto* b =
        MakeControl<TBitBtn>(f, parent, name, left, top, kWavePButtonWidth, kWavePButtonHeight);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

// A sheet joins its page control through SetPageControl, and sheets appear in the order they are
// made.
TTabSheet* MakeSheet(TCWaveP* f, TPageControl* pages, const char* name, const char* caption) {
    auto* t = new TTabSheet(f);
    t->SetName(name);
    t->SetPageControl(pages);
    t->SetCaption(caption);
    return t;
}

// All grids have one fixed row and one fixed column and are drawn by StringGridDrawCell. They
// share StringGridMouseUp, so these handlers get the grid as the sender.
TStringGrid* MakeGrid(TCWaveP* f, TWinControl* parent, const char* name, int left, int top,
                      int width, int height) {
    auto* g = MakeControl<TStringGrid>(f, parent, name, left, top, width, height);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(20);
    g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    g->SetDefaultDrawing(false);
    g->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    g->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(s, b, sh, x, y);
    };
    return g;
}

} // namespace

void BuildCWaveP(TCWaveP* f) {
    f->SetName("CWaveP");
    f->SetCaption("Parametor");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 360, 520);

    f->PageControl1 = MakeControl<TPageControl>(f, f, "PageControl1", 8, 8, 344, 436);
    f->TabSheet1 = MakeSheet(f, f->PageControl1, "TabSheet1", "Display");
    f->TabSheet2 = MakeSheet(f, f->PageControl1, "TabSheet2", "Detail");
    f->TabSheet3 = MakeSheet(f, f->PageControl1, "TabSheet3", "Zone");
    f->TabSheet4 = MakeSheet(f, f->PageControl1, "TabSheet4", "Judge");
    // The form opens on the page TCWaveP::kPageDisplay names. Changing pages runs
    // PageControlChange.
    f->PageControl1->SetActivePageIndex(TCWaveP::kPageDisplay);
    f->PageControl1->OnChange = [f](TObject* s) { f->PageControlChange(s); };

    // Display: one row per slot, and the back colour.
    f->StringGrid1 = MakeGrid(f, f->TabSheet1, "StringGrid1", 8, 8, 320, 340);
    f->StringGrid1->SetColCount(4);
    // 31 rows are one header row and 30 slot rows.
    f->StringGrid1->SetRowCount(31);
    f->StringGrid1->SetDefaultColWidth(84);
    // Column 0 is 48 wide and the other three are 84: 48 + 3 × 84 = 300, inside the 320-wide grid,
    // leaving room for the vertical scroll bar.
    f->StringGrid1->SetColWidths(0, 48);
    f->StringGrid1->SetScrollBars(ssVertical);
    f->StringGrid1->SetRowCommaText(0, "No,Color,Display,Line");
    f->Label1 = MakeLabel(f, f->TabSheet1, "Label1", "Back color:", 8, 364);
    // Clicking the back colour panel runs Panel_BackColorClick.
    f->Panel_BackColor = MakeControl<TPanel>(f, f->TabSheet1, "Panel_BackColor", 108, 358, 80, 28);
    f->Panel_BackColor->SetCaption("");
    f->Panel_BackColor->SetBevelOuter(bvLowered);
    f->Panel_BackColor->OnClick = [f](TObject* s) { f->Panel_BackColorClick(s); };

    // Detail: the controller's wave sampling.
    const char* detailLabels[5][2] = {{"Label2", "SP No.:"},
                                      {"Label3", "Start step:"},
                                      {"Label4", "End step:"},
                                      {"Label5", "Interval(ms):"},
                                      {"Label6", "Count:"}};
    // Index i matches across these arrays. Row i has its label at top 24 + 36i and its list at 20
    // + 36i, so i = 4 puts the Count label at 168 and its list at 164.
    TLabel** detailLabelSlots[5] = {&f->Label2, &f->Label3, &f->Label4, &f->Label5, &f->Label6};
    TComboBox** detailLists[5] = {&f->SNo, &f->Sta, &f->End, &f->Val, &f->Cnt};
    const char* detailNames[5] = {"SNo", "Sta", "End", "Val", "Cnt"};
    for (int i = 0; i < 5; ++i) {
        *detailLabelSlots[i] = MakeLabel(f, f->TabSheet2, detailLabels[i][0], detailLabels[i][1],
                                         16, 24 + 36 * i, 110);
        *detailLists[i] = MakeList(f, f->TabSheet2, detailNames[i], 132, 20 + 36 * i);
    }
    // Only Val and Cnt get items here. SNo, Sta and End start empty.
    for (const char* v : {"1", "2", "3", "4", "5", "6", "8", "10", "12", "16", "20", "50", "100",
                          "200", "500", "1000"})
        f->Val->Items()->Add(v);
    for (const char* c : {"50", "100", "150", "200", "250", "300", "400", "500", "600", "700",
                          "800", "900", "1000"})
        f->Cnt->Items()->Add(c);
    // The buttons sit at top 220, below the last list, which ends at 164 + 22 = 186.
    f->BitBtn1 = MakeButton(f, f->TabSheet2, "BitBtn1", "Transmit", 0, 132, 220);
    f->BitBtn6 = MakeButton(f, f->TabSheet2, "BitBtn6", "Receive", 1, 228, 220);

    // Zone: shown or not, its source and the colours of its lines.
    f->Use = MakeControl<TCheckBox>(f, f->TabSheet3, "Use", 16, 16, 200, 20);
    f->Use->SetCaption("Zone effective");
    // Kin holds a Receive sheet with a zone number and a File sheet with a file name; it opens on
    // Receive.
    f->Kin = MakeControl<TPageControl>(f, f->TabSheet3, "Kin", 16, 48, 304, 120);
    f->TabSheet5 = MakeSheet(f, f->Kin, "TabSheet5", "Receive");
    f->TabSheet6 = MakeSheet(f, f->Kin, "TabSheet6", "File");
    f->Kin->SetActivePageIndex(0);
    f->Label7 = MakeLabel(f, f->TabSheet5, "Label7", "Zone No.:", 16, 24, 80);
    f->ZNo = MakeList(f, f->TabSheet5, "ZNo", 100, 20, 72);
    f->Nam = MakeControl<TEdit>(f, f->TabSheet6, "Nam", 8, 16, 284, 22);
    // Nam is read-only, so its text can only be set by code.
    f->Nam->SetReadOnly(true);
    f->BitBtn4 = MakeButton(f, f->TabSheet6, "BitBtn4", "Open", 2, 204, 48);
    f->StringGrid2 = MakeGrid(f, f->TabSheet3, "StringGrid2", 16, 184, 244, 46);
    f->StringGrid2->SetColCount(3);
    f->StringGrid2->SetRowCount(2);
    f->StringGrid2->SetDefaultColWidth(80);
    f->StringGrid2->SetScrollBars(ssNone);
    // Row 0 holds an empty corner cell, then Upper and Lower; row 1 is titled Color.
    f->StringGrid2->SetRowCommaText(0, ",Upper,Lower");
    f->StringGrid2->SetCells(0, 1, "Color");

    // Judge: the load and stroke value of the wave judgement.
    f->Label8 = MakeLabel(f, f->TabSheet4, "Label8", "SP No.:", 16, 24, 80);
    f->JSNo = MakeList(f, f->TabSheet4, "JSNo", 100, 20);
    f->Label9 = MakeLabel(f, f->TabSheet4, "Label9", "Load:", 16, 60, 80);
    f->JLoa = MakeList(f, f->TabSheet4, "JLoa", 100, 56, 120);
    f->Label10 = MakeLabel(f, f->TabSheet4, "Label10", "Stroke:", 16, 96, 80);
    f->JStr = MakeList(f, f->TabSheet4, "JStr", 100, 92, 120);
    // AddObject stores a code with each text, so the code can be read back from the chosen item.
    // The codes are not the item indices; for example, R1_LOAD is item 4 but code 8.
    const std::pair<const char*, int> loads[] = {{"None", 0},   {"P_LOAD", 1},  {"F_LOAD", 2},
                                                 {"B_LOAD", 3}, {"R1_LOAD", 8}, {"R2_LOAD", 12}};
    for (const auto& [text, code] : loads)
        f->JLoa->Items()->AddObject(text, code);
    const std::pair<const char*, int> strokes[] = {
        {"None", 0}, {"P_STRK", 4}, {"F_STRK", 5}, {"R1_STRK", 9}, {"R2_STRK", 13}};
    for (const auto& [text, code] : strokes)
        f->JStr->Items()->AddObject(text, code);
    f->BitBtn5 = MakeButton(f, f->TabSheet4, "BitBtn5", "Transmit", 0, 100, 140);
    f->BitBtn7 = MakeButton(f, f->TabSheet4, "BitBtn7", "Receive", 1, 196, 140);

    // OK and Cancel sit on the form itself at top 456, below the page control, which ends at 444.
    f->BitBtn2 = MakeButton(f, f, "BitBtn2", "OK", 3, 168, 456);
    f->BitBtn3 = MakeButton(f, f, "BitBtn3", "Cancel", 4, 264, 456);
    f->BitBtn3->SetCancel(true);

    f->ColorDialog = new TColorDialog(f);
    f->ColorDialog->SetName("ColorDialog");
    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->SetName("OpenDialog");
    f->PopupMenu1 = new TPopupMenu(f);
    f->PopupMenu1->SetName("PopupMenu1");
    // Five items, captioned 1 to 5, each with Tag equal to its number. Item w is stored at Line[w
    // - 1], so Line[0] holds the item captioned 1.
    for (int w = 1; w <= 5; ++w) {
        auto* item = new TMenuItem(f);
        item->SetName("Line" + std::to_string(w));
        item->SetCaption(std::to_string(w));
        item->Tag = w;
        item->OnClick = [f](TObject* s) { f->LineClick(s); };
        f->PopupMenu1->Items()->Add(item);
        f->Line[w - 1] = item;
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings calls FormSettings with 1, the same call shape the data select form uses.
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->Loaded();
}
