// The wave monitor and viewer on a real display (Xvfb), grabbed from the
// screen and kept as test artifacts.
#include "core/shell/ZTQMasterMain.h"
#include "platform/Strings.h"
#include "platform/ui/Chart.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWaveDc.h"
#include "results/ZTQMasterCWaveF.h"
#include "results/ZTQMasterCWaveM.h"
#include "results/ZTQMasterCWaveN.h"
#include "results/ZTQMasterCWaveP.h"
#include "results/ZTQMasterCWaveS.h"
#include "tests/results/ScreenPictures.h"
#include "tests/results/WaveFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QScrollBar>

using wave_test::MakeWave;

namespace {

// Fixture adding Artifact, which creates ND_ARTIFACT_DIR when needed and returns the full path of
// a picture file in it.
class WaveScreenTest : public wave_test::WaveTest {
protected:
    QString Artifact(const char* name) const {
        QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
        dir.mkpath(".");
        return dir.absoluteFilePath(name);
    }
};

// Black background, with the zone shown from source 1, the upper line red and the lower cyan. The
// pixel count below relies on the upper colour being pure red against the black background.
TEST_F(WaveScreenTest, MonitorWithThirtyWavesZoneJudgeBoxAndCursor) {
    setting_.BackColour = 0;
    setting_.ZoneShown = 1;
    setting_.ZoneSource = 1;
    setting_.UpperColour = RGB(255, 0, 0);
    setting_.LowerColour = RGB(0, 255, 255);
    WriteSetting();
    // Thirty waves of spindle 3, with the third argument rising from 0.020 to 0.049 so that no two
    // are the same.
    for (int i = 0; i < 30; ++i)
        store_->Waves[2][i] = MakeWave(3, 400, 0.02f + 0.001f * static_cast<float>(i));

    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Monitor");
    main.SetBounds(0, 0, 1100, 760);
    main.Show();
    WriteForms("[Wave_Monitor]\nSpindleIndex=3\nCH1_Gra=1\n");
    auto* w = new TCWave(&main, 0);
    CWave[0] = w;
    w->SetBounds(0, 0, 1060, 700);
    ZoneLines zone{};
    for (int i = 0; i < 5; ++i) {
        zone.Line[0].Point[i][0] = 6.0f + 4.0f * static_cast<float>(i);
        zone.Line[0].Point[i][1] = 0.5f + 0.8f * static_cast<float>(i);
        zone.Line[1].Point[i][0] = 0.5f * static_cast<float>(i);
        zone.Line[1].Point[i][1] = 0.5f + 0.8f * static_cast<float>(i);
    }
    zone.Line[0].Count = zone.Line[1].Count = 5;
    w->model->Zone = zone;
    w->WaveMonitorRefresh(3);
    // Item 30 of WNo goes through ComboBoxChange as a user's choice would. The track bar position
    // places the cursor, and both the judge box and the cursor series must be active for the
    // picture to show them.
    w->WNo->SetItemIndex(30);
    w->ComboBoxChange(w->WNo);
    w->TrackBar->SetPosition(250);
    ASSERT_TRUE(w->JudgeBox()->Active());
    ASSERT_TRUE(w->Series_Cursor->Active());

    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    const QString file = Artifact("results_wave_monitor.png");
    ASSERT_TRUE(shot.save(file));
    // The zone's upper line is drawn in red.
    const QImage image = shot.toImage();
    int red = 0;
    // Counts strongly red pixels (red above 200, green and blue below 60). More than 20 of them
    // shows that the upper zone line reached the screen.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 20) << file.toStdString();
}

// The wave monitor and viewer in the main window of a first start on a
// 1280 x 1024 screen with a 30-pixel task bar: the wave window is taller than
// the main window's client area, which scrolls so that each button of the
// window's bottom row comes whole into view.
TEST_F(WaveScreenTest, InAMainWindowOfTheDefaultSizeTheButtonRowIsInReach) {
    // The override gives a 1280 x 1024 screen whose work area ends 30 pixels early. TMain takes
    // 1024 x 738 from it, the size the rest of the test assumes.
    Screen->SetWorkAreaOverride(TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 994));
    GTestSeam seam;
    auto* main = new TMain(nullptr);
    main->Show();
    ASSERT_EQ(main->Width(), 1024);
    ASSERT_EQ(main->Height(), 738);
    for (int i = 0; i < 30; ++i)
        store_->Waves[2][i] = MakeWave(3, 400, 0.02f + 0.001f * static_cast<float>(i));
    WriteForms("[Wave_Monitor]\nSpindleIndex=3\n");
    // The MDI area's viewport is what each button must fit in. Its scroll bars are moved by hand
    // below.
    auto* area = main->Widget()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    QWidget* view = area->viewport();
    // Scrolls the least that brings [lo, hi) of the view into [0, size).
    auto bring = [](QScrollBar* bar, int lo, int hi, int size) {
        // For example, a button spanning 700 to 730 in a 600-pixel view scrolls on by 130, and one
        // starting at -40 scrolls back by 40. A button already inside is left alone.
        if (hi > size)
            bar->setValue(bar->value() + hi - size);
        else if (lo < 0)
            bar->setValue(bar->value() + lo);
    };
    const char* artifacts[2] = {"results_wave_monitor_in_main_window.png",
                                "results_wave_viewer_in_main_window.png"};
    // Mode 0 is the monitor, refreshed for spindle 3 first, and mode 1 is the viewer. Each is
    // freed, and its messages are run, before the next is made, so only one wave window is in the
    // area at a time.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto* w = new TCWave(main, mode);
        CWave[mode] = w;
        if (mode == 0)
            w->WaveMonitorRefresh(3);
        Application->ProcessMessages();
        // The window being taller than the viewport is the premise; without it, the scroll checks
        // would pass without scrolling anything.
        EXPECT_GT(w->FrameWidget()->height(), view->height());
        for (TBitBtn* b : w->BitBtn) {
            if (!b->Visible())
                continue;
            SCOPED_TRACE(b->Caption());
            // Each visible button's rectangle is mapped into viewport coordinates, scrolled into
            // view on both axes, and mapped again once the scroll has been processed. The second
            // rectangle must lie wholly inside the viewport.
            const QRect before(b->Widget()->mapTo(view, QPoint(0, 0)), b->Widget()->size());
            bring(area->horizontalScrollBar(), before.left(), before.right() + 1, view->width());
            bring(area->verticalScrollBar(), before.top(), before.bottom() + 1, view->height());
            Application->ProcessMessages();
            const QRect after(b->Widget()->mapTo(view, QPoint(0, 0)), b->Widget()->size());
            EXPECT_TRUE(view->rect().contains(after));
        }
        QPixmap shot = GrabShownForm(*main);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(Artifact(artifacts[mode])));
        w->Free();
        Application->ProcessMessages();
    }
    main->Free();
    Application->ProcessMessages();
    EXPECT_TRUE(seam.Done());
    // The work area override is removed only after the main window is freed and the seam has been
    // checked.
    Screen->ClearWorkAreaOverride();
}

// Page 2, with graph kinds for CH4 to CH7 from Forms.gin. Buffers 0 to 2 and 30 hold waves, and
// RedrawCharts(0) draws them on the four charts.
TEST_F(WaveScreenTest, ViewerOnFourCharts) {
    setting_.BackColour = RGB(200, 200, 100);
    WriteSetting();
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Viewer");
    main.SetBounds(0, 0, 1100, 760);
    main.Show();
    WriteForms(
        "[Wave_Viewer]\nPageControlPageIndex=2\nCH4_Gra=0\nCH5_Gra=1\nCH6_Gra=3\nCH7_Gra=6\n");
    auto* w = new TCWave(&main, 1);
    CWave[1] = w;
    w->SetBounds(0, 0, 1060, 700);
    for (int s = 0; s < 3; ++s)
        w->model->Buffer[s] = MakeWave(1, 500, 0.01f * static_cast<float>(s + 1));
    w->model->Buffer[30] = MakeWave(1, 500, 0.05f);
    w->RedrawCharts(0);
    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(Artifact("results_wave_viewer.png")));
}

// Five waves whose results alternate NG and OK (the first, third and fifth are NG), so the
// numerical data window has red content. FormTop 560 in Forms.gin puts that window below the
// viewer, which is made 540 high.
TEST_F(WaveScreenTest, ViewerWithItsNumericalDataInRed) {
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Viewer");
    main.SetBounds(0, 0, 1100, 900);
    main.Show();
    WriteForms("[Wave_Viewer]\nCH1_Gra=1\n[CWaveN]\nFormTop=560\nFormLeft=0\n");
    auto* w = new TCWave(&main, 1);
    CWave[1] = w;
    w->SetBounds(0, 0, 1060, 540);
    for (int s = 0; s < 5; ++s) {
        w->model->Buffer[s] = MakeWave(s + 1, 300, 0.01f * static_cast<float>(s + 1));
        w->model->Buffer[s].Result = results_test::MakeResult(
            s + 1, 1, 10 + s, s % 2 == 0 ? results_test::J::Ng : results_test::J::Ok);
    }
    w->RedrawCharts(0);
    w->BitBtn[5]->Click(); // "Data"
    ASSERT_NE(CWaveN, nullptr);
    CWaveN->SetBounds(0, 560, 1060, 290);
    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(Artifact("results_wave_numerical_data.png")));
    // More than 20 red pixels in the data window's own grab show the NG data drawn in red, and no
    // control of that window may be clipped.
    EXPECT_GT(results_test::RedPixels(CWaveN->Widget()->grab().toImage()), 20);
    EXPECT_TRUE(ClippedControls(*CWaveN).empty());
}

TEST_F(WaveScreenTest, ManualScaleAndCommentDialogsAreKeptAsPictures) {
    ChartScale record{-1.5f, 12.25f, 0.0f, 30.0f, 0, 1};
    TStringList lines;
    // keep builds a modal action that lets the dialog paint, saves its grab under name and cancels
    // it. The two actions are used in the order the dialogs are shown: manual scale first, then
    // comment.
    auto keep = [this](const char* name) {
        return [this, name](TForm& f) {
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            EXPECT_TRUE(f.Widget()->grab().save(Artifact(name)));
            f.SetModalResult(mrCancel);
        };
    };
    GTestSeam seam;
    seam.Modal(keep("results_wave_manual_scale.png"));
    seam.Modal(keep("results_wave_comment.png"));
    // Both dialogs are made on the heap and shown modally. Each must return mrCancel, the result
    // its action set.
    EXPECT_EQ((new TCWaveM(nullptr, &record))->ShowModal(), mrCancel);
    EXPECT_EQ((new TCWaveDc(nullptr, &lines))->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
}

TEST_F(WaveScreenTest, ParametersDialogPagesAreKeptAsPictures) {
    WaveSetting block = DefaultWaveSetting();
    // All 32 slots get graph kinds 1 to 5 in turn, with the flag off on every third slot, and each
    // keeps its colour. The back, upper and lower colours are set so the pages show values other
    // than the defaults.
    for (int s = 0; s < 32; ++s)
        block.Slot[s] = {s % 5 + 1, block.Slot[s].Colour, s % 3 != 0};
    block.BackColour = static_cast<int32_t>(RGB(0, 0, 64));
    block.UpperColour = static_cast<int32_t>(RGB(0, 255, 0));
    block.LowerColour = static_cast<int32_t>(RGB(0, 255, 255));
    GTestSeam seam;
    seam.Modal([this](TForm& f) {
        // static_cast suffices because only a TCWaveP is shown here. Each of the four pages is
        // activated, painted and grabbed in turn before the dialog is cancelled.
        auto& d = static_cast<TCWaveP&>(f);
        const char* names[4] = {
            "results_wave_parameters_display.png", "results_wave_parameters_detail.png",
            "results_wave_parameters_zone.png", "results_wave_parameters_judge.png"};
        for (int page = 0; page < 4; ++page) {
            // Without a link the controller pages show empty lists.
            d.PageControl1->SetActivePageIndex(page);
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            EXPECT_TRUE(f.Widget()->grab().save(Artifact(names[page])));
        }
        f.SetModalResult(mrCancel);
    });
    EXPECT_EQ((new TCWaveP(3, &block, 1, nullptr))->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
}

TEST_F(WaveScreenTest, DataSelectOverTheViewerAndTheSkipWindowAreKeptAsPictures) {
    // Fourteen waves across spindles 1 to 4 and programs 1 and 2, NG when i % 3 is 1, are saved
    // with mode 2 into one wave file pair.
    const std::string path = (dir_ / "2013-01-24.ggi").string();
    for (int i = 0; i < 14; ++i) {
        WaveRecord w = MakeWave(i % 4 + 1, 300, 0.03f + 0.002f * static_cast<float>(i));
        w.Result = results_test::MakeResult(i % 4 + 1, i % 2 + 1, 200 + i,
                                            i % 3 == 1 ? results_test::J::Ng : results_test::J::Ok);
        ASSERT_TRUE(store_->SaveWave(path, w, 2));
    }
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Viewer");
    main.SetBounds(0, 0, 1100, 760);
    main.Show();
    WriteForms("[Wave_Viewer]\nCH1_Gra=1\n");
    auto* viewer = new TCWave(&main, 1);
    CWave[1] = viewer;
    viewer->SetBounds(0, 0, 1060, 700);
    // The viewer's open dialog already names an existing data file, so SelectFromIndex shows the
    // data select dialog, which the scripted action then handles.
    viewer->OpenDialog->FileName = path;

    GTestSeam seam;
    seam.Modal([this](TForm& f) {
        auto& d = dynamic_cast<TCWaveF&>(f);
        for (int r : {3, 4, 5, 6})
            d.ListView->Items()->Item(r)->SetSelected(true);
        // ListViewSelectItem is called after selecting rows 3 to 6, as in the select tests, where
        // that call is what turns the dialog's buttons on.
        d.ListViewSelectItem(d.ListView, nullptr, true);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(f.Widget()->grab().save(Artifact("results_wave_data_select.png")));
        d.BitBtn4->Click();
    });
    EXPECT_TRUE(viewer->SelectFromIndex());
    EXPECT_TRUE(seam.Done());
    // BitBtn[4] then opens the skip window (CWaveS) on the same file. The whole main window and
    // the skip window alone are both saved.
    viewer->BitBtn[4]->Click();
    ASSERT_TRUE(CWaveS);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(Artifact("results_wave_skip.png")));
    EXPECT_TRUE(CWaveS->Widget()->grab().save(Artifact("results_wave_skip_window.png")));
    // The viewer is deleted, and CWave[1] is cleared so the global does not point at it
    // afterwards.
    delete viewer;
    CWave[1] = nullptr;
}

} // namespace
