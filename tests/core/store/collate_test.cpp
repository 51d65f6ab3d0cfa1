// Two copies of a record compared item by item under a check file, and the
// check files shipped beside the program.
#include "core/access/ControllerRecords.h"
#include "core/store/DBase.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Words = std::vector<uint16_t>;

// Builds a record whose first two words hold the four bytes of f in the machine's byte order,
// followed by the words in rest; the float items in the cases below are two words wide to match.
Words WithFloat(float f, std::initializer_list<uint16_t> rest) {
    Words w(2);
    std::memcpy(w.data(), &f, 4);
    w.insert(w.end(), rest);
    return w;
}

// Returns a zero-filled record of the given word count with the text's bytes copied in; a text of
// words * 2 bytes or more is cut there and keeps no zero byte, while a shorter one is followed by
// zeros.
Words WithText(const char* text, std::size_t words) {
    Words w(words);
    std::memcpy(w.data(), text, std::min(std::strlen(text), words * 2));
    return w;
}

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// One check file text, two records of equal length, the expected return value (true when no item
// differs) and the exact lines expected in the list, each a quoted item name followed by the two
// shown values.
struct CollateCase {
    const char* what;
    std::string check;
    Words first;
    Words second;
    bool same;
    std::vector<std::string> lines;
};

TEST(CollateRecords, ComparesItemsAsTheCheckFileDescribesThem) {
    TempDir dir;
    // Each check line reads size in words, kind, skip flag and name: here a two-word kind-2 item
    // Gear at words 0 and 1, then a one-word kind-7 item Mode at word 2.
    const std::string gearMode = "2,2,0,Gear\r\n1,7,0,Mode\r\n";
    // Traced: *Loop,1,3,1 repeats the next one line three times numbering from 1, so Item1 to
    // Item3 read words 0 to 2 and only words 1 and 2 differ; with *Loop,2,2,5 both body lines of a
    // repetition share its number, giving A5, B5, A6, B6 over words 0 to 3; 1.001 and 1.004 both
    // show as 1.00, so items are compared by their shown text.
    const std::vector<CollateCase> cases = {
        {"a float of two decimals differs",
         gearMode,
         WithFloat(1.5f, {3}),
         WithFloat(2.25f, {3}),
         false,
         {"\"Gear\",1.50,2.25"}},
        {"a skipped item moves the position",
         "2,2,1,Gear\r\n1,7,0,Mode\r\n",
         WithFloat(1.5f, {3}),
         WithFloat(2.25f, {3}),
         true,
         {}},
        {"the word after a skipped item is compared",
         "2,2,1,Gear\r\n1,7,0,Mode\r\n",
         WithFloat(1.5f, {3}),
         WithFloat(2.25f, {0xFFFC}),
         false,
         {"\"Mode\",3,-4"}},
        {"a loop numbers its items",
         "*Loop,1,3,1\r\n1,7,0,Item%d\r\n",
         {1, 2, 3},
         {1, 9, 8},
         false,
         {"\"Item2\",2,9", "\"Item3\",3,8"}},
        {"comments and short lines neither compare nor move",
         ";9,7,0,Comment\r\n1,7\r\n1,7,0,A\r\n",
         {5},
         {6},
         false,
         {"\"A\",5,6"}},
        {"equal texts of different floats give no line",
         "2,2,0,F\r\n",
         WithFloat(1.001f, {}),
         WithFloat(1.004f, {}),
         true,
         {}},
        {"a 16-bit word in hex is sign-extended",
         "1,10,0,W\r\n",
         {0x8001},
         {0x0001},
         false,
         {"\"W\",FFFF8001,0001"}},
        {"32-bit, hex 32-bit, 16-bit and no-decimal kinds",
         "2,6,0,L\r\n2,9,0,H\r\n1,7,0,S\r\n2,0,0,F0\r\n2,4,0,F4\r\n",
         Words{0xFFFF, 0xFFFF, 0x1234, 0xABCD, 0xFFFF, 0, 0, 0, 0},
         Words{2, 0, 0x1234, 0xABCE, 1, 0, 0x3FC0, 0, 0x3FC0},
         false,
         {"\"L\",-1,2", "\"H\",ABCD1234,ABCE1234", "\"S\",-1,1", "\"F0\",0,2",
          "\"F4\",0.0000,1.5000"}},
        {"an unknown kind shows nothing",
         "1,5,0,X\r\n1,7,0,Y\r\n",
         {1, 1},
         {2, 2},
         false,
         {"\"Y\",1,2"}},
        {"a text with a blank stays one cell",
         "3,8,0,\"Tool name\"\r\n",
         WithText("AB 12", 3),
         WithText("AB 13", 3),
         false,
         {"\"Tool name\",\"AB 12\",\"AB 13\""}},
        {"a text reads to its zero byte only", "3,8,0,T\r\n", {'A', 0, 1}, {'A', 0, 2}, true, {}},
        {"a loop name that is no integer format stays as it is",
         "*Loop,1,2,1\r\n1,7,0,Bad%s\r\n1,7,0,Plain%d\r\n",
         {1, 2, 3},
         {1, 5, 6},
         false,
         {"\"Bad%s\",2,5", "\"Plain%d\",3,6"}},
        {"a loop body of two lines from number 5",
         "*Loop,2,2,5\r\n1,7,0,A%d\r\n1,7,0,B%d\r\n",
         {0, 0, 0, 0},
         {1, 0, 0, 1},
         false,
         {"\"A5\",0,1", "\"B6\",0,1"}},
        {"negative sizes and repetitions count as 0",
         "-3,7,0,N\r\n*Loop,1,-2,1\r\n1,7,0,L%d\r\n1,7,0,After\r\n",
         {1},
         {2},
         false,
         {"\"After\",1,2"}},
        {"repetitions stop at the record's word count",
         "*Loop,1,2000000000,1\r\n0,7,0,Z%d\r\n",
         {1},
         {2},
         true,
         {}},
        {"a loop body ends with the file",
         "1,7,0,A\r\n*Loop,5,2,1\r\n1,7,0,B%d\r\n",
         {1, 1, 1},
         {1, 2, 3},
         false,
         {"\"B1\",1,2", "\"B2\",1,3"}},
    };
    // Kinds as the cases pin them down: 7 is signed 16-bit (0xFFFC shows -4), 10 is 16-bit hex
    // sign-extended, 6 signed 32-bit, 9 32-bit hex with the low word first, 2 and 4 floats with
    // two and four decimals, 0 a float with none (the words kind 4 shows as 1.5000 show as 2), 8
    // text up to its first zero byte, and 5 moves the position but shows no line.
    for (const CollateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first record's length is passed as the word count, so both records must match
        // it.
        ASSERT_EQ(c.first.size(), c.second.size());
        const std::string file = dir.Write("Check.gls", c.check);
        TStringList list;
        // This line must be gone afterwards, since no expected list contains it: each call clears
        // the list before adding.
        list.Add("old line");
        EXPECT_EQ(TDBase::CollateRecords(file, c.first.data(), c.second.data(), &list,
                                         static_cast<int>(c.first.size())),
                  c.same);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

// A check file describing more words than the record holds, a loop running past its end, or a
// missing file all return false with one line: the file's name, File error and an empty third
// cell.
TEST(CollateRecords, ACheckFileItCannotFollowIsNeverNoDifference) {
    TempDir dir;
    const Words a{1, 2}, b{1, 2};
    // A one-word item and a two-word item need three words, one more than the records hold.
    const std::string longer = dir.Write("Long.gls", "1,7,0,A\r\n2,7,0,B\r\n");
    const std::string loop = dir.Write("Loop.gls", "*Loop,1,3,1\r\n1,7,0,A%d\r\n");
    for (const std::string& file : {longer, loop, dir.Dir() + "Missing.gls"}) {
        SCOPED_TRACE(file);
        TStringList list;
        EXPECT_FALSE(TDBase::CollateRecords(file, a.data(), b.data(), &list, 2));
        ASSERT_EQ(list.Count(), 1);
        const std::vector<std::string> items = SplitCommaText(list[0]);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0], ExtractFileName(file));
        EXPECT_EQ(items[1], "File error");
        EXPECT_EQ(items[2], "");
    }
}

// A shipped check file, the record length it must cover exactly, one word inside a compared item,
// and the name expected on that item's difference line.
struct ShippedCase {
    const char* file;
    int words;
    int changedWord;
    const char* name;
};

TEST(ShippedCheckFiles, EachCoversExactlyItsRecord) {
    static_assert(sizeof(ToolRecord) == 160 * 2);
    static_assert(sizeof(ValueTables) == 256 * 2);
    static_assert(sizeof(JudgeTableBlock) == 96 * 2);
    static_assert(sizeof(ProgramBlock) == 1056 * 2);
    // Worked indexes: 2*32*2+2*4+1 is 137, 6*2+3 is 15, 6*15+5 is 95 (the last word of the 96-word
    // table), 8*2+2 is 18, 8*127+7 is 1023, and 1024 is the word after it.
    const ShippedCase cases[] = {
        {"ToolCheck.gls", 160, 7, "Lead"},
        {"ToolCheck.gls", 160, 155, "enc_magnify"},
        {"TableCheck.gls", 256, 2 * 32 * 2 + 2 * 4 + 1, "Load5"},
        {"JudgeTableCheck.gls", 96, 6 * 2 + 3, "F_LOAD_Lower"},
        {"JudgeTableCheck.gls", 96, 1, "ZONE_JUD_UpperNG"},
        {"JudgeTableCheck.gls", 96, 6 * 15 + 5, "F_EX_STRK_Upper"},
        {"ProgramCheck.gls", 1056, 8 * 2 + 2, "Step3_Operand1"},
        {"ProgramCheck.gls", 1056, 8 * 127 + 7, "Step128_OperandKinds"},
        {"ProgramCheck.gls", 1056, 1024, "Tool_type_name"},
    };
    for (const ShippedCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        const std::string file = ShippedFile(c.file);
        // The fill cycles through seven values, so equal copies must compare equal under every
        // item kind, not just on zeros.
        Words a(static_cast<std::size_t>(c.words));
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<uint16_t>(0x3F80 + i % 7);
        Words b = a;
        TStringList list;
        EXPECT_TRUE(TDBase::CollateRecords(file, a.data(), b.data(), &list, c.words));
        EXPECT_EQ(list.Count(), 0);
        // One word fewer than the file describes is refused.
        EXPECT_FALSE(TDBase::CollateRecords(file, a.data(), b.data(), &list, c.words - 1));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(SplitCommaText(list[0])[1], "File error");

        // Flipping bits in one word must give exactly one line, named for the item that holds the
        // word; the list is reused, but each call leaves only its own lines.
        b[static_cast<std::size_t>(c.changedWord)] ^= 0x4142;
        EXPECT_FALSE(TDBase::CollateRecords(file, a.data(), b.data(), &list, c.words));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(SplitCommaText(list[0])[0], c.name);
    }
}

// Each word listed lies in a skipped item: setting it to 0x1234 in otherwise zero records still
// compares as equal.
TEST(ShippedCheckFiles, SkippedWordsAreNeverCompared) {
    struct Skipped {
        const char* file;
        int words;
        int word;
    };
    const Skipped cases[] = {
        {"ToolCheck.gls", 160, 64},       {"ToolCheck.gls", 160, 83},
        {"ToolCheck.gls", 160, 139},      {"ProgramCheck.gls", 1056, 1032},
        {"ProgramCheck.gls", 1056, 1055}, {"JudgeTableCheck.gls", 96, 2},
        {"JudgeTableCheck.gls", 96, 5},
    };
    for (const Skipped& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " word " + std::to_string(c.word));
        Words a(static_cast<std::size_t>(c.words)), b = a;
        b[static_cast<std::size_t>(c.word)] = 0x1234;
        TStringList list;
        EXPECT_TRUE(
            TDBase::CollateRecords(ShippedFile(c.file), a.data(), b.data(), &list, c.words));
    }
}

// A loaded tool entry: identical copies give no line, a changed number gives one line with both
// values, and a changed text shows both texts quoted.
TEST(ShippedCheckFiles, AToolRecordWithOneFieldChanged) {
    ToolRecord a{};
    ASSERT_TRUE(TDBase::LoadToolTableEntry("NDT-050", &a));
    ToolRecord b = a;
    TStringList list;
    EXPECT_TRUE(TDBase::CollateRecords(ShippedFile("ToolCheck.gls"), &a, &b, &list, 160));
    EXPECT_EQ(list.Count(), 0);
    b.Lead = 600;
    EXPECT_FALSE(TDBase::CollateRecords(ShippedFile("ToolCheck.gls"), &a, &b, &list, 160));
    EXPECT_EQ(Lines(list), std::vector<std::string>{"\"Lead\",500,600"});
    b = a;
    // Copies nine characters and their zero byte, so the shown text ends there whatever bytes
    // follow.
    std::memcpy(b.Model_number, "NDT 050 B", 10);
    EXPECT_FALSE(TDBase::CollateRecords(ShippedFile("ToolCheck.gls"), &a, &b, &list, 160));
    EXPECT_EQ(Lines(list),
              std::vector<std::string>{"\"Model_number\",\"NDT-050-A1\",\"NDT 050 B\""});
}

} // namespace
