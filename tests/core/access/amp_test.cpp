// Servo amplifier, calibration and tool memory accessors against the
// emulator: the relay and its mailbox, the amplifier's alarm history and
// torque voltage, the calibration values, the tool memory frame mailbox and
// the origin sensor, stroke, serial and fieldbus monitors.
#include "tests/core/access/DeviceFixture.h"

#include "platform/Tick.h"

#include <cstring>

namespace {

using AmpTest = DeviceTest;

// Relay state 2 counts as already connected, so nothing is written. From state 0, a single 1 is
// written to C000772, after which the emulator reports 2; switching off leaves 0.
TEST_F(AmpTest, RelayIsSwitchedOnlyWhenNotConnected) {
    maint_->SetAmpRelayState(2, 2);
    EXPECT_TRUE(comms_->SetAmpRelay(2, true));
    EXPECT_TRUE(Writes().empty());
    maint_->SetAmpRelayState(2, 0);
    EXPECT_TRUE(comms_->SetAmpRelay(2, true));
    EXPECT_EQ(WritesTo('C', 772), std::vector<std::vector<int16_t>>({{1}}));
    EXPECT_EQ(emulator_.Get(2, 'C', 772), 2);
    EXPECT_TRUE(comms_->SetAmpRelay(2, false));
    EXPECT_EQ(emulator_.Get(2, 'C', 772), 0);
}

TEST_F(AmpTest, RelayExchangeAnswersAndFailures) {
    maint_->SetAmpAlarm(0, 0x1F4, 0);
    std::string text = "READ";
    // The request text "READ" is replaced by the answer, which is the alarm code seeded as 0x1F4
    // and read back as the hex text "1F4".
    ASSERT_TRUE(comms_->AmpRelayCommand(2, 3, &text, 0x10, 0x33));
    EXPECT_EQ(text, "1F4");
    const auto sent = WritesTo('C', 770).at(0);
    // The request is a 13-word frame. The 3 passed as the second argument lands in the high byte
    // of word 1, word 2 carries the spindle, and the text starts at word 4 with two ASCII
    // characters per word, high byte first.
    ASSERT_EQ(sent.size(), 13u);
    EXPECT_EQ(static_cast<uint16_t>(sent[0]), 0x3310); // command high, data number low
    EXPECT_EQ(static_cast<uint16_t>(sent[1]), 0x0300);
    EXPECT_EQ(sent[2], 2);
    EXPECT_EQ(sent[3], 1);
    EXPECT_EQ(static_cast<uint16_t>(sent[4]), 0x5245); // "RE"
    EXPECT_EQ(maint_->AmpExchanges(2).at(0).text, "READ");
    // A successful command switches the relay it turned on back off.
    EXPECT_EQ(emulator_.Get(2, 'C', 772), 0); // switched off again
    // Answered after three reads.
    maint_->SetAmpReads(3);
    ASSERT_TRUE(comms_->AmpRelayCommand(2, 0, &text, 0x10, 0x33));
    maint_->SetAmpReads(1);
    // An answer without text leaves none, not the request's text.
    std::string clear = "1EA5";
    ASSERT_TRUE(comms_->AmpRelayCommand(2, 0, &clear, 0x20, 0x82));
    EXPECT_EQ(clear, "");
    // The frames bound the exchange (one write, then reads until an answer,
    // a refusal or the fifth); the time only from below, as a busy machine
    // stretches it.
    struct Case {
        // Each case sets the relay and the stuck flag, and expects a failure, a lower bound on the
        // elapsed time and an exact frame count.
        const char* what;
        bool relayOn, stuck;
        int dataNumber;
        int minMs;
        size_t frames;
    } cases[] = {
        {"stuck", true, true, 0x10, 20, 6},
        {"relay off", false, false, 0x10, 0, 2},
        {"unknown data number", true, false, 0x55, 0, 2},
    };
    for (const auto& c : cases) {
        maint_->SetAmpStuck(c.stuck);
        maint_->SetAmpRelayState(2, c.relayOn ? 2 : 0);
        // The log is cleared per case so that LogSize counts only that exchange's frames.
        emulator_.ClearLog();
        const uint32_t start = GetTickCount();
        std::string t;
        EXPECT_FALSE(comms_->AmpRelayExchange(2, 0, &t, c.dataNumber, 0x33)) << c.what;
        const uint32_t ms = GetTickCount() - start;
        EXPECT_GE(ms, static_cast<uint32_t>(c.minMs)) << c.what;
        EXPECT_EQ(emulator_.LogSize(), c.frames) << c.what;
    }
    // A failed exchange leaves the relay on.
    maint_->SetAmpStuck(true);
    maint_->SetAmpRelayState(2, 0);
    EXPECT_FALSE(comms_->AmpRelayCommand(2, 0, &text, 0x10, 0x33));
    EXPECT_EQ(emulator_.Get(2, 'C', 772), 2);
}

TEST_F(AmpTest, AmplifierAlarmHistoryAndClear) {
    // Six history entries get distinct codes (0xA10 to 0xA15) and values (0x1000 to 0x6000), so
    // any mix-up between entries shows.
    for (int i = 0; i < 6; ++i)
        maint_->SetAmpAlarm(i, 0xA10 + i, 0x1000 * (i + 1));
    int32_t values[6][2] = {};
    ASSERT_TRUE(comms_->TransferAmpAlarmHistory(2, values, 0));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(values[i][0], 0xA10 + i);
        EXPECT_EQ(values[i][1], 0x1000 * (i + 1));
    }
    const auto exchanges = maint_->AmpExchanges(2);
    // Two exchanges per entry make 12 for six entries. The checks cover the first two data numbers
    // and the last exchange.
    ASSERT_EQ(exchanges.size(), 12u);
    EXPECT_EQ(exchanges[0].dataNumber, 0x10);
    EXPECT_EQ(exchanges[1].dataNumber, 0x20);
    EXPECT_EQ(exchanges[11].dataNumber, 0x25);
    EXPECT_EQ(exchanges[11].command, 0x33);
    EXPECT_EQ(emulator_.Get(2, 'C', 772), 0);
    // Mode 1 clears the history with a single exchange (data number 0x20, command 0x82, text
    // "1EA5"), after which every seeded alarm reads 0.
    ASSERT_TRUE(comms_->TransferAmpAlarmHistory(2, values, 1));
    const auto clear = maint_->AmpExchanges(2).back();
    EXPECT_EQ(clear.dataNumber, 0x20);
    EXPECT_EQ(clear.command, 0x82);
    EXPECT_EQ(clear.text, "1EA5");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(maint_->AmpAlarm(i, 0), 0u);
    ASSERT_TRUE(comms_->TransferAmpAlarmHistory(2, values, 0));
    EXPECT_EQ(values[3][1], 0);
    // The first failed exchange fails the history.
    maint_->SetAmpStuck(true);
    EXPECT_FALSE(comms_->TransferAmpAlarmHistory(2, values, 0));
    // Even the failed history leaves the relay on.
    EXPECT_EQ(emulator_.Get(2, 'C', 772), 2);
}

TEST_F(AmpTest, TorqueLayoutFollowsTheControllerVersion) {
    struct Case {
        int16_t version;
        bool old;
        int32_t decoded;
    } cases[] = {{10144, true, 0x1002C}, {10145, false, 0x1002D}, {10244, false, 0x2002C}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        emulator_.SetVersion(2, c.version);
        emulator_.SetWords(2, 'D', 8542, {0, 111});
        emulator_.SetWords(2, 'D', 8617, {0, 222});
        int32_t v = 0;
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 0));
        // Mode 0 takes the second word: 111 from D008542 in the old layout, 222 from D008617 in
        // the new one. Either way the relay stays on afterwards.
        EXPECT_EQ(v, c.old ? 111 : 222);
        EXPECT_EQ(emulator_.Get(2, 'C', 772), 2);
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 2));
        emulator_.ClearLog();
        v = 0x00050190;
        // Mode 3 with 0x00050190: the old layout writes both halves {5, 0x190} to D008542, the new
        // one only the low half to D008619, and both write 18 to C000324.
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 3));
        if (c.old)
            EXPECT_EQ(WritesTo('D', 8542).at(0), std::vector<int16_t>({5, 0x190}));
        else
            EXPECT_EQ(WritesTo('D', 8619).at(0), std::vector<int16_t>({0x190}));
        EXPECT_EQ(WritesTo('C', 324).at(0), std::vector<int16_t>({18}));
        // Stored halves come back; the old layout keeps only the high one.
        v = 0x0007FFF0;
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 4));
        int32_t back = 0;
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &back, 5));
        EXPECT_EQ(back, c.old ? 0x00070000 : 0x0007FFF0);
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &back, 6));
        EXPECT_EQ(back, c.old ? 0x00070000 : 0x0007FFF0);
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &back, 7));
        EXPECT_EQ(back, c.decoded);
        v = 1234;
        // Mode 8 stores 1234 as two words, high word first: {0, 1234}.
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 8));
        EXPECT_EQ(emulator_.GetWords(2, 'D', c.old ? 8542 : 8617, 2),
                  std::vector<int16_t>({0, 1234}));
    }
}

TEST_F(AmpTest, TheVoltageMonitorIsCharacters5To12OfTheAmplifiersAnswer) {
    // The relay is already on, so the request goes straight to the amplifier.
    maint_->SetAmpRelayState(2, 2);
    maint_->SetAmpVoltage(0xBB8);
    emulator_.ClearLog();
    int32_t v = 0;
    ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 1));
    EXPECT_EQ(v, 0xBB8);
    // One request to the spindle's own amplifier, without a text.
    const auto sent = WritesTo('C', 770);
    ASSERT_EQ(sent.size(), 1u);
    // A single 13-word frame whose text words are all zero.
    EXPECT_EQ(sent[0], std::vector<int16_t>({0x0186, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto exchanges = maint_->AmpExchanges(2);
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].text, "");

    const struct Case {
        const char* answer;
        int32_t value;
    } cases[] = {
        {"1A00000001F4", 500},     {"FFFF00000064", 100}, {"1A00FFFFFF9C", -100},
        {"1A00000001F4FFFF", 500}, {"1A0001F4", 500},     {"1A00", 0},
        {"1A00 00001F4", 0},       {"1A00-0000064", 0},   {"1A000x0001F4", 0},
        {"1A00000001G4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        maint_->SetAmpVoltageAnswer(c.answer);
        // The value is preset to 12345 so that each zero result shows it was written and not left
        // alone.
        v = 12345;
        ASSERT_TRUE(comms_->TransferAmpTorque(2, &v, 1));
        EXPECT_EQ(v, c.value);
    }
    // A refused request fails the operation.
    maint_->SetAmpRelayState(2, 0);
    EXPECT_FALSE(comms_->TransferAmpTorque(2, &v, 1));
}

TEST_F(AmpTest, CalibrationValuesAndPages) {
    AmpCalibrationRecord r{};
    ASSERT_TRUE(comms_->TransferAmpCalibration(2, &r, 0, -1));
    EXPECT_FLOAT_EQ(r.Value[0], 1.25f);
    EXPECT_FLOAT_EQ(r.Value[6], 8.75f);
    EXPECT_FLOAT_EQ(r.Group[0].A, 10.0f);
    // r as the words lie: the first word (0x000B of 9 x 81920) is its low half.
    EXPECT_EQ(r.Group[0].R, static_cast<int32_t>(0x4000000Bu));
    EXPECT_FLOAT_EQ(r.Group[3].B, 23.75f);
    // The read is bracketed by 1 and then 0 written to C000365.
    EXPECT_EQ(WritesTo('C', 365), std::vector<std::vector<int16_t>>({{1}, {0}}));
    // Written with a channel: 25 words; without: 24 and the four steps.
    emulator_.ClearLog();
    ASSERT_TRUE(comms_->TransferAmpCalibration(2, &r, 2, 3));
    EXPECT_EQ(WritesTo('C', 380).at(0).size(), 25u);
    EXPECT_EQ(WritesTo('C', 380).at(0)[24], 3);
    EXPECT_TRUE(WritesTo('C', 404).empty());
    emulator_.ClearLog();
    ASSERT_TRUE(comms_->TransferAmpCalibration(2, &r, 2, -1));
    EXPECT_EQ(WritesTo('C', 380).at(0).size(), 24u);
    // Without a channel, the step numbers 1 to 4 are written one at a time to C000404.
    EXPECT_EQ(WritesTo('C', 404), std::vector<std::vector<int16_t>>({{1}, {2}, {3}, {4}}));
    AmpCalibrationRecord groups{};
    // Mode 1 reads back the groups just written.
    ASSERT_TRUE(comms_->TransferAmpCalibration(2, &groups, 1, -1));
    EXPECT_FLOAT_EQ(groups.Group[2].B, r.Group[2].B);
    EXPECT_EQ(groups.Group[1].R, r.Group[1].R);
    // Pages of channel 1 (7 and 8) and page 4, with their checksums.
    AmpCalibrationRecord p{};
    for (int g = 0; g < 4; ++g)
        p.Group[g] = {1.5f + g, static_cast<int32_t>(0x7F000000u | (0x100u * (g + 1))), 0.5f * g};
    ASSERT_TRUE(comms_->TransferAmpCalibration(2, &p, 4, 1));
    const auto page7 = maint_->GetPage(2, 7);
    uint8_t six[6];
    std::memcpy(six, page7.data(), 6);
    EXPECT_EQ(static_cast<uint16_t>(page7[3]), 0x7F00 | TWinComms::Checksum6(six));
    // Writing page 4 puts the checksum of the page's first six bytes into word 3 of page 7. It
    // also stores the checksum into p.Group[0].R's bits 16 to 23, which started at zero.
    EXPECT_EQ((static_cast<uint32_t>(p.Group[0].R) >> 16) & 0xFF, TWinComms::Checksum6(six));
    AmpCalibrationRecord q{};
    ASSERT_TRUE(comms_->TransferAmpCalibration(2, &q, 3, 1));
    for (int g = 0; g < 4; ++g) {
        EXPECT_FLOAT_EQ(q.Group[g].A, p.Group[g].A) << g;
        EXPECT_EQ(q.Group[g].R, p.Group[g].R) << g;
    }
    EXPECT_FLOAT_EQ(q.Group[3].B, 1.5f);
    // Channel 13 has no pages, so the read fails.
    EXPECT_FALSE(comms_->TransferAmpCalibration(2, &q, 3, 13)); // no such pages
    maint_->SetEepromBusy(true);
    emulator_.ClearLog();
    EXPECT_FALSE(comms_->TransferAmpCalibration(2, &p, 4, 1));
    // With the EEPROM busy, only one page write reaches C000214 before the transfer gives up.
    EXPECT_EQ(WritesTo('C', 214).size(), 1u); // stops at the first failed page
}

TEST_F(AmpTest, CalibrationReferenceAndLeavingASpindle) {
    // 3 + 0x8000 / 65536 = 3.5.
    emulator_.SetWords(2, 'R', 24, {3, static_cast<int16_t>(0x8000)}); // 3.5 as 16.16
    float reference = 0;
    ASSERT_TRUE(comms_->ReadAmpReference(2, &reference));
    EXPECT_FLOAT_EQ(reference, 3.5f);

    // The word read back is written again: three reads at most.
    struct Case {
        emu::ToolModel::Command behaviour;
        int16_t other;
        std::vector<int> written;
    };
    const Case cases[] = {
        {emu::ToolModel::Command::Clears, 0, {14}},
        {emu::ToolModel::Command::Stuck, 0, {14, 14, 14}},
        {emu::ToolModel::Command::TurnsInto, 7, {14, 7, 7}},
    };
    // Each case uses its own spindle (3, 4, 5) so their command lists stay apart.
    int spindle = 3;
    for (const Case& c : cases) {
        tool_->SetCommandBehaviour(c.behaviour, c.other, std::chrono::milliseconds(0));
        // The leave succeeds even when the command word never clears.
        EXPECT_TRUE(comms_->LeaveAmpCalibration(spindle));
        EXPECT_EQ(tool_->Commands(spindle), c.written) << spindle;
        ++spindle;
    }
    // With reads of the R area unanswered, the leave fails after a single write of 14 on spindle
    // 6.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    EXPECT_FALSE(comms_->LeaveAmpCalibration(spindle));
    EXPECT_EQ(tool_->Commands(spindle), std::vector<int>({14}));
    emulator_.ClearFaults();
    // A null destination fails the read.
    EXPECT_FALSE(comms_->ReadAmpReference(2, nullptr));
}

TEST_F(AmpTest, ToolMemoryExchange) {
    short frame[6] = {0x5257, 0x3130, 0x0032}; // "WR012", low byte first
    short answer[6] = {};
    // The third argument, 9, appears as word 14 of the request the memory received.
    ASSERT_TRUE(comms_->ToolMcuExchange(2, frame, 9, answer));
    EXPECT_EQ(static_cast<uint16_t>(answer[0]), 0x5206);
    EXPECT_EQ(answer[1], 0x3130);
    const auto request = maint_->ToolMemoryRequests(2).at(0);
    EXPECT_EQ(request[6], 5);
    EXPECT_EQ(request[14], 9);
    const int32_t* n = comms_->ToolMemoryCounters;
    EXPECT_EQ(n[TWinComms::kFramesSent], 1);
    // Busy during two polls: the third takes the answer.
    maint_->SetToolMemoryBusyPolls(2);
    ASSERT_TRUE(comms_->ToolMcuExchange(2, frame, 0, answer));
    EXPECT_EQ(n[TWinComms::kBusyAnswers], 2);
    EXPECT_EQ(n[TWinComms::kRetryRequests], 0);
    // Always another command byte: a retry request after every poll, three
    // attempts of three polls.
    maint_->SetToolMemoryBusyPolls(0);
    maint_->SetToolMemoryWrongCommand(true);
    EXPECT_FALSE(comms_->ToolMcuExchange(2, frame, 0, answer));
    EXPECT_EQ(maint_->ToolMemoryRetryRequests(2), 9);
    EXPECT_EQ(n[TWinComms::kRetryRequests], 9);
    // The counters add up over the whole test: 1 frame for the first exchange, 1 for the second
    // and 3 attempts for the failing one give 5.
    EXPECT_EQ(n[TWinComms::kFramesSent], 5);
    EXPECT_EQ(n[TWinComms::kRetriedExchanges], 0);
    // The mode goes to D008616 and the command to C000425.
    EXPECT_TRUE(comms_->WriteToolMcuMode(2, 3));
    EXPECT_TRUE(comms_->WriteToolMcuCommand(2, 4));
    EXPECT_EQ(emulator_.Get(2, 'D', 8616), 3);
    EXPECT_EQ(emulator_.Get(2, 'C', 425), 4);
}

TEST_F(AmpTest, SerialMonitorCopiesAcrossTheRingEnd) {
    // Mode 0 with 2 returns 1 and writes {2, 0, 0} to C001000.
    EXPECT_EQ(comms_->ReadSerialMonitor(2, 0, nullptr, nullptr, 2), 1);
    EXPECT_EQ(emulator_.GetWords(2, 'C', 1000, 3), std::vector<int16_t>({2, 0, 0}));
    maint_->SetSerialIndex(2, 0, 250);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 10; ++i)
        bytes.push_back(static_cast<uint8_t>('a' + i));
    ASSERT_TRUE(maint_->FeedSerial(2, 0, bytes));
    uint8_t buffer[257];
    int next = -1;
    // The ring holds 256 bytes: the 10 bytes from 250 fill 250 to 255 and 0 to 3, so the copy
    // wraps and the next index is 4. The buffer comes back null-terminated.
    ASSERT_EQ(comms_->ReadSerialMonitor(2, 1, buffer, &next, 250), 10);
    EXPECT_EQ(next, 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "abcdefghij");
    // Reading from the returned index finds no new bytes.
    EXPECT_EQ(comms_->ReadSerialMonitor(2, 1, buffer, &next, 4), 0);
    // The OUT ring; a from index beyond 255 is taken modulo 256.
    ASSERT_TRUE(maint_->FeedSerial(2, 1, {'x', 'y'}));
    ASSERT_EQ(comms_->ReadSerialMonitor(2, 2, buffer, &next, 256), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "xy");
    EXPECT_EQ(comms_->ReadSerialMonitor(2, 3, nullptr, nullptr, 0), 1);
    EXPECT_FALSE(maint_->FeedSerial(2, 0, {'z'}));
    // Mode 7 is out of range and gives -1, as does a read with no answer.
    EXPECT_EQ(comms_->ReadSerialMonitor(2, 7, buffer, &next, 0), -1);
    emulator_.Inject(emu::Fault::NoAnswer, 10);
    EXPECT_EQ(comms_->ReadSerialMonitor(2, 1, buffer, &next, 0), -1);
}

TEST_F(AmpTest, IoOriginStrokeFieldbusAndPulseReset) {
    struct IoCase {
        int item;
        uint32_t address;
        int words;
    } items[] = {{0, 754, 1}, {2, 754, 1}, {4, 755, 2}, {5, 755, 1}, {6, 756, 1}};
    for (const auto& c : items) {
        SCOPED_TRACE(c.item);
        emulator_.SetWords(2, 'C', c.address, {-2, 0x80});
        int32_t data[2] = {};
        ASSERT_TRUE(comms_->TransferAmpIo(2, data, 0, c.item));
        // Each word is returned as unsigned 16 bits, so -2 reads as 0xFFFE. The second value is
        // filled only for the two-word item 4.
        EXPECT_EQ(data[0], 0xFFFE);
        EXPECT_EQ(data[1], c.words == 2 ? 0x80 : 0);
        data[0] = 0x12345;
        data[1] = 7;
        emulator_.ClearLog();
        ASSERT_TRUE(comms_->TransferAmpIo(2, data, 1, c.item));
        const auto w = WritesTo('C', c.address).at(0);
        ASSERT_EQ(static_cast<int>(w.size()), c.words);
        // Items 0 and 2 write their own item number; the others write the low 16 bits of 0x12345,
        // that is 0x2345.
        EXPECT_EQ(w[0], c.item <= 2 ? c.item : 0x2345);
    }
    int32_t data[2] = {};
    emulator_.ClearLog();
    EXPECT_TRUE(comms_->TransferAmpIo(2, data, 0, 3));
    // Item 3 sends no frame at all.
    EXPECT_EQ(emulator_.LogSize(), 0u);

    // Angles from the tool's pulse count; without one, no angle.
    tool_->StoreTool(2);
    tool_->SetEncoderCount(2, 8192 * 3 + 2048); // a quarter turn past three
    emulator_.SetWords(2, 'C', 350, {0, 2048}); // monitor words 24-25
    int values[3] = {};
    ASSERT_TRUE(comms_->TransferOriginSensor(2, values, 0));
    // 2048 pulses past whole turns of 8192 is a quarter turn, reported as 90 in values[0] and 900
    // in values[1].
    EXPECT_EQ(values[0], 90);
    EXPECT_EQ(values[1], 900);
    EXPECT_EQ(values[2], 0);
    emulator_.SetWords(2, 'R', 246, {0, 0});
    // With R000246 zeroed, the origin sensor transfer fails.
    EXPECT_FALSE(comms_->TransferOriginSensor(2, values, 0));
    values[0] = 0x10005;
    // Mode 2 writes the low half, 5, of 0x10005 to D008578, and mode 1 reads it back.
    ASSERT_TRUE(comms_->TransferOriginSensor(2, values, 2));
    EXPECT_EQ(emulator_.Get(2, 'D', 8578), 5);
    values[0] = 0;
    ASSERT_TRUE(comms_->TransferOriginSensor(2, values, 1));
    EXPECT_EQ(values[0], 5);

    emulator_.SetWords(2, 'R', 47100, {0, 12345});
    // C000330 lies inside the motor monitor: its speed and count first.
    tool_->SetEncoderCount(2, 77);
    emulator_.SetWords(2, 'C', 334, {-1, -150, 0, 250});
    float stroke[5] = {};
    ASSERT_TRUE(comms_->ReadStrokeMonitor(2, stroke, 0));
    ASSERT_TRUE(comms_->ReadStrokeMonitor(2, stroke, 1));
    // The stroke 12345 from R047100 scales to 123.45, and the monitor words -150 and 250 scale to
    // -1.5 and 2.5.
    EXPECT_FLOAT_EQ(stroke[0], 123.45f);
    EXPECT_FLOAT_EQ(stroke[1], 0.0f);
    // stroke[2] is the encoder count, 77.
    EXPECT_FLOAT_EQ(stroke[2], 77.0f);
    EXPECT_FLOAT_EQ(stroke[3], -1.5f);
    EXPECT_FLOAT_EQ(stroke[4], 2.5f);

    std::vector<int16_t> area(20);
    for (int i = 0; i < 20; ++i)
        area[i] = static_cast<int16_t>(0x0100 * i + 0x10 + i);
    emulator_.SetWords(2, 'C', 26, area);
    // Both fieldbus areas get the same words, so every r.Area entry can be checked against `area`.
    emulator_.SetWords(2, 'C', 70, area);
    struct BusCase {
        int16_t type;
        int swapped, kept;
    } buses[] = {{0, 4, 2}, {5, 16, 4}};
    for (const auto& c : buses) {
        emulator_.Set(2, 'R', 22, c.type);
        FieldbusMonitorRecord r{};
        ASSERT_TRUE(comms_->ReadAnybusAreas(2, &r));
        EXPECT_EQ(r.Type, c.type);
        for (const FieldbusArea& a : r.Area) {
            EXPECT_EQ(a.Words[0], area[1]);
            EXPECT_EQ(a.Words[c.swapped], area[c.swapped + 1]);
            EXPECT_EQ(a.Words[c.kept], area[c.kept]);
            // Bytes run low byte first: Bytes[0] and Bytes[1] are the low and high halves of
            // Words[0].
            EXPECT_EQ(a.Bytes[0], area[1] & 0xFF);
            EXPECT_EQ(a.Bytes[1], area[1] >> 8);
        }
    }
    emulator_.ClearLog();
    EXPECT_TRUE(comms_->ResetAmpPulse(2));
    // The pulse reset is a single write of 20 to C000324.
    EXPECT_EQ(WritesTo('C', 324), std::vector<std::vector<int16_t>>({{20}}));
}

} // namespace
