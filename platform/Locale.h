// Locale settings the program reads: decimal separator, list separator and
// short date format.
//
// Linux has no list-separator setting, so the rule is: ',' unless the
// decimal separator is ',', then ';'. CSV fields are therefore never split
// inside a number.
//
// The decimal separator comes from the LC_NUMERIC locale of the environment
// ('.' when it cannot be read). The short date format comes from the LC_TIME
// locale's date format when that is made of day, month and year fields and
// separators only, written in the program's pattern letters ("yyyy/mm/dd",
// "dd.mm.yyyy"); the C and POSIX locales give "yyyy/mm/dd". In the format
// '/' stands for the date separator (see DateTime.h).
//
// Tests pin every value with the Set...Override functions; an empty or zero
// override returns to the environment's value.
#pragma once

#include <string>
#include <string_view>

char DecimalSeparator();
char ListSeparator();
std::string ShortDateFormat();

// Compares two texts in the collation order of the environment's LC_COLLATE
// locale, upper and lower case told apart: negative, 0 or positive. Texts
// the locale counts as equal are ordered by their bytes, so 0 means equal
// texts; under the C and POSIX locales the order is the byte order.
int AnsiCompareStr(std::string_view a, std::string_view b);

void SetDecimalSeparatorOverride(char c);
void SetShortDateFormatOverride(const std::string& fmt);
