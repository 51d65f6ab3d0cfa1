/*
 * Converts the controller's six BCD date bytes to and from date-time values, one byte at a time
 * through BcdToInt and IntToBcd, with the hour held in the controller's own code.
 */
#include "core/access/ControllerDate.h"

#include <cmath>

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
    // Only the last two digits survive: 123 becomes 23, so 0x23.
    value %= 100;
    return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

bool DecodeBcdDateTime(const BcdDateTime& bcd, TDateTime& out) {
    int year = BcdToInt(bcd.Year);
    int month = BcdToInt(bcd.Month);
    int day = BcdToInt(bcd.Day);
    int hour = BcdToInt(bcd.Hour);
    int minute = BcdToInt(bcd.Minute);
    int second = BcdToInt(bcd.Second);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    // Hour code: 12 is midnight, 32 is noon, and codes above 12 are afternoon hours plus 8 (0x21
    // is 21, so 13); 1 to 11 stay as they are.
    if (hour == 12)
        hour = 0;
    else if (hour == 32)
        hour = 12;
    else if (hour > 12)
        hour -= 8;
    return TryEncodeDateTime(year + 2000, month, day, hour, minute, second, out);
}

bool EncodeBcdDateTime(TDateTime value, BcdDateTime& out) {
    if (!std::isfinite(value))
        return false;
    // The value's own fields: the milliseconds are dropped, so the clock
    // never runs ahead of the time it was given (23:59:59.6 stays that day).
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (!DecodeDate(value, year, month, day) || !DecodeTime(value, hour, minute, second, msec))
        return false;
    // Checked before IntToBcd, which would wrap 2100 into 00 without an error.
    if (year < 2000 || year > 2099)
        return false;
    // Reverse of the decode mapping: 13 becomes 21, 0 becomes 12, 12 becomes 32.
    if (hour == 0)
        hour = 12;
    else if (hour == 12)
        hour = 32;
    else if (hour >= 13)
        hour += 8;
    out.Year = IntToBcd(year - 2000);
    out.Month = IntToBcd(month);
    out.Day = IntToBcd(day);
    out.Hour = IntToBcd(hour);
    out.Minute = IntToBcd(minute);
    out.Second = IntToBcd(second);
    return true;
}
