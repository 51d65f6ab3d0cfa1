// "Alarm history" headless through the dialog seam against the emulator: the
// walk through the controller's alarm ring, the texts of the list, the CSV
// export and the clear.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCAlar.h"
#include "platform/Convert.h"
#include "platform/Locale.h"
#include "platform/Strings.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <utility>

using namespace monitors_test;

namespace {

// Base address of the alarm ring in area R; SeedRing clears 600 words from here and places slot k
// at six words per slot, so slot 99 starts 594 words in.
constexpr uint32_t kRing = 500000;
// Address of the ring's write index, the word the walk in the window starts back from.
constexpr uint32_t kPointer = 47233;

// BCD of 0..99.
int Bcd(int v) {
    // Takes 0..99 only: 37 gives 3 * 16 + 7 = 0x37, and above 99 the high nibble would pass 9.
    return (v / 10) * 16 + v % 10;
}

// The three date words of a record: year and month, day and the hour byte,
// minute and second.
Words DateWords(int year, int month, int day, int hourByte, int minute, int second) {
    // The year is counted from 2000, so 2024 and July pack to 0x2407. The hour byte goes in as
    // given so tests can write any raw hour encoding.
    return {W(Bcd(year - 2000) << 8 | Bcd(month)), W(Bcd(day) << 8 | hourByte),
            W(Bcd(minute) << 8 | Bcd(second))};
}

// Six words per record: the code, the three date words, then the detail's high and low halves. The
// default date is 2024/07/15 at hour byte 0x09, 30:15.
Words Record(int code, int32_t detail, const Words& date = DateWords(2024, 7, 15, 0x09, 30, 15)) {
    // Unsigned so the shift splits a negative detail into its two's-complement halves: -70000 is
    // 0xFFFEEE90, giving 0xFFFE then 0xEE90.
    const auto d = static_cast<uint32_t>(detail);
    return {
        W(code), date[0], date[1], date[2], W(static_cast<int>(d >> 16)), W(static_cast<int>(d))};
}

// Fixes the short date format so expected dates read yyyy/mm/dd on any machine. The window is
// freed in TearDown unless a test has already closed it.
class AlarmHistory : public MonitorsTest {
protected:
    void SetUp() override {
        MonitorsTest::SetUp();
        SetShortDateFormatOverride("yyyy/mm/dd");
    }
    void TearDown() override {
        SetShortDateFormatOverride("");
        // CAlar is cleared when the window closes, so a test that closed it leaves nothing to free
        // here.
        if (CAlar)
            CAlar->Free();
        MonitorsTest::TearDown();
    }
    // The spindle list is zero-based, so spindle 1 is item 0 and shows as "01".
    TCAlar* Open(int spindle) {
        auto* w = new TCAlar(nullptr);
        CAlar = w;
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    // The ring of `spindle` emptied, then the pointer and the given slots.
    void SeedRing(int spindle, int pointer, const std::map<int, Words>& filled) {
        // Zeroes the whole ring first, so records seeded by an earlier case on the same spindle
        // cannot extend the walk of the next.
        emulator_.SetWords(spindle, 'R', kRing, Words(600, 0));
        for (const auto& [slot, record] : filled)
            emulator_.SetWords(spindle, 'R', kRing + 6 * static_cast<uint32_t>(slot), record);
        emulator_.Set(spindle, 'R', kPointer, W(pointer));
    }
    void Click(TBitBtn* b, std::initializer_list<std::pair<int, const char*>> boxes) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        b->Click();
        EXPECT_TRUE(seam.Done());
    }
    // The receive button; a receive that succeeds ends with a box holding "completed".
    void Receive(TCAlar* w) { Click(w->BitBtn2, {{IDOK, "completed"}}); }
    // A missing row yields "?" in every column, so a short list fails the comparison instead of
    // dereferencing null.
    static std::vector<std::string> Row(TCAlar* w, int i) {
        std::vector<std::string> out;
        const TListItem* item = w->ListView->Items()->Item(i);
        for (int c = 0; c < TCAlar::kColumns; ++c)
            out.push_back(item ? item->ColumnText(c) : "?");
        return out;
    }
    // Column 1 is read as a number, and text that is not one turns into -1.
    static std::vector<int> Codes(TCAlar* w) {
        std::vector<int> out;
        for (int i = 0; i < w->ListView->Items()->Count(); ++i)
            out.push_back(StrToIntDef(w->ListView->Items()->Item(i)->ColumnText(1), -1));
        return out;
    }
};

// Slot k carries the code k + 1, so the codes tell the order of the walk.
std::map<int, Words> Slots(std::initializer_list<int> filled) {
    std::map<int, Words> out;
    for (int k : filled)
        out[k] = Record(k + 1, 0);
    return out;
}

// The codes expected, in the order the caller lists the slots, which is the order of the walk.
std::vector<int> CodesOfSlots(std::initializer_list<int> filled) {
    std::vector<int> out;
    for (int k : filled)
        out.push_back(k + 1);
    return out;
}

TEST_F(AlarmHistory, TheWalkRunsBackFromTheWriteIndexAndEndsAtTheFirstEmptySlot) {
    std::map<int, Words> all;
    std::vector<int> from37;
    for (int k = 0; k < 100; ++k)
        all[k] = Record(k + 1, 0);
    // With index 37 the walk reads slot 36 down to 0, then wraps to 99 down to 37: codes 37..1
    // then 100..38, all 100 slots once.
    for (int k = 36; k >= 0; --k)
        from37.push_back(k + 1);
    for (int k = 99; k >= 37; --k)
        from37.push_back(k + 1);
    std::map<int, Words> codeZero = Slots({9, 8, 6, 5, 4});
    codeZero[7] = Record(0, 0);
    std::map<int, Words> dateZero = Slots({9, 8, 6, 5, 4});
    // Year and month word 0 with day, hour, minute and second still set, so only the zero year and
    // month can end the walk.
    dateZero[7] = Record(8, 0, {0, 0x1509, 0x3015});
    std::map<int, Words> beforeEmpty = Slots({0, 1, 2, 3, 5, 6, 7});
    const struct Case {
        const char* name;
        int pointer;
        std::map<int, Words> filled;
        std::vector<int> codes;
    } cases[] = {
        {"index 0: newest is slot 99", 0, Slots({97, 98, 99, 1}), CodesOfSlots({99, 98, 97})},
        {"a negative index starts at 99 too", -1, Slots({99, 98}), CodesOfSlots({99, 98})},
        {"an index beyond the ring reads as 0", 300, Slots({99}), CodesOfSlots({99})},
        {"index 37 with every slot filled", 37, all, from37},
        {"the slot before the index empty", 5, beforeEmpty, {}},
        {"code 0 ends the list", 10, codeZero, CodesOfSlots({9, 8})},
        {"month and year 0 end the list", 10, dateZero, CodesOfSlots({9, 8})},
    };
    // One window serves every case, so each receive must replace the list rather than add to it.
    TCAlar* w = Open(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRing(3, c.pointer, c.filled);
        Receive(w);
        EXPECT_EQ(Codes(w), c.codes);
    }
}

TEST_F(AlarmHistory, HoursComeInTwelveHourFormAndAnInvalidDateLeavesTheDateEmpty) {
    // Index 6, so the list runs from slot 5 back to slot 0. The hour bytes show 0x20 marking the
    // afternoon and 12 reading as 0: 0x31 gives 23, 0x12 gives 00, 0x32 gives 12, 0x01 gives 01
    // and 0x21 gives 13.
    SeedRing(2, 6,
             {{0, Record(1, 0, DateWords(2024, 7, 15, 0x21, 30, 15))},
              {1, Record(2, 0, DateWords(2024, 7, 15, 0x01, 30, 15))},
              {2, Record(3, 0, {W(0x2413), 0x1509, 0x3015})}, // month 13
              {3, Record(4, 0, DateWords(2024, 7, 15, 0x32, 30, 15))},
              {4, Record(5, 0, DateWords(2024, 7, 15, 0x12, 30, 15))},
              {5, Record(6, 0, DateWords(2023, 12, 31, 0x31, 59, 58))}});
    TCAlar* w = Open(2);
    Receive(w);
    const std::vector<std::string> dates = {"2023/12/31 23:59:58", "2024/07/15 00:30:15",
                                            "2024/07/15 12:30:15", "",
                                            "2024/07/15 01:30:15", "2024/07/15 13:30:15"};
    ASSERT_EQ(w->ListView->Items()->Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Row(w, i)[0], dates[static_cast<size_t>(i)]) << i;
    // Row 3 is slot 2, whose month 13 empties the date column without dropping the alarm.
    EXPECT_EQ(Row(w, 3)[1], "003"); // the invalid date's alarm is still listed
}

TEST_F(AlarmHistory, CodesAndDetailsGetTheirTexts) {
    // The detail shows in hex for code 38 (0x1A gives "1A") and in decimal otherwise. A detail of
    // 0 leaves both detail columns empty.
    const struct Case {
        int code;
        int32_t detail;
        std::vector<std::string> columns; // code, application text, detail, driver text
    } cases[] = {
        {6, 0, {"006", "Program not registered", "", ""}},
        {14, 0, {"014", "Step execution error", "", ""}},
        {38, 0, {"038", "Servo amplifier alarm", "", ""}},
        {38, 0x1A, {"038", "Servo amplifier alarm", "1A", "Motor combination error"}},
        {38, 0x8E, {"038", "Servo amplifier alarm", "8E", "Serial communication error"}},
        {6, 3, {"006", "Program not registered", "3", "Error Prg No.:03"}},
        {14, 12, {"014", "Step execution error", "12", "Error Step No.:12"}},
        {26, 2, {"026", "Encoder error", "2", "Driver over current"}},
        {26, -70000, {"026", "Encoder error", "-70000", "Unknown driver error"}},
        {40000, 0, {"40000", "Unknown alarm", "", ""}},
    };
    std::map<int, Words> filled;
    int slot = 0;
    for (const Case& c : cases)
        filled[slot++] = Record(c.code, c.detail);
    // The index equals the number of cases (10), so the walk starts at slot 9 and meets the cases
    // last to first.
    SeedRing(1, slot, filled); // the last case is the newest
    TCAlar* w = Open(1);
    Receive(w);
    ASSERT_EQ(w->ListView->Items()->Count(), slot);
    for (int i = 0; i < slot; ++i) {
        // Row i holds case slot - 1 - i: row 0 is the code 40000 case, and row 9 is the first
        // case.
        const Case& c = cases[slot - 1 - i];
        SCOPED_TRACE(c.code);
        const std::vector<std::string> row = Row(w, i);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.end()), c.columns);
    }
}

TEST_F(AlarmHistory, AFailedReadWarnsAndKeepsTheList) {
    SeedRing(4, 2, Slots({0, 1}));
    TCAlar* w = Open(4);
    Receive(w);
    ASSERT_EQ(w->ListView->Items()->Count(), 2);
    SeedRing(4, 3, Slots({0, 1, 2}));
    // Reads go unanswered from here until ClearFaults, so the second receive fails. The list keeps
    // codes 2 and 1 and never shows the third record seeded.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Click(w->BitBtn2, {{IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(Codes(w), CodesOfSlots({1, 0}));
}

class AlarmCsv : public AlarmHistory {
protected:
    // Exports to `path` through the save dialog; `boxes` answer what follows.
    void Export(TCAlar* w, const std::string& path,
                std::initializer_list<std::pair<int, const char*>> boxes = {}) {
        GTestSeam seam;
        // Answers the save dialog with `path`.
        seam.File(path);
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    // Splits on CRLF and expects the text to end with one; anything after the last CRLF is
    // reported and left out.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos;
             from = at + 2, at = text.find("\r\n", from))
            out.push_back(text.substr(from, at - from));
        EXPECT_EQ(from, text.size()) << "text after the last line end";
        return out;
    }
    const std::string header_ =
        "\"Date\",\"Code\",\"Application alarm message\",\"Code\",\"Driver alarm message\"";
};

TEST_F(AlarmCsv, AnEmptyListGivesTheHeaderAlone) {
    TCAlar* w = Open(1);
    Export(w, Path("empty.csv"));
    EXPECT_EQ(ReadText("empty.csv"), header_ + "\r\n");
}

// The error code file is replaced: code 7's text holds quotes and a comma, and unknown codes fall
// back to "?" and "Unknown". A comma decimal separator shows the field separator stays a comma.
TEST_F(AlarmCsv, EveryFieldIsQuotedWithInnerQuotesDoubledAndACommaWhateverTheLocale) {
    folder_.Write("ErrorCode.gls", "[Application]\r\n7=Door \"B\", open\r\ndefault=?\r\n"
                                   "[Driver]\r\ndefault=Unknown\r\n");
    SeedRing(1, 2, {{0, Record(7, 5, DateWords(2024, 7, 15, 0x21, 30, 15))}, {1, Record(9, 0)}});
    SetDecimalSeparatorOverride(',');
    TCAlar* w = Open(1);
    Receive(w);
    Export(w, Path("alarms.csv"));
    // Reset before the asserts, since a failing ASSERT returns early and would leave the separator
    // set for later tests.
    SetDecimalSeparatorOverride(0);
    const std::vector<std::string> lines = Lines(ReadText("alarms.csv"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], header_);
    EXPECT_EQ(lines[1], "\"2024/07/15 09:30:15\",\"009\",\"?\",\"\",\"\"");
    // Slot 0 is the older record, so it is the last line. Hour byte 0x21 reads as 13, and detail 5
    // has no driver text, so "Unknown" appears.
    EXPECT_EQ(lines[2],
              "\"2024/07/15 13:30:15\",\"007\",\"Door \"\"B\"\", open\",\"5\",\"Unknown\"");
    // Splitting the line back gives the original texts, showing that the doubled quotes
    // round-trip.
    EXPECT_EQ(SplitCommaText(lines[2]),
              (std::vector<std::string>{"2024/07/15 13:30:15", "007", "Door \"B\", open", "5",
                                        "Unknown"}));
}

TEST_F(AlarmCsv, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    folder_.Write("old.csv", "old");
    TCAlar* w = Open(1);
    {
        // Refused: the dialog comes back and is cancelled.
        GTestSeam seam;
        // The file name, a refusal of the overwrite, then an empty name that cancels the dialog
        // when it returns.
        seam.File(Path("old.csv")).Box(IDNO, "already exists").File("");
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(ReadText("old.csv"), "old");
    Export(w, Path("old.csv"), {{IDYES, "already exists"}});
    EXPECT_EQ(ReadText("old.csv"), header_ + "\r\n");
}

TEST_F(AlarmCsv, AFileThatCannotBeWrittenIsReported) {
    TCAlar* w = Open(1);
    // The folder "missing" is never created, so the write fails with a box.
    Export(w, Path("missing/alarms.csv"), {{IDOK, "could not be read or written"}});
    EXPECT_FALSE(std::filesystem::exists(Path("missing/alarms.csv")));
}

// A disk that cannot take the list: one warning, the file already there
// stays as it was and no new or partial file appears.
TEST_F(AlarmCsv, AFullDiskLeavesTheFolderAsItWas) {
    SeedRing(1, 3, Slots({0, 1, 2}));
    folder_.Write("Export/old.csv", "old");
    TCAlar* w = Open(1);
    Receive(w);
    for (const std::string name : {"Export/old.csv", "Export/new.csv"}) {
        SCOPED_TRACE(name);
        const auto before = ndtest::FolderState(Path("Export"));
        {
            // Scoped so the limit ends before the folder is compared with its earlier state.
            const ndtest::FileSizeLimit full(40);
            if (name == "Export/old.csv")
                Export(w, Path(name),
                       {{IDYES, "already exists"}, {IDOK, "could not be read or written"}});
            else
                Export(w, Path(name), {{IDOK, "could not be read or written"}});
        }
        EXPECT_EQ(ndtest::FolderState(Path("Export")), before);
    }
}

TEST_F(AlarmHistory, ClearAsksThenZeroesTheRingAndLogsEveryAttempt) {
    SeedRing(5, 3, Slots({0, 1, 2}));
    // A second area the clear zeroes, seeded non-zero so its clearing can be seen.
    emulator_.SetWords(5, 'C', 140, {1, 2, 3, 4});
    TCAlar* w = Open(5);
    Receive(w);

    emulator_.ClearLog();
    // Refusing writes nothing, keeps the list and adds no history line.
    Click(w->BitBtn3, {{IDNO, "Clear the data"}});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(w->ListView->Items()->Count(), 3);
    EXPECT_EQ(Occurrences(History(), "Clear"), 0);

    // The index goes, then the failing second write stops the clear.
    emulator_.FaultWritesTo('C', 140, emu::Fault::NoAnswer);
    Click(w->BitBtn3, {{IDYES, "Clear the data"}, {IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(emulator_.Get(5, 'R', kPointer), 0);
    EXPECT_EQ(emulator_.Get(5, 'R', kRing), 1);
    EXPECT_EQ(w->ListView->Items()->Count(), 3);
    EXPECT_EQ(Occurrences(History(), "\"Alarm history\",\"05\",\"Clear\""), 1);

    // A clear that succeeds zeroes C140 and all 600 ring words and empties the list: two history
    // lines in total.
    Click(w->BitBtn3, {{IDYES, "Clear the data"}, {IDOK, "completed"}});
    EXPECT_EQ(emulator_.GetWords(5, 'C', 140, 4), Words(4, 0));
    EXPECT_EQ(emulator_.GetWords(5, 'R', kRing, 600), Words(600, 0));
    EXPECT_EQ(w->ListView->Items()->Count(), 0);
    EXPECT_EQ(Occurrences(History(), "\"Alarm history\",\"05\",\"Clear\""), 2);
}

TEST_F(AlarmHistory, ClearIsShownAtUserLevelOneOnly) {
    // Levels 0 and 2 hide the clear; only level 1 shows it.
    for (int level : {0, 1, 2}) {
        DBase->UserLevel = level;
        TCAlar* w = Open(1);
        EXPECT_EQ(w->BitBtn3->Visible(), level == 1) << level;
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(AlarmHistory, TheSpindleAndColumnWidthsAreKeptAndBadValuesFallBack) {
    TCAlar* w = Open(1);
    // Closing saves item 20 and the column width, and a new window shows them again as "21" and
    // 300.
    w->Sp->SetItemIndex(20);
    w->ListView->Columns()->Items(2)->SetWidth(300);
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CAlar, nullptr);
    w = new TCAlar(nullptr);
    CAlar = w;
    EXPECT_EQ(w->Sp->Text(), "21");
    EXPECT_EQ(w->ListView->Columns()->Items(2)->Width(), 300);
    w->Free();
    Application->ProcessMessages();

    // An item index of 32 falls back to "01", and a negative width falls back to 166.
    folder_.Write("Forms.gin", "[CAlar]\r\nSpindleIndex=32\r\nListViewColumnWidth2=-5\r\n");
    w = new TCAlar(nullptr);
    CAlar = w;
    EXPECT_EQ(w->Sp->Text(), "01");
    EXPECT_EQ(w->ListView->Columns()->Items(2)->Width(), 166);
}

TEST_F(AlarmHistory, TheMenuOpensOneWindow) {
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    // The first dispatch creates the window and the second finds it open. The dispatcher is
    // cleared before and after so registrations do not reach other tests.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MaintenanceAlarmHistory, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CAlar, nullptr);
    EXPECT_EQ(CAlar->Caption(), "Alarm history");
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MaintenanceAlarmHistory, context, [](int) {}),
              DispatchOutcome::BroughtToFront);
    MainDispatcher().Clear();
}

} // namespace
