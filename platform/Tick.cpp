/*
 * Timing helpers built on the POSIX clocks: a monotonic millisecond count cut to 32 bits, elapsed
 * checks through unsigned wrap-around subtraction, sleeps that continue after signals, and the
 * wall-clock time split into calendar fields.
 */
#include "platform/Tick.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

std::uint32_t GetTickCount() {
    std::timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

bool TickElapsed(std::uint32_t start, std::uint32_t timeoutMs) {
    return TickDiff(start, GetTickCount()) >= timeoutMs;
}

void SleepMs(int ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    std::timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    std::timespec rem{};
    // When a signal interrupts nanosleep it returns EINTR and puts the unslept time in rem; the
    // loop sleeps again for that remainder so the sleep is not cut short.
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}

LocalTime GetLocalTime() {
    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    LocalTime t;
    if (!localtime_r(&ts.tv_sec, &tm))
        return t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.dayOfWeek = tm.tm_wday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    // A leap second can make tm_sec 60; it is clamped to 59 so the field stays within 0..59.
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    t.msec = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}
