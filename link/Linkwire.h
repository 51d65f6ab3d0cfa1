// Linkwire: the link to the spindle controllers. One object owns the serial
// port or the UDP sockets; ZTQRead and ZTQWrite move runs of 16-bit words at a
// device address ("R050000") of one spindle, framed, checksummed and retried.
// All calls are synchronous and run on the caller's thread.
#pragma once

#include "link/LinkCommon.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class TRs232c;
class TUdp;

class Linkwire {
public:
    Linkwire();
    ~Linkwire();
    Linkwire(const Linkwire&) = delete;
    Linkwire& operator=(const Linkwire&) = delete;

    // Reads section "Communication" of iniPath, writes some keys back and
    // opens the transport of the mode. An open link is closed first.
    bool Open(const int defaultLanPort, const int defaultSubnet, const char* iniPath);
    void Close();
    int GetMode();

    bool ZTQWrite(const int spindle, const int index, const short* data, const char* device,
                  const int count);
    bool ZTQRead(const int spindle, const int index, short* data, const char* device,
                 const int count);
    // mode 1 stores the checksum of the frame in buffer, any other mode checks
    // it. Looks at no more than 1000 bytes of buffer.
    bool Checksum(char* buffer, const int mode);

    void GetErrorInfo(COMERR& out);
    void ClearErrorInfo();
    void Version(char* out);
    bool IsReceive();
    bool GetSelfIP(char* out);
    void DissolutionIP(const char* address, int& octet1, int& octet2, int& octet3, int& octet4);
    short RepB2W(const char high, const char low);
    short RepB2W2(const char first, const char second);
    int RepB2D(const char b1, const char b2, const char b3, const char b4);
    void ByteReplace(const bool on);

    // Where a UDP frame for spindle goes: the stored address, or for an
    // address ending in "*" a.b.c.<spindle>, and a.b.255.255 for spindle 255.
    std::string Destination(int spindle) const;

    // Serial ports are named "COM%d". COMn is the device /dev/ttyS<n-1> unless
    // a path was set here for n (an empty path removes the setting); see
    // link/LinkCommon.h.
    static void SetSerialDevice(int port, const std::string& path);
    static std::string SerialDevicePath(int port);

    // Checksum over a buffer of known size; a length field that points past
    // size fails. The exported Checksum uses size 1000.
    bool ChecksumOf(uint8_t* buffer, size_t size, int mode);

    // --- fields, in the order of the exported class ---
    TRs232c* Rs232c = nullptr;
    TUdp* Udp = nullptr;
    int32_t Mode = 0;
    LinkSockets Sockets;
    char LanAddress[64] = {};
    int32_t LanPort = 0;
    int32_t Octet1 = 0, Octet2 = 0, Octet3 = 0, Octet4 = 0;
    int32_t RetryCount = 0;
    int32_t ErrorSleepInterval = 0;
    int32_t PacketSleepInterval = 0;
    bool ByteReplaceOn = true;
    COMERR ErrorInfo = {};
    int32_t LogWriteFlg = 0;
    std::string ExeFolder; // with a trailing '/'; the communication log lies here

private:
    void WriteLog(const char* text);
    bool SendFrame(int spindle, const uint8_t* frame, size_t size);
    void Flush();
    // The pause after an attempt (PacketSleepInterval after a success,
    // ErrorSleepInterval after a failure) keeps the next frame back: the
    // next frame is sent when it is over, so whatever the caller does
    // between two calls passes inside the pause instead of after it.
    void Pause(bool success);
    void WaitForPause();
    int ReadAnswer(uint8_t frameNo);
    bool ReadReply(int spindle, uint8_t* buffer, size_t expected);
    enum class Direction { Write, Read };
    // Moves the n words starting at word first of the run to or from the
    // address start in one frame numbered frameNo; true when they went through.
    using FrameMove = std::function<bool(uint8_t frameNo, uint32_t start, int first, int n)>;
    // One run of count words: checks the arguments, splits the run into
    // frames, gives every frame its attempts with a pause after each, numbers
    // the frames and counts the call. A failed frame ends the run.
    bool Transfer(Direction direction, int spindle, int index, const void* data, const char* device,
                  int count, const FrameMove& move);
    bool WriteFrame(int spindle, uint8_t frameNo, char area, uint32_t start, const short* words,
                    int n);
    bool ReadFrame(int spindle, uint8_t frameNo, char area, uint32_t start, short* words, int n);
    void CloseTransport();
    std::chrono::steady_clock::time_point pauseEnd_{};
};
