// Exchanges over a real pseudo-terminal pair against the controller emulator.
#include "link/Linkwire.h"
#include "link/Transports.h"
#include "tests/emulator/Emulator.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using emu::Fault;

// SetUp points this port number at the emulator's pseudo-terminal, and TearDown restores the
// default path.
constexpr int kPort = 7;

class LinkSerial : public ::testing::Test {
protected:
    void SetUp() override {
        // The emulator must hold the pseudo-terminal before the link opens its device path.
        ASSERT_TRUE(emulator.ListenSerial()) << emulator.SerialError();
        Linkwire::SetSerialDevice(kPort, emulator.SerialPath());
        ini = dir / "Nutdesk.gin";
        linktest::WriteSettings(ini, {{"Mode", "0"},
                                      {"PortNumber", std::to_string(kPort)},
                                      {"Baudrate", "115200"},
                                      {"Parity", "2"},
                                      {"StopBits", "2"},
                                      // ms a byte: generous on a busy machine
                                      {"ReadTimeout", "200"},
                                      {"Serial_GroupNo", "4"},
                                      {"ErrorSleepInterval", "0"},
                                      {"PacketSleepInterval", "0"}});
        link.ExeFolder = dir.Dir();
        // Open reads the settings file just written and opens port 7's device. The first argument
        // is the default UDP port, which serial mode does not use.
        ASSERT_TRUE(link.Open(5008, 10, ini.c_str()));
    }
    // An empty path restores the default device rule for port 7, so later tests do not reach a
    // closed emulator.
    void TearDown() override { Linkwire::SetSerialDevice(kPort, ""); }

    COMERR Counters() {
        COMERR e;
        link.GetErrorInfo(e);
        return e;
    }

    linktest::TempDir dir;
    std::string ini;
    emu::Emulator emulator;
    Linkwire link;
};

TEST_F(LinkSerial, WritesAndReadsBackAcrossFrames) {
    std::vector<short> data(1000);
    // The values run from -300 upward, so negative words must also survive the round trip.
    std::iota(data.begin(), data.end(), -300);
    ASSERT_TRUE(link.ZTQWrite(12, 1, data.data(), "R120000", 1000));
    std::vector<short> back(1000, 0);
    ASSERT_TRUE(link.ZTQRead(12, 1, back.data(), "R120000", 1000));
    EXPECT_EQ(back, data);
    auto log = emulator.Log();
    // 1000 words split into 490, 490 and 20 each way: three write frames plus three read frames.
    ASSERT_EQ(log.size(), 6u);
    for (const auto& l : log) {
        EXPECT_TRUE(l.valid);
        EXPECT_EQ(l.request.group, 4); // Serial_GroupNo
    }
    auto e = Counters();
    EXPECT_EQ(e.Value[kSerialOpen], 1);
    EXPECT_EQ(e.Value[kSerialWrite], 6);
    EXPECT_EQ(e.Value[kSerialShortWrite], 0);
    EXPECT_EQ(e.Value[kSerialRead], 3);
    EXPECT_EQ(e.Value[kSerialLengthMismatch], 0);
    EXPECT_EQ(e.Value[kAnswerReads], 3);
    EXPECT_EQ(e.Value[kAnswerBad], 0);
}

TEST_F(LinkSerial, PortIsOpenedExclusively) {
    Linkwire second;
    // The first link still holds the device, so a second Open of the same port fails until the
    // first closes.
    EXPECT_FALSE(second.Open(5008, 10, ini.c_str()));
    link.Close();
    EXPECT_TRUE(second.Open(5008, 10, ini.c_str()));
    auto e = Counters();
    // These counters belong to the closed link: one device close and one Close call.
    EXPECT_EQ(e.Value[kSerialClose], 1);
    EXPECT_EQ(e.Value[kCloseCalls], 1);
}

TEST_F(LinkSerial, FaultsAreRetried) {
    // Address D1 of spindle 3 holds 2, which every read case must return after its retry.
    emulator.Set(3, 'D', 1, 2);
    struct Case {
        Fault fault;
        char command;
    } cases[] = {{Fault::Nak, 'W'},         {Fault::ThreeByteAck, 'W'}, {Fault::NoAnswer, 'W'},
                 {Fault::BadChecksum, 'R'}, {Fault::WrongLength, 'R'},  {Fault::StaleFrameNo, 'R'},
                 {Fault::NoAnswer, 'R'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // Counters are cleared per case, so each case must show exactly one retry.
        link.ClearErrorInfo();
        // The fault hits one answer to the given command. The default RetryCount of 2 then lets
        // the second attempt succeed.
        emulator.Inject(c.fault, 1, c.command);
        short word = 2;
        if (c.command == 'W') {
            EXPECT_TRUE(link.ZTQWrite(3, 1, &word, "D000001", 1));
            EXPECT_EQ(Counters().Value[kWriteRetried], 1);
        } else {
            word = 0;
            EXPECT_TRUE(link.ZTQRead(3, 1, &word, "D000001", 1));
            EXPECT_EQ(word, 2);
            EXPECT_EQ(Counters().Value[kReadRetried], 1);
        }
    }
}

TEST_F(LinkSerial, ShortReplyCountsALengthMismatch) {
    emulator.Inject(Fault::WrongLength, 1, 'R');
    short words[3] = {};
    // The short reply fails once and the retry brings the right words. The mismatch still stays
    // counted.
    EXPECT_TRUE(link.ZTQRead(3, 1, words, "R000010", 3));
    EXPECT_EQ(words[0], emu::kDefaultVersion);
    EXPECT_EQ(Counters().Value[kSerialLengthMismatch], 1);
}

TEST_F(LinkSerial, IsReceiveLooksAtTheInputQueue) {
    EXPECT_FALSE(link.IsReceive());
    auto e = Counters();
    EXPECT_EQ(e.Value[kIsReceiveCalls], 1);
    // In serial mode IsReceive asks for the port's status once and finds no input queued.
    EXPECT_EQ(e.Value[kSerialStatus], 1);
    char ip[32] = "x";
    // GetSelfIP has no address to give in serial mode.
    EXPECT_FALSE(link.GetSelfIP(ip)); // serial mode
}

} // namespace
