// Controller emulator: the press controller as the link sees it, a word
// memory per spindle behind the read/write frame protocol, reachable over UDP
// on loopback and over a pseudo-terminal. Runs on its own thread.
//
// Adding a device model (result rings, clock, command register, ...):
//   put a file of your own into tests/emulator/ (the folder's CMakeLists.txt
//   picks it up) with a function such as
//       void InstallClock(emu::Emulator& e) {
//           e.OnRead('D', 100, 105, [](emu::Memory& m, const emu::Access& a) {
//               m.Set(a.spindle, 'D', 100, ...);   // fill before the read is served
//           });
//           e.OnWrite('C', 324, 324, [](emu::Memory& m, const emu::Access& a) {
//               m.Set(a.spindle, 'C', 324, 0);     // command done
//           });
//           e.Every(std::chrono::milliseconds(100), [](emu::Memory& m) { ... });
//       }
//   and call it from the test. Hooks, periodic tasks and Run() bodies execute
//   on the emulator thread with the emulator lock held: use the Memory& they
//   get. From the test thread, Get/Set/GetWords/SetWords are thread-safe.
#pragma once

#include "tests/emulator/EmuFrames.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace emu {

inline constexpr int kSpindles = 32;
inline constexpr uint32_t kAddressLimit = 1000000; // addresses 0 .. 999999
inline constexpr uint32_t kVersionAddress = 10;    // R000010
inline constexpr int16_t kDefaultVersion = 10105;

// Word memory of every spindle: areas 'R', 'D' and 'C', addresses 0..999999.
// Not locked itself; the emulator guards it.
class Memory {
public:
    static bool Valid(int spindle, char area, uint32_t address, int count = 1);
    int16_t Get(int spindle, char area, uint32_t address) const;
    void Set(int spindle, char area, uint32_t address, int16_t value);
    std::vector<int16_t> GetWords(int spindle, char area, uint32_t address, int count) const;
    void SetWords(int spindle, char area, uint32_t address, const std::vector<int16_t>& words);
    void Clear();

private:
    static constexpr uint32_t kPageWords = 1024;
    using Page = std::vector<int16_t>;
    static uint64_t Key(int spindle, char area, uint32_t address);
    std::unordered_map<uint64_t, Page> pages_;
};

// One access a hook sees: a served read or an applied write.
struct Access {
    int spindle = 0;
    char area = 0;
    uint32_t address = 0;
    int count = 0;
    bool write = false;
    int frameNo = 0; // frame number of the request (0 for broadcast copies)
};

using Hook = std::function<void(Memory&, const Access&)>;
using Task = std::function<void(Memory&)>;

enum class Fault {
    None,
    NoAnswer,        // the request is lost: not applied, not answered
    LateAnswer,      // answered after LateDelay()
    Nak,             // write: NAK; read: a 3-byte NAK instead of the reply
    StaleFrameNo,    // the answer carries the previous frame number
    ThreeByteAck,    // write: ACK, frame number, one more byte
    WrongSpindle,    // read reply echoes another spindle number
    BadChecksum,     // read reply with a wrong checksum byte
    WrongLength,     // read reply framed for one word fewer; write answer of 1 byte
    MissingEtx,      // read reply whose ETX is replaced
    Truncated,       // read reply cut off after its data (no ETX, no checksum)
    AppliedNoAnswer, // write: applied, but its answer is lost
};

// One frame the emulator received, in order of arrival.
struct LogEntry {
    Bytes raw;
    bool valid = false; // decoded (prefix, length, ETX, checksum all fine)
    Request request;    // meaningful when valid
    Fault fault = Fault::None;
    bool answered = false;
    std::chrono::steady_clock::time_point when;
};

class Emulator {
public:
    Emulator();
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // --- transports (call before or after Start; each restarts the thread) ---
    // One fixed address serves every spindle (default 127.0.0.2).
    bool ListenUdp(int port, const std::string& address = "127.0.0.2");
    // One address per spindle, 127.0.0.s for s in first..last. Spindle 1 would
    // collide with the link's own 127.0.0.1, so the default starts at 2.
    bool ListenUdpPerSpindle(int port, int first = 2, int last = kSpindles);
    // A pseudo-terminal; the link opens SerialPath(). When none can be
    // opened, SerialError() says so and why (for a test's failure message).
    bool ListenSerial();
    std::string SerialPath() const { return serialPath_; }
    std::string SerialError() const { return serialError_; }
    // Where UDP answers go: the sender's address unless set here.
    void SetReplyAddress(const std::string& address);
    void Stop();

    // --- protocol options ---
    void SetHighByteFirst(bool on);                // data byte order (the link's ByteReplace)
    void SetGroup(int group);                      // -1 (default): answer any group
    void SetVersion(int spindle, int16_t version); // R000010, default 10105

    // --- memory, thread-safe from any thread ---
    int16_t Get(int spindle, char area, uint32_t address);
    void Set(int spindle, char area, uint32_t address, int16_t value);
    std::vector<int16_t> GetWords(int spindle, char area, uint32_t address, int count);
    void SetWords(int spindle, char area, uint32_t address, const std::vector<int16_t>& words);

    // --- device models ---
    // Read hooks run before a read that overlaps [first, last] of area is
    // served; write hooks after a write that overlaps it was applied.
    int OnRead(char area, uint32_t first, uint32_t last, Hook hook);
    int OnWrite(char area, uint32_t first, uint32_t last, Hook hook);
    // Runs task every period on the emulator thread.
    int Every(std::chrono::milliseconds period, Task task);
    void Remove(int id);
    // Runs task on the emulator thread (or here when it is not running) and
    // waits for it.
    void Run(const Task& task);

    // --- faults ---
    // The next `frames` requests (of command 'R', 'W' or any when 0) get
    // fault, after `skip` such requests passed untouched. Injections queue up.
    void Inject(Fault fault, int frames = 1, char command = 0, int skip = 0);
    void DropEveryNth(int n); // 0 = off; counts every request received
    // Every write that covers `address` of `area` gets `fault` (for example
    // NoAnswer: the write is lost; AppliedNoAnswer: it is applied and its
    // answer lost) until Fault::None or ClearFaults lifts it.
    void FaultWritesTo(char area, uint32_t address, Fault fault);
    // Spindle `spindle` answers `answered` more requests addressed to it and
    // then none (they are lost: not applied, not answered) until
    // ClearFaults or SilenceSpindle(spindle, -1) lifts it.
    void SilenceSpindle(int spindle, int answered = 0);
    void SetLatency(std::chrono::milliseconds latency);
    void SetLateDelay(std::chrono::milliseconds delay); // default 300 ms
    void ClearFaults();

    // --- frame log ---
    std::vector<LogEntry> Log();
    size_t LogSize();
    // The well-formed write requests of the log, in order of arrival.
    std::vector<Request> Writes();
    void ClearLog();
    // Waits until at least n frames were logged; false on time-out.
    bool WaitForLog(size_t n, std::chrono::milliseconds timeout);

private:
    struct HookEntry {
        int id;
        bool write;
        char area;
        uint32_t first, last;
        Hook hook;
    };
    struct Periodic {
        int id;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
        Task task;
    };
    struct Endpoint {
        int fd = -1;
        bool udp = false;
        int port = 0;
    };
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        int fd;
        bool udp;
        uint32_t ip; // network order
        int port;
        Bytes bytes;
    };
    struct Pending {
        Fault fault;
        int frames;
        char command;
        int skip;
    };

    void StartThread();
    void StopThread();
    void Loop();
    void Wake();
    void HandleFrame(const Endpoint& from, uint32_t senderIp, const Bytes& frame);
    Bytes Answer(const Request& r, Fault fault, bool& answer);
    Fault TakeFault(char command);
    void RunHooks(bool write, const Access& a);
    void Send(const Endpoint& to, uint32_t ip, Bytes bytes, std::chrono::milliseconds delay);

    std::recursive_mutex mu_;
    std::condition_variable_any logCv_;
    Memory memory_;
    std::vector<HookEntry> hooks_;
    std::vector<Periodic> periodic_;
    std::deque<std::pair<Task, std::shared_ptr<bool>>> tasks_;
    std::condition_variable_any taskCv_;
    std::deque<Pending> pending_;
    struct WriteFault {
        char area;
        uint32_t address;
        Fault fault;
    };
    std::vector<WriteFault> writeFaults_;
    std::map<int, int> silenced_; // spindle -> requests it still answers
    std::vector<LogEntry> log_;
    std::vector<Outgoing> outgoing_;
    std::vector<Endpoint> endpoints_;
    StreamFramer serialFramer_;
    std::map<int, int16_t> versions_;
    int nextId_ = 1;
    int dropEvery_ = 0;
    uint64_t received_ = 0;
    std::chrono::milliseconds latency_{0};
    std::chrono::milliseconds lateDelay_{300};
    bool highFirst_ = true;
    int group_ = -1;
    uint32_t replyIp_ = 0; // 0: the sender's address

    int wakeRead_ = -1, wakeWrite_ = -1;
    int serialMaster_ = -1, serialSlave_ = -1;
    std::string serialPath_;
    std::string serialError_;
    std::thread thread_;
    bool running_ = false;
    bool stop_ = false;
};

} // namespace emu
