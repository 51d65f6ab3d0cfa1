/*
 * Converts between calendar dates and times and the day-count doubles of TDateTime, reads the
 * clock in local time, and formats values by pattern. Encoding goes through DaysFromCivil, which
 * counts from 1970-01-01, then adds kUnixEpochDay to reach the 1899-12-30 origin. Decoding and
 * formatting first pass a value through Split, which yields a whole day number and the
 * milliseconds into that day, and rejects anything outside years 1..9999. CivilFromDays then turns
 * the day back into year, month and day. The date separator that '/' prints is a process-wide
 * atomic that stays 0 until set, and it is read on every format.
 */
#include "platform/DateTime.h"

#include "platform/Convert.h"
#include "platform/Locale.h"
#include "platform/LocaleInternal.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace {

constexpr long long kMsPerDay = 86400000LL;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr long long kMinDay = -693593;
constexpr long long kMaxDay = 2958465;

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is counted from March so that the leap day is the last day of its year. Eras are
    // 400-year cycles of 146097 days, and 719468 moves the origin from 0000-03-01 to 1970-01-01.
    // Example: 1970-01-01 becomes year 1969, month 1, era 4, yoe 369, doy 306 and doe 135080, and
    // 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    // Undoes DaysFromCivil: it shifts the origin back to 0000-03-01 and splits off whole 400-year
    // eras, flooring for negative days. It then finds the year of the era and the March-based day
    // of the year. Month indexes 10 and 11 are January and February of the next year, hence the
    // year correction.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is day 0; 1970-01-01 is day 25569.
constexpr long long kUnixEpochDay = 25569;

// Whole day number and milliseconds into the day of a value.
bool Split(TDateTime dt, long long& day, long long& ms) {
    // The range test allows one day of slack on each side, because a value just outside can still
    // land on a valid day once split; the day check at the end decides.
    if (!std::isfinite(dt) || dt < kMinDay - 1 || dt > kMaxDay + 1)
        return false;
    if (dt >= 0) {
        // Rounding the whole value to milliseconds lets a time a hair short of midnight carry into
        // the next day. For example, 1.5 gives day 1 and 43200000 ms, which is noon.
        long long total = std::llround(dt * kMsPerDay);
        day = total / kMsPerDay;
        ms = total % kMsPerDay;
    } else {
        // A negative value counts its day toward zero and its time forward:
        // -1.25 is 1899-12-29 06:00.
        day = static_cast<long long>(std::trunc(dt));
        ms = std::llround((static_cast<double>(day) - dt) * kMsPerDay);
        // Rounding can reach a full day, as for -1.9999999999: day -1 with 86400000 ms becomes day
        // -2 with 0 ms.
        if (ms >= kMsPerDay) {
            ms -= kMsPerDay;
            --day;
        }
    }
    return day >= kMinDay && day <= kMaxDay;
}

TDateTime FromLocalTm(const std::tm& tm, int msec) {
    TDateTime d = 0, t = 0;
    // tm_sec can be 60, which TryEncodeTime refuses, so it becomes 59. A date outside years
    // 1..9999 gives 0, which is 1899-12-30 00:00.
    int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec; // a leap second
    if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d) ||
        !TryEncodeTime(tm.tm_hour, tm.tm_min, sec, msec, t))
        return 0;
    return d + t;
}

// 0 means no separator has been set, so the locale's separator is used. The value is atomic so
// that each thread reads a whole value.
std::atomic<char> g_dateSep{0};

} // namespace

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // February of a leap year gets 29 days.
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    // 1970-01-01 gives DaysFromCivil 0 plus 25569, and 1899-12-30 gives -25569 + 25569 = 0.
    out = static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kUnixEpochDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    // 12:00:00.000 is 43200000 ms, and 43200000 / 86400000 = 0.5.
    const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    out = static_cast<double>(ms) / kMsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(fmt::format("Invalid date {}-{}-{}", year, month, day));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError(fmt::format("Invalid time {}:{}:{}.{}", hour, minute, second, msec));
    return r;
}

bool DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    long long d = 0, ms = 0;
    if (!Split(dt, d, ms)) {
        year = month = day = 0;
        return false;
    }
    // Split's day counts from 1899-12-30 while CivilFromDays counts from 1970-01-01, hence the
    // shift.
    CivilFromDays(d - kUnixEpochDay, year, month, day);
    return true;
}

bool DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
    long long d = 0, ms = 0;
    if (!Split(dt, d, ms)) {
        hour = minute = second = msec = 0;
        return false;
    }
    msec = static_cast<int>(ms % 1000);
    second = static_cast<int>(ms / 1000 % 60);
    minute = static_cast<int>(ms / 60000 % 60);
    // ms is always below 86400000, so the hour stays within 0..23.
    hour = static_cast<int>(ms / 3600000);
    return true;
}

TDateTime UnixToDateTime(long long seconds, int nanoseconds) {
    // localtime_r applies the local zone; if the conversion fails, the result is 0.
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    // Nanoseconds are truncated to milliseconds. A value outside 0..999999999 gives 0 ms rather
    // than an invalid time.
    int msec = nanoseconds / 1000000;
    if (msec < 0 || msec > 999)
        msec = 0;
    return FromLocalTm(tm, msec);
}

TDateTime Now() {
    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToDateTime(ts.tv_sec, static_cast<int>(ts.tv_nsec));
}

TDateTime Date() {
    // Dropping the fraction leaves midnight of today.
    return std::floor(Now());
}

TDateTime Time() {
    // Both parts come from one clock reading, so the fraction belongs to the same moment.
    TDateTime n = Now();
    return n - std::floor(n);
}

char DateSeparator() {
    char c = g_dateSep.load();
    return c != 0 ? c : LocaleDateSeparator();
}

void SetDateSeparator(char c) {
    g_dateSep.store(c);
}

namespace {

void FormatInto(std::string& out, std::string_view p, long long day, long long ms,
                std::string_view shortDate, bool nested) {
    int y = 0, mo = 0, d = 0;
    CivilFromDays(day - kUnixEpochDay, y, mo, d);
    const int h = static_cast<int>(ms / 3600000);
    const int mi = static_cast<int>(ms / 60000 % 60);
    const int s = static_cast<int>(ms / 1000 % 60);
    const int z = static_cast<int>(ms % 1000);
    // Pads to two digits only when the pattern ran to two or more letters.
    auto two = [&](int v, std::size_t run) {
        out += run >= 2 ? fmt::format("{:02d}", v) : fmt::format("{}", v);
    };
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        // Quoted text is copied without its quotes. A quote with no closing mate takes the rest of
        // the pattern, and i then passes the end.
        if (c == '\'' || c == '"') {
            std::size_t end = p.find(c, i + 1);
            if (end == std::string_view::npos)
                end = p.size();
            out.append(p.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Letters are folded to lower case and counted in runs of the same letter in either case,
        // so "Dd" is a run of 2; a non-letter is a run of 1. Each case below sets run to what it
        // consumed, and the rest of a run is read again on the next pass. For example, "ddd" for
        // day 5 gives "05" then "5".
        const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        std::size_t run = 1;
        if (l >= 'a' && l <= 'z')
            while (i + run < p.size() && (p[i + run] | 0x20) == l)
                ++run;
        switch (l) {
        case 'd':
            // Five or more d's expand the short date format. nested stops a short date format that
            // holds "ddddd" from expanding itself again, so inside it the run falls through to the
            // two-digit day.
            if (run >= 5 && !nested) {
                FormatInto(out, shortDate, day, ms, shortDate, true);
                run = 5;
            } else if (run >= 2) {
                two(d, 2);
                run = 2;
            } else {
                two(d, 1);
            }
            break;
        case 'y':
            // Three or more y's give a four-digit year and consume the whole run. One or two y's
            // give the last two digits, padded.
            if (run >= 3)
                out += fmt::format("{:04d}", y);
            else
                out += fmt::format("{:02d}", y % 100);
            break;
        case 'm':
            run = run >= 2 ? 2 : 1;
            two(mo, run);
            break;
        case 'h':
            run = run >= 2 ? 2 : 1;
            two(h, run);
            break;
        case 'n':
            run = run >= 2 ? 2 : 1;
            two(mi, run);
            break;
        case 's':
            run = run >= 2 ? 2 : 1;
            two(s, run);
            break;
        case 'z':
            // "zz" is read as two single z's, each printing the milliseconds unpadded.
            if (run >= 3) {
                out += fmt::format("{:03d}", z);
                run = 3;
            } else {
                out += fmt::format("{}", z);
                run = 1;
            }
            break;
        case '/':
            // '/' prints the current DateSeparator rather than a fixed slash.
            out += DateSeparator();
            break;
        default:
            // Any other character, ':' included, is copied as it stands; a letter is copied with
            // its whole run.
            out.append(p.substr(i, run));
            break;
        }
        i += run;
    }
}

} // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
    return FormatDateTime(pattern, dt, ShortDateFormat());
}

std::string FormatDateTime(std::string_view pattern, TDateTime dt, std::string_view shortDate) {
    long long day = 0, ms = 0;
    // A value Split cannot decode gives an empty string.
    if (!Split(dt, day, ms))
        return {};
    std::string out;
    FormatInto(out, pattern, day, ms, shortDate, false);
    return out;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       TDateTime& out) {
    TDateTime d = 0, t = 0;
    // Only whole seconds are given, with milliseconds set to 0. out is written only when both the
    // date and the time are valid.
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, 0, t))
        return false;
    out = d + t;
    return true;
}
