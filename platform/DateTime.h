// Date and time as the program stores them: days since 1899-12-30, the
// fraction being the time of day (0.5 is noon). Local time throughout.
#pragma once

#include <string>
#include <string_view>

using TDateTime = double;

struct DateParts {
    int year = 0, month = 0, day = 0;
};
struct TimeParts {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Years 1..9999; throw EConvertError (Convert.h) on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
// Date and time of day together; false (out untouched) when either is invalid.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       TDateTime& out);
// A value outside years 1..9999 (or not finite) gives false and zeros.
bool DecodeDate(TDateTime dt, int& year, int& month, int& day);
bool DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month); // 0 for a month outside 1..12

TDateTime Now();
TDateTime Date(); // today, 00:00
TDateTime Time(); // the time of day only
// Seconds since 1970-01-01 UTC <-> local date-time.
TDateTime UnixToDateTime(long long seconds, int nanoseconds = 0);

// The process-wide date separator that '/' in a pattern stands for; at start
// the locale's (Locale.h). The store sets '/' at start.
char DateSeparator();
void SetDateSeparator(char c);

// Pattern letters (either case): "ddddd" the short date format (Locale.h),
// "yyyy" / "yy" year, "mm" / "m" month, "dd" / "d" day, "hh" / "h" hour,
// "nn" / "n" minute, "ss" / "s" second, "zzz" milliseconds; "/" the date
// separator, ":" the time separator; '...' and "..." are literal text; every
// other character is copied. A value that cannot be decoded gives "".
std::string FormatDateTime(std::string_view pattern, TDateTime dt);
// The same with the given short date format standing for "ddddd".
std::string FormatDateTime(std::string_view pattern, TDateTime dt, std::string_view shortDate);
