// Controller dates and times: the six BCD bytes of the rings and the clock
// as the program's date-time value (platform/DateTime.h).
#pragma once

#include "core/access/Records.h"
#include "platform/DateTime.h"

#include <cstdint>

// A BCD byte as a number (high digit x 10 + low digit); -1 when a digit is
// above 9.
int BcdToInt(uint8_t bcd);
// 0..99 as BCD (13 -> 0x13).
uint8_t IntToBcd(int value);

// The record's bytes as a date and time (12-hour BCD hour back to 0..23).
// False (out untouched) when a byte is not BCD or a part is out of range.
bool DecodeBcdDateTime(const BcdDateTime& bcd, TDateTime& out);
// A date and time of the years 2000..2099, its milliseconds dropped, as the
// controller's six BCD bytes; false for any other value.
bool EncodeBcdDateTime(TDateTime value, BcdDateTime& out);
