// "Receive/Del" (the programs a spindle holds, and the backup view of an
// image's programs) and "Program clear" headless through the dialog seam
// against the emulator.
#include "core/access/WinComms.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/DateTime.h"
#include "platform/Profile.h"
#include "platform/ui/ListView.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCProgClear.h"
#include "programs/ZTQMasterCProgR.h"
#include "tests/programs/ProgramTransferFixture.h"

#include <memory>

using namespace progxfer_test;

namespace {

// Fixture for the "Receive/Del" list: before each test spindle 5 holds programs 2, 7 and 31, and
// Run drives one TCProgR modal through the dialog seam.
class ProgramList : public ProgramTransferTest {
protected:
    void SetUp() override {
        ProgramTransferTest::SetUp();
        // Program 2 is stored with 9 seconds, but the list formats to minutes only, so its row
        // reads 07:08 and the expected value is encoded with 0 seconds.
        StoreProgram(5, 2, "SP-50KN-A", DateWords(2026, 3, 4, 7, 8, 9));
        StoreProgram(5, 7, "PRESS 16 CHARS!!", DateWords(2026, 13, 40, 7, 8, 9)); // no date
        StoreProgram(5, 31, "T3", DateWords(2025, 12, 31, 23, 59, 0));
    }
    // Shows the list of `spindle`; `act` works in it and ends it.
    // `boxes` are answered inside `act`; `onShow` while the list fills.
    int Run(int spindle, const std::function<void(TCProgR&)>& act,
            const std::function<void(GTestSeam&)>& boxes = {},
            const std::function<void(GTestSeam&)>& onShow = {}) {
        // Expectations are queued in the order the dialog raises them: boxes shown while the list
        // fills, then the modal handler that runs `act`, then boxes raised from inside `act`.
        GTestSeam seam;
        if (onShow)
            onShow(seam);
        seam.Modal([&](TForm& f) { act(dynamic_cast<TCProgR&>(f)); });
        if (boxes)
            boxes(seam);
        // The dialog writes the chosen program number through the pointer into chosen_, which
        // tests read after Run returns.
        auto* d = new TCProgR(nullptr, spindle, &chosen_);
        CProgR = d;
        const int result = d->ShowModal();
        d->Free();
        // Fails if any queued box or modal handler was never consumed, so a message the dialog no
        // longer shows is caught here.
        EXPECT_TRUE(seam.Done());
        return result;
    }
    // Each row is the item caption followed by its sub-items, for example {"02", "SP-50KN-A
    // ", date text}.
    static std::vector<std::vector<std::string>> Rows(TCProgR& d) {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < d.ListView->Items()->Count(); ++i) {
            TListItem* item = d.ListView->Items()->Item(i);
            std::vector<std::string> row{item->Caption()};
            for (int s = 0; s < item->SubItems()->Count(); ++s)
                row.push_back(item->SubItems()->Strings(s));
            rows.push_back(row);
        }
        return rows;
    }
    static void Select(TCProgR& d, int row) {
        d.ListView->SetSelected(d.ListView->Items()->Item(row));
    }
    // Stays 0 unless the dialog chose a program, so tests can check that nothing was chosen.
    int chosen_ = 0;
};

// The tool type names are padded with spaces to 16 characters ("T3" becomes "T3" plus 14 spaces),
// and program 7's impossible date (month 13, day 40) leaves its date cell empty.
TEST_F(ProgramList, ShowsNumbersToolTypesAndDatesWithAnInvalidDateEmpty) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(Run(5,
                  [&](TCProgR& d) {
                      rows = Rows(d);
                      // BitBtn4 ends the list with kCancel.
                      d.BitBtn4->Click();
                  }),
              TCProgR::kCancel);
    TDateTime first = 0, last = 0;
    ASSERT_TRUE(TryEncodeDateTime(2026, 3, 4, 7, 8, 0, first));
    ASSERT_TRUE(TryEncodeDateTime(2025, 12, 31, 23, 59, 0, last));
    const std::vector<std::vector<std::string>> expected = {
        {"02", "SP-50KN-A       ", FormatDateTime("ddddd hh:nn", first)},
        {"07", "PRESS 16 CHARS!!", ""},
        {"31", "T3              ", FormatDateTime("ddddd hh:nn", last)},
    };
    EXPECT_EQ(rows, expected);
    // Checks that the formatted text really holds the hours and minutes, whatever short date
    // format "ddddd" gives.
    EXPECT_NE(expected[0][2].find("07:08"), std::string::npos);
}

TEST_F(ProgramList, AnEmptySpindleShowsAnEmptyListWithoutAMessage) {
    // Starts at 99 so that a result of 0 proves `act` ran and read an empty list.
    size_t count = 99;
    Run(6, [&](TCProgR& d) {
        count = Rows(d).size();
        d.BitBtn4->Click();
    });
    EXPECT_EQ(count, 0u);
}

// A spindle that does not answer warns while the list fills, so the box is queued through onShow
// rather than `boxes`.
TEST_F(ProgramList, ASilentSpindleWarnsAndTheButtonsDoNothing) {
    emulator_.SilenceSpindle(5);
    size_t count = 99;
    Run(
        5,
        [&](TCProgR& d) {
            count = Rows(d).size();
            // With no row selected, Receive must neither choose a program nor close the dialog.
            d.BitBtn1->Click(); // no row: nothing
            d.BitBtn3->Click();
            // Check with no row selected leaves ModalResult at 0, so the dialog stays open until
            // BitBtn4.
            EXPECT_EQ(d.ModalResult(), 0);
            d.BitBtn4->Click();
        },
        {}, [](GTestSeam& s) { s.Box(IDOK, "Communication with the spindle failed"); });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(chosen_, 0);
}

TEST_F(ProgramList, ReceiveDoubleClickAndCheckChooseTheSelectedProgram) {
    struct Case {
        const char* what;
        int row;
        int program;
        int result;
    } cases[] = {{"Receive", 1, 7, TCProgR::kReceive},
                 {"double click", 2, 31, TCProgR::kReceive},
                 {"Check", 0, 2, TCProgR::kCompare}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        chosen_ = 0;
        // Copied into a std::string so that the comparisons below compare text and not pointers.
        const std::string what = k.what;
        EXPECT_EQ(Run(5,
                      [&](TCProgR& d) {
                          Select(d, k.row);
                          if (what == "Receive")
                              d.BitBtn1->Click();
                          else if (what == "Check")
                              d.BitBtn3->Click();
                          else
                              d.ListViewDblClick(d.ListView);
                      }),
                  k.result);
        EXPECT_EQ(chosen_, k.program);
    }
}

// Deleting row 1 (program 7) writes 0 to its flag word, kFlags + 7 - 1 = kFlags + 6, while program
// 2's flag at kFlags + 1 stays 1.
TEST_F(ProgramList, DeleteClearsTheFlagRefillsTheListAndIsLogged) {
    std::vector<std::vector<std::string>> rows;
    emulator_.ClearLog();
    Run(
        5,
        [&](TCProgR& d) {
            Select(d, 1);
            d.BitBtn2->Click();
            // Read after the delete, so the list has already been refilled without program 7.
            rows = Rows(d);
            d.BitBtn4->Click();
        },
        [](GTestSeam& s) { s.Box(IDYES, "Delete").Box(IDOK, "completed"); });
    EXPECT_EQ(emulator_.Get(5, 'R', kFlags + 6), 0);
    EXPECT_EQ(emulator_.Get(5, 'R', kFlags + 1), 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "02");
    EXPECT_EQ(rows[1][0], "31");
    // The block stays: only the flag was written.
    EXPECT_EQ(emulator_.Get(5, 'R', BlockOf(7)), 1);
    // Every write goes to that one flag address, so the delete never touches a block word.
    for (const auto& w : Writes())
        EXPECT_EQ(w.address, kFlags + 6);
    // One "Clear" history line, carrying the window name "Receive/Del" and spindle "05".
    EXPECT_EQ(HistoryLines("\"Clear\""), 1);
    EXPECT_NE(History().find("\"Receive/Del\",\"05\""), std::string::npos);
}

TEST_F(ProgramList, DeleteAnsweredNoOrFailingKeepsTheRows) {
    std::vector<std::vector<std::string>> rows;
    Run(
        5,
        [&](TCProgR& d) {
            Select(d, 0);
            d.BitBtn2->Click(); // No
            // The fault is armed after the first click, which was answered No, so only the second
            // delete (row 0, program 2 at kFlags + 1) loses its write.
            emulator_.FaultWritesTo('R', kFlags + 1, emu::Fault::NoAnswer);
            d.BitBtn2->Click(); // Yes, and the write is lost
            rows = Rows(d);
            d.BitBtn4->Click();
        },
        [](GTestSeam& s) {
            s.Box(IDNO, "Delete").Box(IDYES, "Delete").Box(IDOK, "Communication with the spindle");
        });
    // Both a refused delete and a failed delete leave all three rows and program 2's flag in
    // place.
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(emulator_.Get(5, 'R', kFlags + 1), 1);
    // The failed write is still recorded in the history, while the refused one is not.
    EXPECT_EQ(HistoryLines("\"Clear\""), 1); // the attempt
}

TEST_F(ProgramList, ADeleteOnAControllerOfAnotherTypeWritesNothing) {
    // With an unsupported version the delete is confirmed but then stopped: no "completed" box is
    // queued, no write is made, and exactly one link warning, code 137, is recorded.
    emulator_.SetVersion(5, 1); // not a supported controller
    emulator_.ClearLog();
    Run(
        5,
        [&](TCProgR& d) {
            Select(d, 0);
            d.BitBtn2->Click();
            d.BitBtn4->Click();
        },
        [](GTestSeam& s) { s.Box(IDYES, "Delete"); });
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(linkWarnings_, std::vector<int>{137});
}

// The backup view builds its list from a BackupImage in memory instead of from a spindle.
TEST_F(ProgramList, TheBackupViewListsTheImageAndShowsOnlyOkAndCancel) {
    auto image = std::make_unique<BackupImage>();
    // The image is zeroed so only the flags, names and date written below are set.
    std::memset(image.get(), 0, sizeof *image);
    auto put = [&](uint32_t at, const Words& w) {
        std::copy(w.begin(), w.end(), image->Words + at);
    };
    for (int p : {4, 30}) {
        // Flags are indexed from 0, so programs 4 and 30 use kFlags + 3 and kFlags + 29.
        image->Words[kFlags + p - 1] = 1;
        put(BlockOf(p) + 1024, NameWords(p == 4 ? "BK-1" : "BK-30"));
    }
    // Dates take two words per program, so program 4 uses kDates + 2 * (4 - 1) = kDates + 6;
    // program 30 gets no date and shows an empty cell.
    put(kDates + 2 * 3, DateWords(2024, 2, 29, 12, 30, 0));
    int chosen = 0;
    std::vector<std::vector<std::string>> rows;
    bool receive = true, del = true, ok = false, cancel = false;
    std::string okCaption;
    GTestSeam seam;
    // Queued before the dialog is created; it reads the rows and button states, then double-clicks
    // row 1 (program 30).
    seam.Modal([&](TForm& f) {
        auto& d = dynamic_cast<TCProgR&>(f);
        rows = Rows(d);
        receive = d.BitBtn1->Visible();
        del = d.BitBtn2->Visible();
        ok = d.BitBtn3->Visible();
        cancel = d.BitBtn4->Visible();
        okCaption = d.BitBtn3->Caption();
        Select(d, 1);
        d.ListViewDblClick(d.ListView);
    });
    // The image is still owned by the test and outlives the dialog, which is freed before `image`
    // goes out of scope.
    TCProgR* d = TCProgR::CreateBackupView(image.get(), &chosen, nullptr);
    EXPECT_EQ(d->Tag, TCProgR::kBackupViewTag);
    // The log is cleared just before showing, so the empty log checked on the last line covers
    // everything the view did.
    emulator_.ClearLog();
    EXPECT_EQ(d->ShowModal(), TCProgR::kReceive);
    d->Free();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(chosen, 30);
    EXPECT_FALSE(receive);
    EXPECT_FALSE(del);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(cancel);
    // Receive and Delete are hidden, and BitBtn3, which is Check in the spindle list, is captioned
    // "OK" here.
    EXPECT_EQ(okCaption, "OK");
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 2, 29, 12, 30, 0, date));
    const std::vector<std::vector<std::string>> expected = {
        {"04", "BK-1            ", FormatDateTime("ddddd hh:nn", date)},
        {"30", "BK-30           ", ""}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(emulator_.LogSize(), 0u); // nothing asked of the controller
}

// --- "Program clear" -----------------------------------------------------------

class ProgramClear : public ProgramTransferTest {
protected:
    // Spindle 9 gets programs 1, 16 and 31, so both the flags and several blocks have something to
    // clear.
    void SetUp() override {
        ProgramTransferTest::SetUp();
        for (int p : {1, 16, 31})
            StoreProgram(9, p, "SP", DateWords(2026, 1, 2, 3, 4, 5));
    }
    // Frees a window that is still open, so the next test starts with CProgClear unset.
    void TearDown() override {
        if (CProgClear)
            CProgClear->Free();
        ProgramTransferTest::TearDown();
    }
    TCProgClear* Open(int spindle) {
        auto* w = new TCProgClear(nullptr);
        CProgClear = w;
        // The spindle choice is 0-based: spindle 9 is item 8.
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    // Boxes are queued before the click because BitBtn1 asks and reports during the click itself.
    void Clear(TCProgClear* w, const std::function<void(GTestSeam&)>& boxes) {
        GTestSeam seam;
        boxes(seam);
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    // True only when all kProgramCount flags and every program block of the spindle are zero.
    bool AllZero(int spindle) {
        if (Mem(spindle, 'R', kFlags, kProgramCount) != Words(kProgramCount, 0))
            return false;
        for (int p = 1; p <= kProgramCount; ++p)
            if (Mem(spindle, 'R', BlockOf(p), kBlockWords) != Words(kBlockWords, 0))
                return false;
        return true;
    }
};

// Answering No sends nothing at all, not even the link check, and writes no history line.
TEST_F(ProgramClear, NoSendsNothing) {
    TCProgClear* w = Open(9);
    emulator_.ClearLog();
    Clear(w, [](GTestSeam& s) { s.Box(IDNO, "Clear the data"); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("\"Clear\""), 0);
}

TEST_F(ProgramClear, YesZeroesEveryFlagAndBlockAndIsLogged) {
    TCProgClear* w = Open(9);
    Clear(w, [](GTestSeam& s) { s.Box(IDYES, "Clear the data").Box(IDOK, "completed"); });
    EXPECT_TRUE(AllZero(9));
    EXPECT_EQ(HistoryLines("\"Clear\""), 1);
    EXPECT_NE(History().find("\"Program clear\",\"09\""), std::string::npos);
    // Flags first, then the blocks in order.
    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    // The first write goes to kFlags, so the flags are cleared before any block.
    EXPECT_EQ(writes[0].address, kFlags);
    EXPECT_EQ(writes.back().spindle, 9);
}

TEST_F(ProgramClear, ASilentSpindleGetsNoWrite) {
    TCProgClear* w = Open(9);
    emulator_.SilenceSpindle(9);
    emulator_.ClearLog();
    // Only the confirmation is queued: the silent spindle is reported as link warning 6 and no
    // box.
    Clear(w, [](GTestSeam& s) { s.Box(IDYES, "Clear the data"); });
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(linkWarnings_, std::vector<int>{6});
    // Program 1's flag is still 1, so a refused clear leaves the data as it was.
    EXPECT_EQ(Mem(9, 'R', kFlags, 1), Words{1});
}

TEST_F(ProgramClear, AFailurePartWayWarnsAndLeavesTheFlagsCleared) {
    TCProgClear* w = Open(9);
    // The link check, the flags and program 1's three frames pass.
    emulator_.SilenceSpindle(9, 5);
    Clear(w, [](GTestSeam& s) {
        s.Box(IDYES, "Clear the data").Box(IDOK, "Communication with the spindle failed");
    });
    // Lets the spindle answer again so that Mem can read back what was written.
    emulator_.SilenceSpindle(9, -1);
    // All flags and program 1's block were cleared before the failure, while program 16's block
    // still holds its first word.
    EXPECT_EQ(Mem(9, 'R', kFlags, kProgramCount), Words(kProgramCount, 0));
    EXPECT_EQ(Mem(9, 'R', BlockOf(1), kBlockWords), Words(kBlockWords, 0));
    EXPECT_EQ(Mem(9, 'R', BlockOf(16), 1), Words{1});
    EXPECT_EQ(HistoryLines("\"Clear\""), 1);
}

TEST_F(ProgramClear, TheSpindleChoiceIsKeptAndTheMenuOpensTheWindow) {
    // A saved SpindleIndex of 40 is outside the list, so the window falls back to item 0.
    WritePrivateProfileString("CProgClear", "SpindleIndex", "40", FormsFile());
    // Clears the dispatcher and registers again so that the command opens the programs window
    // created here, and clears it again at the end so no other test sees this registration.
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::DebugProgramClear, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CProgClear, nullptr);
    EXPECT_EQ(CProgClear->Sp->ItemIndex(), 0); // out of range
    CProgClear->Sp->SetItemIndex(11);
    CProgClear->Close();
    // The close takes effect only once the messages are processed, and then CProgClear is reset to
    // null.
    Application->ProcessMessages();
    EXPECT_EQ(CProgClear, nullptr);
    MainDispatcher().Dispatch(cmd::DebugProgramClear, context, [](int) {});
    ASSERT_NE(CProgClear, nullptr);
    // Item 11 was saved on close and restored on reopening, and it is shown as spindle "12".
    EXPECT_EQ(CProgClear->Sp->Text(), "12");
    MainDispatcher().Clear();
}

} // namespace
