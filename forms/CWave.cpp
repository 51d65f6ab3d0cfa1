// Form description of the wave window (monitor and viewer).
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWave.h"

namespace {

// These constants hold the sizes shared by the builders and the layout functions below.
constexpr int kWaveButtonWidth = 84;
constexpr int kWaveButtonHeight = 27;
constexpr int kStripHeight = 30; // the scale and graph type boxes above a chart
constexpr int kCursorHeight = 78;
constexpr int kSideWidth = 150; // the extra channel names right of the wave list

// Entry t is the caption of button t, whose Tag is also t. Select appears at both 0 and 9.
constexpr const char* kWaveButtonCaptions[TCWave::kButtons] = {
    "Select", "Parametor", "Open", "Save", "Receive", "Data", "Print", "Clear", "Close", "Select"};
// The item order gives the index of each graph type in every CHn_Gra box.
constexpr const char* kGraphItems[TCWave::kGraphTypes] = {
    "Load/Time", "Load/Stroke", "Stroke/Time", "Exp1/Time",
    "Exp2/Time", "Exp1/Stroke", "Exp2/Stroke"};

// Creates a control owned by f and parented to parent. It sets no bounds, so the layout functions
// must place it later.
template <class T> T* Make(TCWave* f, TWinControl* parent, const std::string& name) {
    auto* c = new T(f);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

TPanel* MakePanel(TCWave* f, TWinControl* parent, const std::string& name,
                  const std::string& caption) {
    auto* p = Make<TPanel>(f, parent, name);
    p->SetCaption(caption);
    p->SetBevelOuter(bvLowered);
    return p;
}

// One chart with its scale and graph type boxes on a sheet.
void MakeChart(TCWave* f, TTabSheet* sheet, int c) {
    // Chart c is named from c + 1, so chart 0 gives CH1_Sca, CH1_Gra, Chart1 and Series1.
    const std::string n = std::to_string(c + 1);
    auto* sca = Make<TComboBox>(f, sheet, "CH" + n + "_Sca");
    sca->SetStyle(csDropDownList);
    for (const char* item : {"Auto", "Data", "Manual"})
        sca->Items()->Add(item);
    // The scale box, graph box and chart of one channel all carry Tag c + 1, 1 to 7 over the seven
    // charts.
    sca->Tag = c + 1;
    sca->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->Sca[c] = sca;

    auto* gra = Make<TComboBox>(f, sheet, "CH" + n + "_Gra");
    gra->SetStyle(csDropDownList);
    for (const char* item : kGraphItems)
        gra->Items()->Add(item);
    gra->Tag = c + 1;
    gra->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->Gra[c] = gra;

    auto* chart = Make<TChart>(f, sheet, "Chart" + n);
    chart->Tag = c + 1;
    chart->SetColor(clBlack);
    chart->SetBackWallColor(clBlack);
    for (TChartAxis* axis : {chart->LeftAxis(), chart->BottomAxis()}) {
        axis->SetPenColor(clWhite);
        axis->SetGridColor(clGray);
        axis->TitleFont()->SetColor(clWhite);
        axis->LabelsFont()->SetColor(clWhite);
    }
    // Left-axis labels show two decimals.
    chart->LeftAxis()->SetLabelFormat("0.00");
    chart->OnZoom = [f](TObject* s) { f->ChartZoom(s); };
    chart->OnScroll = [f](TObject* s) { f->ChartScroll(s); };
    chart->OnUndoZoom = [f](TObject* s) { f->ChartUndoZoom(s); };
    chart->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->ChartMouseUp(s, b, sh, x, y);
    };
    f->Chart[c] = chart;

    // The design-time mark of the chart; hidden when the series are made.
    auto* mark = new TChartShape(f);
    mark->SetName("Series" + n);
    mark->SetStyle(shVertLine);
    mark->SetPenColor(clWhite);
    // The mark is owned by the form but drawn on this chart.
    mark->SetParentChart(chart);
    f->DesignLine[c] = mark;
}

// A chart's boxes along the top of its area, the chart below them.
void PlaceChart(TCWave* f, int c, int left, int top, int width, int height) {
    // With left 0, top 0, width 600 and height 400, the boxes sit at y = 4 and the chart takes (0,
    // 30, 600, 370). Its height never drops below 20.
    f->Sca[c]->SetBounds(left + 6, top + 4, 86, 22);
    f->Gra[c]->SetBounds(left + 98, top + 4, 116, 22);
    f->Chart[c]->SetBounds(left, top + kStripHeight, width, std::max(height - kStripHeight, 20));
}

// Gives chart 0 the sheet minus a 78-pixel strip at the bottom, where the cursor group sits 4 in
// from each side.
void LayoutSheet1(TCWave* f) {
    const int w = f->TabSheet1->ClientWidth();
    const int h = f->TabSheet1->ClientHeight();
    PlaceChart(f, 0, 0, 0, w, h - kCursorHeight);
    f->GroupBox1->SetBounds(4, h - kCursorHeight, std::max(w - 8, 100), kCursorHeight - 2);
    // GroupBox1 is sized first because its new Width is read here. With a sheet width of 800, the
    // group is 792 wide and the track bar 792 - 80 - 8 = 704.
    f->TrackBar->SetWidth(std::max(f->GroupBox1->Width() - f->TrackBar->Left() - 8, 40));
}

void LayoutSheet2(TCWave* f) {
    const int w = f->TabSheet2->ClientWidth();
    // Each chart gets half the height. With an odd height, one pixel stays unused at the bottom.
    const int h = f->TabSheet2->ClientHeight() / 2;
    PlaceChart(f, 1, 0, 0, w, h);
    PlaceChart(f, 2, 0, h, w, h);
    // x = 226 places the check boxes 12 past the graph box, which ends at 98 + 116 = 214.
    f->CH2_Synchronize->SetBounds(226, 6, 120, 20);
    f->CH3_Synchronize->SetBounds(226, h + 6, 120, 20);
}

// Charts 3 to 6 fill a 2 by 2 grid of equal quarters using halves rounded down.
void LayoutSheet5(TCWave* f) {
    const int w = f->TabSheet5->ClientWidth() / 2;
    const int h = f->TabSheet5->ClientHeight() / 2;
    PlaceChart(f, 3, 0, 0, w, h);
    PlaceChart(f, 4, w, 0, w, h);
    PlaceChart(f, 5, 0, h, w, h);
    PlaceChart(f, 6, w, h, w, h);
}

void LayoutTop(TCWave* f) {
    const int w = f->Panel2->ClientWidth();
    // The grid runs from 90 up to 8 pixels short of the side strip. With a panel width of 1000, it
    // is 752 wide and ONEx1 and ONEx2 start at 850, each 142 wide.
    f->StringGrid->SetBounds(90, 4, std::max(w - 90 - kSideWidth - 8, 60), 58);
    f->ONEx1->SetBounds(w - kSideWidth, 6, kSideWidth - 8, 24);
    f->ONEx2->SetBounds(w - kSideWidth, 36, kSideWidth - 8, 24);
}

// Builds the cursor group on the first sheet. It holds the WNo choice, a track bar that starts
// disabled, and five label and value readouts.
void MakeCursorGroup(TCWave* f) {
    f->GroupBox1 = Make<TGroupBox>(f, f->TabSheet1, "GroupBox1");
    f->GroupBox1->SetCaption("Cursor");
    f->WNo = Make<TComboBox>(f, f->GroupBox1, "WNo");
    f->WNo->SetStyle(csDropDownList);
    f->WNo->SetBounds(8, 20, 64, 22);
    f->WNo->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->TrackBar = Make<TTrackBar>(f, f->GroupBox1, "TrackBar");
    f->TrackBar->SetBounds(80, 18, 400, 26);
    f->TrackBar->SetEnabled(false);
    f->TrackBar->OnChange = [f](TObject* s) { f->TrackBarChange(s); };

    struct ReadOut {
        TLabel** label;
        const char* labelName;
        const char* caption;
        TPanel** panel;
        const char* panelName;
    };
    const ReadOut readOuts[] = {{&f->Label2, "Label2", "Load:", &f->Loa, "Loa"},
                                {&f->Label3, "Label3", "Stroke:", &f->Sto, "Sto"},
                                {&f->Label4, "Label4", "Time:", &f->Tim, "Tim"},
                                {&f->Label5, "Label5", "Exp1:", &f->Ex1, "Ex1"},
                                {&f->Label6, "Label6", "Exp2:", &f->Ex2, "Ex2"}};
    int x = 8;
    for (const ReadOut& r : readOuts) {
        *r.label = Make<TLabel>(f, f->GroupBox1, r.labelName);
        (*r.label)->SetCaption(r.caption);
        (*r.label)->SetBounds(x, 52, 50, 16);
        *r.panel = MakePanel(f, f->GroupBox1, r.panelName, "");
        (*r.panel)->SetBounds(x + 52, 48, 88, 22);
        // Readouts are 150 apart, at x = 8, 158, 308, 458 and 608. Each value panel sits 52 right
        // of its label.
        x += 150;
    }
}

} // namespace

// Panel1 is aligned to the bottom and Panel2 to the top before the page control takes the rest
// with alClient. Every control is made first, then laid out, then the dialogs and form events are
// added. Loaded comes last.
void BuildCWave(TCWave* f) {
    f->SetName("CWave");
    f->SetCaption("Wave");
    f->SetBounds(0, 0, TCWave::kDesignWidth, TCWave::kDesignHeight);

    f->Panel1 = Make<TPanel>(f, f, "Panel1");
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetHeight(41);
    f->Panel1->SetCaption("");
    for (int t = 0; t < TCWave::kButtons; ++t) {
        auto* b = Make<TBitBtn>(f, f->Panel1, "BitBtn" + std::to_string(t + 1));
        b->SetCaption(kWaveButtonCaptions[t]);
        b->Tag = t;
        // Buttons are 90 apart. The tenth, t = 9, spans 818 to 902.
        b->SetBounds(8 + t * (kWaveButtonWidth + 6), 7, kWaveButtonWidth, kWaveButtonHeight);
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        f->BitBtn[t] = b;
    }

    f->Panel2 = Make<TPanel>(f, f, "Panel2");
    f->Panel2->SetAlign(alTop);
    f->Panel2->SetHeight(66);
    f->Panel2->SetCaption("");
    f->Label1 = Make<TLabel>(f, f->Panel2, "Label1");
    f->Label1->SetCaption("SP No.:");
    f->Label1->SetBounds(8, 8, 76, 16);
    f->SNo = Make<TComboBox>(f, f->Panel2, "SNo");
    f->SNo->SetStyle(csDropDownList);
    f->SNo->SetBounds(8, 28, 76, 22);
    f->SNo->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->StringGrid = Make<TStringGrid>(f, f->Panel2, "StringGrid");
    f->StringGrid->SetColCount(30);
    // The first of the two rows is fixed, leaving one data row under a header across 30 columns.
    f->StringGrid->SetRowCount(2);
    f->StringGrid->SetFixedCols(0);
    f->StringGrid->SetLeftCol(0);
    f->StringGrid->SetCol(0);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultColWidth(56);
    f->StringGrid->SetDefaultRowHeight(18);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // Cells are drawn only by StringGridDrawCell.
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    f->StringGrid->OnSelectCell = [f](TObject* s, int c, int r, bool& can) {
        f->StringGridSelectCell(s, c, r, can);
    };
    f->ONEx1 = MakePanel(f, f->Panel2, "ONEx1", "Exp1");
    f->ONEx2 = MakePanel(f, f->Panel2, "ONEx2", "Exp2");
    // The top strip is laid out again whenever Panel2 changes size.
    f->Panel2->OnResize = [f](TObject*) { LayoutTop(f); };

    f->PageControl1 = Make<TPageControl>(f, f, "PageControl1");
    f->PageControl1->SetAlign(alClient);
    // Tabs sit on the left, 120 wide.
    f->PageControl1->SetTabPosition(tpLeft);
    f->PageControl1->SetTabWidth(120);
    f->PageControl1->SetTabHeight(20);
    f->TabSheet1 = Make<TTabSheet>(f, f->PageControl1, "TabSheet1");
    f->TabSheet1->SetCaption("1 CH");
    f->TabSheet2 = Make<TTabSheet>(f, f->PageControl1, "TabSheet2");
    f->TabSheet2->SetCaption("2 CH");
    // The third sheet holds the four charts 3 to 6.
    f->TabSheet5 = Make<TTabSheet>(f, f->PageControl1, "TabSheet5");
    f->TabSheet5->SetCaption("4 CH");
    f->PageControl1->SetActivePageIndex(0);
    f->PageControl1->OnChange = [f](TObject* s) { f->PageControlChange(s); };

    MakeChart(f, f->TabSheet1, 0);
    MakeCursorGroup(f);
    // The cursor line belongs to chart 0, so it comes after MakeChart(f, TabSheet1, 0).
    f->Series_Cursor = new TChartShape(f);
    f->Series_Cursor->SetName("Series_Cursor");
    f->Series_Cursor->SetStyle(shVertLine);
    f->Series_Cursor->SetPenColor(clWhite);
    f->Series_Cursor->SetParentChart(f->Chart[0]);
    for (int c = 1; c <= 2; ++c)
        MakeChart(f, f->TabSheet2, c);
    f->CH2_Synchronize = Make<TCheckBox>(f, f->TabSheet2, "CH2_Synchronize");
    f->CH2_Synchronize->SetCaption("Synchronize");
    f->CH3_Synchronize = Make<TCheckBox>(f, f->TabSheet2, "CH3_Synchronize");
    f->CH3_Synchronize->SetCaption("Synchronize");
    for (int c = 3; c <= 6; ++c)
        MakeChart(f, f->TabSheet5, c);

    // These handlers redo the layout on each resize.
    f->TabSheet1->OnResize = [f](TObject*) { LayoutSheet1(f); };
    f->TabSheet2->OnResize = [f](TObject*) { LayoutSheet2(f); };
    f->TabSheet5->OnResize = [f](TObject*) { LayoutSheet5(f); };
    // The explicit calls give every control bounds right away. They must come after all controls
    // exist, because LayoutSheet2 and LayoutSheet1 use the check boxes and the track bar.
    LayoutTop(f);
    LayoutSheet1(f);
    LayoutSheet2(f);
    LayoutSheet5(f);

    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->SetName("OpenDialog");
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->SetName("SaveDialog");

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    // Loaded comes after every handler is assigned.
    f->Loaded();
}
