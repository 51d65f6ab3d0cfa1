// The wave viewer's data select dialog and skip window on wave file pairs
// written by the store: filters, selections and their runs, the waves
// handed over, the CSV files, and stepping through a file.
#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/ZTQMasterMain.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWaveF.h"
#include "results/ZTQMasterCWaveS.h"
#include "tests/results/WaveFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/ui/UiTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using results_test::J;
using results_test::MakeResult;
using wave_test::MakeWave;

namespace fs = std::filesystem;

namespace {

// Fixture for the data select dialog. Message.gls is copied into dir_ for the dialog's texts, the
// program folder is started with the shared utilities, and waves_ is sized to kMaxWaves so there
// is a record for every wave the dialog may hand over.
class WaveSelectTest : public wave_test::WaveTest {
protected:
    void SetUp() override {
        WaveTest::SetUp();
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / "Message.gls", dir_ / "Message.gls");
        folder_->Start(ndtest::ProgramFolder::Shared::Utils);
        waves_.resize(TCWaveF::kMaxWaves);
    }
    // A skip window still open through the global CWaveS is freed before the base TearDown.
    void TearDown() override {
        if (TCWaveS* s = CWaveS)
            s->Free();
        WaveTest::TearDown();
    }
    // A wave of entry i: spindle, result index and judgement as given; its
    // first load sample is i, so the entry can be told from the wave.
    static WaveRecord Wave(int i, int spindle, int index, J judge = J::Ok, int samples = 10) {
        WaveRecord w = MakeWave(spindle, samples);
        w.Result = MakeResult(spindle, 1, index, judge);
        w.Channel[0][0] = static_cast<float>(i);
        return w;
    }
    // A wave file pair of `count` entries; every fourth is NG.
    std::string WriteFile(const std::string& day, int count) {
        const std::string path = (dir_ / (day + ".ggi")).string();
        // Entry i gets spindle i % 3 + 1 and index 100 + i, and is NG when i % 4 is 1. Twelve
        // entries therefore give NG at entries 1, 5 and 9, three in all. Each entry is saved with
        // mode 2.
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(
                store_->SaveWave(path, Wave(i, i % 3 + 1, 100 + i, i % 4 == 1 ? J::Ng : J::Ok), 2));
        return path;
    }
    // FormShow is called directly so the list is filled as on showing, without a modal loop. The
    // dialog writes chosen waves into waves_, the first selected row into first_, and the option
    // into option_.
    TCWaveF* Dialog(const std::string& file) {
        auto* d = new TCWaveF(file, waves_.data(), &first_, &option_, nullptr);
        d->FormShow(d);
        return d;
    }
    // Adds to the selection; rows already selected stay selected.
    static void Select(TCWaveF* d, std::initializer_list<int> rows) {
        for (int r : rows)
            d->ListView->Items()->Item(r)->SetSelected(true);
    }
    static std::vector<int> SelectedRows(TCWaveF* d) {
        std::vector<int> rows;
        for (int i = 0; i < d->ListView->Items()->Count(); ++i)
            if (d->ListView->Items()->Item(i)->Selected())
                rows.push_back(i);
        return rows;
    }
    // FormCloseQuery stores the file name and selection in the Forms file before the dialog is
    // freed. The can-close flag it sets is not looked at.
    static void Remember(TCWaveF* d) {
        bool close = false;
        d->FormCloseQuery(d, close);
        d->Free();
    }

    std::vector<WaveRecord> waves_;
    // -5 is no row or option index, so a test can tell whether the dialog wrote these values.
    int first_ = -5;
    int option_ = -5;
};

TEST_F(WaveSelectTest, JudgeFilterListsNgRowsInRedAndCountsThem) {
    const std::string path = WriteFile("2013-01-24", 12);
    TCWaveF* d = Dialog(path);
    EXPECT_EQ(d->ListView->Items()->Count(), 12);
    EXPECT_EQ(d->StatusBar->Panels(TCWaveF::kPanelFile)->Text(), "2013-01-24.ggi");
    EXPECT_EQ(d->StatusBar->Hint(), path);
    EXPECT_EQ(d->StatusBar->Panels(TCWaveF::kPanelNg)->Text(), "3");
    // Judge item 2 leaves the three NG entries 1, 5 and 9, so the second row is entry 5.
    d->Ju->SetItemIndex(2);
    d->FilterChange(d->Ju);
    ASSERT_EQ(d->ListView->Items()->Count(), 3);
    EXPECT_EQ(d->StatusBar->Panels(TCWaveF::kPanelRows)->Text(), "3");
    EXPECT_EQ(d->StatusBar->Panels(TCWaveF::kPanelNg)->Text(), "3");
    TListItem* row = d->ListView->Items()->Item(1);
    EXPECT_EQ(row->Data(), 5);                 // entries stay in file order
    EXPECT_EQ(d->CellColour(row, 1), clRed);   // P.Load over its limit
    EXPECT_EQ(d->CellColour(row, 6), clBlack); // Index
    // Spindle and program filters.
    d->Ju->SetItemIndex(0);
    // Spindle item 2, with the judge filter reset, keeps the entries where i % 3 + 1 is 2: 1, 4, 7
    // and 10, four rows. Program item 2 then matches none, since every wave is program 1, and with
    // no rows BitBtn4 is off.
    d->Sp->SetItemIndex(2);
    d->FilterChange(d->Sp);
    EXPECT_EQ(d->ListView->Items()->Count(), 4);
    d->Pr->SetItemIndex(2);
    d->FilterChange(d->Pr);
    EXPECT_EQ(d->ListView->Items()->Count(), 0);
    EXPECT_FALSE(d->BitBtn4->Enabled());
    d->Free();
}

TEST_F(WaveSelectTest, OkHandsOverTheFirstThirtySelectedRowsWithTheOption) {
    const std::string path = WriteFile("2013-01-24", 50);
    TCWaveF* d = Dialog(path);
    EXPECT_FALSE(d->BitBtn3->Enabled());
    // Forty-five rows are selected from row 5 on. BitBtn3 and BitBtn4 stay off until
    // ListViewSelectItem sees the selection.
    for (int r = 5; r < 50; ++r)
        d->ListView->Items()->Item(r)->SetSelected(true);
    d->ListViewSelectItem(d->ListView, nullptr, true);
    EXPECT_TRUE(d->BitBtn3->Enabled());
    EXPECT_TRUE(d->BitBtn4->Enabled());
    d->Option->SetItemIndex(2);
    d->BitBtn4->Click();
    EXPECT_EQ(d->ModalResult(), mrOk);
    // Only kMaxWaves waves are handed over, entries 5 onwards in row order, identified by their
    // first load sample. first_ is the first selected row.
    for (int k = 0; k < TCWaveF::kMaxWaves; ++k)
        EXPECT_EQ(waves_[k].Channel[0][0], static_cast<float>(5 + k)) << k;
    EXPECT_EQ(first_, 5);
    EXPECT_EQ(option_, 2);
    d->Free();
}

TEST_F(WaveSelectTest, RunsAboveAndBelowAreBoundedByTheKeypad) {
    const std::string path = WriteFile("2013-01-24", 12);
    TCWaveF* d = Dialog(path);
    // Rows 3 and 7 are selected with row 3 focused. Upper side offers rows 0 to the focused row,
    // so the keypad's max is 4.
    Select(d, {3, 7});
    d->ListView->SetItemFocused(d->ListView->Items()->Item(3));
    auto type = [](TAKeyN& k, const std::string& keys) {
        for (char c : keys) {
            char key = c;
            k.FormKeyPress(&k, key);
        }
    };
    double upperMax = 0;
    bool refused = false;
    GTestSeam seam;
    // 9 is above the max, so Enter leaves the keypad open. After the two escape characters, 4 is
    // accepted, and the selection becomes rows 0 to 3, with row 7 dropped.
    seam.Popup("Upper side").Modal([&](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        upperMax = k.range.max;
        type(k, "9\r");
        refused = k.ModalResult() == mrNone;
        type(k, "\x1b\x1b");
        type(k, "4\r");
    });
    d->PopupMenu1->Popup(0, 0);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(upperMax, 4);
    EXPECT_TRUE(refused);
    EXPECT_EQ(SelectedRows(d), (std::vector<int>{0, 1, 2, 3}));

    // Below row 9 of 12: at most 3.
    d->ListView->ClearSelection();
    Select(d, {9});
    d->ListView->SetItemFocused(d->ListView->Items()->Item(9));
    double lowerMax = 0;
    seam.Popup("Lower side").Modal([&](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        lowerMax = k.range.max;
        type(k, "3\r");
    });
    d->PopupMenu1->Popup(0, 0);
    EXPECT_EQ(lowerMax, 3);
    EXPECT_EQ(SelectedRows(d), (std::vector<int>{9, 10, 11}));
    // A cancelled keypad selects nothing more.
    seam.Popup("Lower side").Modal([&](TForm& f) { type(dynamic_cast<TAKeyN&>(f), "\x1b\x1b"); });
    // After the cancel, only the focused row 9 is left selected, not the earlier run of rows 9 to
    // 11.
    d->PopupMenu1->Popup(0, 0);
    EXPECT_EQ(SelectedRows(d), (std::vector<int>{9}));
    // Without a selection both items are off.
    d->ListView->ClearSelection();
    // An empty popup choice opens the menu without picking an item, so the items' enabled state
    // can be read afterwards.
    seam.Popup("");
    d->PopupMenu1->Popup(0, 0);
    EXPECT_FALSE(d->MenuItem1->Enabled());
    EXPECT_FALSE(d->MenuItem2->Enabled());
    EXPECT_TRUE(seam.Done());
    d->Free();
}

TEST_F(WaveSelectTest, TheSelectionIsRestoredOnTheSameFileOnly) {
    const std::string a = WriteFile("2013-01-24", 12);
    const std::string b = WriteFile("2013-01-25", 12);
    TCWaveF* d = Dialog(a);
    d->Ju->SetItemIndex(0);
    Select(d, {2, 5});
    Remember(d);
    // The selection is stored one-based as ListViewSelected1, ListViewSelected2 and so on, with -1
    // after the last row. Here rows 2 and 5 are followed by -1 under the third key. The open
    // folder is kept with a trailing slash.
    EXPECT_EQ(TIniFile(FormsFile()).ReadInteger("CWaveF", "ListViewSelected3", 0), -1);
    EXPECT_EQ(TIniFile(FormsFile()).ReadString("CWave", "FileOpenFolder", ""), dir_.string() + "/");

    d = Dialog(a);
    EXPECT_EQ(SelectedRows(d), (std::vector<int>{2, 5}));
    EXPECT_TRUE(d->BitBtn4->Enabled());
    Remember(d);
    // The stored selection belongs to file a, so file b opens with nothing selected.
    d = Dialog(b);
    EXPECT_TRUE(SelectedRows(d).empty());
    d->Free();

    // A stored row the list does not have is passed over.
    WriteForms("[CWaveF]\nOpenFileName=" + a +
               "\nListViewSelected1=40\nListViewSelected2=1\nListViewSelected3=-1\n"
               "ListViewSelected4=4\n");
    // Row 40 is not in the 12-row list and is skipped, and row 1 is selected. The -1 ends the
    // stored list, so row 4 after it is not restored.
    d = Dialog(a);
    EXPECT_EQ(SelectedRows(d), (std::vector<int>{1}));
    d->Free();
}

TEST_F(WaveSelectTest, WavesThatCannotBeReadArePassedOverSilently) {
    const std::string path = WriteFile("2013-01-24", 4);
    // Entry 1 claims 2000 samples.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The test writes a sample count of 2000 into entry 1 at this offset, which makes that
        // entry unreadable for the dialog.
        f.seekp(136 + 120);
        const uint32_t n = 2000;
        f.write(reinterpret_cast<const char*>(&n), 4);
    }
    GTestSeam seam; // no box expected
    TCWaveF* d = Dialog(path);
    Select(d, {0, 1, 2});
    d->BitBtn4->Click();
    // Entry 0 fills slot 0 and entry 2 fills slot 1. Entry 1 is skipped without a box, slot 2
    // stays empty, and first_ is row 0.
    EXPECT_EQ(waves_[0].Channel[0][0], 0.0f);
    EXPECT_EQ(waves_[0].Result.Index, 100);
    EXPECT_EQ(waves_[1].Channel[0][0], 2.0f);
    EXPECT_EQ(waves_[2].Result.Spindle, 0);
    EXPECT_EQ(first_, 0);

    // The CSV of the same rows leaves out the unreadable one.
    const fs::path out = dir_ / "out";
    fs::create_directory(out);
    // SaveCsv returns the number of files written, 2 here. Entry 1 (spindle 2, index 101) gets no
    // file.
    EXPECT_EQ(d->SaveCsv(out.string()), 2);
    EXPECT_FALSE(fs::exists(out / "2013-01-24_02_0101.csv"));
    EXPECT_TRUE(seam.Done());
    d->Free();
}

TEST_F(WaveSelectTest, AnIndexThatCannotBeReadKeepsTheList) {
    const std::string path = WriteFile("2013-01-24", 3);
    TCWaveF* d = Dialog(path);
    GTestSeam seam;
    // BitBtn1 asks for another file. A path that does not exist brings a box containing "could not
    // be read", after which the list and file name are still those of the first file.
    seam.File((dir_ / "missing.ggi").string()).Box(IDOK, "could not be read");
    d->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(d->ListView->Items()->Count(), 3);
    EXPECT_EQ(d->FileName(), path);
    d->Free();
}

TEST_F(WaveSelectTest, CsvFilesAreNamedAfterFileSpindleAndIndex) {
    // Two entries share spindle 3 and index 42, so the second CSV gets the suffix _1; the third
    // entry has 3 samples. A name is the day, a two-digit spindle and a four-digit index, for
    // example 2013-01-24_03_0042.csv.
    const std::string path = (dir_ / "2013-01-24.ggi").string();
    ASSERT_TRUE(store_->SaveWave(path, Wave(0, 3, 42), 2));
    ASSERT_TRUE(store_->SaveWave(path, Wave(1, 3, 42), 2)); // the same name
    ASSERT_TRUE(store_->SaveWave(path, Wave(2, 4, 7, J::Ok, 3), 2));
    const fs::path out = dir_ / "out";
    fs::create_directory(out);

    for (const char* sep : {",", ";"}) {
        SCOPED_TRACE(sep);
        // Both separators are tried, and the store's ListSeparator decides the separator written
        // in each file.
        store_->ListSeparator = sep;
        fs::remove_all(out);
        fs::create_directory(out);
        TCWaveF* d = Dialog(path);
        EXPECT_EQ(d->CsvName(out.string(), Wave(0, 3, 42)),
                  (out / "2013-01-24_03_0042.csv").string());
        Select(d, {0, 1, 2});
        GTestSeam seam;
        // The first folder answer is empty, which cancels the export; the second names out.
        seam.Folder("").Folder(out.string() + "/");
        d->BitBtn3->Click(); // cancelled: nothing
        EXPECT_TRUE(fs::is_empty(out));
        d->BitBtn3->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_TRUE(fs::exists(out / "2013-01-24_03_0042.csv"));
        EXPECT_TRUE(fs::exists(out / "2013-01-24_03_0042_1.csv"));
        std::ifstream in(out / "2013-01-24_04_0007.csv", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = text.str(), line;
        // Splits on CRLF; any text after the last CRLF is not taken as a line.
        for (size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(all.substr(at, end - at));
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0].rfind(std::string("Spindle") + sep + "Program" + sep, 0), 0u);
        EXPECT_EQ(lines[2].rfind(std::string("Time") + sep + "Load" + sep + "Stroke" + sep, 0), 0u);
        // Sample 2: time 4 ms, load 1.0, stroke 0.03.
        EXPECT_EQ(lines[5].rfind(std::string("4") + sep, 0), 0u) << lines[5];
        EXPECT_EQ(std::count(lines[5].begin(), lines[5].end(), sep[0]), 4) << lines[5];
        d->Free();
    }
}

// A file of the CSV export that cannot be written ends the export with one
// warning naming it: the files before it are complete, it keeps what it
// held (or is not there), and no file after it is begun.
TEST_F(WaveSelectTest, CsvExportStopsAtTheFirstFileThatCannotBeWrittenWithOneWarning) {
    const std::string path = WriteFile("2013-01-24", 3);
    const fs::path out = dir_ / "out";
    // Entries 0, 1 and 2 of the file give these three names: spindles 1, 2 and 3 with indexes 100
    // to 102.
    const fs::path first = out / "2013-01-24_01_0100.csv";
    const fs::path second = out / "2013-01-24_02_0101.csv";
    const fs::path third = out / "2013-01-24_03_0102.csv";
    // Runs one export of all three rows and expects a single box whose text ends with the failing
    // file's path.
    const auto exportAll = [&](const fs::path& failing) {
        TCWaveF* d = Dialog(path);
        Select(d, {0, 1, 2});
        GTestSeam seam;
        seam.Folder(out.string() + "/")
            .Box(IDOK, "could not be read or written.\n" + failing.string());
        d->BitBtn3->Click();
        EXPECT_TRUE(seam.Done());
        d->Free();
    };
    const auto writeOld = [](const fs::path& file) {
        std::ofstream(file, std::ios::binary) << "old";
    };

    // A full disk: the first file fails, the old file of its name stays.
    fs::create_directory(out);
    writeOld(first);
    const auto before = ndtest::FolderState(out.string());
    {
        // While room is in scope, writing the first file fails. The folder must then look exactly
        // as before, old contents included.
        const ndtest::FileSizeLimit room(100);
        exportAll(first);
    }
    EXPECT_EQ(ndtest::FolderState(out.string()), before);

    // A read-only second file: the first is written whole, the export stops.
    writeOld(second);
    // With the second file read-only, the export writes the first file whole and then stops at the
    // second.
    fs::permissions(second, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    exportAll(second);
    WaveRecord wave{};
    // The expected first file is made with TCWave::SaveWaveCsv from entry 0 as read back from the
    // store, and is compared with the exported one by contents.
    ASSERT_TRUE(store_->ReadWave(path, &wave, 0));
    ASSERT_TRUE(TCWave::SaveWaveCsv((dir_ / "expected.csv").string(), wave));
    EXPECT_EQ(ndtest::FolderState(out.string()).at(first.filename().string()),
              ndtest::FolderState(dir_.string()).at("expected.csv"));
    EXPECT_EQ(ndtest::FolderState(out.string()).at(second.filename().string()), "old");
    EXPECT_FALSE(fs::exists(third));
}

// ------------------------------------------------------------ skip window

class WaveSkipTest : public WaveSelectTest {
protected:
    // Skip also stores the window in the global CWaveS, which the fixture's TearDown frees.
    TCWaveS* Skip(TCWave* viewer, const std::string& path, int start) {
        CWaveS = new TCWaveS(path, viewer, start);
        return CWaveS;
    }
    // Indexes 0 to 3 pick BitBtn1 to BitBtn4, which the tests use as first, previous, next and
    // last.
    static bool Enabled(TCWaveS* s, int i) {
        TBitBtn* b[4] = {s->BitBtn1, s->BitBtn2, s->BitBtn3, s->BitBtn4};
        return b[i]->Enabled();
    }
};

TEST_F(WaveSkipTest, OneWaveDisablesEveryStep) {
    TCWave* viewer = Open(1);
    TCWaveS* s = Skip(viewer, WriteFile("one", 1), 0);
    EXPECT_EQ(s->Info->Caption(), "1 / 1");
    EXPECT_EQ(s->Indx->Caption(), "100");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Enabled(s, i)) << i;
}

TEST_F(WaveSkipTest, StepsThroughTenEntriesAndStopsAtBothEnds) {
    TCWave* viewer = Open(1);
    TCWaveS* s = Skip(viewer, WriteFile("ten", 10), 0);
    EXPECT_EQ(s->Info->Caption(), "1 / 10");
    EXPECT_FALSE(Enabled(s, 0));
    EXPECT_TRUE(Enabled(s, 3));
    // Previous on the first entry and next on the last entry both leave the current entry where it
    // was.
    s->BitBtn2->Click(); // Prev on the first
    EXPECT_EQ(s->Current(), 0);
    s->BitBtn3->Click();
    EXPECT_EQ(s->Info->Caption(), "2 / 10");
    EXPECT_EQ(s->Indx->Caption(), "101");
    // The viewer gets entry 1 in Buffer 0 only, so Buffer 1 stays empty.
    EXPECT_EQ(viewer->model->Buffer[0].Channel[0][0], 1.0f);
    EXPECT_EQ(viewer->model->Buffer[1].Result.Spindle, 0);
    s->BitBtn4->Click();
    EXPECT_EQ(s->Info->Caption(), "10 / 10");
    EXPECT_FALSE(Enabled(s, 2));
    EXPECT_FALSE(Enabled(s, 3));
    EXPECT_TRUE(Enabled(s, 1));
    s->BitBtn3->Click(); // Next on the last
    EXPECT_EQ(s->Current(), 9);
    s->BitBtn1->Click();
    EXPECT_EQ(s->Info->Caption(), "1 / 10");
    EXPECT_EQ(viewer->model->Buffer[0].Channel[0][0], 0.0f);
}

TEST_F(WaveSkipTest, StartEntriesAndSingleWaveFiles) {
    TCWave* viewer = Open(1);
    const std::string four = WriteFile("four", 4);
    // A start of -1 shows no entry and leaves the viewer's buffer empty.
    TCWaveS* s = Skip(viewer, four, -1);
    EXPECT_EQ(s->Info->Caption(), "");
    EXPECT_EQ(viewer->model->Buffer[0].Result.Spindle, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Enabled(s, i)) << "no entry shown yet: every step is offered " << i;
    s->BitBtn3->Click();
    EXPECT_EQ(s->Info->Caption(), "1 / 4");
    s->Free();

    // A start of 7, past the end of four entries, shows the last one, entry 3.
    s = Skip(viewer, four, 7);
    EXPECT_EQ(s->Info->Caption(), "4 / 4");
    EXPECT_EQ(viewer->model->Buffer[0].Channel[0][0], 3.0f);
    s->Free();

    // A .GGS file holding one raw record is shown as a single entry whatever the start.
    const std::string single = (dir_ / "one.GGS").string();
    const WaveRecord w = Wave(0, 5, 77);
    std::ofstream(single, std::ios::binary).write(reinterpret_cast<const char*>(&w), sizeof w);
    s = Skip(viewer, single, 3);
    EXPECT_EQ(s->Info->Caption(), "1 / 1");
    EXPECT_EQ(s->Indx->Caption(), "77");
    EXPECT_EQ(viewer->model->Buffer[0].Result.Spindle, 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Enabled(s, i)) << i;
}

// ------------------------------------------------------------ the viewer

TEST_F(WaveSkipTest, SelectNeedsTheDataFileElseTheOpenDialogRuns) {
    // With the named data file missing, SelectFromIndex returns false, and Select falls back to
    // the open dialog, cancelled here by an empty file answer.
    TCWave* viewer = Open(1);
    viewer->OpenDialog->FileName = (dir_ / "none.ggi").string();
    EXPECT_FALSE(viewer->SelectFromIndex());
    GTestSeam seam;
    seam.File("");
    viewer->BitBtn[9]->Click();
    EXPECT_TRUE(seam.Done());
    ASSERT_EQ(seam.Log.size(), 1u);
    EXPECT_EQ(seam.Log[0].kind, TScriptedSeam::Kind::File);
}

TEST_F(WaveSkipTest, SelectAndOpenHandTheChosenWavesToTheViewer) {
    TCWave* viewer = Open(1);
    const std::string path = WriteFile("2013-01-24", 6);
    const std::string other = WriteFile("2013-01-25", 6);
    viewer->OpenDialog->FileName = path;
    // fileEntry 2 makes the skip window opened by BitBtn[4] start at entry 2, and the window is
    // owned by the viewer.
    viewer->fileEntry = 2;
    viewer->BitBtn[4]->Click();
    ASSERT_TRUE(CWaveS);
    EXPECT_EQ(CWaveS->Current(), 2);
    EXPECT_EQ(CWaveS->Owner(), viewer);

    // Select closes the skip window; the dialog may open another file.
    GTestSeam seam;
    // Inside the dialog, BitBtn1 takes the next scripted step, the other file. Rows 4 and 5 with
    // option 2 go to the reference slots, and fileEntry takes the first selected row.
    seam.Modal([&](TForm& f) {
            auto& d = dynamic_cast<TCWaveF&>(f);
            EXPECT_EQ(d.FileName(), path);
            d.BitBtn1->Click();
            Select(&d, {4, 5});
            d.Option->SetItemIndex(2);
            d.BitBtn4->Click();
        })
        .File(other);
    viewer->BitBtn[9]->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(CWaveS);
    EXPECT_EQ(viewer->OpenDialog->FileName, other);
    EXPECT_EQ(viewer->fileEntry, 4);
    // "Reference": the two waves in "Ref1" and "Ref2".
    EXPECT_EQ(viewer->model->Buffer[30].Channel[0][0], 4.0f);
    EXPECT_EQ(viewer->model->Buffer[31].Channel[0][0], 5.0f);

    // Opening an index file goes through the data select too.
    seam.File(path).Modal([&](TForm& f) {
        auto& d = dynamic_cast<TCWaveF&>(f);
        Select(&d, {1});
        d.BitBtn4->Click();
    });
    // OpenFile given an index file shows the data select dialog. The single row 1 goes to Buffer
    // 0, and the file's folder is kept with a trailing slash.
    EXPECT_TRUE(viewer->OpenFile());
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(viewer->model->Buffer[0].Channel[0][0], 1.0f);
    EXPECT_EQ(viewer->fileEntry, 1);
    EXPECT_EQ(viewer->fileOpenFolder, dir_.string() + "/");
}

} // namespace
