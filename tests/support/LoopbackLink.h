// The link settings of a test that talks to the controller emulator: a free
// UDP port on loopback and the "Communication" keys that point the link at
// the emulator's loopback address. Tests never use the link's defaults.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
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

// A UDP port that nothing on 127.0.0.1 uses right now; 0 when none could be
// had.
inline int FreeUdpPort() {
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
    return port;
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
