/*
 * Tests the text form of the toolbar layout and its file ToolBar.gls. ParseToolbarLine and
 * ToolbarLine turn one entry into a line of text and back, and SetToolbarCaption stores a caption
 * in the fixed-size field. ToolbarLayoutFileIn reads the file into a layout when its last argument
 * is 0 and writes the layout when it is 1. Reading clears the whole layout first, skips lines it
 * cannot use and keeps at most 99 entries. A layout that is written and read back matches byte for
 * byte.
 */
#include "core/shell/ToolbarLayout.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Building the entry through SetToolbarCaption gives test captions the same cut as the ones read
// from a file.
ToolbarEntry Entry(int style, int image, int command, const char* caption) {
    ToolbarEntry e{};
    e.style = style;
    e.imageIndex = image;
    e.command = command;
    SetToolbarCaption(&e, caption);
    return e;
}

std::unique_ptr<ToolbarLayout> NewLayout() {
    auto layout = std::make_unique<ToolbarLayout>();
    // Filling with 0x5A means any slot or byte that reading leaves unset stays nonzero, so the
    // tests can see that reading clears the whole layout.
    std::memset(layout.get(), 0x5A, sizeof(ToolbarLayout)); // reading must clear it
    return layout;
}

} // namespace

TEST(ToolbarFile, LinesHaveThePaddedFormat) {
    // The image is padded to width 2 and the command to width 4, and the caption is quoted with
    // its inner quotes doubled. For example, image -1 and command 0 give "-1,   0".
    EXPECT_EQ(ToolbarLine(Entry(0, 1, 2010, "Numerical")), "0, 1,2010,\"Numerical\"");
    EXPECT_EQ(ToolbarLine(Entry(3, -1, 0, "")), "3,-1,   0,\"\"");
    EXPECT_EQ(ToolbarLine(Entry(1, 12, 6011, "Say \"go\"")), "1,12,6011,\"Say \"\"go\"\"\"");
}

TEST(ToolbarFile, SkipsCommentsShortLinesAndBadStyles) {
    TempDir dir;
    // Only the last of the four lines is kept. The ';' line is a comment, "3,-" has too few fields
    // and style 5 is refused, so the kept line lands in slot 0.
    dir.Write("ToolBar.gls", "; tool bar\r\n3,-\r\n5, 1,2010,\"Numerical\"\r\n"
                             "0, 1,2010,\"Numerical\"\r\n");
    auto layout = NewLayout();
    ASSERT_TRUE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 0));
    ASSERT_EQ(layout->count, 1);
    EXPECT_EQ(layout->entries[0].style, 0);
    EXPECT_EQ(layout->entries[0].imageIndex, 1);
    EXPECT_EQ(layout->entries[0].command, 2010);
    EXPECT_STREQ(layout->entries[0].caption, "Numerical");
    // Slots past the count are zero.
    EXPECT_EQ(layout->entries[1].style, 0);
    // Slot 98 is the last of the 99 slots.
    EXPECT_EQ(layout->entries[98].caption[0], '\0');
}

TEST(ToolbarFile, FieldsThatAreNotNumbersAndLongCaptions) {
    ToolbarEntry e{};
    // A field that is not a number becomes -1 for the image and 0 for the command. The
    // 50-character caption is cut to 39 bytes.
    ASSERT_TRUE(ParseToolbarLine("2,xx,abcd,\"" + std::string(50, 'c') + "\"", &e));
    EXPECT_EQ(e.imageIndex, -1);
    EXPECT_EQ(e.command, 0);
    EXPECT_EQ(std::strlen(e.caption), 39u);
    // A caption is never cut inside a character.
    std::string wide;
    for (int i = 0; i < 20; ++i)
        wide += "\xC3\xA9"; // e acute, two bytes
    SetToolbarCaption(&e, wide);
    // Twenty two-byte characters make 40 bytes, and a cut at 39 would split the last one. So 19
    // whole characters, 38 bytes, are kept.
    EXPECT_EQ(std::strlen(e.caption), 38u);
    EXPECT_FALSE(ParseToolbarLine("x, 1,2010,\"Numerical\"", &e));
    // A style that is not a number, or that is negative, makes the whole line fail to parse.
    EXPECT_FALSE(ParseToolbarLine("-1, 1,2010,\"Numerical\"", &e));
}

TEST(ToolbarFile, WrittenLayoutReadsBack) {
    TempDir dir;
    auto layout = NewLayout();
    // The layout is zeroed after NewLayout so its unused slots are zero, as they will be in the
    // layout that is read back. The memcmp below depends on that.
    std::memset(layout.get(), 0, sizeof(ToolbarLayout));
    layout->entries[0] = Entry(1, 0, 6011, "Collect");
    layout->entries[1] = Entry(3, -1, 0, "");
    layout->entries[2] = Entry(0, 4, 7030, "All, \"close\"");
    layout->count = 3;
    ASSERT_TRUE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 1));
    // Lines end in CRLF. The comma inside the quoted caption stays part of the caption and does
    // not start a new field.
    EXPECT_EQ(dir.Read("ToolBar.gls"),
              "1, 0,6011,\"Collect\"\r\n3,-1,   0,\"\"\r\n0, 4,7030,\"All, \"\"close\"\"\"\r\n");
    auto back = NewLayout();
    ASSERT_TRUE(ToolbarLayoutFileIn(dir.Dir(), back.get(), 0));
    ASSERT_EQ(back->count, 3);
    EXPECT_EQ(back->entries[1].style, 3);
    EXPECT_EQ(back->entries[1].imageIndex, -1);
    EXPECT_STREQ(back->entries[1].caption, "");
    EXPECT_STREQ(back->entries[2].caption, "All, \"close\"");
    EXPECT_EQ(std::memcmp(layout.get(), back.get(), sizeof(ToolbarLayout)), 0);
}

TEST(ToolbarFile, AtMost99EntriesAreRead) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += fmt::format("0, 1,{:4d},\"B{}\"\r\n", 2000 + i, i);
    dir.Write("ToolBar.gls", text);
    auto layout = NewLayout();
    ASSERT_TRUE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 0));
    EXPECT_EQ(layout->count, 99);
    // Entry 98 is the 99th line, command 2000 + 98. The 21 lines after it are dropped.
    EXPECT_EQ(layout->entries[98].command, 2098);
}

TEST(ToolbarFile, EmptyLayoutDeletesTheFileAndBadCountsAreRefused) {
    TempDir dir;
    dir.Write("ToolBar.gls", "0, 1,2010,\"Numerical\"\r\n");
    auto layout = NewLayout();
    std::memset(layout.get(), 0, sizeof(ToolbarLayout));
    // Writing a layout whose count is 0 deletes the file instead of leaving an empty one.
    ASSERT_TRUE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 1));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("ToolBar.gls")));
    // When no file exists, reading returns false and still leaves the count at 0.
    EXPECT_FALSE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 0)); // no file: false, empty
    EXPECT_EQ(layout->count, 0);
    // Counts of -1 and 100 lie outside 0 to 99, so the write is refused and no file is created.
    for (int bad : {-1, 100}) {
        layout->count = bad;
        EXPECT_FALSE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 1));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("ToolBar.gls")));
    }
    // A last argument other than 0 or 1 is refused.
    EXPECT_FALSE(ToolbarLayoutFileIn(dir.Dir(), layout.get(), 2));
}
