// The link settings of a test that talks to the controller emulator: a free
// UDP port on loopback and the "Communication" keys that point the link at
// the emulator's loopback address. Tests never use the link's defaults.
#pragma once

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

// A UDP port that nothing on 127.0.0.1 uses right now and that no other test
// process holds; 0 when none could be had. Tests run side by side, and two
// of them can be handed the same free port before either binds it: each port
// given out is therefore reserved by an abstract unix socket named after it,
// which this process keeps open until it ends (the kernel then releases it).
inline int FreeUdpPort() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            port = ntohs(sa.sin_port);
        ::close(fd);
        if (port == 0)
            return 0;
        int lock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (lock < 0)
            return 0;
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        const std::string name = "nd-test-udp-" + std::to_string(port);
        std::memcpy(un.sun_path + 1, name.data(), name.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(lock, reinterpret_cast<sockaddr*>(&un), size) == 0)
            return port; // `lock` stays open: the reservation lasts as long as the process
        ::close(lock);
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
