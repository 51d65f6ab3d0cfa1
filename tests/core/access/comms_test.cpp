// The controller access object against the controller emulator over UDP on
// loopback: settings, converters, link check, clock, state and I/O words, the
// result and wave rings and the bulk downloads.
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using emu::Judge;
using emu::Ring;

namespace {

// A progress window that records what the download did with it.
struct FakeProgress : TransferProgress {
    int max = -1, steps = 0, closed = 0, cancelAfter = -1;
    void Begin(int m) override { max = m; }
    void Step() override { ++steps; }
    void ProcessMessages() override {}
    bool Cancelled() const override { return cancelAfter >= 0 && steps >= cancelAfter; }
    void Close() override { ++closed; }
};

class CommsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The link talks only to the emulator on loopback.
        folder_ = std::make_unique<ndtest::ProgramFolder>(2);
        dir_ = folder_->Dir();
        ini_ = TDBase::MainSettingsFile();
        port_ = folder_->Port();
        std::ofstream(dir_ / "WaveSelect.gls") << "; test channels\r\n"
                                               << "01,1,2,Torque\r\n"
                                               << "05,5,0,\"Motor current\"\r\n"
                                               << "07,7,1,\"Analog input 1\"\r\n";
        ASSERT_TRUE(emulator_.ListenUdp(port_, ndtest::kEmulatorAddress));
        model_ = std::make_unique<emu::PressModel>(emulator_);
        db_ = std::make_unique<TDBase>();
        DBase = db_.get();
    }
    void TearDown() override {
        comms_.reset();
        model_.reset();
        emulator_.Stop();
        DBase = nullptr;
        db_.reset();
        folder_.reset();
    }
    TWinComms& Comms() {
        if (!comms_) {
            comms_ = std::make_unique<TWinComms>();
            comms_->ExeFolder = dir_.string() + "/";
            comms_->ShowWarning = [this](int m) { warnings_.push_back(m); };
            // No windows here: the downloads report to a recorder.
            comms_->CreateProgress = [this](TComponent*) { return &quiet_; };
            EXPECT_TRUE(comms_->Open(5008, 10, ini_.c_str()));
        }
        return *comms_;
    }
    void Collect(int spindle, int num, int numFilter, int wave, int waveFilter) {
        db_->Receive.Entry[spindle - 1] = {num, numFilter, wave, waveFilter, num + wave};
    }
    size_t WritesLogged() { return emulator_.Writes().size(); }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    fs::path dir_;
    std::string ini_;
    int port_ = 0;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> model_;
    std::unique_ptr<TDBase> db_;
    std::unique_ptr<TWinComms> comms_;
    std::vector<int> warnings_;
    FakeProgress quiet_;
};

TEST_F(CommsTest, SettingsDefaultsAreWrittenBackAndBounded) {
    TWinComms& c = Comms();
    EXPECT_EQ(c.NumeCount, 3600);
    EXPECT_EQ(c.WaveCount, 25);
    EXPECT_FALSE(c.DebugReceiveFlg);
    EXPECT_EQ(GetPrivateProfileInt("TWinComms", "ZTQ_ZTQNumeCount", -1, ini_), 3600);
    EXPECT_EQ(GetPrivateProfileInt("TWinComms", "ZTQ_ZTQWaveCount", -1, ini_), 25);
    EXPECT_EQ(GetPrivateProfileInt("TWinComms", "DebugReceiveFlg", -1, ini_), 0);
    WritePrivateProfileString("TWinComms", "ZTQ_ZTQNumeCount", "5000", ini_);
    WritePrivateProfileString("TWinComms", "ZTQ_ZTQWaveCount", "40", ini_);
    c.LoadSettings(ini_);
    EXPECT_EQ(c.NumeCount, 3600);
    EXPECT_EQ(c.WaveCount, 25);
    WritePrivateProfileString("TWinComms", "ZTQ_ZTQWaveCount", "34", ini_);
    c.LoadSettings(ini_);
    EXPECT_EQ(c.WaveCount, 34);
    // The channel list beside the executable.
    int scale = -1;
    std::string name;
    ASSERT_TRUE(c.FindWaveSelect(5, &scale, &name));
    EXPECT_EQ(scale, 0);
    EXPECT_EQ(name, "Motor current");
}

TEST(ConvertTest, ScaledQ16Int32AndWords) {
    short w[2];
    float v = 1.15f;
    EXPECT_EQ(TWinComms::ConvertScaled(&v, w, 1, 100), w + 2);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 115);
    v = -1.15f;
    TWinComms::ConvertScaled(&v, w, 1, 100);
    EXPECT_EQ(static_cast<uint16_t>(w[0]), 0xFFFF);
    EXPECT_EQ(static_cast<uint16_t>(w[1]), 0xFF8D); // -115
    short r[2] = {static_cast<short>(0xFFFF), static_cast<short>(0xFF8D)};
    TWinComms::ConvertScaled(&v, r, 0, 100);
    EXPECT_FLOAT_EQ(v, -1.15f);
    // A product that does not fit 32 bits sends 0.
    v = 3e9f;
    TWinComms::ConvertScaled(&v, w, 1, 100);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0);
    // Low word unsigned: 0x0001, 0x8000 is 1.5 in 16.16.
    short q[2] = {1, static_cast<short>(0x8000)};
    TWinComms::ConvertQ16(&v, q, 0);
    EXPECT_FLOAT_EQ(v, 1.5f);
    v = -2.25f;
    TWinComms::ConvertQ16(&v, w, 1);
    EXPECT_EQ(static_cast<uint16_t>(w[0]), 0xFFFD);
    EXPECT_EQ(static_cast<uint16_t>(w[1]), 0xC000);
    v = 40000.0f; // |value| >= 32768 does not fit 16.16
    TWinComms::ConvertQ16(&v, w, 1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0);
    int i = 0x12345678;
    EXPECT_EQ(TWinComms::ConvertInt32(&i, w, 1), w + 2);
    EXPECT_EQ(w[0], 0x1234);
    EXPECT_EQ(w[1], 0x5678);
    // Any other direction leaves both sides alone.
    short keep[2] = {7, 8};
    v = 9.0f;
    EXPECT_EQ(TWinComms::ConvertScaled(&v, keep, 2, 100), keep + 2);
    EXPECT_EQ(keep[0], 7);
    EXPECT_EQ(v, 9.0f);
    short one = 5;
    EXPECT_EQ(TWinComms::ConvertWord(&one, w, 1), w + 1);
    EXPECT_EQ(w[0], 5);
    char text[6] = "abcde";
    short buf[3] = {};
    EXPECT_EQ(TWinComms::CopyBlock(text, buf, 1, 5), buf + 2);
    EXPECT_EQ(std::memcmp(buf, "abcde", 5), 0);
    EXPECT_EQ(OperandDecimals(0x130), 2);
    EXPECT_EQ(OperandDecimals(0x40), 0);
}

TEST_F(CommsTest, LinkCheckByControllerVersion) {
    TWinComms& c = Comms();
    emulator_.SetVersion(2, 10105);
    emulator_.SetVersion(3, 19905);
    emulator_.SetVersion(4, 10205);
    EXPECT_TRUE(c.CheckSpindle(2));
    EXPECT_TRUE(c.CheckSpindle(3));
    EXPECT_FALSE(c.CheckSpindle(4));
    EXPECT_EQ(warnings_, std::vector<int>({137}));
    // Kept for the run, even when the controller changes.
    emulator_.SetVersion(4, 10105);
    EXPECT_FALSE(c.CheckSpindle(4));
    EXPECT_EQ(warnings_.size(), 2u);
    EXPECT_EQ(c.ReadVersionClass(4), 1);
    // Until the cache is cleared.
    EXPECT_TRUE(c.CheckSpindle(0));
    EXPECT_TRUE(c.CheckSpindle(4));
}

TEST_F(CommsTest, SilentSpindleWarnsOnEveryAttempt) {
    TWinComms& c = Comms();
    emulator_.Inject(emu::Fault::NoAnswer, 100);
    EXPECT_FALSE(c.CheckSpindle(5));
    EXPECT_FALSE(c.CheckSpindle(5));
    EXPECT_EQ(warnings_, std::vector<int>({6, 6}));
    EXPECT_EQ(c.LinkCheck[4], 0);
    emulator_.ClearFaults();
    EXPECT_TRUE(c.CheckSpindle(5));
    // No write to a spindle outside 1..32 (255 is the broadcast).
    short w = 0;
    EXPECT_FALSE(c.WriteWords(0, 1, &w, "D000000", 1));
    EXPECT_FALSE(c.WriteWords(33, 1, &w, "D000000", 1));
    EXPECT_FALSE(c.ReadWords(255, 1, &w, "D000000", 1));
}

TEST_F(CommsTest, ClockEncodings) {
    TWinComms& c = Comms();
    struct Case {
        int hour, minute;
        uint16_t word1Low, word2;
    };
    const Case cases[] = {
        {0, 30, 0x12, 0x3000}, {12, 5, 0x32, 0x0500}, {23, 59, 0x31, 0x5900}, {9, 1, 0x09, 0x0100}};
    for (const auto& k : cases) {
        TDateTime t = 0;
        ASSERT_TRUE(TryEncodeDateTime(2013, 1, 24, k.hour, k.minute, 0, t));
        ASSERT_TRUE(c.TransferClock(2, &t, 1));
        auto w = emulator_.GetWords(2, 'C', 10, 3);
        EXPECT_EQ(static_cast<uint16_t>(w[0]), 0x1301);
        EXPECT_EQ(static_cast<uint16_t>(w[1]), 0x2400 | k.word1Low) << k.hour;
        EXPECT_EQ(static_cast<uint16_t>(w[2]), k.word2) << k.hour;
        EXPECT_EQ(emulator_.Get(2, 'C', 9), 0); // taken by the controller
        TDateTime back = 0;
        ASSERT_TRUE(c.TransferClock(2, &back, 0));
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
        DecodeDate(back, year, month, day);
        DecodeTime(back, hour, minute, second, msec);
        EXPECT_EQ(year, 2013);
        EXPECT_EQ(day, 24);
        EXPECT_EQ(hour, k.hour);
        EXPECT_NEAR(minute * 60 + second, k.minute * 60, 5);
    }
    TDateTime untouched = 1.0;
    EXPECT_TRUE(c.TransferClock(2, &untouched, 7));
    EXPECT_EQ(untouched, 1.0);
    // Words that are not BCD are no date.
    uint16_t bad[3] = {0x1301, 0x2440, 0x0000};
    EXPECT_FALSE(TWinComms::ConvertClock(&untouched, bad, 0));
}

TEST_F(CommsTest, AClockReadTellsAnInvalidClockFromASilentSpindle) {
    TWinComms& c = Comms();
    TDateTime value = 1.0;
    bool invalid = true;
    model_->SetClock(3, 2013, 1, 24, 14, 7, 9);
    ASSERT_TRUE(c.TransferClock(3, &value, 0, &invalid));
    EXPECT_FALSE(invalid);

    // Month 0, then a day that is no BCD: read, but no date.
    for (const auto& words : {std::vector<int16_t>{0x1300, 0x2410, 0x3015},
                              std::vector<int16_t>{0x1301, 0x4A10, 0x3015}}) {
        model_->SetRawClockWords(3, words);
        value = 1.0;
        EXPECT_FALSE(c.TransferClock(3, &value, 0, &invalid));
        EXPECT_TRUE(invalid);
        EXPECT_EQ(value, 1.0);
    }

    model_->SetRawClockWords(3, {});
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    EXPECT_FALSE(c.TransferClock(3, &value, 0, &invalid));
    EXPECT_FALSE(invalid);
    emulator_.ClearFaults();
    ASSERT_TRUE(c.TransferClock(3, &value, 0, &invalid));
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, 20130124);
}

TEST_F(CommsTest, StateAndIoWords) {
    TWinComms& c = Comms();
    struct Case {
        uint16_t d1, d2, d12;
        int state;
    };
    const Case cases[] = {{0x4000, 0, 0, 0},  {0x8000, 0, 0, 1}, {0x0200, 0, 0, 6},
                          {0x4000, 0, 99, 5}, {0x0000, 0, 0, 4}, {0x8000, 14, 0, 14 * 65536 + 2}};
    for (const auto& k : cases) {
        model_->SetState(3, k.d1, k.d2, 0x55, k.d12);
        uint32_t extra = 0;
        EXPECT_EQ(c.ReadSpindleState(3, &extra), k.state) << std::hex << k.d1;
        EXPECT_EQ(extra, 0x55u);
    }
    model_->SetState(3, 0x8000);
    EXPECT_EQ(c.CheckSpindleBusy(3), 1);
    model_->SetState(3, 0x4000);
    EXPECT_EQ(c.CheckSpindleBusy(3), 0);
    // Execution state: D000008 is the low half of extra.
    emulator_.SetWords(3, 'D', 0, {0, static_cast<short>(0x8000), 0, 0, 0, 0, 0, 0, 0x22, 0x11});
    uint32_t extra = 0;
    EXPECT_EQ(c.ReadExecutionState(3, &extra), 1);
    EXPECT_EQ(extra, 0x00110022u);

    emulator_.SetWords(3, 'C', 118, {0x0001, 0x0002});
    emulator_.SetWords(3, 'C', 166, {0x00AB, static_cast<short>(0xCDEF)});
    uint32_t bits[2] = {};
    ASSERT_TRUE(c.TransferIoBits(3, bits, 0, 2));
    EXPECT_EQ(bits[0], 0x00ABCDEFu);
    ASSERT_TRUE(c.TransferIoBits(3, bits, 0, 0));
    EXPECT_EQ(bits[0], 0x00010002u);
    EXPECT_EQ(bits[1], 0x00ABCDEFu);
    uint32_t out[2] = {0x12345678u, 0x9ABC0001u};
    ASSERT_TRUE(c.TransferIoBits(3, out, 1, 0));
    EXPECT_EQ(emulator_.GetWords(3, 'C', 118, 2), std::vector<int16_t>({0x1234, 0x5678}));
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(3, 'C', 166)), 0x9ABC);
    uint16_t flag = 1;
    ASSERT_TRUE(c.TransferRemoteInputFlag(3, &flag, 1));
    EXPECT_EQ(emulator_.Get(3, 'D', 0), 1);
    int e1 = 0x0C, e2 = 0x05;
    ASSERT_TRUE(c.TransferWaveExtraChannels(3, &e1, 1, &e2));
    EXPECT_EQ(emulator_.Get(3, 'R', 47145), 0x0C05);
    e1 = e2 = 0;
    ASSERT_TRUE(c.TransferWaveExtraChannels(3, &e1, 0, &e2));
    EXPECT_EQ(e1, 0x0C);
    EXPECT_EQ(e2, 0x05);
}

TEST_F(CommsTest, ResultRingPointers) {
    TWinComms& c = Comms();
    Collect(2, 1, 0, 0, 0);
    emu::Cycle cyc;
    cyc.spindle = 2;
    cyc.program = 4;
    cyc.index = 321;
    cyc.pLoad = 1234;   // 12.34 kN
    cyc.pStroke = -250; // -2.50 mm
    cyc.cycleMs = 1500;
    auto words = emu::PressModel::ResultWords(cyc);
    ResultRecord r{};

    // 5, 5, 0: nothing new and nothing written.
    model_->SetPointers(2, Ring::Results, 5, 5, 0);
    emulator_.ClearLog();
    EXPECT_EQ(c.ReceiveResult(2, &r), 3);
    EXPECT_EQ(WritesLogged(), 0u);

    // 0, 3599: record 3599 is read, the read index wraps to 0.
    emulator_.SetWords(2, 'R', 50000 + 60 * 3599, words);
    model_->SetPointers(2, Ring::Results, 0, 3599, 1);
    ASSERT_EQ(c.ReceiveResult(2, &r), 0);
    EXPECT_EQ(r.Index, 321);
    EXPECT_EQ(r.Program, 4);
    EXPECT_FLOAT_EQ(r.PLoad, 12.34f);
    EXPECT_FLOAT_EQ(r.PStroke, -2.5f);
    EXPECT_FLOAT_EQ(r.CycleTime, 1.5f);
    EXPECT_EQ(r.R1Pio, 0x00010203);
    EXPECT_EQ(r.Word51, -150);
    EXPECT_EQ(emulator_.Get(2, 'R', 47211), 0);

    // 7, 2: record 2 (block 3), the read index becomes 3.
    cyc.index = 2;
    emulator_.SetWords(2, 'R', 50000 + 60 * 2, emu::PressModel::ResultWords(cyc));
    model_->SetPointers(2, Ring::Results, 7, 2, 0);
    ASSERT_EQ(c.ReceiveResult(2, &r), 0);
    EXPECT_EQ(r.Index, 2);
    EXPECT_EQ(emulator_.Get(2, 'R', 47211), 3);

    // 4000, 0 and NumeCount itself, 3600, 0: the pointers are zeroed.
    for (int16_t write : {int16_t{4000}, int16_t{3600}}) {
        model_->SetPointers(2, Ring::Results, write, 0, 1);
        EXPECT_EQ(c.ReceiveResult(2, &r), 3) << write;
        EXPECT_EQ(model_->Pointers(2, Ring::Results), std::vector<int16_t>({0, 0, 0})) << write;
    }
    // A read index outside: set to the write index.
    model_->SetPointers(2, Ring::Results, 6, -3, 0);
    EXPECT_EQ(c.ReceiveResult(2, &r), 3);
    EXPECT_EQ(emulator_.Get(2, 'R', 47211), 6);

    // Spindle byte 0: cannot be decoded, still consumed.
    auto bad = words;
    bad[0] = 4; // spindle 0, program 4
    emulator_.SetWords(2, 'R', 50000 + 60 * 6, bad);
    model_->SetPointers(2, Ring::Results, 7, 6, 0);
    EXPECT_EQ(c.ReceiveResult(2, &r), 2);
    EXPECT_EQ(emulator_.Get(2, 'R', 47211), 7);

    // Filtered out: OK only, NG record.
    Collect(2, 1, 1, 0, 0);
    cyc.judge = Judge::Ng;
    model_->SetPointers(2, Ring::Results, 0, 0, 0);
    model_->Push(2, Ring::Results, emu::PressModel::ResultWords(cyc));
    EXPECT_EQ(c.ReceiveResult(2, &r), 4);
    EXPECT_EQ(emulator_.Get(2, 'R', 47211), 1);
}

TEST_F(CommsTest, ProducedJudgementsPassTheFilters) {
    TWinComms& c = Comms();
    const Judge order[] = {Judge::Ok, Judge::Ng, Judge::Alarm, Judge::Stop, Judge::Error};
    const int expected[] = {0, 1, 2, 3, 4};
    Collect(6, 1, 0, 0, 0);
    for (int k = 0; k < 5; ++k) {
        model_->Produce(6, order[k], false);
        ResultRecord r{};
        ASSERT_EQ(c.ReceiveResult(6, &r), 0);
        EXPECT_EQ(TDBase::JudgeResult(&r), expected[k]);
        EXPECT_GT(r.PLoad, 4.99f);
    }
    // NG only: the OK result is filtered out.
    Collect(6, 1, 2, 0, 0);
    model_->Produce(6, Judge::Ok, false);
    ResultRecord r{};
    EXPECT_EQ(c.ReceiveResult(6, &r), 4);
    // Collection off for the spindle: filtered as well.
    Collect(6, 0, 0, 0, 0);
    model_->Produce(6, Judge::Ng, false);
    EXPECT_EQ(c.ReceiveResult(6, &r), 4);
}

TEST_F(CommsTest, DebugReceiveMakesUpRecords) {
    WritePrivateProfileString("TWinComms", "DebugReceiveFlg", "1", ini_);
    TWinComms c; // no link opened at all
    ASSERT_TRUE(c.DebugReceiveFlg);
    ResultRecord r{};
    ASSERT_EQ(c.ReceiveResult(1, &r), 0);
    EXPECT_EQ(r.Spindle, 31);
    EXPECT_EQ(r.Program, 8);
    EXPECT_EQ(r.Index, 1);
    EXPECT_GE(r.PLoad, 5.0f);
    EXPECT_LE(r.PLoad, 20.0f);
    ASSERT_EQ(c.ReceiveResult(1, &r), 0);
    EXPECT_EQ(r.Index, 2);
    auto w = std::make_unique<WaveRecord>();
    c.FakeResult(nullptr, w.get());
    EXPECT_EQ(w->Result.Index, 2);
    EXPECT_GE(w->Count, 100);
    EXPECT_LE(w->Count, 1000);
    EXPECT_EQ(w->Interval, 4);
    for (int i = 1; i < w->Count; ++i)
        ASSERT_GE(w->Channel[0][i], w->Channel[0][i - 1]);
    EXPECT_LE(w->Channel[0][w->Count - 1], r.PLoad + 0.01f);
}

TEST_F(CommsTest, WaveRingAndDecoding) {
    TWinComms& c = Comms();
    Collect(4, 0, 0, 2, 0);
    emu::Cycle cyc;
    cyc.spindle = 4;
    cyc.program = 2;
    cyc.index = 77;
    cyc.pLoad = 2000;
    cyc.pStroke = 3000;
    cyc.samples = 1000;
    cyc.exp1 = 5; // 16.16 channel
    cyc.exp2 = 7; // scale selector 1: divided by 10
    model_->SetPointers(4, Ring::Waves, 3, 3, 0);
    model_->Push(4, Ring::Waves, emu::PressModel::WaveWords(cyc));
    auto w = std::make_unique<WaveRecord>();
    ASSERT_EQ(c.ReceiveWave(4, w.get()), 0);
    EXPECT_EQ(emulator_.Get(4, 'R', 47214), 4);
    EXPECT_EQ(w->Result.Index, 77);
    EXPECT_EQ(w->Count, 1000);
    EXPECT_FLOAT_EQ(w->JudgeBox[1], 22.0f);
    EXPECT_FLOAT_EQ(w->Channel[0][999], 20.0f);
    EXPECT_FLOAT_EQ(w->Channel[1][999], 30.0f);
    EXPECT_FLOAT_EQ(w->Channel[2][10], 1.0f);   // 65536 * 10 / 10 in 16.16
    EXPECT_FLOAT_EQ(w->Channel[3][10], 100.0f); // 1000 / 10

    // A channel code that is not listed: the raw int32, unscaled.
    cyc.exp2 = 99;
    model_->Push(4, Ring::Waves, emu::PressModel::WaveWords(cyc));
    ASSERT_EQ(c.ReceiveWave(4, w.get()), 0);
    EXPECT_FLOAT_EQ(w->Channel[3][10], 1000.0f);

    // Two channels: only 4176 words are read, channels 3 and 4 stay zero.
    Collect(4, 0, 0, 1, 0);
    cyc.samples = 500;
    cyc.exp2 = 99; // not in the list: raw int32
    model_->Push(4, Ring::Waves, emu::PressModel::WaveWords(cyc));
    ASSERT_EQ(c.ReceiveWave(4, w.get()), 0);
    EXPECT_EQ(w->Count, 500);
    EXPECT_EQ(w->Channel[2][10], 0.0f);
    EXPECT_EQ(w->Channel[3][10], 0.0f);

    // A sample count above 1000 fails the decode; the wave is consumed.
    Collect(4, 0, 0, 2, 0);
    auto words = emu::PressModel::WaveWords(cyc);
    words[158] = 1001;
    model_->Push(4, Ring::Waves, words);
    EXPECT_EQ(c.ReceiveWave(4, w.get()), 2);
    EXPECT_EQ(emulator_.Get(4, 'R', 47214), 7);

    // Filter: OK only, an NG wave is skipped after its header.
    Collect(4, 0, 0, 2, 1);
    cyc.judge = Judge::Ng;
    model_->Push(4, Ring::Waves, emu::PressModel::WaveWords(cyc));
    EXPECT_EQ(c.ReceiveWave(4, w.get()), 4);
    EXPECT_EQ(emulator_.Get(4, 'R', 47214), 8);

    // The read index wraps from the last slot (WaveCount - 1) to 0.
    Collect(4, 0, 0, 2, 0);
    cyc.judge = Judge::Ok;
    cyc.index = 78;
    emulator_.SetWords(4, 'R', 266000 + 8176 * 24, emu::PressModel::WaveWords(cyc));
    model_->SetPointers(4, Ring::Waves, 1, 24, 1);
    ASSERT_EQ(c.ReceiveWave(4, w.get()), 0);
    EXPECT_EQ(w->Result.Index, 78);
    EXPECT_EQ(emulator_.Get(4, 'R', 47214), 0);

    // Out of range pointers.
    model_->SetPointers(4, Ring::Waves, 25, 0, 0);
    EXPECT_EQ(c.ReceiveWave(4, w.get()), 3);
    EXPECT_EQ(model_->Pointers(4, Ring::Waves), std::vector<int16_t>({0, 0, 0}));
}

// A read-index write whose answers are lost, or that is lost itself, with or
// without a working read-back: the record is delivered exactly once.
TEST_F(CommsTest, UnansweredIndexWriteDeliversTheRecordExactlyOnce) {
    TWinComms& c = Comms();
    Collect(3, 1, 0, 2, 0);
    struct Case {
        const char* what;
        emu::Fault write; // of every index write of the first call
        bool readBackFails;
        int firstCode; // 0: delivered at once, 1: later
    };
    const Case cases[] = {{"answers lost", emu::Fault::AppliedNoAnswer, false, 0},
                          {"write lost", emu::Fault::NoAnswer, false, 1},
                          {"answers and read-back lost", emu::Fault::AppliedNoAnswer, true, 1},
                          {"write and read-back lost", emu::Fault::NoAnswer, true, 1}};
    auto readFrames = [&] {
        int n = 0;
        for (const auto& e : emulator_.Log())
            n += e.valid && e.request.command == 'R';
        return n;
    };
    int index = 500;
    for (const Case& k : cases) {
        for (int ring = 0; ring < 2; ++ring) {
            SCOPED_TRACE(std::string(k.what) + (ring ? " (wave)" : " (result)"));
            const uint32_t readIndex = ring ? 47214 : 47211;
            emu::Cycle cyc;
            cyc.spindle = 3;
            cyc.samples = 300;
            auto receive = [&](int& gotIndex) {
                if (ring == 0) {
                    ResultRecord r{};
                    const int code = c.ReceiveResult(3, &r);
                    gotIndex = r.Index;
                    return code;
                }
                auto w = std::make_unique<WaveRecord>();
                const int code = c.ReceiveWave(3, w.get());
                gotIndex = w->Result.Index;
                return code;
            };
            const Ring which = ring ? Ring::Waves : Ring::Results;
            auto push = [&] {
                cyc.index = ++index;
                model_->Push(3, which,
                             ring ? emu::PressModel::WaveWords(cyc)
                                  : emu::PressModel::ResultWords(cyc));
            };
            // A clean receive counts the read frames before the index write.
            push();
            emulator_.ClearLog();
            int got = 0;
            ASSERT_EQ(receive(got), 0);
            const int framesBeforeWrite = readFrames();

            push();
            const int expected = index;
            const int16_t before = emulator_.Get(3, 'R', readIndex);
            emulator_.FaultWritesTo('R', readIndex, k.write);
            if (k.readBackFails)
                emulator_.Inject(emu::Fault::NoAnswer, 50, 'R', framesBeforeWrite);
            got = 0;
            const int first = receive(got);
            EXPECT_EQ(first, k.firstCode);
            emulator_.ClearFaults();
            int delivered = first == 0 && got == expected ? 1 : 0;
            // The following calls deliver what is still owed, then nothing.
            for (int call = 0; call < 3; ++call) {
                got = 0;
                const int code = receive(got);
                if (code == 0 && got == expected)
                    ++delivered;
                else
                    EXPECT_EQ(code, 3) << call;
            }
            EXPECT_EQ(delivered, 1);
            EXPECT_EQ(emulator_.Get(3, 'R', readIndex), before + 1);
        }
    }
}

// A record held after its read-index write and the read-back both went
// unanswered, settled at once for the program's end while exchanges are
// held: a write the controller took, or one it did not (sent again), gives
// the record once, whole as a receive gives it, also from the ring's last
// slot, whose next index is 0; a record that does not decode or that its
// filter leaves out is settled with nothing to file. A read index elsewhere,
// or a link that does not answer, leaves it held and sends nothing; giving
// it up then hands it out as the receive would, without a frame.
TEST_F(CommsTest, AHeldRecordIsSettledAtTheEndOnlyWhereTheIndexTellsItsFate) {
    // One attempt a request: each that goes unanswered costs one time-out.
    WritePrivateProfileString("Communication", "RetryCount", "1", ini_);
    TWinComms& c = Comms();
    enum class Kind { Good, Undecodable, FilteredOut };
    constexpr int kLast = -1; // the ring's last slot
    struct Case {
        const char* what;
        int ring;
        emu::Fault write;  // of the receive's index write
        int slot;          // of the record read
        int moveReadIndex; // how far the controller's read index moved off the record since
        bool silent;       // the spindle answers nothing at the settling
        Kind kind;
        int code;    // what the settling answers
        int writes;  // index writes it sends
        int givenUp; // what giving up a record still held answers
    };
    const emu::Fault taken = emu::Fault::AppliedNoAnswer, lost = emu::Fault::NoAnswer;
    const Case cases[] = {
        {"result taken", 0, taken, 1, 0, false, Kind::Good, 0, 0, 1},
        {"wave not taken", 1, lost, 1, 0, false, Kind::Good, 0, 1, 1},
        {"result not taken", 0, lost, 1, 0, false, Kind::Good, 0, 1, 1},
        {"result in the last slot, not taken", 0, lost, kLast, 0, false, Kind::Good, 0, 1, 1},
        {"wave in the last slot, not taken", 1, lost, kLast, 0, false, Kind::Good, 0, 1, 1},
        {"wave in the last slot, taken", 1, taken, kLast, 0, false, Kind::Good, 0, 0, 1},
        {"undecodable result taken", 0, taken, 1, 0, false, Kind::Undecodable, 2, 0, 1},
        {"filtered-out result not taken", 0, lost, 1, 0, false, Kind::FilteredOut, 4, 1, 1},
        {"read index elsewhere", 0, lost, 1, 3, false, Kind::Good, 1, 0, 0},
        {"link silent", 1, taken, 1, 0, true, Kind::Good, 1, 0, 0},
        {"result, link silent", 0, lost, kLast, 0, true, Kind::Good, 1, 0, 0},
        {"undecodable result, link silent", 0, taken, 1, 0, true, Kind::Undecodable, 1, 0, 2},
        {"filtered-out result, link silent", 0, lost, 1, 0, true, Kind::FilteredOut, 1, 0, 4},
    };
    int spindle = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++spindle;
        const int ring = k.ring;
        // OK only for the filtered-out result, which is NG.
        Collect(spindle, 1, k.kind == Kind::FilteredOut ? 1 : 0, 2, 0);
        const Ring which = ring ? Ring::Waves : Ring::Results;
        const int capacity = ring ? c.WaveCount : c.NumeCount;
        const int slot = k.slot == kLast ? capacity - 1 : k.slot;
        const uint32_t readIndex = ring ? 47214 : 47211;
        emu::Cycle cyc;
        cyc.spindle = spindle;
        cyc.index = 700 + spindle;
        cyc.samples = 300;
        cyc.pLoad = 1234;
        cyc.pStroke = 5678;
        cyc.cycleMs = 2500;
        cyc.exp1 = 5;
        cyc.exp2 = 7;
        if (k.kind == Kind::FilteredOut)
            cyc.judge = Judge::Ng;
        std::vector<int16_t> words =
            ring ? emu::PressModel::WaveWords(cyc) : emu::PressModel::ResultWords(cyc);
        if (k.kind == Kind::Undecodable)
            words[0] = 1; // spindle byte 0, program 1
        // The record, and newer ones behind it.
        model_->SetPointers(spindle, which, static_cast<int16_t>(slot), static_cast<int16_t>(slot),
                            0);
        for (int n = 0; n < 4; ++n)
            model_->Push(spindle, which, words);
        // What a receive that went well gives of it.
        ResultRecord expectedResult{};
        auto expectedWave = std::make_unique<WaveRecord>();
        if (ring) {
            std::memcpy(static_cast<void*>(expectedWave.get()), words.data(), sizeof *expectedWave);
            ASSERT_TRUE(c.DecodeWave(expectedWave.get()));
        } else {
            std::memcpy(&expectedResult, words.data(), sizeof expectedResult);
            ASSERT_EQ(TWinComms::DecodeResult(&expectedResult), k.kind != Kind::Undecodable);
        }
        // The receive's index write and its read-back go unanswered.
        const uint32_t last =
            ring ? emu::kWaveBase + emu::kWaveWords * static_cast<uint32_t>(slot) +
                       emu::kWaveWords - 1
                 : emu::kResultBase + emu::kResultWords * static_cast<uint32_t>(slot) +
                       emu::kResultWords - 1;
        const int hook = emulator_.OnRead('R', last, last, [&](emu::Memory&, const emu::Access&) {
            emulator_.Inject(k.write, 1, 'W');
            emulator_.Inject(emu::Fault::NoAnswer, 1, 'R');
        });
        ResultRecord result{};
        auto wave = std::make_unique<WaveRecord>();
        const int received =
            ring ? c.ReceiveWave(spindle, wave.get()) : c.ReceiveResult(spindle, &result);
        emulator_.Remove(hook);
        ASSERT_EQ(received, 1);
        ASSERT_TRUE(c.HoldsRecord(spindle, ring));
        ASSERT_FALSE(c.HoldsRecord(spindle, 1 - ring));
        const int next = (slot + 1) % capacity;
        if (k.moveReadIndex != 0)
            model_->SetPointers(spindle, which, static_cast<int16_t>((slot + 4) % capacity),
                                static_cast<int16_t>((slot + k.moveReadIndex) % capacity), 0);
        if (k.silent)
            emulator_.SilenceSpindle(spindle, 0);
        const int16_t before = emulator_.Get(spindle, 'R', readIndex);
        const size_t writesBefore = WritesLogged();

        c.HoldExchanges();
        result = {};
        std::memset(static_cast<void*>(wave.get()), 0, sizeof *wave);
        const int code = ring ? c.SettleHeld(spindle, wave.get()) : c.SettleHeld(spindle, &result);
        c.ReleaseExchanges();
        emulator_.ClearFaults();

        EXPECT_EQ(code, k.code);
        EXPECT_EQ(c.HoldsRecord(spindle, ring), k.code == 1);
        EXPECT_EQ(WritesLogged() - writesBefore, static_cast<size_t>(k.writes));
        if (k.code == 1) {
            EXPECT_EQ(emulator_.Get(spindle, 'R', readIndex), before);
            // Given up, without a frame: the record as the receive would
            // have handed it.
            const size_t frames = emulator_.Log().size();
            result = {};
            std::memset(static_cast<void*>(wave.get()), 0, sizeof *wave);
            EXPECT_EQ(ring ? c.GiveUpHeld(spindle, wave.get()) : c.GiveUpHeld(spindle, &result),
                      k.givenUp);
            EXPECT_FALSE(c.HoldsRecord(spindle, ring));
            EXPECT_EQ(emulator_.Log().size(), frames);
            EXPECT_EQ(ring ? c.GiveUpHeld(spindle, wave.get()) : c.GiveUpHeld(spindle, &result), 1);
        } else {
            EXPECT_EQ(emulator_.Get(spindle, 'R', readIndex), next);
        }
        if (k.code == 0 || k.givenUp == 0) {
            if (ring) {
                EXPECT_EQ(std::memcmp(wave.get(), expectedWave.get(), sizeof *wave), 0);
            } else {
                EXPECT_EQ(std::memcmp(&result, &expectedResult, sizeof result), 0);
            }
        }
    }
}

// What the next start hands over of a record whose fate the link could not
// learn as the program ended (the answer to its read-index write lost, the
// read-back failed, the link silent at the end): collection starts from the
// newest record, so the record comes again only where the controller had
// not taken it and nothing newer was pressed meanwhile.
TEST_F(CommsTest, TheNextStartHandsOverAnUnconfirmedRecordOnlyWhereItIsStillTheNewest) {
    WritePrivateProfileString("Communication", "RetryCount", "1", ini_);
    struct Case {
        const char* what;
        int ring;
        emu::Fault write; // of the receive's index write
        bool newer;       // a newer record pressed before the next start
        bool again;       // the record is handed over again
    };
    const emu::Fault taken = emu::Fault::AppliedNoAnswer, lost = emu::Fault::NoAnswer;
    const Case cases[] = {
        {"result taken, nothing newer", 0, taken, false, false},
        {"wave taken, newer pressed", 1, taken, true, false},
        {"result not taken, nothing newer", 0, lost, false, true},
        {"wave not taken, nothing newer", 1, lost, false, true},
        {"result not taken, newer pressed", 0, lost, true, false},
        {"wave not taken, newer pressed", 1, lost, true, false},
    };
    int spindle = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++spindle;
        const int ring = k.ring;
        const Ring which = ring ? Ring::Waves : Ring::Results;
        Collect(spindle, 1, 0, 2, 0);
        TWinComms& c = Comms();
        emu::Cycle cyc;
        cyc.spindle = spindle;
        cyc.samples = 300;
        auto push = [&](int index) {
            cyc.index = index;
            model_->Push(spindle, which,
                         ring ? emu::PressModel::WaveWords(cyc)
                              : emu::PressModel::ResultWords(cyc));
        };
        model_->SetPointers(spindle, which, 3, 3, 0);
        push(40);
        const uint32_t last = ring ? emu::kWaveBase + emu::kWaveWords * 4u - 1
                                   : emu::kResultBase + emu::kResultWords * 4u - 1;
        const int hook = emulator_.OnRead('R', last, last, [&](emu::Memory&, const emu::Access&) {
            emulator_.Inject(k.write, 1, 'W');
            emulator_.Inject(emu::Fault::NoAnswer, 1, 'R');
        });
        ResultRecord result{};
        auto wave = std::make_unique<WaveRecord>();
        ASSERT_EQ(ring ? c.ReceiveWave(spindle, wave.get()) : c.ReceiveResult(spindle, &result), 1);
        emulator_.Remove(hook);
        // The end: the link is silent, and the close keeps the record apart.
        emulator_.SilenceSpindle(spindle, 0);
        c.HoldExchanges();
        ASSERT_EQ(ring ? c.SettleHeld(spindle, wave.get()) : c.SettleHeld(spindle, &result), 1);
        ASSERT_EQ(ring ? c.GiveUpHeld(spindle, wave.get()) : c.GiveUpHeld(spindle, &result), 0);
        ASSERT_EQ(ring ? wave->Result.Index : result.Index, 40);
        comms_.reset();
        emulator_.ClearFaults();
        if (k.newer)
            push(41);

        // The next start switches collection on and collects the ring.
        TWinComms& next = Comms();
        ASSERT_TRUE(next.ResetRings(spindle));
        std::vector<int> handed;
        for (int call = 0; call < 4; ++call) {
            const int code =
                ring ? next.ReceiveWave(spindle, wave.get()) : next.ReceiveResult(spindle, &result);
            if (code == 3)
                break;
            ASSERT_EQ(code, 0);
            handed.push_back(ring ? wave->Result.Index : result.Index);
        }
        std::vector<int> expected;
        if (k.again)
            expected.push_back(40);
        if (k.newer)
            expected.push_back(41);
        EXPECT_EQ(handed, expected);
        comms_.reset();
    }
}

TEST_F(CommsTest, ResetRingsLeavesTheNewest) {
    TWinComms& c = Comms();
    Collect(2, 1, 0, 1, 0);
    model_->SetPointers(2, Ring::Results, 10, 3, 0);
    model_->SetPointers(2, Ring::Waves, 0, 5, 1);
    model_->SetPointers(3, Ring::Results, 10, 3, 0); // collection off
    ASSERT_TRUE(c.ResetRings(0));
    EXPECT_EQ(emulator_.Get(2, 'R', 47211), 9);
    EXPECT_EQ(emulator_.Get(2, 'R', 47214), 24);
    EXPECT_EQ(emulator_.Get(3, 'R', 47211), 3);
}

TEST_F(CommsTest, StoredResultsDownload) {
    TWinComms& c = Comms();
    c.NumeCount = 10; // a small ring for the test
    FakeProgress progress;
    c.CreateProgress = [&](TComponent*) { return &progress; };
    for (int k = 0; k < 12; ++k) {
        emu::Cycle cyc;
        cyc.spindle = 5;
        cyc.program = 1;
        cyc.index = 100 + k;
        model_->Push(5, Ring::Results, emu::PressModel::ResultWords(cyc));
    }
    // The model's ring holds 3600; move the pointers of a 10-record ring.
    emulator_.SetWords(5, 'R', 50000, emulator_.GetWords(5, 'R', 50000, 60 * 10));
    model_->SetPointers(5, Ring::Results, 2, 2, 1);
    std::vector<ResultRecord> out(10);
    EXPECT_EQ(c.ReceiveStoredResults(5, out.data(), nullptr, 3), 3);
    // The three newest of the wrapped ring: records 9, 0 and 1.
    EXPECT_EQ(out[0].Index, 109);
    EXPECT_EQ(out[1].Index, 100);
    EXPECT_EQ(out[2].Index, 101);
    EXPECT_EQ(progress.max, 3);
    EXPECT_EQ(progress.steps, 3);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(emulator_.Get(5, 'R', 47211), 2); // pointers unchanged

    // All of a wrapped ring, oldest first.
    EXPECT_EQ(c.ReceiveStoredResults(5, out.data(), nullptr, 0), 10);
    EXPECT_EQ(out[0].Index, 102);
    EXPECT_EQ(out[9].Index, 101);

    // Cancel stops after the step in progress.
    progress = FakeProgress{};
    progress.cancelAfter = 4;
    EXPECT_EQ(c.ReceiveStoredResults(5, out.data(), nullptr, 0), 10);
    EXPECT_EQ(progress.steps, 4);
    EXPECT_EQ(progress.closed, 1);

    // A write index outside the ring reads nothing.
    progress = FakeProgress{};
    model_->SetPointers(5, Ring::Results, 4000, 0, 1);
    emulator_.ClearLog();
    EXPECT_EQ(c.ReceiveStoredResults(5, out.data(), nullptr, 0), -1);
    EXPECT_EQ(emulator_.LogSize(), 1u);

    // An undecodable record: its number with the top bit; the window closes.
    progress = FakeProgress{};
    model_->SetPointers(5, Ring::Results, 3, 0, 0);
    emulator_.Set(5, 'R', 50000 + 60 * 1, 0);
    EXPECT_EQ(static_cast<uint32_t>(c.ReceiveStoredResults(5, out.data(), nullptr, 0)),
              0x80000001u);
    EXPECT_EQ(progress.closed, 1);
    // A failed read: -1, the window closes as well.
    progress = FakeProgress{};
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R', 1);
    EXPECT_EQ(c.ReceiveStoredResults(5, out.data(), nullptr, 0), -1);
    EXPECT_EQ(progress.closed, 1);
    emulator_.ClearFaults();
}

TEST_F(CommsTest, StoredWavesDownload) {
    TWinComms& c = Comms();
    FakeProgress progress;
    c.CreateProgress = [&](TComponent*) { return &progress; };
    std::vector<emu::Cycle> cycles;
    for (int k = 0; k < 4; ++k)
        cycles.push_back(model_->Produce(7, k % 2 ? Judge::Ng : Judge::Ok));
    auto out = std::make_unique<WaveRecord[]>(15);

    // NG ring: entries 0 and 1, headers only, at R544200 + 8176 x i.
    ASSERT_TRUE(c.ReceiveStoredWaves(7, out.get(), 1, nullptr, nullptr));
    EXPECT_EQ(out[0].Result.Index, cycles[1].index);
    EXPECT_EQ(out[1].Result.Index, cycles[3].index);
    EXPECT_EQ(out[1].Count, 0);
    EXPECT_EQ(progress.max, 2);
    EXPECT_EQ(progress.closed, 1);

    // Normal ring, entry 2 selected: the whole wave.
    progress = FakeProgress{};
    const uint8_t select[25] = {0, 0, 1, 0};
    ASSERT_TRUE(c.ReceiveStoredWaves(7, out.get(), 0, select, nullptr));
    EXPECT_EQ(out[2].Result.Index, cycles[2].index);
    EXPECT_EQ(out[2].Count, cycles[2].samples);
    const int n = cycles[2].samples;
    EXPECT_NEAR(out[2].Channel[0][n - 1], cycles[2].pLoad / 100.0, 0.01);
    EXPECT_EQ(progress.max, 4);
    EXPECT_EQ(progress.closed, 1);

    // Out of range: false, nothing read, the window (if any) closed.
    progress = FakeProgress{};
    model_->SetPointers(7, Ring::NgWaves, 15, 0, 0);
    EXPECT_FALSE(c.ReceiveStoredWaves(7, out.get(), 1, nullptr, nullptr));
    EXPECT_EQ(progress.closed, 0); // refused before any window was made
}

TEST_F(CommsTest, StoredWavesStopAfterThirtyOneWaves) {
    TWinComms& c = Comms();
    c.WaveCount = 34;
    model_ = std::make_unique<emu::PressModel>(emulator_, 3600, 34);
    for (int k = 0; k < 34; ++k) {
        emu::Cycle cyc;
        cyc.spindle = 8;
        cyc.program = 1;
        cyc.index = 500 + k;
        cyc.samples = 10;
        model_->Push(8, Ring::Waves, emu::PressModel::WaveWords(cyc));
    }
    EXPECT_EQ(model_->Pointers(8, Ring::Waves), std::vector<int16_t>({0, 0, 1}));
    auto out = std::make_unique<WaveRecord[]>(34);
    std::vector<uint8_t> select(34, 1);
    ASSERT_TRUE(c.ReceiveStoredWaves(8, out.get(), 0, select.data(), nullptr));
    EXPECT_EQ(out[0].Result.Index, 500);
    EXPECT_EQ(out[30].Result.Index, 530);
    EXPECT_EQ(out[31].Result.Spindle, 0); // not read
    EXPECT_FLOAT_EQ(out[33].Channel[0][0], 0.0f);
}

// A progress window that holds the link's exchanges at the download's second
// step, as the system's end does, and notes whether a transfer was marked
// under way at every step.
struct HoldingProgress : FakeProgress {
    explicit HoldingProgress(TWinComms& c) : comms(c) {}
    void Step() override {
        FakeProgress::Step();
        markedAtEveryStep = markedAtEveryStep && TransferUnderWay::Any();
        if (steps == 2)
            comms.HoldExchanges();
    }
    TWinComms& comms;
    bool markedAtEveryStep = true;
};

// From the system's end until its close nothing new goes to the controller:
// a held link sends no frame, unless a transfer was under way when the hold
// came, which goes on to where its Cancel stops it; released, it exchanges
// again.
TEST_F(CommsTest, HeldExchangesGoOnlyForATransferUnderWayAtTheHold) {
    TWinComms& c = Comms();
    short word = 0;
    emulator_.ClearLog();
    c.HoldExchanges();
    EXPECT_FALSE(c.ReadWords(1, 1, &word, "D000001", 1));
    EXPECT_FALSE(c.WriteWords(1, 1, &word, "D000100", 1));
    {
        const TransferUnderWay begunAfterTheHold;
        EXPECT_FALSE(c.ReadWords(1, 1, &word, "D000001", 1));
    }
    EXPECT_EQ(emulator_.LogSize(), 0u);
    c.ReleaseExchanges();
    EXPECT_TRUE(c.ReadWords(1, 1, &word, "D000001", 1));
    {
        const TransferUnderWay underWay;
        c.HoldExchanges();
        EXPECT_TRUE(c.ReadWords(1, 1, &word, "D000001", 1));
        const TransferUnderWay aStepOfIt;
        EXPECT_TRUE(c.WriteWords(1, 1, &word, "D000100", 1));
    }
    EXPECT_FALSE(c.ReadWords(1, 1, &word, "D000001", 1));
    c.ReleaseExchanges();
}

// The bulk transfers mark themselves under way while they exchange: one
// under way when the hold comes reads to its end (nothing cancels it here);
// one begun under the hold sends nothing.
TEST_F(CommsTest, BulkTransfersAreUnderWayWhileTheyExchange) {
    TWinComms& c = Comms();
    for (int k = 0; k < 6; ++k)
        model_->Produce(5, k % 2 ? Judge::Ng : Judge::Ok);
    auto results = std::make_unique<ResultRecord[]>(6);
    auto waves = std::make_unique<WaveRecord[]>(15);
    auto image = std::make_unique<BackupImage>();
    struct Download {
        const char* name;
        int steps;
        std::function<bool()> run; // true: read to its end
    };
    const Download downloads[] = {
        {"results", 6, [&] { return c.ReceiveStoredResults(5, results.get(), nullptr, 0) == 6; }},
        {"waves", 3, [&] { return c.ReceiveStoredWaves(5, waves.get(), 1, nullptr, nullptr); }},
        {"backup", BackupImage::kBlocks + BackupImage::kZones,
         [&] { return c.TransferBackupImage(5, nullptr, 0, image.get(), nullptr) == 0; }},
    };
    for (const Download& d : downloads) {
        SCOPED_TRACE(d.name);
        HoldingProgress progress(c);
        c.CreateProgress = [&progress](TComponent*) { return &progress; };
        EXPECT_TRUE(d.run());
        EXPECT_EQ(progress.steps, d.steps);
        EXPECT_TRUE(progress.markedAtEveryStep);
        EXPECT_FALSE(TransferUnderWay::Any());
        emulator_.ClearLog();
        EXPECT_FALSE(d.run());
        EXPECT_EQ(emulator_.LogSize(), 0u);
        c.ReleaseExchanges();
    }
}

TEST_F(CommsTest, PeriodicProducerFeedsTheRings) {
    TWinComms& c = Comms();
    Collect(9, 1, 0, 2, 0);
    model_->StartProducer(std::chrono::milliseconds(20), {9});
    int results = 0;
    int waves = 0;
    auto w = std::make_unique<WaveRecord>();
    for (int tries = 0; tries < 200 && (results < 3 || waves < 3); ++tries) {
        ResultRecord r{};
        int code = c.ReceiveResult(9, &r);
        ASSERT_TRUE(code == 0 || code == 3) << code;
        if (code == 0) {
            EXPECT_EQ(r.Spindle, 9);
            ++results;
        }
        code = c.ReceiveWave(9, w.get());
        ASSERT_TRUE(code == 0 || code == 3) << code;
        if (code == 0) {
            EXPECT_GE(w->Count, 100);
            // Load rises with stroke.
            EXPECT_LE(w->Channel[0][0], w->Channel[0][w->Count - 1]);
            EXPECT_LE(w->Channel[1][0], w->Channel[1][w->Count - 1]);
            ++waves;
        }
        usleep(10000);
    }
    model_->StopProducer();
    EXPECT_GE(results, 3);
    EXPECT_GE(waves, 3);
}

} // namespace
