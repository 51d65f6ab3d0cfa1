// The step sequences of the program editor's step monitor and trace display:
// one byte per executed step number, with the number of steps held.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

template <std::size_t N> struct StepSequence {
    static constexpr int kCapacity = static_cast<int>(N);
    std::array<std::uint8_t, N> Steps{};
    int Count = 0;

    void Clear() { Count = 0; }
    // Appends the low 8 bits of `step`; false when the sequence is full.
    bool Append(int step) {
        if (Count < 0 || Count >= kCapacity)
            return false;
        Steps[static_cast<std::size_t>(Count++)] = static_cast<std::uint8_t>(step & 0xFF);
        return true;
    }
    // Copies another sequence, cut to this one's capacity.
    template <std::size_t M> void Assign(const StepSequence<M>& other) {
        Count = std::clamp(other.Count, 0, std::min(kCapacity, other.kCapacity));
        std::copy_n(other.Steps.begin(), Count, Steps.begin());
    }
};

// What the monitor records and the trace dialog shows.
using TraceSequence = StepSequence<2048>;
// What the controller keeps of its last run ("TAG Trace").
using TagSequence = StepSequence<128>;
