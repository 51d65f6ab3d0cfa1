// Form description of the fieldbus monitor.
#include "maintenance/ZTQMasterCAnybusMoni.h"
#include "platform/ui/UI.h"

#include <string>

namespace {

// Address (word, byte) and value (word, byte) columns.
constexpr int kColWidths[4] = {46, 46, 66, 46};
// Rows are 17 pixels high, so the six rows fit in the 108-pixel grid height with its lines and
// borders.
constexpr int kRowHeight = 17;

// The grid name is built from 1-based numbers, for example area 1 and index 2 give
// "StringGrid2_3". With two fixed columns and two fixed rows out of 4 by 6, four rows of two value
// columns are left as the data cells.
TStringGrid* MakeGrid(TCAnybusMoni* f, TTabSheet* sheet, int area, int index, int left, int top) {
    const std::string name =
        "StringGrid" + std::to_string(area + 1) + "_" + std::to_string(index + 1);
    auto* g = MakeControl<TStringGrid>(f, sheet, name.c_str(), left, top, 208, 108);
    g->SetColCount(4);
    g->SetRowCount(6);
    g->SetFixedCols(2);
    g->SetFixedRows(2);
    g->SetScrollBars(ssNone);
    g->SetDefaultRowHeight(kRowHeight);
    for (int c = 0; c < 4; ++c)
        g->SetColWidths(c, kColWidths[c]);
    // The width is reset from GridWidth after the column widths are set, so the 208 passed at
    // creation does not apply.
    g->SetWidth(g->GridWidth());
    g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // The grids are display only; cell content is painted by StringGridDrawCell.
    g->SetEnabled(false);
    g->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(o, c, r, rect, st);
    };
    return g;
}

// lefts and tops have three entries each, so kGridsPerArea must not exceed three.
void BuildArea(TCAnybusMoni* f, TTabSheet* sheet, int area) {
    static const char* const titles[TCAnybusMoni::kGridsPerArea] = {"I/O Information",
                                                                    "Control part", "Data part"};
    // Grids 1 and 2 on the left (the second placed under the first by the
    // layout), the data part on the right.
    const int lefts[] = {8, 8, 232};
    // The first grid starts 18 below its label at 22 and is 108 high, so it ends at 130, which is
    // where the second label is placed.
    const int tops[] = {4, 130, 4};
    TStringGrid* grids[TCAnybusMoni::kGridsPerArea] = {};
    for (int i = 0; i < TCAnybusMoni::kGridsPerArea; ++i) {
        const std::string name = "Label" + std::to_string(area + 1) + "_" + std::to_string(i + 1);
        TLabel* label = MakeControl<TLabel>(f, sheet, name.c_str(), lefts[i], tops[i], 200, 16);
        label->SetCaption(titles[i]);
        // GridLabels is indexed by area and then by grid number, starting at 0.
        f->GridLabels[area][i] = label;
        grids[i] = MakeGrid(f, sheet, area, i, lefts[i], tops[i] + 18);
    }
    // The name follows the grid pattern, for example area 0 gives "RadioGroup1_ValueType".
    const std::string name = "RadioGroup" + std::to_string(area + 1) + "_ValueType";
    auto* type = MakeControl<TRadioGroup>(f, sheet, name.c_str(), 456, 4, 190, 76);
    type->SetCaption("Data part value type");
    type->SetColumns(2);
    for (const char* item : {"DEC(U)", "DEC", "HEX", "ASCII"})
        type->Items()->Add(item);
    type->OnClick = [f](TObject* s) { f->RadioGroup_ValueTypeClick(s); };
    // Area 0 fills the fields whose names contain 1, and any other area fills those whose names
    // contain 2.
    if (area == 0) {
        f->StringGrid1_1 = grids[0];
        f->StringGrid1_2 = grids[1];
        f->StringGrid1_3 = grids[2];
        f->RadioGroup1_ValueType = type;
    } else {
        f->StringGrid2_1 = grids[0];
        f->StringGrid2_2 = grids[1];
        f->StringGrid2_3 = grids[2];
        f->RadioGroup2_ValueType = type;
    }
}

} // namespace

// The tabbed area and the bottom panel divide the window, and the timer drives refreshes only
// after it has been enabled.
void BuildCAnybusMoni(TCAnybusMoni* f) {
    f->SetName("CAnybusMoni");
    f->SetCaption("Anybus monitor");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(660);
    f->SetClientHeight(580);

    // The panel's top, 536, is the 580 client height minus its own 44.
    auto* p = MakeControl<TPanel>(f, f, "Panel1", 0, 536, 660, 44);
    p->SetAlign(alBottom);
    p->SetCaption("");
    f->Panel1 = p;
    f->Label1 = MakeControl<TLabel>(f, p, "Label1", 8, 14, 46, 16);
    f->Label1->SetCaption("SP No.");
    f->SNo = MakeControl<TComboBox>(f, p, "SNo", 56, 10, 58, 24);
    f->SNo->SetStyle(csDropDownList);
    f->SNo->SetDropDownCount(12);
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, p, "SpeedButton1", 120, 8, 80, 27);
    f->SpeedButton1->SetCaption("Monitor");
    // Tags 1, 2 and 3 mark the three speed buttons, which all share SpeedButtonClick.
    f->SpeedButton1->Tag = 1;
    f->SpeedButton1->SetGroupIndex(1);
    // With GroupIndex 1 and AllowAllUp, Monitor can stay pressed and also be released again.
    f->SpeedButton1->SetAllowAllUp(true);
    f->Label2 = MakeControl<TLabel>(f, p, "Label2", 208, 14, 84, 16);
    f->Label2->SetCaption("Interval(ms):");
    f->ComboBox_Interval = MakeControl<TComboBox>(f, p, "ComboBox_Interval", 294, 10, 66, 24);
    f->ComboBox_Interval->SetStyle(csDropDownList);
    // The list holds intervals in milliseconds as text, ordered from 100 to 1000.
    for (const char* ms : {"100", "200", "400", "600", "800", "1000"})
        f->ComboBox_Interval->Items()->Add(ms);
    f->ComboBox_Interval->OnClick = [f](TObject* s) { f->ComboBox_IntervalClick(s); };
    f->Label3 = MakeControl<TLabel>(f, p, "Label3", 368, 14, 56, 16);
    f->Label3->SetCaption("Logging:");
    f->SpeedButton2 = MakeControl<TSpeedButton>(f, p, "SpeedButton2", 426, 8, 27, 27);
    f->SpeedButton2->SetCaption("<");
    f->SpeedButton2->Tag = 2;
    f->Panel_Logging = MakeControl<TPanel>(f, p, "Panel_Logging", 455, 8, 84, 27);
    f->Panel_Logging->SetBevelOuter(bvLowered);
    f->Panel_Logging->SetCaption("Monitor");
    f->SpeedButton3 = MakeControl<TSpeedButton>(f, p, "SpeedButton3", 541, 8, 27, 27);
    f->SpeedButton3->SetCaption(">");
    f->SpeedButton3->Tag = 3;
    for (TSpeedButton* b : {f->SpeedButton1, f->SpeedButton2, f->SpeedButton3})
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    f->BitBtn1 = MakeControl<TBitBtn>(f, p, "BitBtn1", 576, 8, 76, 27);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject*) { f->Close(); };

    // The control's starting height, 536, is exactly the space above the bottom panel.
    f->PageControl = MakeControl<TPageControl>(f, f, "PageControl", 0, 0, 660, 536);
    f->PageControl->SetAlign(alClient);
    TTabSheet** sheets[] = {&f->TabSheet1, &f->TabSheet2};
    const char* captions[] = {"Input", "Output"};
    for (int area = 0; area < 2; ++area) {
        auto* sheet = new TTabSheet(f);
        sheet->SetName("TabSheet" + std::to_string(area + 1));
        // Each sheet is attached to the page control before BuildArea, so the labels and grids are
        // parented to a sheet that is already placed.
        sheet->SetPageControl(f->PageControl);
        sheet->SetCaption(captions[area]);
        *sheets[area] = sheet;
        BuildArea(f, sheet, area);
    }

    f->Timer1 = new TTimer(f);
    f->Timer1->SetName("Timer1");
    // The timer starts off, and its 100 ms interval matches the first entry in the interval list.
    f->Timer1->SetEnabled(false);
    f->Timer1->SetInterval(100);
    f->Timer1->OnTimer = [f](TObject* s) { f->Timer1Timer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Loaded runs only after both tab areas and the timer have been built.
    f->Loaded();
}
