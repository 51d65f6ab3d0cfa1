// Controller dates and times: the six BCD bytes of the rings and the clock,
// the program's date-time value (days since 1899-12-30, the fraction is the
// time of day) and the few date-time format patterns the program shows.
#pragma once

#include "core/access/Records.h"

#include <optional>
#include <string>
#include <string_view>

struct ClockParts {
    int Year = 0; // full year, e.g. 2013
    int Month = 0;
    int Day = 0;
    int Hour = 0; // 0..23
    int Minute = 0;
    int Second = 0;
};

// The date-time value: whole days since 1899-12-30 plus the time of day.
using DateTimeValue = double;

// A BCD byte as a number (high digit x 10 + low digit); -1 when a digit is
// above 9.
int BcdToInt(uint8_t bcd);
// 0..99 as BCD (13 -> 0x13).
uint8_t IntToBcd(int value);

// The record's bytes as a date and time (12-hour BCD hour back to 0..23).
// False when a byte is not BCD or a part is out of range.
bool DecodeBcdDateTime(const BcdDateTime& bcd, ClockParts& out);
// A date and time (year 2000..2099) as the controller's six BCD bytes.
BcdDateTime EncodeBcdDateTime(const ClockParts& parts);

bool IsValidDateParts(const ClockParts& parts);
std::optional<DateTimeValue> EncodeDateTimeValue(const ClockParts& parts);
ClockParts DecodeDateTimeValue(DateTimeValue value);
DateTimeValue NowDateTimeValue();

// Formats the parts with a date-time pattern: d dd m mm yy yyyy h hh n nn s ss
// (case-insensitive), ddddd = shortDate, "/" and ":" the separators, text in
// single or double quotes copied as it is. An m right after an h is minutes.
std::string FormatDateParts(std::string_view pattern, const ClockParts& parts,
                            std::string_view shortDate);
