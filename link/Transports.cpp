/*
 * Implements the two transports behind the link and a lenient number parser. One transport is a
 * serial line driven through a raw, non-blocking terminal descriptor; the other is a pair of UDP
 * sockets. Serial reads and writes run until a deadline built from per-byte and constant timeout
 * fields, moving bytes whenever the descriptor becomes ready. A UDP send remembers its destination
 * address, so Receive accepts only a datagram from that host and discards others within the same
 * timeout. Both classes add to counters in the COMERR array they were given; TUdp writes its
 * descriptors into a LinkSockets record reached through a pointer and holds a per-port lock while
 * open.
 */
#include "link/Transports.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Counting is optional: with a null error record nothing is counted.
void Count(COMERR* e, int index) {
    if (e)
        ++e->Value[index];
}

// Milliseconds left until the deadline, never negative and capped at INT_MAX so it fits poll's
// timeout argument; 0 means the deadline has passed.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), INT_MAX)) : 0;
}

// Moves size bytes through the non-blocking descriptor, waiting for it to be
// ready until the deadline. Returns how many bytes went.
size_t TransferUntil(int fd, uint8_t* buffer, size_t size, bool writing,
                     Clock::time_point deadline) {
    // A partial transfer carries on from where it stopped, so several short writes or reads add up
    // to size.
    size_t done = 0;
    while (done < size) {
        ssize_t n =
            writing ? write(fd, buffer + done, size - done) : read(fd, buffer + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN, EINTR or a zero return fall through to a poll for readiness bounded by the time
        // left; any other error ends the loop with the count so far.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        int left = RemainingMs(deadline);
        if (left <= 0)
            break;
        pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        // The poll result is not checked: the loop simply tries again, and the deadline check is
        // what ends it.
        poll(&p, 1, left);
    }
    return done;
}

speed_t BaudConstant(int baud, bool& known) {
    static const struct {
        int rate;
        speed_t constant;
    } table[] = {{110, B110},       {300, B300},      {600, B600},       {1200, B1200},
                 {2400, B2400},     {4800, B4800},    {9600, B9600},     {19200, B19200},
                 {38400, B38400},   {57600, B57600},  {115200, B115200}, {230400, B230400},
                 {460800, B460800}, {921600, B921600}};
    for (const auto& e : table)
        if (e.rate == baud) {
            known = true;
            return e.constant;
        }
    // An unknown rate reports known false, and OpenPort then applies no speed at all, so the
    // returned constant is not used there.
    known = false;
    return B38400;
}

} // namespace

// Skips whitespace, takes an optional sign and decimal digits, and clamps to the int range. For
// example, "  -12x" gives -12 with *end at 'x', "abc" gives 0 with *end at text, and "99999999999"
// gives INT_MAX.
long ParseLeadingNumber(const char* text, const char** end) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        digits = true;
        // Digits stop accumulating once the value passes INT_MAX+1, so the long long cannot
        // overflow however many digits follow; "-2147483648" still reaches INT_MIN exactly.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (!digits) {
        if (end)
            *end = text;
        return 0;
    }
    if (end)
        *end = p;
    if (negative)
        value = -value;
    return static_cast<long>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---------------------------------------------------------------- TRs232c

TRs232c::TRs232c(COMERR* errors, int port, int baudRate, uint8_t byteSize, uint8_t parity,
                 uint8_t stopBits, int inQueue, int outQueue)
    : Errors(errors), PortNumber(port), BaudRate(baudRate), ByteSize(byteSize), Parity(parity),
      StopBits(stopBits), InQueue(inQueue), OutQueue(outQueue) {}

TRs232c::~TRs232c() {
    ClosePort();
}

// Opening a port that is already open succeeds without reopening it. An empty path from
// SerialDevicePath fails the open.
bool TRs232c::OpenPort() {
    if (Handle >= 0)
        return true;
    const std::string path = linkwire::SerialDevicePath(PortNumber);
    if (path.empty())
        return false;
    // Non-blocking so that a line without carrier does not hang the open.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Not shared: a second open of the same port fails. O_EXCL/TIOCEXCL do not
    // stop root, the lock does.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    ioctl(fd, TIOCEXCL);

    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t); // binary mode
    t.c_cflag |= CLOCAL | CREAD;
    // Flow control, character size, parity and stop-bit flags are cleared so the switches below
    // set them from scratch. Byte sizes other than 5 to 7 give 8 bits, and parity codes other than
    // 1 to 4 give none.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    switch (ByteSize) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    default:
        t.c_cflag |= CS8;
        break;
    }
    switch (Parity) {
    case 1: // odd
        t.c_cflag |= PARENB | PARODD;
        break;
    case 2: // even
        t.c_cflag |= PARENB;
        break;
    case 3: // mark
        t.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4: // space
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // With parity on, INPCK makes the driver check the parity of incoming bytes.
    if (t.c_cflag & PARENB)
        t.c_iflag |= INPCK;
    // StopBits 1 and 2 both select two stop bits; any other value, including 0, leaves one.
    if (StopBits == 1 || StopBits == 2)
        t.c_cflag |= CSTOPB;
    bool known = false;
    speed_t speed = BaudConstant(BaudRate, known);
    // An unknown baud rate leaves whatever speed the terminal already had.
    if (known) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    // VMIN and VTIME of 0 make read return at once with whatever is there; all waiting is done by
    // poll in TransferUntil.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t); // not checked, as on the original port
    // DTR and RTS control disabled. A pseudo-terminal refuses this; ignored.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    // Drops anything queued on the line from before this open.
    tcflush(fd, TCIOFLUSH);

    Handle = fd;
    // The open is counted only when it succeeded.
    Count(Errors, kSerialOpen);
    return true;
}

void TRs232c::ClosePort() {
    if (Handle < 0)
        return;
    int dtr = TIOCM_DTR;
    ioctl(Handle, TIOCMBIC, &dtr); // fails on a pseudo-terminal; ignored
    close(Handle);                 // also drops the lock
    Handle = -1;
    Count(Errors, kSerialClose);
}

// The deadline is multiplier times size plus constant, in ms: multiplier 1, constant 100 and a
// 20-byte frame give 120 ms. Every call counts a write, even with the port closed, and only a
// complete write returns true.
bool TRs232c::Send(const uint8_t* frame, size_t size) {
    size_t written = 0;
    if (Handle >= 0) {
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(Timeouts.WriteTotalTimeoutMultiplier * size +
                                                     Timeouts.WriteTotalTimeoutConstant);
        // Writing only reads the buffer.
        written = TransferUntil(Handle, const_cast<uint8_t*>(frame), size, true, deadline);
    }
    Count(Errors, kSerialWrite);
    if (written < size)
        Count(Errors, kSerialShortWrite);
    return written == size;
}

void TRs232c::Purge() {
    if (Handle >= 0)
        tcflush(Handle, TCIOFLUSH);
}

int TRs232c::BytesWaiting() {
    Count(Errors, kSerialStatus);
    int n = 0;
    if (Handle < 0 || ioctl(Handle, FIONREAD, &n) != 0)
        return 0;
    return n;
}

size_t TRs232c::Read(uint8_t* buffer, size_t size) {
    if (Handle < 0 || size == 0)
        return 0;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(Timeouts.ReadTotalTimeoutMultiplier * size +
                                                 Timeouts.ReadTotalTimeoutConstant);
    return TransferUntil(Handle, buffer, size, false, deadline);
}

// Reads a 2-byte answer, then a third byte only if the driver already holds one. Anything left
// over is purged so it cannot be taken as the start of the next reply; the result is 0 to 3.
int TRs232c::ReadAnswer(uint8_t* out) {
    size_t got = Read(out, 2);
    if (BytesWaiting() > 0)
        got += Read(out + got, 1);
    Purge();
    return static_cast<int>(got);
}

// The first 9 bytes are a header whose bytes 7 and 8 give a big-endian length. The remainder read
// is that length plus 2, but never more than expected minus 9. For example, expected 31 with
// length 20 reads min(22, 22) = 22 more, 31 in all.
int TRs232c::ReadReply(uint8_t* buffer, size_t expected) {
    size_t got = Read(buffer, std::min<size_t>(9, expected));
    size_t length = 0;
    if (got == 9) {
        length = static_cast<size_t>(buffer[7]) << 8 | buffer[8];
        const size_t more = std::min(length + 2, expected - 9);
        got += Read(buffer + 9, more);
    }
    Purge();
    Count(Errors, kSerialRead);
    // A header length that does not account for exactly expected bytes (length + 11) is counted as
    // a mismatch, but the bytes read are still returned.
    if (got >= 9 && length + 11 != expected)
        Count(Errors, kSerialLengthMismatch);
    return static_cast<int>(got);
}

// ---------------------------------------------------------------- TUdp

TUdp::TUdp(COMERR* errors, LinkSockets* sockets) : Errors(errors), sockets_(sockets) {}

// Sockets are closed only when something is actually held.
TUdp::~TUdp() {
    if (sockets_->SendSocket >= 0 || sockets_->ReceiveSocket >= 0 || portLock_ >= 0)
        CloseSockets();
}

namespace {

// One link per UDP port and host: an abstract unix socket named after the
// port, released by the kernel when the process ends.
int LockPort(int port) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    char name[64];
    int len = std::snprintf(name, sizeof name, "linkwire-udp-%d", port);
    // sun_path[0] stays zero from the value-initialisation, which makes the name abstract. The
    // address length covers that zero plus the name, with no terminator.
    std::memcpy(sa.sun_path + 1, name, static_cast<size_t>(len));
    socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), size) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Clears the record first. The result is true only when the receive socket got bound, which needs
// the port lock and a port in 1 to 65535. A failed bind still leaves both sockets in the record
// for CloseSockets.
bool TUdp::OpenSockets(int port, int receiveTimeoutMs) {
    *sockets_ = LinkSockets{};
    if (!WinsockStarted)
        return false;
    int send = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (send < 0)
        return false;
    int on = 1;
    setsockopt(send, SOL_SOCKET, SO_BROADCAST, &on, sizeof on); // for a.b.255.255
    sockets_->SendSocket = send;

    int receive = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (receive >= 0) {
        sockets_->ReceiveSocket = receive;
        // Shared with a controller emulator bound to a loopback address of
        // the same port; a second link on this port is kept out by the lock.
        setsockopt(receive, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (portLock_ < 0)
            portLock_ = LockPort(port);
        if (portLock_ >= 0 && port > 0 && port <= 65535) {
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(static_cast<uint16_t>(port));
            sa.sin_addr.s_addr = htonl(INADDR_ANY);
            sockets_->ReceiveBound =
                bind(receive, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        }
    }
    // The timeout is kept within 0 to 60000 ms, and the open is counted even when binding failed.
    ReceiveTimeout = std::clamp(receiveTimeoutMs, 0, 60000);
    Count(Errors, kUdpOpen);
    return sockets_->ReceiveBound;
}

// Closes both sockets and the port lock, and resets the shared record to its defaults.
void TUdp::CloseSockets() {
    if (!WinsockStarted)
        return;
    if (sockets_->SendSocket >= 0)
        close(sockets_->SendSocket);
    if (sockets_->ReceiveSocket >= 0)
        close(sockets_->ReceiveSocket);
    *sockets_ = LinkSockets{};
    if (portLock_ >= 0) {
        close(portLock_);
        portLock_ = -1;
    }
    Count(Errors, kUdpClose);
}

// Counts every attempt. A destination that is not a dotted IPv4 string, or a port outside 1 to
// 65535, fails without sending. The send counts as a success only when all bytes went out in one
// datagram.
bool TUdp::Send(const std::string& destination, int port, const uint8_t* frame, size_t size) {
    Count(Errors, kUdpSend);
    in_addr ip{};
    bool ok = false;
    if (sockets_->SendSocket >= 0 && port > 0 && port <= 65535 &&
        inet_pton(AF_INET, destination.c_str(), &ip) == 1) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr = ip;
        // Set before sendto, so even a failed send changes which sender Receive accepts.
        lastDestination_ = ip.s_addr;
        ok = sendto(sockets_->SendSocket, frame, size, 0, reinterpret_cast<sockaddr*>(&sa),
                    sizeof sa) == static_cast<ssize_t>(size);
    }
    if (!ok)
        Count(Errors, kUdpSendFail);
    return ok;
}

// Returns 1 when a datagram is waiting, 0 on timeout, and -1 with no receive socket or on a poll
// error.
int TUdp::WaitFor(int ms) {
    Count(Errors, kUdpSelect);
    if (sockets_->ReceiveSocket < 0)
        return -1;
    // A signal that interrupts the wait (the system asking the program to
    // end) is no answer and no failure: the wait goes on for what is left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        pollfd p{sockets_->ReceiveSocket, POLLIN, 0};
        const int r = poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) {
            ms = RemainingMs(deadline);
            continue;
        }
        return r > 0 && (p.revents & POLLIN) ? 1 : (r < 0 ? -1 : 0);
    }
}

int TUdp::Wait() {
    return WaitFor(ReceiveTimeout);
}

// Returns the byte count of the first datagram from the last destination, clipped to size. It
// returns 0 when the single ReceiveTimeout runs out, and -1 when recvfrom fails.
int TUdp::Receive(uint8_t* buffer, size_t size) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ReceiveTimeout);
    int wait = ReceiveTimeout;
    for (;;) {
        if (WaitFor(wait) <= 0)
            return 0;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(sockets_->ReceiveSocket, buffer, size, 0,
                             reinterpret_cast<sockaddr*>(&from), &len);
        Count(Errors, kUdpReceive);
        if (n < 0) {
            Count(Errors, kUdpReceiveFail);
            return -1;
        }
        // Only the address is compared, not the sender's port.
        if (from.sin_family == AF_INET && from.sin_addr.s_addr == lastDestination_)
            return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), size));
        // Not from the controller we asked: drop it and wait out the rest.
        Count(Errors, kUdpReceiveFail);
        std::memset(buffer, 0, size);
        wait = RemainingMs(deadline);
        if (wait <= 0)
            return 0;
    }
}

// Drains up to 50 datagrams that are already waiting, without blocking, into a scratch buffer that
// is thrown away, so that old answers are not read as the reply to the next frame.
void TUdp::Flush() {
    uint8_t scratch[2046];
    for (int i = 0; i < 50; ++i) {
        if (WaitFor(0) <= 0)
            return;
        recv(sockets_->ReceiveSocket, scratch, sizeof scratch, 0);
    }
}
