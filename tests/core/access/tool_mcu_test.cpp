// The link to a tool's memory chip against the emulator's chip model: frames
// and checksums, the item converters, the whole record, the link counters of
// the mailbox exchange and a failed controller copy of a life counter.
#include "core/access/ToolMCUCom.h"
#include "tests/core/access/DeviceFixture.h"
#include "tests/emulator/ToolChipModel.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

class ToolMcuTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The chip model serves requests through the emulator, and the link's functions reach the
        // controller through the global WinComms set on the next line.
        chip_ = std::make_unique<emu::ToolChipModel>(emulator_, maint_.get());
        WinComms = &Comms();
        link_.SetSpindle(3);
    }
    void TearDown() override {
        // The global is cleared before the chip goes, so that nothing uses it after teardown.
        WinComms = nullptr;
        chip_.reset();
        DeviceTest::TearDown();
    }
    // The array is indexed by TWinComms::ToolMemoryCounter values and counts the mailbox
    // exchanges.
    const int32_t* Counters() { return Comms().ToolMemoryCounters; }
    // The spindle's requests since the last ClearRequests.
    std::vector<emu::ToolChipModel::Request> Requests() { return chip_->Requests(3); }

    std::unique_ptr<emu::ToolChipModel> chip_;
    TToolMCUCom link_;
};

// Zero-fills the whole field and copies at most N − 1 bytes, so the text always ends in a
// terminator.
template <size_t N> void SetText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

TEST_F(ToolMcuTest, FrameLengthScansOnlyItsBuffer) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes; // padded with zero bytes to 12
        int length;
    } cases[] = {
        {"@GA12\n"s, 6},           // an LF counts
        {"@E45"s, 4},              // a zero byte after the start ends it
        {"\0@E45"s, 5},            // ... but not at the start
        {std::string(12, 'A'), 0}, // neither within the buffer
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.length);
        c.bytes.resize(12, '\0');
        // Exactly the buffer's bytes on the heap: a scan beyond it shows in
        // the sanitizer build.
        auto buffer = std::make_unique<char[]>(12);
        std::memcpy(buffer.get(), c.bytes.data(), 12);
        // The length counts up to and including the LF. A zero byte ends the frame only after its
        // first byte, and 0 means that neither ends within the 12 bytes.
        EXPECT_EQ(TToolMCUCom::FrameLength(buffer.get(), 12), c.length);
    }
    auto reply = std::make_unique<char[]>(12);
    std::memset(reply.get(), 'A', 12);
    // A reply that has no end within its buffer gets no checksum.
    EXPECT_FALSE(TToolMCUCom::AppendChecksum(reply.get(), 12, 0));
}

TEST_F(ToolMcuTest, ChecksumIsTheSumOfTheBytesBeforeItInTwoNibbleCharacters) {
    char frame[24] = "@GA";
    ASSERT_TRUE(TToolMCUCom::AppendChecksum(frame, 24, 1));
    // 0x40 + 'G' + 'A' = 0xC8.
    EXPECT_EQ(std::string(frame), std::string("@GA<8\n"));
    // Mode 0 checks the existing checksum instead of appending one, so changing a checksum
    // character makes the check fail.
    EXPECT_TRUE(TToolMCUCom::AppendChecksum(frame, 24, 0));
    frame[4] = '9';
    EXPECT_FALSE(TToolMCUCom::AppendChecksum(frame, 24, 0));
}

TEST_F(ToolMcuTest, TheFinishingFrameIsFiveBytesWithItsWaitValueThenCommand13) {
    ASSERT_TRUE(link_.FinishTransfer());
    const auto r = Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].valid);
    // The five bytes are "@E", the two checksum characters and the LF.
    EXPECT_EQ(r[0].length, 5);
    EXPECT_EQ(r[0].frame.substr(0, 2), "@E");
    EXPECT_EQ(r[0].frame.back(), '\n');
    EXPECT_EQ(r[0].wait, 21);
    // Only after the chip accepts 'E' does command 13 go to C324.
    EXPECT_EQ(WritesTo('C', 324, 3), (std::vector<std::vector<int16_t>>{{13}}));

    // A refused 'E' writes no command.
    emulator_.ClearLog();
    chip_->SetBadReplyChecksum(true);
    EXPECT_FALSE(link_.FinishTransfer());
    EXPECT_TRUE(WritesTo('C', 324).empty());
}

TEST_F(ToolMcuTest, NibbleDigitsAndFrameCheck) {
    uint16_t full = 4095;
    ASSERT_TRUE(link_.TransferFullScaleOutput(full, 1));
    // 4095 is 0xFFF, and each nibble 15 is written as '0' + 15, which is '?'.
    EXPECT_EQ(chip_->Item(3, 'D'), "???");
    EXPECT_EQ(Requests().back().wait, 1);
    chip_->SetItem(3, 'E', ":;<");
    uint16_t cal = 0;
    ASSERT_TRUE(link_.TransferCalVoltage(cal, 0));
    // Read back the same way, ":;<" gives the nibbles A, B and C, so 0xABC.
    EXPECT_EQ(cal, 0xABC);
    // A reply whose checksum is wrong fails; so does a refused item.
    chip_->SetBadReplyChecksum(true);
    EXPECT_FALSE(link_.TransferCalVoltage(cal, 0));
    chip_->SetBadReplyChecksum(false);
    chip_->RefuseItem('E');
    EXPECT_FALSE(link_.TransferCalVoltage(cal, 0));
    // A failed read leaves the value it was given as it was.
    EXPECT_EQ(cal, 0xABC);
}

TEST_F(ToolMcuTest, ItemsTravelInTheirChipForm) {
    char type[24];
    SetText(type, "ABCDEFGHIJKLMNOPQR");
    ASSERT_TRUE(link_.TransferToolType(type, 1));
    // The type text is stored in the items B, H and I, in that order.
    EXPECT_EQ(chip_->Item(3, 'B') + chip_->Item(3, 'H') + chip_->Item(3, 'I'),
              "ABCDEFGHIJKLMNOPQR");
    std::memset(type, 'x', sizeof type);
    ASSERT_TRUE(link_.TransferToolType(type, 0));
    // Reading back gives at most 16 characters, although 18 were written.
    EXPECT_EQ(std::string(type), "ABCDEFGHIJKLMNOP");

    float moved = 1.2345f;
    ASSERT_TRUE(link_.TransferTotalMoved(moved, 1));
    EXPECT_EQ(chip_->Item(3, 'L'), "000000");
    // The distance goes in thousandths, split into six-digit halves: 1.2345 gives 1234, in L and M
    // and in the controller copy at R47248.
    EXPECT_EQ(chip_->Item(3, 'M'), "001234");
    EXPECT_EQ(Mem(3, 'R', 47248, 2), (std::vector<int16_t>{0, 1234}));

    char coefficient[16];
    SetText(coefficient, "-1.25");
    ASSERT_TRUE(link_.TransferCoefficientA(coefficient, 1));
    // The item starts with the count of decimals and is followed by the signed five-character
    // mantissa: −1.25 gives 2 and −0125.
    EXPECT_EQ(chip_->Item(3, 'N'), "2-0125");
    std::memset(coefficient, 'x', sizeof coefficient);
    ASSERT_TRUE(link_.TransferCoefficientA(coefficient, 0));
    EXPECT_EQ(std::string(coefficient), "-1.25");

    // The ID's six characters, a UTF-8 text cut between its characters,
    // any other byte for byte.
    const std::pair<const char*, const char*> ids[] = {
        {"T7", "T7    "},
        {"\xC3\x84"
         "BCDEFG",
         "\xC3\x84"
         "BCDE"},
        {"ABCDE\xC3\x84", "ABCDE "},
        {"\xC4"
         "BCDEFG",
         "\xC4"
         "BCDEF"},
    };
    for (const auto& [text, item] : ids) {
        char id[24];
        SetText(id, text);
        ASSERT_TRUE(link_.TransferToolId(id, 1)) << text;
        // The ID is six bytes padded with spaces. A two-byte UTF-8 character is never cut in half,
        // and a byte that is not valid UTF-8 is copied byte for byte.
        EXPECT_EQ(chip_->Item(3, 'A'), item);
    }
    // The type likewise, and read back to 16 bytes without a broken
    // character.
    SetText(type, "ABCDEFGHIJKLMNO\xC3\x84Q");
    ASSERT_TRUE(link_.TransferToolType(type, 1));
    EXPECT_EQ(chip_->Item(3, 'B') + chip_->Item(3, 'H') + chip_->Item(3, 'I'),
              "ABCDEFGHIJKLMNO\xC3\x84Q");
    ASSERT_TRUE(link_.TransferToolType(type, 0));
    // Cutting the read-back at 16 bytes would split the two-byte character, so the whole character
    // is dropped.
    EXPECT_EQ(std::string(type), "ABCDEFGHIJKLMNO");
    SetText(type, "ABCDEFGHIJKLMNO\xC4Q");
    ASSERT_TRUE(link_.TransferToolType(type, 1));
    ASSERT_TRUE(link_.TransferToolType(type, 0));
    // A lone byte that is not UTF-8 counts as a single character and is kept.
    EXPECT_EQ(std::string(type), "ABCDEFGHIJKLMNO\xC4");
    int32_t scale = 1234;
    ASSERT_TRUE(link_.TransferFullScale(scale, 1));
    EXPECT_EQ(chip_->Item(3, 'C'), "001234");
    uint16_t torque = 9876;
    ASSERT_TRUE(link_.TransferTorqueCoefficient(torque, 1));
    // The full scale takes six digits and the torque coefficient five.
    EXPECT_EQ(chip_->Item(3, 'G'), "09876");
}

TEST_F(ToolMcuTest, ACoefficientThatDoesNotFitIsRefusedBeforeAnyFrame) {
    using Fit = TToolMCUCom::CoefficientFit;
    const struct {
        const char* text;
        Fit fit;
        const char* item; // the chip form when it fits
    } cases[] = {
        // A decimal comma stands for the point.
        {"0,5", Fit::Fits, "100005"},
        {"1,25", Fit::Fits, "200125"},
        {"-0,001", Fit::Fits, "3-0001"},
        {",5", Fit::Fits, "100005"},
        // What already went through: the decimal count is one hexadecimal
        // digit; the coefficients of ordinary cells and of the chip's seed.
        {"-9999", Fit::Fits, "0-9999"},
        {"32767", Fit::Fits, "032767"},
        {"0.0000001170", Fit::Fits, "A01170"},
        {"-0.00000001193", Fit::Fits, "B-1193"},
        {"0.0000000001234", Fit::Fits, "D01234"},
        {"0.0000001193", Fit::Fits, "A01193"},
        {"-0.0001234", Fit::Fits, "7-1234"},
        {"0.05000", Fit::Fits, "505000"},
        {"0.00", Fit::Fits, "200000"},
        {"0.00012", Fit::Fits, "500012"},
        {"-0.50", Fit::Fits, "2-0050"},
        {"+2.", Fit::Fits, "000002"},
        {" 1.5 ", Fit::Fits, "100015"},
        // No number.
        {"", Fit::NoNumber, nullptr},
        {"x", Fit::NoNumber, nullptr},
        {"abc", Fit::NoNumber, nullptr},
        {"1 5", Fit::NoNumber, nullptr},
        {"1.2.3", Fit::NoNumber, nullptr},
        {"1,2.5", Fit::NoNumber, nullptr},
        {"1,,5", Fit::NoNumber, nullptr},
        {"1-5", Fit::NoNumber, nullptr},
        {"--1", Fit::NoNumber, nullptr},
        {"-", Fit::NoNumber, nullptr},
        {".", Fit::NoNumber, nullptr},
        {"1e-5", Fit::NoNumber, nullptr},
        {"0x10", Fit::NoNumber, nullptr},
        {"1.5x", Fit::NoNumber, nullptr},
        // Beyond 16 bits, below -9999, too many decimals.
        {"150000", Fit::OutOfRange, nullptr},
        {"32768", Fit::OutOfRange, nullptr},
        {"-10000", Fit::OutOfRange, nullptr},
        {"1.0123456789", Fit::OutOfRange, nullptr},
        {"99999999999999999999", Fit::OutOfRange, nullptr},
        {"12345678901234567890123456789", Fit::OutOfRange, nullptr},
        // Longer than the record's field: it would be cut to another number;
        // an item that would read back as 16 characters likewise.
        {"0.00000000000000001", Fit::OutOfRange, nullptr},
        {".000000000000001", Fit::OutOfRange, nullptr},
        {"0.00000000000100", Fit::OutOfRange, nullptr},
        {".00000000000001", Fit::OutOfRange, nullptr},
        {"-,0000000000001", Fit::OutOfRange, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        std::string data = "old";
        // On a fit the item text replaces data; on anything else data keeps "old".
        ASSERT_EQ(TToolMCUCom::CheckCoefficient(c.text, &data), c.fit);
        // With a null output, CoefficientItem reports only whether the text fits.
        EXPECT_EQ(TToolMCUCom::CoefficientItem(c.text, nullptr), c.fit == Fit::Fits);
        // A text longer than kMaxText cannot be placed in the 16-byte field, so it is only checked
        // offline.
        if (std::strlen(c.text) > TToolMCUCom::kMaxText)
            continue;
        // Through the link: what fits goes as its item and reads back as a
        // text that is sent as the same item; the rest sends no frame.
        chip_->ClearRequests();
        char field[16];
        SetText(field, c.text);
        EXPECT_EQ(link_.TransferCoefficientB(field, 1), c.fit == Fit::Fits);
        if (c.fit != Fit::Fits) {
            EXPECT_EQ(data, "old");
            EXPECT_TRUE(Requests().empty());
            continue;
        }
        EXPECT_EQ(data, c.item);
        EXPECT_EQ(chip_->Item(3, 'O'), c.item);
        std::memset(field, 'x', sizeof field);
        ASSERT_TRUE(link_.TransferCoefficientB(field, 0));
        std::string again;
        // The text that is read back need not equal the input, for example "0,5", but it must
        // encode to the same item.
        ASSERT_TRUE(TToolMCUCom::CoefficientItem(field, &again)) << field;
        EXPECT_EQ(again, c.item) << field;
    }
}

TEST_F(ToolMcuTest, ACoefficientWithManyDecimalsReadsBackAsWritten) {
    for (const char* text : {"0.0000001170", "-0.00000001193", "0.0000000001234"}) {
        SCOPED_TRACE(text);
        char field[16];
        SetText(field, text);
        ASSERT_TRUE(link_.TransferCoefficientA(field, 1));
        std::memset(field, 'x', sizeof field);
        ASSERT_TRUE(link_.TransferCoefficientA(field, 0));
        // Texts with ten or more decimals use the hexadecimal decimal count and come back exactly
        // as they were written.
        EXPECT_EQ(std::string(field), text);
    }
}

TEST_F(ToolMcuTest, CountersBeyondThirtyTwoBitsReadAsZero) {
    struct Case {
        const char* first;
        const char* second;
        int32_t value;
    } cases[] = {
        {"000000", "123456", 123456},
        {"002147", "483647", 2147483647},
        {"999999", "999999", 0},
        {"00000x", "000001", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.second);
        chip_->SetItem(3, 'J', c.first);
        chip_->SetItem(3, 'K', c.second);
        int32_t value = -1;
        ASSERT_TRUE(link_.TransferTotalOperations(value, 0));
        // The value is J × 1000000 + K, for example 002147 and 483647 give 2147483647. A value
        // above the int32 range, or a non-digit, gives 0.
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ToolMcuTest, ALifeCounterSpansBothItemsAndThenItsControllerCopy) {
    int32_t total = 1234567;
    ASSERT_TRUE(link_.TransferTotalOperations(total, 1));
    EXPECT_EQ(chip_->Trace(3), "DJ DK");
    EXPECT_EQ(chip_->Item(3, 'J'), "000001");
    EXPECT_EQ(chip_->Item(3, 'K'), "234567");
    // The controller copy is the 32-bit value with its high word first: 1234567 is 0x0012D687.
    EXPECT_EQ(Mem(3, 'R', 47236, 2), (std::vector<int16_t>{0x12, static_cast<int16_t>(0xD687)}));
    int32_t back = 0;
    ASSERT_TRUE(link_.TransferTotalOperations(back, 0));
    EXPECT_EQ(back, 1234567);

    // The chip refuses the second half: the controller keeps its copy.
    emulator_.ClearLog();
    chip_->RefuseItem('K');
    EXPECT_FALSE(link_.TransferTotalOperations(total, 1));
    // When the chip refuses K, the controller copy is not attempted, so CopyFailed stays false and
    // R47236 is not written.
    EXPECT_FALSE(link_.CopyFailed());
    chip_->RefuseItem('M');
    float moved = 2.5f;
    EXPECT_FALSE(link_.TransferTotalMoved(moved, 1));
    EXPECT_TRUE(WritesTo('R', 47236).empty());
    EXPECT_TRUE(WritesTo('R', 47248).empty());
}

TEST_F(ToolMcuTest, TheWholeRecordReadsTheSeedAndWritesItBack) {
    ToolMcuRecord r;
    std::memset(&r, 0x7F, sizeof r);
    ASSERT_EQ(link_.TransferRecord(r, 0, false), 0);
    EXPECT_STREQ(r.ToolId, "T00042");
    EXPECT_STREQ(r.ToolType, "SP-50KN-A       ");
    EXPECT_EQ(r.FullScale, 50000);
    EXPECT_EQ(r.FullScaleOutput, 3276);
    EXPECT_EQ(r.CalVoltage, 2457);
    EXPECT_STREQ(r.ProofreadDate, "240513");
    EXPECT_EQ(r.TorqueCoefficient, 10000);
    EXPECT_EQ(r.Reserved70, 0);
    EXPECT_EQ(r.TotalOperations, 123456);
    EXPECT_FLOAT_EQ(r.TotalMoved, 1234.567f);
    EXPECT_STREQ(r.CoefficientA, "0.00012");
    EXPECT_STREQ(r.CoefficientB, "1.000");
    EXPECT_STREQ(r.CoefficientC, "-0.50");
    EXPECT_EQ(chip_->Trace(3), "GA GB GH GI GC GD GE GF GG GJ GK GL GM GN GO GP");

    chip_->ClearRequests();
    r.TotalOperations = 7;
    ASSERT_EQ(link_.TransferRecord(r, 1, true), 0);
    // Passing true as the last argument ends the series with the finishing 'E' frame.
    EXPECT_EQ(chip_->Trace(3), "DA DB DH DI DC DD DE DF DG DJ DK DL DM DN DO DP E");
    for (char c = 'A'; c <= 'P'; ++c) {
        if (c == 'K')
            continue;
        EXPECT_EQ(chip_->Item(3, c), emu::ToolChipModel::SeedItem(c)) << c;
    }
    EXPECT_EQ(chip_->Item(3, 'K'), "000007");
    EXPECT_EQ(Mem(3, 'R', 47236, 2), (std::vector<int16_t>{0, 7}));
    // The distance of 1234.567 in thousandths is 1234567, which is 18 × 65536 + 54919, and 54919
    // is stored signed as −10617.
    EXPECT_EQ(Mem(3, 'R', 47248, 2), (std::vector<int16_t>{18, -10617})); // 1234567

    // One refused item: the others still go, the answer is 1.
    chip_->ClearRequests();
    chip_->RefuseItem('C');
    // A refused item makes the answer 1 without ending the series.
    EXPECT_EQ(link_.TransferRecord(r, 1, false), 1);
    EXPECT_NE(chip_->Trace(3).find("DP"), std::string::npos);
}

TEST_F(ToolMcuTest, AFailedControllerCopyStopsTheRecordThere) {
    ToolMcuRecord r{};
    ASSERT_EQ(link_.TransferRecord(r, 0, false), 0);
    chip_->ClearRequests();
    emulator_.FaultWritesTo('R', 47236, emu::Fault::Nak);
    EXPECT_EQ(link_.TransferRecord(r, 1, true), 1);
    EXPECT_TRUE(link_.CopyFailed());
    // The Nak on the R47236 copy ends the series right after DK: no later items, no finishing
    // command and no distance copy are sent.
    EXPECT_EQ(chip_->Trace(3), "DA DB DH DI DC DD DE DF DG DJ DK");
    EXPECT_TRUE(WritesTo('C', 324).empty());
    EXPECT_TRUE(WritesTo('R', 47248).empty());
    emulator_.ClearFaults();
    int32_t operations = 5;
    EXPECT_TRUE(link_.TransferTotalOperations(operations, 1));
    // A later transfer that succeeds clears CopyFailed again.
    EXPECT_FALSE(link_.CopyFailed());
}

TEST_F(ToolMcuTest, ADistanceTheCounterCannotHoldIsRefused) {
    // 3.0e6 in thousandths lies beyond the int32 range, and so do its negative and infinity; all
    // are refused before any frame is sent.
    for (float moved : {3.0e6f, -3.0e6f, std::numeric_limits<float>::infinity()}) {
        chip_->ClearRequests();
        EXPECT_FALSE(link_.TransferTotalMoved(moved, 1));
        EXPECT_FALSE(link_.CopyFailed());
        EXPECT_TRUE(Requests().empty());
    }
}

TEST_F(ToolMcuTest, MailboxCountersFollowTheExchange) {
    using C = TWinComms::ToolMemoryCounter;
    std::string id;
    // One reply with another letter, then the right one.
    chip_->SetWrongLetterReplies(1);
    ASSERT_TRUE(link_.ReadItem('G', 'A', false, id));
    EXPECT_EQ(id, "T00042");
    // The reply with the wrong letter costs one retry request, but the exchange still sends a
    // single frame.
    EXPECT_EQ(Counters()[C::kRetryRequests], 1);
    EXPECT_EQ(Counters()[C::kRetriedExchanges], 1);
    EXPECT_EQ(Counters()[C::kFramesSent], 1);
    // A status held non-zero for two polls.
    chip_->SetBusyPolls(2);
    ASSERT_TRUE(link_.ReadItem('G', 'A', false, id));
    EXPECT_EQ(Counters()[C::kBusyAnswers], 2);
    // Held through every poll: three attempts, then false.
    chip_->SetBusyPolls(3);
    EXPECT_FALSE(link_.ReadItem('G', 'A', false, id));
    // Each of the three attempts polls three times without success, which adds 9 to the earlier 2.
    EXPECT_EQ(Counters()[C::kBusyAnswers], 11);
    // The count adds up as 1 + 1 + 3 frames over the three exchanges.
    EXPECT_EQ(Counters()[C::kFramesSent], 5);
    EXPECT_EQ(Requests().size(), 5u);
}

TEST_F(ToolMcuTest, MonitorCalAndCoefficients) {
    chip_->SetAdCount(3, 2148);
    emulator_.Set(3, 'C', 466, 30);
    int16_t value = 0, offset = 0;
    ASSERT_TRUE(link_.ReadMonitor(value, offset));
    // The value is the AD count minus 2048 minus the offset in C466: 2148 − 2048 − 30 = 70, and 0
    // − 2048 − 30 = −2078.
    EXPECT_EQ(value, 70);
    EXPECT_EQ(offset, 30);
    chip_->SetAdCount(3, 0);
    ASSERT_TRUE(link_.ReadMonitor(value, offset));
    EXPECT_EQ(value, -2078);

    ASSERT_TRUE(link_.SetCalMode(true));
    EXPECT_TRUE(chip_->CalOn(3));
    ASSERT_TRUE(link_.SetCalMode(false));
    EXPECT_FALSE(chip_->CalOn(3));

    emulator_.ClearLog();
    chip_->ClearRequests();
    ASSERT_TRUE(link_.WriteCoefficients("0.5", "-2", "1.125", 1));
    EXPECT_EQ(chip_->Trace(3), "DN DO DP E");
    // "1.125" gives the decimal count 3 and the mantissa 01125.
    EXPECT_EQ(chip_->Item(3, 'P'), "301125");
    // C425 is set to 2 before the series and back to 0 after it.
    EXPECT_EQ(WritesTo('C', 425, 3), (std::vector<std::vector<int16_t>>{{2}, {0}}));
    // A refused item ends the series; the session still closes.
    emulator_.ClearLog();
    chip_->ClearRequests();
    chip_->RefuseItem('O');
    EXPECT_FALSE(link_.WriteCoefficients("0.5", "-2", "1.125", 1));
    EXPECT_EQ(chip_->Trace(3).substr(0, 5), "DN DO");
    // Once O is refused, P and the finishing 'E' are never sent, yet C425 still returns to 0.
    EXPECT_EQ(chip_->Trace(3).find('E'), std::string::npos);
    EXPECT_EQ(WritesTo('C', 425, 3), (std::vector<std::vector<int16_t>>{{2}, {0}}));
}

} // namespace
