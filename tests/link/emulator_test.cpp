// The controller emulator on its own: raw frames over UDP on loopback.
#include "tests/emulator/Emulator.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <set>

namespace {

using namespace std::chrono_literals;

class EmulatorUdp : public ::testing::Test {
protected:
    void SetUp() override {
        port = linktest::FreeUdpPort();
        ASSERT_TRUE(emulator.ListenUdp(port));
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    }
    void TearDown() override { close(fd); }

    // An answer is waited for generously (a busy machine may hold the
    // emulator back); a frame that must go unanswered gets waitMs = 50.
    emu::Bytes Exchange(const emu::Bytes& frame, int waitMs = 10000) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.2", &to.sin_addr);
        sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0)
            return {};
        emu::Bytes reply(2048);
        auto n = recv(fd, reply.data(), reply.size(), 0);
        reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return reply;
    }

    int port = 0;
    int fd = -1;
    emu::Emulator emulator;
};

TEST_F(EmulatorUdp, AnswersReadsAndWritesAsTheControllerDoes) {
    auto reply = Exchange(emu::EncodeReadRequest(3, 10, 0x41, 'R', 10, 1));
    EXPECT_EQ(reply, emu::EncodeReadReply(3, 10, 0x41, {emu::kDefaultVersion}, true));

    auto ack = Exchange(emu::EncodeWriteFrame(3, 10, 0x42, 'D', 500, {1, -2, 3}, true));
    EXPECT_EQ(ack, emu::EncodeAck(0x42));
    EXPECT_EQ(emulator.GetWords(3, 'D', 500, 3), (std::vector<int16_t>{1, -2, 3}));

    // Damaged write: NAK. Unknown spindle or area: no answer.
    auto bad = emu::EncodeWriteFrame(3, 10, 0x43, 'D', 500, {9}, true);
    bad.back() ^= 0x5A;
    EXPECT_EQ(Exchange(bad), emu::EncodeNak(0x43));
    EXPECT_TRUE(Exchange(emu::EncodeReadRequest(40, 10, 1, 'R', 10, 1), 50).empty());
    EXPECT_TRUE(Exchange(emu::EncodeReadRequest(3, 10, 1, 'X', 10, 1), 50).empty());
    EXPECT_TRUE(Exchange(emu::EncodeReadRequest(3, 10, 1, 'R', 999999, 2), 50).empty());
    EXPECT_TRUE(emulator.WaitForLog(6, 10s));
    EXPECT_EQ(emulator.LogSize(), 6u);
}

TEST_F(EmulatorUdp, BroadcastWritesReachEverySpindleWithoutAnswer) {
    EXPECT_TRUE(Exchange(emu::EncodeWriteFrame(255, 0, 1, 'C', 324, {13}, true), 50).empty());
    ASSERT_TRUE(emulator.WaitForLog(1, 10s));
    for (int s = 1; s <= emu::kSpindles; ++s)
        EXPECT_EQ(emulator.Get(s, 'C', 324), 13) << s;
}

TEST_F(EmulatorUdp, HooksPeriodicTasksAndRun) {
    std::atomic<int> writes{0};
    emulator.OnWrite('C', 324, 324, [&](emu::Memory& m, const emu::Access& a) {
        ++writes;
        m.Set(a.spindle, 'C', 324, 0); // command done at once
    });
    emulator.OnRead('D', 1, 1, [](emu::Memory& m, const emu::Access& a) {
        m.Set(a.spindle, 'D', 1, static_cast<int16_t>(a.spindle * 10));
    });
    EXPECT_EQ(Exchange(emu::EncodeWriteFrame(2, 0, 5, 'C', 320, {1, 2, 3, 4, 5, 6}, true)),
              emu::EncodeAck(5));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(emulator.Get(2, 'C', 324), 0);
    EXPECT_EQ(emulator.Get(2, 'C', 325), 6);
    EXPECT_EQ(Exchange(emu::EncodeReadRequest(7, 0, 6, 'D', 0, 3)),
              emu::EncodeReadReply(7, 0, 6, {0, 70, 0}, true));

    std::atomic<int> ticks{0};
    int id = emulator.Every(5ms, [&](emu::Memory&) { ++ticks; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ticks.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    emulator.Remove(id);
    EXPECT_GE(ticks.load(), 3);

    std::thread::id where;
    emulator.Run([&](emu::Memory& m) {
        where = std::this_thread::get_id();
        m.Set(1, 'R', 5, 55);
    });
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_EQ(emulator.Get(1, 'R', 5), 55);
}

TEST_F(EmulatorUdp, GroupFilterAndDropEveryNth) {
    emulator.SetGroup(10);
    EXPECT_TRUE(Exchange(emu::EncodeReadRequest(1, 11, 1, 'R', 10, 1), 50).empty());
    EXPECT_FALSE(Exchange(emu::EncodeReadRequest(1, 10, 2, 'R', 10, 1)).empty());
    emulator.DropEveryNth(2);
    EXPECT_FALSE(Exchange(emu::EncodeReadRequest(1, 10, 3, 'R', 10, 1)).empty());
    EXPECT_TRUE(Exchange(emu::EncodeReadRequest(1, 10, 4, 'R', 10, 1), 50).empty());
    EXPECT_FALSE(Exchange(emu::EncodeReadRequest(1, 10, 5, 'R', 10, 1)).empty());
}

// A test's free port is one the kernel never gives a socket that sends
// without being bound (as every link's send socket does): such a socket could
// otherwise take it between the look and the emulator's bind, while other
// tests run beside this one. Each port is handed out once.
TEST(FreeUdpPort, IsNeverOneASocketThatSendsUnboundIsGiven) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    int lowestGiven = 65536;
    for (int i = 0; i < 200; ++i) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(s, 0);
        sendto(s, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        sockaddr_in self{};
        socklen_t len = sizeof self;
        ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&self), &len), 0);
        lowestGiven = std::min(lowestGiven, static_cast<int>(ntohs(self.sin_port)));
        close(s);
    }
    std::set<int> handedOut;
    for (int i = 0; i < 20; ++i) {
        const int port = linktest::FreeUdpPort();
        ASSERT_GT(port, 0);
        EXPECT_LT(port, lowestGiven);
        EXPECT_TRUE(handedOut.insert(port).second) << port;
    }
    emu::Emulator emulator;
    EXPECT_TRUE(emulator.ListenUdp(*handedOut.begin()));
}

TEST(EmulatorFramer, FindsFramesInAByteStream) {
    emu::StreamFramer framer;
    auto a = emu::EncodeReadRequest(1, 0, 1, 'R', 10, 1);
    auto b = emu::EncodeWriteFrame(2, 0, 2, 'D', 1, {1, 2}, true);
    emu::Bytes stream = {0x00, 0x16, 0x02, 0xFF};
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), {0x16, 0x16, 0x16, 0x02, 0, 0, 0, 0xFF, 0xFF}); // impossible length
    stream.insert(stream.end(), b.begin(), b.end());
    for (size_t i = 0; i < stream.size(); i += 5)
        framer.Feed(stream.data() + i, std::min<size_t>(5, stream.size() - i));
    auto first = framer.Next();
    auto second = framer.Next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, a);
    EXPECT_EQ(*second, b);
    EXPECT_FALSE(framer.Next());
    std::string why;
    auto r = emu::DecodeRequest(b, true, &why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->words, (std::vector<int16_t>{1, 2}));
}

} // namespace
