#include "core/access/ControllerDate.h"

#include "platform/DateTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

int BcdToInt(uint8_t bcd) {
    int hi = bcd >> 4;
    int lo = bcd & 0x0F;
    if (hi > 9 || lo > 9)
        return -1;
    return hi * 10 + lo;
}

uint8_t IntToBcd(int value) {
    if (value < 0)
        value = 0;
    value %= 100;
    return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

bool DecodeBcdDateTime(const BcdDateTime& bcd, ClockParts& out) {
    int year = BcdToInt(bcd.Year);
    int month = BcdToInt(bcd.Month);
    int day = BcdToInt(bcd.Day);
    int hour = BcdToInt(bcd.Hour);
    int minute = BcdToInt(bcd.Minute);
    int second = BcdToInt(bcd.Second);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    if (hour == 12)
        hour = 0;
    else if (hour == 32)
        hour = 12;
    else if (hour > 12)
        hour -= 8;
    ClockParts parts{year + 2000, month, day, hour, minute, second};
    if (!IsValidDateParts(parts))
        return false;
    out = parts;
    return true;
}

BcdDateTime EncodeBcdDateTime(const ClockParts& parts) {
    int hour = parts.Hour;
    if (hour == 0)
        hour = 12;
    else if (hour == 12)
        hour = 32;
    else if (hour >= 13)
        hour += 8;
    BcdDateTime bcd{};
    bcd.Year = IntToBcd(parts.Year - 2000);
    bcd.Month = IntToBcd(parts.Month);
    bcd.Day = IntToBcd(parts.Day);
    bcd.Hour = IntToBcd(hour);
    bcd.Minute = IntToBcd(parts.Minute);
    bcd.Second = IntToBcd(parts.Second);
    return bcd;
}

bool IsValidDateParts(const ClockParts& p) {
    if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12)
        return false;
    if (p.Day < 1 || p.Day > DaysInMonth(p.Year, p.Month))
        return false;
    return p.Hour >= 0 && p.Hour <= 23 && p.Minute >= 0 && p.Minute <= 59 && p.Second >= 0 &&
           p.Second <= 59;
}

std::optional<DateTimeValue> EncodeDateTimeValue(const ClockParts& p) {
    if (!IsValidDateParts(p))
        return std::nullopt;
    TDateTime days = 0;
    if (!TryEncodeDate(p.Year, p.Month, p.Day, days))
        return std::nullopt;
    double frac = (p.Hour * 3600.0 + p.Minute * 60.0 + p.Second) / 86400.0;
    return days + frac;
}

ClockParts DecodeDateTimeValue(DateTimeValue value) {
    ClockParts p;
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0)
        return p;
    // Work in whole seconds (rounded) so 0.5 s errors of the fraction vanish.
    double totalSeconds = std::floor(value * 86400.0 + 0.5);
    long long secs = static_cast<long long>(totalSeconds);
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rem = secs - days * 86400;
    // A whole day number decodes the same whatever the sign.
    DecodeDate(static_cast<TDateTime>(days), p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(rem / 3600);
    p.Minute = static_cast<int>((rem / 60) % 60);
    p.Second = static_cast<int>(rem % 60);
    return p;
}

DateTimeValue NowDateTimeValue() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    ClockParts p{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                 tm.tm_hour,        tm.tm_min,     tm.tm_sec > 59 ? 59 : tm.tm_sec};
    return EncodeDateTimeValue(p).value_or(0.0);
}

namespace {

void AppendNumber(std::string& out, int value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    out += buf;
}

size_t RunLength(std::string_view s, size_t i) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    size_t n = 0;
    while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == c)
        ++n;
    return n;
}

void FormatInto(std::string& out, std::string_view pattern, const ClockParts& p,
                std::string_view shortDate, int depth) {
    bool lastWasHour = false;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end < pattern.size() ? end + 1 : end;
            continue;
        }
        size_t n = RunLength(pattern, i);
        switch (lc) {
        case 'd':
            if (n >= 5) {
                if (depth == 0)
                    FormatInto(out, shortDate, p, shortDate, depth + 1);
                n = 5;
            } else {
                n = n > 2 ? 2 : n;
                AppendNumber(out, p.Day, static_cast<int>(n));
            }
            lastWasHour = false;
            break;
        case 'm':
            n = n > 2 ? 2 : n;
            AppendNumber(out, lastWasHour ? p.Minute : p.Month, static_cast<int>(n));
            lastWasHour = false;
            break;
        case 'y':
            if (n >= 4) {
                AppendNumber(out, p.Year, 4);
                n = 4;
            } else {
                AppendNumber(out, p.Year % 100, 2);
            }
            lastWasHour = false;
            break;
        case 'h':
            n = n > 2 ? 2 : n;
            AppendNumber(out, p.Hour, static_cast<int>(n));
            lastWasHour = true;
            break;
        case 'n':
            n = n > 2 ? 2 : n;
            AppendNumber(out, p.Minute, static_cast<int>(n));
            lastWasHour = false;
            break;
        case 's':
            n = n > 2 ? 2 : n;
            AppendNumber(out, p.Second, static_cast<int>(n));
            lastWasHour = false;
            break;
        default:
            n = 1;
            out += c; // '/', ':' and every other character as they are
            break;
        }
        i += n;
    }
}

} // namespace

std::string FormatDateParts(std::string_view pattern, const ClockParts& parts,
                            std::string_view shortDate) {
    std::string out;
    FormatInto(out, pattern, parts, shortDate, 0);
    return out;
}
