// The numerical file viewer on result files: loading, filters, sorting,
// deleting and saving rows, CSV export, printing, the pop-up menu and the
// settings.
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCWave.h"
#include "tests/results/FileViewerFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/support/Shell.h"
#include "tests/ui/UiTestSupport.h"

#include <filesystem>
#include <fstream>

using results_test::J;
using results_test::MakeResult;

namespace {

// Column positions in the viewer's list. Column 0 is the item caption, so column n's text sits in
// sub-item n - 1, which is why the compare tests write to kColumnPLoad - 1.
constexpr int kColumnIndex = 2;
constexpr int kColumnDate = 3;
constexpr int kColumnPLoad = 4;

// Adds nothing to the shared fixture. Path, WriteRecords, OpenFile, OpenViewer, Rows, Column,
// store_ and dir_ all come from FileViewerTest.
class FileViewer : public results_test::FileViewerTest {};

// Takes the record by value and returns the changed copy, so it can wrap MakeResult inline.
ResultRecord WithLoad(ResultRecord r, float load) {
    r.PLoad = load;
    return r;
}

TEST_F(FileViewer, LoadsWholeRecordsAndListsNothingForAnUnreadableFile) {
    std::vector<ResultRecord> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(MakeResult(1 + i % 3, 1, 100 + i));
    // The third argument pads the file to exactly 1000 bytes, as the size check below confirms.
    // The viewer still lists exactly eight records, so the trailing bytes never become a row.
    WriteRecords(Path("day.gnd"), eight, 1000 - 8 * sizeof(ResultRecord));
    ASSERT_EQ(std::filesystem::file_size(Path("day.gnd")), 1000u);

    // A seam with nothing queued: Done() holds only if no dialog or box appeared, so both
    // unreadable paths below must fail silently.
    GTestSeam seam; // no message box expected
    TCNumeF* w = OpenFile(Path("day.gnd"));
    EXPECT_EQ(w->recordCount, 8);
    ASSERT_EQ(Rows(w), 8);
    // Indexes run 100 to 107, so the last row shows 107.
    EXPECT_EQ(Column(w, kColumnIndex).back(), "107");
    EXPECT_EQ(w->StatusBar1->Panels(0)->Text(), "day.gnd");
    EXPECT_EQ(w->StatusBar1->Panels(1)->Text(), "8");
    EXPECT_EQ(w->openFolder, (dir_ / "Data").string() + "/");
    // Each list item carries its record's position in the viewer's buffer. Delete and save rely on
    // this to find the records behind the rows.
    EXPECT_EQ(w->ListView->Items()->Item(3)->Data(), 3);

    // A missing file and a folder passed as a file both leave zero records and an empty list.
    for (const std::string& bad : {Path("missing.gnd"), (dir_ / "Data").string()}) {
        w->LoadNumericFile(bad);
        w->FillNumericList();
        EXPECT_EQ(w->recordCount, 0) << bad;
        EXPECT_EQ(Rows(w), 0) << bad;
    }
    EXPECT_TRUE(seam.Done());
}

TEST_F(FileViewer, OpenButtonTakesTheChosenFile) {
    WriteRecords(Path("a.gnd"), {MakeResult(2, 1, 1), MakeResult(2, 1, 2)});
    TCNumeF* w = OpenViewer();
    EXPECT_EQ(w->OpenDialog1->Filter, "ZTQ Numerical file(*.gnd)|*.gnd");
    EXPECT_EQ(w->OpenDialog1->DefaultExt, "gnd");
    GTestSeam seam;
    // Queues the file name the open dialog hands back when BitBtn1 opens it.
    seam.File(Path("a.gnd"));
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Rows(w), 2);
    EXPECT_EQ(w->currentFile, Path("a.gnd"));
}

TEST_F(FileViewer, FiltersBySpindleProgramAndJudgement) {
    WriteRecords(Path("day.gnd"), {MakeResult(5, 1, 1, J::Ok), MakeResult(4, 1, 2, J::Ng),
                                   MakeResult(5, 2, 3, J::Alarm), MakeResult(6, 1, 4, J::Stop),
                                   MakeResult(5, 1, 5, J::Error), MakeResult(3, 2, 6, J::Ok)});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    // Item index 0 of each combo box means no filter. For Jud, 1 selects OK and 2 selects NG,
    // while a spindle or program index n selects that number.
    struct Case {
        int spindle, program, judge;
        std::vector<std::string> indexes;
    } cases[] = {
        {0, 0, 0, {"1", "2", "3", "4", "5", "6"}},
        {0, 0, 1, {"1", "6"}},
        {0, 0, 2, {"2", "3", "4", "5"}}, // NG lists Alarm, STOP and ERROR too
        {5, 0, 0, {"1", "3", "5"}},
        {5, 2, 0, {"3"}},
        {0, 2, 2, {"3"}},
    };
    for (const Case& c : cases) {
        w->SNo->SetItemIndex(c.spindle);
        w->PNo->SetItemIndex(c.program);
        w->Jud->SetItemIndex(c.judge);
        // One call with Jud as sender applies all three combo boxes at once. Each case sets every
        // box, and the expected rows reflect all three filters.
        w->ComboBoxChange(w->Jud);
        EXPECT_EQ(Column(w, kColumnIndex), c.indexes)
            << c.spindle << "/" << c.program << "/" << c.judge;
    }
}

TEST_F(FileViewer, SpindleFilterSavesOnlyThatSpindle) {
    WriteRecords(Path("day.gnd"), {MakeResult(5, 1, 1), MakeResult(4, 1, 2), MakeResult(5, 2, 3),
                                   MakeResult(7, 1, 4)});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    w->SNo->SetItemIndex(5);
    // Spindle item texts are two digits wide, so item 5 reads "05".
    EXPECT_EQ(w->SNo->Text(), "05");
    w->ComboBoxChange(w->SNo);
    GTestSeam seam;
    seam.File(Path("five.gnd"));
    // BitBtn2 is Save. Only the listed records of spindle 5 (indexes 1 and 3) reach the new file,
    // in file order.
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    const auto saved = ReadRecords(Path("five.gnd"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].Index, 1);
    EXPECT_EQ(saved[1].Index, 3);
    // The save folder follows the chosen file's folder and ends with a slash.
    EXPECT_EQ(w->saveFolder, (dir_ / "Data").string() + "/");
}

TEST_F(FileViewer, SortsNumbersAsNumbersAndDatesAsText) {
    ResultRecord a = WithLoad(MakeResult(1, 1, 1), 10.5f);
    ResultRecord b = WithLoad(MakeResult(1, 1, 2), 9.8f);
    ResultRecord c = WithLoad(MakeResult(1, 1, 3), 100.0f);
    b.DateTime = {0x01, 0x13, 0x03, 0x24, 0x05, 0x03}; // a minute earlier
    c.DateTime = {0x01, 0x13, 0x03, 0x24, 0x05, 0x05};
    WriteRecords(Path("day.gnd"), {a, b, c});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    TListColumn* load = w->ListView->Columns()->Items(kColumnPLoad);
    w->ListViewColumnClick(w->ListView, load); // first click of the run: ascending
    EXPECT_EQ(Column(w, kColumnPLoad), (std::vector<std::string>{"9.80", "10.50", "100.00"}));
    // SortSwitch is a static member of TCNumeF, so its value is shared by every viewer in the
    // process.
    EXPECT_EQ(TCNumeF::SortSwitch, 100);
    // A second click on the same column reverses the order to descending.
    w->ListViewColumnClick(w->ListView, load);
    EXPECT_EQ(Column(w, kColumnPLoad), (std::vector<std::string>{"100.00", "10.50", "9.80"}));

    // The switch belongs to the run: a second viewer goes on with it.
    TCNumeF* second = new TCNumeF(nullptr, 0, 0);
    second->LoadNumericFile(Path("day.gnd"));
    second->FillNumericList();
    second->ListViewColumnClick(second->ListView, second->ListView->Columns()->Items(kColumnDate));
    const auto dates = Column(second, kColumnDate);
    ASSERT_EQ(dates.size(), 3u);
    // Dates compare as text, so std::is_sorted on the strings checks the order. Rows 2, 1, 3 mean
    // record a's date falls between b's and c's.
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end())) << dates[0];
    EXPECT_EQ(Column(second, kColumnIndex), (std::vector<std::string>{"2", "1", "3"}));
    // Clicking the date column again flips it to descending: 3, 1, 2.
    second->ListViewColumnClick(second->ListView, second->ListView->Columns()->Items(kColumnDate));
    EXPECT_EQ(Column(second, kColumnIndex), (std::vector<std::string>{"3", "1", "2"}));
    // Built with no owner, so it must be freed by hand.
    second->Free();

    // Texts that are no number count as 0.
    int order = 0;
    TListItem* first = w->ListView->Items()->Item(0);
    TListItem* other = w->ListView->Items()->Item(1);
    first->SubItems()->SetString(kColumnPLoad - 1, "abc");
    other->SubItems()->SetString(kColumnPLoad - 1, "-1");
    // "abc" reads as 0, which against -1 gives the order 1 expected here.
    w->ListViewCompare(w->ListView, first, other, kColumnPLoad, order);
    EXPECT_EQ(order, 1);
}

TEST_F(FileViewer, DecimalCommaNumbersSortByValue) {
    // The override makes the comma the decimal separator. It is reset before the check so it never
    // outlives the test.
    SetDecimalSeparatorOverride(',');
    TCNumeF* w = OpenViewer();
    // The viewer's list draws its rows from the records: two rows of texts
    // as any list holds them.
    TListView texts(nullptr);
    TListItem* a = texts.Items()->Add();
    TListItem* b = texts.Items()->Add();
    // Each item gets kNumericColumns - 1 empty sub-items, so the P.Load slot exists before
    // SetString writes it.
    for (TListItem* item : {a, b})
        for (int c = 1; c < kNumericColumns; ++c)
            item->SubItems()->Add("");
    a->SubItems()->SetString(kColumnPLoad - 1, "10,5");
    b->SubItems()->SetString(kColumnPLoad - 1, "9,8");
    int order = 0;
    // Under the comma separator "10,5" parses as 10.5 and "9,8" as 9.8, so 10.5 against 9.8 gives
    // 1. Compared as text, "10,5" would sort before "9,8".
    w->ListViewCompare(w->ListView, a, b, kColumnPLoad, order);
    SetDecimalSeparatorOverride(0);
    EXPECT_EQ(order, 1);
}

TEST_F(FileViewer, SaveAfterSortAndDeleteAppendsTheListedRecordsInFileOrder) {
    std::vector<ResultRecord> day;
    for (int i = 0; i < 6; ++i)
        day.push_back(WithLoad(MakeResult(1, 1, 10 + i), 1.0f + static_cast<float>(i)));
    WriteRecords(Path("day.gnd"), day);
    WriteRecords(Path("target.gnd"),
                 {MakeResult(9, 9, 1), MakeResult(9, 9, 2), MakeResult(9, 9, 3)});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    TListColumn* load = w->ListView->Columns()->Items(kColumnPLoad);
    w->ListViewColumnClick(w->ListView, load);
    w->ListViewColumnClick(w->ListView, load); // descending: 15 14 13 12 11 10
    ASSERT_EQ(Column(w, kColumnIndex).front(), "15");
    // BitBtn4 (delete) stays disabled until a row is selected.
    EXPECT_FALSE(w->BitBtn4->Enabled());
    w->ListView->Items()->Item(0)->SetSelected(true); // 15
    EXPECT_TRUE(w->BitBtn4->Enabled());
    // Two rows are selected, and one click removes both 15 and 12 from the list.
    w->ListView->Items()->Item(3)->SetSelected(true); // 12
    w->BitBtn4->Click();
    EXPECT_EQ(Column(w, kColumnIndex), (std::vector<std::string>{"14", "13", "11", "10"}));

    GTestSeam seam;
    seam.File(Path("target.gnd"));
    // Save appends to a file that already holds 1, 2 and 3. The remaining rows follow in file
    // order (10, 11, 13, 14), not in their descending display order.
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    const auto saved = ReadRecords(Path("target.gnd"));
    std::vector<int> indexes;
    for (const ResultRecord& r : saved)
        indexes.push_back(r.Index);
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 10, 11, 13, 14}));
    EXPECT_EQ(ReadRecords(Path("day.gnd")).size(), 6u); // the open file is untouched
}

TEST_F(FileViewer, CsvHasTheCaptionsAndEveryColumnOfTheListedRows) {
    WriteRecords(Path("day.gnd"), {MakeResult(1, 1, 1), MakeResult(2, 1, 2, J::Ng)});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    // Hiding a column clears its visibility flag. ApplyColumnVisibility then narrows the column to
    // width 0.
    w->columnSet.Visible[kColumnPLoad] = 0;
    w->ApplyColumnVisibility();
    EXPECT_EQ(w->ListView->Columns()->Items(kColumnPLoad)->Width(), 0);
    // Two clicks on the index column sort it descending, so record 1 is listed before record 0.
    w->ListViewColumnClick(w->ListView, w->ListView->Columns()->Items(kColumnIndex));
    w->ListViewColumnClick(w->ListView, w->ListView->Columns()->Items(kColumnIndex));

    GTestSeam seam;
    seam.File(Path("out.csv"));
    w->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->SaveDialog1->Filter, "CSV file (*.csv)|*.csv");
    EXPECT_EQ(w->SaveDialog1->DefaultExt, "csv");
    EXPECT_TRUE(w->SaveDialog1->Options & ofOverwritePrompt);

    std::string header;
    // Every caption is followed by a comma, the last one included.
    for (const char* c : TCNumeF::kCaptions)
        header += std::string(c) + ",";
    std::string line[2];
    // The expected lines come from records[1] then records[0], matching the descending list. CSV
    // export follows list order, unlike Save, which keeps file order.
    for (int i = 0; i < 2; ++i)
        store_->FormatResult(&w->records[static_cast<std::size_t>(1 - i)], line[i],
                             TDBase::kCsvMaskLow, TDBase::kCsvMaskHigh);
    EXPECT_NE(line[0].find("12.50"), std::string::npos); // the hidden P.Load
    EXPECT_EQ(ReadText(Path("out.csv")), header + "\r\n" + line[0] + "\r\n" + line[1] + "\r\n");

    // A target that cannot be written: message 9.
    seam.File((dir_ / "no" / "such" / "x.csv").string()).Box(IDOK, "could not be read or written");
    // The seam now answers with a path in a folder that does not exist, so the export fails with
    // one box.
    w->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
}

// Save and CSV to a disk that cannot take the file: one warning each, the
// files already there stay as they were (the records not partly appended)
// and no new or partial file appears.
TEST_F(FileViewer, SaveAndCsvToAFullDiskWarnOnceAndLeaveTheFolderAsItWas) {
    std::vector<ResultRecord> day;
    for (int i = 0; i < 6; ++i)
        day.push_back(MakeResult(1, 1, 10 + i));
    WriteRecords(Path("day.gnd"), day);
    const std::string out = (dir_ / "Out").string();
    std::filesystem::create_directories(out);
    WriteRecords(out + "/old.gnd", {MakeResult(9, 9, 1), MakeResult(9, 9, 2)});
    { std::ofstream(out + "/old.csv") << "old"; }
    TCNumeF* w = OpenFile(Path("day.gnd"));
    const struct {
        TBitBtn* button;
        const char* name;
        bool asks; // the dialog asks before replacing a file
    } cases[] = {
        {w->BitBtn2, "old.gnd", false},
        {w->BitBtn2, "new.gnd", false},
        {w->BitBtn5, "old.csv", true},
        {w->BitBtn5, "new.csv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Snapshots the folder before each click. The comparison after the block requires that
        // nothing was created, grown or truncated.
        const auto before = ndtest::FolderState(out);
        {
            GTestSeam seam;
            seam.File(out + "/" + c.name);
            // Only replacing an existing CSV asks first; IDYES lets the export go on. Save appends
            // to .gnd files and asks nothing.
            if (c.asks)
                seam.Box(IDYES, "already exists");
            seam.Box(IDOK, "could not be read or written");
            // The size cap lasts only for this inner block, so it is lifted before the folder is
            // read again. old.gnd already holds two records, so appending more runs past the cap.
            const ndtest::FileSizeLimit full(2 * sizeof(ResultRecord) + 300);
            c.button->Click();
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(ndtest::FolderState(out), before);
    }
}

TEST_F(FileViewer, CsvUnderADecimalCommaUsesSemicolons) {
    SetDecimalSeparatorOverride(',');
    // A store made while the comma override is set serves as DBase during the export. The
    // fixture's store is put back afterwards.
    auto store = std::make_unique<TDBase>();
    DBase = store.get();
    WriteRecords(Path("day.gnd"), {MakeResult(1, 1, 1)});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    // Calls the export directly, with no dialog.
    const bool ok = w->ExportNumericCsv(Path("out.csv"));
    // The viewer is deleted and DBase and the separator are restored before the ASSERT. A failed
    // ASSERT returns from the test, and would otherwise leave DBase pointing at the local store
    // destroyed at scope end.
    delete CNumeF;
    DBase = &*store_;
    SetDecimalSeparatorOverride(0);
    ASSERT_TRUE(ok);
    const std::string text = ReadText(Path("out.csv"));
    // Under a decimal comma the header fields are separated by semicolons.
    EXPECT_EQ(text.substr(0, 7), "SP;Prg;");
    EXPECT_EQ(text.find("SP,"), std::string::npos);
}

TEST_F(FileViewer, EmptyBufferSavesExportsAndPrintsNothing) {
    TCNumeF* w = OpenViewer();
    GTestSeam seam; // no dialog at all
    // BitBtn2 saves, BitBtn3 prints and BitBtn5 exports. With no records loaded, none of them
    // opens a dialog.
    for (TBitBtn* b : {w->BitBtn2, w->BitBtn3, w->BitBtn5})
        b->Click();
    EXPECT_TRUE(seam.Done());
}

TEST_F(FileViewer, PrintsEveryColumnWithPageNumbersOnEveryPage) {
    std::vector<ResultRecord> day;
    // Every seventh record (i = 0, 7, 14, ...) is NG, so the printout includes judged rows.
    for (int i = 0; i < 120; ++i)
        day.push_back(MakeResult(1, 1, 1000 + i, i % 7 ? J::Ok : J::Ng));
    WriteRecords(Path("day.gnd"), day);
    TCNumeF* w = OpenFile(Path("day.gnd"));
    w->columnSet.Visible[kNumericColumns - 1] = 0; // ZeroValue hidden, printed all the same
    w->ApplyColumnVisibility();
    const std::string pdf = (dir_ / "out.pdf").string();
    // Printing goes to a PDF file at 300 dpi. The file name is cleared after the click so later
    // printing is not redirected.
    Printer()->SetResolution(300);
    Printer()->SetOutputFileName(pdf);
    GTestSeam seam;
    seam.Print(true);
    w->BitBtn3->Click();
    Printer()->SetOutputFileName("");
    EXPECT_TRUE(seam.Done());

    // Reads the page count from the "Pages:" line. atoi starts 6 characters on, just past
    // "Pages:", and skips the spaces before the number.
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos);
    const int pages = std::atoi(info.c_str() + at + 6);
    // 120 rows must take at least two pages, so the header check below covers a page break.
    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const std::string page = Shell("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                       std::to_string(p) + " '" + pdf + "' - 2>/dev/null");
        // Each page carries the word Page and its own number.
        EXPECT_NE(page.find("Page"), std::string::npos);
        EXPECT_NE(page.find(std::to_string(p)), std::string::npos);
        // Each page repeats the column header, the hidden ZeroValue column included.
        for (const char* caption : {"Index", "P.Load", "ZeroValue"})
            EXPECT_NE(page.find(caption), std::string::npos) << caption;
    }
    const std::string all = Shell("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(all.find("Numerical file"), std::string::npos);
    EXPECT_NE(all.find("The printing date :"), std::string::npos);
    // The first and last indexes, 1000 and 1000 + 119, both appear.
    EXPECT_NE(all.find("1000"), std::string::npos);
    EXPECT_NE(all.find("1119"), std::string::npos);
}

TEST_F(FileViewer, NgCellsAreRed) {
    ResultRecord ng = MakeResult(2, 1, 2, J::Ng);
    WriteRecords(Path("day.gnd"), {MakeResult(1, 1, 1), ng});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    TListItem* ok = w->ListView->Items()->Item(0);
    TListItem* bad = w->ListView->Items()->Item(1);
    // CellColour keeps an OK record's judge cell black and turns an NG record's judge cell red.
    // The NG record's index cell stays black.
    EXPECT_EQ(w->CellColour(ok, kColumnJudge), clBlack);
    EXPECT_EQ(w->CellColour(bad, kColumnJudge), clRed);
    EXPECT_EQ(w->CellColour(bad, kColumnPLoad), clRed); // P.Load above its limit
    EXPECT_EQ(w->CellColour(bad, kColumnIndex), clBlack);
    bool draw = false;
    // Custom drawing takes the cell colour into the canvas font and leaves it unbolded.
    w->ListViewCustomDrawSubItem(w->ListView, bad, kColumnJudge, 0, draw);
    EXPECT_EQ(w->ListView->Canvas()->Font()->Color(), clRed);
    EXPECT_FALSE(w->ListView->Canvas()->Font()->Style() & fsBold);
}

TEST_F(FileViewer, PopupMenuFollowsTheSelectionAndOpensTheJudgeCode) {
    ResultRecord ng = MakeResult(2, 1, 2, J::Ng);
    WriteRecords(Path("day.gnd"), {MakeResult(1, 1, 1), ng});
    TCNumeF* w = OpenFile(Path("day.gnd"));
    // MenuItemClick with the pop-up as sender enables the items from the selection. With no row
    // selected, both are disabled.
    w->MenuItemClick(w->PopupMenu1);
    EXPECT_FALSE(w->MenuItem1->Enabled());
    EXPECT_FALSE(w->MenuItem2->Enabled());
    w->ListView->Items()->Item(1)->SetSelected(true);
    w->MenuItemClick(w->PopupMenu1);
    EXPECT_TRUE(w->MenuItem1->Enabled());
    EXPECT_TRUE(w->MenuItem2->Enabled());

    GTestSeam seam;
    // The judge view must open on the selected record, be named by the global CNumeJ and be owned
    // by this viewer.
    seam.Modal([&](TForm& f) {
        auto& view = dynamic_cast<TCNumeJ&>(f);
        EXPECT_EQ(view.record.Index, 2);
        EXPECT_EQ(CNumeJ, &view);
        EXPECT_EQ(view.Owner(), w);
        view.SetModalResult(mrOk);
    });
    // MenuItem2 opens the judge view; MenuItem1, clicked next, shows the wave.
    w->MenuItem2->Click();
    // No wave file beside the day file: message 101.
    seam.Box(IDOK, "No wave was found");
    w->MenuItem1->Click();
    EXPECT_TRUE(seam.Done());
}

TEST_F(FileViewer, ShowWaveOpensTheViewerOnTheRecordsWaveAndASecondReplacesIt) {
    // A day collected by the store: three results, each with its wave.
    std::vector<ResultRecord> results;
    for (int i = 0; i < 3; ++i) {
        ResultRecord r = MakeResult(i + 1, 1, 40 + i);
        // Each result goes into the store's day file, and its wave goes alongside. That gives both
        // the .gnd file opened here and the .ggi file the wave viewer reads.
        ASSERT_TRUE(store_->AddResult(r));
        WaveRecord wave{};
        wave.Result = r;
        wave.Interval = 2;
        // Wave lengths 50, 60 and 70, so each record's wave can be told apart by its Count.
        wave.Count = static_cast<uint16_t>(50 + 10 * i);
        for (int k = 0; k < wave.Count; ++k)
            wave.Channel[1][k] = 0.01f * static_cast<float>(k);
        ASSERT_TRUE(store_->SaveWave("", wave, 2));
    }
    // All three results come from MakeResult with the same date, so one collection day file holds
    // them.
    const std::string day =
        store_->FolderWithSlash() + store_->CollectionDay(MakeResult(1, 1, 40).DateTime);
    TCNumeF* w = OpenFile(day + ".gnd");
    ASSERT_EQ(Rows(w), 3);

    w->ListView->Items()->Item(2)->SetSelected(true);
    w->MenuItem1->Click();
    TCWave* first = CWave[1];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner(), w);
    EXPECT_EQ(first->Mode(), 1);
    // The selected row 2 is index 42 with 70 points. Only the first buffer slot is filled; the
    // second has Count 0.
    EXPECT_EQ(first->model->Buffer[0].Result.Index, 42);
    EXPECT_EQ(first->model->Buffer[0].Count, 70);
    EXPECT_EQ(first->model->Buffer[1].Count, 0);
    EXPECT_EQ(first->OpenDialog->FileName, day + ".ggi");
    EXPECT_EQ(first->fileEntry, 2);

    // A second "Show wave" replaces the viewer; the old one's end leaves the
    // new entry alone.
    FormRef<TCWave> old;
    // FormRef follows the first viewer and reads null once that form is destroyed.
    old = first;
    w->ListView->Items()->Item(2)->SetSelected(false);
    w->ListView->Items()->Item(0)->SetSelected(true);
    w->MenuItem1->Click();
    // Lets the replaced viewer's deferred destruction run before the checks.
    Application->ProcessMessages();
    EXPECT_EQ(old.get(), nullptr);
    TCWave* second = CWave[1];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->model->Buffer[0].Result.Index, 40);
    EXPECT_EQ(second->fileEntry, 0);
    // The viewer goes with the file viewer that owns it.
    delete CNumeF;
    Application->ProcessMessages();
    EXPECT_EQ(CWave[1].get(), nullptr);
}

TEST_F(FileViewer, SettingsRoundTripAndFoldersDefaultToTheDataFolder) {
    TCNumeF* w = OpenViewer();
    const std::string data = store_->FolderWithSlash();
    EXPECT_EQ(w->openFolder, data);
    EXPECT_EQ(w->saveFolder, data);
    EXPECT_EQ(w->OpenDialog1->InitialDir, data);
    EXPECT_EQ(w->Caption(), "Numerical file");
    // Column 5 is hidden, and the folders and size are changed, so each can be seen to survive a
    // close and reopen.
    w->columnSet.Visible[5] = 0;
    w->openFolder = "/tmp/open/";
    w->saveFolder = "/tmp/save/";
    w->SetBounds(10, 20, 700, 400);
    w->Close();
    // The close runs from the message queue. The settings are written to the CNumeF section of the
    // forms file, and CNumeF is cleared.
    Application->ProcessMessages();
    EXPECT_EQ(CNumeF, nullptr);
    EXPECT_EQ(GetPrivateProfileString("CNumeF", "ItemChecked5", "", FormsFile()), "0");
    EXPECT_EQ(GetPrivateProfileString("CNumeF", "FileOpenFolder", "", FormsFile()), "/tmp/open/");

    w = OpenViewer();
    EXPECT_EQ(w->columnSet.Visible[5], 0);
    // A hidden column opens at width 0, yet its stored width (80) stays in columnSet for when it
    // is shown again.
    EXPECT_EQ(w->ListView->Columns()->Items(5)->Width(), 0);
    EXPECT_EQ(w->ListView->Columns()->Items(kColumnJudge)->Width(), 50);
    EXPECT_EQ(w->columnSet.Width[5], 80);
    EXPECT_EQ(w->saveFolder, "/tmp/save/");
    EXPECT_EQ(w->SaveDialog1->InitialDir, "/tmp/save/");
    EXPECT_EQ(w->Width(), 700);
}

TEST_F(FileViewer, FileModeShowsEveryControlAndEscapeCloses) {
    TCNumeF* w = OpenViewer();
    for (TControl* c : {static_cast<TControl*>(w->PNo), static_cast<TControl*>(w->Jud),
                        static_cast<TControl*>(w->BitBtn1), static_cast<TControl*>(w->BitBtn6)})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_TRUE(w->SNo->Enabled());
    // The spindle box holds an "all" item plus 32 spindles. The program box's item n is program n,
    // up to 31.
    EXPECT_EQ(w->SNo->Items()->Count(), 33);
    EXPECT_EQ(w->PNo->Items()->Count(), 32);
    EXPECT_EQ(w->PNo->Items()->Strings(31), "31");
    char esc = 27;
    // Key 27 is Escape, which closes the viewer once messages are processed.
    w->FormKeyPress(w, esc);
    Application->ProcessMessages();
    EXPECT_EQ(CNumeF, nullptr);
}

} // namespace
