// Device model of program execution through the remote inputs:
//   D000000 remote input flag: inputs written to C000118 count only while it
//   is 1; C000118 (2 words, high word first) the 32 input bits, C000166 the
//   32 output bits.
//   Input value with bit 3: start the program in bits 8..12. An idle spindle
//   sets output bit 4 (the acknowledgement) at once and runs: D000001 bit 15
//   and input bit 31 set, D000010 = program, D008598 = program << 8 | step
//   for steps 1..k, each executed step appended to the trace at D009000
//   (two steps a word, the first in the high byte, ended by a 0 byte). At the
//   end a result and a wave of that program are pushed into the rings and
//   bits 15, 31 and output bit 4 clear.
//   Input value 0x2001: ends a run (or an origin return) at once without a
//   result and clears the alarm code D000002.
//   Input value 4 (bit 2): origin return: D000001 bit 9 sets one step time
//   later (or, on a slow spindle, at a later read of D000001) and stays
//   until a 1 is written to D008588 or a stop.
//   D000018 block (34 words, usually broadcast): when word 33 is 1, each
//   spindle whose D000000 is 1 acts on its word s - 1 as on an input value.
//   A start clears D000002, D000008 and D000009 and sets the low byte of
//   D008599 to 1 while the program runs. What a run ends with is queued per
//   spindle (Outcome): OK, NG (D000008), an alarm (D000002), a stop request
//   (D000009 bit 0); a queued "no acknowledgement" swallows a start and a
//   queued "busy" shows input bit 31 to the next read of the inputs.
//   Two zero words written to D008598 clear the trace at D009000.
// Writes to spindle 255 reach every spindle, so broadcasts act everywhere.
#pragma once

#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace emu {

inline constexpr uint32_t kRemoteFlag = 0;       // D000000
inline constexpr uint32_t kInputs = 118;         // C000118..C000119
inline constexpr uint32_t kOutputs = 166;        // C000166..C000167
inline constexpr uint32_t kStartBlock = 18;      // D000018..D000051
inline constexpr uint32_t kStepWord = 8598;      // D008598..D008599
inline constexpr uint32_t kTrace = 9000;         // D009000..D009063
inline constexpr uint32_t kOriginRelease = 8588; // D008588

// What the next run of a spindle does.
struct Outcome {
    enum Kind { Ok, Ng, Alarm, StopRequest, NoAcknowledge, Busy };
    Kind kind = Ok;
    uint16_t value = 0; // Ng: D000008, Alarm: D000002

    static Outcome Good() { return {Ok, 0}; }
    static Outcome NgResult(uint16_t word8 = 0x48) { return {Ng, word8}; }
    static Outcome AlarmCode(uint16_t code) { return {Alarm, code}; }
    static Outcome AskStop() { return {StopRequest, 0}; }
    static Outcome Silent() { return {NoAcknowledge, 0}; }
    static Outcome MachineBusy() { return {Busy, 0}; }
};

// A start or a stop the model acted on.
struct ExecutionEvent {
    int spindle = 0;
    bool start = false; // false: 0x2001
    int program = 0;
    std::chrono::steady_clock::time_point when;
};

class ExecutionModel {
public:
    static constexpr int kDefaultSteps = 5;
    static constexpr std::chrono::milliseconds kDefaultStepTime{100};

    ExecutionModel(Emulator& e, PressModel& press);
    ~ExecutionModel();
    ExecutionModel(const ExecutionModel&) = delete;
    ExecutionModel& operator=(const ExecutionModel&) = delete;

    // Steps of every run (1..127) and the time each takes (also the time an
    // origin return takes to report).
    void SetRun(int steps, std::chrono::milliseconds stepTime);
    // The step numbers every run goes through (1..255, at most 127 of them)
    // in place of 1..steps; an empty list goes back to 1..steps.
    void SetSteps(const std::vector<int>& steps);
    // The outcome of the spindle's next run (or start): queued in order; a
    // run without a queued outcome ends OK.
    void Queue(int spindle, Outcome outcome);

    // --- test switches, per spindle ---
    // Busy with something else: input bit 31 and D000001 bit 15 stay set and
    // starts are ignored.
    void SetBusy(int spindle, bool on);
    // Starts are neither acknowledged nor run.
    void SetNoAcknowledge(int spindle, bool on);
    // 0x2001 is ignored: a run goes on.
    void SetIgnoreStop(int spindle, bool on);
    // A slow controller: an origin return shows in D000001 only at the
    // `reads`-th read of D000001 after its request, however long that takes
    // (0, the default: one step time after the request).
    void SetOriginLate(int spindle, int reads);
    // Every step of a run lasts at least until the spindle's step word was
    // read, however late the reader comes: a test that follows the steps
    // sees each of them on a busy machine too.
    void SetStepsWaitForReads(bool on);
    // Every run lasts at least until its busy state (D000001) was read while
    // it ran, however late the reader comes: a window that watches a run
    // through its state alone sees it busy on a busy machine too, and does
    // not take a run that ended unseen for one that never began.
    void SetRunsWaitForStateReads(bool on);

    // --- what happened ---
    bool Running(int spindle);
    // Runs that ended with a result.
    int Completed(int spindle);
    // 0x2001 patterns the spindle received.
    int Stops(int spindle);
    // Starts and stops in the order they happened.
    std::vector<ExecutionEvent> Events();
    // Waits until the spindle runs no program; false on time-out.
    bool WaitIdle(int spindle, std::chrono::milliseconds timeout);

private:
    struct SpindleState {
        bool running = false;
        int program = 0;
        int index = 0; // position in the run's steps
        int traced = 0;
        std::chrono::steady_clock::time_point due;
        bool originPending = false;
        std::chrono::steady_clock::time_point originDue;
        int originLate = 0;      // SetOriginLate
        int originReadsLeft = 0; // reads of D000001 until a late one shows
        bool busy = false, noAck = false, ignoreStop = false;
        bool stepRead = false;  // the current step was read
        bool stateRead = false; // D000001 was read while the run went on
        int completed = 0;
        int stops = 0;
        Outcome outcome;
        std::deque<Outcome> queued;
    };

    void Act(Memory& m, int spindle, uint32_t value);
    void Start(Memory& m, int spindle, int program);
    void Stop(Memory& m, int spindle);
    void Finish(Memory& m, int spindle);
    void Tick(Memory& m);
    void ShowBusy(Memory& m, int spindle, bool on);

    Emulator& e_;
    PressModel& press_;
    std::array<SpindleState, kSpindles + 1> state_{};
    int LastStep() const;
    int StepAt(int index) const;

    int steps_ = kDefaultSteps;
    std::vector<int> sequence_;
    std::vector<ExecutionEvent> events_;
    std::chrono::milliseconds stepTime_ = kDefaultStepTime;
    bool waitForReads_ = false;
    bool waitForStateReads_ = false;
    std::vector<int> hooks_;
};

} // namespace emu
