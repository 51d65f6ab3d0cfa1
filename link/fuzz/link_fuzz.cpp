// Feeds arbitrary bytes to the link as controller replies (to ZTQRead and
// ZTQWrite, over UDP on loopback) and as frames to Checksum.
//
// Input: byte 0 selects what happens, the rest is the reply or the frame.
//   bits 0-1: 0 Checksum compare, 1 ZTQRead, 2 ZTQWrite, 3 Checksum store
//   bit 2:    the responder copies the request's frame number into the reply
//   bit 3:    the responder stores a correct checksum (when the reply has one)
//   bits 4-7: word count / 40 for reads and writes
#include "link/Linkwire.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Responder {
    std::mutex mu;
    std::vector<uint8_t> reply;
    bool patchFrameNo = false;
    bool fixChecksum = false;
    int fd = -1;
    int port = 0;
    std::thread thread;

    bool Start() {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &sa.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return false;
        socklen_t len = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        thread = std::thread([this] { Loop(); });
        thread.detach();
        return true;
    }

    void Loop() {
        uint8_t request[2048];
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n =
                recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 7)
                continue;
            std::vector<uint8_t> out;
            {
                std::lock_guard lock(mu);
                out = reply;
                const bool write = n > 9 && request[9] == 'W';
                if (patchFrameNo) {
                    if (write && out.size() >= 2)
                        out[1] = request[6];
                    else if (!write && out.size() >= 7)
                        out[6] = request[6];
                }
                if (fixChecksum && out.size() >= 9) {
                    const size_t length = static_cast<size_t>(out[7]) << 8 | out[8];
                    if (length + 10 < out.size()) {
                        uint8_t sum = 0;
                        for (size_t i = 3; i <= length + 9; ++i)
                            sum = static_cast<uint8_t>(sum + out[i]);
                        out[length + 10] = sum;
                    }
                }
            }
            from.sin_port = htons(static_cast<uint16_t>(port));
            sendto(fd, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
    }
};

Responder* g_responder = nullptr;
Linkwire* g_link = nullptr;

void Init() {
    g_responder = new Responder;
    if (!g_responder->Start()) {
        std::fprintf(stderr, "link_fuzz: cannot bind 127.0.0.2\n");
        std::abort();
    }
    char dir[] = "/tmp/linkwire-fuzz-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    const std::string ini = std::string(dir) + "/Fuzz.gin";
    if (FILE* f = std::fopen(ini.c_str(), "w")) {
        std::fprintf(f,
                     "[Communication]\nMode=1\nLAN_IPAddress=127.0.0.2\nLAN_PortNumber=%d\n"
                     "LAN_ReadTimeout=50\nRetryCount=1\nErrorSleepInterval=0\n"
                     "PacketSleepInterval=0\nLogWriteFlg=0\n",
                     g_responder->port);
        std::fclose(f);
    }
    g_link = new Linkwire;
    g_link->ExeFolder = std::string(dir) + "/";
    if (!g_link->Open(5008, 10, ini.c_str())) {
        std::fprintf(stderr, "link_fuzz: link did not open\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_link)
        Init();
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    const int op = control & 3;
    const int count = (control >> 4) * 40; // 0 .. 600: up to two frames

    if (op == 0 || op == 3) {
        // Exactly 1000 bytes on the heap: Checksum must stay inside them.
        auto* buffer = static_cast<char*>(std::malloc(1000));
        std::memset(buffer, 0, 1000);
        std::memcpy(buffer, body, bodySize < 1000 ? bodySize : 1000);
        g_link->Checksum(buffer, op == 3 ? 1 : 0);
        std::free(buffer);
        return 0;
    }
    {
        std::lock_guard lock(g_responder->mu);
        g_responder->reply.assign(body, body + (bodySize < 1500 ? bodySize : 1500));
        g_responder->patchFrameNo = control & 4;
        g_responder->fixChecksum = control & 8;
    }
    std::vector<short> words(static_cast<size_t>(count) + 1, 0x5A5A);
    if (op == 1)
        g_link->ZTQRead(1, 1, words.data(), "R050000", count);
    else
        g_link->ZTQWrite(1, 1, words.data(), "R050000", count);
    return 0;
}
