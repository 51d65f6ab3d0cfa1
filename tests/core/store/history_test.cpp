/*
 * AppendOperationHistory adds one CRLF-ended line of four quoted fields (date, caption, spindle
 * text, operation text) to OperationHistory.txt in the given folder, keeps only the newest 500
 * lines, and saves by writing a new file and renaming it over the old name. The operation text
 * comes from the [DBase] section of Language.gls in that folder, with the key itself as fallback.
 * Separate tests cover the fixed-width field helpers and the text line loader and atomic saver.
 */
#include "core/store/DBaseHistory.h"
#include "core/store/DBaseTextFiles.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace {

// Reads the history back through the same line loader.
std::vector<std::string> Lines(const TempDir& dir) {
    std::vector<std::string> lines;
    LoadTextLines(OperationHistoryPath(dir.Dir()), lines);
    return lines;
}

void WriteHistory(const TempDir& dir, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += fmt::format("\"2026/01/01 00:00:00\",\"old\",\"01\",\"line {}\"\r\n", i);
    dir.Write("OperationHistory.txt", text);
}

} // namespace

TEST(OperationHistory, FirstCallCreatesFileWithOneLine) {
    TempDir dir;
    // The last argument is the date text; without it the current time is used, as the next test
    // shows.
    AppendOperationHistory(dir.Dir(), "Tool", 3, "WOH_TRANSMIT", "2026/12/12 10:20:30");
    EXPECT_EQ(dir.Read("OperationHistory.txt"),
              "\"2026/12/12 10:20:30\",\"Tool\",\"03\",\"WOH_TRANSMIT\"\r\n");
}

TEST(OperationHistory, DateOfNowHasDateAndTime) {
    TempDir dir;
    AppendOperationHistory(dir.Dir(), "Tool", 1, "WOH_TRANSMIT");
    auto lines = Lines(dir);
    ASSERT_EQ(lines.size(), 1u);
    auto fields = SplitCommaText(lines[0]);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_TRUE(std::regex_match(fields[0], std::regex(R"(.*\d \d\d:\d\d:\d\d)"))) << fields[0];
}

TEST(OperationHistory, KeepsAtMost500Lines) {
    struct Case {
        int before;
        std::size_t firstKept;
    };
    for (Case c : {Case{499, 0}, Case{500, 1}, Case{520, 21}}) {
        TempDir dir;
        WriteHistory(dir, c.before);
        AppendOperationHistory(dir.Dir(), "Backup", 2, "WOH_TRANSMIT", "D");
        auto lines = Lines(dir);
        ASSERT_EQ(lines.size(), 500u) << c.before;
        EXPECT_EQ(CommaItem(lines.front(), 3), fmt::format("line {}", c.firstKept));
        EXPECT_EQ(lines.back(), "\"D\",\"Backup\",\"02\",\"WOH_TRANSMIT\"");
    }
}

TEST(OperationHistory, SpindleText) {
    struct Case {
        int spindle;
        const char* text;
    };
    // Spindle 0 shows as --, others are zero-padded to two digits, and three-digit numbers stay
    // whole.
    for (Case c : {Case{0, "--"}, Case{7, "07"}, Case{32, "32"}, Case{255, "255"}})
        EXPECT_EQ(HistorySpindleText(c.spindle), c.text);
}

// Only the [DBase] section counts; a key missing there or with an empty value is written as the
// key itself.
TEST(OperationHistory, OperationTextFromLanguageFileOrKey) {
    TempDir dir;
    dir.Write("Language.gls", "[Main]\r\nWOH_CLEAR=wrong section\r\n[DBase]\r\n"
                              "WOH_TRANSMIT=Transmit\r\nWOH_REGIST=\r\n");
    AppendOperationHistory(dir.Dir(), "W", 1, "WOH_TRANSMIT", "D");
    AppendOperationHistory(dir.Dir(), "W", 1, "WOH_CLEAR", "D");
    AppendOperationHistory(dir.Dir(), "W", 1, "WOH_REGIST", "D");
    auto lines = Lines(dir);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(CommaItem(lines[0], 3), "Transmit");
    EXPECT_EQ(CommaItem(lines[1], 3), "WOH_CLEAR");
    EXPECT_EQ(CommaItem(lines[2], 3), "WOH_REGIST");
}

// Captions are quoted with inner quotes doubled, so commas and quotes do not split the field when
// read back.
TEST(OperationHistory, CommasAndQuotesInACaptionStayOneField) {
    TempDir dir;
    AppendOperationHistory(dir.Dir(), "Tool, spindle", 5, "WOH_TRANSMIT", "D");
    AppendOperationHistory(dir.Dir(), "Zone \"A\"", 5, "WOH_TRANSMIT", "D");
    auto lines = Lines(dir);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\"D\",\"Tool, spindle\",\"05\",\"WOH_TRANSMIT\"");
    EXPECT_EQ(lines[1], "\"D\",\"Zone \"\"A\"\"\",\"05\",\"WOH_TRANSMIT\"");
    for (const std::string& line : lines) {
        auto fields = SplitCommaText(line);
        ASSERT_EQ(fields.size(), 4u) << line;
        EXPECT_EQ(fields[2], "05");
    }
    EXPECT_EQ(CommaItem(lines[1], 1), "Zone \"A\"");
}

TEST(OperationHistory, RewriteReplacesTheFileInsteadOfWritingIntoIt) {
    TempDir dir;
    WriteHistory(dir, 3);
    const std::string before = dir.Read("OperationHistory.txt");
    // A second name for the old file keeps seeing the old contents: the new
    // history went to a new file that was renamed over the old name.
    std::filesystem::create_hard_link(dir.Path("OperationHistory.txt"), dir.Path("old.txt"));
    AppendOperationHistory(dir.Dir(), "W", 1, "WOH_TRANSMIT", "D");
    EXPECT_EQ(dir.Read("old.txt"), before);
    EXPECT_EQ(Lines(dir).size(), 4u);
    // Nothing but the two files is left behind.
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path("")))
        ++files;
    EXPECT_EQ(files, 2);
}

// A directory in the history's place makes the save fail; the call must return normally and leave
// only that directory.
TEST(OperationHistory, FailedSaveLeavesNoTemporaryFileAndDoesNotThrow) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path("OperationHistory.txt"));
    AppendOperationHistory(dir.Dir(), "W", 1, "WOH_TRANSMIT", "D");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("OperationHistory.txt")));
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path("")))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// Everything from the first zero byte on becomes the pad character, so 'AB' is followed by six
// blanks; a field with no zero byte is left alone.
TEST(FixedFields, PadAfterTerminatorAndTrimTrailingBlanks) {
    char a[8] = {'A', 'B', 0, 'x', 0, 'y', 'z', 'q'};
    PadFieldAfterTerminator(a, ' ', sizeof a);
    EXPECT_EQ(std::string(a, 8), "AB      ");
    char full[4] = {'A', 'B', 'C', 'D'};
    PadFieldAfterTerminator(full, ' ', sizeof full);
    EXPECT_EQ(std::string(full, 4), "ABCD");

    // Trailing blanks become zero bytes, inner blanks stay, and an all-blank field turns into all
    // zeros.
    char b[6] = {'A', ' ', 'B', ' ', ' ', ' '};
    TrimFieldTrailingBlanks(b, sizeof b);
    EXPECT_EQ(std::string(b, 6), std::string("A B\0\0\0", 6));
    char blanks[3] = {' ', ' ', ' '};
    TrimFieldTrailingBlanks(blanks, sizeof blanks);
    EXPECT_EQ(std::string(blanks, 3), std::string(3, '\0'));
}

// Lines ending in CRLF, LF or nothing are read alike, every saved line ends in CRLF, and a missing
// file returns false with the vector emptied.
TEST(TextLines, ReadsBothLineEndsAndWritesCrLf) {
    TempDir dir;
    dir.Write("a.txt", "one\r\ntwo\nthree");
    std::vector<std::string> lines;
    ASSERT_TRUE(LoadTextLines(dir.Path("a.txt").string(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    ASSERT_TRUE(SaveTextLinesAtomic(dir.Path("a.txt").string(), lines));
    EXPECT_EQ(dir.Read("a.txt"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(LoadTextLines(dir.Path("missing.txt").string(), lines));
    EXPECT_TRUE(lines.empty());
}
