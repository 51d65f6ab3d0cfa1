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

// The first port the kernel may give a socket that sends without being bound
// (net.ipv4.ip_local_port_range; 32768 unless set otherwise).
inline int FirstEphemeralPort() {
    int first = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int low = 0;
        if (std::fscanf(f, "%d", &low) == 1 && low > 0 && low <= 65535)
            first = low;
        std::fclose(f);
    }
    return first;
}

// A UDP port that nothing uses right now and that no other test process
// holds; 0 when none could be had. Tests run side by side, and two of them
// can be handed the same free port before either binds it: each port given
// out is therefore reserved by an abstract unix socket named after it, which
// this process keeps open until it ends (the kernel then releases it). The
// port is taken below the kernel's ephemeral ports: a link that sends from an
// unbound socket gets one of those, and would otherwise take the port between
// this look and the emulator's bind.
inline int FreeUdpPort() {
    const int last = FirstEphemeralPort() - 1;
    const int first = std::max(1024, last - 11999);
    if (last < first)
        return 0;
    std::mt19937 random(static_cast<unsigned>(::getpid()) ^
                        static_cast<unsigned>(std::random_device{}()));
    for (int attempt = 0; attempt < 256; ++attempt) {
        const int port =
            first + static_cast<int>(random() % static_cast<unsigned>(last - first + 1));
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        const bool unused = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        ::close(fd);
        if (!unused)
            continue;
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
