// Programs, their dates and directory, value and judge tables, standard
// position and home, zones, collection forgetting, stroke range and the step
// trace against the emulator's memory.
#include "tests/core/access/AccessFixture.h"

#include "core/access/ControllerDate.h"

#include <cmath>
#include <cstring>

namespace {

using Words = std::vector<int16_t>;

// Program n (1-based) occupies a 1056-word block in area R from 700 + 1056*(n-1), so program 1
// starts at 700, program 2 at 1756 and program 31 at 32380.
constexpr uint32_t kProgramBase = 700;
constexpr uint32_t kProgramWords = 1056;
// The stored flag of program n is the single word kFlags + (n-1); program 31's flag is kFlags +
// 30.
constexpr uint32_t kFlags = 47068;

// Keeps the low 16 bits and reinterprets them as signed, so hex word patterns such as W(0x8005)
// fit into Words; W(0x8005) is -32763.
int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The two words of a 32-bit value, high word first.
Words Pair(int32_t v) {
    // Shifting as unsigned splits negative values into two's complement words; Pair(-550) is {-1,
    // -550} and Pair(1234) is {0, 1234}.
    return {W(static_cast<int>(static_cast<uint32_t>(v) >> 16)), W(v)};
}

// memcpy reinterprets the bits without breaking aliasing rules; ProgramStep carries non-zero-kind
// operands as float bits inside an int32 field.
float FloatOf(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int32_t BitsOf(float f) {
    int32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class ProgramAccessTest : public AccessTest {
protected:
    // Maps a 1-based program number to the first word of its block through kProgramBase and
    // kProgramWords.
    uint32_t ProgramAt(int n) {
        return kProgramBase + kProgramWords * static_cast<uint32_t>(n - 1);
    }
    // Counts valid logged frames to one area whose start address lies in the inclusive range
    // [first, last]; a frame that starts below first is not counted even if it reaches into the
    // range.
    size_t FramesAt(char area, uint32_t first, uint32_t last) {
        size_t n = 0;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.area == area && e.request.address >= first &&
                e.request.address <= last)
                ++n;
        return n;
    }
};

// --- programs --------------------------------------------------------------------

TEST_F(ProgramAccessTest, OperandsTravelByTheirKind) {
    // Each row pairs an operand kind with what the PC holds and what the controller word pair must
    // hold: kinds 0x60, 0x10, 0x20 and 0x30 give hundredths (12.34 to 1234), 0x40 and 0x50 keep
    // the whole part (7.9 to 7), and kind 0 passes the raw int32 through.
    struct Case {
        uint8_t kind;
        int32_t pc; // float bits for a non-zero kind
        int32_t controller;
    } cases[] = {
        {0x60, BitsOf(12.34f), 1234},   {0x40, BitsOf(12.34f), 12},     {0x10, BitsOf(-1.5f), -150},
        {0x20, BitsOf(999.99f), 99999}, {0x30, BitsOf(0.01f), 1},       {0x50, BitsOf(7.9f), 7},
        {0xB0, BitsOf(-3.0f), -3},      {0x00, 0x00012345, 0x00012345}, {0x00, -2, -2},
    };
    TWinComms& c = Comms();
    ProgramBlock block{};
    // Counts the filled steps, so step i carries cases[i] in both operands.
    int step = 0;
    for (const auto& k : cases) {
        // Each case once as operand 1 and once as operand 2.
        ProgramStep& s = block.Steps[step++];
        s.Tag = 1;
        s.Code = 7;
        s.Operand1 = k.pc;
        s.Operand1Kind = k.kind;
        s.Operand2 = k.pc;
        s.Operand2Kind = k.kind;
        s.Jump = 3;
    }
    std::strcpy(block.Name, "TOOL");
    // Arguments are controller 1, program 2, direction 1 (send); 0 means success here.
    ASSERT_EQ(c.TransferProgram(1, 2, 1, &block), 0);
    for (int i = 0; i < step; ++i) {
        SCOPED_TRACE(i);
        // Each step takes 8 words from the start of its program block: tag, code, operand 1 pair,
        // operand 2 pair, jump, then one word with both kinds, one byte each.
        auto w = Mem(1, 'R', ProgramAt(2) + 8 * static_cast<uint32_t>(i), 8);
        EXPECT_EQ(w[0], 1);
        EXPECT_EQ(w[1], 7);
        EXPECT_EQ((Words{w[2], w[3]}), Pair(cases[i].controller));
        EXPECT_EQ((Words{w[4], w[5]}), Pair(cases[i].controller));
        EXPECT_EQ(w[6], 3);
        EXPECT_EQ(static_cast<uint16_t>(w[7]), cases[i].kind << 8 | cases[i].kind);
    }
    ProgramBlock back;
    // Pre-filling with 0x77 makes sure the checked fields come from the receive and not from
    // zeroed memory.
    std::memset(&back, 0x77, sizeof back);
    ASSERT_EQ(c.TransferProgram(1, 2, 0, &back), 0);
    for (int i = 0; i < step; ++i) {
        SCOPED_TRACE(i);
        const ProgramStep& s = back.Steps[i];
        // Kind 0 must return the raw value unchanged. Scaled kinds are compared as floats, with a
        // tolerance of 1.0 where only the whole part was kept (12.34 returns as 12) and 0.001
        // where hundredths were kept.
        if (cases[i].kind == 0)
            EXPECT_EQ(s.Operand1, cases[i].pc);
        else
            EXPECT_NEAR(FloatOf(s.Operand2), FloatOf(cases[i].pc),
                        cases[i].controller == 12 || cases[i].controller == 7 ? 1.0 : 0.001);
    }
}

TEST_F(ProgramAccessTest, NamesArePaddedOnTheControllerAndComeBackWithoutSpaces) {
    TWinComms& c = Comms();
    // The name travels as 8 words, two characters per word with the first in the high byte, padded
    // with spaces (0x20); "SP-5" becomes 0x5350, 0x2D35 and six 0x2020 words.
    struct Case {
        const char* name;
        Words words;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", {0x4142, 0x4344, 0x4546, 0x4748, 0x494A, 0x4B4C, 0x4D4E, 0x4F50}},
        {"SP-5", {0x5350, 0x2D35, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020}},
        {"", {0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ProgramBlock block{};
        // Copies without a terminator; the zeroed block supplies the trailing zero bytes.
        std::memcpy(block.Name, k.name, std::strlen(k.name));
        ASSERT_EQ(c.TransferProgram(1, 5, 1, &block), 0);
        // Program 5's block starts at 700 + 1056*4, and its name sits at word 1024 of the block,
        // just after the 128 steps of 8 words.
        EXPECT_EQ(Mem(1, 'R', 1724 + kProgramWords * 4, 8), k.words);
        ProgramBlock back{};
        ASSERT_EQ(c.TransferProgram(1, 5, 0, &back), 0);
        // strnlen is bounded at 16 because a full 16-character name has no terminator; the padding
        // spaces must not come back.
        EXPECT_EQ(std::string(back.Name, strnlen(back.Name, 16)), k.name);
        // The received name must also match byte for byte, so the trailing spaces come back as
        // zero bytes.
        EXPECT_EQ(std::memcmp(back.Name, block.Name, 16), 0);
    }
}

TEST_F(ProgramAccessTest, ReceivingAProgramThatIsNotStoredLeavesTheBlock) {
    TWinComms& c = Comms();
    // Program 3 has data in its block but its flag stays zero.
    emulator_.Set(1, 'R', ProgramAt(3), 99);
    ProgramBlock block;
    std::memset(&block, 0x5A, sizeof block);
    // Return 1 means the program is not stored, and the caller's block is left untouched byte for
    // byte.
    EXPECT_EQ(c.TransferProgram(1, 3, 0, &block), 1);
    for (size_t i = 0; i < sizeof block; ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&block)[i], 0x5A);
    // A read that gets no answer yields 2, which is distinct from the not-stored result 1.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    EXPECT_EQ(c.TransferProgram(1, 3, 0, &block), 2);
    emulator_.ClearFaults();
}

TEST_F(ProgramAccessTest, TransmitWritesBlockDateAndFlagAndDeleteClearsOnlyTheFlag) {
    TWinComms& c = Comms();
    ProgramBlock block{};
    // Tag 5, code 9, operand 1 = 1.0 with kind 0x60, which is sent as hundredths, so words 2-3
    // become {0, 100}.
    block.Steps[0] = {5, 9, BitsOf(1.0f), 0, 0, 0, 0x60};
    // Rest follows the 1024 step words and the 8 name words, so Rest[0] lands at word 1032 as
    // 0x00AB.
    block.Rest[0] = 0xAB;
    std::strcpy(block.Name, "X");
    const ProgramBlock before = block;
    const TDateTime start = Now();
    ASSERT_EQ(c.TransferProgram(1, 31, 1, &block), 0);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0); // the caller's block stays
    EXPECT_EQ(emulator_.Get(1, 'R', kFlags + 30), 1);
    EXPECT_EQ(Mem(1, 'R', ProgramAt(31), 4), (Words{5, 9, 0, 100}));
    EXPECT_EQ(emulator_.Get(1, 'R', ProgramAt(31) + 1032), 0x00AB);
    TDateTime date = 0;
    ASSERT_TRUE(c.TransferProgramDate(1, 31, 0, &date));
    // TDateTime counts days, so multiplying by 86400 gives seconds; sending must stamp the program
    // with the current time.
    EXPECT_LT(std::fabs(date - start) * 86400.0, 5.0);

    // Direction 2 clears only the stored flag; the step words stay, so word 0 still reads 5.
    ASSERT_EQ(c.TransferProgram(1, 31, 2, &block), 0);
    EXPECT_EQ(emulator_.Get(1, 'R', kFlags + 30), 0);
    EXPECT_EQ(emulator_.Get(1, 'R', ProgramAt(31)), 5);

    // Out-of-range programs and unknown directions.
    emulator_.ClearLog();
    // Program numbers outside 1..31 are refused with 2, and an unknown direction returns 0. None
    // of the three calls sends a frame.
    EXPECT_EQ(c.TransferProgram(1, 0, 1, &block), 2);
    EXPECT_EQ(c.TransferProgram(1, 32, 0, &block), 2);
    EXPECT_EQ(c.TransferProgram(1, 1, 3, &block), 0);
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ProgramAccessTest, ProgramDatesPackIntoTwoWords) {
    TWinComms& c = Comms();
    struct Case {
        int year, month, day, hour, minute, second;
        // The year is kept as six bits from 2000, so 2063 is the highest year that survives; 2070
        // is 70, which wraps to 6 and reads back as 2006.
        int backYear; // the year has six bits
        // Milliseconds are dropped rather than rounded, so 23:59:59.600 on 31 December stays in
        // its year and 12:30:01.999 reads back as second 1.
        int msec = 0; // dropped: 23:59:59.600 on 31 December keeps its year
    } cases[] = {{2026, 12, 31, 23, 59, 58, 2026},      {2000, 1, 1, 0, 0, 0, 2000},
                 {2063, 6, 15, 12, 30, 1, 2063},        {2070, 3, 4, 5, 6, 7, 2006},
                 {2026, 12, 31, 23, 59, 59, 2026, 600}, {2063, 6, 15, 12, 30, 1, 2063, 999}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.year * 1000 + k.msec);
        TDateTime d =
            EncodeDate(k.year, k.month, k.day) + EncodeTime(k.hour, k.minute, k.second, k.msec);
        ASSERT_TRUE(c.TransferProgramDate(2, 9, 1, &d));
        // Program 9's date is the word pair at 47016. Unlike Pair, this pair is low word first,
        // and the month sits in bits 6 to 9 of the combined value.
        const auto w = Mem(2, 'R', 47016, 2);
        const uint32_t v =
            static_cast<uint32_t>(static_cast<uint16_t>(w[1])) << 16 | static_cast<uint16_t>(w[0]);
        EXPECT_EQ(static_cast<int>(v >> 6 & 0x0F), k.month);
        TDateTime back = 0;
        ASSERT_TRUE(c.TransferProgramDate(2, 9, 0, &back));
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
        DecodeDate(back, year, month, day);
        DecodeTime(back, hour, minute, second, msec);
        EXPECT_EQ(year, k.backYear);
        EXPECT_EQ(month, k.month);
        EXPECT_EQ(day, k.day);
        EXPECT_EQ(hour, k.hour);
        EXPECT_EQ(minute, k.minute);
        EXPECT_EQ(second, k.second);
    }
    // A month of 0 means no date: the read still succeeds and yields 0.0.
    emulator_.SetWords(2, 'R', 47016, {0, 0}); // month 0: no date
    TDateTime back = 1;
    ASSERT_TRUE(c.TransferProgramDate(2, 9, 0, &back));
    EXPECT_EQ(back, 0.0);
}

TEST_F(ProgramAccessTest, DirectoryListsStoredProgramsWithNameAndDate) {
    TWinComms& c = Comms();
    ProgramBlock block{};
    std::strcpy(block.Name, "FIRST");
    ASSERT_EQ(c.TransferProgram(3, 4, 1, &block), 0);
    std::strcpy(block.Name, "LAST");
    ASSERT_EQ(c.TransferProgram(3, 31, 1, &block), 0);
    // A name without its flag is not listed.
    emulator_.Set(3, 'R', 1724, 0x4142);
    ProgramDirectory dir;
    // The 0x33 fill shows that the list end comes from the call writing Program = 0 after the last
    // entry.
    std::memset(&dir, 0x33, sizeof dir);
    ASSERT_TRUE(c.ReadProgramDirectory(3, &dir));
    ASSERT_EQ(dir.Count, 2);
    EXPECT_EQ(dir.Entry[0].Program, 4);
    // Directory names keep their space padding to 16 characters, unlike names received through
    // TransferProgram.
    EXPECT_STREQ(dir.Entry[0].Name, "FIRST           ");
    EXPECT_EQ(dir.Entry[1].Program, 31);
    EXPECT_STREQ(dir.Entry[1].Name, "LAST            ");
    EXPECT_LT(std::fabs(dir.Entry[1].Date - Now()) * 86400.0, 5.0);
    EXPECT_EQ(dir.Entry[2].Program, 0);

    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R', 5);
    // A read that gets no answer during the scan makes the whole directory read fail.
    EXPECT_FALSE(c.ReadProgramDirectory(3, &dir));
    emulator_.ClearFaults();
}

TEST_F(ProgramAccessTest, ClearAllProgramsStopsAtTheFirstFailure) {
    TWinComms& c = Comms();
    // Program 2 is flagged and has data, while program 5 has data but no flag; clearing must zero
    // program 5's data as well.
    emulator_.Set(1, 'R', kFlags + 1, 1);
    emulator_.Set(1, 'R', ProgramAt(2) + 10, 44);
    emulator_.Set(1, 'R', ProgramAt(5) + 10, 55);
    ASSERT_TRUE(c.ClearAllPrograms(1));
    EXPECT_EQ(emulator_.Get(1, 'R', kFlags + 1), 0);
    EXPECT_EQ(emulator_.Get(1, 'R', ProgramAt(5) + 10), 0);

    emulator_.Set(1, 'R', ProgramAt(5) + 10, 55);
    emulator_.ClearLog();
    // The flags and programs 1..3 (three frames each) pass, program 4 fails.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'W', 10);
    EXPECT_FALSE(c.ClearAllPrograms(1));
    emulator_.ClearFaults();
    // The failure stops the run, so program 5's data is neither cleared nor read afterwards.
    EXPECT_EQ(emulator_.Get(1, 'R', ProgramAt(5) + 10), 55);
    EXPECT_EQ(FramesAt('R', ProgramAt(5), ProgramAt(31)), 0u);
}

// --- tables -------------------------------------------------------------------------

TEST_F(ProgramAccessTest, ValueTablesLandInBufferOrder) {
    TWinComms& c = Comms();
    ValueTables tables;
    // The 128 values form four tables of 32 entries each.
    for (int i = 0; i < 128; ++i)
        tables[i] = static_cast<float>(i) + 0.25f;
    tables[127] = -12.5f;
    ValueTables copy;
    // The copy is sent and the original kept for comparing, because TransferValueTables takes the
    // array itself.
    std::memcpy(copy, tables, sizeof copy);
    ASSERT_TRUE(c.TransferValueTables(1, copy, 1));
    // Address order differs from buffer order: table 1 is at 46560 and table 2 at 46490. Each
    // entry is a pair of hundredths, so entry 31 starts at +62.
    const uint32_t at[4] = {46420, 46560, 46490, 46630};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Mem(1, 'R', at[t], 2), Pair(static_cast<int32_t>(tables[32 * t] * 100)));
        EXPECT_EQ(Mem(1, 'R', at[t] + 62, 2),
                  Pair(static_cast<int32_t>(tables[32 * t + 31] * 100)));
    }
    ValueTables back = {};
    ASSERT_TRUE(c.TransferValueTables(1, back, 0));
    EXPECT_EQ(std::memcmp(back, tables, sizeof back), 0);
    emulator_.ClearLog();
    // Direction 2 succeeds without any traffic.
    EXPECT_TRUE(c.TransferValueTables(1, back, 2));
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ProgramAccessTest, JudgeTablesUseFactorOneForTheZoneItem) {
    TWinComms& c = Comms();
    JudgeTableBlock table{};
    // In the packed words, the first two fields share word 0 (the first in the low byte, so {2, 1}
    // gives 0x0102), and the next two share word 1 (the fourth in the high byte, so {0, 3} gives
    // 0x0300).
    table.Item[0] = {2, 1, 0, 3, 4.0f, 9.0f};
    table.Item[1] = {0, 1, 0, 7, -1.5f, 250.25f};
    table.Item[15] = {1, 0, 0, 0, 0.01f, 0.02f};
    JudgeTableBlock copy = table;
    ASSERT_TRUE(c.TransferJudgeTable(1, 32, 1, &copy));
    // Table 32 starts at 34492 + 96*31; its 16 items take 6 words each, so Item[15] starts at +90.
    const uint32_t base = 34492 + 96 * 31;
    // For an item whose first field is 2, the limits are sent unscaled (4.0 to 4). The other items
    // use hundredths: -1.5 becomes {-1, -150} and 250.25 becomes 25025.
    EXPECT_EQ(Mem(1, 'R', base, 6), (Words{0x0102, 0x0300, 0, 4, 0, 9}));
    EXPECT_EQ(Mem(1, 'R', base + 6, 6), (Words{0x0100, 0x0700, -1, -150, 0, 25025}));
    EXPECT_EQ(Mem(1, 'R', base + 90, 6), (Words{0x0001, 0, 0, 1, 0, 2}));
    JudgeTableBlock back{};
    ASSERT_TRUE(c.TransferJudgeTable(1, 32, 0, &back));
    EXPECT_EQ(std::memcmp(&back, &table, sizeof back), 0);

    emulator_.ClearLog();
    // Tables 33 and 0 are refused, and direction 2 succeeds, all without traffic.
    EXPECT_FALSE(c.TransferJudgeTable(1, 33, 0, &back));
    EXPECT_FALSE(c.TransferJudgeTable(1, 0, 1, &back));
    EXPECT_TRUE(c.TransferJudgeTable(1, 1, 2, &back));
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ProgramAccessTest, StandardPositionFromSensorHomeOrTable) {
    TWinComms& c = Comms();
    // The fourth value table at 46630 serves as the home table; entry 5 starts 2*4 words in. 47100
    // holds the system home in hundredths, -550 meaning -5.5.
    emulator_.SetWords(1, 'R', 46630 + 2 * 4, Pair(1234)); // home table entry 5
    emulator_.SetWords(1, 'R', 47100, Pair(-550));
    struct Case {
        int16_t kind;
        int32_t index;
        float system, table;
    } cases[] = {{0, 0, 0.0f, 0.0f}, {1, 0, -5.5f, 0.0f}, {2, 4, -5.5f, 12.34f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        // The 99.0 inputs must be overwritten by the send, which writes the kind to D8567.
        StandardPositionRecord r{k.kind, 0, 99.0f, 99.0f, k.index};
        ASSERT_TRUE(c.TransferStandardPosition(1, &r, 1));
        EXPECT_EQ(emulator_.Get(1, 'D', 8567), k.kind);
        EXPECT_EQ(r.Kind, k.kind);
        EXPECT_FLOAT_EQ(r.SystemHome, k.system);
        EXPECT_FLOAT_EQ(r.TableValue, k.table);
        StandardPositionRecord back{};
        ASSERT_TRUE(c.TransferStandardPosition(1, &back, 0));
        EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    }
    // After the kind 2 case, D8566 holds the 1-based table number (index 4 gives 5) and D8564 a
    // copy of that entry's pair.
    EXPECT_EQ(emulator_.Get(1, 'D', 8566), 5);
    EXPECT_EQ(Mem(1, 'D', 8564, 2), Pair(1234));

    emulator_.ClearLog();
    // Indexes outside 0..31 are refused before any frame is sent.
    for (int32_t bad : {-1, 32}) {
        StandardPositionRecord r{2, 0, 0, 0, bad};
        EXPECT_FALSE(c.TransferStandardPosition(1, &r, 1));
    }
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ProgramAccessTest, HomePositionWithTableNumbersInAndOutOfRange) {
    TWinComms& c = Comms();
    // Entry 32 sits at 46630 + 62; -275 is -2.75 in hundredths.
    emulator_.SetWords(1, 'R', 46630 + 2 * 31, Pair(-275)); // entry 32
    float system = 3.5f, user = 0;
    int table = 32;
    ASSERT_TRUE(c.TransferHomePosition(1, &system, 1, &user, &table));
    // The system home is sent as hundredths, so 3.5 becomes 350.
    EXPECT_EQ(Mem(1, 'R', 47100, 2), Pair(350));
    EXPECT_EQ(emulator_.Get(1, 'D', 8566), 32);
    EXPECT_EQ(Mem(1, 'D', 8564, 2), Pair(-275));
    float systemBack = 0, userBack = 0;
    int tableBack = 0;
    ASSERT_TRUE(c.TransferHomePosition(1, &systemBack, 0, &userBack, &tableBack));
    EXPECT_FLOAT_EQ(systemBack, 3.5f);
    EXPECT_FLOAT_EQ(userBack, -2.75f);
    EXPECT_EQ(tableBack, 32);

    // Here table numbers are 1-based, so 0 and 33 are refused when sending, without traffic.
    for (int bad : {0, 33}) {
        SCOPED_TRACE(bad);
        emulator_.ClearLog();
        table = bad;
        EXPECT_FALSE(c.TransferHomePosition(1, &system, 1, &user, &table));
        EXPECT_EQ(emulator_.LogSize(), 0u);
        // On receive, an out-of-range number already in D8566 fails before any home or table read.
        emulator_.Set(1, 'D', 8566, static_cast<int16_t>(bad));
        EXPECT_FALSE(c.TransferHomePosition(1, &systemBack, 0, &userBack, &tableBack));
        EXPECT_EQ(FramesAt('R', 46000, 47000), 0u); // nothing beyond the table is read
    }
    // Direction 2 succeeds.
    EXPECT_TRUE(c.TransferHomePosition(1, &system, 2, &user, &table));
}

// --- zones -----------------------------------------------------------------------------

TEST_F(ProgramAccessTest, ZonesRoundTripAndAreListedByTheirCounts) {
    TWinComms& c = Comms();
    ZoneBlock zone{};
    zone.Line1Count = 3;
    zone.Line2Count = 64;
    for (int i = 0; i < 64; ++i) {
        zone.Line1[i] = {static_cast<float>(i) * 1.5f, 2.25f};
        zone.Line2[i] = {static_cast<float>(i), -0.5f};
    }
    zone.Line1Value = 10.5f;
    zone.Line2Value = 20.75f;
    const ZoneBlock before = zone;
    ASSERT_TRUE(c.TransferZone(1, 31, 1, &zone));
    EXPECT_EQ(std::memcmp(&zone, &before, sizeof zone), 0);
    // Zone 31 starts at 503000 + 518*30. Each point takes 4 words, two hundredths pairs, so base+4
    // is Line1[1] = {1.5, 2.25}. The counts are at +512 and +513, and the two line values at +514
    // and +517.
    const uint32_t base = 503000 + 518 * 30;
    EXPECT_EQ(Mem(1, 'R', base + 4, 4), (Words{0, 150, 0, 225}));
    // Points past Line1Count are not scaled and keep their float bits.
    EXPECT_EQ(emulator_.Get(1, 'R', base + 13), 0x4090); // beyond the count: float bits
    EXPECT_EQ(Mem(1, 'R', base + 512, 6), (Words{3, 64, 0, 1050, 0, 2075}));

    ZoneBlock back{};
    ASSERT_TRUE(c.TransferZone(1, 31, 0, &back));
    // The round trip must restore even the unscaled points past the counts.
    EXPECT_EQ(std::memcmp(&back, &before, sizeof back), 0);

    // A zone with points only in its second line is listed too.
    ZoneBlock lower{};
    lower.Line2Count = 2;
    ASSERT_TRUE(c.TransferZone(1, 7, 1, &lower));
    ZoneDirectory dir;
    std::memset(&dir, 0x11, sizeof dir);
    ASSERT_TRUE(c.ListZones(1, &dir));
    // Entries come in zone order, 7 before 31, and each carries both counts.
    ASSERT_EQ(dir.Count, 2);
    EXPECT_EQ(dir.Entry[0].Zone, 7);
    EXPECT_EQ(dir.Entry[0].Line2Count, 2);
    EXPECT_EQ(dir.Entry[0].Line1Count, 0);
    EXPECT_EQ(dir.Entry[1].Zone, 31);
    EXPECT_EQ(dir.Entry[1].Line2Count, 64);
    EXPECT_EQ(dir.Entry[1].Line1Count, 3);

    // A cleared zone is no longer listed.
    ASSERT_TRUE(c.TransferZone(1, 31, 2, &back));
    // Clearing zeroes all 518 words, and the listing counts then drop zone 31.
    EXPECT_EQ(Mem(1, 'R', base, 518), Words(518, 0));
    ASSERT_TRUE(c.ListZones(1, &dir));
    EXPECT_EQ(dir.Count, 1);
}

TEST_F(ProgramAccessTest, ZoneCountsBeyondALineAreRefused) {
    TWinComms& c = Comms();
    for (int16_t bad : {65, -1}) {
        SCOPED_TRACE(bad);
        // Word +512 of zone 1 is the first line's count; 65 and -1 fall outside 0..64.
        emulator_.Set(1, 'R', 503000 + 512, bad);
        ZoneBlock zone;
        std::memset(&zone, 0x42, sizeof zone);
        // The refused receive leaves the caller's block untouched byte for byte.
        EXPECT_FALSE(c.TransferZone(1, 1, 0, &zone));
        for (size_t i = 0; i < sizeof zone; ++i)
            ASSERT_EQ(reinterpret_cast<const uint8_t*>(&zone)[i], 0x42);

        ZoneBlock out{};
        out.Line2Count = bad;
        emulator_.ClearLog();
        EXPECT_FALSE(c.TransferZone(1, 2, 1, &out));
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    ZoneBlock zone{};
    // Zone 32 is refused, and direction 3 returns true.
    EXPECT_FALSE(c.TransferZone(1, 32, 0, &zone));
    EXPECT_TRUE(c.TransferZone(1, 1, 3, &zone));
}

// --- the link check before writes ----------------------------------------------

TEST_F(ProgramAccessTest, CheckedWritesStopAtAnUnsupportedController) {
    TWinComms& c = Comms();
    // With this version set for controller 2, each checked write below is refused before any write
    // frame. Each one raises warning 137 once, four in all.
    emulator_.SetVersion(2, 10205);
    ProgramBlock program{};
    ValueTables tables = {};
    JudgeTableBlock judge{};
    ZoneBlock zone{};
    EXPECT_EQ(c.TransferProgram(2, 1, 1, &program), 2);
    EXPECT_FALSE(c.TransferValueTables(2, tables, 1));
    EXPECT_FALSE(c.TransferJudgeTable(2, 1, 1, &judge));
    EXPECT_FALSE(c.TransferZone(2, 1, 1, &zone));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(warnings_, (std::vector<int>{137, 137, 137, 137}));
}

// --- collection forgetting, stroke range, step trace ------------------------------

TEST_F(ProgramAccessTest, CollectionForgettingOnEnabledSpindlesOnly) {
    TWinComms& c = Comms();
    // Only spindles 1 and 3 are enabled; each spindle's value is word R190 of the controller with
    // the same number.
    db_->Receive.Entry[0].AnyCollection = 1;
    db_->Receive.Entry[2].AnyCollection = 2;
    emulator_.Set(1, 'R', 190, 3);
    emulator_.Set(2, 'R', 190, 1);
    emulator_.Set(3, 'R', 190, -2);
    int32_t values[32];
    std::fill(values, values + 32, 9);
    ASSERT_TRUE(c.TransferCollectionForgetting(values, 0, nullptr));
    // Enabled spindles return their word, including a negative -2, while disabled ones are set to
    // 0 rather than left at 9.
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], -2);
    EXPECT_EQ(values[31], 0);

    // Only the low 16 bits reach the word, so 0x10002 is stored as 2.
    values[0] = 0x10002;
    values[1] = 1;
    values[2] = 0;
    emulator_.ClearLog();
    // The write of spindle 3 fails; its attempt is still in the history.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'W', 1);
    EXPECT_FALSE(c.TransferCollectionForgetting(values, 1, nullptr));
    emulator_.ClearFaults();
    // Spindle 1's write lands before spindle 3's write fails.
    EXPECT_EQ(emulator_.Get(1, 'R', 190), 2);
    EXPECT_EQ(emulator_.Get(2, 'R', 190), 1); // not enabled: untouched
    const std::string history = dir_.Read("OperationHistory.txt");
    size_t lines = 0;
    // Each search restarts one character past the last match, so every WOH_TRANSMIT occurrence is
    // counted once.
    for (size_t at = history.find("WOH_TRANSMIT"); at != std::string::npos;
         at = history.find("WOH_TRANSMIT", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
}

TEST_F(ProgramAccessTest, StrokeRangeEnableBitAndOutputBit) {
    TWinComms& c = Comms();
    // Upper {0, 12000} is 120.0 and lower {-1, -50} is -0.5 in hundredths. In the fifth word, bit
    // 15 is the enable and the low bits are the output bit: 0x8005 means enabled, bit 5.
    emulator_.SetWords(1, 'R', 47216, {0, 12000, -1, -50, W(0x8005)});
    StrokeRangeRecord r{};
    ASSERT_TRUE(c.TransferStrokeRange(1, &r, 0));
    EXPECT_FLOAT_EQ(r.Upper, 120.0f);
    EXPECT_FLOAT_EQ(r.Lower, -0.5f);
    EXPECT_EQ(r.OutputBit, 5);
    EXPECT_EQ(r.Enable, 1);

    // Enable is 0, so the fifth word holds only the output bit 3; once Enable is 1, bit 15 is
    // added, giving 0x8003.
    StrokeRangeRecord out{80.25f, 1.0f, 3, 0, 0};
    const StrokeRangeRecord before = out;
    ASSERT_TRUE(c.TransferStrokeRange(1, &out, 1));
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    EXPECT_EQ(Mem(1, 'R', 47216, 5), (Words{0, 8025, 0, 100, 3}));
    out.Enable = 1;
    ASSERT_TRUE(c.TransferStrokeRange(1, &out, 1));
    EXPECT_EQ(emulator_.Get(1, 'R', 47220), W(0x8003));
}

TEST_F(ProgramAccessTest, StepTraceTellsAFailedReadFromStepZero) {
    TWinComms& c = Comms();
    emulator_.SetWords(1, 'D', 8598, {0x0300, 0x0001});
    // The words {0x0300, 0x0001} give 3*65536 + 256.
    EXPECT_EQ(c.TransferStepTrace(1, 0), 3 * 65536 + 256);
    emulator_.SetWords(1, 'D', 8598, {0x0000, 0x0000});
    EXPECT_EQ(c.TransferStepTrace(1, 0), 0);
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    // -1 marks a failed read, so it cannot be mistaken for step zero; ReadProgramTitle fails the
    // same way.
    EXPECT_EQ(c.TransferStepTrace(1, 0), -1);
    char title[128];
    EXPECT_EQ(c.ReadProgramTitle(1, title), -1);
    emulator_.ClearFaults();

    emulator_.SetWords(1, 'D', 8598, {0x0102, 0x0304});
    // Direction 1 clears both trace words and returns 0.
    EXPECT_EQ(c.TransferStepTrace(1, 1), 0);
    EXPECT_EQ(Mem(1, 'D', 8598, 2), (Words{0, 0}));

    // A trace without its terminator counts at most 128 bytes.
    emulator_.SetWords(1, 'D', 9000, Words(64, 0x0101));
    emulator_.Set(1, 'D', 10, 2);
    // The 64 words of 0x0101 contain no zero byte, so the count stops at 128; D10's value 2 goes
    // into the high half, giving 2*65536 + 128.
    EXPECT_EQ(c.ReadProgramTitle(1, title), 2 * 65536 + 128);
}

} // namespace
