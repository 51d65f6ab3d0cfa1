/*
 * Moves runs of 16-bit words to and from controllers over a serial port (Mode 0) or UDP (any other
 * Mode). Open reads its settings from the Communication section of an ini file and writes them
 * back. ZTQWrite and ZTQRead check their arguments in RunStart and hand Transfer a lambda that
 * moves one frame of at most 490 words; Transfer retries each frame, pauses after every attempt
 * and updates the ErrorInfo counters. A write waits for an ACK that echoes its frame number, and a
 * read checks the reply's frame number, sum, length and spindle. Frame numbers are process globals
 * shared by all link objects, and the deadline set by Pause is kept by the next SendFrame.
 */
#include "link/Linkwire.h"

#include "link/Transports.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint8_t kSyn = 0x16;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
// A frame carries at most 490 words; longer runs are split into several frames.
constexpr int kWordsPerFrame = 490;
// 9 header bytes, 8 address bytes, ETX and the sum byte.
constexpr size_t kReadRequestBytes = 19;
// 9 + 8 + 2 * 490 data bytes + filler + ETX + sum = 1000.
constexpr size_t kMaxFrameBytes = 2 * kWordsPerFrame + 20; // a full write frame
// Checksum gets no size, so it scans as if the buffer held this many bytes, the size of a full
// write frame.
constexpr size_t kExportedChecksumLimit = 1000;
constexpr const char* kSection = "Communication";
constexpr const char* kVersionText = "0.99.18";
// Attempts per frame and pauses are taken from the settings but bounded, so
// that a mistyped value cannot hang the program for hours.
constexpr int kMaxAttempts = 100;
constexpr int kMaxPauseMs = 60000;

// Frame numbers of the process, shared by every link object.
uint8_t g_writeFrameNo = 0;
// Both are bytes, so they wrap from 255 to 0.
uint8_t g_readFrameNo = 0;

int ReadInt(const char* key, int def, const std::string& file) {
    return GetPrivateProfileInt(kSection, key, def, file);
}

void WriteInt(const char* key, int value, const std::string& file) {
    WritePrivateProfileString(kSection, key, std::to_string(value), file);
}

// Header of every frame: SYN SYN SYN STX spindle group frame length.
void PutHeader(uint8_t* f, int spindle, int group, uint8_t frameNo, int length) {
    // The length in bytes 7 and 8 is big-endian and counts what lies between it and ETX: 2n + 9
    // for a write (address, data, filler), 8 for a read request, and 2n for a reply.
    f[0] = f[1] = f[2] = kSyn;
    f[3] = kStx;
    f[4] = static_cast<uint8_t>(spindle);
    f[5] = static_cast<uint8_t>(group);
    f[6] = frameNo;
    f[7] = static_cast<uint8_t>((length >> 8) & 0xFF);
    f[8] = static_cast<uint8_t>(length & 0xFF);
}

// Bytes 9 to 16 hold the command letter, the area letter, the 32-bit start address big-endian and
// the 16-bit word count.
void PutAddress(uint8_t* f, char command, char area, uint32_t start, int n) {
    f[9] = static_cast<uint8_t>(command);
    f[10] = static_cast<uint8_t>(area);
    f[11] = static_cast<uint8_t>(start >> 24);
    f[12] = static_cast<uint8_t>(start >> 16);
    f[13] = static_cast<uint8_t>(start >> 8);
    f[14] = static_cast<uint8_t>(start);
    f[15] = static_cast<uint8_t>((n >> 8) & 0xFF);
    f[16] = static_cast<uint8_t>(n & 0xFF);
}

// Counts parts by dots: "192.168.1.*" gives 4, "192.168.1" gives 3, and an empty string gives 1.
int CountDottedParts(const char* text) {
    int parts = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '.')
            ++parts;
    return parts;
}

} // namespace

Linkwire::Linkwire() : ExeFolder(ExeDir()) {
    std::memset(&ErrorInfo, 0, sizeof ErrorInfo);
}

Linkwire::~Linkwire() {
    CloseTransport();
}

void Linkwire::SetSerialDevice(int port, const std::string& path) {
    linkwire::SetSerialDevice(port, path);
}

std::string Linkwire::SerialDevicePath(int port) {
    return linkwire::SerialDevicePath(port);
}

// Each transport is closed, deleted and set to null, so a second call does nothing.
void Linkwire::CloseTransport() {
    if (Rs232c) {
        Rs232c->ClosePort();
        delete Rs232c;
        Rs232c = nullptr;
    }
    if (Udp) {
        Udp->CloseSockets();
        delete Udp;
        Udp = nullptr;
    }
}

// Reads the Communication section, builds one transport and writes the values it used back into
// the file, so the file ends up holding every key. The return value says only whether the port or
// sockets opened; the retry and pause settings are applied either way.
bool Linkwire::Open(const int defaultLanPort, const int defaultSubnet, const char* iniPath) {
    const std::string file = iniPath ? iniPath : "";
    // Opening twice would leak the old port or sockets and keep the port
    // lock: close what is open first.
    CloseTransport();

    bool result = false;
    // Mode 0 means serial; every other value means UDP.
    Mode = ReadInt("Mode", 0, file);
    if (Mode == 0) {
        const int port = ReadInt("PortNumber", 1, file);
        const int baud = ReadInt("Baudrate", 38400, file);
        const int byteSize = ReadInt("ByteSize", 8, file);
        const int parity = ReadInt("Parity", 0, file);
        const int stopBits = ReadInt("StopBits", 0, file);
        const int readTimeout = std::clamp(ReadInt("ReadTimeout", 50, file), 0, 60000);
        // For serial, the group byte sent in each frame header comes from Serial_GroupNo; for UDP,
        // DissolutionIP later takes it from the third part of the address.
        Octet3 = ReadInt("Serial_GroupNo", 0, file);
        WriteInt("Serial_GroupNo", Octet3, file);
        Rs232c =
            new TRs232c(&ErrorInfo, port, baud, static_cast<uint8_t>(byteSize),
                        static_cast<uint8_t>(parity), static_cast<uint8_t>(stopBits), 32000, 8000);
        CommTimeouts t;
        t.ReadIntervalTimeout = 0;
        // ReadTimeout, clamped above to 0..60000, becomes the per-byte read multiplier.
        t.ReadTotalTimeoutMultiplier = static_cast<uint32_t>(readTimeout);
        t.ReadTotalTimeoutConstant = 10;
        t.WriteTotalTimeoutMultiplier = 10;
        t.WriteTotalTimeoutConstant = 10;
        Rs232c->SetTimeouts(t);
        result = Rs232c->OpenPort();
    } else {
        Udp = new TUdp(&ErrorInfo, &Sockets);
        char def[64];
        // The default address is the given subnet with '*' as the last part, which DissolutionIP
        // turns into Octet4 999.
        std::snprintf(def, sizeof def, "192.168.%d.*", defaultSubnet);
        const std::string address = GetPrivateProfileString(kSection, "LAN_IPAddress", def, file);
        std::memset(LanAddress, 0, sizeof LanAddress);
        // Copied with room for a terminator, which the memset supplies; a longer setting is cut.
        std::memcpy(LanAddress, address.data(), std::min(address.size(), sizeof LanAddress - 1));
        LanPort = ReadInt("LAN_PortNumber", defaultLanPort, file);
        const int readTimeout = ReadInt("LAN_ReadTimeout", 100, file);
        // An address without four parts or a port outside 1..65535 cannot
        // name a controller: the link stays closed.
        const bool usable = CountDottedParts(LanAddress) >= 4 && LanPort > 0 && LanPort <= 65535;
        if (usable)
            result = Udp->OpenSockets(LanPort, readTimeout);
        // Runs even when the link stays closed, so the octets and the written-back settings follow
        // the file in every case.
        DissolutionIP(LanAddress, Octet1, Octet2, Octet3, Octet4);
        WritePrivateProfileString(kSection, "LAN_IPAddress", LanAddress, file);
        WriteInt("LAN_PortNumber", LanPort, file);
        WriteInt("LAN_ReadTimeout", readTimeout, file);
    }

    // Not bounded here; Transfer and Pause apply kMaxAttempts and kMaxPauseMs when they use these
    // values.
    RetryCount = ReadInt("RetryCount", 2, file);
    ErrorSleepInterval = ReadInt("ErrorSleepInterval", 50, file);
    PacketSleepInterval = ReadInt("PacketSleepInterval", 20, file);
    ByteReplaceOn = ReadInt("ByteReplace", 1, file) != 0;
    LogWriteFlg = ReadInt("LogWriteFlg", 0, file);
    ++ErrorInfo.Value[kOpenCalls];
    // The settings are copied into counters 21 to 23 so GetErrorInfo reports them; ClearErrorInfo
    // zeroes these copies too.
    ErrorInfo.Value[kRetryCountCopy] = RetryCount;
    ErrorInfo.Value[kErrorSleepCopy] = ErrorSleepInterval;
    ErrorInfo.Value[kPacketSleepCopy] = PacketSleepInterval;
    WriteInt("RetryCount", RetryCount, file);
    WriteInt("ErrorSleepInterval", ErrorSleepInterval, file);
    WriteInt("PacketSleepInterval", PacketSleepInterval, file);
    WriteInt("LogWriteFlg", LogWriteFlg, file);
    return result;
}

void Linkwire::Close() {
    CloseTransport();
    // Counted even when nothing was open.
    ++ErrorInfo.Value[kCloseCalls];
}

int Linkwire::GetMode() {
    return Mode;
}

std::string Linkwire::Destination(int spindle) const {
    char text[64];
    if (Octet4 == 999) {
        if (spindle == 255)
            std::snprintf(text, sizeof text, "%d.%d.255.%d", Octet1, Octet2, spindle);
        else
            std::snprintf(text, sizeof text, "%d.%d.%d.%d", Octet1, Octet2, Octet3, spindle);
        return text;
    }
    // strnlen stops at the buffer's end even if no terminator is found.
    return std::string(LanAddress, strnlen(LanAddress, sizeof LanAddress));
}

// ---------------------------------------------------------------- frames

bool Linkwire::ChecksumOf(uint8_t* buffer, size_t size, int mode) {
    if (!buffer)
        return false;
    // STX is looked for in the first 10 bytes only. The sum covers STX through ETX modulo 256 and
    // goes right after ETX; mode 1 writes it, and any other mode compares it and counts the check.
    size_t stx = 0;
    const size_t searched = std::min<size_t>(10, size);
    while (stx < searched && buffer[stx] != kStx)
        ++stx;
    if (stx >= searched) {
        WriteLog("Checksum(STX doesn't exist)");
        return false;
    }
    // The two length bytes at stx + 4 and stx + 5 must lie inside the buffer.
    if (stx + 5 >= size) {
        WriteLog("Checksum(ETX doesn't exist)");
        return false;
    }
    const size_t length = static_cast<size_t>(buffer[stx + 4]) << 8 | buffer[stx + 5];
    // For a one-word write, STX at 3 and length 11 give ETX at 20 and the sum at 21, the last of
    // 22 bytes.
    const size_t etx = stx + length + 6;
    // etx + 1 must also fit, since the sum byte follows ETX.
    if (etx + 1 >= size || buffer[etx] != kEtx) {
        WriteLog("Checksum(ETX doesn't exist)");
        return false;
    }
    uint8_t sum = 0;
    for (size_t i = stx; i <= etx; ++i)
        sum = static_cast<uint8_t>(sum + buffer[i]);
    if (mode == 1) {
        buffer[etx + 1] = sum;
        return true;
    }
    ++ErrorInfo.Value[kChecksumChecks];
    if (buffer[etx + 1] != sum) {
        WriteLog("Checksum(Checksum value error)");
        ++ErrorInfo.Value[kChecksumErrors];
        return false;
    }
    return true;
}

bool Linkwire::Checksum(char* buffer, const int mode) {
    return ChecksumOf(reinterpret_cast<uint8_t*>(buffer), kExportedChecksumLimit, mode);
}

void Linkwire::Flush() {
    if (Mode == 0) {
        if (Rs232c)
            Rs232c->Purge();
    } else if (Udp) {
        Udp->Flush();
    }
}

// The input is flushed after the pause and before sending, so bytes left from an earlier exchange
// cannot be read as this frame's answer. Without a transport for the mode, the send fails.
bool Linkwire::SendFrame(int spindle, const uint8_t* frame, size_t size) {
    WaitForPause();
    Flush();
    if (Mode == 0)
        return Rs232c && Rs232c->Send(frame, size);
    return Udp && Udp->Send(Destination(spindle), LanPort, frame, size);
}

// Only sets a deadline, which the next SendFrame waits for. A success uses PacketSleepInterval and
// a failure ErrorSleepInterval, bounded to 0..60000 ms.
void Linkwire::Pause(bool success) {
    const int ms = std::clamp(success ? PacketSleepInterval : ErrorSleepInterval, 0, kMaxPauseMs);
    pauseEnd_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// The next frame leaves as soon as the pause is over. A sleep ends late by
// the timer slack of the thread (50 us unless set) and by however long the
// scheduler takes to wake it, which adds up over the frames of a long run:
// the thread sleeps with a slack of 1 ns until shortly before the end and
// watches the clock for the rest.
void Linkwire::WaitForPause() {
    using Clock = std::chrono::steady_clock;
    // The last 500 us are spent polling the clock instead of sleeping.
    constexpr auto kWatched = std::chrono::microseconds(500);
    if (Clock::now() >= pauseEnd_)
        return;
    const auto wake = pauseEnd_ - kWatched;
    if (Clock::now() < wake) {
        // Timer slack is per thread; the old value is restored only if it was read, since prctl
        // returns -1 on failure.
        const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
        std::this_thread::sleep_until(wake);
        if (slack > 0)
            prctl(PR_SET_TIMERSLACK, slack, 0, 0, 0);
    }
    while (Clock::now() < pauseEnd_) {
    }
}

// An ACK answer is 2 bytes, ACK then the frame number; a NAK answer is 3 bytes. Returns kAck or
// kNak, and 0 for anything else, including a missing transport. Example: the 2 bytes 06 05 for
// frame 5 give kAck.
int Linkwire::ReadAnswer(uint8_t frameNo) {
    // Zeroed so that a short read leaves bytes 0 and 1 at 0 rather than stale values.
    uint8_t answer[128] = {};
    int got = 0;
    if (Mode == 0 && Rs232c)
        got = Rs232c->ReadAnswer(answer);
    else if (Mode != 0 && Udp)
        got = Udp->Receive(answer, sizeof answer);
    else
        return 0;
    ++ErrorInfo.Value[kAnswerReads];
    char text[64];
    if (!(got == 2 && answer[0] == kAck)) {
        if (LogWriteFlg) {
            std::snprintf(text, sizeof text, "ReadAnser(Length=%d  Code=%02X)", got, answer[0]);
            WriteLog(text);
        }
        ++ErrorInfo.Value[kAnswerBad];
    }
    // An answer that carries another frame number, such as a late one for an earlier attempt,
    // fails even when it is an ACK.
    if (answer[1] != frameNo) {
        if (LogWriteFlg) {
            std::snprintf(text, sizeof text, "ReadAnser(FrameNo Write=%02X Read=%02X", frameNo,
                          answer[1]);
            WriteLog(text);
        }
        return 0;
    }
    if (got == 2 && answer[0] == kAck)
        return kAck;
    if (got == 3 && answer[0] == kNak)
        return kNak;
    return 0;
}

bool Linkwire::ReadReply(int /*spindle*/, uint8_t* buffer, size_t expected) {
    // Zeroed first so bytes that never arrive read as 0 in the checks that follow.
    std::memset(buffer, 0, expected);
    int got = 0;
    if (Mode == 0 && Rs232c)
        got = Rs232c->ReadReply(buffer, expected);
    else if (Mode != 0 && Udp)
        got = Udp->Receive(buffer, expected);
    if (got <= 0)
        return false;
    // Only the bytes that arrived count: a length field that points past
    // them fails here.
    return ChecksumOf(buffer, static_cast<size_t>(got), 0);
}

namespace {

// What tells a run of writes from a run of reads in the shared loop.
struct RunCounters {
    // A reference to the global frame number of the direction, so incrementing it through the
    // struct updates the process-wide counter.
    uint8_t& frameNo;
    ComErrIndex calls, failed, retried;
};

RunCounters CountersOf(bool write) {
    if (write)
        return {g_writeFrameNo, kWriteCalls, kWriteFailed, kWriteRetried};
    return {g_readFrameNo, kReadCalls, kReadFailed, kReadRetried};
}

// The device address of the first word of the run, after checking the
// arguments of a read or write.
bool RunStart(int spindle, int index, const void* data, const char* device, int count,
              int64_t& start) {
    // The spindle must fit the one header byte, index counts from 1, and a count of 0 is allowed;
    // data may be null only when count is 0.
    if (count < 0 || index < 1 || spindle < 0 || spindle > 255 || !device || device[0] == '\0')
        return false;
    if (count > 0 && !data)
        return false;
    // device is the area letter followed by a decimal number; ZTQWrite and ZTQRead pass the letter
    // on as the area byte.
    const long number = ParseLeadingNumber(device + 1);
    if (number < 0)
        return false;
    // index picks the count-word block after the device number: "D100" with count 10 and index 3
    // gives start 120.
    start = static_cast<int64_t>(number) + static_cast<int64_t>(count) * (index - 1);
    // The address field has 32 bits; the run must fit in it.
    return start + count <= static_cast<int64_t>(UINT32_MAX) + 1;
}

} // namespace

bool Linkwire::Transfer(Direction direction, int spindle, int index, const void* data,
                        const char* device, int count, const FrameMove& move) {
    // Frames are moved one after another; the run stops at the first frame that fails all its
    // attempts.
    const RunCounters run = CountersOf(direction == Direction::Write);
    bool ok = false;
    int failures = 0;
    int64_t start = 0;
    if (RunStart(spindle, index, data, device, count, start)) {
        // A count of 0 still sends one empty frame; 490 words take 1 frame, and 491 take 2, the
        // second carrying 1 word.
        const int frames = count == 0 ? 1 : (count - 1) / kWordsPerFrame + 1;
        for (int f = 0; f < frames; ++f) {
            const int first = kWordsPerFrame * f;
            const int n = std::min(count - first, kWordsPerFrame);
            // If RetryCount is 0 or less, no attempt is made, ok stays false and the run fails.
            ok = false;
            // Every frame has RetryCount attempts of its own.
            for (int attempt = 0; attempt < std::min(RetryCount, kMaxAttempts) && !ok; ++attempt) {
                // Each attempt uses a fresh frame number, since it is incremented after every
                // attempt, so an answer to a failed attempt cannot match the next one.
                ok = move(run.frameNo, static_cast<uint32_t>(start), first, n);
                if (!ok)
                    ++failures;
                // The pause follows every attempt, including the last of a run, so the next call
                // waits for it too.
                Pause(ok);
                ++run.frameNo;
            }
            if (!ok)
                break; // frames moved before this one stay moved
            // start and first both advance by 490 words per frame.
            start += kWordsPerFrame;
        }
    }
    // Every call counts, invalid arguments too. A failed run counts as failed, and a successful
    // run with failed attempts counts as retried.
    ++ErrorInfo.Value[run.calls];
    if (!ok)
        ++ErrorInfo.Value[run.failed];
    else if (failures > 0)
        ++ErrorInfo.Value[run.retried];
    return ok;
}

// The frame holds the header, the address block, 2n data bytes, a filler byte, ETX and the sum, 2n
// + 20 bytes in all; n = 490 fills the 1000-byte buffer.
bool Linkwire::WriteFrame(int spindle, uint8_t frameNo, char area, uint32_t start,
                          const short* words, int n) {
    uint8_t frame[kMaxFrameBytes];
    PutHeader(frame, spindle, Octet3, frameNo, 2 * n + 9);
    PutAddress(frame, 'W', area, start, n);
    for (int i = 0; i < n; ++i) {
        const auto w = static_cast<uint16_t>(words[i]);
        const auto hi = static_cast<uint8_t>(w >> 8);
        const auto lo = static_cast<uint8_t>(w & 0xFF);
        // With ByteReplaceOn, 0x1234 is sent as 12 34; without it, as 34 12.
        frame[17 + 2 * i] = ByteReplaceOn ? hi : lo;
        frame[18 + 2 * i] = ByteReplaceOn ? lo : hi;
    }
    frame[2 * n + 17] = 0; // filler
    frame[2 * n + 18] = kEtx;
    const size_t size = static_cast<size_t>(2 * n + 20);
    ChecksumOf(frame, size, 1);
    bool ok = false;
    if (SendFrame(spindle, frame, size))
        ok = spindle == 255 || ReadAnswer(frameNo) == kAck;
    // Flushed again so leftover answer bytes do not reach the next exchange.
    Flush();
    return ok;
}

bool Linkwire::ReadFrame(int spindle, uint8_t frameNo, char area, uint32_t start, short* words,
                         int n) {
    uint8_t request[kReadRequestBytes];
    // Room for the largest reply: 9 header bytes, 980 data bytes, ETX and the sum.
    uint8_t reply[2 * kWordsPerFrame + 11];
    PutHeader(request, spindle, Octet3, frameNo, 8);
    PutAddress(request, 'R', area, start, n);
    request[17] = kEtx;
    ChecksumOf(request, sizeof request, 1);
    // A reply has no address block: the data start at byte 9, ETX sits at 2n + 9 and the sum at 2n
    // + 10.
    if (!SendFrame(spindle, request, sizeof request) ||
        !ReadReply(spindle, reply, static_cast<size_t>(2 * n + 11)))
        return false;
    char text[96];
    // A wrong frame number means a stale reply; it is checked before the other fields.
    if (reply[6] != frameNo) {
        if (LogWriteFlg) {
            std::snprintf(text, sizeof text, "ZTQRead(FrameNo Write=%02X Read=%02X", frameNo,
                          reply[6]);
            WriteLog(text);
        }
        Flush(); // drop the stale reply and whatever follows it
        return false;
    }
    // ETX, data length and spindle are all checked before failing, so one bad reply can log
    // several faults.
    bool good = true;
    if (reply[2 * n + 9] != kEtx) {
        WriteLog("ZTQRead(ETX doesn't exist)");
        good = false;
    }
    if ((reply[7] << 8 | reply[8]) != 2 * n) {
        WriteLog("ZTQRead(The number of databytes is different)");
        good = false;
    }
    if (reply[4] != static_cast<uint8_t>(spindle)) {
        if (LogWriteFlg) {
            std::snprintf(text, sizeof text, "ZTQRead(SpindleNo Write=%d Read=%d", spindle,
                          reply[4]);
            WriteLog(text);
        }
        good = false;
    }
    if (!good)
        return false;
    for (int i = 0; i < n; ++i) {
        const uint8_t a = reply[9 + 2 * i];
        const uint8_t b = reply[10 + 2 * i];
        // Uses the same byte order rule as WriteFrame, so a written word reads back unchanged.
        const uint16_t w =
            ByteReplaceOn ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
        words[i] = static_cast<short>(w);
    }
    return true;
}

// The lambda captures by reference; device[0] is the area byte and data + first points to the
// frame's words.
bool Linkwire::ZTQWrite(const int spindle, const int index, const short* data, const char* device,
                        const int count) {
    return Transfer(Direction::Write, spindle, index, data, device, count,
                    [&](uint8_t frameNo, uint32_t start, int first, int n) {
                        return WriteFrame(spindle, frameNo, device[0], start, data + first, n);
                    });
}

bool Linkwire::ZTQRead(const int spindle, const int index, short* data, const char* device,
                       const int count) {
    return Transfer(Direction::Read, spindle, index, data, device, count,
                    [&](uint8_t frameNo, uint32_t start, int first, int n) {
                        return ReadFrame(spindle, frameNo, device[0], start, data + first, n);
                    });
}

// ---------------------------------------------------------------- counters, log, utilities

void Linkwire::GetErrorInfo(COMERR& out) {
    // The copy includes the settings held in counters 21 to 23.
    out = ErrorInfo;
}

void Linkwire::ClearErrorInfo() {
    std::memset(&ErrorInfo, 0, sizeof ErrorInfo);
}

// out needs room for the text and its terminator, 8 bytes.
void Linkwire::Version(char* out) {
    if (out)
        std::memcpy(out, kVersionText, std::strlen(kVersionText) + 1);
}

// Counts the call. Returns true when the serial port has bytes waiting or when the UDP Wait
// reports more than 0.
bool Linkwire::IsReceive() {
    ++ErrorInfo.Value[kIsReceiveCalls];
    if (Mode == 0)
        return Rs232c && Rs232c->BytesWaiting() > 0;
    return Udp && Udp->Wait() > 0;
}

// Works only in UDP mode with a transport. It looks up the host's own name and writes the first
// IPv4 address returned, so out needs INET_ADDRSTRLEN bytes (16).
bool Linkwire::GetSelfIP(char* out) {
    if (!out || Mode == 0 || !Udp)
        return false;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto* sa = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    const bool ok = inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(list);
    if (ok)
        std::memcpy(out, text, std::strlen(text) + 1);
    return ok;
}

// Splits at dots into four ints, all reset to 0 first: "192.168.1.*" gives 192, 168, 1, 999, and
// "10.0.5" gives 10, 0, 5, 0. Only a '*' in the fourth part becomes 999.
void Linkwire::DissolutionIP(const char* address, int& octet1, int& octet2, int& octet3,
                             int& octet4) {
    int* parts[4] = {&octet1, &octet2, &octet3, &octet4};
    for (int* p : parts)
        *p = 0;
    if (!address)
        return;
    const char* p = address;
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && *p == '*')
            *parts[i] = 999;
        else
            *parts[i] = static_cast<int>(ParseLeadingNumber(p));
        const char* dot = std::strchr(p, '.');
        if (!dot)
            break; // fewer than four parts: the rest stay 0
        p = dot + 1;
    }
}

// Chars go through uint8_t so a byte like 0x80 is not sign-extended: high 0x12 and low 0x34 give
// 0x1234.
short Linkwire::RepB2W(const char high, const char low) {
    return static_cast<short>(
        static_cast<uint16_t>(static_cast<uint8_t>(high) << 8 | static_cast<uint8_t>(low)));
}

// With ByteReplaceOn the first byte is high, otherwise low, matching the word order of the frames.
short Linkwire::RepB2W2(const char first, const char second) {
    return ByteReplaceOn ? RepB2W(first, second) : RepB2W(second, first);
}

// Four bytes big-endian: 00 00 01 02 give 258.
int Linkwire::RepB2D(const char b1, const char b2, const char b3, const char b4) {
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(b1)) << 24 |
                       static_cast<uint32_t>(static_cast<uint8_t>(b2)) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(b3)) << 8 |
                       static_cast<uint32_t>(static_cast<uint8_t>(b4));
    return static_cast<int>(v);
}

// Holds until the next Open, which reads ByteReplace from the file again.
void Linkwire::ByteReplace(const bool on) {
    ByteReplaceOn = on;
}

// Does nothing unless LogWriteFlg is set. Appends "MM/DD hh:mm", a tab, the text and CRLF to
// CommLog_<year>.txt, whose name is appended to ExeFolder with no separator added. The file is
// opened and closed for every line.
void Linkwire::WriteLog(const char* text) {
    if (LogWriteFlg == 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::snprintf(name, sizeof name, "CommLog_%04d.txt", local.tm_year + 1900);
    const std::string path = ExeFolder + name;
    char line[256];
    const int len =
        std::snprintf(line, sizeof line, "%02d/%02d %02d:%02d\t%s\r\n", local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, text);
    if (len <= 0)
        return;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // the log never fails a link operation
    // snprintf returns the untruncated length, so the write is capped at 255, what the buffer
    // holds without its terminator.
    [[maybe_unused]] auto written =
        write(fd, line, std::min(static_cast<size_t>(len), sizeof line - 1));
    close(fd);
}
