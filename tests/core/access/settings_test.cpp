// Starting and stopping programs through the remote inputs, one spindle or
// all of them, and the settings blocks of the settings windows, against the
// emulator's execution and settings models.
#include "tests/core/access/AccessFixture.h"
#include "tests/support/Waiting.h"

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

using Words = std::vector<int16_t>;

// Compares only the area letter and the address; callers check the written words separately.
bool Is(const emu::Request& r, char area, uint32_t address) {
    return r.area == area && r.address == address;
}

class ExecutionAccessTest : public AccessTest {
protected:
    // Reads the spindle's step word through the link, as a window following a
    // run does, until the run ends; false if it has not ended within 20 s.
    bool FollowRun(TWinComms& c, int spindle) {
        return ndtest::WaitFor(
            [&] {
                c.TransferStepTrace(spindle, 0);
                return !execution_->Running(spindle);
            },
            20s);
    }
};

// --- one spindle -------------------------------------------------------------

TEST_F(ExecutionAccessTest, StartPutsProgramAndStartBitOnTheInputsAndIsAcknowledged) {
    TWinComms& c = Comms();
    // Gives the run two steps of 20 ms so that it ends within the WaitIdle limit below.
    execution_->SetRun(2, 20ms);
    int status = -1;
    EXPECT_EQ(c.StartProgram(1, 31, &status), 0);
    EXPECT_EQ(status, 0);
    auto w = Writes();
    // A start sends exactly four writes, in this order: D0 = 1, the remote start flag D8611 = 1,
    // C118 with program 31 in the high byte of the second word (0x1F08), then D0 = 0.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_TRUE(Is(w[0], 'D', 0) && w[0].words == Words{1});
    EXPECT_TRUE(Is(w[1], 'D', 8611) && w[1].words == Words{1});
    EXPECT_TRUE(Is(w[2], 'C', 118));
    EXPECT_EQ(w[2].words, (Words{0, 0x1F08}));
    EXPECT_TRUE(Is(w[3], 'D', 0) && w[3].words == Words{0});
    EXPECT_TRUE(execution_->WaitIdle(1, 20s));
}

TEST_F(ExecutionAccessTest, StartOnBusyOrSilentlyRefusingSpindle) {
    TWinComms& c = Comms();
    int status = -1;
    execution_->SetBusy(1, true);
    // On a busy spindle the start returns 3, sets status 2 and sends nothing at all.
    EXPECT_EQ(c.StartProgram(1, 3, &status), 3);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(Writes().empty());

    execution_->SetNoAcknowledge(2, true);
    // A spindle that never acknowledges gives return 4 with status 0, and no run is left going.
    EXPECT_EQ(c.StartProgram(2, 3, &status), 4);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(execution_->Running(2));
}

TEST_F(ExecutionAccessTest, StartNamesTheStepWhoseAccessFailed) {
    TWinComms& c = Comms();
    struct Case {
        char command;
        int skip; // requests of that command that pass first
        int status;
    } cases[] = {{'R', 0, 1}, {'W', 0, 3}, {'W', 2, 4}, {'W', 3, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.command << " after " << k.skip);
        emulator_.ClearFaults();
        emulator_.Inject(emu::Fault::NoAnswer, 10, k.command, k.skip);
        int status = -1;
        EXPECT_EQ(c.StartProgram(1, 2, &status), 2);
        EXPECT_EQ(status, k.status);
    }
    emulator_.ClearFaults();
}

TEST_F(ExecutionAccessTest, StartRefusesProgramsAndSpindlesOutOfRangeWithoutSending) {
    TWinComms& c = Comms();
    struct Case {
        int spindle, program;
    } cases[] = {{1, 32}, {1, 0}, {1, -1}, {0, 1}, {33, 1}};
    for (const auto& k : cases) {
        int status = -1;
        EXPECT_EQ(c.StartProgram(k.spindle, k.program, &status), 2);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ExecutionAccessTest, StartedRunLeavesOneResultTraceAndStepWords) {
    TWinComms& c = Comms();
    execution_->SetRun(5, 20ms);
    ASSERT_EQ(c.StartProgram(4, 7, nullptr), 0);
    ASSERT_TRUE(execution_->WaitIdle(4, 20s));
    EXPECT_EQ(execution_->Completed(4), 1);
    // One finished run adds one entry to the result ring. Its first word is spindle × 256 +
    // program, so spindle 4 with program 7 gives 1031.
    EXPECT_EQ(press_->Pointers(4, emu::Ring::Results)[0], 1);
    EXPECT_EQ(Mem(4, 'R', emu::kResultBase, 1)[0], 4 * 256 + 7);

    // The step trace packs the program number in the high 16 bits and the count of step bytes in
    // the low 16 bits, so program 7 with five steps gives 7 × 65536 + 5. The title holds those
    // steps as bytes 1 to 5, followed by a terminator.
    EXPECT_EQ(c.TransferStepTrace(4, 0), 7 * 65536 + 5);
    char title[128];
    EXPECT_EQ(c.ReadProgramTitle(4, title), 7 * 65536 + 5);
    EXPECT_EQ(std::memcmp(title, "\1\2\3\4\5", 6), 0);
}

TEST_F(ExecutionAccessTest, ARunGoesThroughScriptedStepsAndEndsWithItsQueuedOutcome) {
    TWinComms& c = Comms();
    execution_->SetSteps({2, 3, 7});
    execution_->SetRun(5, 30ms);
    // Each step lasts until it was read: the run is at its first step however
    // late this thread looks.
    execution_->SetStepsWaitForReads(true);
    emulator_.Set(1, 'D', 9, 1); // a stop request left from an earlier run
    execution_->Queue(1, emu::Outcome::NgResult(0x48));
    ASSERT_EQ(c.StartProgram(1, 6, nullptr), 0);
    // D8598 has the program in its high byte and the current step in its low byte, followed by a
    // running word. At the start this is 0x0602 and 1, meaning program 6, scripted step 2,
    // running.
    EXPECT_EQ(Mem(1, 'D', 8598, 2), (Words{0x0602, 1}));
    // Starting clears the leftover stop request in D9.
    EXPECT_EQ(emulator_.Get(1, 'D', 9), 0);
    uint32_t flags = 0;
    // Returns 1 while the run is going and 0 once it has ended.
    EXPECT_EQ(c.ReadExecutionState(1, &flags), 1);
    ASSERT_TRUE(FollowRun(c, 1));
    // After the run, D8598 holds the last scripted step, 7 (0x0607), and the running word has
    // dropped to 0.
    EXPECT_EQ(Mem(1, 'D', 8598, 2), (Words{0x0607, 0}));
    EXPECT_EQ(c.ReadExecutionState(1, &flags), 0);
    // The NG result code queued for this run comes back in the flags.
    EXPECT_EQ(flags, 0x48u);
    char title[128];
    EXPECT_EQ(c.ReadProgramTitle(1, title), 6 * 65536 + 3);
    EXPECT_EQ(std::memcmp(title, "\2\3\7", 4), 0);

    // Two zero words clear the trace; an alarm ends the next run.
    EXPECT_EQ(c.TransferStepTrace(1, 1), 0);
    // Clearing the trace keeps the program number (6 × 65536) but leaves zero steps.
    EXPECT_EQ(c.ReadProgramTitle(1, title), 6 * 65536);
    execution_->Queue(1, emu::Outcome::AlarmCode(0x0102));
    ASSERT_EQ(c.StartProgram(1, 4, nullptr), 0);
    ASSERT_TRUE(FollowRun(c, 1));
    // The alarm code 0x0102 shows in the high half of the returned state and 2 in the low half,
    // while the flags stay 0.
    EXPECT_EQ(c.ReadExecutionState(1, &flags), 0x01020002);
    EXPECT_EQ(flags, 0u);
    const auto events = execution_->Events();
    ASSERT_EQ(events.size(), 2u);
    // Both starts are recorded as events, in start order.
    EXPECT_TRUE(events[0].start && events[0].program == 6 && events[1].program == 4);
    EXPECT_LE(events[0].when, events[1].when);
}

TEST_F(ExecutionAccessTest, ErrorResetPulseStopsARunAndReportsFailedWrites) {
    TWinComms& c = Comms();
    execution_->SetRun(100, 50ms);
    ASSERT_EQ(c.StartProgram(1, 1, nullptr), 0);
    // Puts a value in D2 so that the test can see the pulse clear it.
    emulator_.Set(1, 'D', 2, 77);
    emulator_.ClearLog();
    EXPECT_TRUE(c.PulseErrorResetInputs(1));
    EXPECT_FALSE(execution_->Running(1));
    EXPECT_EQ(emulator_.Get(1, 'D', 2), 0);
    auto w = Writes();
    // The pulse makes three writes; the second carries 0 and 0x2001 and the last one writes 0
    // back.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1].words, (Words{0, 0x2001}));
    EXPECT_EQ(w[2].words, Words{0});

    // Lets the first write pass and drops the second, so the pulse reports false.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'W', 1);
    EXPECT_FALSE(c.PulseErrorResetInputs(1));
    emulator_.ClearFaults();
}

// --- all spindles --------------------------------------------------------------

TEST_F(ExecutionAccessTest, BroadcastStartSendsEachWriteThreeTimesAndChecksTheRuns) {
    TWinComms& c = Comms();
    execution_->SetRun(5, 50ms);
    int32_t programs[32] = {};
    programs[0] = 3;
    programs[4] = 31;
    // programs[i] is meant for spindle i + 1, and an entry of 0 starts nothing on that spindle;
    // here spindles 1 and 5 are started.
    EXPECT_TRUE(c.BroadcastStart(programs, true));
    // Broadcasts are not answered: the last ones may still be on their way.
    emulator_.WaitForLog(14, 20s);
    auto w = Writes();
    ASSERT_EQ(w.size(), 12u);
    for (const auto& r : w)
        EXPECT_EQ(r.spindle, 255);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Is(w[i], 'D', 8611));
        EXPECT_TRUE(Is(w[3 + i], 'D', 0) && w[3 + i].words == Words{1});
        ASSERT_TRUE(Is(w[6 + i], 'D', 18));
        // The D18 block carries 34 words. Word i is the entry for spindle i + 1, with the program
        // in its high byte (3 gives 0x0308, 31 gives 0x1F08, an empty entry gives 0). The last two
        // words hold 0 and 1.
        ASSERT_EQ(w[6 + i].words.size(), 34u);
        EXPECT_EQ(w[6 + i].words[0], 0x0308);
        EXPECT_EQ(w[6 + i].words[1], 0);
        EXPECT_EQ(w[6 + i].words[4], 0x1F08);
        EXPECT_EQ(w[6 + i].words[32], 0);
        EXPECT_EQ(w[6 + i].words[33], 1);
        EXPECT_TRUE(Is(w[9 + i], 'D', 0) && w[9 + i].words == Words{0});
    }
    ASSERT_TRUE(execution_->WaitIdle(1, 20s));
    ASSERT_TRUE(execution_->WaitIdle(5, 20s));
    EXPECT_EQ(execution_->Completed(1), 1);
    EXPECT_EQ(execution_->Completed(5), 1);
    // Spindle 2 had program 0, so it never ran.
    EXPECT_EQ(execution_->Completed(2), 0);
    // The result word for spindle 5 with program 31 is 5 × 256 + 31.
    EXPECT_EQ(Mem(5, 'R', emu::kResultBase, 1)[0], 5 * 256 + 31);
}

TEST_F(ExecutionAccessTest, BroadcastStartCheckFailsWhenNoSpindleRuns) {
    TWinComms& c = Comms();
    execution_->SetNoAcknowledge(2, true);
    int32_t programs[32] = {};
    programs[1] = 4;
    // Spindle 2 is the only one asked to start and it never acknowledges, so the check finds no
    // run and the call fails.
    EXPECT_FALSE(c.BroadcastStart(programs, true));
    // Without the check nothing is asked.
    EXPECT_TRUE(c.BroadcastStart(programs, false));
}

TEST_F(ExecutionAccessTest, BroadcastStartRefusesProgramsOutOfRange) {
    TWinComms& c = Comms();
    for (int bad : {32, 33, -1}) {
        int32_t programs[32] = {};
        programs[0] = 1;
        programs[7] = bad;
        // A single entry outside 0..31 refuses the whole broadcast, even though entry 0 is valid,
        // and nothing is logged.
        EXPECT_FALSE(c.BroadcastStart(programs, false));
    }
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ExecutionAccessTest, EmergencyStopReportsTheSpindlesStillRunning) {
    TWinComms& c = Comms();
    execution_->SetRun(100, 50ms);
    ASSERT_EQ(c.StartProgram(1, 1, nullptr), 0);
    ASSERT_EQ(c.StartProgram(2, 1, nullptr), 0);
    ASSERT_EQ(c.StartProgram(3, 1, nullptr), 0);
    execution_->SetIgnoreStop(2, true);
    int32_t flags[32] = {};
    // flags[i] selects spindle i + 1, so spindles 1 and 2 are stopped and spindle 3 is left alone.
    flags[0] = flags[1] = 1;
    uint32_t notStopped = 0;
    EXPECT_FALSE(c.BroadcastEmergencyStop(flags, &notStopped));
    // Bit i of notStopped stands for spindle i + 1: 0x2 reports spindle 2, which ignored the stop.
    EXPECT_EQ(notStopped, 0x2u);
    EXPECT_FALSE(execution_->Running(1));
    EXPECT_TRUE(execution_->Running(2));
    EXPECT_TRUE(execution_->Running(3)); // not flagged
    // A stopped run does not count as completed.
    EXPECT_EQ(execution_->Completed(1), 0);

    execution_->SetIgnoreStop(2, false);
    flags[2] = 1;
    EXPECT_TRUE(c.BroadcastEmergencyStop(flags, &notStopped));
    EXPECT_EQ(notStopped, 0u);
    EXPECT_FALSE(execution_->Running(3));

    // A flagged spindle that does not answer the read-back is not confirmed
    // as stopped, even though the broadcast reached it.
    ASSERT_EQ(c.StartProgram(3, 1, nullptr), 0);
    emulator_.SilenceSpindle(3);
    EXPECT_FALSE(c.BroadcastEmergencyStop(flags, &notStopped));
    // 0x4 is spindle 3, which was stopped but gave no answer to the read-back.
    EXPECT_EQ(notStopped, 0x4u);
    EXPECT_FALSE(execution_->Running(3));
    // Makes spindle 3 answer again, so the silence does not carry over.
    emulator_.SilenceSpindle(3, -1);
}

TEST_F(ExecutionAccessTest, WriteRemoteStartFlag) {
    EXPECT_TRUE(Comms().WriteRemoteStartFlag(6, 1));
    EXPECT_EQ(emulator_.Get(6, 'D', 8611), 1);
}

// --- settings blocks ----------------------------------------------------------

TEST_F(ExecutionAccessTest, PortsAreWrittenInOrderEachFollowedByItsNumber) {
    TWinComms& c = Comms();
    PortSettingsRecord r{};
    r.Port[0] = {115200, 3, 4};
    r.Port[1] = {0x12345678, -1, 0};
    r.Port[2] = {9600, 7, 8};
    r.Word685 = 42;
    ASSERT_TRUE(c.TransferPortSettings(1, &r, 1));
    auto w = Writes();
    ASSERT_EQ(w.size(), 7u);
    // Each port takes four words at R100, R104 and R108. Each block is followed by its port
    // number, 1 to 3, in D149, and the last write goes to R685.
    const uint32_t ports[3] = {100, 104, 108};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Is(w[2 * i], 'R', ports[i]));
        EXPECT_TRUE(Is(w[2 * i + 1], 'D', 149));
        EXPECT_EQ(w[2 * i + 1].words, Words{static_cast<int16_t>(i + 1)});
    }
    // A 32-bit value is split into its high word first: 115200 is 0x0001C200, which gives 1 and
    // 0xC200, and 0xC200 is stored signed as 115200 − 65536.
    EXPECT_EQ(w[0].words, (Words{1, static_cast<int16_t>(115200 - 65536), 3, 4}));
    EXPECT_EQ(w[2].words, (Words{0x1234, 0x5678, -1, 0}));
    EXPECT_TRUE(Is(w[6], 'R', 685));

    PortSettingsRecord back{};
    ASSERT_TRUE(c.TransferPortSettings(1, &back, 0));
    // Reading the record back restores every byte, so the packing loses nothing.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(ExecutionAccessTest, FieldbusSettingsCarryAddressesAndNameWithBytesExchanged) {
    TWinComms& c = Comms();
    FieldbusSettingsRecord r{};
    r.DeviceType = 2;
    r.Word13_1 = 3;
    r.Word13_2 = 4;
    r.Word22_0 = 5;
    r.Word22_1 = 6;
    r.Word28_0 = 7;
    r.Word28_1 = 0xFFFF;
    const uint8_t ip[4] = {192, 168, 3, 40};
    std::memcpy(r.IpAddress, ip, 4);
    std::memcpy(r.SubnetMask, "\xFF\xFF\xFF\x00", 4);
    std::memcpy(r.Gateway, "\xC0\xA8\x03\x01", 4);
    std::strcpy(r.StationName, "press-line-07");
    ASSERT_TRUE(c.TransferAnybusSettings(1, &r, 1));
    EXPECT_EQ(Mem(1, 'R', 16, 2), (Words{static_cast<int16_t>(0xC0A8), 0x0328}));
    EXPECT_EQ(Mem(1, 'R', 30, 1)[0], ('p' << 8) | 'r');
    // R13..R15 hold DeviceType, then Word13_1 and Word13_2.
    EXPECT_EQ(Mem(1, 'R', 13, 3), (Words{2, 3, 4}));
    auto w = Writes();
    ASSERT_EQ(w.size(), 9u);
    // Nine writes go out, and the last two are R50 followed by R40.
    EXPECT_TRUE(Is(w[7], 'R', 50) && Is(w[8], 'R', 40));

    FieldbusSettingsRecord back{};
    ASSERT_TRUE(c.TransferAnybusSettings(1, &back, 0));
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(ExecutionAccessTest, FieldbusTypeFiveReadsTheActualAddressesAfterTheHandshake) {
    TWinComms& c = Comms();
    // A device type of 5 in R13 makes the read take the addresses from C800, C802 and C804 instead
    // of from R16.
    emulator_.Set(1, 'R', 13, 5);
    emulator_.SetWords(1, 'R', 16, {0x0A0B, 0x0C0D});
    emulator_.SetWords(1, 'C', 800, {static_cast<int16_t>(0xAC10), 0x0002});
    emulator_.SetWords(1, 'C', 802, {-1, 0});
    emulator_.SetWords(1, 'C', 804, {static_cast<int16_t>(0xAC10), 0x0001});
    FieldbusSettingsRecord r{};
    ASSERT_TRUE(c.TransferAnybusSettings(1, &r, 0));
    const uint8_t ip[4] = {0xAC, 0x10, 0x00, 0x02};
    // C800 gives the address bytes AC 10 00 02, not the 0A 0B 0C 0D that was planted in R16.
    EXPECT_EQ(std::memcmp(r.IpAddress, ip, 4), 0);
    EXPECT_EQ(r.Gateway[3], 1);
    // The handshake word is back at 0 once the read finishes.
    EXPECT_EQ(emulator_.Get(1, 'C', emu::kFieldbusHandshake), 0);

    settings_->SetFieldbusReads(0); // never answers
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.TransferAnybusSettings(1, &r, 0));
    const auto took = std::chrono::steady_clock::now() - start;
    // With the fieldbus reads never answered, the read gives up after no less than 2.5 s and
    // fails.
    EXPECT_GE(took, 2500ms);
    EXPECT_LT(took, 60s);
}

TEST_F(ExecutionAccessTest, IndexGoesToBothWordsAndAFailureSkipsTheSecond) {
    TWinComms& c = Comms();
    int value = 0xBEEF;
    ASSERT_TRUE(c.TransferIndex(3, &value, 1));
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(3, 'D', 220)), 0xBEEF);
    // A single index value goes to both D220 and R47251; the 0xBEEF pattern shows that all 16 bits
    // get through.
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(3, 'R', 47251)), 0xBEEF);
    int back = 0;
    ASSERT_TRUE(c.TransferIndex(3, &back, 0));
    EXPECT_EQ(back, 0xBEEF);

    emulator_.ClearLog();
    // Drops every write, so the first write fails.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'W');
    value = 5;
    EXPECT_FALSE(c.TransferIndex(3, &value, 1));
    for (const auto& r : Writes())
        EXPECT_FALSE(Is(r, 'R', 47251));
    emulator_.ClearFaults();
}

TEST_F(ExecutionAccessTest, SmallSettingsBlocksRoundTrip) {
    TWinComms& c = Comms();
    // Date format.
    int format = 0xFFFE, formatBack = 0;
    ASSERT_TRUE(c.TransferDateFormat(2, &format, 1));
    ASSERT_TRUE(c.TransferDateFormat(2, &formatBack, 0));
    EXPECT_EQ(formatBack, 0xFFFE);
    // Other settings, one word each at five addresses.
    short other[5] = {1, 2, 3, 4, -5}, otherBack[5] = {};
    ASSERT_TRUE(c.TransferOtherSettings(2, other, 1));
    const uint32_t otherAt[5] = {47246, 47244, 47147, 47296, 694};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(emulator_.Get(2, 'R', otherAt[i]), other[i]);
    ASSERT_TRUE(c.TransferOtherSettings(2, otherBack, 0));
    EXPECT_EQ(std::memcmp(other, otherBack, sizeof other), 0);
    // Wave sampling and the judge channels.
    short sampling[4] = {10, 20, 30, 40}, samplingBack[4] = {};
    ASSERT_TRUE(c.TransferWaveSampling(2, sampling, 1));
    ASSERT_TRUE(c.TransferWaveSampling(2, samplingBack, 0));
    EXPECT_EQ(std::memcmp(sampling, samplingBack, sizeof sampling), 0);
    int codes[2] = {0x12, 0x34}, codesBack[2] = {};
    ASSERT_TRUE(c.TransferWaveJudgeChannels(2, codes, 1));
    // The two channel codes share a single word, with the first in the high byte: 0x12 and 0x34
    // give 0x1234. Reading splits the word back into the two codes.
    EXPECT_EQ(emulator_.Get(2, 'R', 47205), 0x1234);
    ASSERT_TRUE(c.TransferWaveJudgeChannels(2, codesBack, 0));
    EXPECT_EQ(codesBack[0], 0x12);
    EXPECT_EQ(codesBack[1], 0x34);
    // Directions other than 0 and 1 do nothing.
    emulator_.ClearLog();
    EXPECT_TRUE(c.TransferDateFormat(2, &format, 2));
    EXPECT_TRUE(c.TransferOtherSettings(2, other, 5));
    EXPECT_TRUE(c.TransferWaveSampling(2, sampling, -1));
    EXPECT_TRUE(c.TransferWaveJudgeChannels(2, codes, 3));
    EXPECT_TRUE(c.TransferIndex(2, &format, 2));
    // A direction other than 0 or 1 returns true without sending any request.
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ExecutionAccessTest, JogSpeedsAndTheConnectedToolName) {
    TWinComms& c = Comms();
    emulator_.SetWords(1, 'R', 47128, {100, 200, 300, 400});
    // "SP-40" padded with spaces, two characters a word.
    emulator_.SetWords(1, 'R', 218,
                       {('S' << 8) | 'P', ('-' << 8) | '4', ('0' << 8) | ' ', 0x2020, 0x2020,
                        0x2020, 0x2020, 0x2020});
    emulator_.Set(1, 'R', 253, 3000);
    emulator_.Set(1, 'R', 690, 9);
    JogSettingsRecord r;
    // Fills the record with 0x55 so that only fields the read really sets can match the checks
    // below.
    std::memset(&r, 0x55, sizeof r);
    ASSERT_TRUE(c.TransferJogSpeeds(1, &r, 0));
    EXPECT_EQ(r.Speeds[3], 400);
    // Trailing spaces are cut from the tool name read from R218.
    EXPECT_STREQ(r.ToolName, "SP-40");
    // The word 3000 in R253 arrives as a float.
    EXPECT_EQ(r.SpeedInputMax, 3000.0f);
    EXPECT_EQ(r.Word690, 9);

    r.Speeds[0] = 150;
    r.Word690 = 11;
    emulator_.ClearLog();
    ASSERT_TRUE(c.TransferJogSpeeds(1, &r, 1));
    // The write sends only two requests, and they carry the speeds at R47128 and the word at R690
    // checked below.
    EXPECT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Mem(1, 'R', 47128, 1)[0], 150);
    EXPECT_EQ(emulator_.Get(1, 'R', 690), 11);
}

TEST_F(ExecutionAccessTest, CommunicationTestCountsFramesWhileStarted) {
    TWinComms& c = Comms();
    short value[2] = {0, 0};
    ASSERT_TRUE(c.CommTestControl(1, value, 0));
    // Mode 0 starts the count, and C483 reads 1.
    EXPECT_EQ(emulator_.Get(1, 'C', 483), 1);
    for (int i = 0; i < 5; ++i)
        c.ReadVersionClass(1);
    ASSERT_TRUE(c.CommTestControl(1, value, 2));
    // Mode 2 returns the 32-bit count with the high word in value[0]; the unsigned casts keep a
    // set top bit from spreading into the other half.
    const uint32_t counted = static_cast<uint32_t>(static_cast<uint16_t>(value[0])) << 16 |
                             static_cast<uint16_t>(value[1]);
    // At least the five version reads must have been counted.
    EXPECT_GE(counted, 6u);

    value[0] = 0;
    ASSERT_TRUE(c.CommTestControl(1, value, 1));
    // Mode 1 puts 21 into C483, and two reads in a row then give the same count, so counting has
    // stopped.
    EXPECT_EQ(emulator_.Get(1, 'C', 483), 21);
    short a[2], b[2];
    ASSERT_TRUE(c.CommTestControl(1, a, 2));
    ASSERT_TRUE(c.CommTestControl(1, b, 2));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);

    ASSERT_TRUE(c.CommTestControl(1, value, 3));
    // Mode 3 sets the count words C484..C485 to zero, and mode 4 is refused.
    EXPECT_EQ(Mem(1, 'C', 484, 2), (Words{0, 0}));
    EXPECT_FALSE(c.CommTestControl(1, value, 4));
}

TEST_F(ExecutionAccessTest, RotarySwitchesGiveTheSpindleNumberAndSw1) {
    TWinComms& c = Comms();
    int out[3] = {-1, -1, -1};
    ASSERT_TRUE(c.ReadRotarySwitches(23, out));
    // For spindle 23 the emulator's defaults give the digits 2 and 3, with 0 as the third value.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 0);
    emulator_.SetWords(7, 'C', 18, {static_cast<int16_t>(0x8001), 0x0095});
    ASSERT_TRUE(c.ReadRotarySwitches(7, out));
    // The low byte of the second C18 word gives one digit per nibble, so 0x0095 gives 9 and 5. The
    // first word, 0x8001, is returned unchanged as the third value.
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 0x8001);
}

} // namespace
