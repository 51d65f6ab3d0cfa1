// The monitor on a real display (Xvfb) with NG rows, grabbed from the screen
// and kept as a test artifact.
#include "core/services/ZTQMasterCZoneF.h"
#include "core/store/DBaseHistory.h"
#include "results/ZTQMasterCCofo.h"
#include "results/ZTQMasterCCsvs.h"
#include "results/ZTQMasterCFMana.h"
#include "results/ZTQMasterCFManaI.h"
#include "results/ZTQMasterCFManaM.h"
#include "results/ZTQMasterCFManaO.h"
#include "results/ZTQMasterCFold.h"
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCNumeF.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCNumeL.h"
#include "results/ZTQMasterCNumeS.h"
#include "results/ZTQMasterCOLog.h"
#include "results/ZTQMasterCRese.h"
#include "tests/results/ResultsFixture.h"
#include "tests/results/ScreenPictures.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <fstream>
#include <vector>

using results_test::J;
using results_test::MakeResult;

namespace {

using results_test::ArtifactFile;
using results_test::RedPixels;

// A script step that keeps the modal window as a picture and cancels it.
std::function<void(TForm&)> KeepAndCancel(const char* name) {
    // The returned step keeps only the pointer `name`, so the string it points to must outlive the
    // script.
    return [name](TForm& f) {
        // Ten rounds of event processing let the modal window lay out and paint before it is
        // grabbed; without them the picture could be blank.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(f.Widget()->grab().save(ArtifactFile(name)));
        // Setting the modal result ends `ShowModal`, which then returns mrCancel to the test.
        f.SetModalResult(mrCancel);
    };
}

// Shows `main` as a multiple-document main window of that size.
void ShowMdiMain(TForm& main, const char* caption, int width, int height) {
    // The multiple-document style makes forms created with this window as owner appear as children
    // inside it.
    main.SetFormStyle(fsMDIForm);
    main.SetCaption(caption);
    main.SetBounds(0, 0, width, height);
    main.Show();
}

// Fixture for tests that save screen pictures of the result windows as artifacts and check some of
// them for red pixels.
class MonitorScreenTest : public results_test::ResultsTest {};

TEST_F(MonitorScreenTest, MonitorWithNgRowsIsGrabbedFromTheScreen) {
    ResultRecord stroke = MakeResult(2, 3, 41, J::Ng);
    stroke.JudgeCode = 0x0010 << 16; // P.Stroke
    // Seven rows across every judgement, so the grabbed monitor holds NG rows to be drawn in red
    // beside the other judgements.
    Fill({MakeResult(1, 1, 44, J::Ok), MakeResult(4, 2, 43, J::Alarm), stroke,
          MakeResult(3, 1, 40, J::Ng), MakeResult(5, 1, 39, J::Stop),
          MakeResult(6, 1, 38, J::Error), MakeResult(1, 1, 37, J::Ok)});

    TForm main(nullptr);
    ShowMdiMain(main, "Monitor", 1000, 560);
    auto* w = new TCNume(&main);
    // The global pointer is set to the new window, and the test later deletes the window through
    // that same pointer.
    CNume = w;
    w->SetBounds(0, 0, 960, 420);

    // The picture is taken from the shown main window, so it holds the child as placed on the
    // screen.
    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    const QString file = ArtifactFile("results_numerical_monitor.png");
    ASSERT_TRUE(shot.save(file));

    // The NG values are drawn in red.
    EXPECT_GT(RedPixels(shot.toImage()), 20) << file.toStdString();
    delete CNume;
}

TEST_F(MonitorScreenTest, JudgeCodeViewIsKeptAsAPicture) {
    ResultRecord r = MakeResult(2, 3, 41, J::Ng);
    r.JudgeCode = 0x00060012;
    r.JudgeEnable = 0x00FF;
    GTestSeam seam;
    QImage image;
    // The script grabs the judge view and then presses its first button, which ends the dialog
    // with mrOk, as checked below.
    seam.Modal([&](TForm& f) {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        image = f.Widget()->grab().toImage();
        dynamic_cast<TCNumeJ&>(f).BitBtn1->Click();
    });
    auto* view = new TCNumeJ(nullptr, r);
    EXPECT_EQ(view->ShowModal(), mrOk);
    EXPECT_TRUE(seam.Done());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(ArtifactFile("results_judge_code_view.png")));
}

// Spindles 1 to 8 are set and the judge filter is 2; every fourth column is hidden, so with i = 3,
// 3 % 4 == 3 and column 3 is off, as are 7, 11 and so on.
TEST_F(MonitorScreenTest, FilterAndColumnDialogsAreKeptAsPictures) {
    NumericFilter filter{};
    for (int n = 1; n <= 8; ++n)
        filter.Spindle(n) = 1;
    filter.Judge() = 2;
    NumericColumnSet columns{};
    for (int i = 0; i < kNumericColumns; ++i)
        columns.Visible[i] = i % 4 != 3;
    GTestSeam seam;
    // The scripts are used in the order the dialogs go modal: filter first, then columns.
    seam.Modal(KeepAndCancel("results_display_filter.png"));
    seam.Modal(KeepAndCancel("results_column_setting.png"));
    EXPECT_EQ((new TCNumeL(nullptr, &filter))->ShowModal(), mrCancel);
    EXPECT_EQ((new TCNumeS(nullptr, &columns))->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
}

TEST_F(MonitorScreenTest, FileManagerWithMemosAndAHiddenPairInRed) {
    // The trailing slash lets the file names and memo keys below be added straight onto the path.
    const std::string data = (dir_ / "Data").string() + "/";
    // Five 1000-byte files: the W1 pair, the W2 pair with underscored extensions, and a lone W3
    // index; the list built from them holds three rows.
    for (const char* name : {"W1.ggi", "W1.ggd", "W2.ggi_", "W2.ggd_", "W3.ggi"})
        std::ofstream(data + name) << std::string(1000, 'x');
    TForm main(nullptr);
    ShowMdiMain(main, "Files", 900, 520);
    auto* m = new TCFMana(&main);
    CFMana = m;
    m->SetBounds(0, 0, 860, 440);
    // Memos are keyed by the full file path, one of them on the underscored W2 index.
    m->MemoList(1)->SetMemo(data + "W1.ggi", "first run of the day");
    m->MemoList(1)->SetMemo(data + "W2.ggi_", "kept aside");
    m->Syu->SetItemIndex(0);
    // The change handler is called directly, so the list is rebuilt for kind 0 before its count is
    // checked.
    m->SyuChange(m->Syu);
    ASSERT_EQ(m->ListView->Items()->Count(), 3);

    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    const QString file = ArtifactFile("results_file_manager.png");
    ASSERT_TRUE(shot.save(file));
    // The hidden pair's row is drawn in red.
    EXPECT_GT(RedPixels(shot.toImage()), 20) << file.toStdString();
    m->Free();
}

TEST_F(MonitorScreenTest, FileManagerDialogsAreKeptAsPictures) {
    // Maintenance values set ahead, so the auto-delete and optimization dialogs open on them.
    store_->Maintenance[kMaintFlg1] = 1;
    store_->Maintenance[kMaintSpecifiedDays] = 90;
    store_->Maintenance[kMaintTotalFileSize] = 20000;
    store_->Maintenance[kMaintOptimizationFileType] = 1;
    TComboBox kinds(nullptr);
    // Each combo item carries its kind as a single bit, 1 << i, next to the kind's display name.
    for (int i = 0; i < kFileKindCount; ++i)
        kinds.Items()->AddObject(FileKindDisplayName(1u << i), 1 << i);
    std::string memo = "first run of the day";
    GTestSeam seam;
    // The three scripts match the three `ShowModal` calls below, in the same order.
    seam.Modal(KeepAndCancel("results_file_manager_input.png"));
    seam.Modal(KeepAndCancel("results_file_manager_auto_delete.png"));
    seam.Modal(KeepAndCancel("results_file_manager_optimization.png"));
    EXPECT_EQ((new TCFManaI(nullptr, &memo))->ShowModal(), mrCancel);
    EXPECT_EQ((new TCFManaM(nullptr))->ShowModal(), mrCancel);
    EXPECT_EQ((new TCFManaO(nullptr, kinds.Items(), {}))->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
}

// Each collection settings window and the operation history as a child of
// a main window on the screen.
TEST_F(MonitorScreenTest, CollectionSettingsAndHistoryWindowsAreGrabbedFromTheScreen) {
    // Receive entries and a CSV save flag are set ahead, so the collection windows open on stored
    // values.
    store_->Receive.Entry[0] = {1, 0, 2, 2, 3};
    store_->Receive.Entry[2] = {1, 1, 0, 0, 1};
    store_->CsvSave[0] = 1;
    // Two history lines are written to the folder, so the operation history window has rows to
    // show.
    AppendOperationHistory(dir_.string() + "/", "Collection forgetting", 3, "WOH_TRANSMIT",
                           "2026/12/12 10:00:00");
    AppendOperationHistory(dir_.string() + "/", "Zone, upper", 0, "WOH_CLEAR",
                           "2026/12/12 10:05:00");
    QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
    ASSERT_TRUE(dir.mkpath("."));
    // Each entry pairs an artifact file name with a factory that creates that window as a child of
    // the given main window.
    const struct {
        const char* file;
        std::function<TForm*(TForm*)> make;
    } windows[] = {
        {"results_collection_filter.png", [](TForm* m) -> TForm* { return new TCRese(m); }},
        {"results_collection_folder.png",
         [this](TForm* m) -> TForm* { return new TCFold(m, store_->DataFolder); }},
        {"results_collection_forgetting.png", [](TForm* m) -> TForm* { return new TCCofo(m); }},
        {"results_csv_save.png", [](TForm* m) -> TForm* { return new TCCsvs(m); }},
        {"results_operation_history.png", [](TForm* m) -> TForm* { return new TCOLog(m); }},
    };
    for (const auto& w : windows) {
        // The trace names the current file in any failure inside the loop.
        SCOPED_TRACE(w.file);
        // A new main window for each child, so each picture holds only that one child.
        TForm main(nullptr);
        main.SetFormStyle(fsMDIForm);
        main.SetCaption("Settings");
        main.SetBounds(0, 0, 720, 560);
        main.Show();
        TForm* child = w.make(&main);
        QPixmap shot = GrabShownForm(main);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir.absoluteFilePath(w.file)));
        // The child is freed while its main window still exists; the main window goes out of scope
        // at the end of each pass.
        child->Free();
    }
}

TEST_F(MonitorScreenTest, ZoneDataSelectIsKeptAsAPicture) {
    const std::string path = (dir_ / "Data" / "day.ggi").string();
    // Four waves are saved with mode 2 to the same index; the third, i == 2, is NG.
    for (int i = 0; i < 4; ++i) {
        WaveRecord wave{};
        wave.Result = MakeResult(i + 1, 1, 20 + i, i == 2 ? J::Ng : J::Ok);
        wave.Count = 10;
        ASSERT_TRUE(store_->SaveWave(path, wave, 2));
    }
    auto set = std::make_unique<ReferenceWaveSet>();
    // The reference set is zeroed first, so the `Count` check at the end proves the cancelled
    // dialog added nothing.
    std::memset(set.get(), 0, sizeof *set);
    int spindle = 1;
    QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
    ASSERT_TRUE(dir.mkpath("."));
    GTestSeam seam;
    seam.Modal([&](TForm& f) {
        auto& z = dynamic_cast<TCZoneF&>(f);
        // The file is opened inside the modal script, and the second list entry is checked, before
        // the picture is taken.
        ASSERT_TRUE(z.OpenFile(path));
        z.ListView1->Items()->Item(1)->SetChecked(true);
        z.BitBtn2->Click();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(f.Widget()->grab().save(dir.absoluteFilePath("results_zone_data_select.png")));
        f.SetModalResult(mrCancel);
    });
    EXPECT_EQ(TCZoneF::CreateForZone(&spindle, set.get(), nullptr)->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(set->Count, 0u);
}

TEST_F(MonitorScreenTest, FileViewerWithEveryJudgementIsGrabbedFromTheScreen) {
    // With i = 6 the record is spindle 1 + 6 % 4 = 3, second value 1 + 6 % 2 = 1, third value 206
    // and judgement `judges[1]`, NG; the 15 rows cycle through all five judgements three times.
    const J judges[] = {J::Ok, J::Ng, J::Alarm, J::Stop, J::Error};
    std::vector<ResultRecord> day;
    for (int i = 0; i < 15; ++i)
        day.push_back(MakeResult(1 + i % 4, 1 + i % 2, 200 + i, judges[i % 5]));
    const std::string file = (dir_ / "Data" / "2013-03-24.gnd").string();
    {
        // The records are written as raw bytes, one after another, in their in-memory layout.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(day.data()),
                  static_cast<std::streamsize>(day.size() * sizeof(ResultRecord)));
    }
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Viewer");
    main.SetBounds(0, 0, 1000, 560);
    main.Show();
    auto* w = new TCNumeF(&main, 0, 0);
    CNumeF = w;
    w->SetBounds(0, 0, 960, 480);
    w->LoadNumericFile(file);
    w->FillNumericList();
    for (int c = 5; c <= 11; ++c) // P.Stroke to Cycle_time hidden: Judge comes into view
        w->columnSet.Visible[c] = 0;
    w->ApplyColumnVisibility();
    // Row 2 is selected, so the picture also shows a selected row.
    w->ListView->Items()->Item(2)->SetSelected(true);

    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
    ASSERT_TRUE(dir.mkpath("."));
    const QString name = dir.absoluteFilePath("results_numerical_file_viewer.png");
    ASSERT_TRUE(shot.save(name));
    const QImage image = shot.toImage();
    // Counts strongly red pixels, with red above 200 and both green and blue below 80; each
    // comparison adds 1 or 0.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 20) << name.toStdString();
    // The viewer is deleted through the global pointer that was set after it was created.
    delete CNumeF;
}

} // namespace
