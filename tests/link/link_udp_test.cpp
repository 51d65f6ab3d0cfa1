// Read and write exchanges over UDP on loopback against the controller
// emulator: frame splitting, retries, counters, broadcast, byte order, log.
#include "link/Linkwire.h"
#include "tests/emulator/Emulator.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using emu::Fault;

class LinkUdp : public ::testing::Test {
protected:
    void SetUp() override {
        port = linktest::FreeUdpPort();
        ASSERT_TRUE(emulator.ListenUdp(port, "127.0.0.2"));
        Reopen({});
    }

    // Settings of the test, on top of fast defaults: no pauses, and a
    // time-out that a busy machine does not turn into retries.
    void Reopen(std::map<std::string, std::string> extra) {
        const std::string timeout = std::to_string(ndtest::kLoopbackTimeoutMs);
        std::map<std::string, std::string> keys = {{"Mode", "1"},
                                                   {"LAN_IPAddress", "127.0.0.2"},
                                                   {"LAN_PortNumber", std::to_string(port)},
                                                   {"LAN_ReadTimeout", timeout},
                                                   {"RetryCount", "2"},
                                                   {"ErrorSleepInterval", "0"},
                                                   {"PacketSleepInterval", "0"}};
        for (auto& [k, v] : extra)
            keys[k] = v;
        const std::string ini = dir / "Nutdesk.gin";
        linktest::WriteSettings(ini, keys);
        // ExeFolder points at the temporary folder, so the communication log lands there.
        link.ExeFolder = dir.Dir();
        ASSERT_TRUE(link.Open(5008, 10, ini.c_str()));
    }

    COMERR Counters() {
        COMERR e;
        link.GetErrorInfo(e);
        return e;
    }

    std::string LogFile() const {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[32];
        // The log's name is CommLog_ followed by the four-digit local year, the name LogFile
        // expects to find.
        std::snprintf(name, sizeof name, "CommLog_%04d.txt", local.tm_year + 1900);
        return (dir / name);
    }

    linktest::TempDir dir;
    int port = 0;
    emu::Emulator emulator;
    Linkwire link;
};

std::vector<short> Ramp(int n, int from = 1) {
    std::vector<short> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<short>(from + i * 7);
    return v;
}

TEST_F(LinkUdp, ThousandWordsTravelAsThreeFrames) {
    auto data = Ramp(1000, -500);
    ASSERT_TRUE(link.ZTQWrite(3, 1, data.data(), "R100000", 1000));
    auto log = emulator.Log();
    ASSERT_EQ(log.size(), 3u);
    // A frame carries at most 490 words. 1000 words become 490 + 490 + 20, each frame starting
    // where the last one ended.
    const uint32_t starts[] = {100000, 100490, 100980};
    const int counts[] = {490, 490, 20};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(log[i].valid);
        EXPECT_EQ(log[i].request.command, 'W');
        EXPECT_EQ(log[i].request.spindle, 3);
        EXPECT_EQ(log[i].request.area, 'R');
        EXPECT_EQ(log[i].request.address, starts[i]);
        EXPECT_EQ(log[i].request.count, counts[i]);
        // A write frame is 20 bytes plus 2 per word, so 490 words make 1000 bytes, the checksum
        // limit.
        EXPECT_EQ(log[i].raw.size(), static_cast<size_t>(2 * counts[i] + 20));
    }
    // The frame number goes up by one per frame and wraps at 256.
    EXPECT_EQ(log[1].request.frameNo, (log[0].request.frameNo + 1) % 256);
    auto stored = emulator.GetWords(3, 'R', 100000, 1000);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), data.begin()));

    emulator.ClearLog();
    std::vector<short> back(1000, 0);
    ASSERT_TRUE(link.ZTQRead(3, 1, back.data(), "R100000", 1000));
    EXPECT_EQ(back, data);
    log = emulator.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].request.address, 100980u);
    EXPECT_EQ(log[2].request.count, 20);
    auto e = Counters();
    EXPECT_EQ(e.Value[kWriteCalls], 1);
    EXPECT_EQ(e.Value[kReadCalls], 1);
    EXPECT_EQ(e.Value[kAnswerReads], 3);
    // Three checksum checks match the three read replies; the write answers add none here.
    EXPECT_EQ(e.Value[kChecksumChecks], 3);
    EXPECT_EQ(e.Value[kUdpSend], 6);
}

TEST_F(LinkUdp, NineHundredEightyWordsTravelAsTwoFullFrames) {
    // 980 words fill exactly two frames, and no empty third frame follows.
    auto data = Ramp(980, 7);
    ASSERT_TRUE(link.ZTQWrite(3, 1, data.data(), "R100000", 980));
    auto log = emulator.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].request.count, 490);
    EXPECT_EQ(log[1].request.address, 100490u);
    EXPECT_EQ(log[1].request.count, 490);
    auto stored = emulator.GetWords(3, 'R', 100000, 980);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), data.begin()));
}

TEST_F(LinkUdp, BlockIndexAddressesEqualBlocks) {
    std::vector<int16_t> words(60);
    std::iota(words.begin(), words.end(), 1);
    emulator.SetWords(4, 'R', 50120, words);
    std::vector<short> got(60, 0);
    // Block 3 of 60 words starts at 50000 + (3 − 1) × 60 = 50120.
    ASSERT_TRUE(link.ZTQRead(4, 3, got.data(), "R050000", 60));
    auto log = emulator.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].request.address, 50120u);
    EXPECT_EQ(log[0].request.count, 60);
    EXPECT_EQ(log[0].request.group, 0); // octet 3 of 127.0.0.2
    EXPECT_TRUE(std::equal(got.begin(), got.end(), words.begin()));
}

TEST_F(LinkUdp, CountZeroSendsOneEmptyFrame) {
    // A count of 0 still sends one frame, and no words are read from the null buffer.
    ASSERT_TRUE(link.ZTQWrite(2, 1, nullptr, "D000001", 0));
    short none = 0;
    ASSERT_TRUE(link.ZTQRead(2, 1, &none, "D000001", 0));
    auto log = emulator.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].raw.size(), 20u);
    // A write with no data has length 9, which puts ETX at 18 and the checksum at 19: 20 bytes.
    // The empty read frame is 19 bytes.
    EXPECT_EQ(log[0].raw[7] << 8 | log[0].raw[8], 9);
    EXPECT_EQ(log[1].raw.size(), 19u);
    EXPECT_EQ(log[1].request.count, 0);
}

TEST_F(LinkUdp, BadArgumentsSendNothing) {
    short words[4] = {};
    EXPECT_FALSE(link.ZTQWrite(2, 1, words, "R000100", -1));
    EXPECT_FALSE(link.ZTQRead(2, 0, words, "R000100", 4));
    EXPECT_FALSE(link.ZTQWrite(2, -1, words, "R000100", 4));
    // The pause gives any stray datagram time to reach the emulator before the log is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(emulator.LogSize(), 0u);
    EXPECT_EQ(Counters().Value[kUdpSend], 0);
}

TEST_F(LinkUdp, OneBadWriteAnswerIsRetriedWithTheNextFrameNumber) {
    for (Fault fault : {Fault::Nak, Fault::StaleFrameNo, Fault::ThreeByteAck, Fault::WrongLength,
                        Fault::NoAnswer}) {
        SCOPED_TRACE(static_cast<int>(fault));
        link.ClearErrorInfo();
        emulator.ClearLog();
        // Each fault spoils only the first answer, so the second attempt must succeed with the
        // next frame number.
        emulator.Inject(fault, 1, 'W');
        short word = 0x1234;
        EXPECT_TRUE(link.ZTQWrite(5, 1, &word, "C000324", 1));
        auto log = emulator.Log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].request.frameNo, (log[0].request.frameNo + 1) % 256);
        auto e = Counters();
        EXPECT_EQ(e.Value[kWriteCalls], 1);
        EXPECT_EQ(e.Value[kWriteFailed], 0);
        EXPECT_EQ(e.Value[kWriteRetried], 1);
        // A well-formed ACK with a stale number is not a bad answer, only a wrong one.
        EXPECT_EQ(e.Value[kAnswerBad], fault == Fault::StaleFrameNo ? 0 : 1);
    }
}

TEST_F(LinkUdp, OneBadReplyIsRetriedWithTheNextFrameNumber) {
    emulator.Set(6, 'D', 7, 4321);
    for (Fault fault :
         {Fault::StaleFrameNo, Fault::WrongSpindle, Fault::BadChecksum, Fault::WrongLength,
          Fault::MissingEtx, Fault::Truncated, Fault::Nak, Fault::NoAnswer}) {
        SCOPED_TRACE(static_cast<int>(fault));
        link.ClearErrorInfo();
        emulator.ClearLog();
        emulator.Inject(fault, 1, 'R');
        short word = 0;
        EXPECT_TRUE(link.ZTQRead(6, 1, &word, "D000007", 1));
        // Every fault is followed by a good reply carrying the preset 4321.
        EXPECT_EQ(word, 4321);
        auto log = emulator.Log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].request.frameNo, (log[0].request.frameNo + 1) % 256);
        auto e = Counters();
        EXPECT_EQ(e.Value[kReadFailed], 0);
        EXPECT_EQ(e.Value[kReadRetried], 1);
    }
}

TEST_F(LinkUdp, EveryAttemptFailingAnswersFalseAndCounts) {
    // Two faults each use up both of the two attempts, so four requests are sent.
    emulator.Inject(Fault::NoAnswer, 2, 'W');
    emulator.Inject(Fault::Nak, 2, 'R');
    short word = 1;
    EXPECT_FALSE(link.ZTQWrite(5, 1, &word, "R000100", 1));
    EXPECT_FALSE(link.ZTQRead(5, 1, &word, "R000100", 1));
    EXPECT_EQ(emulator.LogSize(), 4u);
    auto e = Counters();
    EXPECT_EQ(e.Value[kWriteFailed], 1);
    EXPECT_EQ(e.Value[kReadFailed], 1);
    // Retry counters stay 0 because no call succeeded on a later attempt.
    EXPECT_EQ(e.Value[kWriteRetried], 0);
    EXPECT_EQ(e.Value[kReadRetried], 0);
}

TEST_F(LinkUdp, AttemptsPerFrameAreBounded) {
    // A one-millisecond time-out keeps the hundred unanswered attempts short.
    Reopen({{"RetryCount", "100000"}, {"LAN_ReadTimeout", "1"}});
    emulator.Inject(Fault::NoAnswer, 1000000, 'W');
    short word = 1;
    EXPECT_FALSE(link.ZTQWrite(5, 1, &word, "R000100", 1));
    // Sending stops at 100 attempts, even though RetryCount asks for far more.
    EXPECT_EQ(Counters().Value[kUdpSend], 100);
    EXPECT_EQ(Counters().Value[kRetryCountCopy], 100000); // the setting itself is kept
}

TEST_F(LinkUdp, EachFrameHasRetryCountAttemptsOfItsOwn) {
    // Frames 2 and 3 of a 1000-word write each fail once.
    emulator.Inject(Fault::Nak, 1, 'W', 1);
    emulator.Inject(Fault::Nak, 1, 'W', 1);
    auto data = Ramp(1000);
    EXPECT_TRUE(link.ZTQWrite(7, 1, data.data(), "R200000", 1000));
    auto log = emulator.Log();
    // Frames 2 and 3 each appear twice, at the same address, once for the failure and once for the
    // retry.
    ASSERT_EQ(log.size(), 5u);
    const uint32_t addresses[] = {200000, 200490, 200490, 200980, 200980};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(log[i].request.address, addresses[i]) << i;
    // The call is counted as retried once, although two of its frames were retried.
    EXPECT_EQ(Counters().Value[kWriteRetried], 1);
}

TEST_F(LinkUdp, LateReplyIsFlushedBeforeTheNextRequest) {
    // The reply comes 2 s late: after the generous time-out, which the
    // answer to the second attempt needs on a loaded machine, and well
    // within the pause before that attempt.
    Reopen({{"ErrorSleepInterval", "5000"}});
    emulator.SetLateDelay(std::chrono::milliseconds(2 * ndtest::kLoopbackTimeoutMs));
    emulator.Set(8, 'R', 300, 11);
    emulator.Inject(Fault::LateAnswer, 1, 'R');
    short word = 0;
    ASSERT_TRUE(link.ZTQRead(8, 1, &word, "R000300", 1));
    EXPECT_EQ(word, 11);
    // The late reply was dropped unread: only the good one was received.
    auto e = Counters();
    // Only one datagram was taken in, the good reply, although two arrived.
    EXPECT_EQ(e.Value[kUdpReceive], 1);
    EXPECT_EQ(e.Value[kReadRetried], 1);
}

TEST_F(LinkUdp, StaleReplyIsLoggedAndAskedForAgain) {
    Reopen({{"LogWriteFlg", "1"}});
    emulator.Inject(Fault::StaleFrameNo, 1, 'R');
    short word = 0;
    // The stale frame number is rejected and logged, and the retry returns the real value.
    ASSERT_TRUE(link.ZTQRead(9, 1, &word, "R000010", 1));
    EXPECT_EQ(word, emu::kDefaultVersion);
    const std::string text = linktest::ReadText(LogFile());
    EXPECT_TRUE(std::regex_search(
        text, std::regex("^\\d\\d/\\d\\d \\d\\d:\\d\\d\tZTQRead\\(FrameNo Write=[0-9A-F]{2} "
                         "Read=[0-9A-F]{2}\r\n$")))
        << text;
}

TEST_F(LinkUdp, LengthFieldPastTheReceivedBytesFailsTheChecksum) {
    Reopen({{"LogWriteFlg", "1"}});
    // The length field points past the bytes that actually came, so no ETX is found there.
    emulator.Inject(Fault::Truncated, 1, 'R');
    short words[2] = {};
    ASSERT_TRUE(link.ZTQRead(9, 1, words, "R000010", 2));
    EXPECT_EQ(words[0], emu::kDefaultVersion);
    const std::string text = linktest::ReadText(LogFile());
    EXPECT_NE(text.find("\tChecksum(ETX doesn't exist)\r\n"), std::string::npos) << text;
    // The refused reply adds no check, because only a located frame is compared.
    EXPECT_EQ(Counters().Value[kChecksumChecks], 1); // only the good reply was compared
}

TEST_F(LinkUdp, ThePauseAfterAFrameHoldsBackTheNextFrameNotTheCall) {
    // The answer comes within the 1 s time-out: the call returns then, and
    // what the caller does next passes inside the pause.
    Reopen({{"PacketSleepInterval", "3000"}});
    short word = 0;
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(link.ZTQRead(3, 1, &word, "R000010", 1));
    // Under 2500 ms shows that the call did not wait out the 3000 ms pause after its frame.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2500ms);
    ASSERT_TRUE(link.ZTQRead(3, 1, &word, "R000010", 1));
    // The emulator sees the frames late by less than the time-out each.
    const auto log = emulator.Log();
    ASSERT_EQ(log.size(), 2u);
    // The second read is sent only after the rest of the first pause has passed.
    EXPECT_GE(log[1].when - log[0].when, 2000ms);
    // A failed attempt holds back the retry by ErrorSleepInterval alike.
    Reopen({{"ErrorSleepInterval", "3000"}});
    emulator.ClearLog();
    emulator.Inject(Fault::Nak, 1, 'W');
    word = 5;
    ASSERT_TRUE(link.ZTQWrite(3, 1, &word, "R000400", 1));
    const auto retried = emulator.Log();
    ASSERT_EQ(retried.size(), 2u);
    EXPECT_GE(retried[1].when - retried[0].when, 2000ms);
}

// The pause is slept out with the finest timer slack; the calling thread
// gets its own slack back after the frame, after a pause between frames
// and one before a retry alike.
TEST_F(LinkUdp, ThePauseLeavesTheCallingThreadsTimerSlackAsItWas) {
    // The thread's slack is set back however the test ends.
    struct SlackKept {
        int before = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        ~SlackKept() { prctl(PR_SET_TIMERSLACK, before, 0, 0, 0); }
    } kept;
    ASSERT_GT(kept.before, 0);
    // A slack equal to neither the default nor 1 shows that the thread's own value came back.
    constexpr int kOwnSlack = 123457; // ns, neither the default nor 1
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, kOwnSlack, 0, 0, 0), 0);
    // Both pauses are 200 ms, so each gap in the log is at least 150 ms.
    Reopen({{"PacketSleepInterval", "200"}, {"ErrorSleepInterval", "200"}});
    short word = 0;
    ASSERT_TRUE(link.ZTQRead(3, 1, &word, "R000010", 1));
    ASSERT_TRUE(link.ZTQRead(3, 1, &word, "R000010", 1));
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), kOwnSlack);
    emulator.Inject(Fault::Nak, 1, 'W');
    word = 5;
    ASSERT_TRUE(link.ZTQWrite(3, 1, &word, "R000400", 1));
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), kOwnSlack);
    // Each frame after the first waited out a pause.
    const auto log = emulator.Log();
    // The four frames are two reads, one refused write and its retry.
    ASSERT_EQ(log.size(), 4u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].when - log[i - 1].when, 150ms) << i;
}

TEST_F(LinkUdp, BroadcastWriteDoesNotWait) {
    // Waiting for an answer would take the whole time-out.
    Reopen({{"LAN_ReadTimeout", "20000"}});
    short word = 77;
    const auto begin = std::chrono::steady_clock::now();
    // Spindle 255 goes to every spindle, and no answer is awaited.
    ASSERT_TRUE(link.ZTQWrite(255, 1, &word, "D000050", 1));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    ASSERT_TRUE(emulator.WaitForLog(1, 10s));
    EXPECT_EQ(emulator.Log()[0].answered, false);
    // The emulator applied the broadcast to spindle 1 and spindle 32 alike.
    EXPECT_EQ(emulator.Get(1, 'D', 50), 77);
    EXPECT_EQ(emulator.Get(32, 'D', 50), 77);
    // No answer was read for the broadcast.
    EXPECT_EQ(Counters().Value[kAnswerReads], 0);
}

TEST_F(LinkUdp, ByteReplaceOffSendsTheLowByteFirst) {
    Reopen({{"ByteReplace", "0"}});
    emulator.SetHighByteFirst(false);
    short word = 0x1234;
    ASSERT_TRUE(link.ZTQWrite(2, 1, &word, "R000400", 1));
    auto log = emulator.Log();
    ASSERT_EQ(log.size(), 1u);
    // Write data starts at index 17. With ByteReplace off, 0x1234 goes out as 0x34 then 0x12.
    EXPECT_EQ(log[0].raw[17], 0x34);
    EXPECT_EQ(log[0].raw[18], 0x12);
    EXPECT_EQ(emulator.Get(2, 'R', 400), 0x1234);
    short back = 0;
    ASSERT_TRUE(link.ZTQRead(2, 1, &back, "R000400", 1));
    EXPECT_EQ(back, 0x1234);
}

TEST_F(LinkUdp, UnansweredWritesAreLoggedOnlyWhenAsked) {
    short word = 1;
    emulator.Inject(Fault::NoAnswer, 2, 'W');
    EXPECT_FALSE(link.ZTQWrite(5, 1, &word, "R000100", 1));
    // Without LogWriteFlg, failures leave no log file.
    EXPECT_FALSE(std::filesystem::exists(LogFile()));

    Reopen({{"LogWriteFlg", "1"}});
    emulator.Inject(Fault::NoAnswer, 2, 'W');
    EXPECT_FALSE(link.ZTQWrite(5, 1, &word, "R000100", 1));
    const std::string text = linktest::ReadText(LogFile());
    // One line per unanswered attempt, so two attempts give two lines.
    std::regex line("\\d\\d/\\d\\d \\d\\d:\\d\\d\tReadAnser\\(Length=0  Code=00\\)\r\n");
    auto count =
        std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator());
    EXPECT_EQ(count, 2) << text;
}

TEST_F(LinkUdp, RepliesFromOtherAddressesAreDropped) {
    // A stranger on 127.0.0.3 answers first with other data. Its port is a
    // test's own: one the kernel chose on that address could be the port
    // another test is about to give its emulator's spindle 3.
    int stranger = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(static_cast<uint16_t>(linktest::FreeUdpPort()));
    inet_pton(AF_INET, "127.0.0.3", &from.sin_addr);
    ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    const int linkPort = port;
    // The 30 ms delay lets the forged reply from the hook arrive before the emulator's own reply.
    emulator.SetLatency(30ms);
    // When the link reads R600, the hook sends the value 999 from the stranger's address to the
    // link's port.
    emulator.OnRead('R', 600, 600, [&](emu::Memory&, const emu::Access& a) {
        auto forged = emu::EncodeReadReply(a.spindle, 0, a.frameNo, {999}, true);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(linkPort));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to);
    });
    emulator.Set(3, 'R', 600, 5);
    short word = 0;
    ASSERT_TRUE(link.ZTQRead(3, 1, &word, "R000600", 1));
    EXPECT_EQ(word, 5);
    auto e = Counters();
    // The forged reply is dropped as a receive failure. The real reply then ends the same attempt,
    // so nothing is retried.
    EXPECT_EQ(e.Value[kUdpReceiveFail], 1);
    EXPECT_EQ(e.Value[kReadRetried], 0);
    close(stranger);
}

TEST_F(LinkUdp, IsReceiveAndGetSelfIp) {
    // With nothing queued, IsReceive answers false after checking the socket with select.
    EXPECT_FALSE(link.IsReceive());
    EXPECT_EQ(Counters().Value[kIsReceiveCalls], 1);
    EXPECT_GE(Counters().Value[kUdpSelect], 1);
    char ip[32] = {};
    // GetSelfIP may fail on the host. When it succeeds, the text must be a dotted IPv4 address.
    if (link.GetSelfIP(ip)) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip, &parsed), 1) << ip;
    }
}

TEST(LinkUdpPerSpindle, AddressEndingInStarReachesEachSpindle) {
    linktest::TempDir dir;
    const int port = linktest::FreeUdpPort();
    emu::Emulator emulator;
    // Each spindle listens on its own loopback address at the same port.
    ASSERT_TRUE(emulator.ListenUdpPerSpindle(port, 2, 4));
    emulator.Set(4, 'R', 1, 44);
    const std::string ini = dir / "Nutdesk.gin";
    linktest::WriteSettings(ini, {{"Mode", "1"},
                                  {"LAN_IPAddress", "127.0.0.*"},
                                  {"LAN_PortNumber", std::to_string(port)},
                                  {"LAN_ReadTimeout", std::to_string(ndtest::kLoopbackTimeoutMs)},
                                  {"PacketSleepInterval", "0"},
                                  {"ErrorSleepInterval", "0"}});
    Linkwire link;
    ASSERT_TRUE(link.Open(5008, 10, ini.c_str()));
    // The "*" in 127.0.0.* becomes the spindle number, so spindle 4 is reached at 127.0.0.4.
    EXPECT_EQ(link.Destination(4), "127.0.0.4");
    short word = 0;
    ASSERT_TRUE(link.ZTQRead(4, 1, &word, "R000001", 1));
    EXPECT_EQ(word, 44);
}

} // namespace
