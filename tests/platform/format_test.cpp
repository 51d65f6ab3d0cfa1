/*
 * Checks the printf-style helpers. IsFormatOf decides whether a format text holds exactly the
 * conversions listed in a kinds string, in that order: f for floating, d for integer and s for
 * string. FormatOr and ValidFormatOr fall back to a default format when a format read from
 * elsewhere fails that check. Format is checked on widths, zero padding and hex output.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* fmt;
    const char* kinds;
    bool ok;
};

TEST(FormatCheck, ExactlyTheExpectedConversions) {
    // Two-digit widths and precisions pass (%10.3e), but three digits (%100d, %1.100f) fail. So do
    // *, positional %1$ and the h or L modifiers. l passes with f and d but not with s, and %% is
    // literal text that needs no kind.
    const FormatCase cases[] = {
        {"%1.2f", "f", true},
        {"%f", "f", true},
        {"%10.3e", "f", true},
        {"%-8.1G", "f", true},
        {"%lf", "f", true},
        {"%.0f N", "f", true},
        {"100%% %5.1f", "f", true},
        {"%d", "d", true},
        {"%3.3d", "d", true},
        {"%02X", "d", true},
        {"Step %d failed", "d", true},
        {"%ld", "d", true},
        {"%s.gls", "s", true},
        {"%s_%02d", "sd", true},
        {"plain", "", true},
        {"50%%", "", true},
        {"%s", "f", false}, // a hand-edited string conversion
        {"%n", "f", false},
        {"%n", "d", false},
        {"%d", "f", false},
        {"%f", "d", false},
        {"%f%f", "f", false},
        {"plain", "f", false},
        {"%", "f", false},
        {"abc %", "d", false},
        {"%*d", "d", false},
        {"%.*f", "f", false},
        {"%100d", "d", false},
        {"%1.100f", "f", false},
        {"%Lf", "d", false},
        {"%hf", "f", false},
        {"%ls", "s", false},
        {"%p", "d", false},
        {"%c", "d", false},
        {"%1$d", "d", false},
        {"%d %s", "ds", true},
        {"%s %d", "ds", false},
        {"%%d", "d", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFormatOf(c.fmt, c.kinds), c.ok) << c.fmt << " as " << c.kinds;
}

TEST(FormatCheck, FileFormatOrDefault) {
    EXPECT_EQ(FormatOr("%1.3f", "%1.2f", 2.0), "2.000");
    // A read format of the wrong kind, one with %n, or an empty one gives way to the default
    // format.
    EXPECT_EQ(FormatOr("%s", "%1.2f", 2.0), "2.00");
    EXPECT_EQ(FormatOr("%n", "%1.2f", 2.0), "2.00");
    EXPECT_EQ(FormatOr("", "%1.2f", 2.0), "2.00");
    // A message text with one integer, else shown plain.
    EXPECT_EQ(FormatOr("Spindle %d failed", "Spindle %d failed", 7), "Spindle 7 failed");
    // When neither format fits an integer, the text comes back unformatted, so %% stays doubled in
    // the next case.
    EXPECT_EQ(FormatOr("Spindle %s failed", "Spindle %s failed", 7), "Spindle %s failed");
    EXPECT_EQ(FormatOr("No %%d here", "No %%d here", 7), "No %%d here");
    EXPECT_EQ(FormatOr("%s.ggi", "x", "abc"), "abc.ggi");
    EXPECT_EQ(ValidFormatOr("%d kg", "f", "%1.2f"), "%1.2f");
    EXPECT_EQ(ValidFormatOr("%1.1f kg", "f", "%1.2f"), "%1.1f kg");
}

TEST(FormatCheck, PrintfStyleFormatting) {
    EXPECT_EQ(Format("%3.3d", 5), "005");
    EXPECT_EQ(Format("%02d/%02d %02d:%02d\t%s", 1, 2, 3, 4, "t"), "01/02 03:04\tt");
    EXPECT_EQ(Format("AL.%2.2X", 0x1f), "AL.1F");
    // 1.005 is stored slightly below itself as a double, so rounding to two places gives 1.00.
    EXPECT_EQ(Format("%1.2f", 1.005), "1.00");
    EXPECT_EQ(Format("%s\\WAV_%s_%02d_%05d.csv", "d", "x", 3, 12), "d\\WAV_x_03_00012.csv");
}

} // namespace
