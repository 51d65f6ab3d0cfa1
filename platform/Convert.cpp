/*
 * Converts between texts and numbers and trims and compares texts. Integers may be decimal or
 * carry a "$" or "0x" hexadecimal prefix, and floats use the locale's decimal separator. Numbers
 * can also be read from the start of displayed text. Try forms give nothing on failure, Def forms
 * a default, and plain forms throw EConvertError. Case handling changes only ASCII letters.
 */
#include "platform/Convert.h"

#include "platform/Locale.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

bool IsBlank(char c) {
    // Every byte up to space, control characters included, counts as blank; bytes from 0x80 do
    // not.
    return static_cast<unsigned char>(c) <= ' ';
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The whole of `s` (already trimmed) as one integer; false when it is not one.
bool ParseInt64(std::string_view s, std::int64_t& out) {
    // One sign may stand before the prefix, as in "-$1"; a second sign, as in "--5", makes
    // from_chars fail.
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return false;
    std::uint64_t mag = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), mag, base);
    // The digits must fill the rest, so "12a" is not an integer.
    if (ec != std::errc() || p != s.data() + s.size())
        return false;
    if (base == 16) {
        // Hexadecimal is a bit pattern: up to 64 bits.
        std::int64_t v = static_cast<std::int64_t>(mag);
        // A negative hexadecimal value wraps: "-$1" gives -1, and "$FFFFFFFFFFFFFFFF" also gives
        // -1.
        out = neg ? static_cast<std::int64_t>(0 - mag) : v;
        return true;
    }
    constexpr std::uint64_t maxPos = std::numeric_limits<std::int64_t>::max();
    if (neg) {
        // The negative range reaches one past the positive, so "-9223372036854775808" parses to
        // the minimum.
        if (mag > maxPos + 1)
            return false;
        out = mag == maxPos + 1 ? std::numeric_limits<std::int64_t>::min()
                                : -static_cast<std::int64_t>(mag);
    } else {
        if (mag > maxPos)
            return false;
        out = static_cast<std::int64_t>(mag);
    }
    return true;
}

bool IsHexText(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    return (!s.empty() && s.front() == '$') ||
           (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'));
}

[[noreturn]] void ThrowNotInteger(std::string_view s) {
    throw EConvertError(fmt::format("'{}' is not a valid integer value", s));
}

} // namespace

std::optional<std::int64_t> TryStrToInt64(std::string_view s) {
    std::int64_t v = 0;
    if (!ParseInt64(TrimView(s), v))
        return std::nullopt;
    return v;
}

std::optional<int> TryStrToInt(std::string_view s) {
    std::string_view t = TrimView(s);
    std::int64_t v = 0;
    if (!ParseInt64(t, v))
        return std::nullopt;
    // After leading zeros, at most 8 digits are taken, read as 32 bits: "$FFFFFFFF" gives -1 and
    // "0x000000001" gives 1.
    if (IsHexText(t)) {
        // All 32 bits of a hexadecimal text are the value's bits.
        std::string_view digits = t;
        if (digits.front() == '+' || digits.front() == '-')
            digits.remove_prefix(1);
        digits.remove_prefix(digits.front() == '$' ? 1 : 2);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        if (digits.size() > 8)
            return std::nullopt;
        return static_cast<int>(static_cast<std::uint32_t>(v));
    }
    // Decimal values outside int are refused rather than cut.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

int StrToInt(std::string_view s) {
    // Throws only when TryStrToInt gives nothing; the message quotes the untrimmed text.
    auto v = TryStrToInt(s);
    if (!v)
        ThrowNotInteger(s);
    return *v;
}

int StrToIntDef(std::string_view s, int def) {
    return TryStrToInt(s).value_or(def);
}

std::int64_t StrToInt64(std::string_view s) {
    auto v = TryStrToInt64(s);
    if (!v)
        ThrowNotInteger(s);
    return *v;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
    return TryStrToInt64(s).value_or(def);
}

std::optional<int> LeadingInt(std::string_view s) {
    s = TrimView(s);
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t v = 0;
    std::size_t i = 0;
    // Only leading decimal digits count: "12abc" gives 12 and "abc" nothing; no hexadecimal prefix
    // is read.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Stops long digit runs before 64 bits overflow; INT_MAX + 1 is let through so
        // "-2147483648" fits.
        if (v > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (i == 0)
        return std::nullopt;
    if (neg)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> TryStrToFloat(std::string_view s) {
    // A copy, since separators are replaced in place.
    std::string t(TrimView(s));
    if (t.empty())
        return std::nullopt;
    const char dec = DecimalSeparator();
    if (dec != '.') {
        // The locale's separator stands for the point; a text holding both
        // is not a number.
        if (t.find('.') != std::string::npos && t.find(dec) != std::string::npos)
            return std::nullopt;
        // With ',' as the separator, "1,5" and "1.5" both become 1.5.
        for (char& c : t)
            if (c == dec)
                c = '.';
    }
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars takes no '+', so one leading '+' is skipped here; "+-1" is refused.
    if (*b == '+') {
        ++b;
        if (b == e || *b == '-')
            return std::nullopt;
    }
    // Only plain decimal forms: no hexadecimal, infinity or NaN spellings.
    for (const char* p = b; p != e; ++p) {
        char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    }
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
    // A result out of range such as "1e999", or trailing text, is refused.
    if (ec != std::errc() || p != e || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double StrToFloat(std::string_view s) {
    auto v = TryStrToFloat(s);
    if (!v)
        throw EConvertError(fmt::format("'{}' is not a valid floating point value", s));
    return *v;
}

double StrToFloatDef(std::string_view s, double def) {
    return TryStrToFloat(s).value_or(def);
}

// Reads the number at the start of a displayed text, with '.' or ',' as the point, ignoring what
// follows: "12,5 kN" gives 12.5.
std::optional<double> ShownNumber(std::string_view s) {
    auto digit = [&s](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    auto separator = [&s](std::size_t i) { return i < s.size() && (s[i] == '.' || s[i] == ','); };
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            number += '-';
        ++i;
    }
    bool digits = false;
    for (; digit(i); ++i, digits = true)
        number += s[i];
    if (separator(i)) {
        number += '.';
        for (++i; digit(i); ++i, digits = true)
            number += s[i];
    }
    if (!digits)
        return std::nullopt;
    // An exponent is taken only when digits follow it: "3e" gives 3 and "2e-3" gives 0.002.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t at = i + 1;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        if (digit(at)) {
            number += 'e';
            number.append(s.substr(i + 1, at - i - 1));
            for (i = at; digit(i); ++i)
                number += s[i];
        }
    }
    // "1.2.3" or "1,234.5": which part is the number is not to be told.
    if (separator(i) && digit(i + 1))
        return std::nullopt;
    double v = 0;
    const char* b = number.data();
    const char* e = b + number.size();
    auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
    if (ec != std::errc() || p != e || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string IntToStr(std::int64_t v) {
    return fmt::format("{}", v);
}

std::string FloatToStr(double v) {
    // NaN and infinities give fixed texts that TryStrToFloat does not read back.
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    // fmt's "{}" writes the shortest text that reads back to the same double; the point then
    // becomes the locale's separator.
    std::string s = fmt::format("{}", v);
    const char dec = DecimalSeparator();
    if (dec != '.')
        for (char& c : s)
            if (c == '.')
                c = dec;
    return s;
}

std::string IntToHex(std::uint64_t v, int digits) {
    // The width is clamped to 0..16 and padded with zeros: IntToHex(255, 4) gives "00FF", and a
    // width of 0 gives "FF".
    if (digits < 0)
        digits = 0;
    if (digits > 16)
        digits = 16;
    return fmt::format("{:0{}X}", v, digits);
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

std::string TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return std::string(s);
}

std::string TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiUpper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiLower(c);
    return r;
}

int CompareText(std::string_view a, std::string_view b) {
    // Compares byte by byte after ASCII upper-casing; when one text is a prefix of the other, the
    // shorter sorts first.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
        unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    // Sizes are compared first, so texts of unequal length skip the loop.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view s) {
    // The size check keeps substr within s.
    return s.size() >= prefix.size() && SameText(prefix, s.substr(0, prefix.size()));
}
