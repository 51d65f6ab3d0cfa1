// Text <-> number conversions and small text helpers.
//
// Two forms, as the program uses them: the throwing form (StrToInt,
// StrToFloat) raises EConvertError, whose message the application shows in
// its error box; the "Def" form answers a default instead.
//
// Integers: blanks around the text are ignored, then an optional sign and
// decimal digits ("012" is 12), or hexadecimal after "$" or "0x". A decimal
// value outside the 32-bit range is an error (never wrapped); a hexadecimal
// one may use all 32 bits ("$FFFFFFFF" is -1).
// Reals use the locale's decimal separator (see Locale.h); "." is accepted
// as well. Conversions never depend on the C library's locale.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<int> TryStrToInt(std::string_view s);
std::optional<std::int64_t> TryStrToInt64(std::string_view s);
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int def);
std::int64_t StrToInt64(std::string_view s);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);

// Leading digits count: "12abc" is 12; no digits at all gives nullopt.
// Used by the profile functions. Out of the 32-bit range gives nullopt.
std::optional<int> LeadingInt(std::string_view s);

std::optional<double> TryStrToFloat(std::string_view s);
double StrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double def);

// The number a shown text shows, as a window reads back a value it put on
// the screen with a display format: blanks, an optional sign, then digits
// with at most one decimal point or decimal comma (either, whatever the
// locale) and an exponent where it has one ("1.25e+01", as "%e" shows a
// value); whatever follows the number, a unit or words, is ignored:
// "-0.75 mm" is -0.75, "12,50 kN" 12.5. Nothing when the text does not
// begin with a number ("", "abc", "kN 5", "-", ".") or when the number runs
// on into a second separator and a digit ("1.2.3", "1,234.5"), where the
// number shown cannot be told.
std::optional<double> ShownNumber(std::string_view s);

std::string IntToStr(std::int64_t v);
// Shortest text that reads back to the same value, with the locale's decimal
// separator; "INF", "-INF" and "NAN" for the special values.
std::string FloatToStr(double v);
// Upper-case hexadecimal, at least `digits` digits.
std::string IntToHex(std::uint64_t v, int digits);

// Blanks are every character with a code of 32 or less.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// ASCII letters only; other bytes (UTF-8 sequences) are kept.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Case-insensitive (ASCII) ordering: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);
