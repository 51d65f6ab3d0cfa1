/*
 * Checks the text and number conversions against tables of accepted and refused inputs. Each
 * integer row is run through three entry points, which must agree: the Try form gives an empty
 * optional, the Def form gives its default, and the plain form throws EConvertError. Float parsing
 * follows a decimal separator that the tests set and then clear. ShownNumber reads the number at
 * the start of a display text. The hex padding rule and the case-insensitive text compares are
 * covered as well.
 */
#include "platform/Convert.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// One row of an integer table; an empty value means the text must be refused.
struct IntCase {
    const char* text;
    std::optional<int> value;
};

TEST(Convert, StrToIntAcceptsWholeNumbersOnly) {
    // Hexadecimal, written with $ or 0x, is read as a 32-bit pattern, so $FFFFFFFF gives -1.
    // Decimal is range-checked, so 2147483648 is refused and not wrapped, and 0x100000000 is
    // refused because it needs 33 bits. Spaces around the number are allowed; spaces inside it are
    // not.
    const IntCase cases[] = {
        {"0", 0},
        {"12", 12},
        {"012", 12}, // a key written 012 matches code 12
        {"  -7 ", -7},
        {"+3", 3},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt}, // never wrapped
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$1F", 31},
        {"0x1f", 31},
        {"0XFFFF", 65535},
        {"$FFFFFFFF", -1}, // hexadecimal is a 32-bit pattern
        {"0x100000000", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TryStrToInt(c.text), c.value) << '[' << c.text << ']';
        // -99 stands for refusal here and appears in no row, so a wrong default cannot pass
        // unseen.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.value.value_or(-99)) << c.text;
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value);
        } else {
            EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
        }
    }
}

TEST(Convert, ErrorMessageNamesTheText) {
    try {
        // FAIL is reached only if no exception is thrown.
        StrToInt("12x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
}

TEST(Convert, Int64AndLeadingDigits) {
    // 4294967296 is 2^32, past any 32-bit int. 9223372036854775808 is one above the 64-bit
    // maximum, so the Def form returns -1.
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", -1), -1);
    EXPECT_THROW(StrToInt64("x"), EConvertError);
    // LeadingInt reads only the digits at the start and ignores what follows. It still refuses a
    // value outside int range, such as 3000000000.
    const IntCase lead[] = {{"12abc", 12},      {" -4x", -4},        {"abc", std::nullopt},
                            {"", std::nullopt}, {"-", std::nullopt}, {"3000000000", std::nullopt},
                            {"007", 7}};
    for (const auto& c : lead)
        EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
}

struct FloatCase {
    const char* text;
    char decimal;
    std::optional<double> value;
};

TEST(Convert, StrToFloatUsesTheDecimalSeparator) {
    // With ',' as the separator, '.' is still accepted ("1.25" gives 1.25). With '.', a comma is
    // refused. Thousands grouping, inf, nan, hex and overflowing exponents are always refused.
    const FloatCase cases[] = {
        {"1.25", '.', 1.25},
        {" -0.5 ", '.', -0.5},
        {"1e3", '.', 1000.0},
        {".5", '.', 0.5},
        {"+2", '.', 2.0},
        {"1,25", '.', std::nullopt},
        {"1,25", ',', 1.25},
        {"1.25", ',', 1.25},
        {"1.000,5", ',', std::nullopt},
        {"abc", '.', std::nullopt},
        {"", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
        {"1e999", '.', std::nullopt},
        {"+-1", '.', std::nullopt},
    };
    for (const auto& c : cases) {
        // The override replaces the locale's separator for each row.
        SetDecimalSeparatorOverride(c.decimal);
        EXPECT_EQ(TryStrToFloat(c.text), c.value) << c.text << " with " << c.decimal;
        EXPECT_EQ(StrToFloatDef(c.text, -1.0), c.value.value_or(-1.0));
        if (!c.value) {
            EXPECT_THROW(StrToFloat(c.text), EConvertError);
        }
    }
    // 0 ends the override so later tests see the locale's separator.
    SetDecimalSeparatorOverride(0);
}

TEST(Convert, ShownNumberIsTheNumberATextBeginsWith) {
    // Units after the number are ignored and either separator counts. An exponent must follow the
    // digits directly, so "7 e3" gives 7 and "7em" gives 7. "0x10" stops after its leading 0.
    // Mixing both separators, as in "1,234.5", is refused.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"-0.75 mm", -0.75},
        {"12.50 kN", 12.5},
        {"  12.50kN ", 12.5},
        {"12,50 kN", 12.5},
        {"+3", 3.0},
        {"5.", 5.0},
        {".5 mm/s", 0.5},
        {"-,5", -0.5},
        {"1.25e+01 kN", 12.5},
        {"2E3", 2000.0},
        {"7 e3", 7.0},
        {"7em", 7.0},
        {"12.5.", 12.5},
        {"0x10", 0.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"kN 5", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"- 5", std::nullopt},
        {"+-1", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,234.5 kN", std::nullopt},
    };
    // Either separator, whatever the locale's.
    for (char decimal : {'.', ','}) {
        SetDecimalSeparatorOverride(decimal);
        for (const auto& c : cases)
            EXPECT_EQ(ShownNumber(c.text), c.value) << c.text << " with " << decimal;
    }
    SetDecimalSeparatorOverride(0);
}

TEST(Convert, NumbersToText) {
    // FloatToStr writes the current separator and no trailing zeros. The round trip with ',' must
    // give back 1/3 exactly.
    SetDecimalSeparatorOverride('.');
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    EXPECT_EQ(FloatToStr(-2.5), "-2.5");
    EXPECT_EQ(FloatToStr(3), "3");
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
    EXPECT_EQ(FloatToStr(-INFINITY), "-INF");
    SetDecimalSeparatorOverride(',');
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(1.0 / 3)), 1.0 / 3);
    SetDecimalSeparatorOverride(0);
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToHex(0x16, 4), "0016");
    // IntToHex pads to at least the given digit count and never cuts: 0xABCDE with 2 still gives
    // five digits.
    EXPECT_EQ(IntToHex(0xABCDE, 2), "ABCDE");
}

TEST(Convert, TextHelpers) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // Only ASCII letters change case; the multi-byte letter passes through as it is.
    EXPECT_EQ(UpperCase("abc\xC3\xA9z"), "ABC\xC3\xA9Z");
    EXPECT_EQ(LowerCase("ABC"), "abc");
    EXPECT_TRUE(SameText("Communication", "COMMUNICATION"));
    // SameText ignores case but not spaces.
    EXPECT_FALSE(SameText("Mode", "Mode "));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_TRUE(StartsText("cell", "CellString,1"));
}

} // namespace
