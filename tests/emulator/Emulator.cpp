/*
 * Emulates the controller on UDP sockets and on a pseudo-terminal, backed by a sparse paged word
 * memory per spindle. A single background thread polls a wake pipe and every endpoint. It decodes
 * frames, applies the configured faults, reads or writes memory, and queues answers with a due
 * time. Test code talks to it through setters that take mu_. The loop holds mu_ while it handles
 * frames, runs posted and periodic tasks, and sends due answers, but not while it polls.
 * endpoints_ changes only between StopThread and StartThread, because the loop reads it without
 * the lock after poll returns.
 */
#include "tests/emulator/Emulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

// ---------------------------------------------------------------- Memory

bool Memory::Valid(int spindle, char area, uint32_t address, int count) {
    // Checks the half-open range [address, address + count) against kAddressLimit in 64-bit
    // arithmetic, so a large address plus count cannot wrap around to pass.
    if (spindle < 1 || spindle > kSpindles)
        return false;
    if (area != 'R' && area != 'D' && area != 'C')
        return false;
    if (count < 0)
        return false;
    return static_cast<uint64_t>(address) + static_cast<uint64_t>(count) <= kAddressLimit;
}

uint64_t Memory::Key(int spindle, char area, uint32_t address) {
    // Spindle sits in bits 40 and up, the area letter in bits 32 to 39 and the page number below.
    // Words of the same page share one vector.
    return static_cast<uint64_t>(spindle) << 40 | static_cast<uint64_t>(area) << 32 |
           (address / kPageWords);
}

int16_t Memory::Get(int spindle, char area, uint32_t address) const {
    if (!Valid(spindle, area, address))
        return 0;
    auto it = pages_.find(Key(spindle, area, address));
    // A missing page and an invalid address both read as 0, so memory never written looks zeroed.
    return it == pages_.end() ? 0 : it->second[address % kPageWords];
}

void Memory::Set(int spindle, char area, uint32_t address, int16_t value) {
    if (!Valid(spindle, area, address))
        return;
    auto& page = pages_[Key(spindle, area, address)];
    // A page is created on first write and zero-filled, which keeps the rest of it consistent with
    // the read-as-zero rule.
    if (page.empty())
        page.assign(kPageWords, 0);
    page[address % kPageWords] = value;
}

std::vector<int16_t> Memory::GetWords(int spindle, char area, uint32_t address, int count) const {
    std::vector<int16_t> out;
    if (count <= 0)
        return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(Get(spindle, area, address + static_cast<uint32_t>(i)));
    return out;
}

void Memory::SetWords(int spindle, char area, uint32_t address, const std::vector<int16_t>& words) {
    for (size_t i = 0; i < words.size(); ++i)
        Set(spindle, area, address + static_cast<uint32_t>(i), words[i]);
}

void Memory::Clear() {
    pages_.clear();
}

// ---------------------------------------------------------------- Emulator

namespace {

using Clock = std::chrono::steady_clock;

// Returns a non-blocking datagram socket bound to address and port, or -1 if the address does not
// parse or binding fails. SO_REUSEADDR lets a test bind again to a port it has just released.
int OpenUdp(const std::string& address, int port) {
    in_addr ip{};
    if (inet_pton(AF_INET, address.c_str(), &ip) != 1)
        return -1;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = ip;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

Emulator::Emulator() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
    // Every spindle starts with kDefaultVersion at kVersionAddress in area R before any endpoint
    // exists.
    for (int s = 1; s <= kSpindles; ++s)
        memory_.Set(s, 'R', kVersionAddress, kDefaultVersion);
}

Emulator::~Emulator() {
    // The thread is joined before the pipe is closed, so the loop never polls a closed descriptor.
    Stop();
    if (wakeRead_ >= 0)
        close(wakeRead_);
    if (wakeWrite_ >= 0)
        close(wakeWrite_);
}

bool Emulator::ListenUdp(int port, const std::string& address) {
    // The socket is opened before the thread is stopped, so a failed bind leaves a running
    // emulator untouched.
    int fd = OpenUdp(address, port);
    if (fd < 0)
        return false;
    StopThread();
    endpoints_.push_back({fd, true, port});
    StartThread();
    return true;
}

bool Emulator::ListenUdpPerSpindle(int port, int first, int last) {
    std::vector<int> fds;
    // Binds 127.0.0.first up to 127.0.0.last on the same port. Either all sockets are added or, on
    // the first failure, the ones already opened are closed and none are.
    for (int s = first; s <= last; ++s) {
        int fd = OpenUdp("127.0.0." + std::to_string(s), port);
        if (fd < 0) {
            for (int f : fds)
                close(f);
            return false;
        }
        fds.push_back(fd);
    }
    StopThread();
    for (int fd : fds)
        endpoints_.push_back({fd, true, port});
    StartThread();
    return true;
}

bool Emulator::ListenSerial() {
    // A second call keeps the existing terminal and path.
    if (serialMaster_ >= 0)
        return true;
    auto fail = [this](const char* step, int master) {
        serialError_ = std::string("no pseudo-terminal could be opened (") + step + ": " +
                       std::strerror(errno) +
                       "): the serial line needs /dev/ptmx and a mounted /dev/pts";
        if (master >= 0)
            close(master);
        return false;
    };
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return fail("posix_openpt", -1);
    if (grantpt(master) != 0 || unlockpt(master) != 0)
        return fail("grantpt/unlockpt", master);
    char name[128];
    // ptsname_r returns its error instead of setting errno, so it is copied into errno for the
    // message built in fail.
    if (int err = ptsname_r(master, name, sizeof name); err != 0) {
        errno = err;
        return fail("ptsname_r", master);
    }
    // Keep the terminal side open ourselves so that the line stays up between
    // the link's opens, and make it raw: no echo, no line editing, no CR/LF.
    int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return fail(name, master);
    termios t{};
    if (tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    // The master side is made non-blocking so the loop's read and write never stall the loop;
    // writes that hit EAGAIN are retried there.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    StopThread();
    serialMaster_ = master;
    serialSlave_ = slave;
    serialPath_ = name;
    serialError_.clear();
    // Serial endpoints are marked non-UDP with port 0; their answers are written straight to the
    // master descriptor.
    endpoints_.push_back({master, false, 0});
    StartThread();
    return true;
}

void Emulator::SetReplyAddress(const std::string& address) {
    in_addr ip{};
    std::lock_guard lock(mu_);
    // An address that does not parse stores 0, which HandleFrame reads as answer the sender.
    replyIp_ = inet_pton(AF_INET, address.c_str(), &ip) == 1 ? ip.s_addr : 0;
}

void Emulator::Stop() {
    StopThread();
    // The serial master is closed through endpoints_, and the slave is closed separately below.
    for (auto& e : endpoints_)
        close(e.fd);
    endpoints_.clear();
    if (serialSlave_ >= 0)
        close(serialSlave_);
    serialMaster_ = serialSlave_ = -1;
    serialPath_.clear();
}

void Emulator::StartThread() {
    stop_ = false;
    running_ = true;
    // Callers stop the thread first, because assigning over a joinable std::thread would terminate
    // the program.
    thread_ = std::thread([this] { Loop(); });
}

void Emulator::StopThread() {
    if (!running_)
        return;
    {
        std::lock_guard lock(mu_);
        // stop_ is set under mu_ and the pipe is written, so the loop sees the flag at its next
        // pass without waiting out its poll timeout.
        stop_ = true;
    }
    Wake();
    thread_.join();
    running_ = false;
    // Tasks nobody will run any more: run them here so that no caller waits.
    std::lock_guard lock(mu_);
    // Tasks still queued by Run are run here, and taskCv_ is notified, so that no Run caller is
    // left waiting on a thread that has gone.
    while (!tasks_.empty()) {
        auto [task, done] = std::move(tasks_.front());
        tasks_.pop_front();
        task(memory_);
        *done = true;
    }
    taskCv_.notify_all();
}

void Emulator::Wake() {
    if (wakeWrite_ >= 0) {
        const char c = 1;
        // The write result is ignored: if the pipe is full it is already readable, and poll
        // returns anyway.
        [[maybe_unused]] auto n = write(wakeWrite_, &c, 1);
    }
}

void Emulator::SetHighByteFirst(bool on) {
    std::lock_guard lock(mu_);
    highFirst_ = on;
}

void Emulator::SetGroup(int group) {
    std::lock_guard lock(mu_);
    group_ = group;
}

void Emulator::SetVersion(int spindle, int16_t version) {
    Set(spindle, 'R', kVersionAddress, version);
}

int16_t Emulator::Get(int spindle, char area, uint32_t address) {
    std::lock_guard lock(mu_);
    return memory_.Get(spindle, area, address);
}

void Emulator::Set(int spindle, char area, uint32_t address, int16_t value) {
    std::lock_guard lock(mu_);
    memory_.Set(spindle, area, address, value);
}

std::vector<int16_t> Emulator::GetWords(int spindle, char area, uint32_t address, int count) {
    std::lock_guard lock(mu_);
    return memory_.GetWords(spindle, area, address, count);
}

void Emulator::SetWords(int spindle, char area, uint32_t address,
                        const std::vector<int16_t>& words) {
    std::lock_guard lock(mu_);
    memory_.SetWords(spindle, area, address, words);
}

int Emulator::OnRead(char area, uint32_t first, uint32_t last, Hook hook) {
    std::lock_guard lock(mu_);
    // Hooks, periodic tasks and their ids share one counter, so Remove can erase an id from both
    // lists without mixing them up.
    hooks_.push_back({nextId_, false, area, first, last, std::move(hook)});
    return nextId_++;
}

int Emulator::OnWrite(char area, uint32_t first, uint32_t last, Hook hook) {
    std::lock_guard lock(mu_);
    hooks_.push_back({nextId_, true, area, first, last, std::move(hook)});
    return nextId_++;
}

int Emulator::Every(std::chrono::milliseconds period, Task task) {
    // Periods under 1 ms are raised to 1 ms. The first run is one period from now, and Wake makes
    // the loop shorten its current poll timeout.
    if (period.count() < 1)
        period = std::chrono::milliseconds(1);
    {
        std::lock_guard lock(mu_);
        periodic_.push_back({nextId_, period, Clock::now() + period, std::move(task)});
    }
    Wake();
    return nextId_++;
}

void Emulator::Remove(int id) {
    std::lock_guard lock(mu_);
    std::erase_if(hooks_, [id](const HookEntry& h) { return h.id == id; });
    std::erase_if(periodic_, [id](const Periodic& p) { return p.id == id; });
}

void Emulator::Run(const Task& task) {
    std::unique_lock lock(mu_);
    // When no thread runs, the task runs inline. Otherwise it is queued and this call blocks until
    // the loop or StopThread marks its shared done flag.
    if (!running_ || std::this_thread::get_id() == thread_.get_id()) {
        task(memory_);
        return;
    }
    auto done = std::make_shared<bool>(false);
    tasks_.emplace_back(task, done);
    Wake();
    taskCv_.wait(lock, [&] { return *done; });
}

void Emulator::Inject(Fault fault, int frames, char command, int skip) {
    std::lock_guard lock(mu_);
    // A zero or negative frame count adds nothing, and a negative skip counts as 0. Command 0
    // matches every command in TakeFault.
    if (frames > 0)
        pending_.push_back({fault, frames, command, skip > 0 ? skip : 0});
}

void Emulator::DropEveryNth(int n) {
    std::lock_guard lock(mu_);
    // Resetting received_ makes the nth frame after this call the first one dropped; 0 or less
    // turns dropping off.
    dropEvery_ = n > 0 ? n : 0;
    received_ = 0;
}

void Emulator::FaultWritesTo(char area, uint32_t address, Fault fault) {
    std::lock_guard lock(mu_);
    // At most one fault is kept per area and address. Passing Fault::None only removes the
    // existing one.
    std::erase_if(writeFaults_,
                  [&](const WriteFault& w) { return w.area == area && w.address == address; });
    if (fault != Fault::None)
        writeFaults_.push_back({area, address, fault});
}

void Emulator::SilenceSpindle(int spindle, int answered) {
    std::lock_guard lock(mu_);
    // answered is how many more requests from this spindle still get served before silence. With
    // 2, the next two are answered and later ones are not; a negative value lifts the silence.
    if (answered < 0)
        silenced_.erase(spindle);
    else
        silenced_[spindle] = answered;
}

void Emulator::SetLatency(std::chrono::milliseconds latency) {
    std::lock_guard lock(mu_);
    latency_ = latency;
}

void Emulator::SetLateDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mu_);
    lateDelay_ = delay;
}

void Emulator::ClearFaults() {
    // lateDelay_ is left as set, so a later LateAnswer fault still uses it.
    std::lock_guard lock(mu_);
    pending_.clear();
    writeFaults_.clear();
    silenced_.clear();
    dropEvery_ = 0;
    latency_ = std::chrono::milliseconds(0);
}

std::vector<LogEntry> Emulator::Log() {
    std::lock_guard lock(mu_);
    return log_;
}

size_t Emulator::LogSize() {
    std::lock_guard lock(mu_);
    return log_.size();
}

std::vector<Request> Emulator::Writes() {
    std::lock_guard lock(mu_);
    std::vector<Request> out;
    for (const LogEntry& e : log_)
        if (e.valid && e.request.command == 'W')
            out.push_back(e.request);
    return out;
}

void Emulator::ClearLog() {
    std::lock_guard lock(mu_);
    log_.clear();
}

bool Emulator::WaitForLog(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    // Returns whether the log reached n entries before the timeout; HandleFrame notifies logCv_
    // after every entry.
    return logCv_.wait_for(lock, timeout, [&] { return log_.size() >= n; });
}

Fault Emulator::TakeFault(char command) {
    // Runs with mu_ held. Only the first pending entry whose command matches is consulted. For
    // Inject(Nak, 2, 'W', 1), the next write passes, the two after it get Nak, and the entry is
    // then removed.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->command != 0 && it->command != command)
            continue;
        if (it->skip > 0) {
            --it->skip;
            return Fault::None;
        }
        Fault f = it->fault;
        if (--it->frames <= 0)
            pending_.erase(it);
        return f;
    }
    return Fault::None;
}

void Emulator::RunHooks(bool write, const Access& a) {
    // Copy first: a hook may add or remove hooks.
    std::vector<Hook> matching;
    const uint64_t first = a.address;
    // An access of count 0 is treated as the single word at its address. Ranges overlap when each
    // starts no later than the other ends, with both ends inclusive.
    const uint64_t last = a.count > 0 ? first + static_cast<uint64_t>(a.count) - 1 : first;
    for (const auto& h : hooks_)
        if (h.write == write && h.area == a.area && first <= h.last && last >= h.first)
            matching.push_back(h.hook);
    for (auto& hook : matching)
        hook(memory_, a);
}

void Emulator::Send(const Endpoint& to, uint32_t ip, Bytes bytes, std::chrono::milliseconds delay) {
    // Only queues the bytes with a due time; the loop sends them once that time has passed.
    outgoing_.push_back({Clock::now() + delay, to.fd, to.udp, ip, to.port, std::move(bytes)});
}

Bytes Emulator::Answer(const Request& r, Fault fault, bool& answer) {
    answer = true;
    if (r.command == 'W') {
        // Writes are answered with ACK or a corrupted ACK: NAK, the previous frame number, a
        // trailing zero byte, or, for WrongLength, the ACK without its frame number.
        Bytes out = EncodeAck(r.frameNo);
        switch (fault) {
        case Fault::Nak:
            return EncodeNak(r.frameNo);
        case Fault::StaleFrameNo:
            return EncodeAck(r.frameNo - 1);
        case Fault::ThreeByteAck:
            out.push_back(0);
            return out;
        case Fault::WrongLength:
            out.pop_back();
            return out;
        default:
            return out;
        }
    }
    const Access a{r.spindle, r.area, r.address, r.count, false, r.frameNo};
    // Read hooks run before memory is read, so a hook can place the values that this very reply
    // returns.
    RunHooks(false, a);
    auto words = memory_.GetWords(r.spindle, r.area, r.address, r.count);
    const int group = r.group;
    switch (fault) {
    case Fault::Nak:
        return EncodeNak(r.frameNo);
    case Fault::StaleFrameNo:
        return EncodeReadReply(r.spindle, group, r.frameNo - 1, words, highFirst_);
    case Fault::WrongSpindle:
        // The reply names the next spindle, wrapping from kSpindles back to 1.
        return EncodeReadReply(r.spindle == kSpindles ? 1 : r.spindle + 1, group, r.frameNo, words,
                               highFirst_);
    case Fault::BadChecksum: {
        Bytes out = EncodeReadReply(r.spindle, group, r.frameNo, words, highFirst_);
        out.back() = static_cast<uint8_t>(out.back() + 1);
        return out;
    }
    case Fault::WrongLength:
        // The length field stays truthful but carries one word fewer than asked, or one zero word
        // when the request asked for none.
        if (!words.empty())
            words.pop_back();
        else
            words.push_back(0);
        return EncodeReadReply(r.spindle, group, r.frameNo, words, highFirst_);
    case Fault::Truncated: {
        Bytes out = EncodeReadReply(r.spindle, group, r.frameNo, words, highFirst_);
        // Removing the last two bytes drops ETX and checksum together.
        out.resize(out.size() - 2);
        return out;
    }
    case Fault::MissingEtx: {
        Bytes out = EncodeReadReply(r.spindle, group, r.frameNo, words, highFirst_);
        out[out.size() - 2] = 0;
        // The sum is recomputed over the same range with the zeroed byte, so only the missing ETX
        // is wrong.
        out.back() = SumBytes(out, 3, out.size() - 2);
        return out;
    }
    default:
        return EncodeReadReply(r.spindle, group, r.frameNo, words, highFirst_);
    }
}

// Called by the loop with mu_ held. Every frame, decodable or not, leaves one log entry and counts
// toward DropEveryNth.
void Emulator::HandleFrame(const Endpoint& from, uint32_t senderIp, const Bytes& frame) {
    LogEntry entry;
    entry.raw = frame;
    entry.when = Clock::now();
    std::string why;
    auto request = DecodeRequest(frame, highFirst_, &why);
    ++received_;
    const bool dropped = dropEvery_ > 0 && received_ % static_cast<uint64_t>(dropEvery_) == 0;
    // A reply address set with SetReplyAddress overrides the datagram's sender. Serial frames pass
    // 0 here, which ends up unused because serial answers ignore the address.
    const uint32_t replyIp = replyIp_ != 0 ? replyIp_ : senderIp;

    if (!request) {
        // A write frame that arrived damaged is refused with NAK, as the
        // controller does; anything else is ignored.
        if (frame.size() > 9 && frame[9] == 'W' && !dropped) {
            Send(from, replyIp, EncodeNak(frame[6]), latency_);
            entry.answered = true;
        }
        log_.push_back(std::move(entry));
        logCv_.notify_all();
        return;
    }
    entry.valid = true;
    entry.request = *request;
    const Request& r = *request;
    // A dropped frame skips TakeFault, so pending faults wait for the next frame. Silence then
    // overrides whatever fault was taken.
    Fault fault = dropped ? Fault::NoAnswer : TakeFault(r.command);
    if (auto quiet = silenced_.find(r.spindle); quiet != silenced_.end()) {
        if (quiet->second > 0)
            --quiet->second;
        else
            fault = Fault::NoAnswer;
    }
    // Address faults apply only when nothing else did. A write range covering several of them gets
    // the last matching one.
    if (r.command == 'W' && fault == Fault::None)
        for (const auto& w : writeFaults_)
            if (w.area == r.area && w.address >= r.address &&
                w.address < r.address + static_cast<uint32_t>(r.count))
                fault = w.fault;
    entry.fault = fault;

    const bool groupOk = group_ < 0 || r.group == group_;
    // Spindle 255 is a broadcast only for writes; a read to 255 falls out as unknown and is just
    // logged.
    const bool broadcast = r.spindle == 255 && r.command == 'W';
    const bool known = broadcast || (r.spindle >= 1 && r.spindle <= kSpindles);
    if (!groupOk || !known || fault == Fault::NoAnswer) {
        log_.push_back(std::move(entry));
        logCv_.notify_all();
        return;
    }

    if (r.command == 'W') {
        const int first = broadcast ? 1 : r.spindle;
        const int last = broadcast ? kSpindles : r.spindle;
        // Spindle 1 stands in because broadcast writes are checked once for every spindle; the
        // spindle itself was vetted above.
        const bool inRange = Memory::Valid(1, r.area, r.address, r.count);
        // A Nak fault leaves memory untouched, but other faults still store the words before their
        // answer is corrupted. Write hooks get frame number 0 for broadcasts.
        if (inRange && fault != Fault::Nak) {
            for (int s = first; s <= last; ++s) {
                memory_.SetWords(s, r.area, r.address, r.words);
                RunHooks(true, {s, r.area, r.address, r.count, true, broadcast ? 0 : r.frameNo});
            }
        }
        // Broadcasts are never answered, and AppliedNoAnswer stores the words silently. An
        // out-of-range write is answered with a plain NAK and is never stored.
        if (!broadcast && fault != Fault::AppliedNoAnswer) {
            Bytes out = inRange ? Bytes{} : EncodeNak(r.frameNo);
            bool answer = true;
            if (inRange)
                out = Answer(r, fault, answer);
            auto delay =
                latency_ + (fault == Fault::LateAnswer ? lateDelay_ : std::chrono::milliseconds(0));
            Send(from, replyIp, std::move(out), delay);
            entry.answered = true;
        }
    } else if (Memory::Valid(r.spindle, r.area, r.address, r.count)) {
        bool answer = true;
        Bytes out = Answer(r, fault, answer);
        auto delay =
            latency_ + (fault == Fault::LateAnswer ? lateDelay_ : std::chrono::milliseconds(0));
        Send(from, replyIp, std::move(out), delay);
        entry.answered = true;
    }
    log_.push_back(std::move(entry));
    logCv_.notify_all();
}

void Emulator::Loop() {
    std::vector<pollfd> fds;
    uint8_t buffer[4096];
    for (;;) {
        // Each pass holds mu_ while it handles posted tasks, periodic tasks and due answers, then
        // releases it for poll so that setters and Run are not blocked while the thread waits.
        int timeout = 1000;
        {
            std::lock_guard lock(mu_);
            if (stop_)
                return;
            // Tasks posted by Run().
            while (!tasks_.empty()) {
                auto [task, done] = std::move(tasks_.front());
                tasks_.pop_front();
                task(memory_);
                *done = true;
                taskCv_.notify_all();
            }
            const auto now = Clock::now();
            for (auto& p : periodic_) {
                if (p.due <= now) {
                    p.task(memory_);
                    // The next due time is counted from now rather than from the old due time, so
                    // a late loop does not fire a burst of missed runs.
                    p.due = now + p.period;
                }
            }
            // Answers that are due.
            for (auto it = outgoing_.begin(); it != outgoing_.end();) {
                if (it->due > now) {
                    ++it;
                    continue;
                }
                if (it->udp) {
                    sockaddr_in sa{};
                    sa.sin_family = AF_INET;
                    sa.sin_port = htons(static_cast<uint16_t>(it->port));
                    sa.sin_addr.s_addr = it->ip;
                    sendto(it->fd, it->bytes.data(), it->bytes.size(), 0,
                           reinterpret_cast<sockaddr*>(&sa), sizeof sa);
                } else {
                    size_t done = 0;
                    while (done < it->bytes.size()) {
                        auto n = write(it->fd, it->bytes.data() + done, it->bytes.size() - done);
                        if (n <= 0) {
                            // On a full terminal buffer it waits up to 10 ms for room and retries.
                            // Any other error abandons the rest of the answer.
                            if (n < 0 && errno == EAGAIN) {
                                pollfd p{it->fd, POLLOUT, 0};
                                poll(&p, 1, 10);
                                continue;
                            }
                            break;
                        }
                        done += static_cast<size_t>(n);
                    }
                }
                it = outgoing_.erase(it);
            }
            auto next = now + std::chrono::milliseconds(timeout);
            for (auto& o : outgoing_)
                next = std::min(next, o.due);
            for (auto& p : periodic_)
                next = std::min(next, p.due);
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            // The timeout reaches to the earliest due answer or periodic task, capped at 1000 ms.
            // Less than a millisecond left truncates to 0 and is raised to 1, so the loop does not
            // spin.
            timeout = static_cast<int>(std::max<long long>(0, ms));
            if (next > now && timeout == 0)
                timeout = 1;
            fds.clear();
            // The wake pipe always sits at index 0, so fds[i] maps to endpoints_[i - 1].
            fds.push_back({wakeRead_, POLLIN, 0});
            for (auto& e : endpoints_)
                fds.push_back({e.fd, POLLIN, 0});
        }
        int n = poll(fds.data(), fds.size(), timeout);
        if (n <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            // The pipe is drained fully so that several wakes lead to a single extra pass.
            while (read(wakeRead_, buffer, sizeof buffer) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP)))
                continue;
            const Endpoint e = endpoints_[i - 1];
            if (e.udp) {
                // Each datagram is taken as exactly one frame, with no StreamFramer. The socket is
                // read until it reports no more data.
                for (;;) {
                    sockaddr_in sa{};
                    socklen_t len = sizeof sa;
                    auto got = recvfrom(e.fd, buffer, sizeof buffer, 0,
                                        reinterpret_cast<sockaddr*>(&sa), &len);
                    if (got < 0)
                        break;
                    std::lock_guard lock(mu_);
                    HandleFrame(e, sa.sin_addr.s_addr,
                                Bytes(buffer, buffer + static_cast<size_t>(got)));
                }
            } else {
                auto got = read(e.fd, buffer, sizeof buffer);
                // A failed or empty serial read pauses 1 ms, so a hung-up line reporting POLLHUP
                // cannot spin the loop.
                if (got <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                std::lock_guard lock(mu_);
                serialFramer_.Feed(buffer, static_cast<size_t>(got));
                // One read may hold several frames or just part of one; the framer keeps the rest
                // for later reads.
                while (auto frame = serialFramer_.Next())
                    HandleFrame(e, 0, *frame);
            }
        }
    }
}

} // namespace emu
