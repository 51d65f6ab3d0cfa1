// The link settings of a test that talks to the controller emulator: a free
// UDP port on loopback and the "Communication" keys that point the link at
// the emulator's loopback address. Tests never use the link's defaults.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ndtest {

// The loopback address the emulator listens on in the tests.
inline constexpr const char* kEmulatorAddress = "127.0.0.2";

// The receive time-out of a test's link, in ms. The emulator answers on a
// thread of the test, which a loaded machine can hold back for a good part
// of a second: an answer that must arrive gets this long. A request the
// emulator is told to leave unanswered costs the time-out in full.
inline constexpr int kLoopbackTimeoutMs = 1000;

// The loopback address that holds the ports handed out to tests; nothing
// else binds it.
inline constexpr const char* kPortHolderAddress = "127.255.255.254";

namespace detail {

// A UDP socket bound to `port` on `address` with the options it takes before
// it binds; -1 where the bind fails.
inline int BoundUdpSocket(const char* address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &sa.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return fd;
    ::close(fd);
    return -1;
}

} // namespace detail

// A socket that holds UDP port `port` for a test (see FreeUdpPort), or -1
// where another socket holds it already. The holder takes SO_REUSEADDR, which
// lets the emulator and the link bind the port beside it, only once it is
// bound: a second holder, which binds without it, is refused.
inline int HoldUdpPort(int port) {
    const int holder = detail::BoundUdpSocket(kPortHolderAddress, port);
    if (holder < 0)
        return -1;
    const int on = 1;
    if (::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0)
        return holder;
    ::close(holder);
    return -1;
}

// A UDP port that nothing uses right now, held for this test process until it
// ends; 0 when none could be had.
//
// Between this look and the emulator's bind, a socket that sends without
// being bound (as a link's send socket does) in a test beside this one is
// given a free port of the kernel's choosing, and where every port above 1023
// is ephemeral that may be any port at all. The kernel never gives such a
// socket a port that another socket has bound on any address: each port is
// therefore held by a socket bound to it on kPortHolderAddress
// (HoldUdpPort), which keeps it, in every process, from those sockets and
// from a second test. The emulator binds the same port on its own address
// (127.0.0.2, or one per spindle) and a link on any address, both with
// SO_REUSEADDR. A socket that sets SO_REUSEADDR before its first send, or
// binds port 0 on a given address, is not kept off: the tests do neither.
inline int FreeUdpPort() {
    std::mt19937 random(static_cast<unsigned>(::getpid()) ^
                        static_cast<unsigned>(std::random_device{}()));
    for (int attempt = 0; attempt < 256; ++attempt) {
        const int port = 1024 + static_cast<int>(random() % (65536u - 1024u));
        // Unused on every address...
        const int look = detail::BoundUdpSocket("0.0.0.0", port);
        if (look < 0)
            continue;
        ::close(look);
        // ...and still so when held: a sender given it meanwhile, or a test
        // that took it meanwhile, fails this.
        if (HoldUdpPort(port) >= 0)
            return port; // the holder stays open as long as the process
    }
    return 0;
}

// The keys of the section "Communication" for a UDP link to the emulator on
// `port`: the generous receive time-out (unless given) and no pauses between
// frames.
inline std::vector<std::pair<std::string, std::string>>
LoopbackLinkKeys(int port, int retryCount = 2, int readTimeoutMs = kLoopbackTimeoutMs) {
    return {{"Mode", "1"},
            {"LAN_IPAddress", kEmulatorAddress},
            {"LAN_PortNumber", std::to_string(port)},
            {"LAN_ReadTimeout", std::to_string(readTimeoutMs)},
            {"RetryCount", std::to_string(retryCount)},
            {"ErrorSleepInterval", "0"},
            {"PacketSleepInterval", "0"}};
}

// The same keys as the text of a settings file.
inline std::string LoopbackLinkSection(int port, int retryCount = 2,
                                       int readTimeoutMs = kLoopbackTimeoutMs) {
    std::string text = "[Communication]\r\n";
    for (const auto& [k, v] : LoopbackLinkKeys(port, retryCount, readTimeoutMs))
        text += k + "=" + v + "\r\n";
    return text;
}

} // namespace ndtest
