// printf-style formatting (through fmt) and the checks that format texts
// from files and settings pass before they reach a formatter.
//
// A format text from outside (the store's value formats, message texts with
// one integer, check-file names) is first tested with IsFormatOf against the
// conversions the caller passes; one that does not fit is replaced by the
// caller's default (or shown as plain text), so a hand-edited "%s" or "%n"
// never reaches a formatter.
#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>

// True when `fmt` holds exactly the conversions listed in `kinds`, in that
// order: 'd' one integer conversion (d i u o x X), 'f' one floating-point
// conversion (f F e E g G), 's' one string conversion. "%%" is a literal
// percent sign. Each conversion may have the flags "-+ #0", a width and a
// precision of at most two digits (no '*'), and a length letter that fits
// its kind (h hh l ll for integers, l L for reals). Anything else fails: a
// different or extra conversion, "%n", "%*d", a stray '%'.
bool IsFormatOf(std::string_view fmt, std::string_view kinds);

// `fmt` when it fits `kinds`, else `fallback`. For a format read once from a
// file and kept.
std::string ValidFormatOr(std::string_view fmt, std::string_view kinds, std::string_view fallback);

// printf-style formatting of a format written in the program. A format the
// formatter refuses gives the format text itself.
template <typename... Args> std::string Format(std::string_view fmt, const Args&... args) {
    try {
        return fmt::sprintf(fmt, args...);
    } catch (const fmt::format_error&) {
        return std::string(fmt);
    }
}

// `v` formatted with `fmtFromFile` when it has exactly one conversion of the
// value's kind ("f", "d" or "s"), else with `fallback`; when the fallback
// does not fit either, the fallback text is returned as it is. So
// FormatOr(text, text, n) shows a message text with one integer filled in,
// or the text plain.
std::string FormatOr(std::string_view fmtFromFile, std::string_view fallback, double v);
std::string FormatOr(std::string_view fmtFromFile, std::string_view fallback, int v);
std::string FormatOr(std::string_view fmtFromFile, std::string_view fallback, std::string_view v);
