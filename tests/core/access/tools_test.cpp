// Tool and motor accessors against the emulator: the tool record in both
// directions with every kind of field, the command register, motor commands
// and monitors, origin return, ZERO and the current tool's words.
#include "tests/core/access/DeviceFixture.h"

#include "platform/Tick.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using emu::ToolModel;

namespace {

class ToolsTest : public DeviceTest {
protected:
    // Reads tool 1 of a spindle in direction 0, the receive. EXPECT rather than ASSERT lets a test
    // go on after a failed transfer, with the record still zero-filled from r{}.
    ToolRecord Receive(int spindle = 2) {
        ToolRecord r{};
        EXPECT_EQ(comms_->TransferToolRecord(spindle, 1, 0, &r), 0);
        return r;
    }
};

// Checks each converted field of the stored tool against its decoded value, and the case names
// carry the scale each field travels at. For example, Full_scale at x100 is the word 5000 read as
// 50.0, and the write test further down finds 5000 again at R201.
TEST_F(ToolsTest, ReceiveConvertsEveryKindOfField) {
    tool_->StoreTool(2);
    const ToolRecord r = Receive();
    struct FloatCase {
        const char* name;
        float value, expected;
    } floats[] = {
        {"Full_scale x100", r.Full_scale, 50.0f},
        {"Gear_rate x1000", r.Gear_rate, 5.0f},
        {"Maxmum_stroke x100", r.Maxmum_stroke, 150.0f},
        {"Trq_Curnt_Gain x100", r.Trq_Curnt_Gain, 123.45f},
        {"Trq_Curnt_Offset x100", r.Trq_Curnt_Offset, -2.5f},
        {"TrqInpMax x100", r.TrqInpMax, 30.0f},
        {"orgn_spd_Q16", r.orgn_spd_Q16, 300.0f},
        {"kp_iq_Q16", r.kp_iq_Q16, 0.75f},
        {"ki_pos_Q16", r.ki_pos_Q16, 7.5f},
        {"max_spd_Q16", r.max_spd_Q16, 3000.0f},
        {"i_Smax_Q16_if", r.i_Smax_Q16_if, -2.5f},
    };
    // The name streamed after each check says which row failed, which the loop line alone cannot.
    for (const auto& c : floats)
        EXPECT_FLOAT_EQ(c.value, c.expected) << c.name;
    // Integers are widened to long long, so fields of every width and sign, and single array
    // elements, share one table.
    struct IntCase {
        const char* name;
        long long value, expected;
    } ints[] = {
        {"CAL_voltage", r.CAL_voltage, 250},
        {"Lead", r.Lead, 500},
        {"Override_rate", r.Override_rate, -5},
        {"Full_scale_out", r.Full_scale_out, 1000},
        {"acc_time", r.acc_time, 6},
        {"Encoder_Pulse", r.Encoder_Pulse, 8192},
        {"OverrideUuseFlag", r.OverrideUuseFlag, 1},
        {"LoadCorrectionA", r.LoadCorrectionA[0], 1250},
        {"LoadCorrectionA decimals", r.LoadCorrectionA[1], 3},
        {"Reserved64", r.Reserved64[0], 0x140},
        {"orgn_drct", r.orgn_drct, -1},
        {"itg_pos_lmt", r.itg_pos_lmt, 100000},
        {"in_position", r.in_position, -20},
        {"Reserved132", r.Reserved132[7], 0x300 + 139},
        {"enc_offset", r.enc_offset, -120},
        {"enc_base_reso", r.enc_base_reso, 2048},
        {"enc_magnify", r.enc_magnify, 4},
    };
    for (const auto& c : ints)
        EXPECT_EQ(c.value, c.expected) << c.name;
    // The type name loses its padding; the others travel as they are.
    EXPECT_EQ(std::string(r.Tool_type_name, 16), std::string("SP-50KN-A\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(std::memcmp(r.Motor_type_name, "MTR-750W\0\0\0\0\0\0\0\0", 16), 0);
    EXPECT_EQ(std::memcmp(r.Model_number, "PX-2013\0\0\0\0\0\0\0\0\0", 16), 0);
}

TEST_F(ToolsTest, TransmitWritesBackTheSameWordsAndRunsCommands3And12) {
    tool_->StoreTool(2);
    ToolRecord r = Receive();
    r.Encoder_Pulse = 1; // set from resolution x magnification
    // Zeroes the 140-word tool block at R200, so the comparison below can only pass if the
    // transmit wrote every word.
    emulator_.SetWords(2, 'R', 200, std::vector<int16_t>(140, 0));
    // Does the same for the 20-word motor block at R660.
    emulator_.SetWords(2, 'R', 660, std::vector<int16_t>(20, 0));
    const auto tool = ToolModel::ToolWords();
    // Puts the stored type name back into R218..R225, the eight words the name uses. The transmit
    // then sees an unchanged name and runs commands instead of requesting a tool change.
    emulator_.SetWords(2, 'R', 218, std::vector<int16_t>(tool.begin() + 18, tool.begin() + 26));
    // R680 is zeroed so that the 1 read back proves the transmit set it. The monitor test shows
    // that 0 there means no tool.
    emulator_.Set(2, 'R', 680, 0);
    EXPECT_EQ(comms_->TransferToolRecord(2, 1, 1, &r), 0);
    // Encoder_Pulse went in as 1, yet the words match the stored tool because the accessor derives
    // it: resolution 2048 times magnification 4 gives 8192.
    EXPECT_EQ(emulator_.GetWords(2, 'R', 200, 140), ToolModel::ToolWords());
    EXPECT_EQ(emulator_.GetWords(2, 'R', 660, 20), ToolModel::MotorWords());
    EXPECT_EQ(emulator_.Get(2, 'R', 680), 1);
    // Order matters here: command 3 runs before command 12.
    EXPECT_EQ(tool_->Commands(2), std::vector<int>({3, 12}));
    EXPECT_TRUE(tool_->ToolChangeRequests(2).empty());
    // The caller's record is left as it was.
    EXPECT_EQ(r.Encoder_Pulse, 1);
}

TEST_F(ToolsTest, ChangedTypeNameRequestsAToolChangeInsteadOfCommands) {
    tool_->StoreTool(2);
    ToolRecord r = Receive();
    std::memcpy(r.Tool_type_name, "SP-30KN\0", 8);
    // Answer 4 marks a requested tool change and is distinct from success, 0.
    EXPECT_EQ(comms_->TransferToolRecord(2, 1, 1, &r), 4);
    // The request names tool 1, the tool that was transferred.
    EXPECT_EQ(tool_->ToolChangeRequests(2), std::vector<int>({1}));
    EXPECT_TRUE(tool_->Commands(2).empty());
    // The new name went out padded with spaces, first character high.
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(2, 'R', 218)), 0x5350); // "SP"
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(2, 'R', 221)), 0x4E20); // "N "
}

TEST_F(ToolsTest, ReceiveAndTransmitRefusals) {
    ToolRecord r{};
    // No tool stored.
    EXPECT_EQ(comms_->TransferToolRecord(2, 1, 0, &r), 1);
    tool_->StoreTool(2);
    // Only tool 1 exists on a spindle.
    EXPECT_EQ(comms_->TransferToolRecord(2, 2, 0, &r), 2);
    EXPECT_EQ(comms_->TransferToolRecord(2, 2, 1, &r), 2);
    // The comparison of the connected tool follows the same rule and answers the same code 2 for a
    // tool number other than 1.
    EXPECT_EQ(comms_->CompareConnectedTool(2, 2, "SP-50KN-A"), 2);
    // Other directions do nothing.
    emulator_.ClearLog();
    // Direction 5 answers 0 without any traffic, which the empty log proves.
    EXPECT_EQ(comms_->TransferToolRecord(2, 1, 5, &r), 0);
    EXPECT_EQ(emulator_.LogSize(), 0u);
    // A controller that is not supported gets nothing.
    emulator_.SetVersion(3, 10205);
    tool_->StoreTool(3);
    EXPECT_EQ(comms_->TransferToolRecord(3, 1, 1, &r), 2);
    // Exactly one warning is raised, with code 137.
    EXPECT_EQ(warnings_, std::vector<int>({137}));
    EXPECT_TRUE(WritesTo('R', 200, 3).empty());
}

TEST_F(ToolsTest, CommandRegisterOutcomes) {
    // Polls are counted rather than timed: a busy machine only slows them.
    struct Case {
        ToolModel::Command behaviour;
        int16_t other;
        int delayMs;
        int expected;
        // minMs is the earliest the answer may come, since the first poll is due at 400 ms.
        // maxPolls bounds the reads of the command register C324.
        int minMs, maxPolls;
    } cases[] = {
        {ToolModel::Command::Clears, 0, 100, 0, 400, 1},
        {ToolModel::Command::Clears, 0, 700, 0, 700, 4},  // polls at 400, 500, 600 and 700 ms
        {ToolModel::Command::TurnsInto, 7, 0, 2, 400, 1}, // at the first poll
    };
    for (const auto& c : cases) {
        // The model's register clears after delayMs, or with TurnsInto takes the value other.
        // ExecuteCommand answers 0 for a clear and 2 for another value.
        tool_->SetCommandBehaviour(c.behaviour, c.other, std::chrono::milliseconds(c.delayMs));
        emulator_.ClearLog();
        const uint32_t start = GetTickCount();
        EXPECT_EQ(comms_->ExecuteCommand(2, 15), c.expected);
        const uint32_t ms = GetTickCount() - start;
        EXPECT_GE(ms, static_cast<uint32_t>(c.minMs));
        // Reads of C324 after the log was cleared are the accessor's polls of the command
        // register.
        const int polls = ReadsOf('C', 324);
        EXPECT_GE(polls, 1);
        EXPECT_LE(polls, c.maxPolls);
    }
    // Another code answers 3 from the tool transmit, after command 3.
    tool_->StoreTool(4);
    ToolRecord r = Receive(4);
    EXPECT_EQ(comms_->TransferToolRecord(4, 1, 1, &r), 3);
    EXPECT_EQ(tool_->Commands(4), std::vector<int>({3}));
}

TEST_F(ToolsTest, StuckCommandRegisterTimesOutAfterSixtyPolls) {
    // With a register that never clears, the accessor gives up after its sixtieth poll and answers
    // 1. The time bound shows the polls were spaced out, not fired back to back.
    tool_->SetCommandBehaviour(ToolModel::Command::Stuck);
    emulator_.ClearLog();
    const uint32_t start = GetTickCount();
    EXPECT_EQ(comms_->ExecuteCommand(2, 15), 1);
    const uint32_t ms = GetTickCount() - start;
    EXPECT_GE(ms, 6200u);
    EXPECT_EQ(ReadsOf('C', 324), 60);
    // The write that fails answers 1 at once.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'W');
    EXPECT_EQ(comms_->ExecuteCommand(2, 15), 1);
}

TEST_F(ToolsTest, ZeroCommandsCalSwitchAndSwitches) {
    struct ZeroCase {
        int mode;
        std::vector<int16_t> words;
    } zeros[] = {{0, {1, 2}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {}}};
    // Mode 0 writes 1 then 2 to D6, modes 1 to 3 each write their own number once, and mode 4
    // writes nothing yet still answers true.
    for (const auto& c : zeros) {
        emulator_.ClearLog();
        EXPECT_TRUE(comms_->WriteZeroCommand(2, c.mode));
        std::vector<int16_t> seen;
        // Only the first word of each write to D6 is kept, in the order written.
        for (const auto& w : WritesTo('D', 6))
            seen.push_back(w.at(0));
        EXPECT_EQ(seen, c.words) << c.mode;
    }
    struct SwitchCase {
        int value, which;
        uint32_t address;
        int16_t written;
    } switches[] = {{0, 1, 467, 2}, {1, 1, 467, 1}, {5, 0, 466, 5}, {0, 0, 466, 0}};
    // which 1 selects C467, where value 0 goes out as 2 and value 1 as 1. which 0 selects C466 and
    // writes the value unchanged, so 5 goes out as 5.
    for (const auto& c : switches) {
        emulator_.ClearLog();
        EXPECT_TRUE(comms_->WriteToolSwitch(2, c.value, c.which));
        // ASSERT stops the case before [0] indexes a missing write.
        ASSERT_EQ(WritesTo('C', c.address).size(), 1u);
        EXPECT_EQ(WritesTo('C', c.address)[0][0], c.written);
    }
    emulator_.ClearLog();
    // Each of the two cal switch calls with last argument 1 issues a command through C324, 10 then
    // 11. The call with last argument 0 neither reads nor writes.
    EXPECT_TRUE(comms_->WriteCalSwitch(2, 1, 1));
    EXPECT_TRUE(comms_->WriteCalSwitch(2, 0, 1));
    EXPECT_TRUE(comms_->WriteCalSwitch(2, 1, 0)); // reads nothing, writes nothing
    EXPECT_TRUE(comms_->WriteManualOperation(2, 3));
    // Addresses are logged as area letter and six digits. The manual operation write lands on
    // C298, after the two command writes.
    EXPECT_EQ(WriteAddresses(), std::vector<std::string>({"C000324", "C000324", "C000298"}));
    EXPECT_EQ(tool_->Commands(2), std::vector<int>({10, 11}));
}

TEST_F(ToolsTest, MotorCommandMovesTheCountAndTheMonitorShowsIt) {
    tool_->StoreTool(2);
    tool_->SetEncoderCount(2, 5000);
    // Manual operation is set first, since the motor obeys only then, as the next test shows.
    ASSERT_TRUE(comms_->WriteManualOperation(2, 1));
    // Positions to 0 from count 5000. At 600 rpm, which is 10 turns a second of 8192 pulses, the
    // move takes well under a second.
    MotorCommandRecord cmd{};
    cmd.A = 600.0f; // rpm: 81920 pulses a second
    cmd.B = 0;      // target
    cmd.C = 7;
    cmd.F = 1.25f;
    cmd.G = 3;
    cmd.H = 3; // positioning
    cmd.I = 1;
    cmd.J = 9;
    ASSERT_TRUE(comms_->WriteMotorCommand(2, &cmd));
    // J goes alone to D8557, and the pair of 3s goes to D8561.
    EXPECT_EQ(WritesTo('D', 8557).at(0), std::vector<int16_t>({9}));
    EXPECT_EQ(WritesTo('D', 8561).at(0), std::vector<int16_t>({3, 3}));
    // The main block is 15 words at C310. Word 0 is the rpm as the high word of 16.16, word 5 is
    // C, word 11 is F times 100 (1.25 giving 125), and words 12 to 14 are the last three settings.
    const auto words = WritesTo('C', 310).at(0);
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words[0], 600); // 16.16 high word
    EXPECT_EQ(words[5], 7);
    EXPECT_EQ(words[11], 125); // x100
    EXPECT_EQ(words[12], 3);
    EXPECT_EQ(words[13], 3);
    EXPECT_EQ(words[14], 1);
    MotorMonitorRecord m{};
    const uint32_t start = GetTickCount();
    // Polls the monitor until Word[0] reads 11, the rest state seen again in the next test, or
    // until 20 s pass. A slow machine therefore only delays the loop.
    do {
        ASSERT_TRUE(comms_->ReadMotorMonitor(2, &m));
    } while (m.Word[0] != 11 && GetTickCount() - start < 20000);
    EXPECT_EQ(m.Word[0], 11);
    EXPECT_EQ(m.Word[3], 0);
    EXPECT_EQ(m.EncoderCount, 0);
    EXPECT_FLOAT_EQ(m.Speed, 0.0f);
    // At count 0 the origin sensor is on, the angles are 0.
    int origin[3] = {-1, -1, -1};
    ASSERT_TRUE(comms_->TransferOriginSensor(2, origin, 0));
    EXPECT_EQ(origin[0], 0);
    EXPECT_EQ(origin[1], 0);
    EXPECT_EQ(origin[2], 1);
}

// The motor obeys only in manual operation; a speed run lasts until a stop,
// and leaving manual operation does not stop it.
TEST_F(ToolsTest, MotorCommandsNeedManualOperationAndASpeedRunLastsUntilStopped) {
    tool_->StoreTool(2);
    tool_->SetEncoderCount(2, 0);
    auto send = [&](int mode, float rpm) {
        MotorCommandRecord cmd{};
        cmd.A = rpm;
        cmd.H = static_cast<int16_t>(mode);
        cmd.I = 1;
        return comms_->WriteMotorCommand(2, &cmd);
    };
    auto monitor = [&] {
        MotorMonitorRecord m{};
        EXPECT_TRUE(comms_->ReadMotorMonitor(2, &m));
        return m;
    };
    ASSERT_TRUE(send(4, 60.0f)); // not in manual operation: refused
    EXPECT_FALSE(tool_->Moving(2));
    // The model logs every command, obeyed or not, so the six sends below make six entries.
    ASSERT_EQ(tool_->MotorCommands(2).size(), 1u);
    EXPECT_FALSE(tool_->MotorCommands(2)[0].obeyed);

    ASSERT_TRUE(comms_->WriteManualOperation(2, 1));
    ASSERT_TRUE(send(4, -60.0f)); // CCW: one turn a second
    EXPECT_TRUE(tool_->Moving(2));
    const MotorMonitorRecord running = monitor();
    EXPECT_FLOAT_EQ(running.Speed, -60.0f);
    // While running, Word[3] is nonzero and Word[0] reads 1. At rest they read 0 and 11.
    EXPECT_NE(running.Word[3], 0);
    EXPECT_EQ(running.Word[0], 1);
    ASSERT_TRUE(comms_->WriteManualOperation(2, 0));
    EXPECT_TRUE(tool_->Moving(2)) << "leaving manual operation does not stop the motor";
    // Waits for the count to change rather than sleeping a fixed time. A CCW run lowers it.
    const int32_t before = tool_->EncoderCount(2);
    const uint32_t start = GetTickCount();
    while (tool_->EncoderCount(2) == before && GetTickCount() - start < 20000)
        SleepMs(5);
    EXPECT_LT(tool_->EncoderCount(2), before);
    ASSERT_TRUE(send(4, 0.0f)); // refused again: still running
    EXPECT_TRUE(tool_->Moving(2));

    ASSERT_TRUE(comms_->WriteManualOperation(2, 1));
    ASSERT_TRUE(send(4, 0.0f)); // a speed of 0 stops it
    EXPECT_FALSE(tool_->Moving(2));
    const MotorMonitorRecord still = monitor();
    EXPECT_EQ(still.Word[0], 11);
    EXPECT_EQ(still.Word[3], 0);
    EXPECT_FLOAT_EQ(still.Speed, 0.0f);
    ASSERT_TRUE(send(4, 120.0f));
    ASSERT_TRUE(send(0, 0.0f)); // so does mode 0
    EXPECT_FALSE(tool_->Moving(2));
    // The log entries are: 0 the first refusal, 1 the CCW run, 2 the stop sent outside manual
    // operation and refused, 3 the obeyed stop, 4 the 120 rpm run, and 5 the mode 0 stop.
    const auto log = tool_->MotorCommands(2);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[1].mode, 4);
    EXPECT_DOUBLE_EQ(log[1].rpm, -60.0);
    EXPECT_FALSE(log[2].obeyed);
    EXPECT_TRUE(log[5].obeyed);
    EXPECT_EQ(log[5].mode, 0);
}

TEST_F(ToolsTest, AdMonitorLiveValuesAndToolData) {
    tool_->StoreTool(2);
    press_->SetState(2, 0x4000);
    tool_->SetEncoderCount(2, 16384); // two turns: 2 / 5.0 x 5.00 mm
    // C372 holds a 16.16 value: high word 2 plus low word 0x8000, which is one half, gives 2.5.
    emulator_.SetWords(2, 'C', 372, {2, static_cast<int16_t>(0x8000)});
    // Of these four words the record takes 11 and -2.
    emulator_.SetWords(2, 'C', 722, {0, 11, -1, -2});
    AdMonitorRecord r{};
    // A nonzero spare proves the record is cleared before it is filled.
    r.Spare[0] = 5;
    ASSERT_TRUE(comms_->ReadAdMonitor(2, &r, 0));
    EXPECT_EQ(r.Spare[0], 0);
    EXPECT_EQ(r.Motor.EncoderCount, 16384);
    EXPECT_NEAR(r.Position, 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(r.Speed, 0.0f);
    EXPECT_FLOAT_EQ(r.Value372, 2.5f);
    EXPECT_EQ(r.Value722[0], 11);
    EXPECT_EQ(r.Value722[1], -2);
    // Tool data: 3000 rpm at gear 5 and lead 5 mm is 50 mm/s.
    AdMonitorRecord t{};
    ASSERT_TRUE(comms_->ReadAdMonitor(2, &t, 1));
    EXPECT_STREQ(t.ToolTypeName, "SP-50KN-A");
    EXPECT_FLOAT_EQ(t.MaxMotorSpeed, 3000.0f);
    // 3000 rpm is 50 turns a second. Divided by gear 5 and multiplied by the 5 mm lead, that gives
    // 50 mm/s.
    EXPECT_FLOAT_EQ(t.MaxSpeed, 50.0f);
    EXPECT_FLOAT_EQ(t.TrqInpMax, 30.0f);
    EXPECT_FLOAT_EQ(t.MaxRatedCurrent, 13.5f);
    // A gear rate or pulse count of 0 gives 0, not a failure.
    for (uint32_t address : {202u, 246u}) {
        // StoreTool restores the whole tool on each pass, so only one of the two values is zero at
        // a time.
        tool_->StoreTool(2);
        emulator_.SetWords(2, 'R', address, {0, 0});
        AdMonitorRecord z{};
        ASSERT_TRUE(comms_->ReadAdMonitor(2, &z, 0)) << address;
        EXPECT_EQ(z.Position, 0.0f) << address;
        EXPECT_TRUE(std::isfinite(z.Speed));
    }
    emulator_.SetWords(2, 'R', 202, {0, 0});
    AdMonitorRecord z{};
    ASSERT_TRUE(comms_->ReadAdMonitor(2, &z, 1));
    EXPECT_EQ(z.MaxSpeed, 0.0f);
    // No tool, no tool data; no answer, no live values.
    emulator_.Set(2, 'R', 680, 0);
    EXPECT_FALSE(comms_->ReadAdMonitor(2, &z, 1));
    emulator_.Inject(emu::Fault::NoAnswer, 10);
    EXPECT_FALSE(comms_->ReadAdMonitor(2, &z, 0));
}

TEST_F(ToolsTest, OriginReturnDrivesTheRemoteInputsUnlessReturning) {
    press_->SetState(2, 0x4000);
    EXPECT_TRUE(comms_->RequestOriginReturn(2, 1));
    // Sets D8611, then pulses D0 from 1 back to 0 around the write of {0, 4} to C118.
    EXPECT_EQ(WriteAddresses(),
              std::vector<std::string>({"D008611", "D000000", "C000118", "D000000"}));
    EXPECT_EQ(WritesTo('D', 0), std::vector<std::vector<int16_t>>({{1}, {0}}));
    EXPECT_EQ(WritesTo('C', 118).at(0), std::vector<int16_t>({0, 4}));
    // The controller returns to the origin; asked again, nothing more.
    const uint32_t start = GetTickCount();
    // Polls the low byte of the spindle state until it reads 6, the origin state, within a 20 s
    // bound.
    while ((comms_->ReadSpindleState(2, nullptr) & 0xFF) != 6 && GetTickCount() - start < 20000)
        SleepMs(20);
    ASSERT_EQ(comms_->ReadSpindleState(2, nullptr) & 0xFF, 6);
    emulator_.ClearLog();
    // With the state already at 6, the request writes nothing and still answers true.
    EXPECT_TRUE(comms_->RequestOriginReturn(2, 1));
    EXPECT_TRUE(WriteAddresses().empty());
    // Mode 0 releases the origin state.
    EXPECT_TRUE(comms_->RequestOriginReturn(2, 0));
    // Release is a single write to D8588, after which the state leaves 6.
    EXPECT_EQ(WriteAddresses(), std::vector<std::string>({"D008588"}));
    EXPECT_NE(comms_->ReadSpindleState(2, nullptr) & 0xFF, 6);
    // No answer to the state read: false, nothing written.
    emulator_.ClearLog();
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    EXPECT_FALSE(comms_->RequestOriginReturn(2, 1));
    EXPECT_TRUE(WriteAddresses().empty());
}

TEST_F(ToolsTest, CurrentToolValuesByOperation) {
    tool_->StoreTool(2);
    emulator_.SetWords(2, 'C', 462, {1024, 0, 0, 0, 0});
    ToolProofreadRecord r{};
    // Operation 0 reads live values, 1 reads the tool fields, 2 writes them, 3 reads LiveB from
    // C336, and 4 writes the override. Other numbers, such as 9, still answer true.
    ASSERT_TRUE(comms_->TransferToolProofreadValues(2, &r, 0, false));
    EXPECT_FLOAT_EQ(r.LiveA, 3072.0f / 4096.0f * 10.0f);
    EXPECT_FLOAT_EQ(r.LiveB, 25.0f);
    ASSERT_TRUE(comms_->TransferToolProofreadValues(2, &r, 1, false));
    EXPECT_FLOAT_EQ(r.Full_scale, 50.0f);
    EXPECT_EQ(r.Full_scale_out, 1000);
    EXPECT_EQ(r.CAL_voltage, 250);
    EXPECT_EQ(r.CAL_alowance, 30);
    EXPECT_EQ(r.ZERO_alowance, 20);
    EXPECT_EQ(r.Override_rate, -5);
    EXPECT_EQ(r.OverrideUuseFlag, 1);
    // Write with and without keeping the calibration values.
    struct Case {
        bool keep;
        int16_t fullScaleLow, calVoltage;
    } cases[] = {{true, 5000, 250}, {false, 6000, 300}};
    // keep true leaves full scale and CAL voltage as stored: R201 keeps 5000, which is 50.0 at
    // x100, and R204 keeps 250. keep false writes 60.0 as 6000 and writes 300. CAL_alowance at
    // R205 and the flag at R248 go out either way.
    for (const auto& c : cases) {
        // Each pass starts from a freshly stored tool, so the first pass's writes cannot decide
        // the second pass's checks.
        tool_->StoreTool(2);
        ToolProofreadRecord w = r;
        w.Full_scale = 60.0f;
        w.CAL_voltage = 300;
        w.CAL_alowance = 31;
        w.OverrideUuseFlag = 0;
        ASSERT_TRUE(comms_->TransferToolProofreadValues(2, &w, 2, c.keep));
        EXPECT_EQ(emulator_.Get(2, 'R', 201), c.fullScaleLow);
        EXPECT_EQ(emulator_.Get(2, 'R', 204), c.calVoltage);
        EXPECT_EQ(emulator_.Get(2, 'R', 205), 31);
        EXPECT_EQ(emulator_.Get(2, 'R', 248), 0);
        EXPECT_EQ(emulator_.Get(2, 'R', 264), 0x140); // written back as it was
    }
    // Each operation-2 write ran command 3 once.
    EXPECT_EQ(tool_->Commands(2), std::vector<int>({3, 3}));
    emulator_.SetWords(2, 'C', 336, {0, 1234});
    ASSERT_TRUE(comms_->TransferToolProofreadValues(2, &r, 3, false));
    // C336 {0, 1234} reads as 12.34, the low word divided by 100.
    EXPECT_FLOAT_EQ(r.LiveB, 12.34f);
    r.Override_rate = 7;
    r.OverrideUuseFlag = 1;
    ASSERT_TRUE(comms_->TransferToolProofreadValues(2, &r, 4, false));
    // Operation 4 puts the rate at R210 and the flag at R248.
    EXPECT_EQ(emulator_.Get(2, 'R', 210), 7);
    EXPECT_EQ(emulator_.Get(2, 'R', 248), 1);
    EXPECT_TRUE(comms_->TransferToolProofreadValues(2, &r, 9, false));
}

TEST_F(ToolsTest, CalibrationWritesFailWhenCommandThreeDoesNotFinish) {
    ToolProofreadRecord record{};
    record.Override_rate = 7;
    short words[4] = {1, 7, 20, 30};
    const struct {
        const char* name;
        std::function<bool()> write;
    } writes[] = {
        {"tool block", [&] { return comms_->TransferToolProofreadValues(2, &record, 2, false); }},
        {"override", [&] { return comms_->TransferToolProofreadValues(2, &record, 4, false); }},
        {"allowances", [&] { return comms_->TransferToolAllowanceWords(2, words, 1); }},
    };
    for (const auto& w : writes) {
        // Clears lets command 3 finish. TurnsInto 9 does not, and the write must then answer
        // false.
        for (const bool finishes : {true, false}) {
            SCOPED_TRACE(std::string(w.name) + (finishes ? ", finishes" : ", fails"));
            tool_->StoreTool(2);
            tool_->SetCommandBehaviour(
                finishes ? ToolModel::Command::Clears : ToolModel::Command::TurnsInto, 9);
            const size_t before = tool_->Commands(2).size();
            EXPECT_EQ(w.write(), finishes);
            // Each write issues exactly one command, 3, in both cases.
            ASSERT_EQ(tool_->Commands(2).size(), before + 1);
            EXPECT_EQ(tool_->Commands(2).back(), 3);
            // The tool block and override writes put the record's rate at R210, and the allowance
            // write puts words[1] there. So the words were written before the command's outcome
            // was known.
            EXPECT_EQ(emulator_.Get(2, 'R', 210), 7); // the words went out either way
        }
    }
    // The register's reads go unanswered, or it never clears: false.
    tool_->SetCommandBehaviour(ToolModel::Command::Clears);
    // Reads of the command register fail, so the override write answers false.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    EXPECT_FALSE(writes[1].write());
    emulator_.ClearFaults();
    tool_->SetCommandBehaviour(ToolModel::Command::Stuck);
    EXPECT_FALSE(writes[1].write());
    tool_->SetCommandBehaviour(ToolModel::Command::Clears);
    // Back on Clears with the faults gone, the same write answers true again.
    EXPECT_TRUE(writes[1].write());
}

TEST_F(ToolsTest, AllowanceWordsConnectedSpindleAndVersions) {
    tool_->StoreTool(2);
    short words[4] = {};
    // Direction 0 fills the four words: flag 1, override rate -5, then the ZERO allowance 20 and
    // the CAL allowance 30.
    ASSERT_TRUE(comms_->TransferToolAllowanceWords(2, words, 0));
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], -5);
    EXPECT_EQ(words[2], 20);
    EXPECT_EQ(words[3], 30);
    const short next[4] = {0, 4, 21, 32};
    std::memcpy(words, next, sizeof words);
    ASSERT_TRUE(comms_->TransferToolAllowanceWords(2, words, 1));
    // The allowances go out reversed: words[3] (32) lands at R205 and words[2] (21) at R206. The
    // rate goes to R210 and the flag to R248.
    EXPECT_EQ(emulator_.GetWords(2, 'R', 205, 2), std::vector<int16_t>({32, 21}));
    EXPECT_EQ(emulator_.Get(2, 'R', 210), 4);
    EXPECT_EQ(emulator_.Get(2, 'R', 248), 0);
    EXPECT_EQ(tool_->Commands(2), std::vector<int>({3}));

    // C7 supplies the first version word.
    emulator_.Set(2, 'C', 7, 0x0203);
    std::string name;
    short version[2] = {};
    ASSERT_TRUE(comms_->ReadConnectedSpindle(2, &name, version));
    EXPECT_EQ(name, "SP-50KN-A       "); // not trimmed
    EXPECT_EQ(version[0], 0x0203);
    // The second word is the emulator's default version.
    EXPECT_EQ(version[1], emu::kDefaultVersion);
    // A shorter name matches because both sides are padded.
    EXPECT_EQ(comms_->CompareConnectedTool(2, 1, "SP-50KN-A"), 0);
    EXPECT_EQ(comms_->CompareConnectedTool(2, 1, "SP-50KN-A "), 0);
    // A prefix of the name is a mismatch and answers 1.
    EXPECT_EQ(comms_->CompareConnectedTool(2, 1, "SP-50KN"), 1);
    emulator_.Inject(emu::Fault::NoAnswer, 10);
    // An unanswered read answers 2.
    EXPECT_EQ(comms_->CompareConnectedTool(2, 1, "SP-50KN-A"), 2);
}

} // namespace
