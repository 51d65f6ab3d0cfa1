// What Linkwire and its transports share: the link's counters, the socket
// record of the UDP transport and the map of serial port numbers to
// devices. The transports include this header, never Linkwire.h.
#pragma once

#include <cstdint>
#include <string>

// The link's 30 counters (see the numbering below).
struct COMERR {
    int32_t Value[30];
};
static_assert(sizeof(COMERR) == 120);

// Counter numbers.
enum ComErrIndex : int {
    kSerialOpen = 0,
    kSerialClose = 1,
    kSerialStatus = 2,
    kSerialWrite = 3,
    kSerialShortWrite = 4,
    kSerialRead = 5,
    kSerialLengthMismatch = 6,
    kUdpOpen = 7,
    kUdpClose = 8,
    kUdpSelect = 9,
    kUdpSend = 10,
    kUdpSendFail = 11,
    kUdpReceive = 12,
    kUdpReceiveFail = 13,
    kOpenCalls = 14,
    kCloseCalls = 15,
    kIsReceiveCalls = 16,
    kWriteCalls = 17,
    kWriteFailed = 18,
    kReadCalls = 19,
    kReadFailed = 20,
    kRetryCountCopy = 21,
    kErrorSleepCopy = 22,
    kPacketSleepCopy = 23,
    kChecksumChecks = 24,
    kChecksumErrors = 25,
    kWriteRetried = 26,
    kReadRetried = 27,
    kAnswerReads = 28,
    kAnswerBad = 29,
};

// The socket record shared with the UDP transport; -1 means "no socket".
struct LinkSockets {
    int32_t SendSocket = -1;
    int32_t ReceiveSocket = -1;
    bool ReceiveBound = false;
};

namespace linkwire {

// Serial ports are named "COM%d". COMn is the device /dev/ttyS<n-1> unless
// a path was set here for n (an empty path removes the setting). Shared by
// every link of the process.
void SetSerialDevice(int port, const std::string& path);
std::string SerialDevicePath(int port);

} // namespace linkwire
