// Millisecond ticks and sleeping, for the timing of transfers.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock, in 32 bits: wraps after about 49.7 days
// like the Windows tick. Compare ticks only through TickDiff.
std::uint32_t GetTickCount();
// Milliseconds from `start` to `now`, correct across one wrap of the tick.
constexpr std::uint32_t TickDiff(std::uint32_t start, std::uint32_t now) {
    return now - start;
}
// True once `timeoutMs` have passed since `start`.
bool TickElapsed(std::uint32_t start, std::uint32_t timeoutMs);
// The local date and time split into its fields (as the communication log
// and the file names that carry a date need them).
struct LocalTime {
    int year = 0, month = 0, day = 0, dayOfWeek = 0; // dayOfWeek 0 = Sunday
    int hour = 0, minute = 0, second = 0, msec = 0;
};
LocalTime GetLocalTime();
// Sleeps at least `ms` milliseconds (0 yields the processor); negative is 0.
void SleepMs(int ms);
