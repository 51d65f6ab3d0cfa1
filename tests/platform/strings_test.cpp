/*
 * Tests the comma-text helpers, fixed-size field reading and TStringList. TStringList is a list of
 * strings, each paired with an integer object, that can be edited, searched by name, split and
 * joined as text, and saved to or loaded from files. Splitting and joining are checked in both
 * directions, so a joined list must split back to the same items.
 */
#include "platform/Files.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Items items;
};

TEST(CommaText, SplitsAsTheListFilesAreRead) {
    // Inside quotes a doubled quote stands for one quote mark, and an unclosed quote runs to the
    // end. Multibyte UTF-8 items pass through unsplit because all their bytes are above 32.
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"two words", {"two", "words"}},  // a blank ends an unquoted item
        {"\"two words\"", {"two words"}}, // quoted: one item
        {"a,,b", {"a", "", "b"}},         // two commas: an empty item
        {"a,", {"a"}},                    // a comma at the end: nothing more
        {",a", {"", "a"}},                //
        {", ,", {"", ""}},                //
        {"  \t a , b  ", {"a", "b"}},     // blanks around items and commas
        {"a\tb", {"a", "b"}},             // any code <= 32 ends an item
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"\"", {""}}, // an empty quoted item
        {"\"open to the end", {"open to the end"}},
        {"\"ab\"cd", {"ab", "cd"}}, // text after a closing quote
        {"a\"b", {"a\"b"}},         // a quote inside an item is text
        {"Caption,\"Line 1\\nLine 2\"", {"Caption", "Line 1\\nLine 2"}},
        {"CellString,1,2,\"x y\"", {"CellString", "1", "2", "x y"}},
        {"Gr\xC3\xB6\xC3\x9F"
         "e,\xE6\x97\xA5",
         {"Gr\xC3\xB6\xC3\x9F"
          "e",
          "\xE6\x97\xA5"}},
        {"a\r\n", {"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(c.text), c.items) << '[' << c.text << ']';
}

TEST(CommaText, ItemByIndexIsEmptyOutsideTheList) {
    // Index 1 is the quoted item with its quotes removed. An index past the end, below zero, or
    // into an empty text gives an empty string.
    EXPECT_EQ(CommaItem("1,\"Group A\",x", 1), "Group A");
    EXPECT_EQ(CommaItem("1,2", 2), "");
    EXPECT_EQ(CommaItem("1,2", -1), "");
    EXPECT_EQ(CommaItem("", 0), "");
}

TEST(CommaText, JoinReadsBackAsTheSameItems) {
    const Items lists[] = {
        {},
        {""},
        {"a"},
        {"a", ""},
        {"", ""},
        {"two words", "x"},
        {"a,b", "q\"q"},
        {"tab\there", " lead", "trail "},
        {"%1.2f", "\xE6\x97\xA5"},
    };
    for (const auto& items : lists) {
        std::string text = JoinCommaText(items);
        EXPECT_EQ(SplitCommaText(text), items) << text;
    }
    // Only items that need it are quoted: b c has a blank, and the empty last item would otherwise
    // vanish, since a trailing comma adds nothing.
    EXPECT_EQ(JoinCommaText({"a", "b c", ""}), "a,\"b c\",\"\"");
}

TEST(CommaText, QuotedFieldsReadBackWhole) {
    const char* fields[] = {"", "plain", "say \"hi\"", "a,b", "\"", "Main window"};
    for (const char* f : fields) {
        const std::string line = QuotedField(f) + "," + QuotedField("next");
        EXPECT_EQ(SplitCommaText(line), (Items{f, "next"})) << line;
    }
    // QuotedField quotes even plain text and doubles each inner quote.
    EXPECT_EQ(QuotedField("a\"b"), "\"a\"\"b\"");
}

TEST(FixedField, StopsAtZeroOrSize) {
    // full has no terminating zero, so reading must stop at the given size.
    const char full[4] = {'A', 'B', 'C', 'D'}; // no terminator
    const char shortText[4] = {'A', 0, 'C', 0};
    EXPECT_EQ(FixedFieldText(full, sizeof full), "ABCD");
    EXPECT_EQ(FixedFieldText(shortText, sizeof shortText), "A");
    EXPECT_EQ(FixedFieldText(full, 0), "");
}

TEST(StringList, EditAndLookUp) {
    TStringList l;
    EXPECT_EQ(l.Add("Alpha"), 0);
    EXPECT_EQ(l.AddObject("beta", 7), 1);
    // Inserting at index 3 with three items appends. Index 5, past the end, throws, as do reads
    // and deletes out of range.
    l.Insert(0, "first");
    l.Insert(3, "last");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[0], "first");
    EXPECT_EQ(l.Strings(3), "last");
    EXPECT_EQ(l.Objects(2), 7);
    l.SetObject(0, 3);
    EXPECT_EQ(l.Objects(0), 3);
    // IndexOf ignores case. After Delete(1), the later entries shift down together with their
    // objects.
    EXPECT_EQ(l.IndexOf("ALPHA"), 1);
    EXPECT_EQ(l.IndexOf("gamma"), -1);
    l.Delete(1);
    EXPECT_EQ(l.IndexOf("beta"), 1);
    EXPECT_EQ(l.Objects(1), 7);
    EXPECT_THROW(l[4], EStringListError);
    EXPECT_THROW(l.Delete(-1), EStringListError);
    EXPECT_THROW(l.Insert(5, "x"), EStringListError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, NamesAndValues) {
    TStringList l;
    l.SetText("Name=Arial\r\nSize=12\r\nplain line\r\nsize=99\r\nEmpty=\r\n");
    EXPECT_EQ(l.Values("NAME"), "Arial");
    EXPECT_EQ(l.Values("Size"), "12"); // the first line of that name
    EXPECT_EQ(l.Values("Empty"), "");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Names(0), "Name");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(1), "12");
    // SetValues matches names regardless of case and rewrites the line in place with the name as
    // passed, so Size=12 becomes size=14. An unknown name appends a new line.
    l.SetValues("size", "14");
    EXPECT_EQ(l[1], "size=14");
    l.SetValues("New", "1");
    EXPECT_EQ(l[l.Count() - 1], "New=1");
    l.SetValues("Name", ""); // an empty value removes the line
    EXPECT_EQ(l.IndexOfName("Name"), -1);
}

struct TextCase {
    const char* text;
    Items lines;
};

TEST(StringList, TextSplitsAtEveryLineEnd) {
    const TextCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {" keep blanks \t", {" keep blanks \t"}},
    };
    // A final line end adds no empty line, each of CR, LF and CR LF ends one line, and blanks
    // inside a line are kept.
    for (const auto& c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(l.Lines(), c.lines) << c.text;
    }
    TStringList l;
    l.SetText("x\ny");
    // Text writes CR LF after every line, including the last.
    EXPECT_EQ(l.Text(), "x\r\ny\r\n");
}

TEST(StringList, CommaTextBothWays) {
    TStringList l;
    l.SetCommaText("Name,\"Judge code\",,x");
    EXPECT_EQ(l.Lines(), (Items{"Name", "Judge code", "", "x"}));
    EXPECT_EQ(l.CommaText(), "Name,\"Judge code\",\"\",x");
}

TEST(StringList, FilesUseCrLfAndLoadOldText) {
    TempDir dir;
    TStringList l;
    l.Add("first");
    l.Add("\xC3\xA9t\xC3\xA9");
    ASSERT_TRUE(l.SaveToFile(dir / "out.txt"));
    std::string raw;
    ASSERT_TRUE(ReadFileText(dir / "out.txt", raw));
    EXPECT_EQ(raw, "first\r\n\xC3\xA9t\xC3\xA9\r\n");

    // E9 on its own is not UTF-8, so loading converts it. A failed load leaves the earlier lines
    // in place.
    ASSERT_TRUE(WriteFileBytes(dir / "old.gls", "caf\xE9\r\nline2"));
    TStringList m;
    ASSERT_TRUE(m.LoadFromFile(dir / "old.gls"));
    EXPECT_EQ(m.Lines(), (Items{"caf\xC3\xA9", "line2"}));
    EXPECT_FALSE(m.LoadFromFile(dir / "missing.gls"));
    EXPECT_EQ(m.Count(), 2); // left as it was
    EXPECT_FALSE(l.SaveToFile(dir / "no/such/folder.txt"));
}

} // namespace
