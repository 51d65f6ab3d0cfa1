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

void SetBits(Memory& m, int spindle, char area, uint32_t address, uint16_t bits, bool on) {
    auto v = static_cast<uint16_t>(m.Get(spindle, area, address));
    v = on ? static_cast<uint16_t>(v | bits) : static_cast<uint16_t>(v & ~bits);
    m.Set(spindle, area, address, static_cast<int16_t>(v));
}

bool Overlaps(const Access& a, uint32_t first, uint32_t last) {
    return a.address <= last && a.address + static_cast<uint32_t>(a.count) > first;
}

} // namespace

ExecutionModel::ExecutionModel(Emulator& e, PressModel& press) : e_(e), press_(press) {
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
        const SpindleState& s = state_[a.spindle];
        if (s.running || s.busy)
            SetBits(m, a.spindle, 'C', kInputs, kBusyBit, true);
    }));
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
    hooks_.push_back(
        e_.OnWrite('D', kOriginRelease, kOriginRelease, [this](Memory& m, const Access& a) {
            if (m.Get(a.spindle, 'D', kOriginRelease) != 1)
                return;
            state_[a.spindle].originPending = false;
            SetBits(m, a.spindle, 'D', 1, kOriginBit, false);
        }));
    hooks_.push_back(e_.Every(std::chrono::milliseconds(5), [this](Memory& m) { Tick(m); }));
}

ExecutionModel::~ExecutionModel() {
    for (int id : hooks_)
        e_.Remove(id);
}

void ExecutionModel::SetRun(int steps, std::chrono::milliseconds stepTime) {
    e_.Run([&](Memory&) {
        steps_ = steps < 1 ? 1 : (steps > kTraceBytes ? kTraceBytes : steps);
        stepTime_ = stepTime.count() < 1 ? std::chrono::milliseconds(1) : stepTime;
    });
}

void ExecutionModel::SetBusy(int spindle, bool on) {
    if (spindle < 1 || spindle > kSpindles)
        return;
    e_.Run([&](Memory& m) {
        state_[spindle].busy = on;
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
    if (value == 0x2001) {
        Stop(m, spindle);
    } else if (value & 0x08) {
        Start(m, spindle, static_cast<int>((value >> 8) & 0x1F));
    } else if (value & 0x04) {
        SpindleState& s = state_[spindle];
        if (!s.running && !s.busy) {
            s.originPending = true;
            s.originDue = Clock::now() + stepTime_;
        }
    }
}

void ExecutionModel::Start(Memory& m, int spindle, int program) {
    SpindleState& s = state_[spindle];
    if (s.running || s.busy || s.noAck)
        return;
    s.running = true;
    s.program = program;
    s.step = 1;
    s.traced = 0;
    s.due = Clock::now() + stepTime_;
    SetBits(m, spindle, 'C', kOutputs + 1, kAckBit, true);
    ShowBusy(m, spindle, true);
    m.Set(spindle, 'D', 10, static_cast<int16_t>(program));
    m.SetWords(spindle, 'D', kTrace, std::vector<int16_t>(64, 0));
    m.Set(spindle, 'D', kStepWord, static_cast<int16_t>(program << 8 | 1));
}

void ExecutionModel::Stop(Memory& m, int spindle) {
    SpindleState& s = state_[spindle];
    if (s.ignoreStop)
        return;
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
    Cycle c = press_.NextCycle(spindle, Judge::Ok);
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
        if (!s.running || s.due > now)
            continue;
        // The step just executed joins the trace.
        if (s.traced < kTraceBytes) {
            const uint32_t word = kTrace + static_cast<uint32_t>(s.traced / 2);
            auto v = static_cast<uint16_t>(m.Get(spindle, 'D', word));
            v = (s.traced % 2 == 0) ? static_cast<uint16_t>((s.step & 0xFF) << 8)
                                    : static_cast<uint16_t>((v & 0xFF00) | (s.step & 0xFF));
            m.Set(spindle, 'D', word, static_cast<int16_t>(v));
            ++s.traced;
        }
        if (s.step >= steps_) {
            Finish(m, spindle);
            continue;
        }
        ++s.step;
        s.due = now + stepTime_;
        m.Set(spindle, 'D', kStepWord, static_cast<int16_t>(s.program << 8 | s.step));
    }
}

} // namespace emu
