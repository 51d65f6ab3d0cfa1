#include "platform/Locale.h"

#include "platform/LocaleInternal.h"

#include <atomic>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace {

// Values read from the environment. Each field keeps its default here when the locale offers
// nothing usable.
struct EnvLocale {
    char decimal = '.';
    std::string shortDate = "yyyy/mm/dd";
    char dateSeparator = '/';
};

// "%d.%m.%Y" -> "dd/mm/yyyy" with separator '.'; false for anything else.
bool ConvertDateFormat(const std::string& in, std::string& out, char& sep) {
    std::string r;
    char s = 0;
    int fields = 0;
    // The output uses '/' for whatever separator the input has, and counts the %-fields, which
    // must reach three.
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            if (++i >= in.size())
                return false;
            switch (in[i]) {
            case 'Y':
                r += "yyyy";
                break;
            case 'y':
                r += "yy";
                break;
            case 'm':
                r += "mm";
                break;
            case 'd':
            case 'e':
                r += "dd";
                break;
            default:
                return false;
            }
            ++fields;
        } else {
            // A separator must be a single punctuation byte: letters, digits, quotes, blanks,
            // control bytes and non-ASCII bytes all reject the whole format.
            if (c == '\'' || c == '"' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                (c >= '0' && c <= '9') || static_cast<unsigned char>(c) <= ' ' ||
                static_cast<unsigned char>(c) >= 0x80)
                return false;
            // Every separator must be the same character, so "%d.%m/%Y" fails.
            if (s != 0 && c != s)
                return false;
            s = c;
            r += '/';
        }
    }
    // A format with no separator ("%d%m%Y") is refused even though it has three fields.
    if (fields != 3 || s == 0)
        return false;
    out = r;
    sep = s;
    return true;
}

const EnvLocale& Env() {
    // Built once, on the first call. Later changes to the environment's locale are not seen.
    static const EnvLocale env = [] {
        EnvLocale e;
        if (locale_t num = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
            const char* radix = nl_langinfo_l(RADIXCHAR, num);
            // Only a one-byte ASCII radix is taken. A multibyte separator leaves '.' in place.
            if (radix && radix[0] != 0 && radix[1] == 0 &&
                static_cast<unsigned char>(radix[0]) < 0x80)
                e.decimal = radix[0];
            freelocale(num);
        }
        if (locale_t tim = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
            const char* dfmt = nl_langinfo_l(D_FMT, tim);
            std::string conv;
            char sep = 0;
            // The C locale's "%m/%d/%y" is no one's real choice; it keeps
            // the default.
            if (dfmt && std::string(dfmt) != "%m/%d/%y" && ConvertDateFormat(dfmt, conv, sep)) {
                e.shortDate = conv;
                e.dateSeparator = sep;
            }
            freelocale(tim);
        }
        return e;
    }();
    return env;
}

// 0 means no override, which is why SetDecimalSeparatorOverride(0) returns to the environment's
// value.
std::atomic<char> g_decimalOverride{0};
std::mutex g_lock;
// Guarded by g_lock because a std::string cannot be read and written at once. An empty value means
// no override.
std::string g_dateOverride;

} // namespace

char DecimalSeparator() {
    char c = g_decimalOverride.load();
    return c != 0 ? c : Env().decimal;
}

char ListSeparator() {
    // With ',' as the decimal separator this gives ';'. With '.' it gives ','.
    return DecimalSeparator() == ',' ? ';' : ',';
}

std::string ShortDateFormat() {
    {
        std::lock_guard lock(g_lock);
        if (!g_dateOverride.empty())
            return g_dateOverride;
    }
    return Env().shortDate;
}

void SetDecimalSeparatorOverride(char c) {
    g_decimalOverride.store(c);
}

void SetShortDateFormatOverride(const std::string& fmt) {
    std::lock_guard lock(g_lock);
    g_dateOverride = fmt;
}

char LocaleDateSeparator() {
    // Reads the environment only and ignores any short-date override.
    return Env().dateSeparator;
}

bool ConvertLocaleDateFormat(const std::string& in, std::string& out, char& sep) {
    return ConvertDateFormat(in, out, sep);
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
    // The environment's collation, made once; null when it cannot be made.
    static const locale_t collate = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(0));
    // strcoll stops at a zero byte, so the texts are copied whole.
    const std::string left(a), right(b);
    if (collate) {
        const int r = strcoll_l(left.c_str(), right.c_str(), collate);
        // The locale's result is returned as it stands. Only the byte fallback below is reduced to
        // -1, 0 or 1.
        if (r != 0)
            return r;
    }
    // Reached when collation is unavailable or calls the texts equal. Comparing the bytes then
    // separates texts such as composed and decomposed forms, so 0 means identical bytes.
    const int r = left.compare(right);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
