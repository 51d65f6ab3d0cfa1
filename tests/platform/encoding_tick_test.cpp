/*
 * Checks text decoding and the millisecond tick helpers. DecodeText keeps valid UTF-8, drops a
 * byte-order mark and otherwise maps each byte as Windows-1252. Utf8ToWindows1252 reverses that
 * mapping and refuses characters that have no byte. Utf8Prefix trims to whole characters. The tick
 * helpers compare 32-bit counts across their wrap, and the local time fields are checked for
 * range.
 */
#include "platform/Encoding.h"
#include "platform/Tick.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct DecodeCase {
    const char* in;
    const char* out;
};

TEST(Encoding, Utf8KeptElseWindows1252) {
    // Input that fails UTF-8 validation is decoded byte by byte, as the trailing comments mark for
    // each row.
    const DecodeCase cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // UTF-8 stays
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"\xEF\xBB\xBF[Font]", "[Font]"},                                 // byte-order mark dropped
        {"caf\xE9", "caf\xC3\xA9"},                                       // Latin-1 letter
        {"\x80 5", "\xE2\x82\xAC 5"},                                     // euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},                       // curly quotes
        {"\x81", "\xC2\x81"},                                             // undefined: kept as C1
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                 // overlong: not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                 // surrogate: not UTF-8
        {"\xC3", "\xC3\x83"},                                             // cut sequence
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}, // past U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.in), c.out) << c.in;
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xF8\x88\x80\x80\x80"));
}

TEST(Encoding, Windows1252BytesComeBackFromTheirUtf8) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    // All 256 byte values must survive the round trip, including the undefined ones kept as C1
    // characters.
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(every)), every);
    EXPECT_EQ(Utf8ToWindows1252("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
    EXPECT_EQ(Utf8ToWindows1252("\xE6\x97\xA5"), std::nullopt); // no such byte
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x80"), std::nullopt);     // U+0080: the euro's byte
    EXPECT_EQ(Utf8ToWindows1252("caf\xE9"), std::nullopt);      // not UTF-8
}

TEST(Encoding, Utf8PrefixNeverCutsACharacter) {
    const std::string text = "ab\xC3\xA9\xE2\x82\xAC"; // "ab", e acute (2 bytes), euro (3)
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, ""},           {2, "ab"},         {3, "ab"}, {4, "ab\xC3\xA9"},
        {5, "ab\xC3\xA9"}, {6, "ab\xC3\xA9"}, {7, text}, {100, text}};
    for (const auto& [bytes, kept] : cases)
        EXPECT_EQ(Utf8Prefix(text, bytes), kept) << bytes;
}

TEST(Tick, DifferencesSurviveTheWrap) {
    struct Case {
        std::uint32_t start, now, diff;
    };
    const Case cases[] = {
        {100, 350, 250}, {0xFFFFFFF0u, 0x10, 0x20}, {5, 5, 0}, {0xFFFFFFFFu, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TickDiff(c.start, c.now), c.diff);
}

TEST(Tick, SleepWaitsAtLeastTheTime) {
    const std::uint32_t t0 = GetTickCount();
    SleepMs(30);
    // 29 and not 30, because each of the two reads may be rounded to the millisecond.
    EXPECT_GE(TickDiff(t0, GetTickCount()), 29u); // ms rounding of the two reads
    EXPECT_TRUE(TickElapsed(t0, 29));
    // A tick read just now cannot be 60 seconds old.
    EXPECT_FALSE(TickElapsed(GetTickCount(), 60000));
    // A zero or negative wait must return and not block.
    SleepMs(0);
    SleepMs(-5);
}

TEST(Tick, LocalTimeFieldsAreInRange) {
    const LocalTime t = GetLocalTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
    EXPECT_TRUE(t.msec >= 0 && t.msec <= 999);
}

} // namespace
