/*
 * Models program execution on each emulated spindle. Hooks on writes of command words (the
 * two-word input image in area C, or a per-spindle start block in D) start a program, stop it or
 * request an origin return, and hooks on reads of status words show busy and let steps advance. A
 * 5 ms periodic task walks each running program step by step, writes the current step to the step
 * word and packs executed steps into the trace. On the last step it posts the outcome words and
 * pushes a result and a waveform cycle into the PressModel's rings. Hooks and Tick run on the
 * emulator thread, and the setters and queries (apart from LastStep and StepAt) reach state_
 * through Emulator::Run, which waits, so their by-reference lambdas see live locals.
 */
#include "tests/emulator/ExecutionModel.h"

#include <thread>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kActionBit = 0x8000; // D000001
constexpr uint16_t kOriginBit = 0x0200; // D000001
constexpr uint16_t kBusyBit = 0x8000;   // C000118: input bit 31
constexpr uint16_t kAckBit = 0x0010;    // C000167: output bit 4
constexpr int kTraceBytes = 127;        // one byte stays for the terminator
constexpr uint32_t kRunFlag = kStepWord + 1;
constexpr uint32_t kAlarmWord = 2;
constexpr uint32_t kResultWord = 8; // D000008: NG bits of the last program
constexpr uint32_t kRequestWord = 9;
constexpr uint32_t kProgramWord = 10;

// Read-modify-write through the 16-bit unsigned view, so bit 15 (0x8000) can be set or cleared
// without sign trouble; all other bits of the word are kept.
void SetBits(Memory& m, int spindle, char area, uint32_t address, uint16_t bits, bool on) {
    auto v = static_cast<uint16_t>(m.Get(spindle, area, address));
    v = on ? static_cast<uint16_t>(v | bits) : static_cast<uint16_t>(v & ~bits);
    m.Set(spindle, area, address, static_cast<int16_t>(v));
}

// True when the accessed words [address, address + count) share an address with [first, last]; for
// example a 2-word write at 99 overlaps [100, 100], one at 98 does not.
bool Overlaps(const Access& a, uint32_t first, uint32_t last) {
    return a.address <= last && a.address + static_cast<uint32_t>(a.count) > first;
}

} // namespace

ExecutionModel::ExecutionModel(Emulator& e, PressModel& press) : e_(e), press_(press) {
    // A write to either input word acts only in remote mode (D kRemoteFlag equal to 1), joining
    // the two words high word first into the 32-bit value that Act decodes.
    hooks_.push_back(e_.OnWrite('C', kInputs, kInputs + 1, [this](Memory& m, const Access& a) {
        if (m.Get(a.spindle, 'D', kRemoteFlag) != 1)
            return;
        uint32_t value =
            static_cast<uint32_t>(static_cast<uint16_t>(m.Get(a.spindle, 'C', kInputs))) << 16 |
            static_cast<uint16_t>(m.Get(a.spindle, 'C', kInputs + 1));
        Act(m, a.spindle, value);
    }));
    // The PC's input image does not hide the controller's own busy bit.
    hooks_.push_back(e_.OnRead('C', kInputs, kInputs + 1, [this](Memory& m, const Access& a) {
        // This runs before the read is served, so the busy bit is forced into the image the link
        // receives; a queued Busy outcome is spent by one such read, showing busy once without
        // starting anything.
        SpindleState& s = state_[a.spindle];
        if (!s.queued.empty() && s.queued.front().kind == Outcome::Busy) {
            s.queued.pop_front();
            SetBits(m, a.spindle, 'C', kInputs, kBusyBit, true);
        } else if (s.running || s.busy) {
            SetBits(m, a.spindle, 'C', kInputs, kBusyBit, true);
        }
    }));
    // Start block: one command word per spindle at kStartBlock + spindle - 1 and a trigger at
    // kStartBlock + 33; only a write covering the trigger with value 1 in remote mode fires,
    // acting on this spindle's word alone and skipping it when zero.
    hooks_.push_back(
        e_.OnWrite('D', kStartBlock, kStartBlock + 33, [this](Memory& m, const Access& a) {
            if (!Overlaps(a, kStartBlock + 33, kStartBlock + 33) ||
                m.Get(a.spindle, 'D', kStartBlock + 33) != 1 ||
                m.Get(a.spindle, 'D', kRemoteFlag) != 1)
                return;
            auto word = static_cast<uint16_t>(
                m.Get(a.spindle, 'D', kStartBlock + static_cast<uint32_t>(a.spindle) - 1));
            if (word != 0)
                Act(m, a.spindle, word);
        }));
    // A 1 written to the origin release word cancels a pending origin return and clears the origin
    // bit of D000001.
    hooks_.push_back(
        e_.OnWrite('D', kOriginRelease, kOriginRelease, [this](Memory& m, const Access& a) {
            if (m.Get(a.spindle, 'D', kOriginRelease) != 1)
                return;
            state_[a.spindle].originPending = false;
            SetBits(m, a.spindle, 'D', 1, kOriginBit, false);
        }));
    hooks_.push_back(e_.OnWrite('D', kStepWord, kRunFlag, [this](Memory& m, const Access& a) {
        // Only a write of at least two words starting at the step word, leaving both it and the
        // run flag zero, resets the trace: 64 words cleared and the trace byte count back to zero.
        if (a.address != kStepWord || a.count < 2 || m.Get(a.spindle, 'D', kStepWord) != 0 ||
            m.Get(a.spindle, 'D', kRunFlag) != 0)
            return;
        m.SetWords(a.spindle, 'D', kTrace, std::vector<int16_t>(64, 0));
        state_[a.spindle].traced = 0;
    }));
    hooks_.push_back(e_.OnRead('D', kStepWord, kStepWord, [this](Memory&, const Access& a) {
        // Marks that the link has read the current step, which Tick waits for when
        // SetStepsWaitForReads is on.
        state_[a.spindle].stepRead = true;
    }));
    // A read of the state sees a running program; a slow spindle's origin
    // return shows at a later read of it.
    hooks_.push_back(e_.OnRead('D', 1, 1, [this](Memory& m, const Access& a) {
        SpindleState& s = state_[a.spindle];
        if (s.running)
            s.stateRead = true;
        // Only a late origin counts reads here: with originLate 3, the third read of D000001 after
        // the command sets the origin bit before that read is served; a zero count returns early
        // and leaves the origin to Tick's timer.
        if (!s.originPending || s.originReadsLeft <= 0 || --s.originReadsLeft > 0)
            return;
        s.originPending = false;
        SetBits(m, a.spindle, 'D', 1, kOriginBit, true);
    }));
    // Steps and origin returns are noticed on the first tick after their due time.
    hooks_.push_back(e_.Every(std::chrono::milliseconds(5), [this](Memory& m) { Tick(m); }));
}

// Removes every hook and the periodic task this model installed, so none calls into the object
// after it is gone.
ExecutionModel::~ExecutionModel() {
    for (int id : hooks_)
        e_.Remove(id);
}

void ExecutionModel::SetRun(int steps, std::chrono::milliseconds stepTime) {
    e_.Run([&](Memory&) {
        // Steps are clamped to 1..127 (the trace holds 127 bytes) and the step time to at least 1
        // ms.
        steps_ = steps < 1 ? 1 : (steps > kTraceBytes ? kTraceBytes : steps);
        stepTime_ = stepTime.count() < 1 ? std::chrono::milliseconds(1) : stepTime;
    });
}

void ExecutionModel::SetStepsWaitForReads(bool on) {
    e_.Run([&](Memory&) { waitForReads_ = on; });
}

void ExecutionModel::SetRunsWaitForStateReads(bool on) {
    e_.Run([&](Memory&) { waitForStateReads_ = on; });
}

void ExecutionModel::SetSteps(const std::vector<int>& steps) {
    e_.Run([&](Memory&) {
        // Entries outside 1..255 (one trace byte) are dropped and at most 127 kept; an empty
        // result falls back to steps_ numbered 1 upward.
        sequence_.clear();
        for (int step : steps)
            if (step >= 1 && step <= 255 && static_cast<int>(sequence_.size()) < kTraceBytes)
                sequence_.push_back(step);
    });
}

void ExecutionModel::Queue(int spindle, Outcome outcome) {
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { state_[spindle].queued.push_back(outcome); });
}

int ExecutionModel::Stops(int spindle) {
    int n = 0;
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { n = state_[spindle].stops; });
    return n;
}

std::vector<ExecutionEvent> ExecutionModel::Events() {
    std::vector<ExecutionEvent> out;
    e_.Run([&](Memory&) { out = events_; });
    return out;
}

int ExecutionModel::LastStep() const {
    // The explicit sequence's length, otherwise the SetRun step count.
    return sequence_.empty() ? steps_ : static_cast<int>(sequence_.size());
}

int ExecutionModel::StepAt(int index) const {
    // Zero-based index: index + 1 without a sequence, otherwise the sequence entry; index must be
    // below LastStep().
    return sequence_.empty() ? index + 1 : sequence_[static_cast<size_t>(index)];
}

void ExecutionModel::SetBusy(int spindle, bool on) {
    if (spindle < 1 || spindle > kSpindles)
        return;
    e_.Run([&](Memory& m) {
        state_[spindle].busy = on;
        // While running, the busy display is already on and Finish or Stop restore it from busy,
        // so only an idle spindle shows the change now.
        if (!state_[spindle].running)
            ShowBusy(m, spindle, on);
    });
}

void ExecutionModel::SetNoAcknowledge(int spindle, bool on) {
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { state_[spindle].noAck = on; });
}

void ExecutionModel::SetIgnoreStop(int spindle, bool on) {
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { state_[spindle].ignoreStop = on; });
}

void ExecutionModel::SetOriginLate(int spindle, int reads) {
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { state_[spindle].originLate = reads < 0 ? 0 : reads; });
}

bool ExecutionModel::Running(int spindle) {
    bool running = false;
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { running = state_[spindle].running; });
    return running;
}

int ExecutionModel::Completed(int spindle) {
    int n = 0;
    if (spindle >= 1 && spindle <= kSpindles)
        e_.Run([&](Memory&) { n = state_[spindle].completed; });
    return n;
}

bool ExecutionModel::WaitIdle(int spindle, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Running(spindle)) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ExecutionModel::ShowBusy(Memory& m, int spindle, bool on) {
    SetBits(m, spindle, 'C', kInputs, kBusyBit, on);
    SetBits(m, spindle, 'D', 1, kActionBit, on);
}

void ExecutionModel::Act(Memory& m, int spindle, uint32_t value) {
    // Exactly 0x2001 stops; otherwise bit 3 starts the program held in bits 8..12 (0x0508 starts
    // program 5); otherwise bit 2 requests an origin return, ignored while running or busy.
    if (value == 0x2001) {
        Stop(m, spindle);
    } else if (value & 0x08) {
        Start(m, spindle, static_cast<int>((value >> 8) & 0x1F));
    } else if (value & 0x04) {
        SpindleState& s = state_[spindle];
        if (!s.running && !s.busy) {
            s.originPending = true;
            s.originReadsLeft = s.originLate;
            // A late origin waits for reads of D000001 and gets an unreachable due time so Tick
            // never fires it; otherwise Tick sets the bit one step time later.
            s.originDue = s.originLate > 0 ? Clock::time_point::max() : Clock::now() + stepTime_;
        }
    }
}

void ExecutionModel::Start(Memory& m, int spindle, int program) {
    SpindleState& s = state_[spindle];
    // A start is dropped while running, busy or with acknowledge off; only a start that passes
    // consumes a queued outcome, and a NoAcknowledge one swallows the start entirely.
    if (s.running || s.busy || s.noAck)
        return;
    s.outcome = Outcome::Good();
    if (!s.queued.empty()) {
        s.outcome = s.queued.front();
        s.queued.pop_front();
        if (s.outcome.kind == Outcome::NoAcknowledge)
            return;
    }
    s.running = true;
    s.program = program;
    s.index = 0;
    s.traced = 0;
    s.stepRead = false;
    s.stateRead = false;
    s.due = Clock::now() + stepTime_;
    events_.push_back({spindle, true, program, Clock::now()});
    // The acknowledge output bit stays set for the whole run; Stop and Finish clear it.
    SetBits(m, spindle, 'C', kOutputs + 1, kAckBit, true);
    ShowBusy(m, spindle, true);
    // Outcome words of the previous program are cleared, and the step word shows the program in
    // its high byte and the first step in its low byte: program 5, step 1 gives 0x0501.
    m.Set(spindle, 'D', kAlarmWord, 0);
    m.Set(spindle, 'D', kResultWord, 0);
    m.Set(spindle, 'D', kRequestWord, 0);
    m.Set(spindle, 'D', kProgramWord, static_cast<int16_t>(program));
    m.SetWords(spindle, 'D', kTrace, std::vector<int16_t>(64, 0));
    m.Set(spindle, 'D', kStepWord, static_cast<int16_t>(program << 8 | StepAt(0)));
    m.Set(spindle, 'D', kRunFlag, 1);
}

void ExecutionModel::Stop(Memory& m, int spindle) {
    SpindleState& s = state_[spindle];
    // Each stop command is counted and logged even when the spindle ignores stops.
    ++s.stops;
    events_.push_back({spindle, false, s.program, Clock::now()});
    if (s.ignoreStop)
        return;
    // The run flag drops only for a running program; the other clears apply anyway, and busy falls
    // back to the state set by SetBusy.
    if (s.running)
        m.Set(spindle, 'D', kRunFlag, 0);
    s.running = false;
    s.originPending = false;
    SetBits(m, spindle, 'C', kOutputs + 1, kAckBit, false);
    SetBits(m, spindle, 'D', 1, kOriginBit, false);
    ShowBusy(m, spindle, s.busy);
    m.Set(spindle, 'D', 2, 0);
}

void ExecutionModel::Finish(Memory& m, int spindle) {
    SpindleState& s = state_[spindle];
    s.running = false;
    ++s.completed;
    m.Set(spindle, 'D', kRunFlag, 0);
    m.Set(spindle, 'D', kProgramWord, static_cast<int16_t>(s.program));
    Judge judge = Judge::Ok;
    // Ng writes its bits to D000008, Alarm its code to D000002, StopRequest sets bit 0 of D000009;
    // every other kind finishes with an Ok judge.
    switch (s.outcome.kind) {
    case Outcome::Ng:
        m.Set(spindle, 'D', kResultWord, static_cast<int16_t>(s.outcome.value));
        judge = Judge::Ng;
        break;
    case Outcome::Alarm:
        m.Set(spindle, 'D', kAlarmWord, static_cast<int16_t>(s.outcome.value));
        judge = Judge::Alarm;
        break;
    case Outcome::StopRequest:
        SetBits(m, spindle, 'D', kRequestWord, 0x0001, true);
        break;
    default:
        break;
    }
    // The press model supplies the cycle for this judge, and the program number is stamped on it
    // before its result and waveform words are pushed.
    Cycle c = press_.NextCycle(spindle, judge);
    c.program = s.program;
    press_.Push(spindle, Ring::Results, PressModel::ResultWords(c));
    press_.Push(spindle, Ring::Waves, PressModel::WaveWords(c));
    SetBits(m, spindle, 'C', kOutputs + 1, kAckBit, false);
    ShowBusy(m, spindle, s.busy);
}

void ExecutionModel::Tick(Memory& m) {
    const auto now = Clock::now();
    for (int spindle = 1; spindle <= kSpindles; ++spindle) {
        SpindleState& s = state_[spindle];
        if (s.originPending && s.originDue <= now) {
            s.originPending = false;
            SetBits(m, spindle, 'D', 1, kOriginBit, true);
        }
        // A step advances once its time has passed and, with SetStepsWaitForReads on, after the
        // link read the step word since it was shown; with SetRunsWaitForStateReads on, the last
        // step also needs a read of D000001 during the run.
        if (!s.running || s.due > now || (waitForReads_ && !s.stepRead))
            continue;
        const bool last = s.index + 1 >= LastStep();
        if (last && waitForStateReads_ && !s.stateRead)
            continue;
        // The step just executed joins the trace.
        const int step = StepAt(s.index);
        // Two steps per word, high byte first: an even count starts a word with a zero low byte
        // and an odd count fills the low byte, so steps 3 then 7 give 0x0307; the cap of 127 keeps
        // the last word's low byte zero as terminator.
        if (s.traced < kTraceBytes) {
            const uint32_t word = kTrace + static_cast<uint32_t>(s.traced / 2);
            auto v = static_cast<uint16_t>(m.Get(spindle, 'D', word));
            v = (s.traced % 2 == 0) ? static_cast<uint16_t>((step & 0xFF) << 8)
                                    : static_cast<uint16_t>((v & 0xFF00) | (step & 0xFF));
            m.Set(spindle, 'D', word, static_cast<int16_t>(v));
            ++s.traced;
        }
        // The last step writes no new step word, so the step word keeps showing it after Finish.
        if (last) {
            Finish(m, spindle);
            continue;
        }
        ++s.index;
        // The next step is shown and must be read again before it can advance.
        s.stepRead = false;
        s.due = now + stepTime_;
        m.Set(spindle, 'D', kStepWord, static_cast<int16_t>(s.program << 8 | StepAt(s.index)));
    }
}

} // namespace emu
