// The wave window headless: layout by mode, the redraw of every graph type,
// the monitor's spindle choice, scales, mouse zoom, scroll and undo, the
// cursor, the zone and judge box overlays and the two small dialogs.
#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/shell/ZTQMasterMain.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Chart.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWaveDc.h"
#include "results/ZTQMasterCWaveM.h"
#include "tests/results/WaveFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <cmath>
#include <fstream>

using wave_test::MakeWave;

namespace {

// Fixture over wave_test::WaveTest; tests open a window with Open(0) for the monitor or Open(1)
// for the viewer, after optionally writing extra settings text, and feed it waves through store_
// or the window's model->Buffer slots.
class WaveWindowTest : public wave_test::WaveTest {
protected:
    // Spindle n's 30 waves, the newest first, each with `samples` samples.
    void FillSpindle(int spindle, int samples, int count = TDBase::kWaveSlots) {
        // Spindles are numbered from 1, so spindle n lands in store_->Waves[n - 1]; slot i gets
        // the MakeWave third argument 0.5 + 0.01*i (0.5, 0.51, 0.52, ...), so the slots hold
        // slightly different waves.
        for (int i = 0; i < count; ++i)
            store_->Waves[spindle - 1][i] =
                MakeWave(spindle, samples, 0.5f + 0.01f * static_cast<float>(i));
    }
    // Chart numbers in these tests count from 1, so ChartOf(w, 5) is w->Chart[4]; loops that index
    // w->Chart directly use the 0-based number.
    static TChart* ChartOf(TCWave* w, int n) { return w->Chart[n - 1]; }
};

// The monitor shows one column per slot, 01 to 30, while the viewer adds two reference columns,
// giving 32.
TEST_F(WaveWindowTest, ColumnsButtonsAndCaptionsFollowTheMode) {
    TCWave* monitor = Open(0);
    TCWave* viewer = Open(1);
    EXPECT_EQ(monitor->StringGrid->ColCount(), 30);
    EXPECT_EQ(viewer->StringGrid->ColCount(), 32);
    EXPECT_EQ(monitor->StringGrid->Cells(0, 0), "01");
    EXPECT_EQ(monitor->StringGrid->Cells(29, 0), "30");
    EXPECT_EQ(viewer->StringGrid->Cells(30, 0), "Ref1");
    EXPECT_EQ(viewer->StringGrid->Cells(31, 0), "Ref2");

    // Index t is the button in BitBtn[t]: the monitor hides buttons 2 and 9, and the viewer hides
    // only button 0.
    const bool monitorShows[10] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 0};
    const bool viewerShows[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Every button works; the monitor's Receive is off while no spindle is chosen.
    const bool works[10] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
    for (int t = 0; t < 10; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(monitor->BitBtn[t]->Visible(), monitorShows[t]);
        EXPECT_EQ(viewer->BitBtn[t]->Visible(), viewerShows[t]);
        EXPECT_EQ(monitor->BitBtn[t]->Enabled(), works[t]);
        // The viewer's button 4 (Skip) stays enabled although the monitor's Receive at the same
        // index starts disabled.
        EXPECT_EQ(viewer->BitBtn[t]->Enabled(), works[t] || t == 4);
    }
    EXPECT_EQ(monitor->BitBtn[4]->Caption(), "Receive");
    EXPECT_EQ(viewer->BitBtn[4]->Caption(), "Skip");
    EXPECT_TRUE(monitor->SNo->Visible());
    EXPECT_FALSE(viewer->SNo->Visible());
    EXPECT_FALSE(viewer->Label1->Visible());
    // Index 0 of the spindle box is "Select", so spindle n sits at index n; a later test opens
    // with SpindleIndex=4 and finds spindle 4 in slot 0. The wave box maps index 3 to Buffer[2]
    // and index 1 to Buffer[0], as the cursor test shows.
    EXPECT_EQ(monitor->SNo->Items()->Count(), 33);
    EXPECT_EQ(monitor->SNo->Items()->Strings(0), "Select");
    EXPECT_EQ(monitor->WNo->Items()->Count(), 31);
    EXPECT_EQ(monitor->PageControl1->TabPosition(), tpLeft);
}

// Each back colour is written to the settings and a fresh viewer is opened, so the colour is read
// on opening; all charts get it as back wall, with the expected text colour on axis titles and
// labels.
TEST_F(WaveWindowTest, BackColourDecidesTheAxisTextColour) {
    struct Case {
        TColor back;
        TColor text;
    };
    const Case cases[] = {{RGB(200, 200, 100), clBlack},
                          {RGB(200, 100, 100), clWhite},
                          {RGB(191, 191, 191), clBlack},
                          {RGB(190, 190, 255), clWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        setting_.BackColour = static_cast<int32_t>(c.back);
        WriteSetting();
        TCWave* w = Open(1);
        for (TChart* chart : w->Chart) {
            EXPECT_EQ(chart->BackWallColor(), c.back);
            EXPECT_EQ(chart->LeftAxis()->TitleFont()->Color(), c.text);
            EXPECT_EQ(chart->BottomAxis()->LabelsFont()->Color(), c.text);
        }
        // The global CWave[1] slot is reset so it keeps no pointer to the deleted window before
        // the next case opens one.
        delete w;
        CWave[1] = nullptr;
    }
}

// Each graph type decides which MakeWave channels go on X and Y, the bottom axis label format and
// both axis titles. Indexes -1 and 9 fall outside the list, leaving the box at -1, no points and
// empty titles.
TEST_F(WaveWindowTest, EachGraphTypeDrawsItsChannelsLabelsAndTitles) {
    struct Case {
        int index; // written to "Forms.gin"
        double x5, y5;
        const char* format;
        const char* bottom;
        const char* left;
    };
    // Sample 5 of MakeWave: load 2.5, stroke 0.06, Exp1 0.5, Exp2 -5, time 10.
    const Case cases[] = {
        {0, 10, 2.5, "0", "Time(ms)", "Load(kN)"},
        {1, 0.06, 2.5, "0.00", "Stroke(mm)", "Load(kN)"},
        {2, 10, 0.06, "0", "Time(ms)", "Stroke(mm)"},
        {3, 10, 0.5, "0", "Time(ms)", "Exp1"},
        {4, 10, -5, "0", "Time(ms)", "Exp2"},
        {5, 0.06, 0.5, "0.00", "Stroke(mm)", "Exp1"},
        {6, 0.06, -5, "0.00", "Stroke(mm)", "Exp2"},
        {-1, 0, 0, nullptr, "", ""},
        {9, 0, 0, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The extra text sets chart 1's graph type through the CH1_Gra key before the window
        // opens.
        TCWave* w = Open(1, "CH1_Gra=" + std::to_string(c.index) + "\n");
        w->model->Buffer[0] = MakeWave(1, 20);
        // The Exp1 and Exp2 axis titles are taken from these two captions.
        w->ONEx1->SetCaption("Exp1");
        w->ONEx2->SetCaption("Exp2");
        // RedrawCharts fills the series but not the titles; UpdateAxisTitles must run afterwards
        // for the title checks.
        w->RedrawCharts(0);
        w->UpdateAxisTitles();
        // Series(chart, slot) counts both from 0, so this is chart 1's series for Buffer[0].
        TFastLineSeriesEx* s = w->Series(0, 0);
        if (!c.format) {
            EXPECT_EQ(w->Gra[0]->ItemIndex(), -1);
            EXPECT_EQ(s->Count(), 0);
        } else {
            ASSERT_EQ(s->Count(), 20);
            EXPECT_NEAR(s->X(5), c.x5, 1e-5);
            EXPECT_NEAR(s->Y(5), c.y5, 1e-5);
            EXPECT_EQ(s->Spindle, 1);
            EXPECT_EQ(ChartOf(w, 1)->BottomAxis()->LabelFormat(), c.format);
        }
        EXPECT_EQ(ChartOf(w, 1)->BottomAxis()->Title(), c.bottom);
        EXPECT_EQ(ChartOf(w, 1)->LeftAxis()->Title(), c.left);
        delete w;
        CWave[1] = nullptr;
    }
}

// Three reasons for drawing less than the count: slot 0 is empty, slot 1 is hidden by its Shown
// flag although it holds 50 samples, and slot 2 claims 1200 samples but only its 1000 are drawn.
TEST_F(WaveWindowTest, EmptyHiddenAndOverlongWaves) {
    setting_.Slot[1].Shown = 0;
    WriteSetting();
    TCWave* w = Open(1);
    w->model->Buffer[0] = MakeWave(1, 0);
    w->model->Buffer[1] = MakeWave(1, 50);
    w->model->Buffer[2] = MakeWave(1, 1000);
    w->model->Buffer[2].Count = 1200; // more than a slot holds
    w->RedrawCharts(0);
    EXPECT_EQ(w->Series(0, 0)->Count(), 0);
    EXPECT_EQ(w->Series(0, 1)->Count(), 0);
    EXPECT_EQ(w->Series(0, 2)->Count(), 1000);
}

// Spindle n's newest wave goes into Waves[n - 1][0] for all 32 spindles.
TEST_F(WaveWindowTest, SelectModeFillsSlotsFromTheFlaggedSpindles) {
    for (int n = 1; n <= 32; ++n)
        store_->Waves[n - 1][0] = MakeWave(n, 10);
    TCWave* w = Open(0);
    // "Select" with nothing flagged leaves the slots.
    w->model->Buffer[0] = MakeWave(7, 10);
    // "Select" with no flags must leave slot 0 holding spindle 7, the value put there by hand.
    w->SNo->SetItemIndex(0);
    w->WaveMonitorRefresh(3);
    EXPECT_EQ(w->model->Buffer[0].Result.Spindle, 7);

    // Flags 0 to 30 mark 31 spindles, yet only 30 slots exist; they fill with spindles 1 to 30 in
    // order and the 31st finds no slot.
    for (int n = 0; n < 31; ++n)
        w->selectSpindle[n] = 1;
    w->WaveMonitorRefresh(0);
    for (int s = 0; s < 30; ++s)
        EXPECT_EQ(w->model->Buffer[s].Result.Spindle, s + 1) << s;
}

// Opening with SpindleIndex=4 loads spindle 4 at once. Choosing "Select" must then show the TASele
// dialog; the queued handler cancels it, and Done() confirms it ran.
TEST_F(WaveWindowTest, ChoosingSelectAsksForTheSpindles) {
    for (int n = 1; n <= 32; ++n)
        store_->Waves[n - 1][0] = MakeWave(n, 10);
    TCWave* w = Open(0, "SpindleIndex=4\n");
    EXPECT_EQ(w->model->Buffer[0].Result.Spindle, 4);
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& sele = dynamic_cast<TASele&>(f);
        sele.SetModalResult(mrCancel);
    });
    w->SNo->SetItemIndex(0);
    w->ComboBoxChange(w->SNo);
    EXPECT_TRUE(seam.Done());
}

// Page 1 holds charts 2 and 3, both on data scale: chart 2 plots load against time and chart 3
// plots Exp2 against time. Both get the joint Y range, -19 (lowest Exp2) to 9.5 (highest load),
// set by hand rather than automatically.
TEST_F(WaveWindowTest, DataScaleGivesBothChartsOfThePageTheSameRange) {
    TCWave* w = Open(1, "PageControlPageIndex=1\nCH2_Sca=1\nCH3_Sca=1\nCH2_Gra=0\nCH3_Gra=4\n");
    w->model->Buffer[0] = MakeWave(1, 20); // loads 0..9.5, Exp2 0..-19
    w->RedrawCharts(0);
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(ChartOf(w, n)->LeftAxis()->Automatic());
        EXPECT_DOUBLE_EQ(ChartOf(w, n)->LeftAxis()->Minimum(), -19.0);
        EXPECT_DOUBLE_EQ(ChartOf(w, n)->LeftAxis()->Maximum(), 9.5);
    }
}

// The record fields run YMin, YMax, XMin, XMax, XScaleMode, XAllCh, so the left axis should show
// -1..30 and the bottom axis 0..0.5. Scale box values 2 and 7 both take it.
TEST_F(WaveWindowTest, ManualScaleAndABoxWithoutSelectionTakeTheRecord) {
    setting_.Scale[0] = {-1.0f, 30.0f, 0.0f, 0.5f, 0, 0};
    WriteSetting();
    for (const char* sca : {"2", "7"}) {
        SCOPED_TRACE(sca);
        TCWave* w = Open(1, std::string("CH1_Sca=") + sca + "\n");
        w->model->Buffer[0] = MakeWave(1, 20);
        w->RedrawCharts(0);
        TChart* c = ChartOf(w, 1);
        EXPECT_DOUBLE_EQ(c->LeftAxis()->Minimum(), -1.0);
        EXPECT_DOUBLE_EQ(c->LeftAxis()->Maximum(), 30.0);
        EXPECT_DOUBLE_EQ(c->BottomAxis()->Minimum(), 0.0);
        EXPECT_DOUBLE_EQ(c->BottomAxis()->Maximum(), 0.5);
        delete w;
        CWave[1] = nullptr;
    }
}

// Moving from 0..10 to 50..60 puts the new minimum above the old maximum, and moving to -5..1 puts
// the new maximum below the old minimum; both must end exactly on the range and leave the axis
// manual.
TEST_F(WaveWindowTest, SetAxisRangeNeverPassesThroughAMinimumAboveTheMaximum) {
    TCWave* w = Open(1);
    TChartAxis* axis = ChartOf(w, 1)->LeftAxis();
    w->SetAxisRange(axis, 0, 10);
    w->SetAxisRange(axis, 50, 60); // up
    EXPECT_DOUBLE_EQ(axis->Minimum(), 50);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 60);
    w->SetAxisRange(axis, -5, 1); // down
    EXPECT_DOUBLE_EQ(axis->Minimum(), -5);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 1);
    EXPECT_FALSE(axis->Automatic());
}

// Page 2 holds charts 4 to 7 (Chart[3]..Chart[6]); their own Y ranges are saved before the zoom,
// so the charts that did not zoom can be checked for keeping them.
TEST_F(WaveWindowTest, ZoomOnChartFiveSpreadsItsRangeOverThePage) {
    setting_.Scale[4].XAllCh = 1;
    WriteSetting();
    TCWave* w = Open(1, "PageControlPageIndex=2\n");
    for (int s = 0; s < 3; ++s)
        w->model->Buffer[s] = MakeWave(1, 100);
    w->RedrawCharts(0);
    // Sized by 0-based chart index; only rows 3 to 6 are filled.
    double ownY[7][2];
    for (int c = 3; c < 7; ++c) {
        ownY[c][0] = w->Chart[c]->LeftAxis()->Minimum();
        ownY[c][1] = w->Chart[c]->LeftAxis()->Maximum();
    }
    // Chart 5 zooms to X 20..80 and Y 1..4. With XAllCh on, every chart of the page becomes manual
    // with that X range and X mode 0, while only chart 5 takes the new Y range.
    ChartOf(w, 5)->BottomAxis()->SetMinMax(20, 80);
    ChartOf(w, 5)->LeftAxis()->SetMinMax(1, 4);
    w->ChartZoom(ChartOf(w, 5));
    for (int c = 3; c < 7; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_EQ(w->Sca[c]->ItemIndex(), TCWave::kScaleManual);
        const ChartScale& r = w->model->WaveSetting.Scale[c];
        EXPECT_FLOAT_EQ(r.XMin, 20);
        EXPECT_FLOAT_EQ(r.XMax, 80);
        EXPECT_EQ(r.XScaleMode, 0);
        EXPECT_DOUBLE_EQ(w->Chart[c]->BottomAxis()->Minimum(), 20);
        if (c == 4) {
            EXPECT_FLOAT_EQ(r.YMin, 1);
            EXPECT_FLOAT_EQ(r.YMax, 4);
        } else {
            EXPECT_FLOAT_EQ(r.YMin, static_cast<float>(ownY[c][0]));
            EXPECT_FLOAT_EQ(r.YMax, static_cast<float>(ownY[c][1]));
        }
    }
}

// XAllCh is on for every record, yet a zoom on chart 1 changes only chart 1; charts 2 to 7 stay
// automatic with XMin 0.
TEST_F(WaveWindowTest, ZoomOnChartOneNeverSpreads) {
    for (ChartScale& s : setting_.Scale)
        s.XAllCh = 1;
    WriteSetting();
    TCWave* w = Open(1);
    w->model->Buffer[0] = MakeWave(1, 100);
    w->RedrawCharts(0);
    ChartOf(w, 1)->BottomAxis()->SetMinMax(20, 80);
    w->ChartZoom(ChartOf(w, 1));
    EXPECT_EQ(w->Sca[0]->ItemIndex(), TCWave::kScaleManual);
    EXPECT_FLOAT_EQ(w->model->WaveSetting.Scale[0].XMin, 20);
    for (int c = 1; c < 7; ++c) {
        EXPECT_EQ(w->Sca[c]->ItemIndex(), TCWave::kScaleAuto);
        EXPECT_FLOAT_EQ(w->model->WaveSetting.Scale[c].XMin, 0);
    }
}

// Chart 2 is synchronised with chart 3 on page 1.
TEST_F(WaveWindowTest, ScrollSetsManualWithoutRedrawAndUndoFollowsSynchronize) {
    TCWave* w = Open(1, "PageControlPageIndex=1\nCH2_Synchronize=1\n");
    w->model->Buffer[0] = MakeWave(1, 100);
    w->RedrawCharts(0);
    // A wave that arrives later is not drawn by a scroll.
    w->model->Buffer[1] = MakeWave(1, 100);
    ChartOf(w, 2)->BottomAxis()->SetMinMax(5, 50);
    // The scroll records X 5..50 into chart 2's scale and sets its box to manual, but leaves chart
    // 3 automatic.
    w->ChartScroll(ChartOf(w, 2));
    EXPECT_EQ(w->Sca[1]->ItemIndex(), TCWave::kScaleManual);
    EXPECT_FLOAT_EQ(w->model->WaveSetting.Scale[1].XMax, 50);
    EXPECT_EQ(w->Series(1, 1)->Count(), 0);
    EXPECT_EQ(w->Sca[2]->ItemIndex(), TCWave::kScaleAuto);

    // Chart 3 is made manual so the undo on chart 2 can be seen to reset it as well.
    w->Sca[2]->SetItemIndex(TCWave::kScaleManual);
    ChartOf(w, 3)->BottomAxis()->SetMinMax(5, 50);
    w->ChartUndoZoom(ChartOf(w, 2));
    for (int n : {2, 3}) {
        EXPECT_EQ(w->Sca[n - 1]->ItemIndex(), TCWave::kScaleAuto);
        EXPECT_TRUE(ChartOf(w, n)->BottomAxis()->Automatic());
        EXPECT_TRUE(ChartOf(w, n)->LeftAxis()->Automatic());
    }
    // A release on chart 2 hands its horizontal range to chart 3.
    ChartOf(w, 2)->BottomAxis()->SetMinMax(10, 40);
    // The release copies chart 2's X range 10..40 onto chart 3's axis and sets its box to manual,
    // while chart 3's stored record keeps XMax 0.
    w->ChartMouseUp(ChartOf(w, 2), mbLeft, 0, 0, 0);
    EXPECT_EQ(w->Sca[2]->ItemIndex(), TCWave::kScaleManual);
    EXPECT_DOUBLE_EQ(ChartOf(w, 3)->BottomAxis()->Minimum(), 10);
    EXPECT_DOUBLE_EQ(ChartOf(w, 3)->BottomAxis()->Maximum(), 40);
    EXPECT_FLOAT_EQ(w->model->WaveSetting.Scale[2].XMax, 0); // the record stays
}

// Graph type 1 puts stroke on X. The cursor stays off until a wave is chosen in the wave box;
// index 3 picks Buffer[2], 200 samples, so the track bar runs 0..199.
TEST_F(WaveWindowTest, CursorReadsTheSampleAndAClickBeyondTheLastTakesTheLast) {
    TCWave* w = Open(1, "CH1_Gra=1\n");
    w->model->Buffer[2] = MakeWave(1, 200);
    w->RedrawCharts(0);
    EXPECT_FALSE(w->TrackBar->Enabled());
    EXPECT_FALSE(w->Series_Cursor->Active());
    w->WNo->SetItemIndex(3);
    w->ComboBoxChange(w->WNo);
    ASSERT_TRUE(w->TrackBar->Enabled());
    EXPECT_TRUE(w->Series_Cursor->Active());
    EXPECT_EQ(w->TrackBar->Max(), 199);
    // Sample 40 follows the MakeWave pattern: load 0.5*40 = 20.00, stroke 0.01*41 = 0.41, time
    // 2*40 = 80, Exp1 0.1*40 = 4.000 and Exp2 -40.000. Load and stroke show two decimals, time
    // none, and Exp1/Exp2 three.
    w->TrackBar->SetPosition(40);
    EXPECT_EQ(w->Loa->Caption(), "20.00");
    EXPECT_EQ(w->Sto->Caption(), "0.41");
    EXPECT_EQ(w->Tim->Caption(), "80");
    EXPECT_EQ(w->Ex1->Caption(), "4.000");
    EXPECT_EQ(w->Ex2->Caption(), "-40.000");
    // The cursor line sits at the stroke value because stroke is this graph's X.
    EXPECT_NEAR(w->Series_Cursor->X0(), 0.41, 1e-6);

    TChart* chart = ChartOf(w, 1);
    // A click 50 pixels right of the plot area lies beyond every sample, so the position goes to
    // the last index, 199.
    const int right = chart->PlotRect().right + 50;
    w->ChartMouseUp(chart, mbLeft, 0, right, 10);
    EXPECT_EQ(w->TrackBar->Position(), 199);

    // A wave box on an empty slot clears the read-outs.
    w->WNo->SetItemIndex(1);
    w->ComboBoxChange(w->WNo);
    EXPECT_FALSE(w->TrackBar->Enabled());
    EXPECT_EQ(w->Loa->Caption(), "");
}

// Spindle 3 gets three 50-sample waves, and the monitor shows them with graph type 1.
TEST_F(WaveWindowTest, JudgeBoxTakesTheNewestWaveColourAndNeedsFourCorners) {
    FillSpindle(3, 50, 3);
    TCWave* w = Open(0, "SpindleIndex=3\nCH1_Gra=1\n");
    w->WaveMonitorRefresh(3);
    // The box is drawn with the series for slot 0, the newest wave, and takes slot 0's colour from
    // the settings. X0 and Y1 come from the box values MakeWave stores in the wave.
    ASSERT_NE(w->JudgeSeries(), nullptr);
    EXPECT_EQ(w->JudgeSeries(), w->Series(0, 0));
    EXPECT_TRUE(w->JudgeBox()->Active());
    EXPECT_EQ(w->JudgeBox()->PenColor(), static_cast<TColor>(setting_.Slot[0].Colour));
    EXPECT_FLOAT_EQ(static_cast<float>(w->JudgeBox()->X0()), 0.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(w->JudgeBox()->Y1()), 5.0f);

    // A zero in one of the newest wave's box values turns the box off on the next refresh.
    store_->Waves[2][0].JudgeBox[2] = 0.0f;
    w->WaveMonitorRefresh(3);
    EXPECT_FALSE(w->JudgeBox()->Active());
}

// Msge is set to a TMsge for the message boxes the failing loads show, and reset before it is
// deleted at the end.
TEST_F(WaveWindowTest, ZoneFilesAreBoundedAndAShortOneKeepsTheZone) {
    auto* msge = new TMsge((dir_ / "none.gls").string());
    Msge = msge;
    const std::string big = (dir_ / "big.ggz").string();
    ZoneLines bigZone{};
    bigZone.Line[0].Count = 500;
    bigZone.Line[1].Count = -3;
    for (int i = 0; i < 76; ++i)
        bigZone.Line[0].Point[i][0] = bigZone.Line[0].Point[i][1] = static_cast<float>(i + 1);
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(&bigZone), 1224);
    ZoneLines zone{};
    ASSERT_TRUE(TCWave::LoadZoneFile(big, &zone));
    EXPECT_EQ(zone.Line[0].Count, 76);
    EXPECT_EQ(zone.Line[1].Count, 0);

    // Drawn on chart 1 without reading beyond the polyline.
    setting_.ZoneShown = 1;
    setting_.ZoneSource = 1;
    WriteSetting();
    TCWave* w = Open(1, "CH1_Gra=1\n");
    w->model->Buffer[0] = MakeWave(1, 20);
    // Zone source 1 draws the zone kept in the model, which here is the raw bigZone with its
    // unchecked counts.
    w->model->Zone = bigZone;
    w->RedrawCharts(0);
    EXPECT_EQ(w->ZoneSeries(0)->Count(), 61); // 13 points smoothed
    EXPECT_EQ(w->ZoneSeries(1)->Count(), 0);

    const std::string shortFile = (dir_ / "short.ggz").string();
    std::ofstream(shortFile, std::ios::binary).write(reinterpret_cast<const char*>(&bigZone), 1223);
    ZoneLines kept = zone;
    GTestSeam seam;
    // One OK box is queued for each failing load: the 1223-byte file and the missing one.
    seam.Box(IDOK).Box(IDOK);
    EXPECT_FALSE(TCWave::LoadZoneFile(shortFile, &zone));
    EXPECT_FALSE(TCWave::LoadZoneFile((dir_ / "missing.ggz").string(), &zone));
    EXPECT_TRUE(seam.Done());
    // The failed loads must leave the zone exactly as the good load left it.
    EXPECT_EQ(std::memcmp(&kept, &zone, sizeof zone), 0);
    Msge = nullptr;
    delete msge;
}

// Spindle 2 is shown in slot 0 of the monitor. Button 7 must empty the store's wave, the slot, the
// zone and the drawn series.
TEST_F(WaveWindowTest, ClearEmptiesTheStoreTheSlotsAndTheZone) {
    FillSpindle(2, 30);
    TCWave* w = Open(0, "SpindleIndex=2\n");
    w->model->Zone.Line[0].Count = 3;
    ASSERT_EQ(w->Series(0, 0)->Count(), 30);
    w->BitBtn[7]->Click();
    EXPECT_EQ(store_->Waves[1][0].Count, 0);
    EXPECT_EQ(w->model->Buffer[0].Count, 0);
    EXPECT_EQ(w->model->Zone.Line[0].Count, 0);
    EXPECT_EQ(w->Series(0, 0)->Count(), 0);
}

// The monitor opens with spindle 5, chart 3's graph 2 and page 1. The viewer is created directly
// and placed in CWave[1] by hand.
TEST_F(WaveWindowTest, SettingsAreKeptPerModeAndTheFolderUnderTheComponentName) {
    TCWave* monitor = Open(0, "SpindleIndex=5\nCH3_Gra=2\nPageControlPageIndex=1\n");
    monitor->selectSpindle[6] = 1;
    monitor->fileOpenFolder = "/tmp/a";
    TCWave* viewer = new TCWave(nullptr, 1);
    CWave[1] = viewer;
    EXPECT_EQ(monitor->Name(), "CWave");
    EXPECT_EQ(viewer->Name(), "CWave_1");
    EXPECT_EQ(monitor->SNo->ItemIndex(), 5);
    EXPECT_EQ(monitor->Gra[2]->ItemIndex(), 2);
    EXPECT_EQ(monitor->PageControl1->ActivePageIndex(), 1);
    viewer->fileOpenFolder = "/tmp/b";
    // Closing both and processing messages must clear both CWave slots and write the settings:
    // selectSpindle[6] is saved as SelectSpindle7, and each folder goes under its window's name.
    monitor->Close();
    viewer->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CWave[0], nullptr);
    EXPECT_EQ(CWave[1], nullptr);
    TIniFile ini(FormsFile());
    EXPECT_EQ(ini.ReadInteger("Wave_Monitor", "SelectSpindle7", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Wave_Monitor", "CH3_Gra", 0), 2);
    EXPECT_EQ(ini.ReadString("CWave", "FileOpenFolder", ""), "/tmp/a");
    EXPECT_EQ(ini.ReadString("CWave_1", "FileOpenFolder", ""), "/tmp/b");
    EXPECT_TRUE(ini.SectionExists("Wave_Viewer"));
}

// The handler stands in for the user: it enters X 5..45, chooses X mode 2, ticks All and presses
// OK.
TEST_F(WaveWindowTest, ManualInTheScaleBoxOpensTheDialogAndXAllChCopiesTheRange) {
    TCWave* w = Open(1);
    w->model->Buffer[0] = MakeWave(1, 50);
    w->RedrawCharts(0);
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& m = dynamic_cast<TCWaveM&>(f);
        m.XMin->SetText("5");
        m.XMax->SetText("45");
        m.XAuto->SetItemIndex(2);
        m.All->SetChecked(true);
        m.BitBtn1->Click();
    });
    w->Sca[0]->SetItemIndex(TCWave::kScaleManual);
    w->ComboBoxChange(w->Sca[0]);
    EXPECT_TRUE(seam.Done());
    // With All ticked, all seven records get the range and mode, but not the XAllCh flag itself,
    // as record 1 shows.
    for (const ChartScale& r : w->model->WaveSetting.Scale) {
        EXPECT_FLOAT_EQ(r.XMin, 5);
        EXPECT_FLOAT_EQ(r.XMax, 45);
        EXPECT_EQ(r.XScaleMode, 2);
    }
    EXPECT_EQ(w->model->WaveSetting.Scale[1].XAllCh, 0);
    EXPECT_DOUBLE_EQ(ChartOf(w, 1)->BottomAxis()->Minimum(), 5);
    EXPECT_DOUBLE_EQ(ChartOf(w, 1)->BottomAxis()->Maximum(), 45);
}

// YMax 1.236 is shown rounded as "1.24" and stored back as 1.24 on OK. Enter in XMin opens a
// second modal, the keypad, captioned "X min"; the second handler cancels it.
TEST_F(WaveWindowTest, ManualScaleDialogRoundsToTwoDecimalsAndOpensTheKeypad) {
    ChartScale record{0.0f, 1.236f, -3.0f, 7.5f, 1, 0};
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& m = dynamic_cast<TCWaveM&>(f);
        EXPECT_EQ(m.YMax->Text(), "1.24");
        EXPECT_EQ(m.XMin->Text(), "-3.00");
        EXPECT_EQ(m.XAuto->ItemIndex(), 1);
        EXPECT_FALSE(m.All->Checked());
        char enter = 13;
        m.XMin->OnKeyPress(m.XMin, enter); // the keypad opens
        m.BitBtn1->Click();
    });
    seam.Modal([](TForm& f) {
        EXPECT_EQ(f.Caption(), "X min");
        f.SetModalResult(mrCancel);
    });
    // The dialog edits the record it is given and answers mrOk when BitBtn1 is pressed.
    EXPECT_EQ((new TCWaveM(nullptr, &record))->ShowModal(), mrOk);
    EXPECT_TRUE(seam.Done());
    EXPECT_FLOAT_EQ(record.YMax, 1.24f);
    EXPECT_FLOAT_EQ(record.XMin, -3.0f);

    // A text that is no number keeps that field and the later ones.
    seam.Modal([](TForm& f) {
        auto& m = dynamic_cast<TCWaveM&>(f);
        m.YMax->SetText("9");
        m.YMin->SetText("x");
        m.XMax->SetText("8");
        m.BitBtn1->Click();
    });
    EXPECT_EQ((new TCWaveM(nullptr, &record))->ShowModal(), mrOk);
    EXPECT_FLOAT_EQ(record.YMax, 9.0f);
    EXPECT_FLOAT_EQ(record.YMin, 0.0f);
    EXPECT_FLOAT_EQ(record.XMax, 7.5f);
}

// Button 1 answers mrOk and copies both memo lines into the list. Button 2 answers kIgnore and
// button 3 mrCancel, and neither writes any lines.
TEST_F(WaveWindowTest, CommentDialogAnswersOkIgnoreAndCancel) {
    struct Case {
        int button;
        int result;
        int lines;
    };
    for (const Case c : {Case{1, mrOk, 2}, Case{2, TCWaveDc::kIgnore, 0}, Case{3, mrCancel, 0}}) {
        SCOPED_TRACE(c.button);
        TStringList lines;
        GTestSeam seam;
        seam.Modal([c](TForm& f) {
            auto& d = dynamic_cast<TCWaveDc&>(f);
            d.Memo->Lines()->Add("first line");
            d.Memo->Lines()->Add("second");
            TBitBtn* buttons[3] = {d.BitBtn1, d.BitBtn2, d.BitBtn3};
            buttons[c.button - 1]->Click();
        });
        EXPECT_EQ((new TCWaveDc(nullptr, &lines))->ShowModal(), c.result);
        ASSERT_EQ(lines.Count(), c.lines);
        if (c.lines) {
            EXPECT_EQ(lines[1], "second");
        }
    }
}

} // namespace
