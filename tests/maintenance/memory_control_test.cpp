// Memory control headless through the dialog seam against the emulator:
// receive, drawing, CSV, single writes, fill, search, bounds of entries and
// list files, and the window kept open while it works.
#include "platform/Profile.h"
#include "platform/ui/Bars.h"
#include "tests/maintenance/MemoryFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <unistd.h>

using namespace memory_test;

namespace {

// This suite adds nothing of its own; Open, Click, Choose, Reads, Writes, Status, Mem, AfterRead
// and AfterWrite all come from MemoryTest.
class MemoryControl : public MemoryTest {};

TEST_F(MemoryControl, ReceiveUpperCasesTheAddressAndLabelsEachRow) {
    // Counting(24, 1000) fills D100 to D123 with 1000 to 1023, as the cells (1,1) = 1000 and (8,3)
    // = 1023 confirm.
    emulator_.SetWords(3, 'D', 100, Counting(24, 1000));
    TAMemory* w = Open(3, "d000100", 8, 3);
    Click(w->BitBtn1);
    EXPECT_EQ(w->Adr->Text(), "D000100");
    // Nine columns are the address column plus 8 word columns, and four rows are the header plus 3
    // data rows.
    EXPECT_EQ(w->StringGrid->ColCount(), 9);
    EXPECT_EQ(w->StringGrid->RowCount(), 4);
    EXPECT_EQ(w->CellText(0, 0), "Address");
    EXPECT_EQ(w->CellText(1, 0), "00");
    EXPECT_EQ(w->CellText(8, 0), "07");
    // Row labels advance by the column count (100, 108, 116) and are written in decimal, six
    // digits after the upper-cased letter.
    EXPECT_EQ(w->CellText(0, 1), "D000100");
    EXPECT_EQ(w->CellText(0, 2), "D000108");
    EXPECT_EQ(w->CellText(0, 3), "D000116");
    EXPECT_EQ(w->CellText(1, 1), "1000");
    EXPECT_EQ(w->CellText(8, 3), "1023");
    // Panel 0 names the first and last word of the area: 100 + 8 x 3 - 1 = 123.
    EXPECT_EQ(Status(w, 0), "D000100 - D000123");
    EXPECT_EQ(Status(w, 2), "");
    EXPECT_EQ(w->Buffer().Spindle, 3);
    EXPECT_EQ(w->Buffer().Columns, 8);
    EXPECT_EQ(w->Buffer().Rows, 3);
    // One frame a row, the row's words at start + columns x row.
    const auto reads = Reads();
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[2].address, 116u);
    EXPECT_EQ(reads[2].count, 8);
    // The received address enters the history, here as its only entry.
    EXPECT_EQ(w->Adr->Items()->IndexOf("D000100"), 0);
    EXPECT_EQ(w->BitBtn1->Caption(), "Receive");
    EXPECT_FALSE(w->Busy());
}

TEST_F(MemoryControl, WordsAreDrawnSignedInDecimalAndAsFourDigitsInHex) {
    emulator_.SetWords(1, 'R', 10, {static_cast<int16_t>(0x8000), 255, -1});
    TAMemory* w = Open(1, "R000010", 3, 1);
    Click(w->BitBtn1);
    EXPECT_EQ(w->CellText(1, 1), "-32768");
    EXPECT_EQ(w->CellText(2, 1), "255");
    EXPECT_EQ(w->CellText(3, 1), "-1");
    // Setting Dec to item 1 and calling ComboBoxChange redraws from the buffer without a new read;
    // hex shows the 16-bit pattern, so -1 becomes FFFF.
    w->Dec->SetItemIndex(1);
    w->ComboBoxChange(w->Dec);
    EXPECT_EQ(w->CellText(1, 1), "8000");
    EXPECT_EQ(w->CellText(2, 1), "00FF");
    EXPECT_EQ(w->CellText(3, 1), "FFFF");
    // Beyond the received area nothing is drawn.
    EXPECT_EQ(w->CellText(4, 1), "");
    EXPECT_EQ(w->CellText(1, 2), "");
}

TEST_F(MemoryControl, AFailedRowShowsErrorAndEmptiesTheArea) {
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R', 1);
    TAMemory* w = Open(1, "D000000", 4, 5);
    Click(w->BitBtn1);
    emulator_.ClearFaults();
    EXPECT_EQ(Status(w, 0), "Error");
    EXPECT_EQ(w->Buffer().Columns, -1);
    EXPECT_EQ(w->Buffer().Rows, -1);
    EXPECT_EQ(w->CellText(1, 1), "");
    EXPECT_EQ(w->CellText(0, 1), "D000000"); // the row that was read keeps its address
    EXPECT_EQ(w->CellText(0, 2), "");
    // Nothing to fill or search in.
    w->PopupMenuPopup(w->PopupMenu);
    EXPECT_FALSE(w->FillMemory->Enabled());
    EXPECT_FALSE(w->SearchMemory->Enabled());
}

TEST_F(MemoryControl, CancelKeepsTheRowsReadSoFar) {
    emulator_.SetWords(2, 'R', 1000, Counting(400, 0));
    TAMemory* w = Open(2, "R001000", 4, 100);
    // The hook runs after the 40th 'R' read, while the receive loop is still going, so BitBtn1
    // acts as Cancel at that point.
    AfterRead('R', 40, [w] {
        EXPECT_TRUE(w->Busy());
        EXPECT_EQ(w->BitBtn1->Caption(), "Cancel");
        EXPECT_EQ(w->ProgressBar->Max(), 100);
        EXPECT_EQ(w->ProgressBar->Position(), 40);
        w->BitBtn1->Click();
    });
    Click(w->BitBtn1);
    EXPECT_EQ(w->Buffer().Rows, 40);
    EXPECT_EQ(w->Buffer().Columns, 4);
    EXPECT_EQ(w->StringGrid->RowCount(), 41);
    EXPECT_EQ(Reads().size(), 40u);
    // The range ends at 1000 + 4 x 40 - 1 = 1159, and since Counting starts at 0 the last cell
    // holds 159.
    EXPECT_EQ(Status(w, 0), "R001000 - R001159");
    EXPECT_EQ(w->CellText(4, 40), "159");
    EXPECT_EQ(w->BitBtn1->Caption(), "Receive");
    EXPECT_EQ(w->ProgressBar->Position(), 0);
    EXPECT_FALSE(w->Busy());
}

TEST_F(MemoryControl, SpindlesTheLinkRefusesReadAsErrorWithoutAFrame) {
    // For each spindle the receive ends in "Error" with an empty emulator log, so the refusal
    // comes before any frame is sent; the window is freed at the end of each pass.
    for (int spindle : {0, 33, 99}) {
        SCOPED_TRACE(spindle);
        TAMemory* w = Open(spindle, "D000001", 2, 2);
        emulator_.ClearLog();
        Click(w->BitBtn1);
        EXPECT_EQ(Status(w, 0), "Error");
        EXPECT_EQ(emulator_.LogSize(), 0u);
        w->Free();
    }
}

TEST_F(MemoryControl, AnAddressTheControllerDoesNotHaveIsRefusedBeforeAnyFrame) {
    const struct {
        const char* address;
        int columns, rows;
    } refused[] = {{"", 8, 5},        {"X000010", 8, 5}, {"R", 8, 5},       {"R1234567", 1, 1},
                   {"R12A456", 1, 1}, {"D-00001", 1, 1}, {"R999999", 8, 5}, {"C999961", 8, 5}};
    // The refused texts cover an empty address, an unknown letter, a letter alone, seven digits, a
    // non-digit and a sign, plus two areas that run past word 999999: R999999 + 39 and C999961 +
    // 39 = 1000000.
    TAMemory* w = Open(1, "", 1, 1);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.address);
        w->Adr->SetText(c.address);
        w->Col->SetText(std::to_string(c.columns));
        w->Row->SetText(std::to_string(c.rows));
        emulator_.ClearLog();
        // Each refusal shows a box containing "invalid", answered with IDOK, and leaves
        // Buffer().Columns at 0, the value of a window that has received nothing.
        Click(w->BitBtn1, {{IDOK, "invalid"}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
        EXPECT_EQ(w->Buffer().Columns, 0);
    }
    // The last word may be R999999 itself; six digits or fewer are read as
    // the number they give.
    for (const char* address : {"C999960", "r12"}) {
        w->Adr->SetText(address);
        Click(w->BitBtn1);
        EXPECT_NE(Status(w, 0), "Error") << address;
    }
    EXPECT_EQ(Status(w, 0), "R000012 - R000051");
}

TEST_F(MemoryControl, CsvHoldsTheAreaOfTheLastReceiveInTheShownMode) {
    emulator_.SetWords(1, 'D', 300, {1, -2, static_cast<int16_t>(0x8000), 32767, 0, 0x00AB});
    TAMemory* w = Open(1, "D000300", 2, 3);
    Click(w->BitBtn1);
    // The entries change after the receive, but the file still has 2 columns and 3 rows, so the
    // CSV follows the buffer and not the edits.
    w->Col->SetText("9");
    w->Row->SetText("7");
    const std::string path = Path("area.csv");
    {
        GTestSeam seam;
        // The seam picks the "Save" item of the popup and answers the save dialog with path;
        // Done() confirms every scripted step was used.
        seam.Popup("Save").File(path);
        w->PopupMenu->Popup(0, 0);
        EXPECT_TRUE(seam.Done());
    }
    // Each field, header labels included, is right-aligned to six characters and each line ends
    // with CRLF; 0x00AB is written as 171 in decimal.
    EXPECT_EQ(folder_.Read("area.csv"), "Address,    00,    01\r\n"
                                        "D000300,     1,    -2\r\n"
                                        "D000302,-32768, 32767\r\n"
                                        "D000304,     0,   171\r\n");
    EXPECT_EQ(w->SaveDialog->Filter, "カンマテキストファイル (*.csv)|*.csv");
    EXPECT_EQ(w->SaveDialog->DefaultExt, "csv");
    EXPECT_TRUE(w->SaveDialog->Options & ofOverwritePrompt);
    // CsvText is read right after Dec changes, with no ComboBoxChange call, so the mode is taken
    // from Dec when the text is built; hex words are four digits padded to six.
    w->Dec->SetItemIndex(1);
    EXPECT_EQ(w->CsvText(), "Address,    00,    01\r\n"
                            "D000300,  0001,  FFFE\r\n"
                            "D000302,  8000,  7FFF\r\n"
                            "D000304,  0000,  00AB\r\n");
}

// A save that cannot be completed warns once and leaves the folder as it
// was: an existing file keeps its old text and no new or partial file stays.
TEST_F(MemoryControl, AFailedCsvSaveLeavesTheFolderAsItWas) {
    namespace fs = std::filesystem;
    // A 10 x 20 area of 200 words makes a CSV of over 1000 bytes (checked at the end), so the
    // 100-byte limit really cuts the file.
    emulator_.SetWords(1, 'D', 300, Counting(200, 1));
    TAMemory* w = Open(1, "D000300", 10, 20);
    Click(w->BitBtn1);
    const fs::path dir = folder_.Dir() / "csv";
    fs::create_directories(dir);
    // Each entry is "name contents" and the list is sorted, so comparing it before and after
    // catches changed text, new files and partial files left behind.
    auto listing = [&dir] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string() + " " + [&e] {
                std::ifstream in(e.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }());
        std::sort(names.begin(), names.end());
        return names;
    };
    const struct {
        const char* name;
        const char* file;
        bool full;      // the disk takes at most 100 bytes of a file
        bool readOnly;  // the existing file is marked read-only
        bool lockedDir; // the folder is read-only (root writes there anyway)
    } cases[] = {{"full, over an existing file", "old.csv", true, false, false},
                 {"full, to a new name", "new.csv", true, false, false},
                 {"a read-only file", "old.csv", false, true, false},
                 {"a read-only folder, to a new name", "new.csv", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes into a read-only folder anyway, so the locked-folder case would not fail and
        // is skipped when running as root.
        if (c.lockedDir && ::geteuid() == 0)
            continue;
        // Each case rewrites old.csv and resets its permissions, so no case inherits the state of
        // the one before.
        std::ofstream(dir / "old.csv", std::ios::binary) << "Address,    00\r\nD000000,     1\r\n";
        fs::permissions(dir / "old.csv", c.readOnly ? fs::perms(0444) : fs::perms(0644));
        const std::vector<std::string> before = listing();
        // The folder is locked only after old.csv was written and listed, since writing that file
        // would fail in a 0555 folder.
        fs::permissions(dir, c.lockedDir ? fs::perms(0555) : fs::perms(0755));
        {
            GTestSeam seam;
            seam.Popup("Save").File((dir / c.file).string());
            // An existing target first brings the overwrite question containing "already exists",
            // answered IDYES; after it exactly one box with "could not be read or written" is
            // expected.
            if (fs::exists(dir / c.file))
                seam.Box(IDYES, "already exists");
            seam.Box(IDOK, "could not be read or written");
            // The size limit is in force only around the Popup and is reset before the checks, so
            // listing and later steps are not limited.
            std::optional<ndtest::FileSizeLimit> full;
            if (c.full)
                full.emplace(100);
            w->PopupMenu->Popup(0, 0);
            full.reset();
            EXPECT_TRUE(seam.Done());
        }
        // The folder is unlocked before the next case writes old.csv again.
        fs::permissions(dir, fs::perms(0755));
        EXPECT_EQ(listing(), before);
        fs::permissions(dir / "old.csv", fs::perms(0644));
    }
    // With room on the disk the same save replaces the file whole.
    {
        GTestSeam seam;
        seam.Popup("Save").File((dir / "old.csv").string()).Box(IDYES, "already exists");
        w->PopupMenu->Popup(0, 0);
        EXPECT_TRUE(seam.Done());
    }
    // With no limit the saved file equals CsvText byte for byte.
    EXPECT_EQ(ReadText("csv/old.csv"), w->CsvText());
    EXPECT_GT(w->CsvText().size(), 1000u);
}

TEST_F(MemoryControl, EnterOnACellWritesOneWordAndReadsItBack) {
    emulator_.SetWords(5, 'D', 400, Counting(8, 10));
    TAMemory* w = Open(5, "D000400", 4, 2);
    Click(w->BitBtn1);
    emulator_.ClearLog();
    // Selects the cell, scripts the modal TAMemoryI entry, and sends Enter to StringGridKeyPress,
    // which opens the entry on the selected cell.
    auto enter = [w](int col, int row, std::function<void(TAMemoryI&)> act) {
        w->StringGrid->SetCol(col);
        w->StringGrid->SetRow(row);
        GTestSeam seam;
        seam.Modal([act](TForm& f) { act(dynamic_cast<TAMemoryI&>(f)); });
        char key = '\r';
        w->StringGridKeyPress(w->StringGrid, key);
        EXPECT_TRUE(seam.Done());
    };
    // Cell (2,2) is word (2 - 1) x 4 + (2 - 1) = 5 of the area, D405, which Counting(8, 10) filled
    // with 10 + 5 = 15.
    enter(2, 2, [](TAMemoryI& d) {
        EXPECT_EQ(d.Caption(), "D000405");
        EXPECT_EQ(d.Label1->Caption(), "Data(DEC):");
        EXPECT_EQ(d.Ans->Text(), "15");
        d.Ans->SetText("-1234");
        d.BitBtn1->Click();
    });
    EXPECT_EQ(emulator_.Get(5, 'D', 405), -1234);
    EXPECT_EQ(w->CellText(2, 2), "-1234");
    EXPECT_EQ(Status(w, 2), "");
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, 405u);
    EXPECT_EQ(writes[0].count, 1);
    // One write frame of one word at 405 and one read frame: the write is followed by a read of
    // that word.
    EXPECT_EQ(Reads().size(), 1u);

    // The spindle has the word: the grid shows what it reads back.
    emulator_.OnWrite('D', 401, 401,
                      [](emu::Memory& m, const emu::Access& a) { m.Set(a.spindle, 'D', 401, 77); });
    w->Dec->SetItemIndex(1);
    enter(2, 1, [](TAMemoryI& d) {
        EXPECT_EQ(d.Label1->Caption(), "Data(HEX):");
        EXPECT_EQ(d.Ans->Text(), "000B");
        d.Ans->SetText("ffff");
        d.BitBtn1->Click();
    });
    // At takes zero-based indexes here: At(0, 1) is grid cell (2,1), D401.
    EXPECT_EQ(w->Buffer().At(0, 1), 77);

    // Escape writes nothing.
    emulator_.ClearLog();
    // Escape closes the entry without any frame, so the log stays empty.
    enter(3, 1, [](TAMemoryI& d) { KeyAsUser(d.Ans, Qt::Key_Escape); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(MemoryControl, AFailedWriteOrReadBackIsShownInThePanel) {
    emulator_.SetWords(1, 'D', 400, Counting(4, 1));
    TAMemory* w = Open(1, "D000400", 4, 1);
    Click(w->BitBtn1);
    auto write = [w](int col, const char* value) {
        GTestSeam seam;
        seam.Modal([value](TForm& f) {
            auto& d = dynamic_cast<TAMemoryI&>(f);
            d.Ans->SetText(value);
            d.BitBtn1->Click();
        });
        // WriteCell is the same path that Enter takes, called directly with the grid coordinates.
        w->WriteCell(col, 1);
        EXPECT_TRUE(seam.Done());
    };
    emulator_.FaultWritesTo('D', 402, emu::Fault::NoAnswer);
    write(3, "99");
    EXPECT_EQ(Status(w, 2), "Write error");
    // After the failed write the cell still shows 3, the value Counting(4, 1) gave D402.
    EXPECT_EQ(w->CellText(3, 1), "3"); // what the spindle still holds
    emulator_.ClearFaults();

    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    write(4, "55");
    emulator_.ClearFaults();
    // The write to D403 went through but its read-back failed, so the panel shows "Read error"
    // while the spindle holds 55.
    EXPECT_EQ(Status(w, 2), "Read error");
    EXPECT_EQ(emulator_.Get(1, 'D', 403), 55);

    // A write and read-back that both succeed empty panel 2, clearing the earlier error.
    write(1, "8");
    EXPECT_EQ(Status(w, 2), "");
}

TEST_F(MemoryControl, ACellOutsideTheReceivedAreaOpensNothing) {
    TAMemory* w = Open(1, "D000400", 2, 2);
    w->WriteCell(1, 1); // nothing received yet
    Click(w->BitBtn1);
    // The cells tried are the address column, the header row, a column and a row past the 2 x 2
    // area, and (-1,-1); the fixture seam is still done, so none of them showed a dialog.
    for (auto [col, row] : {std::pair{0, 1}, {1, 0}, {3, 1}, {1, 3}, {-1, -1}})
        w->WriteCell(col, row);
    EXPECT_TRUE(seam_->Done());
}

TEST_F(MemoryControl, FillAsksFirstAndWritesEveryRowOfTheAreaShown) {
    emulator_.SetWords(3, 'D', 500, Counting(6, 1));
    TAMemory* w = Open(3, "D000500", 3, 2);
    Click(w->BitBtn1);
    emulator_.ClearLog();
    // Answering IDNO to the question that names spindle 3 writes nothing.
    Choose(w, "Fill memory", "7", {{IDNO, "spindle 3"}});
    EXPECT_TRUE(Writes().empty());

    Choose(w, "Fill memory", "7", {{IDYES, "status bar"}});
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 500u);
    // One write per row, each row starting at 500 + 3 x row.
    EXPECT_EQ(writes[1].address, 503u);
    EXPECT_EQ(writes[1].words, (std::vector<int16_t>{7, 7, 7}));
    // The seventh word, D506, lies past the 3 x 2 area and stays 0.
    EXPECT_EQ(emulator_.GetWords(3, 'D', 500, 7), (std::vector<int16_t>{7, 7, 7, 7, 7, 7, 0}));
    // The receive that follows shows it.
    EXPECT_EQ(w->CellText(3, 2), "7");
    EXPECT_EQ(Status(w, 2), "");
}

TEST_F(MemoryControl, FillWritesTheOtherRowsPastAFailedOne) {
    TAMemory* w = Open(1, "D000500", 2, 3);
    Click(w->BitBtn1);
    emulator_.FaultWritesTo('D', 502, emu::Fault::NoAnswer);
    // The rows start at 500, 502 and 504; the one at 502 fails, the other two are written, and a
    // single failure box follows.
    Choose(w, "Fill memory", "-5", {{IDYES, ""}, {IDOK, "Communication with the spindle failed"}});
    emulator_.ClearFaults();
    EXPECT_EQ(emulator_.GetWords(1, 'D', 500, 6), (std::vector<int16_t>{-5, -5, 0, 0, -5, -5}));
    EXPECT_EQ(Status(w, 2), "Write error");
}

TEST_F(MemoryControl, AFillRightAfterACancelledReceiveRuns) {
    TAMemory* w = Open(1, "D000600", 1, 20);
    AfterRead('D', 3, [w] { w->BitBtn1->Click(); });
    Click(w->BitBtn1);
    ASSERT_EQ(w->Buffer().Rows, 3);
    Choose(w, "Fill memory", "9", {{IDYES, ""}});
    // The fill covers the 3 rows the cancelled receive left in the buffer, not the 20 in the Row
    // entry, so D603 stays 0.
    EXPECT_EQ(emulator_.GetWords(1, 'D', 600, 4), (std::vector<int16_t>{9, 9, 9, 0}));
}

// Auto receive waits from the value entry to the end of the fill: a tick
// while the question is open neither re-reads with the entries (spindle 5
// now) nor empties the area (its reads fail), and the fill writes exactly
// the spindle and area the question names.
TEST_F(MemoryControl, ATickWhileTheFillIsAskedLeavesTheAreaTheQuestionNames) {
    const struct {
        const char* name;
        bool readsFail;
    } cases[] = {{"entries changed to spindle 5", false}, {"the tick's reads fail", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emulator_.SetWords(3, 'D', 500, Counting(6, 1));
        emulator_.SetWords(5, 'D', 500, Counting(6, 100));
        TAMemory* w = Open(3, "D000500", 3, 2);
        Click(w->BitBtn1);
        Choose(w, "5000 ms");
        ASSERT_TRUE(w->Timer->Enabled());
        // The spindle entry changes after the receive, so a re-read that used the entries would
        // hit spindle 5.
        w->SNo->SetItemIndex(5);
        emulator_.ClearLog();
        {
            // The action runs while the box naming spindle 3 is open, that is after the value
            // entry and before the answer; Acted() confirms that it ran.
            SeamActingInBox seam("spindle 3", [&] {
                EXPECT_FALSE(w->Timer->Enabled());
                if (c.readsFail)
                    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
                // The handler is called directly, as a tick would call it, since the timer is
                // disabled at this point.
                w->TimerTimer(w->Timer);
                emulator_.ClearFaults();
            });
            seam.Popup("Fill memory");
            seam.Modal([](TForm& f) {
                auto& d = dynamic_cast<TAMemoryI&>(f);
                d.Ans->SetText("7");
                d.BitBtn1->Click();
            });
            seam.Box(IDYES, "spindle 3");
            w->PopupMenu->Popup(0, 0);
            EXPECT_TRUE(seam.Done());
            EXPECT_TRUE(seam.Acted());
        }
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), 2u);
        for (const auto& write : writes) {
            EXPECT_EQ(write.spindle, 3);
            EXPECT_EQ(write.words, (std::vector<int16_t>{7, 7, 7}));
        }
        EXPECT_EQ(writes[0].address, 500u);
        EXPECT_EQ(writes[1].address, 503u);
        EXPECT_EQ(Mem(3, 'D', 500, 6), (std::vector<int16_t>{7, 7, 7, 7, 7, 7}));
        // Spindle 5 still holds Counting(6, 100), so the tick neither wrote there nor sent the
        // fill there.
        EXPECT_EQ(Mem(5, 'D', 500, 6), Counting(6, 100));
        // Auto receive goes on after the fill.
        EXPECT_TRUE(w->Timer->Enabled());
        EXPECT_EQ(w->Timer->Interval(), 5000);
        w->Free();
    }
}

// A tick while the rows are written is no Cancel: every row is filled, no
// box is shown, and auto receive goes on afterwards.
TEST_F(MemoryControl, ATickDuringTheFillLetsItWriteEveryRow) {
    TAMemory* w = Open(2, "D001000", 4, 40);
    Click(w->BitBtn1);
    Choose(w, "5000 ms");
    emulator_.ClearLog();
    bool ticked = false;
    AfterWrite('D', 5, [w, &ticked] {
        EXPECT_TRUE(w->Busy());
        EXPECT_FALSE(w->Timer->Enabled());
        // The tick and the new interval come in the middle of the fill; neither stops the fill nor
        // starts the timer before it ends.
        w->TimerTimer(w->Timer);
        // An interval chosen now starts when the fill has ended.
        w->MenuItemClick(w->Auto200);
        EXPECT_FALSE(w->Timer->Enabled());
        ticked = true;
    });
    Choose(w, "Fill memory", "-3", {{IDYES, "spindle 2"}});
    EXPECT_TRUE(ticked);
    EXPECT_EQ(Writes().size(), 40u);
    // 40 rows x 4 columns are 160 words from D1000; the 161st, D1160, lies past the area and stays
    // 0.
    EXPECT_EQ(Mem(2, 'D', 1000, 161), [] {
        std::vector<int16_t> words(160, -3);
        words.push_back(0);
        return words;
    }());
    // The receive after the fill shows all 40 rows.
    EXPECT_EQ(Reads().size(), 40u);
    EXPECT_EQ(w->Buffer().Rows, 40);
    EXPECT_EQ(w->CellText(4, 40), "-3");
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Timer->Interval(), 200);
}

// A fill that did not write every row of its area says so once, after the
// receive that shows what the spindle holds.
TEST_F(MemoryControl, AFillCutShortByCancelSaysSo) {
    TAMemory* w = Open(1, "D000800", 2, 40);
    Click(w->BitBtn1);
    AfterWrite('D', 5, [w] { w->BitBtn1->Click(); });
    Choose(w, "Fill memory", "9", {{IDYES, ""}, {IDOK, "cancelled"}});
    EXPECT_EQ(Writes().size(), 5u);
    // Five writes of 2 words fill D800 to D809; D810 stays 0, so cell (2,5) shows 9 and cell (1,6)
    // shows 0.
    EXPECT_EQ(Mem(1, 'D', 800, 11), (std::vector<int16_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0}));
    EXPECT_EQ(w->CellText(2, 5), "9");
    EXPECT_EQ(w->CellText(1, 6), "0");
    EXPECT_EQ(w->BitBtn1->Caption(), "Receive");
}

// The value entry of a window that writes the controller's words refuses a
// text that is no 16-bit word instead of writing 0 (or the low 16 bits).
TEST_F(MemoryControl, AValueThatIsNoWordIsRefusedAndNothingIsWritten) {
    emulator_.SetWords(1, 'D', 400, Counting(4, 1));
    TAMemory* w = Open(1, "D000400", 4, 1);
    Click(w->BitBtn1);
    const struct {
        const char* text;
        int mode;
        const char* box;
    } cases[] = {{"abc", 0, "invalid"},  {"", 0, "invalid"},     {"1.5", 0, "invalid"},
                 {"0x10", 1, "invalid"}, {"zz", 1, "invalid"},   {"-1", 1, "invalid"},
                 {"70000", 0, "range"},  {"-32769", 0, "range"}, {"12345", 1, "range"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->Dec->SetItemIndex(c.mode);
        emulator_.ClearLog();
        // Each text is tried both through the cell entry and through the fill, which the popup
        // reaches.
        for (bool fill : {false, true}) {
            GTestSeam seam;
            if (fill)
                seam.Popup("Fill memory");
            seam.Modal([&c](TForm& f) {
                auto& d = dynamic_cast<TAMemoryI&>(f);
                d.Ans->SetText(c.text);
                d.BitBtn1->Click();
                // The entry stays open with the text as typed.
                EXPECT_EQ(d.ModalResult(), 0);
                EXPECT_EQ(d.Ans->Text(), c.text);
                KeyAsUser(d.Ans, Qt::Key_Escape);
            });
            seam.Box(IDOK, c.box);
            if (fill)
                w->PopupMenu->Popup(0, 0);
            else
                w->WriteCell(2, 1);
            EXPECT_TRUE(seam.Done());
        }
        // Neither path sent any frame for a refused text.
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_EQ(Mem(1, 'D', 400, 4), Counting(4, 1));
    // The edges of a word are taken in both modes.
    const struct {
        const char* text;
        int mode;
        int16_t word;
    } taken[] = {{"-32768", 0, -32768}, {"65535", 0, -1}, {"0x10", 0, 16}, {" ffff ", 1, -1}};
    for (const auto& t : taken) {
        w->Dec->SetItemIndex(t.mode);
        GTestSeam seam;
        seam.Modal([&t](TForm& f) {
            auto& d = dynamic_cast<TAMemoryI&>(f);
            d.Ans->SetText(t.text);
            d.BitBtn1->Click();
        });
        w->WriteCell(3, 1);
        EXPECT_TRUE(seam.Done());
        // Cell (3,1) is D402 each time.
        EXPECT_EQ(Mem(1, 'D', 402, 1)[0], t.word) << t.text;
    }
}

TEST_F(MemoryControl, SearchMarksExactlyTheWordsOfTheValue) {
    emulator_.SetWords(1, 'D', 700, {-1, 0, static_cast<int16_t>(0xFFFF), 1, 255, -1});
    TAMemory* w = Open(1, "D000700", 3, 2);
    Click(w->BitBtn1);
    Choose(w, "Search memory", "-1");
    // -1, 0xFFFF and the last -1 are the same word, so with 3 columns the marks fall on row 1
    // columns 1 and 3 and row 2 column 3; expected is zero-based, the grid one-based.
    const bool expected[2][3] = {{true, false, true}, {false, false, true}};
    // Red pixels in a cell of the grid as it is painted.
    Application->ProcessMessages();
    // The grid is rendered after pending paints and its pixels are compared against pure red.
    const QImage grid = w->StringGrid->Widget()->grab().toImage();
    auto red = [&](int col, int row) {
        const TRect r = w->StringGrid->CellRect(col, row);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += grid.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(w->CellMarked(c + 1, r + 1), expected[r][c]) << c << "," << r;
            EXPECT_EQ(red(c + 1, r + 1) > 0, expected[r][c]) << c << "," << r;
        }
    // In HEX the same words are found by "FFFF"; a new receive clears the mark.
    w->Dec->SetItemIndex(1);
    // In hex, "FFFF" finds the same -1 words; the Click that follows starts a new receive, which
    // clears the marks.
    Choose(w, "Search memory", "FFFF");
    EXPECT_TRUE(w->CellMarked(1, 1));
    EXPECT_FALSE(w->CellMarked(2, 1));
    Click(w->BitBtn1);
    EXPECT_FALSE(w->CellMarked(1, 1));
}

TEST_F(MemoryControl, CountsAreBoundedWhenLeftAndAtEveryReceive) {
    TAMemory* w = Open(1, "D000000", 1, 1);
    const struct {
        TEdit* edit;
        const char* typed;
        const char* shown;
    } cases[] = {{w->Col, "0", "1"},     {w->Col, "150", "100"},  {w->Col, "abc", "1"},
                 {w->Col, " 12", " 12"}, {w->Row, "0", "1"},      {w->Row, "2500", "2000"},
                 {w->Row, "-3", "1"},    {w->Row, "2000", "2000"}};
    // EditExit bounds columns to 1-100 and rows to 1-2000, and turns a non-number into 1; text
    // within range, such as " 12", is left as typed.
    for (const auto& c : cases) {
        c.edit->SetText(c.typed);
        w->EditExit(c.edit);
        EXPECT_EQ(c.edit->Text(), c.shown) << c.typed;
    }
    w->Col->SetText(" 3 ");
    w->Row->SetText("x");
    Click(w->BitBtn1);
    // A receive rewrites the entries: " 3 " becomes 3 and "x" becomes 1.
    EXPECT_EQ(w->Col->Text(), "3");
    EXPECT_EQ(w->Row->Text(), "1");
    EXPECT_EQ(w->Buffer().Rows, 1);
}

TEST_F(MemoryControl, AnAreaLineBeyondTheBufferReadsTheLargestArea) {
    // Each line is name, address, columns, rows and mode; a quoted name may hold a space and the
    // fields may be padded.
    folder_.Write("MemoryControlItems.gls", "Small,D000010,2,3,0\r\n"
                                            "\"Big area\",R000000,500,9000,1\r\n"
                                            "Odd,C000005, 4 , 2 ,7\r\n");
    TAMemory* w = Open(1, "D000000", 1, 1);
    ASSERT_EQ(w->Nam->Items()->Count(), 3);
    EXPECT_EQ(w->Nam->Items()->Strings(1), "Big area");
    w->Nam->SetItemIndex(2);
    w->ComboBoxChange(w->Nam);
    EXPECT_EQ(w->Adr->Text(), "C000005");
    EXPECT_EQ(w->Col->Text(), "4");
    EXPECT_EQ(w->Row->Text(), "2");
    // The Odd line's padded " 4 " and " 2 " are trimmed, and its mode 7 falls back to DEC.
    EXPECT_EQ(w->Dec->ItemIndex(), 0); // a mode other than 1 is DEC

    w->Nam->SetItemIndex(1);
    w->ComboBoxChange(w->Nam);
    EXPECT_EQ(w->Dec->ItemIndex(), 1);
    int maximum = 0;
    // The hook reads the progress maximum after the first 'R' read and cancels, so the 9000-row
    // area is not read in full.
    AfterRead('R', 1, [w, &maximum] {
        maximum = w->ProgressBar->Max();
        w->BitBtn1->Click();
    });
    Click(w->BitBtn1);
    // The 500 columns and 9000 rows are bounded to 100 and 2000 on receive, so the bar counts 2000
    // rows and one frame reads 100 words.
    EXPECT_EQ(maximum, 2000);
    EXPECT_EQ(w->Col->Text(), "100");
    EXPECT_EQ(w->Row->Text(), "2000");
    const auto reads = Reads();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].count, 100);
    EXPECT_EQ(w->Buffer().Rows, 1);
}

TEST_F(MemoryControl, TheAddressHistoryKeepsItsNewestEntries) {
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += "D" + std::to_string(100000 + i) + "\r\n";
    lines += "not an address\r\nQ000001\r\n\r\n";
    folder_.Write("MemoryControlAddress.gls", lines);
    TAMemory* w = Open(1, "D000000", 1, 1);
    // Of the 500 valid lines only the last ten remain, oldest first; "not an address", Q000001 and
    // the empty line are dropped.
    ASSERT_EQ(w->Adr->Items()->Count(), 10);
    EXPECT_EQ(w->Adr->Items()->Strings(0), "D100490");
    EXPECT_EQ(w->Adr->Items()->Strings(9), "D100499");
    EXPECT_EQ(w->Adr->Text(), "D000000"); // the entry keeps its text

    Click(w->BitBtn1);
    ASSERT_EQ(w->Adr->Items()->Count(), 10);
    // The receive appends its address at the end and drops the oldest entry, D100490.
    EXPECT_EQ(w->Adr->Items()->Strings(0), "D100491");
    EXPECT_EQ(w->Adr->Items()->Strings(9), "D000000");
    Click(w->BitBtn1); // an address already listed is not added again
    EXPECT_EQ(w->Adr->Items()->Strings(9), "D000000");
    w->Close();
    // Close frees the window through a message, so ProcessMessages is needed before AMemory is
    // cleared.
    Application->ProcessMessages();
    ASSERT_EQ(AMemory, nullptr);
    std::istringstream saved(folder_.Read("MemoryControlAddress.gls"));
    std::vector<std::string> back;
    for (std::string line; std::getline(saved, line);)
        back.push_back(line);
    ASSERT_EQ(back.size(), 10u);
    // Only the first seven characters are compared, so a \r left by getline does not matter.
    EXPECT_EQ(back.front().substr(0, 7), "D100491");
    EXPECT_EQ(back.back().substr(0, 7), "D000000");
}

TEST_F(MemoryControl, SettingsComeBackAndAreBoundedToTheirLists) {
    // The last argument selects hex, which comes back as Dec item 1.
    TAMemory* w = Open(7, "R000123", 6, 4, 1);
    w->StringGrid->SetColCount(7);
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(AMemory, nullptr);
    w = new TAMemory(main_);
    AMemory = w;
    EXPECT_EQ(w->SNo->Text(), "07");
    EXPECT_EQ(w->Adr->Text(), "R000123");
    EXPECT_EQ(w->Col->Text(), "6");
    EXPECT_EQ(w->Row->Text(), "4");
    EXPECT_EQ(w->Dec->ItemIndex(), 1);
    EXPECT_EQ(w->StringGrid->ColCount(), 7);
    EXPECT_EQ(w->Col->Hint(), "Column(1-100)");
    EXPECT_EQ(w->Row->Hint(), "Row(1-2000)");
    w->Free();

    const std::string forms = FormsFile();
    // Values outside their lists are written to the profile the window reads when it is built.
    WritePrivateProfileString("AMemory", "SpindleNo", "100", forms);
    WritePrivateProfileString("AMemory", "Dec", "2", forms);
    WritePrivateProfileString("AMemory", "StringGridColCount", "5000", forms);
    WritePrivateProfileString("AMemory", "StringGridRowCount", "-4", forms);
    WritePrivateProfileString("AMemory", "AddressHistoryCount", "500", forms);
    w = new TAMemory(main_);
    AMemory = w;
    // Spindle 100 and Dec 2 lie outside their lists and fall back to item 0.
    EXPECT_EQ(w->SNo->ItemIndex(), 0);
    EXPECT_EQ(w->Dec->ItemIndex(), 0);
    // 5000 is bounded to 100 word columns plus the address column, 101; -4 becomes one row plus
    // the header, 2.
    EXPECT_EQ(w->StringGrid->ColCount(), 101);
    EXPECT_EQ(w->StringGrid->RowCount(), 2);
    EXPECT_EQ(w->AddressHistoryCount, 100);
}

TEST_F(MemoryControl, HintsTakeATranslationOnlyAsAFormatOfTwoNumbers) {
    delete Language;
    // Language is replaced before Open, so the window takes its hints from this file's [AMemory]
    // section.
    Language = new TLanguage(folder_.Write("Language.gls", "[AMemory]\r\n"
                                                           "ColHint=Spalten(%d-%d)\r\n"
                                                           "RowHint=Zeilen(%s)\r\n"));
    TAMemory* w = Open(1, "D000000", 1, 1);
    EXPECT_EQ(w->Col->Hint(), "Spalten(1-100)");
    // RowHint holds %s rather than two %d, so it is shown as written instead of being filled with
    // 1 and 2000.
    EXPECT_EQ(w->Row->Hint(), "Zeilen(%s)");
}

TEST_F(MemoryControl, AutoReceiveReadsOnTheChosenInterval) {
    emulator_.SetWords(1, 'D', 10, {5});
    TAMemory* w = Open(1, "D000010", 1, 1);
    Choose(w, "500 ms");
    EXPECT_TRUE(w->Auto500->Checked());
    EXPECT_FALSE(w->AutoNo->Checked());
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Timer->Interval(), 500);
    // Calling the handler directly stands in for a tick; the cell shows D10's 5 and the timer
    // keeps running.
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->CellText(1, 1), "5");
    EXPECT_TRUE(w->Timer->Enabled());

    // A tick on an address the controller does not have warns once and ends
    // auto receive.
    w->Adr->SetText("Z1");
    {
        GTestSeam seam;
        seam.Box(IDOK, "invalid");
        // The invalid address turns the tick into one "invalid" box, after which AutoNo is checked
        // and the timer stops.
        w->TimerTimer(w->Timer);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_TRUE(w->AutoNo->Checked());
    EXPECT_FALSE(w->Timer->Enabled());

    Choose(w, "200 ms");
    EXPECT_EQ(w->Timer->Interval(), 200);
    Choose(w, "No");
    EXPECT_FALSE(w->Timer->Enabled());
}

TEST_F(MemoryControl, TheWindowStaysOpenWhileItReceives) {
    TAMemory* w = Open(1, "D000000", 2, 20);
    bool asked = false;
    AfterRead('D', 5, [w, &asked] {
        asked = true;
        w->Close();
        char escape = 27;
        w->FormKeyPress(w, escape);
    });
    Click(w->BitBtn1);
    Application->ProcessMessages();
    EXPECT_TRUE(asked);
    // After messages are processed AMemory is still this window, so neither Close nor Escape
    // during the receive ended it, and all 20 rows were read.
    ASSERT_EQ(AMemory, w);
    EXPECT_EQ(w->Buffer().Rows, 20);
    char escape = 27;
    // Once the window is idle, Escape (27) closes it, and AMemory is cleared after the messages
    // run.
    w->FormKeyPress(w, escape);
    Application->ProcessMessages();
    EXPECT_EQ(AMemory, nullptr);
}

TEST_F(MemoryControl, ValueEntryTextsInBothModes) {
    const struct {
        const char* text;
        int mode;
        int16_t word;
        int refusal;
    } cases[] = {{"123", 0, 123, 0},       {" -1 ", 0, -1, 0},    {"abc", 0, 0, 12},
                 {"", 0, 0, 12},           {"65535", 0, -1, 0},   {"65536", 0, 0, 13},
                 {"-32768", 0, -32768, 0}, {"FFFF", 1, -1, 0},    {"8000", 1, -32768, 0},
                 {"12", 1, 0x12, 0},       {"zz", 1, 0, 12},      {"0x10", 1, 0, 12},
                 {"10000", 1, 0, 13},      {"FFFFFFFF", 1, 0, 13}};
    for (const auto& c : cases) {
        // Parse is static and is checked here without a window; refusal 12 goes with texts that
        // are no number and 13 with numbers past 16 bits.
        const TAMemoryI::Entry entry = TAMemoryI::Parse(c.text, c.mode);
        EXPECT_EQ(entry.word, c.word) << c.text << " mode " << c.mode;
        EXPECT_EQ(entry.refusal, c.refusal) << c.text << " mode " << c.mode;
    }
    EXPECT_EQ(TAMemoryI::Text(-32768, 0), "-32768");
    // Text writes decimal signed and hex as four upper-case digits of the 16-bit pattern.
    EXPECT_EQ(TAMemoryI::Text(-32768, 1), "8000");
    EXPECT_EQ(TAMemoryI::Text(10, 1), "000A");
}

} // namespace
