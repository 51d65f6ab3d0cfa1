/*
 * Runs the wave window in one of two modes chosen by the constructor. The monitor (Tag 0) follows
 * the waves the collection poll stores, for one spindle or a ticked set of spindles. The viewer
 * (Tag 1) loads waves from files and has two extra reference slots. Both keep their waves in
 * model->Buffer. RedrawCharts turns that buffer into one line series per chart and slot, adds the
 * zone lines and judge box on chart 1, scales the axes and refreshes the numerical window. The
 * cursor (WNo, TrackBar, Series_Cursor) reads the samples of one slot, and the combo selections,
 * page and sync boxes are kept in "Forms.gin" per mode.
 */
#include "results/ZTQMasterCWave.h"

#include "core/access/WaveChannels.h"
#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterASele.h"
#include "core/shell/CollectionNotices.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Chart.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Printers.h"
#include "platform/ui/StdCtrls.h"
#include "results/WaveControllerZone.h"
#include "results/ZTQMasterCWaveDb.h"
#include "results/ZTQMasterCWaveDc.h"
#include "results/ZTQMasterCWaveF.h"
#include "results/ZTQMasterCWaveM.h"
#include "results/ZTQMasterCWaveN.h"
#include "results/ZTQMasterCWaveP.h"
#include "results/ZTQMasterCWaveR.h"
#include "results/ZTQMasterCWaveS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

FormRef<TCWave> CWave[2];

namespace {

constexpr const char* kLanguageSection = "CWave";
constexpr const char* kModeSection[2] = {"Wave_Monitor", "Wave_Viewer"};
// A zone file must hold exactly one ZoneLines record; LoadZoneFile reads this many bytes.
constexpr int kZoneFileBytes = static_cast<int>(sizeof(ZoneLines));
// Sentinels for the y-range scan: any drawn series lowers kNoLow and raises kNoHigh, and the data
// scale is left alone while either still stands.
constexpr double kNoLow = 99999.0;
constexpr double kNoHigh = -99999.0;
constexpr int kMessageEmptyColumn = 36; // no wave in the chosen column
// Result columns of a slot's CSV: the 26 names and their masks.
constexpr int kCsvResultColumns = 26;
constexpr uint32_t kCsvMaskLow = 0x07FFFFEEu;
constexpr uint32_t kCsvMaskHigh = 0x80000001u;
// Channel modes of the wave files.
constexpr int kTwoChannels = 1;
constexpr int kFourChannels = 2;
// The envelope: points, the first step and its increment.
constexpr int kEnvelopePoints = 300;
constexpr float kEnvelopeStep = 0.01f;
// The print-out: base font size and pixels between two charts.
constexpr int kPrintFontSize = 8;
constexpr int kPrintChartGap = 50;

struct GraphText {
    const char* labelFormat;
    const char* bottomTitle;
    const char* leftTitle; // null: the name of the graph's extra channel
};
constexpr GraphText kGraphText[TCWave::kGraphTypes] = {
    {"0", "Time(ms)", "Load(kN)"},   {"0.00", "Stroke(mm)", "Load(kN)"},
    {"0", "Time(ms)", "Stroke(mm)"}, {"0", "Time(ms)", nullptr},
    {"0", "Time(ms)", nullptr},      {"0.00", "Stroke(mm)", nullptr},
    {"0.00", "Stroke(mm)", nullptr},
};

// First chart index and chart count of each page.
constexpr int kPageFirst[3] = {0, 1, 3};
// Page 0 holds chart index 0, page 1 holds indexes 1 and 2, and page 2 holds indexes 3 to 6.
constexpr int kPageCount[3] = {1, 2, 4};

// The channel of a wave that a channel code names (0 load, 1 stroke, 3 and 4
// the extra channels).
const float* ChannelData(const WaveRecord& w, int code) {
    // Any code other than 0, 1 and 3 reads channel 3.
    switch (code) {
    case 0:
        return w.Channel[0];
    case 1:
        return w.Channel[1];
    case 3:
        return w.Channel[2];
    default:
        return w.Channel[3];
    }
}

std::string WaveLanguageText(const char* key, const char* def) {
    // Without a language service, the given default text is used.
    return Language ? Language->GetText(kLanguageSection, key, def) : std::string(def);
}

} // namespace

TCWave::TCWave(TComponent* Owner, int mode) : TForm(Owner) {
    BuildCWave(this);
    // Any mode other than 1 becomes the monitor.
    Tag = mode == 1 ? 1 : 0;
    // The viewer gets two more columns, Ref1 and Ref2, for the reference slots that LoadWaves
    // option 2 fills.
    const int columns = kShownWaveSlots + (Tag == 1 ? 2 : 0);
    StringGrid->SetColCount(columns);
    for (int c = 0; c < kShownWaveSlots; ++c)
        StringGrid->SetCells(c, 0, Format("%2.2d", c + 1));
    if (Tag == 1) {
        StringGrid->SetCells(30, 0, "Ref1");
        StringGrid->SetCells(31, 0, "Ref2");
    }
    model = std::make_unique<TWaveUtil>(0, Tag);

    // Each item carries its spindle number as its object. "Select" carries 0, which
    // SelectedSpindle returns for it.
    SNo->Items()->AddObject("Select", 0);
    for (int n = 1; n <= 32; ++n)
        SNo->Items()->AddObject(Format("%2.2d", n), n);
    // The "--" item carries 0, so SelectedWave() - 1 is -1 and the cursor stays off.
    WNo->Items()->AddObject("--", 0);
    for (int n = 1; n <= kShownWaveSlots; ++n)
        WNo->Items()->AddObject(Format("%2.2d", n), n);

    ApplyChartColours();
    // Button 0 shows only in the monitor, and buttons 2 and 9, which open files, only in the
    // viewer.
    BitBtn[0]->SetVisible(Tag == 0);
    BitBtn[2]->SetVisible(Tag == 1);
    BitBtn[9]->SetVisible(Tag == 1);
    // The monitor receives from one spindle: never while "Select" is chosen.
    BitBtn[4]->SetEnabled(Tag == 1 || SelectedSpindle() != 0);
    // Buttons are placed after their visibility is set, so hidden ones leave no gap.
    PlaceButtons();

    if (Language)
        Language->TranslateForm(this);
    if (Tag == 1) {
        SetCaption(WaveLanguageText("Captionoff", "Wave"));
        BitBtn[4]->SetCaption(WaveLanguageText("BitBtn5off", "Skip"));
    }
    // The left-axis title font comes from the language file's Font section, defaulting to Arial
    // and charset 0; CreateSeries applies it to every chart.
    fontName = Language ? Language->GetText("Font", "Name", "Arial") : std::string("Arial");
    const std::string charset =
        Language ? Language->GetText("Font", "Charset", "0") : std::string("0");
    fontCharset = std::atoi(charset.c_str());
    CreateSeries();
    // The monitor follows every wave the poll stores.
    if (Tag == 0)
        waveStored_ = CollectionNotices().OnWaveStored([this](int s) { WaveMonitorRefresh(s); });

    // A child of the main window; shown only now so that FormShow finds
    // the series and the translated texts.
    SetFormStyle(fsMDIChild);
    Show();
}

// FormDestroy runs here, while the window is still whole: the layout
// handlers let go before the controls do.
TCWave::~TCWave() {
    FormDestroy(this);
}

int TCWave::GraphType(int c) const {
    // Returns -1 for a chart outside the array or a box without a valid item, and callers then
    // leave that chart blank.
    if (c < 0 || c >= kCharts)
        return -1;
    const int g = Gra[c]->ItemIndex();
    return g >= 0 && g < kGraphTypes ? g : -1;
}

int TCWave::PageIndex() const {
    const int p = PageControl1->ActivePageIndex();
    // An unexpected page index is treated as page 0.
    return p >= 0 && p <= 2 ? p : 0;
}

int TCWave::SelectedSpindle() const {
    const int i = SNo->ItemIndex();
    // No selection counts as 0, the same as "Select".
    return i < 0 ? 0 : static_cast<int>(SNo->Items()->Objects(i));
}

int TCWave::SelectedWave() const {
    const int i = WNo->ItemIndex();
    return i < 0 ? 0 : static_cast<int>(WNo->Items()->Objects(i));
}

void TCWave::PlaceButtons() {
    // Visible buttons are packed from x = 8 with 6 pixels between them: two 75-pixel buttons get
    // lefts 8 and 89.
    int x = 8;
    for (TBitBtn* b : BitBtn) {
        if (!b->Visible())
            continue;
        b->SetLeft(x);
        x += b->Width() + 6;
    }
}

// ------------------------------------------------------------ charts

void TCWave::CreateSeries() {
    // Each chart gets one fast line series per wave slot, coloured from the slot setting.
    // series_[c][s] is what RedrawCharts fills, the cursor reads and FormDestroy frees.
    for (int c = 0; c < kCharts; ++c) {
        DesignLine[c]->SetActive(false);
        TChart* chart = Chart[c];
        chart->LeftAxis()->TitleFont()->SetName(fontName);
        chart->LeftAxis()->TitleFont()->SetCharset(fontCharset);
        for (int s = 0; s < kWaveSlots; ++s) {
            auto* series = new TFastLineSeriesEx(this);
            series->SetParentChart(chart);
            series->SetColor(static_cast<TColor>(model->WaveSetting.Slot[s].Colour));
            series_[c][s] = series;
        }
    }
    // The judge box and both zone lines live only on chart 1, and stay inactive or empty until
    // DrawOverlays fills them.
    judgeBox_ = new TChartShape(this);
    judgeBox_->SetParentChart(Chart[0]);
    judgeBox_->SetActive(false);
    judgeBox_->SetPenColor(clWhite);
    judgeBox_->SetStyle(shRectangle);
    judgeBox_->SetTransparent(true);
    for (auto*& zone : zoneSeries_) {
        zone = new TLineSeries(this);
        zone->SetParentChart(Chart[0]);
        zone->SetColor(clWhite);
        zone->Pointer()->SetVisible(true);
        zone->Pointer()->SetSize(3, 3);
    }
    // The cursor stays above the waves.
    Series_Cursor->SetParentChart(nullptr);
    // Detaching and re-attaching puts the cursor last in chart 1's series list.
    Series_Cursor->SetParentChart(Chart[0]);
    Series_Cursor->SetActive(false);
}

void TCWave::ApplyChartColours() {
    const TColor back = static_cast<TColor>(model->WaveSetting.BackColour);
    // Counts the colour channels above 190; two or more mean a light background and black text.
    // Example: (200, 200, 100) counts 2 and gets black text, while (255, 0, 0) counts 1 and gets
    // white text.
    const int bright = (GetRValue(back) > 190) + (GetGValue(back) > 190) + (GetBValue(back) > 190);
    const TColor text = bright >= 2 ? clBlack : clWhite;
    for (TChart* chart : Chart) {
        chart->SetColor(back);
        chart->SetBackWallColor(back);
        for (TChartAxis* axis : {chart->LeftAxis(), chart->BottomAxis()}) {
            axis->TitleFont()->SetColor(text);
            axis->LabelsFont()->SetColor(text);
            axis->SetPenColor(text);
        }
    }
}

void TCWave::UpdateAxisTitles() {
    for (int c = 0; c < 3; ++c) {
        const int g = GraphType(c);
        TChart* chart = Chart[c];
        if (g < 0) {
            chart->BottomAxis()->SetTitle("");
            chart->LeftAxis()->SetTitle("");
            continue;
        }
        chart->BottomAxis()->SetTitle(kGraphText[g].bottomTitle);
        // Graph types 3 and 5 plot the first extra channel and types 4 and 6 the second, so their
        // left title is that channel's caption.
        if (kGraphText[g].leftTitle)
            chart->LeftAxis()->SetTitle(kGraphText[g].leftTitle);
        else
            chart->LeftAxis()->SetTitle(g == 3 || g == 5 ? ONEx1->Caption() : ONEx2->Caption());
    }
}

void TCWave::RedrawCharts(int chart) {
    const int page = PageIndex();
    int first = kPageFirst[page];
    int count = kPageCount[page];
    // A chart argument of 0 redraws every chart of the current page. 1 to kCharts redraws just
    // that chart, and any other value draws nothing. Example: page 1 with 0 redraws indexes 1 and
    // 2.
    if (chart != 0) {
        if (chart < 1 || chart > kCharts)
            return;
        first = chart - 1;
        count = 1;
    }
    int drawn = 0;
    double yLow = kNoLow;
    double yHigh = kNoHigh;
    // The judge series is picked again below from the waves actually drawn, and the zones and box
    // start empty.
    judgeSeries_ = nullptr;
    zoneSeries_[0]->Clear();
    zoneSeries_[1]->Clear();
    judgeBox_->SetActive(false);

    for (int c = first; c < first + count; ++c) {
        const int g = GraphType(c);
        if (g >= 0)
            Chart[c]->BottomAxis()->SetLabelFormat(kGraphText[g].labelFormat);
        for (int s = 0; s < kWaveSlots; ++s) {
            TFastLineSeriesEx* series = series_[c][s];
            series->Clear();
            const WaveRecord& w = model->Buffer[s];
            const WaveSlotSetting& slot = model->WaveSetting.Slot[s];
            // A chart without a graph type, an empty slot or a hidden slot leaves its series
            // empty.
            if (g < 0 || w.Count == 0 || slot.Shown == 0)
                continue;
            series->SetColor(static_cast<TColor>(slot.Colour));
            series->SetLineWidth(slot.LineWidth);
            const float* ys = ChannelData(w, yChannelOfGraph[g]);
            // X is stroke (channel 1) for stroke graphs and otherwise time, the interval times the
            // sample index: an interval of 2 gives 0, 2, 4, …
            const bool byStroke = xChannelOfGraph[g] == kXStroke;
            const int n = w.SampleCount();
            for (int i = 0; i < n; ++i) {
                const double x = byStroke ? static_cast<double>(w.Channel[1][i])
                                          : static_cast<double>(w.Interval) * i;
                series->Add(x, ys[i]);
            }
            ++drawn;
            // The y limits are gathered over all series drawn in this call, for the data scale.
            yLow = std::min(yLow, series->MinY());
            yHigh = std::max(yHigh, series->MaxY());
            series->Spindle = w.Result.Spindle;
            // On page 0, the first series of judgeSpindle lends its colour to the judge box.
            if (page == 0 && !judgeSeries_ && series->Spindle == judgeSpindle)
                judgeSeries_ = series;
        }
    }
    if (page == 0 && first == 0)
        DrawOverlays(drawn > 0);
    for (int c = first; c < first + count; ++c)
        ScaleChart(c, yLow, yHigh);
    // The numerical window, when open, shows the results of the same buffer.
    if (TCWaveN* data = CWaveN)
        data->ShowWaveResults(model->Buffer);
}

void TCWave::DrawOverlays(bool drawn) {
    // Zone lines and the judge box are drawn only on the load-over-stroke graph.
    if (GraphType(0) != kLoadStroke)
        return;
    if (drawn && model->WaveSetting.ZoneShown != 0) {
        ZoneLines copy{};
        model->ExpandZone(&model->Zone, &copy);
        const TColor colours[2] = {static_cast<TColor>(model->WaveSetting.UpperColour),
                                   static_cast<TColor>(model->WaveSetting.LowerColour)};
        for (int j = 0; j < 2; ++j) {
            TLineSeries* zone = zoneSeries_[j];
            zone->SetColor(colours[j]);
            zone->Pointer()->SetOutlineColor(colours[j]);
            zone->SetLineWidth(1);
            const ZonePolyline& line = copy.Line[j];
            // Each zone point is plotted with stroke, Point[i][1], on x and load, Point[i][0], on
            // y.
            for (int i = 0; i < line.PointCount(); ++i)
                zone->Add(line.Point[i][1], line.Point[i][0]);
        }
    }
    // A zero in any corner keeps the box hidden, as does the lack of a drawn series for
    // judgeSpindle.
    if (judgeSeries_ && judgeBoxX0 != 0.0f && judgeBoxX1 != 0.0f && judgeBoxY0 != 0.0f &&
        judgeBoxY1 != 0.0f) {
        judgeBox_->SetActive(true);
        judgeBox_->SetPenColor(judgeSeries_->Color());
        judgeBox_->SetX0(judgeBoxX0);
        judgeBox_->SetX1(judgeBoxX1);
        judgeBox_->SetY0(judgeBoxY0);
        judgeBox_->SetY1(judgeBoxY1);
    }
}

void TCWave::ScaleChart(int c, double yLow, double yHigh) {
    TChart* chart = Chart[c];
    const int k = Sca[c]->ItemIndex();
    // Auto lets the chart pick both axes; the data scale fits only the y axis, to the drawn waves.
    if (k == kScaleAuto) {
        chart->LeftAxis()->SetAutomatic(true);
        chart->BottomAxis()->SetAutomatic(true);
    } else if (k == kScaleData) {
        if (yLow != kNoLow && yHigh != kNoHigh)
            SetAxisRange(chart->LeftAxis(), static_cast<float>(yLow), static_cast<float>(yHigh));
    } else {
        // "Manual", and a box without a selection.
        const ChartScale& r = model->WaveSetting.Scale[c];
        SetAxisRange(chart->LeftAxis(), r.YMin, r.YMax);
        SetAxisRange(chart->BottomAxis(), r.XMin, r.XMax);
    }
}

void TCWave::SetAxisRange(TChartAxis* axis, float low, float high) {
    axis->SetAutomatic(false);
    // This order keeps the minimum at or below the maximum after each step. When the old minimum
    // lies above the new high, the minimum moves first; otherwise the maximum does. Example: an
    // old range of 50..100 set to 0..10 sets the minimum to 0, then the maximum to 10.
    if (axis->Minimum() > high) {
        axis->SetMinimum(low);
        axis->SetMaximum(high);
    } else {
        axis->SetMaximum(high);
        axis->SetMinimum(low);
    }
}

// ------------------------------------------------------------ the monitor

void TCWave::WaveMonitorRefresh(int spindle) {
    // Only the monitor with a store follows the poll.
    if (Tag == 1 || !DBase)
        return;
    const int shown = SelectedSpindle();
    // One spindle: its stored waves are copied into the shown slots, index 0 first.
    if (shown >= 1 && shown <= TDBase::kSpindles) {
        std::memcpy(&model->Buffer[0], &DBase->Waves[shown - 1][0],
                    sizeof(WaveRecord) * kShownWaveSlots);
    } else if (SNo->ItemIndex() == 0) {
        // With "Select", slot k takes wave 0 of the k-th ticked spindle until the slots run out.
        // Ticks on 3 and 7 put spindle 3 in slot 0 and spindle 7 in slot 1.
        int k = 0;
        for (int n = 1; n <= TDBase::kSpindles && k < kShownWaveSlots; ++n) {
            if (selectSpindle[n - 1] == 0)
                continue;
            model->Buffer[k++] = DBase->Waves[n - 1][0];
        }
    }
    // A spindle of 0, as sent by a box change, redraws without touching the judge box or the zone.
    if (spindle != 0) {
        // The judge box and the zone belong to the spindle shown; with
        // "Select" to the spindle that delivered the wave.
        const int source = shown >= 1 && shown <= TDBase::kSpindles ? shown : spindle;
        if (source >= 1 && source <= TDBase::kSpindles) {
            judgeSpindle = source;
            const WaveRecord& newest = DBase->Waves[source - 1][0];
            judgeBoxY0 = newest.JudgeBox[0];
            judgeBoxY1 = newest.JudgeBox[1];
            judgeBoxX0 = newest.JudgeBox[2];
            judgeBoxX1 = newest.JudgeBox[3];
            // A zone from the controller (source 0) is read again for that spindle. Source 1 comes
            // from a file in ShowParameters.
            if (model->WaveSetting.ZoneShown != 0 && model->WaveSetting.ZoneSource == 0)
                ReadControllerZone(source);
        }
    }
    // Sets the extra-channel names from slot 0, and the axis titles with them.
    ShowChannelNames(0);
    RedrawCharts(0);
    ShowChannelNames(0);
}

void TCWave::ReadControllerZone(int spindle) {
    ControllerZoneLines read{};
    // A failed read leaves the zone and the stroke lines unchanged.
    if (!ReadControllerZoneLines(spindle, model->WaveSetting.ZoneTable, &read))
        return;
    ZoneLines zone{};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < read.Count[j]; ++i) {
            zone.Line[j].Point[i][0] = read.Point[j][i][1]; // load
            zone.Line[j].Point[i][1] = read.Point[j][i][0]; // stroke
        }
        zone.Line[j].Count = read.Count[j];
        model->ZoneSetting.StrokeLine[j] = read.Value[j];
    }
    // The zone is built in a local first and then assigned in one step.
    model->Zone = zone;
}

// ------------------------------------------------------------ boxes and mouse

void TCWave::ComboBoxChange(TObject* Sender) {
    if (Sender == SNo) {
        const int n = SelectedSpindle();
        // The monitor's receive button needs a single spindle.
        if (Tag == 0)
            BitBtn[4]->SetEnabled(n != 0);
        // Choosing "Select" by hand opens the multi-spindle choice. FormShow sets SNo->Tag to 1,
        // so restoring the box at start does not open it.
        if (SNo->Tag == 0 && n == 0 && SNo->ItemIndex() == 0) {
            uint32_t flags[32];
            for (int i = 0; i < 32; ++i)
                flags[i] = selectSpindle[i] != 0 ? 1 : 0;
            TASele* dlg = TASele::CreateMultiChoice(this, flags, 1, 32, true);
            dlg->ShowModal();
            // The dialog's flags are taken back as 0 or 1 once it has closed.
            for (int i = 0; i < 32; ++i)
                selectSpindle[i] = flags[i] != 0 ? 1 : 0;
        }
        WaveMonitorRefresh(0);
        return;
    }
    if (Sender == WNo) {
        SetupCursor();
        if (TrackBar->Enabled() && TrackBar->CanFocus())
            TrackBar->SetFocus();
        return;
    }
    // The remaining boxes are the per-chart scale and graph boxes, whose Tag is the chart number
    // from 1 to kCharts.
    auto* box = dynamic_cast<TComboBox*>(Sender);
    if (!box)
        return;
    const int n = box->Tag;
    if (n < 1 || n > kCharts)
        return;
    const std::string name = box->Name();
    // Characters 4 to 6 of the name must read Sca, sca or SCA; a shorter name is not a scale box.
    const bool scaleBox =
        name.size() >= 7 && (name.compare(4, 3, "Sca") == 0 || name.compare(4, 3, "sca") == 0 ||
                             name.compare(4, 3, "SCA") == 0);
    // Choosing Manual opens the range dialog on this chart's scale. On OK with XAllCh set, its x
    // range and mode go to every chart, and each chart is redrawn.
    if (scaleBox && box->ItemIndex() == kScaleManual) {
        ChartScale& record = model->WaveSetting.Scale[n - 1];
        auto* dlg = new TCWaveM(this, &record);
        CWaveM = dlg;
        if (dlg->ShowModal() == mrOk && record.XAllCh != 0) {
            for (ChartScale& other : model->WaveSetting.Scale) {
                other.XMin = record.XMin;
                other.XMax = record.XMax;
                other.XScaleMode = record.XScaleMode;
            }
            for (int c = 1; c <= kCharts; ++c)
                RedrawCharts(c);
        }
    }
    // The changed chart is redrawn alone, and then the titles and the cursor follow its graph
    // type.
    RedrawCharts(n);
    UpdateAxisTitles();
    SetupCursor();
}

void TCWave::PageControlChange(TObject*) {
    RedrawCharts(0);
}

void TCWave::StoreAxisRanges(int c) {
    TChart* chart = Chart[c];
    ChartScale& r = model->WaveSetting.Scale[c];
    // A zoom or scroll turns the chart's box to Manual and keeps the axes as they now stand, so
    // the next redraw keeps that view.
    Sca[c]->SetItemIndex(kScaleManual);
    r.YMin = static_cast<float>(chart->LeftAxis()->Minimum());
    r.YMax = static_cast<float>(chart->LeftAxis()->Maximum());
    r.XMin = static_cast<float>(chart->BottomAxis()->Minimum());
    r.XMax = static_cast<float>(chart->BottomAxis()->Maximum());
    r.XScaleMode = 0;
}

void TCWave::ChartZoom(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    if (!chart || chart->Tag < 1 || chart->Tag > kCharts)
        return;
    const int c = chart->Tag;
    StoreAxisRanges(c - 1);
    const ChartScale& r = model->WaveSetting.Scale[c - 1];
    // The x range spreads to the page's other charts when this chart, other than chart 1, has
    // XAllCh, or when chart 2 or 3 has its sync box ticked. Each other chart keeps its own current
    // y range.
    const bool spread = (c > 1 && r.XAllCh != 0) || (c == 2 && CH2_Synchronize->Checked()) ||
                        (c == 3 && CH3_Synchronize->Checked());
    if (!spread)
        return;
    const int page = PageIndex();
    for (int k = kPageFirst[page]; k < kPageFirst[page] + kPageCount[page]; ++k) {
        if (k == c - 1)
            continue;
        Sca[k]->SetItemIndex(kScaleManual);
        ChartScale& other = model->WaveSetting.Scale[k];
        other.XMin = r.XMin;
        other.XMax = r.XMax;
        other.YMin = static_cast<float>(Chart[k]->LeftAxis()->Minimum());
        other.YMax = static_cast<float>(Chart[k]->LeftAxis()->Maximum());
        other.XScaleMode = 0;
    }
    RedrawCharts(0);
}

void TCWave::ChartScroll(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    if (chart && chart->Tag >= 1 && chart->Tag <= kCharts)
        StoreAxisRanges(chart->Tag - 1);
}

void TCWave::AutoChart(int c) {
    Sca[c]->SetItemIndex(kScaleAuto);
    Chart[c]->LeftAxis()->SetAutomatic(true);
    Chart[c]->BottomAxis()->SetAutomatic(true);
}

void TCWave::ChartUndoZoom(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    if (!chart || chart->Tag < 1 || chart->Tag > kCharts)
        return;
    const int c = chart->Tag;
    // Undoing a zoom returns the chart to Auto. A synchronised chart 2 takes chart 3 along, and
    // chart 3 takes chart 2.
    AutoChart(c - 1);
    if (c == 2 && CH2_Synchronize->Checked())
        AutoChart(2);
    else if (c == 3 && CH3_Synchronize->Checked())
        AutoChart(1);
}

void TCWave::ChartMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    if (!chart)
        return;
    // On chart 1, a left click moves the cursor to the first sample of the selected wave at or
    // right of the clicked x. Past the last sample, it goes to the track bar's end.
    if (chart->Tag == 1) {
        const int w = SelectedWave() - 1;
        if (!Series_Cursor->Active() || Button != mbLeft || w < 0 || w >= kShownWaveSlots)
            return;
        const TFastLineSeriesEx* series = series_[0][w];
        const double v = chart->BottomAxis()->ValueAt(X);
        int position = TrackBar->Max();
        for (int i = 0; i < series->Count(); ++i) {
            if (!(series->X(i) < v)) {
                position = i;
                break;
            }
        }
        TrackBar->SetPosition(position);
        if (TrackBar->CanFocus())
            TrackBar->SetFocus();
        return;
    }
    // Chart 2 copies its x range to chart 3, and chart 3 to chart 2, only while their sync box is
    // ticked; the target turns Manual.
    int from = -1, to = -1;
    if (chart->Tag == 2 && CH2_Synchronize->Checked()) {
        from = 1;
        to = 2;
    } else if (chart->Tag == 3 && CH3_Synchronize->Checked()) {
        from = 2;
        to = 1;
    }
    if (from < 0)
        return;
    Sca[to]->SetItemIndex(kScaleManual);
    TChartAxis* axis = Chart[to]->BottomAxis();
    axis->SetAutomatic(false);
    axis->SetMinMax(Chart[from]->BottomAxis()->Minimum(), Chart[from]->BottomAxis()->Maximum());
}

// ------------------------------------------------------------ cursor

void TCWave::SetupCursor() {
    const int w = SelectedWave() - 1;
    // The cursor works only for a chosen slot that holds a wave. Its vertical line spans the
    // lowest to the highest y of all non-empty series on chart 1.
    if (w >= 0 && w < kShownWaveSlots && model->HasWave(w)) {
        TrackBar->SetEnabled(true);
        Series_Cursor->SetPenColor(static_cast<TColor>(model->WaveSetting.Slot[w].Colour));
        double lo = 0, hi = 0;
        bool any = false;
        for (const TFastLineSeriesEx* s : series_[0]) {
            if (s->Count() == 0)
                continue;
            lo = any ? std::min(lo, s->MinY()) : s->MinY();
            hi = any ? std::max(hi, s->MaxY()) : s->MaxY();
            any = true;
        }
        Series_Cursor->SetY0(lo);
        Series_Cursor->SetY1(hi);
        // The track bar runs over the slot's samples, so 500 samples give 0..499. A position past
        // the end is pulled back before the maximum is set.
        const int last = std::max(model->Buffer[w].SampleCount() - 1, 0);
        if (TrackBar->Position() > last)
            TrackBar->SetPosition(last);
        TrackBar->SetMax(last);
        // Called directly so the panels and the cursor follow even when the position did not
        // change.
        TrackBarChange(TrackBar);
    } else {
        TrackBar->SetPosition(0);
        for (TPanel* p : {Loa, Sto, Tim, Ex1, Ex2})
            p->SetCaption("");
        TrackBar->SetEnabled(false);
    }
    // The cursor line shows exactly when the track bar is usable.
    Series_Cursor->SetActive(TrackBar->Enabled());
}

void TCWave::TrackBarChange(TObject*) {
    const int w = SelectedWave() - 1;
    if (w < 0 || w >= kShownWaveSlots || !model->HasWave(w))
        return;
    const WaveRecord& wave = model->Buffer[w];
    // The position is held within the channel arrays whatever the track bar holds.
    const int p = std::clamp(TrackBar->Position(), 0, kWaveSamples - 1);
    Loa->SetCaption(Format("%1.2f", wave.Channel[0][p]));
    Sto->SetCaption(Format("%1.2f", wave.Channel[1][p]));
    // Time is the interval times the sample index, as on the time axis.
    Tim->SetCaption(Format("%d", static_cast<int>(wave.Interval) * p));
    Ex1->SetCaption(Format("%1.3f", wave.Channel[2][p]));
    Ex2->SetCaption(Format("%1.3f", wave.Channel[3][p]));
    // The cursor x is read from chart 1's series, so it is a stroke or a time as that chart plots.
    const double x = series_[0][w]->X(p);
    Series_Cursor->SetX0(x);
    Series_Cursor->SetX1(x);
}

void TCWave::ShowChannelNames(int slot) {
    // A slot without a wave clears both names.
    if (slot >= 0 && slot < kWaveSlots && model->HasWave(slot)) {
        std::string first, second;
        ExtraChannelNames(model->Buffer[slot].Channels, first, second);
        ONEx1->SetCaption(first);
        ONEx2->SetCaption(second);
    } else {
        ONEx1->SetCaption("");
        ONEx2->SetCaption("");
    }
    UpdateAxisTitles();
}

void TCWave::ExtraChannelNames(uint16_t codes, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    // The high byte of codes names the first extra channel and the low byte the second: 0x0302
    // looks up 3, then 2. A code the lookup does not know gives an empty name.
    if (!LookupWaveChannelName(codes >> 8, &first))
        first.clear();
    if (!LookupWaveChannelName(codes & 0xFF, &second))
        second.clear();
}

bool TCWave::LoadZoneFile(const std::string& path, ZoneLines* zone) {
    ZoneLines local{};
    bool ok = false;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // The file must supply the whole record. A short or unreadable file shows a warning and
        // leaves *zone unchanged.
        ok = std::fread(&local, 1, kZoneFileBytes, f) == static_cast<size_t>(kZoneFileBytes);
        std::fclose(f);
    }
    if (!ok) {
        kit::ShowFileWarning(path);
        return false;
    }
    // Counts from a file are held within what a polyline holds.
    for (ZonePolyline& line : local.Line)
        line.Count = line.PointCount();
    *zone = local;
    return true;
}

// ------------------------------------------------------------ files

int TCWave::SelectedColumn() const {
    const int c = StringGrid->Col();
    // A column outside the slots falls back to slot 0.
    return c >= 0 && c < kWaveSlots ? c : 0;
}

bool TCWave::OpenFile() {
    if (!OpenDialog->Execute())
        return false;
    const std::string path = OpenDialog->FileName;
    std::string ext = ExtractFileExt(path);
    // The extension is compared without its dot and in lower case, so "Wave.GGS" gives "ggs".
    ext = ext.empty() ? ext : LowerCase(ext.substr(1));
    if (ext == "ggi") {
        // An index file goes through the selection dialog, which reads OpenDialog->FileName, the
        // file just chosen.
        SelectFromIndex();
    } else if (ext == "ggs") {
        SingleWave(path, 0, false);
    } else if (ext == "ggz") {
        if (LoadZoneFile(path, &model->Zone))
            RedrawCharts(0);
    } else {
        // An unknown extension changes nothing, not even the remembered folder.
        return false;
    }
    ShowChannelNames(0);
    UpdateAxisTitles();
    SetupCursor();
    fileOpenFolder = ExtractFilePath(path);
    return true;
}

bool TCWave::SingleWave(const std::string& path, int slot, bool write) {
    if (slot < 0 || slot >= kWaveSlots)
        return false;
    // A CSV is only ever written; asking to read one returns false.
    if (LowerCase(ExtractFileExt(path)) == ".csv")
        return write && SaveSlotCsv(path, slot);
    // Writing stores the slot's record as its raw bytes.
    if (write)
        return WriteFileAtomic(path, &model->Buffer[slot], sizeof(WaveRecord));
    // Only a whole record whose sample count a channel holds is taken.
    WaveRecord record{};
    bool ok = false;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        ok = std::fread(&record, 1, sizeof record, f) == sizeof record;
        std::fclose(f);
    }
    // A failed read, or a count above the channel length, leaves the buffer as it was. Otherwise
    // the model is cleared and the wave goes into slot 0.
    if (!ok || record.Count > kWaveSamples)
        return false;
    model->Clear();
    model->Buffer[0] = record;
    RedrawCharts(0);
    return true;
}

bool TCWave::SaveSlotCsv(const std::string& path, int slot) const {
    return slot >= 0 && slot < kWaveSlots && SaveWaveCsv(path, model->Buffer[slot]);
}

bool TCWave::SaveWaveCsv(const std::string& path, const WaveRecord& wave) {
    if (!DBase)
        return false;
    // The file holds a header line, one result line with the masked columns, and then the wave's
    // text from the store.
    std::string text = TDBase::CsvHeaderLine(DBase->ListSeparator, kCsvResultColumns);
    std::string result;
    DBase->FormatResult(&wave.Result, result, kCsvMaskLow, kCsvMaskHigh);
    text += result + "\r\n";
    text += DBase->WaveCsvText(wave);
    return WriteFileAtomic(path, text);
}

bool TCWave::SaveEnvelope(const std::string& path) {
    if (!DBase)
        return false;
    // Stroke limits over every shown wave's channel 1, from sentinels that any real sample
    // replaces.
    float low = 999999.0f;
    float high = -999999.0f;
    std::vector<int> slots;
    for (int s = 0; s < kShownWaveSlots; ++s) {
        if (!model->HasWave(s))
            continue;
        slots.push_back(s);
        const WaveRecord& w = model->Buffer[s];
        for (int i = 0; i < w.SampleCount(); ++i) {
            low = std::min(low, w.Channel[1][i]);
            high = std::max(high, w.Channel[1][i]);
        }
    }
    // No wave, or strokes that are all equal, give no range, and nothing is written.
    if (!(low < high))
        return false;
    float step = kEnvelopeStep;
    // The step grows by 0.01 until the stroke range fits in 300 points. A range of 0 to 5 needs
    // 0.02, which gives 250 steps.
    while ((high - low) / step > kEnvelopePoints)
        step += kEnvelopeStep;
    auto upper = std::make_unique<WaveRecord>();
    auto lower = std::make_unique<WaveRecord>();
    int count = kEnvelopePoints;
    for (int k = 0; k < kEnvelopePoints; ++k) {
        const float stroke = static_cast<float>(k) * step + low;
        upper->Channel[1][k] = lower->Channel[1][k] = stroke;
        // Each point takes the highest and lowest load of all waves at that stroke; a wave without
        // a load there (kNoLoad) is skipped.
        float up = -kNoLoad;
        float down = kNoLoad;
        for (int s : slots) {
            const float v = model->LoadAtStroke(s, stroke);
            if (v == kNoLoad)
                continue;
            up = std::max(up, v);
            down = std::min(down, v);
        }
        upper->Channel[0][k] = up;
        lower->Channel[0][k] = down;
        // The envelope ends at the first stroke that no wave reaches: if point 240 is the first
        // without a load, both records hold 240 points.
        if (down == kNoLoad && count == kEnvelopePoints)
            count = k;
    }
    upper->Count = lower->Count = static_cast<uint16_t>(count);
    // The two records as they stand in a new index and data file, which
    // replace the old pair together or not at all.
    std::string data;
    std::string index;
    for (const WaveRecord* r : {upper.get(), lower.get()}) {
        std::string bytes;
        WaveIndexRecord entry{};
        // Each record's bytes are appended to data, and its index entry is given the data length
        // so far as its offset.
        TDBase::WaveFileBytes(*r, kTwoChannels, static_cast<uint32_t>(data.size()), bytes, entry);
        data += bytes;
        index.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    const std::string indexPath = ChangeFileExt(path, ".ggi");
    if (!WriteFilesAtomic({{indexPath, index}, {ChangeFileExt(path, ".ggd"), data}})) {
        kit::ShowFileWarning(indexPath);
        return false;
    }
    return true;
}

void TCWave::SaveWaves() {
    if (!SaveDialog->Execute())
        return;
    const std::string path = SaveDialog->FileName;
    const int s = SelectedColumn();
    switch (SaveDialog->FilterIndex) {
    // Filter 1 is a single .ggs of the selected column. An empty column (spindle 0) shows the
    // empty-column message instead.
    case 1:
        if (model->Buffer[s].Result.Spindle == 0) {
            if (Msge)
                Msge->ShowWarningMessage(kMessageEmptyColumn);
            return;
        }
        if (!SingleWave(path, s, true))
            kit::ShowFileWarning(path);
        break;
    case 2: {
        if (!DBase)
            return;
        // Every wave or none: one the files cannot take takes back those
        // appended before it.
        const TAppendUndo undo({ChangeFileExt(path, ".ggi"), ChangeFileExt(path, ".ggd")});
        // Slots are appended from the last to the first.
        for (int k = kShownWaveSlots - 1; k >= 0; --k)
            if (model->HasWave(k) && !DBase->SaveWave(path, model->Buffer[k], kFourChannels)) {
                undo.Restore();
                kit::ShowFileWarning(path);
                break;
            }
        break;
    }
    case 3:
        SaveEnvelope(path); // warns itself when the files cannot be written
        break;
    case 4:
        // With a .csv name, SingleWave writes the slot as CSV through SaveSlotCsv.
        if (!SingleWave(path, s, true))
            kit::ShowFileWarning(path);
        break;
    default:
        break;
    }
}

void TCWave::PrintWaves() {
    TStringList comment;
    auto* dlg = new TCWaveDc(this, &comment);
    CWaveDc = dlg;
    // Any result other than Cancel prints, with the comment lines the dialog filled.
    if (dlg->ShowModal() != mrCancel)
        WavePrint(comment);
}

void TCWave::WavePrint(const TStringList& comment) {
    TPrint print;
    if (!print.BeginPrint("Wave", 0))
        return;
    TCanvas* canvas = Printer()->Canvas();
    print.PrintText("Wave", 14, fsBold, true);
    print.AdvanceLines(1);
    print.PrintLineText(FormatDateTime(
        "'The printing date : '" + (DBase ? DBase->DateFormat : std::string("yyyy/mm/dd")), Now()));
    print.AdvanceLines(1);

    // From here on the base font is 8 points. The charts of the page come
    // before the tables, so that no table row lies under them: each as wide
    // as the tables' columns and keeping its shape, all made smaller
    // together only when they would run off the page. The tables continue
    // below them.
    print.SetFontSize(kPrintFontSize);
    const int left = print.LeftPx();
    const int page = PageIndex();
    // area is the height left below the header lines on this page.
    const int area =
        Printer()->PageHeight() - (print.GetLine() * print.LineHeight() + print.TopPx());
    int width = Printer()->PageWidth() - left;
    long long heights = 0;
    const int gaps = kPrintChartGap * (kPageCount[page] - 1);
    for (int c = kPageFirst[page]; c < kPageFirst[page] + kPageCount[page]; ++c)
        heights += Chart[c]->Width() > 0 ? 1LL * width * Chart[c]->Height() / Chart[c]->Width() : 0;
    if (heights > 0 && heights + gaps > area)
        width = static_cast<int>(1LL * width * std::max(area - gaps, 0) / heights);
    int top = print.GetLine() * print.LineHeight() + print.TopPx();
    for (int c = kPageFirst[page]; c < kPageFirst[page] + kPageCount[page]; ++c) {
        TChart* chart = Chart[c];
        const int height = chart->Width() > 0 ? width * chart->Height() / chart->Width() : 0;
        chart->PaintTo(canvas, TRect(left, top, left + width, top + height), ccPrint);
        top += height + kPrintChartGap;
    }
    // The text line moves to just below the last chart.
    if (print.LineHeight() > 0)
        print.SetLine((top - print.TopPx()) / print.LineHeight() + 1);
    print.PrintColumnText(0, "", 3);

    std::vector<int> slots;
    for (int s = 0; s < kShownWaveSlots; ++s)
        if (model->HasWave(s))
            slots.push_back(s);
    // Draws the row's colour cell as a 4-pixel line in the slot's colour across column 0.
    const auto colourLine = [&](int s) {
        const int y = print.GetLine() * print.LineHeight() + print.TopPx() + print.LineHeight() / 2;
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(4);
        canvas->Pen()->SetColor(static_cast<TColor>(model->WaveSetting.Slot[s].Colour));
        canvas->MoveTo(left + 4, y);
        canvas->LineTo(left + print.ColumnWidth() - 4, y);
        canvas->Pen()->SetColor(clBlack);
    };
    // The page check comes before a line is printed, so that no row or
    // rule lands below the page's end.
    const auto pageCheck = [&print] { print.PrintColumnText(0, "", 3); };
    const auto endRow = [&print] { print.AdvanceLines(1); };
    // Each table starts with a rule, one line of headings and another rule, each preceded by a
    // page check.
    const auto headings = [&print](int columns,
                                   std::initializer_list<std::pair<int, const char*>> texts) {
        print.SetColumnCount(columns);
        print.PrintColumnText(0, "", 3);
        print.DrawRule(0, columns - 1);
        print.PrintColumnText(0, "", 3);
        for (const auto& [column, text] : texts)
            print.PrintColumnText(column, text, 0);
        print.AdvanceLines(1);
        print.PrintColumnText(0, "", 3);
        print.DrawRule(0, columns - 1);
    };

    headings(10, {{0, "Color"}, {1, "SP No"}, {2, "Exp1"}, {5, "Exp2"}});
    // Only slots that hold a wave get a row, the same slots in both tables.
    for (int s : slots) {
        const WaveRecord& w = model->Buffer[s];
        std::string first, second;
        ExtraChannelNames(w.Channels, first, second);
        pageCheck();
        colourLine(s);
        print.PrintColumnText(1, Format("%2.2d", w.Result.Spindle), 0);
        print.PrintColumnText(2, first, 0);
        print.PrintColumnText(5, second, 0);
        endRow();
    }
    print.AdvanceLines(1);

    headings(13, {{0, "Color"},
                  {1, "SP-Pr"},
                  {2, "P.Load"},
                  {3, "P.Stroke"},
                  {4, "P.Loadrate"},
                  {5, "Cycle_time"},
                  {6, "Judge"},
                  {7, "Index"},
                  {8, "Date"},
                  {9, "Smp.T"},
                  {10, "S.Step"},
                  {11, "E.Step"},
                  {12, "Count"}});
    // Each mask makes FormatResult give one result field; mask k fills column k + 1, under the
    // headings SP-Pr to Date.
    static constexpr uint32_t kResultMasks[8] = {0x1,    0x20,   0x40, 0x80,
                                                 0x1000, 0x2000, 0x8,  0x10000000};
    for (int s : slots) {
        const WaveRecord& w = model->Buffer[s];
        pageCheck();
        colourLine(s);
        for (int k = 0; k < 8; ++k) {
            std::string text;
            if (DBase)
                DBase->FormatResult(&w.Result, text, kResultMasks[k], 0);
            const int column = k + 1;
            // SP-Pr, Judge, Index and Date are centred (mode 1), and the other columns use mode 2.
            const bool centred = column == 1 || column == 6 || column == 7 || column == 8;
            print.PrintColumnText(column, text, centred ? 1 : 2);
        }
        print.PrintColumnText(9, Format("%d", static_cast<int>(w.Interval)), 2);
        // Word312 packs two steps: the low byte is S.Step and the high byte is E.Step.
        print.PrintColumnText(10, Format("%d", static_cast<int>(w.Word312 & 0xFF)), 2);
        print.PrintColumnText(11, Format("%d", static_cast<int>(w.Word312 >> 8)), 2);
        print.PrintColumnText(12, Format("%d", static_cast<int>(w.Count)), 2);
        endRow();
    }
    print.AdvanceLines(1);
    // The comment lines follow the tables, each with its own page check.
    for (int i = 0; i < comment.Count(); ++i) {
        pageCheck();
        print.PrintLineText(comment[i]);
        print.AdvanceLines(1);
    }
    print.EndPrint();
}

void TCWave::ShowNumericalData() {
    // The numerical window is created once and reused. Each call shows it in the normal state with
    // the current buffer.
    TCWaveN* data = CWaveN;
    if (!data) {
        data = new TCWaveN(this);
        CWaveN = data;
    }
    data->SetWindowState(wsNormal);
    data->Show();
    data->ShowWaveResults(model->Buffer);
}

void TCWave::LoadWaves(const WaveRecord* buffer, int option) {
    if (!buffer)
        return;
    // Option 0 replaces the shown slots, 1 adds to the shown slots, and 2 sets the two reference
    // slots. Any other option only redraws.
    if (option == 0) {
        model->Clear();
        std::copy(buffer, buffer + kShownWaveSlots, model->Buffer);
    } else if (option == 1) {
        bool used[kShownWaveSlots] = {};
        const auto shown = [this](int k) { return model->WaveSetting.Slot[k].Shown != 0; };
        bool secondPhase = false;
        // Records are taken until the first with spindle 0. Shown empty slots fill first; once
        // none is empty, shown slots not yet written in this call are overwritten in order.
        // Example: with slots 0-3 shown, 0 and 1 empty, and four records, records 0 and 1 go to
        // slots 0 and 1, and records 2 and 3 to slots 2 and 3.
        for (int r = 0; r < kShownWaveSlots && buffer[r].Result.Spindle != 0; ++r) {
            int target = -1;
            if (!secondPhase) {
                for (int k = 0; k < kShownWaveSlots && target < 0; ++k)
                    if (shown(k) && model->Buffer[k].Result.Spindle == 0)
                        target = k;
                secondPhase = target < 0;
            }
            if (secondPhase)
                for (int k = 0; k < kShownWaveSlots && target < 0; ++k)
                    if (shown(k) && !used[k])
                        target = k;
            if (target < 0)
                break;
            model->Buffer[target] = buffer[r];
            used[target] = true;
        }
    } else if (option == 2) {
        for (int r = 0; r < 2; ++r) {
            WaveRecord& slot = model->Buffer[kShownWaveSlots + r];
            const bool present = buffer[r].Result.Spindle != 0;
            if (present)
                slot = buffer[r];
            else
                std::memset(static_cast<void*>(&slot), 0, sizeof slot);
            // A missing reference clears its slot and hides it.
            model->WaveSetting.Slot[kShownWaveSlots + r].Shown = present ? 1 : 0;
        }
    }
    RedrawCharts(0);
    ShowChannelNames(0);
    SetupCursor();
    StringGrid->Invalidate();
}

void TCWave::ShowSingleWave(const WaveRecord* record) {
    if (!record)
        return;
    model->Clear();
    model->Buffer[0] = *record;
    // The count is cut to the channel length, so drawing stays inside the arrays.
    if (model->Buffer[0].Count > kWaveSamples)
        model->Buffer[0].Count = kWaveSamples;
    RedrawCharts(0);
    ShowChannelNames(0);
    SetupCursor();
}

void TCWave::SetSourceFile(const std::string& path, int entry) {
    // Points the open dialog at the file's index, and fileEntry at the entry the selection and
    // skip windows start from.
    OpenDialog->FileName = ChangeFileExt(path, ".ggi");
    fileEntry = entry;
}

// ------------------------------------------------------------ wave list

void TCWave::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    // Row 0 and fixed cells take the fixed colour, and row 0 shows the slot's heading centred.
    canvas->Brush()->SetColor((State & gdFixed) || ARow == 0 ? StringGrid->FixedColor()
                                                             : StringGrid->Color());
    canvas->FillRect(Rect);
    if (ARow == 0) {
        const std::string text = StringGrid->Cells(ACol, 0);
        canvas->Font()->Assign(*StringGrid->Font());
        const int w = canvas->TextWidth(text);
        const int h = canvas->TextHeight(text);
        canvas->TextRect(Rect, Rect.left + (Rect.Width() - w) / 2,
                         Rect.top + (Rect.Height() - h) / 2, text);
        return;
    }
    // Row 1 of a shown slot gets a swatch in its colour, inset 3 pixels at the sides and 2 at the
    // top and bottom.
    if (ARow == 1 && ACol >= 0 && ACol < kWaveSlots && model->WaveSetting.Slot[ACol].Shown != 0) {
        canvas->Brush()->SetColor(static_cast<TColor>(model->WaveSetting.Slot[ACol].Colour));
        canvas->FillRect(TRect(Rect.left + 3, Rect.top + 2, Rect.right - 3, Rect.bottom - 2));
    }
}

void TCWave::StringGridSelectCell(TObject*, int ACol, int, bool&) {
    // Selecting a column shows that slot's extra-channel names on the axes.
    ShowChannelNames(ACol);
}

bool TCWave::SelectFromIndex() {
    const std::string file = OpenDialog->FileName;
    // An index without its .ggd data file beside it returns false, and button 9 then falls back to
    // the plain open dialog.
    if (file.empty() || !FileExists(ChangeFileExt(file, ".ggd")))
        return false;
    std::vector<WaveRecord> buffer(TCWaveF::kMaxWaves);
    // The skip window steps through the file that is about to change.
    if (CWaveS) {
        CWaveS->Close();
        Application->ProcessMessages();
        if (Application->EndRequested())
            return false; // the program ends: no file is read
    }
    int option = 0;
    // The dialog fills buffer, may move fileEntry and sets option, which LoadWaves then uses.
    auto* dlg = new TCWaveF(file, buffer.data(), &fileEntry, &option, this);
    CWaveF = dlg;
    // The dialog is released only once messages run: its file is read here.
    if (dlg->ShowModal() == mrOk) {
        // The dialog may have switched files; the open dialog follows, so the skip window uses the
        // same file.
        if (dlg->FileName() != OpenDialog->FileName)
            OpenDialog->FileName = dlg->FileName();
        LoadWaves(buffer.data(), option);
    }
    return true;
}

void TCWave::ReceiveWaves() {
    const int spindle = SelectedSpindle();
    // Only one receive window may be open at a time, and only for spindles 1 to 32.
    if (CWaveR || spindle < 1 || spindle > 32)
        return;
    auto buffer = std::make_unique<WaveRecord[]>(TCWaveR::kShownWaves);
    // The buffer starts zeroed, so slots the receive leaves empty have spindle 0.
    std::memset(static_cast<void*>(buffer.get()), 0, sizeof(WaveRecord) * TCWaveR::kShownWaves);
    auto* dlg = new TCWaveR(spindle, buffer.get(), this);
    CWaveR = dlg;
    // With option 0, the received waves replace the shown slots.
    if (dlg->ShowModal() == mrOk)
        LoadWaves(buffer.get(), 0);
}

void TCWave::OpenSkipWindow() {
    const std::string file = OpenDialog->FileName;
    if (file.empty() || !FileExists(file))
        return;
    // The skip window is created once and afterwards only brought back.
    if (!CWaveS)
        CWaveS = new TCWaveS(file, this, fileEntry);
    CWaveS->SetWindowState(wsNormal);
    CWaveS->Show();
}

// ------------------------------------------------------------ buttons

void TCWave::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        if (Tag == 0) {
            auto* dlg = new TCWaveDb(this);
            CWaveDb = dlg;
            dlg->ShowModal();
        }
        break;
    case 1:
        ShowParameters();
        break;
    case 2:
        OpenFile();
        break;
    case 3:
        SaveWaves();
        break;
    case 4:
        // Button 4 skips through the file in the viewer and receives from the controller in the
        // monitor.
        if (Tag == 1)
            OpenSkipWindow();
        else
            ReceiveWaves();
        break;
    case 9:
        if (!SelectFromIndex())
            OpenFile();
        break;
    case 5:
        ShowNumericalData();
        break;
    case 6:
        PrintWaves();
        break;
    case 7:
        // Clearing empties the store's waves as well as the buffer and the zone, so the monitor
        // starts again from nothing.
        if (DBase)
            std::memset(DBase->Waves, 0, sizeof DBase->Waves);
        std::memset(static_cast<void*>(model->Buffer), 0, sizeof(WaveRecord) * kWaveSlots);
        std::memset(&model->Zone, 0, sizeof model->Zone);
        RedrawCharts(0);
        if (TCWaveN* data = CWaveN)
            data->ClearWaveResults();
        break;
    case 8:
        Close();
        break;
    default:
        break;
    }
}

void TCWave::ShowParameters() {
    // The spindle in the box's text; "Select" and the viewer give 0.
    const int spindle = SNo->Visible() ? StrToIntDef(SNo->Text(), 0) : 0;
    // The parameter window is created on first use and kept; it is handed model->WaveSetting.
    if (!CWaveP)
        CWaveP = new TCWaveP(spindle, &model->WaveSetting, Tag, this);
    if (CWaveP->ShowModal() != mrOk)
        return;
    model->WaveSettingChosen();
    const WaveSetting& w = model->WaveSetting;
    if (w.ZoneShown != 0 && w.ZoneSource == 1)
        LoadZoneFile(std::string(w.ZonePath, strnlen(w.ZonePath, sizeof w.ZonePath)), &model->Zone);
    StringGrid->Invalidate();
    // Colours, widths and shown flags may have changed, so the grid, the chart colours and the
    // charts are all refreshed.
    ApplyChartColours();
    RedrawCharts(0);
}

// ------------------------------------------------------------ life

void TCWave::FormShow(TObject*) {
    FormSettings(0);
    OpenDialog->DefaultExt = "ggi";
    OpenDialog->Filter = "ZTQ Wave file(*.ggi)|*.ggi|ZTQ single wave file(*.ggs)|*.ggs";
    OpenDialog->InitialDir = fileOpenFolder;
    SaveDialog->DefaultExt = "ggs";
    SaveDialog->Filter = "Single wave file(*.ggs)|*.ggs|ALL wave file(*.ggi)|*.ggi|"
                         "Envelope wave file(*.ggi)|*.ggi|CSV file(*.csv)|*.csv";
    SaveDialog->InitialDir = OpenDialog->InitialDir;
    // Each show starts file stepping at entry 0 and selects "--", so the cursor is off.
    fileEntry = 0;
    WNo->SetItemIndex(0);
    if (Tag == 1) {
        Label1->SetVisible(false);
        SNo->SetVisible(false);
    } else {
        // Tag 1 keeps ComboBoxChange from opening the spindle choice, while still setting the
        // receive button and filling the charts.
        SNo->Tag = 1;
        ComboBoxChange(SNo);
        SNo->Tag = 0;
    }
    UpdateAxisTitles();
}

void TCWave::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCWave::FormCloseQuery(TObject*, bool& CanClose) {
    // The form settings are saved on every close query; the model's own settings are saved only
    // through SaveSettings.
    FormSettings(1);
    CanClose = true;
}

void TCWave::FormDestroy(TObject*) {
    // The controls go after this: the layout must not follow their removal.
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{Panel2, TabSheet1, TabSheet2, TabSheet5})
        if (c)
            c->OnResize = nullptr;
    if (PageControl1)
        PageControl1->OnChange = nullptr;
    // The series were made with this form as owner. They are freed and nulled here, as are the box
    // and the zones.
    for (auto& row : series_)
        for (auto*& s : row) {
            if (s)
                s->Free();
            s = nullptr;
        }
    if (judgeBox_)
        judgeBox_->Free();
    judgeBox_ = nullptr;
    for (auto*& z : zoneSeries_) {
        if (z)
            z->Free();
        z = nullptr;
    }
    judgeSeries_ = nullptr;
    // After reset the model is null, and SaveSettings checks for that.
    model.reset();
}

void TCWave::SaveSettings() {
    FormSettings(1);
    if (model)
        model->Settings(1);
}

void TCWave::FormSettings(int save) {
    TIniFile ini(FormsFile());
    // The monitor and the viewer keep separate sections, so each mode remembers its own boxes.
    const char* section = kModeSection[Tag == 1 ? 1 : 0];
    if (save == 0) {
        RestorePlacement(this, section);
        for (int c = 0; c < kCharts; ++c) {
            // An index outside the box's items leaves it without selection.
            const int sca = ini.ReadInteger(section, Format("CH%d_Sca", c + 1), 0);
            Sca[c]->SetItemIndex(sca >= 0 && sca < Sca[c]->Items()->Count() ? sca : -1);
            const int gra = ini.ReadInteger(section, Format("CH%d_Gra", c + 1), 0);
            Gra[c]->SetItemIndex(gra >= 0 && gra < Gra[c]->Items()->Count() ? gra : -1);
        }
        const int spindle = ini.ReadInteger(section, "SpindleIndex", 0);
        SNo->SetItemIndex(spindle >= 0 && spindle < SNo->Items()->Count() ? spindle : -1);
        for (int n = 1; n <= 32; ++n)
            selectSpindle[n - 1] = ini.ReadInteger(section, Format("SelectSpindle%d", n), 0);
        const int page = ini.ReadInteger(section, "PageControlPageIndex", 0);
        // A page outside 0..2 keeps the current page.
        if (page >= 0 && page <= 2)
            PageControl1->SetActivePageIndex(page);
        CH2_Synchronize->SetChecked(ini.ReadBool(section, "CH2_Synchronize", false));
        CH3_Synchronize->SetChecked(ini.ReadBool(section, "CH3_Synchronize", false));
        // The last open folder is kept under the form's name, not the mode section. Without a
        // saved value, the store's data folder is used.
        fileOpenFolder =
            ini.ReadString(Name(), "FileOpenFolder", DBase ? DBase->DataFolder : std::string());
        return;
    }
    if (save != 1)
        return;
    SavePlacement(this, section);
    for (int c = 0; c < kCharts; ++c) {
        ini.WriteInteger(section, Format("CH%d_Sca", c + 1), Sca[c]->ItemIndex());
        ini.WriteInteger(section, Format("CH%d_Gra", c + 1), Gra[c]->ItemIndex());
    }
    ini.WriteInteger(section, "SpindleIndex", SNo->ItemIndex());
    for (int n = 1; n <= 32; ++n)
        ini.WriteInteger(section, Format("SelectSpindle%d", n), selectSpindle[n - 1]);
    ini.WriteInteger(section, "PageControlPageIndex", PageControl1->ActivePageIndex());
    ini.WriteBool(section, "CH2_Synchronize", CH2_Synchronize->Checked());
    ini.WriteBool(section, "CH3_Synchronize", CH3_Synchronize->Checked());
    ini.WriteString(Name(), "FileOpenFolder", fileOpenFolder);
}
