// The fieldbus monitor headless against the emulator: the two layouts, the
// four number forms, the log of changes and its paging, and the settings.
// The test ticks the timer by hand.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCAnybusMoni.h"
#include "maintenance/ZTQMasterCSemo.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/MonitorsFixture.h"

#include <string>

using namespace monitors_test;

namespace {

// The monitor reads these controller areas for spindle 1. Word n of the input area is emulator
// word kInput + n, so kInput + 2 reaches the word shown at byte 4 and kOutput + 3 the output word
// shown at byte 6.
constexpr uint32_t kInput = 26;  // C000026
constexpr uint32_t kOutput = 70; // C000070
constexpr uint32_t kType = 22;   // R000022
// One hour in milliseconds. It is set as the timer's interval so that no tick fires on its own
// while a test runs.
constexpr int kHour = 3600 * 1000;
// The text the ASCII form shows where a byte is not shown as a letter, as the cases below expect
// for the bytes 0xFF and 0x00.
const std::string kDot = "\xEF\xBD\xA5";

class FieldbusMonitor : public MonitorsTest {
protected:
    // TearDown checks the global rather than a local window, because closing a window during a
    // test clears it, as the settings test expects.
    void TearDown() override {
        if (CAnybusMoni)
            CAnybusMoni->Free();
        MonitorsTest::TearDown();
    }
    TCAnybusMoni* Open() {
        // The window is stored in the global that TearDown frees and that the menu test reads.
        auto* w = new TCAnybusMoni(nullptr);
        CAnybusMoni = w;
        return w;
    }
    // Monitor pressed; the timer then waits for the test's ticks.
    TCAnybusMoni* OpenMonitoring() {
        TCAnybusMoni* w = Open();
        // Pressing Monitor starts the timer with its configured interval. The interval is then
        // pushed out so only the test's ticks read the emulator.
        ClickAsUser(w->SpeedButton1);
        EXPECT_TRUE(w->Timer1->Enabled());
        w->Timer1->SetInterval(kHour);
        return w;
    }
    // The controller words of spindle 1 (as the controller holds them,
    // before the accessor swaps the halves of 32-bit values).
    void SetWords(uint32_t area, const Words& words) { emulator_.SetWords(1, 'C', area, words); }
    // Type 0 gives the standard layout and type 1 the extended one, as the row counts in the
    // layout test show.
    void SetType(int type) { emulator_.Set(1, 'R', kType, W(type)); }
    // The timer handler is called directly, so each call is exactly one reading.
    void Tick(TCAnybusMoni* w) { w->Timer1Timer(w->Timer1); }
    // The word and byte cells of a byte address of the input area.
    static std::string WordCell(TCAnybusMoni* w, int area, int byte) {
        // Column 2 holds the word value and column 3 the byte value, under the headers "Value
        // WORD" and "Value BYTE".
        auto [g, row] = Locate(w, area, byte);
        return g->Cells(2, row);
    }
    static std::string ByteCell(TCAnybusMoni* w, int area, int byte) {
        auto [g, row] = Locate(w, area, byte);
        return g->Cells(3, row);
    }
    // Searches the area's three grids in order for the row whose byte-address column holds `byte`,
    // skipping the two header rows. If no row matches, it records a failure and returns row 0 of
    // the first input grid, so the caller still reads a cell.
    static std::pair<TStringGrid*, int> Locate(TCAnybusMoni* w, int area, int byte) {
        for (int i = 0; i < TCAnybusMoni::kGridsPerArea; ++i) {
            TStringGrid* g = w->Grid(area, i);
            for (int row = 2; row < g->RowCount(); ++row)
                if (g->Cells(1, row) == std::to_string(byte))
                    return {g, row};
        }
        ADD_FAILURE() << "no row for byte " << byte;
        return {w->StringGrid1_1, 0};
    }
};

TEST_F(FieldbusMonitor, LayoutsNumberTheBytesAcrossTheThreeGrids) {
    // Row counts include the two header rows. Type 0 has 4 byte rows in each of three grids, 12
    // bytes per area; type 1 has 8 + 8 + 24 = 40.
    const struct {
        int type;
        int rows[3];
    } cases[] = {{0, {6, 6, 6}}, {1, {10, 10, 26}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SetType(c.type);
        SetWords(kInput, Words(20, 0x0101));
        TCAnybusMoni* w = OpenMonitoring();
        Tick(w);
        for (int area = 0; area < 2; ++area) {
            // Byte numbers run on across the three grids of an area, and the word column shows
            // byte / 2: byte 9, for example, is word 4.
            int byte = 0;
            for (int i = 0; i < 3; ++i) {
                TStringGrid* g = w->Grid(area, i);
                ASSERT_EQ(g->RowCount(), c.rows[i]);
                EXPECT_EQ(g->Height(), g->GridHeight());
                EXPECT_EQ(g->RowItems(0),
                          (std::vector<std::string>{"Address", "Address", "Value", "Value"}));
                EXPECT_EQ(g->RowItems(1),
                          (std::vector<std::string>{"WORD", "BYTE", "WORD", "BYTE"}));
                for (int row = 2; row < g->RowCount(); ++row, ++byte) {
                    EXPECT_EQ(g->Cells(1, row), std::to_string(byte));
                    EXPECT_EQ(g->Cells(0, row), std::to_string(byte / 2));
                }
            }
            EXPECT_EQ(byte, c.type == 0 ? 12 : 40);
        }
        EXPECT_EQ(w->LowerWord, c.type == 0 ? 4 : 8);
        EXPECT_EQ(w->UpperWord, c.type == 0 ? 5 : 17);
        // The control part sits under the I/O information.
        EXPECT_GT(w->StringGrid1_2->Top(), w->StringGrid1_1->Top() + w->StringGrid1_1->Height());
        // Each case is freed before the next type is set, so each layout is built by a new window.
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(FieldbusMonitor, ValueTypesShowTheDataPartWordsAndBytes) {
    // Standard layout: words 4-5 form one 32-bit value, high word first, so
    // the controller's word 5 is shown as word 4.
    Words words(20, 0);
    words[2] = 0x1234;
    words[5] = 0x41FF;
    words[4] = 0x0041;
    SetType(0);
    SetWords(kInput, words);
    TCAnybusMoni* w = OpenMonitoring();
    Tick(w);
    EXPECT_EQ(WordCell(w, 0, 8), "41FF"); // HEX at the start
    // Traced for 0x41FF: as a word it is 16895 in both decimal forms, since it is positive. Its
    // low byte 0xFF is 255 unsigned and -1 signed, and its high byte 0x41 is 65 or "A". The other
    // word 0x0041 gives 65, and its high byte 0 shows as 0 or as the ASCII mark.
    const struct {
        int type;
        const char *word, *low, *high, *word5, *byte11;
    } cases[] = {
        {TCAnybusMoni::vtDecUnsigned, "16895", "255", "65", "65", "0"},
        {TCAnybusMoni::vtDec, "16895", "-1", "65", "65", "0"},
        {TCAnybusMoni::vtHex, "41FF", "FF", "41", "41", "0"},
        {TCAnybusMoni::vtAscii, "A\xEF\xBD\xA5", "\xEF\xBD\xA5", "A",
         "\xEF\xBD\xA5"
         "A",
         "\xEF\xBD\xA5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Setting the item index alone redraws the cells from the last reading; no tick is needed.
        w->RadioGroup1_ValueType->SetItemIndex(c.type);
        EXPECT_EQ(WordCell(w, 0, 8), c.word);
        EXPECT_EQ(WordCell(w, 0, 9), c.word); // the word spans both byte rows
        EXPECT_EQ(ByteCell(w, 0, 8), c.low);
        EXPECT_EQ(ByteCell(w, 0, 9), c.high);
        EXPECT_EQ(WordCell(w, 0, 10), c.word5);
        EXPECT_EQ(ByteCell(w, 0, 11), c.byte11);
        // The control part stays in HEX.
        EXPECT_EQ(WordCell(w, 0, 4), "1234");
        EXPECT_EQ(ByteCell(w, 0, 4), "34");
        // The output area keeps its own type.
        EXPECT_EQ(WordCell(w, 1, 8), "0");
    }
}

TEST_F(FieldbusMonitor, ExtendedWordsEighteenAndNineteenStayHex) {
    Words words(20, 0);
    words[4] = 0x0001;
    words[18] = 0x0041;
    words[19] = W(0xFFFF);
    words[17] = 0x0042; // shown as word 16 (the halves are swapped)
    SetType(1);
    SetWords(kInput, words);
    TCAnybusMoni* w = OpenMonitoring();
    Tick(w);
    // Every index 0 to 3 of the input value type leaves words 18 and 19 (bytes 36 to 39) in hex:
    // 0x41 stays "41", and 0xFFFF stays "FFFF" with low byte "FF".
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        w->RadioGroup1_ValueType->SetItemIndex(type);
        EXPECT_EQ(WordCell(w, 0, 36), "41");
        EXPECT_EQ(ByteCell(w, 0, 36), "41");
        EXPECT_EQ(ByteCell(w, 0, 37), "0");
        EXPECT_EQ(WordCell(w, 0, 38), "FFFF");
        EXPECT_EQ(ByteCell(w, 0, 39), "FF");
    }
    // Word 16 lies in the data part and follows the type: 0x0042 is the ASCII mark plus "B" (high
    // byte first), or 66 in decimal.
    w->RadioGroup1_ValueType->SetItemIndex(TCAnybusMoni::vtAscii);
    EXPECT_EQ(WordCell(w, 0, 32), kDot + "B");
    w->RadioGroup1_ValueType->SetItemIndex(TCAnybusMoni::vtDec);
    EXPECT_EQ(WordCell(w, 0, 32), "66");
}

TEST_F(FieldbusMonitor, TheLogKeepsElevenChangesAndPagesStopAtItsEnds) {
    SetType(0);
    TCAnybusMoni* w = OpenMonitoring();
    EXPECT_FALSE(w->SNo->Enabled());
    // Each tick changes input word 2 and output word 3, so each of the twelve readings is a logged
    // change. The live view follows, showing i in hex, so 12 shows as "C".
    for (int i = 1; i <= 12; ++i) {
        emulator_.Set(1, 'C', kInput + 2, W(i));
        emulator_.Set(1, 'C', kOutput + 3, W(0x100 * i));
        Tick(w);
        EXPECT_EQ(WordCell(w, 0, 4), Format("%X", i));
    }
    EXPECT_EQ(w->Panel_Logging->Caption(), "Monitor");
    // SpeedButton3 pages back into the log and stops at page 10. Page n shows change 12 - n, so
    // page 10 is change 2 and page 9 is change 3; change 1 has fallen out.
    for (int i = 1; i <= 12; ++i)
        ClickAsUser(w->SpeedButton3);
    EXPECT_EQ(w->PageNo, 10);
    EXPECT_EQ(w->Panel_Logging->Caption(), "10 Page");
    // Change 1 is gone: page 10 is change 2.
    EXPECT_EQ(WordCell(w, 0, 4), "2");
    EXPECT_EQ(WordCell(w, 1, 6), "200");
    // SpeedButton2 pages toward the newest reading. At page 0 the caption returns to "Monitor" and
    // change 12 shows again.
    ClickAsUser(w->SpeedButton2);
    EXPECT_EQ(w->Panel_Logging->Caption(), "9 Page");
    EXPECT_EQ(WordCell(w, 0, 4), "3");
    for (int i = 1; i <= 12; ++i)
        ClickAsUser(w->SpeedButton2);
    EXPECT_EQ(w->PageNo, 0);
    EXPECT_EQ(w->Panel_Logging->Caption(), "Monitor");
    EXPECT_EQ(WordCell(w, 0, 4), "C");

    // A change of the input to all zeros is neither logged nor shown; the
    // output's change is.
    emulator_.Set(1, 'C', kInput + 2, 0);
    emulator_.Set(1, 'C', kOutput + 3, 0x0D00);
    Tick(w);
    EXPECT_EQ(WordCell(w, 0, 4), "C");
    EXPECT_EQ(WordCell(w, 1, 6), "D00");
    // Log is indexed by entry, then by area, and each area shifts on its own. The input's entry 1
    // still holds change 11, while the output pushed 0xD00 in front, so its entry 1 is now change
    // 12's 0xC00.
    EXPECT_EQ(w->Log[1][0].Words[2], 11);
    EXPECT_EQ(w->Log[1][1].Words[3], 0xC00);

    // Monitor released: the spindle can be changed again.
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_TRUE(w->SNo->Enabled());
}

TEST_F(FieldbusMonitor, AnUnchangedFirstReadingStaysShownWhenTheValueTypeChanges) {
    SetType(0);
    // Only the I/O information differs from zero; the compared words do not.
    emulator_.Set(1, 'C', kInput + 1, 0x12);
    TCAnybusMoni* w = OpenMonitoring();
    Tick(w);
    EXPECT_EQ(WordCell(w, 0, 0), "12");
    // Switching the type redraws from the first reading, which must stay shown even though it was
    // never logged as a change.
    w->RadioGroup1_ValueType->SetItemIndex(TCAnybusMoni::vtDec);
    EXPECT_EQ(WordCell(w, 0, 0), "12");
    EXPECT_EQ(WordCell(w, 0, 8), "0");
    EXPECT_EQ(w->Panel_Logging->Caption(), "Monitor");
}

TEST_F(FieldbusMonitor, AFailingFirstTickClearsTheGridsAndTheLog) {
    SetType(0);
    emulator_.Set(1, 'C', kInput + 2, 7);
    TCAnybusMoni* w = OpenMonitoring();
    Tick(w);
    ASSERT_EQ(WordCell(w, 0, 4), "7");
    // A later failure leaves everything.
    emulator_.SilenceSpindle(1);
    Tick(w);
    EXPECT_EQ(WordCell(w, 0, 4), "7");
    EXPECT_TRUE(w->Timer1->Enabled());
    // A new run that fails at once.
    ClickAsUser(w->SpeedButton1);
    ClickAsUser(w->SpeedButton1);
    w->Timer1->SetInterval(kHour);
    EXPECT_EQ(WordCell(w, 0, 4), "7"); // shown until the next tick
    // The new run's first tick fails, which empties every value cell of both areas and zeroes the
    // newest log entry.
    Tick(w);
    for (int area = 0; area < 2; ++area)
        for (int i = 0; i < 3; ++i)
            for (int row = 2; row < w->Grid(area, i)->RowCount(); ++row) {
                EXPECT_EQ(w->Grid(area, i)->Cells(2, row), "");
                EXPECT_EQ(w->Grid(area, i)->Cells(3, row), "");
            }
    EXPECT_EQ(w->Log[0][0].Words[2], 0);
    EXPECT_EQ(w->Timer1->Tag, 1);
}

TEST_F(FieldbusMonitor, SettingsAreBoundedAndKept) {
    const struct {
        const char* spindle;
        const char* interval;
        int spindleIndex;
        int ms;
    } cases[] = {
        {"4", "3", 4, 600}, {"40", "9", 0, 100}, {"-1", "x", 0, 100}, {"31", "5", 31, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spindle);
        {
            TIniFile ini(FormsFile());
            ini.WriteString("CAnybusMoni", "SNoItemIndex", c.spindle);
            ini.WriteString("CAnybusMoni", "Interval_Index", c.interval);
        }
        TCAnybusMoni* w = Open();
        EXPECT_EQ(w->SNo->ItemIndex(), c.spindleIndex);
        EXPECT_EQ(w->Timer1->Interval(), c.ms);
        EXPECT_EQ(w->PageControl->ActivePage(), w->TabSheet1);
        EXPECT_EQ(w->RadioGroup2_ValueType->ItemIndex(), TCAnybusMoni::vtHex);
        // Once messages are processed, closing clears the global and writes back the bounded
        // spindle index, so "40" is stored as 0.
        w->Close();
        Application->ProcessMessages();
        EXPECT_FALSE(CAnybusMoni);
        TIniFile ini(FormsFile());
        EXPECT_EQ(ini.ReadInteger("CAnybusMoni", "SNoItemIndex", -1), c.spindleIndex);
    }
}

TEST_F(FieldbusMonitor, TheMonitorMenuOpensBothMonitors) {
    // The dispatcher is cleared before and after the test so registrations do not carry over to
    // other tests.
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorAnybus, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CAnybusMoni, nullptr);
    EXPECT_EQ(CAnybusMoni->Caption(), "Anybus monitor");
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorSerial, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CSemo, nullptr);
    EXPECT_EQ(CSemo->Caption(), "Serial monitor");
    // A second dispatch for a window that is already open brings it to the front instead of
    // creating another.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorSerial, context, [](int) {}),
              DispatchOutcome::BroughtToFront);
    CSemo->Free();
    MainDispatcher().Clear();
}

} // namespace
