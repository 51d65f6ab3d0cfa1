// The controller emulator on its own: raw frames over UDP on loopback.
#include "tests/emulator/Emulator.h"
#include "tests/link/LinkTestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <net/if.h>
#include <ostream>
#include <poll.h>
#include <sched.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <utility>

namespace {

using namespace std::chrono_literals;

// A socket bound to `port` on any address, as the link binds its receive
// socket (SO_REUSEADDR); -1 where the bind fails.
int BoundAsTheLinkBinds(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(static_cast<uint16_t>(port));
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0)
        return fd;
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
}

class EmulatorUdp : public ::testing::Test {
protected:
    void SetUp() override {
        port = linktest::FreeUdpPort();
        ASSERT_TRUE(emulator.ListenUdp(port));
        fd = BoundAsTheLinkBinds(port);
        ASSERT_GE(fd, 0);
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

// The kernel's ephemeral ports in a network namespace of a test's own: those
// it gives a socket that sends without being bound.
struct PortRange {
    const char* name;
    int low;
    int high;
};

// The ranges the tests hold: every port above 1023 ephemeral (as on busy
// servers and build hosts), a narrow range and the kernel's default.
const PortRange kRanges[] = {
    {"EveryPortAbove1023", 1024, 65535},
    {"Narrow", 40000, 40009},
    {"Default", 32768, 60999},
};

void PrintTo(const PortRange& range, std::ostream* out) {
    *out << range.name << " (" << range.low << "-" << range.high << ")";
}

// The exit code of a child that could not make its namespace.
constexpr int kNoNamespace = 77;

// Writes `text` to a file under /proc in one write; false with errno set
// when it was refused.
bool WriteProc(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    close(fd);
    errno = error;
    return written;
}

bool SetEphemeralPorts(int low, int high) {
    return WriteProc("/proc/sys/net/ipv4/ip_local_port_range",
                     std::to_string(low) + " " + std::to_string(high));
}

struct ChildRun {
    int code = -1; // the exit code, or 128 + the signal that ended it
    std::string output;
};

// Runs `body` in a child process in a user and a network namespace of its
// own, with loopback up and the ephemeral ports of `range`; the child ends
// with what `body` returns, its stdout and stderr come back in `output`. The
// child ends with kNoNamespace when the machine lets it make no namespace.
ChildRun InANamespaceOfItsOwn(const PortRange& range, const std::function<int()>& body) {
    ChildRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        const auto cannot = [](const char* step) {
            const int error = errno;
            std::printf("cannot make a network namespace of its own here: %s: %s\n", step,
                        std::strerror(error));
            std::fflush(stdout);
            const bool refused = error == EPERM || error == EACCES || error == ENOSPC ||
                                 error == EUSERS || error == EINVAL || error == ENOSYS;
            _exit(refused ? kNoNamespace : 2);
        };
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            cannot("unshare");
        if (!WriteProc("/proc/self/setgroups", "deny") && errno != ENOENT)
            cannot("setgroups");
        if (!WriteProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"))
            cannot("uid_map");
        if (!WriteProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            cannot("gid_map");
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq lo{};
        std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
        if (s < 0 || ioctl(s, SIOCGIFFLAGS, &lo) != 0)
            cannot("loopback");
        lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
        if (ioctl(s, SIOCSIFFLAGS, &lo) != 0)
            cannot("loopback up");
        close(s);
        if (!SetEphemeralPorts(range.low, range.high))
            cannot("ip_local_port_range");
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    const auto drain = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            run.output.append(buffer, static_cast<size_t>(n));
    };
    int status = 0;
    const bool ended = ndtest::WaitFor(
        [&] {
            drain();
            return waitpid(pid, &status, WNOHANG) == pid;
        },
        90s);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.output += "\n(killed: still running after 90 s)\n";
    }
    drain();
    close(out[0]);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

class FreeUdpPortIn : public ::testing::TestWithParam<PortRange> {};

// A test's free port is one the kernel never gives a socket that sends
// without being bound (as every link's send socket does), whatever its
// ephemeral ports: such a socket in a test beside this one could otherwise
// take it between the look and the emulator's bind. Each port is handed out
// once, and is free on every address the emulator and the link bind.
TEST_P(FreeUdpPortIn, IsNeverOneASocketThatSendsUnboundIsGiven) {
    const auto run = InANamespaceOfItsOwn(GetParam(), [] {
        int failures = 0;
        const auto fail = [&](const std::string& what) {
            std::printf("%s\n", what.c_str());
            ++failures;
        };
        std::set<int> handedOut;
        for (int i = 0; i < 20; ++i) {
            const int port = linktest::FreeUdpPort();
            if (port <= 0) {
                fail("no port was handed out");
                return 1;
            }
            if (!handedOut.insert(port).second)
                fail("port " + std::to_string(port) + " was handed out twice");
        }
        // A sender of either family, to the discard port on loopback; an
        // IPv6 one only where the namespace has IPv6.
        sockaddr_in discard4{};
        discard4.sin_family = AF_INET;
        discard4.sin_port = htons(9);
        inet_pton(AF_INET, "127.0.0.1", &discard4.sin_addr);
        sockaddr_in6 discard6{};
        discard6.sin6_family = AF_INET6;
        discard6.sin6_port = htons(9);
        inet_pton(AF_INET6, "::1", &discard6.sin6_addr);
        const std::pair<const sockaddr*, socklen_t> discards[] = {
            {reinterpret_cast<const sockaddr*>(&discard4), sizeof discard4},
            {reinterpret_cast<const sockaddr*>(&discard6), sizeof discard6}};
        for (const int port : handedOut) {
            const std::string which = "port " + std::to_string(port);
            // Even as the only ephemeral port it is kept from a sender.
            if (!SetEphemeralPorts(port, port)) {
                fail(which + ": cannot set the ephemeral ports: " + std::strerror(errno));
                continue;
            }
            for (const auto& [to, size] : discards) {
                const int sender = socket(to->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                if (sender < 0)
                    continue;
                sendto(sender, "x", 1, 0, to, size);
                sockaddr_in6 self{}; // the port sits where it does in sockaddr_in
                socklen_t length = sizeof self;
                getsockname(sender, reinterpret_cast<sockaddr*>(&self), &length);
                if (ntohs(self.sin6_port) == port)
                    fail(which + " was given to a socket that sends unbound (family " +
                         std::to_string(to->sa_family) + ")");
                close(sender);
            }
            // The emulator binds it on every spindle's address, the link on
            // any address, as each does it.
            emu::Emulator emulator;
            if (!emulator.ListenUdpPerSpindle(port))
                fail(which + ": the emulator cannot bind it");
            const int receive = BoundAsTheLinkBinds(port);
            if (receive < 0)
                fail(which + ": a link cannot bind it: " + std::strerror(errno));
            else
                close(receive);
        }
        return failures == 0 ? 0 : 1;
    });
    if (run.code == kNoNamespace)
        GTEST_SKIP() << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
}

// The emulator's own tests, each on a port FreeUdpPort hands out, pass
// whatever the kernel's ephemeral ports: this test binary runs them again in
// such a namespace.
TEST_P(FreeUdpPortIn, ServesTheEmulatorTests) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const auto run = InANamespaceOfItsOwn(GetParam(), [&] {
        std::string filter = "--gtest_filter=EmulatorUdp.*";
        char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
        execv(self.c_str(), argv);
        std::printf("cannot run %s: %s\n", self.c_str(), std::strerror(errno));
        return 127;
    });
    if (run.code == kNoNamespace)
        GTEST_SKIP() << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[  PASSED  ] 0 tests"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(EphemeralPorts, FreeUdpPortIn, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Two tests that look at the same free port at once both find it unused; the
// one that holds it first keeps it: the other's holder is refused.
TEST(FreeUdpPort, IsHeldForOneTestOnly) {
    const int port = linktest::FreeUdpPort();
    ASSERT_GT(port, 0);
    const int second = linktest::HoldUdpPort(port);
    EXPECT_LT(second, 0) << "port " << port << " was held twice";
    if (second >= 0)
        close(second);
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
