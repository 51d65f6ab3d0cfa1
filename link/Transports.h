// The two transports behind Linkwire: one serial port for all spindles, or
// UDP with one datagram per frame.
#pragma once

#include "link/LinkCommon.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The five serial time-outs in ms, as the link sets them.
struct CommTimeouts {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0; // per byte asked for
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;
};

class TRs232c {
public:
    // parity: 0 none, 1 odd, 2 even, 3 mark, 4 space; stopBits: 0 one,
    // 1 one and a half (two here), 2 two.
    TRs232c(COMERR* errors, int port, int baudRate, uint8_t byteSize, uint8_t parity,
            uint8_t stopBits, int inQueue, int outQueue);
    ~TRs232c();
    TRs232c(const TRs232c&) = delete;
    TRs232c& operator=(const TRs232c&) = delete;

    void SetTimeouts(const CommTimeouts& t) { Timeouts = t; }
    // Opens "COM<port>" exclusively (a lock that also holds against root).
    bool OpenPort();
    void ClosePort();
    bool Send(const uint8_t* frame, size_t size);
    void Purge();
    int BytesWaiting();
    // The answer to a write frame: 2 bytes, a third when more are waiting.
    int ReadAnswer(uint8_t* out);
    // A read reply of expected size: header, then its length + 2 bytes.
    int ReadReply(uint8_t* buffer, size_t expected);

    COMERR* Errors;
    int Handle = -1;
    int32_t PortNumber;
    int32_t BaudRate;
    uint8_t ByteSize;
    uint8_t Parity;
    uint8_t StopBits;
    int32_t InQueue;
    int32_t OutQueue;
    CommTimeouts Timeouts;

private:
    size_t Read(uint8_t* buffer, size_t size);
};

class TUdp {
public:
    TUdp(COMERR* errors, LinkSockets* sockets);
    ~TUdp();
    TUdp(const TUdp&) = delete;
    TUdp& operator=(const TUdp&) = delete;

    // Send socket plus a receive socket bound to any address and port; only
    // one link per port and host (a second one fails to bind).
    bool OpenSockets(int port, int receiveTimeoutMs);
    void CloseSockets();
    bool Send(const std::string& destination, int port, const uint8_t* frame, size_t size);
    // Waits up to the receive time-out; > 0 when a datagram is waiting.
    int Wait();
    // One datagram from the address of the last Send: its length, 0 when
    // nothing came in time, -1 on failure. Datagrams from other senders are
    // dropped and counted as failed receives.
    int Receive(uint8_t* buffer, size_t size);
    void Flush();

    COMERR* Errors;
    bool WinsockStarted = true;
    int32_t ReceiveTimeout = 0;

private:
    int WaitFor(int ms);
    LinkSockets* sockets_;
    int portLock_ = -1;
    uint32_t lastDestination_ = 0; // network order
};

// Bounded text-to-number as the link reads addresses: optional blanks and
// sign, then digits; 0 when none; clamped to the int range.
long ParseLeadingNumber(const char* text, const char** end = nullptr);
