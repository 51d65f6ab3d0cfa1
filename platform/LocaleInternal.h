// Between Locale.cpp and DateTime.cpp (and their tests); not for the program.
#pragma once

#include <string>

// The date separator of the environment's LC_TIME locale ('/' by default).
char LocaleDateSeparator();
// A C library date format ("%d.%m.%Y") in the program's pattern letters with
// '/' for the separator ("dd/mm/yyyy"), and that separator ('.'). False when
// the format holds anything but day, month, year and one separator.
bool ConvertLocaleDateFormat(const std::string& in, std::string& out, char& sep);
