// Reading rules of the language and message files and the plain helpers.
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// The part before the first underscore is the section; a name without one is used whole, and a
// leading underscore gives an empty section.
TEST(LanguageFile, SectionNameIsTheTextBeforeTheFirstUnderscore) {
    EXPECT_EQ(TLanguage::SectionName("CNume_1"), "CNume");
    EXPECT_EQ(TLanguage::SectionName("CProg_2_3"), "CProg");
    EXPECT_EQ(TLanguage::SectionName("Main"), "Main");
    EXPECT_EQ(TLanguage::SectionName("_x"), "");
}

// A header counts only when it is the whole line: " [Blank]" and "[Blank] " are not headers.
// Matching ignores case and the first of "[cnume]" and "[CNUME]" wins.
TEST(LanguageFile, HeaderIsTheWholeLineWithoutRegardToCase) {
    TempDir dir;
    const std::string file = dir.Write("Language.gls", " [Blank]\r\nKey=before\r\n"
                                                       "[cnume]\r\nKey=lower\r\n"
                                                       "[CNUME]\r\nKey=second\r\n"
                                                       "[Blank] \r\nKey=after\r\n");
    TLanguage lang(file);
    EXPECT_EQ(lang.GetText("CNume", "Key", "d"), "lower"); // first header wins
    EXPECT_EQ(lang.GetText("Blank", "Key", "d"), "d");     // blanks make no header
    // ReadSection empties the list first, so "stale" goes; it returns the number of lines read,
    // and a missing section gives 0 and an empty list.
    TStringList out;
    out.Add("stale");
    EXPECT_EQ(lang.ReadSection("CNume", &out), 1);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0], "Key=lower");
    EXPECT_EQ(lang.ReadSection("Missing", &out), 0);
    EXPECT_EQ(out.Count(), 0);
}

// GetText takes the first line that starts with the key, skips one character and returns the rest:
// "SizeX=9" skips 'X' and gives "=9", "Size 14" skips the space and gives "14".
TEST(LanguageFile, GetTextFollowsThePrefixRule) {
    TempDir dir;
    const std::string file = dir.Write("Language.gls", "[Font]\nSizeX=9\nSize=\n"
                                                       "[Other]\nSize 14\nName=Courier\n"
                                                       "[Third]\nSize=\n"
                                                       "[Fourth]\nSize 14\n[Next]\nname=x\n");
    TLanguage lang(file);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Font", "Size", "=9"},       // the first line that starts with the key
        {"Third", "Size", "12"},      // empty value -> default
        {"Fourth", "Size", "14"},     // the character after the key is skipped unseen
        {"Other", "Name", "Courier"}, //
        {"Next", "Name", "12"},       // key compared with regard to case
        {"Nowhere", "Size", "12"},    // missing section
        {"Fourth", "Name", "12"},     // the section ends at the next "["
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang.GetText(c.section, c.key, "12"), c.expected) << c.section << "/" << c.key;
}

// A missing file keeps the defaults Arial, 12 and charset 0; a non-numeric size falls back to 12,
// and charset 300 keeps its low byte, 44.
TEST(LanguageFile, FontDefaultsAndFallbacks) {
    TempDir dir;
    TLanguage missing(dir / "none.gls");
    EXPECT_EQ(missing.fontName, "Arial");
    EXPECT_EQ(missing.fontSize, 12);
    EXPECT_EQ(missing.charset, 0);
    EXPECT_TRUE(missing.Lines().empty());

    TLanguage odd(dir.Write("odd.gls", "[Font]\nName=Courier New\nSize=big\nCharset=300\n"));
    EXPECT_EQ(odd.fontName, "Courier New");
    EXPECT_EQ(odd.fontSize, 12);
    EXPECT_EQ(odd.charset, 300 & 0xFF); // kept in 8 bits
}

// Only the first '=' splits, so later ones stay in the value; a line without '=' gives false.
TEST(LanguageFile, SplitNameValueAtTheFirstEquals) {
    std::string name, value;
    EXPECT_TRUE(TLanguage::SplitNameValue("Label1=a=b", name, value));
    EXPECT_EQ(name, "Label1");
    EXPECT_EQ(value, "a=b");
    EXPECT_FALSE(TLanguage::SplitNameValue("no equals here", name, value));
}

// These checks read the shipped Language.gls and Message.gls, so they fail when an entry is
// removed or a conversion is changed by hand.
TEST(LanguageFile, ShippedFilesHaveTheRequiredEntries) {
    // The build copies the shipped files beside the test program.
    const std::string dataDir = ExeDir();
    TLanguage lang(dataDir + "Language.gls");
    for (const char* key : {"WOH_TRANSMIT", "WOH_REGIST", "WOH_CLEAR"})
        EXPECT_NE(lang.GetText("DBase", key, ""), "") << key;
    EXPECT_EQ(lang.GetText("ASele", "Caption", ""), "Number selection");
    EXPECT_EQ(lang.GetText("AWait", "Caption", ""), "During processing...");

    TMsge msge(dataDir + "Message.gls");
    ASSERT_GE(msge.Count(), 156);
    // Every number with an integer in its text has exactly one conversion.
    const std::set<int> formatted = {38,  88,  91,  105, 106, 107, 108, 109, 110, 113,
                                     118, 119, 120, 122, 131, 132, 138, 139, 156, 157};
    // Filling with 7 must change each listed text and put a '7' in it, which holds only if the
    // text has a conversion that FormattedText fills with the integer.
    for (int n : formatted) {
        EXPECT_NE(msge.FormattedText(n, 7), msge.Text(n)) << n;
        EXPECT_NE(msge.FormattedText(n, 7).find('7'), std::string::npos) << n;
    }
    // Message 132 names the files that hold what it counts.
    EXPECT_NE(msge.Text(132).find(TDBase::kUnconfirmedResults), std::string::npos);
    EXPECT_NE(msge.Text(132).find(TDBase::kUnconfirmedWaves), std::string::npos);
    // Texts that the windows fill in with several values.
    const std::map<int, std::string> several = {
        {112, "s"},  {114, "s"},   {115, "dd"}, {116, "dddd"}, {117, "s"},
        {127, "ss"}, {128, "sss"}, {129, "ss"}, {130, "ss"},   {133, "ss"}};
    // IsFormatOf checks the kinds of conversions in order: "dd" means two integers, "ss" two
    // strings.
    for (const auto& [n, kinds] : several)
        EXPECT_TRUE(IsFormatOf(msge.Text(n), kinds)) << n;
    // The plain texts hold no conversion that could be mistaken for one.
    for (int n = 0; n < msge.Count(); ++n) {
        if (formatted.count(n) || several.count(n))
            continue;
        EXPECT_EQ(msge.Text(n).find('%'), std::string::npos) << n;
        EXPECT_FALSE(msge.Text(n).empty()) << n;
        EXPECT_FALSE(msge.Caption(n).empty()) << n;
    }
}

// Each of the three ErrorCode.gls sections needs a "default" text and at least five keys, and
// every key other than "default" must be an integer.
TEST(LanguageFile, ShippedAlarmTextsAndWaveChannels) {
    const std::string dir = ExeDir();
    TIniFile codes(dir + "ErrorCode.gls");
    for (const char* section : {"Application", "MR-J3Alarm", "Driver"}) {
        EXPECT_NE(codes.ReadString(section, "default", ""), "") << section;
        EXPECT_GE(codes.ReadSection(section).size(), 5u) << section;
        for (const std::string& key : codes.ReadSection(section)) {
            if (key != "default") {
                EXPECT_TRUE(TryStrToInt(key).has_value()) << section << " " << key;
            }
        }
    }

    TStringList channels;
    ASSERT_TRUE(channels.LoadFromFile(dir + "WaveSelect.gls"));
    int entries = 0;
    // WaveSelect.gls lines shorter than 10 characters or starting with ';' are skipped; each other
    // line has four comma items: a code 0..65535, a scale 0..3 and a non-empty name.
    for (const std::string& line : channels) {
        if (line.size() < 10 || line[0] == ';')
            continue;
        const auto items = SplitCommaText(line);
        ASSERT_EQ(items.size(), 4u) << line;
        const int code = StrToIntDef(items[1], -1);
        const int scale = StrToIntDef(items[2], -1);
        EXPECT_TRUE(code >= 0 && code <= 65535) << line;
        EXPECT_TRUE(scale >= 0 && scale <= 3) << line;
        EXPECT_FALSE(items[3].empty()) << line;
        ++entries;
    }
    EXPECT_GE(entries, 4);
}

// Each line is one message, numbered from 0 and split into caption and text; the two characters
// backslash and n in the file become a line feed.
TEST(MessageFile, LinesBecomeCaptionsAndTextsWithLineFeeds) {
    TempDir dir;
    const std::string file = dir.Write("Message.gls", "Zero,\"entry zero\"\r\n"
                                                      "Warning,\"first\\nsecond\"\r\n"
                                                      "\"Two words\",\"Spindle %d failed\"\r\n"
                                                      "Bad,\"%s is %d\"\r\n"
                                                      "Only\r\n");
    TMsge m(file);
    ASSERT_EQ(m.Count(), 5);
    EXPECT_EQ(m.Text(1), "first\nsecond");
    EXPECT_EQ(m.Caption(2), "Two words");
    EXPECT_EQ(m.FormattedText(2, 12), "Spindle 12 failed");
    // FormattedText fills only a text with exactly one integer conversion; "%s is %d" has two, so
    // it comes back unchanged.
    EXPECT_EQ(m.FormattedText(3, 12), "%s is %d"); // not one integer: shown plain
    EXPECT_EQ(m.Caption(4), "Only");
    EXPECT_EQ(m.Text(4), "");
    // A number outside the table shows entry 0.
    EXPECT_EQ(m.Text(5), "entry zero");
    // Negative numbers and numbers past Count both fall back to entry 0, for the caption as well
    // as the text.
    EXPECT_EQ(m.Text(-1), "entry zero");
    EXPECT_EQ(m.Caption(500), "Zero");
}

// Two texts (a path and a reason) fill a text that takes them, in order and
// as they are; one that does not take both has them on lines of their own.
TEST(MessageFile, TwoTextsFillTheirConversionsOrFollowOnLinesOfTheirOwn) {
    // The inserted texts hold "%d" and "%s" of their own; the results show that they are not
    // expanded a second time.
    TempDir dir;
    const std::string file = dir.Write("Message.gls", "Zero,\"entry zero\"\r\n"
                                                      "Warning,\"In %s: %s.\"\r\n"
                                                      "Warning,\"Only %s here\"\r\n"
                                                      "Warning,\"Spindle %d failed\"\r\n"
                                                      "Warning,\"Plain\"\r\n");
    TMsge m(file);
    ASSERT_EQ(m.Count(), 5);
    const struct {
        int n;
        const char* expected;
    } cases[] = {
        {1, "In /a/100%d: gone%s."},
        {2, "Only %s here\n/a/100%d\ngone%s"},
        {3, "Spindle %d failed\n/a/100%d\ngone%s"},
        {4, "Plain\n/a/100%d\ngone%s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.FormattedText(c.n, "/a/100%d", "gone%s"), c.expected) << c.n;
}

// A one-line file gives an empty table, as does a missing file; each text is then "Message"
// followed by the number asked for.
TEST(MessageFile, SingleLineOrMissingFileGivesAnEmptyTable) {
    TempDir dir;
    TMsge single(dir.Write("one.gls", "Caption,Text\r\n"));
    EXPECT_EQ(single.Count(), 0);
    EXPECT_EQ(single.Text(6), "Message 6");
    TMsge none(dir / "missing.gls");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Text(0), "Message 0");
}

// Item splits on commas and on blanks, trims spaces and keeps commas inside quotes, where a
// doubled quote stands for one; empty items between commas count, and an index below 0 or past the
// end gives "".
TEST(Utils, ItemSplitsCommaTextAndIsEmptyPastTheEnd) {
    TUtils u;
    struct Case {
        const char* text;
        int index;
        const char* expected;
    } cases[] = {
        {"a,b,c", 1, "b"},
        {"a,b,c", 3, ""},
        {"a,b,c", -1, ""},
        {"  a , b", 1, "b"},
        {"\"x, y\",z", 0, "x, y"},
        {"two words", 1, "words"},
        {"a,,b", 1, ""},
        {"a,,b", 2, "b"},
        {"a,", 1, ""},
        {"\"say \"\"hi\"\"\"", 0, "say \"hi\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u.Item(c.text, c.index), c.expected) << c.text;
}

// CopyFixedText copies at most n characters, returns the count and sets exactly n + 1 bytes: a
// shorter source is padded with zeros, so "ab" with n = 5 fills six bytes.
TEST(Utils, FixedFieldCopies) {
    TUtils u;
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(u.CopyFixedText(buf, "abcdefgh", 5), 5);
    EXPECT_EQ(std::string(buf), "abcde");
    EXPECT_EQ(buf[5], '\0');
    EXPECT_EQ(buf[6], 'x'); // n + 1 bytes are set, no more
    EXPECT_EQ(u.CopyFixedText(buf, "ab", 5), 2);
    EXPECT_EQ(std::memcmp(buf, "ab\0\0\0\0", 6), 0);

    // CopyToField copies the smaller of the source and field lengths, adds no terminator when the
    // field is full and pads the rest with zeros: "ab" into six bytes leaves four zeros.
    unsigned char field[6];
    std::memset(field, 0xAA, sizeof field);
    u.CopyToField(field, "abcdefgh", 8, 4);
    EXPECT_EQ(std::memcmp(field, "abcd", 4), 0);
    EXPECT_EQ(field[4], 0xAA);
    u.CopyToField(field, "ab", 2, 6);
    EXPECT_EQ(std::memcmp(field, "ab\0\0\0\0", 6), 0);
}

} // namespace
