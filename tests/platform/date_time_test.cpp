/*
 * Checks the day-count date values and their formatting. A date value counts days from 1899-12-30,
 * with the time of day as the fraction. The encode and decode functions are checked both ways, and
 * invalid parts must be refused by the Try form and raise EConvertError from the plain form.
 * FormatDateTime is run with set short-date formats and separators. A locale date format is
 * converted into that pattern style, and the list separator depends on the decimal one.
 */
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/LocaleInternal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DateCase {
    int y, m, d;
    double value;
};

TEST(DateTime, EncodeDateCountsDaysFrom18991230) {
    // Each row is both encoded and decoded. 1900 counts as a common year: Jan 1 is 2, Feb 1 is
    // 2+31=33, and Mar 1 is 33+28=61. Days before the epoch are negative.
    const DateCase cases[] = {
        {1899, 12, 30, 0},       {1899, 12, 31, 1},    {1900, 1, 1, 2},       {1900, 3, 1, 61},
        {2000, 1, 1, 36526},     {2000, 2, 29, 36585}, {2026, 12, 12, 46368}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {1899, 12, 29, -1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << '-' << c.m << '-' << c.d;
        int y = 0, m = 0, d = 0;
        ASSERT_TRUE(DecodeDate(c.value, y, m, d));
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateTime, InvalidPartsAreReported) {
    // These cover Feb 29 in a common year and in a century year that is not a leap year, a 31st in
    // a 30-day month, month and day out of range, and years outside 1..9999.
    const int dates[][3] = {{2023, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                            {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& d : dates) {
        // The value is preset so that a failing Try form cannot hide behind a 0 that happens to
        // match.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v)) << d[0] << '-' << d[1] << '-' << d[2];
        EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError);
    }
    const int times[][4] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times) {
        TDateTime v = 0;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], v));
        EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
    }
    int y = 1, m = 1, d = 1;
    // A NaN is refused and zeroes the outputs (y becomes 0). 1e12 days is past year 9999.
    EXPECT_FALSE(DecodeDate(NAN, y, m, d));
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(DecodeDate(1e12, y, m, d));
}

TEST(DateTime, TimeOfDayIsTheFraction) {
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    const TDateTime v = EncodeDate(2026, 12, 12) + EncodeTime(23, 59, 59, 999);
    int h, n, s, z;
    ASSERT_TRUE(DecodeTime(v, h, n, s, z));
    // The four parts are packed into one number so that one comparison checks all of them:
    // 23:59:59.999 becomes 235959999.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
    // A negative value: the day counts toward zero, the time forward.
    int y, m, d;
    // -1.25 is day -1, 1899-12-29, and its fraction 0.25 gives 06:00 and not 18:00.
    ASSERT_TRUE(DecodeDate(-1.25, y, m, d));
    ASSERT_TRUE(DecodeTime(-1.25, h, n, s, z));
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
}

struct PatternCase {
    const char* pattern;
    char separator;
    const char* text;
};

TEST(DateTime, FormatPatterns) {
    SetShortDateFormatOverride("yyyy/mm/dd");
    const TDateTime v = EncodeDate(2026, 3, 4) + EncodeTime(7, 8, 9, 45);
    // ddddd expands to the short date format, and each '/' in the output is replaced by the date
    // separator. Quoted text is copied literally, the letters are case-insensitive, and an
    // unclosed quote runs to the end.
    const PatternCase cases[] = {
        {"ddddd hh:nn:ss", '/', "2026/03/04 07:08:09"},
        {"ddddd hh:nn", '-', "2026-03-04 07:08"},
        {"hh:nn", '/', "07:08"},
        {"\"ddddd hh:nn\"", '/', "ddddd hh:nn"}, // quoted text is literal
        {"'\"'ddddd hh:nn'\"'", '/', "\"2026/03/04 07:08\""},
        {"yy/mm/dd", '.', "26.03.04"},
        {"yyyymmdd_hhnnss", '/', "20260304_070809"},
        {"d/m/yyyy h:n:s.zzz", '/', "4/3/2026 7:8:9.045"},
        {"YYYY/MM/DD", '/', "2026/03/04"},
        {"[x]", '/', "[x]"},
        {"'open", '/', "open"},
    };
    for (const auto& c : cases) {
        SetDateSeparator(c.separator);
        EXPECT_EQ(FormatDateTime(c.pattern, v), c.text) << c.pattern;
    }
    SetShortDateFormatOverride("dd/mm/yyyy");
    SetDateSeparator('/');
    EXPECT_EQ(FormatDateTime("ddddd", v), "04/03/2026");
    // A NaN value formats as an empty string.
    EXPECT_EQ(FormatDateTime("ddddd", NAN), "");
    SetShortDateFormatOverride("");
}

TEST(DateTime, NowIsToday) {
    const TDateTime a = Now();
    EXPECT_LE(Date(), a);
    EXPECT_LT(a - Date(), 1.0 + 1e-6);
    int y, m, d;
    ASSERT_TRUE(DecodeDate(a, y, m, d));
    // Only a lower bound on the year can be checked against the clock.
    EXPECT_GE(y, 2020);
}

struct LocaleDateCase {
    const char* c;
    bool ok;
    const char* format;
    char sep;
};

TEST(Locale, DateFormatFromTheEnvironment) {
    // A strftime-style format maps to the pattern with its single separator taken out. Names,
    // non-ASCII text, mixed separators and formats with no separator are refused.
    const LocaleDateCase cases[] = {
        {"%Y-%m-%d", true, "yyyy/mm/dd", '-'},
        {"%d.%m.%Y", true, "dd/mm/yyyy", '.'},
        {"%d/%m/%y", true, "dd/mm/yy", '/'},
        {"%Y\xE5\xB9\xB4%m", false, "", 0},
        {"%A %d %B", false, "", 0},
        {"%d-%m/%Y", false, "", 0},
        {"%Y%m%d", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string out;
        char sep = 0;
        EXPECT_EQ(ConvertLocaleDateFormat(c.c, out, sep), c.ok) << c.c;
        if (c.ok) {
            EXPECT_EQ(out, c.format);
            EXPECT_EQ(sep, c.sep);
        }
    }
}

TEST(Locale, ListSeparatorRule) {
    // The list separator is ';' when the decimal separator is ',', and ',' otherwise, so the two
    // never clash.
    SetDecimalSeparatorOverride('.');
    EXPECT_EQ(ListSeparator(), ',');
    SetDecimalSeparatorOverride(',');
    EXPECT_EQ(ListSeparator(), ';');
    SetDecimalSeparatorOverride(0);
    EXPECT_NE(ListSeparator(), DecimalSeparator());
    SetShortDateFormatOverride("");
    EXPECT_FALSE(ShortDateFormat().empty());
}

} // namespace
