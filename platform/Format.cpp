/*
 * Checks printf-style format texts one conversion at a time, and formats a single value with the
 * first of two texts that fits it. IsFormatOf walks the text, skipping literal characters and
 * "%%". Conversion reads each conversion into a kind letter, which must match the next letter of
 * `kinds`. FormatKind, behind the three FormatOr overloads, tests the file's text and then the
 * fallback against the value's one kind. If the formatter still raises an error, the result is the
 * fallback text.
 */
#include "platform/Format.h"

namespace {

// The longest width or precision accepted: "%99d" passes and "%100d" fails.
constexpr int kMaxFieldDigits = 2;

bool Digits(std::string_view f, std::size_t& i) {
    int n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        ++i;
        // Fails as soon as a third digit is read. Zero digits are fine, so a missing width or
        // precision passes.
        if (++n > kMaxFieldDigits)
            return false;
    }
    return true;
}

// The kind letter of the conversion starting after the '%' at `i`; 0 when
// it is not one we accept. `i` ends after the conversion.
char Conversion(std::string_view f, std::size_t& i) {
    while (i < f.size() &&
           (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0'))
        ++i;
    if (!Digits(f, i))
        return 0;
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (!Digits(f, i))
            return 0;
    }
    std::string_view len;
    // The two-letter lengths are tried first, so that "hh" and "ll" are not read as "h" or "l".
    if (i + 1 < f.size() && ((f[i] == 'h' && f[i + 1] == 'h') || (f[i] == 'l' && f[i + 1] == 'l')))
        len = f.substr(i, 2);
    else if (i < f.size() && (f[i] == 'h' || f[i] == 'l' || f[i] == 'L'))
        len = f.substr(i, 1);
    i += len.size();
    if (i >= f.size())
        return 0;
    // A '*' width lands here as an unknown letter and gives 0, as does "%n".
    const char c = f[i++];
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return (len.empty() || len == "h" || len == "hh" || len == "l" || len == "ll") ? 'd' : 0;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return (len.empty() || len == "l" || len == "L") ? 'f' : 0;
    case 's':
        return len.empty() ? 's' : 0;
    default:
        return 0;
    }
}

template <typename T>
std::string FormatKind(std::string_view fmtFromFile, std::string_view fallback, char kind,
                       const T& v) {
    // The one kind this value needs, so a format with a second conversion fails IsFormatOf.
    const std::string_view k(&kind, 1);
    std::string_view use;
    if (IsFormatOf(fmtFromFile, k))
        use = fmtFromFile;
    else if (IsFormatOf(fallback, k))
        use = fallback;
    else
        return std::string(fallback);
    try {
        return fmt::sprintf(use, v);
    } catch (const fmt::format_error&) {
        return std::string(fallback);
    }
}

} // namespace

bool IsFormatOf(std::string_view f, std::string_view kinds) {
    std::size_t k = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        ++i;
        // "%%" consumes both characters and counts as no conversion. A lone '%' at the end reaches
        // Conversion with nothing left and fails.
        if (i < f.size() && f[i] == '%') {
            ++i;
            continue;
        }
        const char kind = Conversion(f, i);
        if (kind == 0 || k >= kinds.size() || kinds[k] != kind)
            return false;
        ++k;
    }
    // Too few conversions fails as well: "%d" checked against "dd" ends with k = 1.
    return k == kinds.size();
}

std::string ValidFormatOr(std::string_view fmt, std::string_view kinds, std::string_view fallback) {
    return std::string(IsFormatOf(fmt, kinds) ? fmt : fallback);
}

std::string FormatOr(std::string_view fmtFromFile, std::string_view fallback, double v) {
    return FormatKind(fmtFromFile, fallback, 'f', v);
}

std::string FormatOr(std::string_view fmtFromFile, std::string_view fallback, int v) {
    return FormatKind(fmtFromFile, fallback, 'd', v);
}

std::string FormatOr(std::string_view fmtFromFile, std::string_view fallback, std::string_view v) {
    return FormatKind(fmtFromFile, fallback, 's', v);
}
