// Program data and comment files, and the clipboard text of steps.
#include "programs/ProgramFiles.h"
#include "tests/programs/ProgramTestSupport.h"

#include "platform/Files.h"
#include "platform/ui/Clipboard.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/ui/UiTestSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using namespace progtest;

// A row of every kind of text: tags in both remark forms, operands, jumps and
// comments that need quoting.
std::string SampleRow(int r) {
    // Cycles through five row kinds by r % 5, so all 128 rows repeat each kind about 26 times.
    switch (r % 5) {
    case 0:
        return fmt::format("{},mov,#{}.50,#20.00,,step {}", r, r, r);
    case 1:
        return ",prs_ld,LoadTbl3,#5.00,,";
    case 2:
        // A remark with tag 5, and a comment whose quotes and comma must be quoted when written.
        return "32773,wait,#100,,,a \"quoted\" word, and a comma";
    case 3:
        return fmt::format(",jmp,,,{},", r);
    default:
        // The signed form of the same remark tag; the grid keeps the text as written.
        return "-32763,out,OUT.B0,#5,,";
    }
}

std::string ProgramFile(const std::vector<std::string>& rowLines) {
    // A header line, then spindle 1, program index 4 and tool type "Press", then one CRLF-ended
    // line per row.
    std::string t = "<SP_Program_Header>\r\n1,4,Press\r\n";
    for (const auto& l : rowLines)
        t += l + "\r\n";
    return t;
}

class ProgramFilesTest : public ::testing::Test {
protected:
    DictionaryFolder folder_;
    FakeSheet sheet_;
};

TEST_F(ProgramFilesTest, ASavedProgramReadsBackWholeInAnotherEditor) {
    std::vector<std::string> rows;
    for (int r = 1; r <= kProgramSteps; ++r)
        rows.push_back(SampleRow(r));
    SetRows(*sheet_.Grid(), rows);
    // The spindle is written to the file but is not compared after loading.
    sheet_.spindle = 7;
    sheet_.program = 30;
    // A tool type containing commas and a two-byte UTF-8 character. It must survive because it is
    // the last field of the index line.
    sheet_.toolType = "Tool, with 2 commas, \xC3\xBC";
    const std::string path = folder_.Path("Program/A.gpg");
    std::filesystem::create_directories(folder_.Path("Program"));
    ASSERT_TRUE(ProgramFileSave(sheet_, path));

    FakeSheet other;
    // Starting from -1 proves that the loaded 30 comes from the file.
    other.program = -1;
    ASSERT_TRUE(ProgramFileLoad(other, path));
    EXPECT_EQ(other.toolType, sheet_.toolType);
    EXPECT_EQ(other.program, 30);
    for (int r = 1; r <= kProgramSteps; ++r)
        EXPECT_EQ(RowText(*other.Grid(), r), rows[r - 1]) << "row " << r;

    const std::string text = folder_.Read("Program/A.gpg");
    // The header text runs up to the first row line. Each row line starts with an empty field
    // before the tag.
    EXPECT_EQ(text.substr(0, text.find("\r\n,")),
              "<SP_Program_Header>\r\n7,30,Tool, with 2 commas, \xC3\xBC");
    // A comment with blanks is quoted, with each inner quote doubled.
    EXPECT_NE(text.find("\r\n,32773,wait,#100,,,\"a \"\"quoted\"\" word, and a comma\"\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n,,jmp,,,3,\r\n"), std::string::npos); // empty fields stay bare
    const std::string comments = folder_.Read("Program/A.gpc");
    EXPECT_EQ(comments.substr(0, 22), "<SP_Program_Comment>\r\n");
    // The comment file holds the comment on its own line, unquoted.
    EXPECT_NE(comments.find("\r\na \"quoted\" word, and a comma\r\n"), std::string::npos);
}

struct SaveCase {
    const char* name;
    bool result;
    std::vector<const char*> written;
};

TEST_F(ProgramFilesTest, TheExtensionChoosesWhatIsWritten) {
    sheet_.Grid()->SetCells(colComment, 2, "second");
    // The extension's case is ignored. .gpg writes the program and a comment file with a lowercase
    // .gpc extension. .gpc writes comments only. Any other extension, or a missing folder, writes
    // nothing.
    const std::vector<SaveCase> cases = {
        {"A.GPG", true, {"A.GPG", "A.gpc"}},
        {"B.gpc", true, {"B.gpc"}},
        {"C.Gpc", true, {"C.Gpc"}},
        {"D.txt", false, {}},
        {"E", false, {}},
        {"missing/F.gpg", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramFileSave(sheet_, folder_.Path(c.name)), c.result);
        std::vector<std::string> found;
        // .gin files are the dictionary's own and are left out of the count.
        for (const auto& e : std::filesystem::directory_iterator(folder_.Path("")))
            if (e.is_regular_file() && e.path().extension() != ".gin")
                found.push_back(e.path().filename().string());
        for (const char* w : c.written)
            EXPECT_NE(std::find(found.begin(), found.end(), w), found.end()) << w;
        // Every written file is removed so the next case starts from an empty folder.
        for (const auto& f : found)
            std::filesystem::remove(folder_.Path(f));
        // Equal counts, together with each expected name being found, mean nothing extra was
        // written.
        EXPECT_EQ(found.size(), c.written.size());
    }
}

// A program whose data or comments cannot be written: both files stay as
// they were and nothing else appears in the folder.
TEST_F(ProgramFilesTest, AProgramThatCannotBeWrittenWholeLeavesBothFilesAsTheyWere) {
    const std::string folder = folder_.Path("Program");
    std::filesystem::create_directories(folder);
    folder_.Write("Program/A.gpg", "old program");
    folder_.Write("Program/A.gpc", "old comments");
    sheet_.Grid()->SetCells(colComment, 2, "second");
    const std::string path = folder_.Path("Program/A.gpg");
    const std::string comments = folder_.Path("Program/A.gpc");
    // A snapshot of the folder, compared after each failed save.
    const auto before = ndtest::FolderState(folder);
    {
        // The size limit lasts only for this block, so the later saves are not limited.
        const ndtest::FileSizeLimit full(200);
        EXPECT_FALSE(ProgramFileSave(sheet_, path));
    }
    EXPECT_EQ(ndtest::FolderState(folder), before);
    ::chmod(comments.c_str(), 0444);
    EXPECT_FALSE(ProgramFileSave(sheet_, path));
    ::chmod(comments.c_str(), 0644);
    EXPECT_EQ(ndtest::FolderState(folder), before);
    // To a new name on a full disk: no file at all.
    {
        const ndtest::FileSizeLimit full(200);
        // A failed save to a new name must leave no partial file behind.
        EXPECT_FALSE(ProgramFileSave(sheet_, folder_.Path("Program/B.gpg")));
    }
    EXPECT_EQ(ndtest::FolderState(folder), before);
    // With no limit, the same save overwrites both old files.
    ASSERT_TRUE(ProgramFileSave(sheet_, path));
    EXPECT_NE(folder_.Read("Program/A.gpg"), "old program");
    EXPECT_NE(folder_.Read("Program/A.gpc").find("\r\nsecond\r\n"), std::string::npos);
}

// On a stick whose file system refuses hard links, a program is saved over
// its old pair like anywhere else.
TEST_F(ProgramFilesTest, AProgramIsSavedOverItsPairWhereHardLinksAreRefused) {
    std::filesystem::create_directories(folder_.Path("Program"));
    folder_.Write("Program/A.gpg", "old program");
    folder_.Write("Program/A.gpc", "old comments");
    sheet_.Grid()->SetCells(colComment, 2, "second");
    sheet_.program = 12;
    const std::string path = folder_.Path("Program/A.gpg");
    // The first call fails with EPERM, as for a refused hard link. The second call is left at its
    // default.
    SetSaveFileCalls(
        [](const char*, const char*) {
            errno = EPERM;
            return -1;
        },
        nullptr);
    const bool saved = ProgramFileSave(sheet_, path);
    // The calls are restored before any ASSERT, so a failure here cannot leave the hook set for
    // later tests.
    SetSaveFileCalls(nullptr, nullptr);
    ASSERT_TRUE(saved);
    FakeSheet other;
    other.program = -1;
    ASSERT_TRUE(ProgramFileLoad(other, path));
    EXPECT_EQ(other.program, 12);
    ASSERT_TRUE(ProgramFileLoad(other, folder_.Path("Program/A.gpc")));
    EXPECT_EQ(other.Grid()->Cells(colComment, 2), "second");
    // Exactly the two files remain, so no temporary file was left behind.
    EXPECT_EQ(ndtest::FolderState(folder_.Path("Program")).size(), 2u);
}

struct LoadCase {
    const char* what;
    const char* name;
    std::string text;
    bool result;
};

TEST_F(ProgramFilesTest, AFileThatIsNotAWholeProgramLeavesTheEditorAsItWas) {
    // A whole program file is a header, an index line and 128 rows. short_ drops one row, giving
    // 129 lines in all.
    std::vector<std::string> lines(kProgramSteps, ",home,,,,");
    std::vector<std::string> short_(lines.begin(), lines.end() - 1);
    const std::vector<LoadCase> cases = {
        {"129 lines", "a.gpg", ProgramFile(short_), false},
        {"header of another case", "b.gpg", "<sp_program_header>" + ProgramFile(lines).substr(19),
         false},
        {"comment header in a program file", "c.gpg",
         "<SP_Program_Comment>" + ProgramFile(lines).substr(19), false},
        {"program header in a comment file", "d.gpc", "<SP_Program_Header>\r\nx\r\n", false},
        {"another extension", "e.txt", ProgramFile(lines), false},
        {"empty file", "f.gpg", "", false},
    };
    // The sheet state that every failed load must leave untouched.
    SetRows(*sheet_.Grid(), {"5,end,,,,kept"});
    sheet_.toolType = "Keep";
    sheet_.program = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Write returns the file's path.
        EXPECT_EQ(ProgramFileLoad(sheet_, folder_.Write(c.name, c.text)), c.result);
        EXPECT_EQ(RowText(*sheet_.Grid(), 1), "5,end,,,,kept");
        EXPECT_EQ(RowText(*sheet_.Grid(), 2), ",,,,,");
        EXPECT_EQ(sheet_.toolType, "Keep");
        EXPECT_EQ(sheet_.program, 2);
    }
    // A file that does not exist also fails.
    EXPECT_FALSE(ProgramFileLoad(sheet_, folder_.Path("none.gpg")));
}

TEST_F(ProgramFilesTest, ProgramLineAndOddRowsAreReadByTheRules) {
    std::vector<std::string> lines(kProgramSteps, "");
    // Blanks around fields are trimmed, and a quoted blank reads as empty. The expectation shows
    // that this comment keeps only "spaced".
    lines[0] = "\" \",  5 , mov ,#1.00,  #2.00  , 9 ,  spaced comment kept \"";
    // Fields after the comment are ignored.
    lines[1] = ",1,end,,,,c,extra,fields";
    // A short line leaves the missing fields empty.
    lines[2] = ",3,home";
    lines[4] = ",\" 4 \",\" jmp \",\" \",,\" 5 \","; // quoted blanks around every field
    std::string text = ProgramFile(lines);
    // A non-numeric index and an empty tool type. The 9 replaced characters are "1,4,Press".
    text.replace(text.find("1,4,Press"), 9, "1,x,");
    SetRows(*sheet_.Grid(), {"", "", "", "7,wait,#1,,,old"});
    sheet_.program = 4;
    sheet_.toolType = "Old";
    ASSERT_TRUE(ProgramFileLoad(sheet_, folder_.Write("odd.gpg", text)));
    EXPECT_EQ(sheet_.program, -1); // not a number selects nothing
    EXPECT_EQ(sheet_.toolType, "");
    EXPECT_EQ(RowText(*sheet_.Grid(), 1), "5,mov,#1.00,#2.00,9,spaced");
    EXPECT_EQ(RowText(*sheet_.Grid(), 2), "1,end,,,,c");
    EXPECT_EQ(RowText(*sheet_.Grid(), 3), "3,home,,,,");
    // The empty line clears the old row 4, comment included.
    EXPECT_EQ(RowText(*sheet_.Grid(), 4), ",,,,,");
    EXPECT_EQ(RowText(*sheet_.Grid(), 5), "4,jmp,,,5,");
}

TEST_F(ProgramFilesTest, TheIndexFieldSelectsOneOfTheThirtyOnePrograms) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"0", 0}, {"30", 30}, {"31", -1}, {"-1", -1}, {"", -1}};
    for (const auto& [field, program] : cases) {
        SCOPED_TRACE(field);
        std::string text = ProgramFile(std::vector<std::string>(kProgramSteps, ""));
        text.replace(text.find("1,4,Press"), 9, "1," + field + ",Press");
        sheet_.program = 7;
        ASSERT_TRUE(ProgramFileLoad(sheet_, folder_.Write("index.gpg", text)));
        EXPECT_EQ(sheet_.program, program);
        // The tool type is read whatever the index.
        EXPECT_EQ(sheet_.toolType, "Press");
    }
}

TEST_F(ProgramFilesTest, ARemarkInTheSignedFormIsTag5WithTheRemarkFlag) {
    folder_.WriteTool("Press");
    std::vector<std::string> lines(kProgramSteps, "");
    // -32763 is the signed 16-bit form of 0x8005, a remark with tag 5. Encoding must give the same
    // step tag as 32773 would.
    lines[0] = ",-32763,home,,,,";
    lines[1] = ",,home,,,,";
    lines[2] = ",,end,,,,";
    ASSERT_TRUE(ProgramFileLoad(sheet_, folder_.Write("r.gpg", ProgramFile(lines))));
    EXPECT_EQ(sheet_.program, 4);
    EXPECT_EQ(sheet_.toolType, "Press");
    TProgCode code(sheet_.Grid(), nullptr);
    ProgramBlock block{};
    SetProgramToolType(block, sheet_.toolType);
    // The remark home does not count as the first step, so the live home in row 2 satisfies the
    // check.
    ASSERT_EQ(code.CheckProgram(block, false), 0);
    EXPECT_EQ(block.Steps[0].Tag, 0x8005);
}

TEST_F(ProgramFilesTest, CommentsAreReadAsUtf8OrWindows1252UpToStep128) {
    // The first line contains a comma that must not split it. The blank line clears step 2's
    // comment. "\xE9t\xE9" is Windows-1252 and must be stored as UTF-8. The lines after step 128
    // are ignored.
    std::string text = "<SP_Program_Comment>\r\nfirst, as it is\r\n\r\n\xE9t\xE9\r\n";
    for (int i = 0; i < 200; ++i)
        text += "more\r\n";
    SetRows(*sheet_.Grid(), {"1,end,,,,old", "2,home,,,,old"});
    ASSERT_TRUE(ProgramFileLoad(sheet_, folder_.Write("c.GPC", text)));
    EXPECT_EQ(RowText(*sheet_.Grid(), 1), "1,end,,,,first, as it is");
    EXPECT_EQ(RowText(*sheet_.Grid(), 2), "2,home,,,,");
    EXPECT_EQ(sheet_.Grid()->Cells(colComment, 3), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(sheet_.Grid()->Cells(colComment, 128), "more");

    // Bare LF line ends are accepted as well.
    ASSERT_TRUE(ProgramFileLoad(sheet_, folder_.Write("u.gpc", "<SP_Program_Comment>\nnew\n")));
    EXPECT_EQ(sheet_.Grid()->Cells(colComment, 1), "new");
    // A comment file shorter than the program changes only the steps it covers.
    EXPECT_EQ(sheet_.Grid()->Cells(colComment, 3), "\xC3\xA9t\xC3\xA9"); // beyond the file: kept

    std::vector<std::string> lines(kProgramSteps, "");
    // A comment in a program file is converted from Windows-1252 in the same way.
    lines[0] = ",1,end,,,,\"caf\xE9\"";
    ASSERT_TRUE(ProgramFileLoad(sheet_, folder_.Write("w.gpg", ProgramFile(lines))));
    EXPECT_EQ(sheet_.Grid()->Cells(colComment, 1), "caf\xC3\xA9");
}

class ClipboardTest : public ProgramFilesTest {
protected:
    // Swaps in a memory clipboard, which the destructor restores.
    ClipboardTest() : previous_(SetClipboardStore(&store_)) { Reset(); }
    // Row r reads "r,wait,#r,,,row r"; row 125 carries the macro marker.
    void Reset() {
        for (int r = 1; r <= kProgramSteps; ++r) {
            // Writes the single row starting at row r.
            SetRows(*sheet_.Grid(), {Row(r)}, r);
            // Only row 125 carries the macro marker; every other row's marker is set to 0.
            sheet_.SetRowMarker(r, r == 125 ? ProgramSheet::kMarkerMacro : 0);
        }
        // Cleared so each test can see whether an operation marks the sheet as changed.
        sheet_.modified = false;
    }
    ~ClipboardTest() override { SetClipboardStore(previous_); }

    void Select(int top, int bottom) {
        sheet_.selected = true;
        sheet_.selectionTop = top;
        sheet_.selectionBottom = bottom;
    }
    static std::string Row(int r) { return fmt::format("{},wait,#{},,,row {}", r, r, r); }

    TMemoryClipboardStore store_;
    TClipboardStore* previous_;
};

TEST_F(ClipboardTest, ASelectionMadeUpwardsCopiesTheSameRowsInOrder) {
    // With no selection, copying fails and stores nothing.
    EXPECT_FALSE(ProgramClipboard(sheet_, clipCopy)); // nothing selected
    EXPECT_FALSE(store_.HasText());
    Select(10, 5);
    // A selection from 10 up to 5 copies rows 5 to 10 from the top, like a selection made
    // downwards.
    ASSERT_TRUE(ProgramClipboard(sheet_, clipCopy));
    const std::string upwards = store_.Text();
    Select(5, 10);
    ASSERT_TRUE(ProgramClipboard(sheet_, clipCopy));
    EXPECT_EQ(store_.Text(), upwards);
    // Only fields with blanks are quoted.
    std::string expected;
    // The clipboard text is a marker line, then one line per row with an empty first field. Only
    // the comment, which contains a blank, is quoted.
    expected = "ZTQProgramData\r\n";
    for (int r = 5; r <= 10; ++r)
        expected += fmt::format(",{},wait,#{},,,\"row {}\"\r\n", r, r, r);
    EXPECT_EQ(upwards, expected);
    // Copying never marks the sheet as changed.
    EXPECT_FALSE(sheet_.modified);
}

TEST_F(ClipboardTest, CutMovesTheRowsBelowUpAndEmptiesTheEnd) {
    // The cut covers rows 125 and 126. Rows 127 and 128 move up two places, and the last two rows
    // become empty.
    Select(126, 125);
    ASSERT_TRUE(ProgramClipboard(sheet_, clipCut));
    EXPECT_TRUE(sheet_.modified);
    EXPECT_EQ(RowText(*sheet_.Grid(), 124), "124,wait,#124,,,row 124");
    EXPECT_EQ(RowText(*sheet_.Grid(), 125), "127,wait,#127,,,row 127");
    EXPECT_EQ(RowText(*sheet_.Grid(), 126), "128,wait,#128,,,row 128");
    EXPECT_EQ(RowText(*sheet_.Grid(), 127), ",,,,,");
    EXPECT_EQ(RowText(*sheet_.Grid(), 128), ",,,,,");
    // The cut rows are placed on the clipboard in the same form as a copy.
    EXPECT_EQ(store_.Text(), "ZTQProgramData\r\n,125,wait,#125,,,\"row 125\"\r\n"
                             ",126,wait,#126,,,\"row 126\"\r\n");
}

struct PasteCase {
    const char* what;
    int mode;
    int at;
    std::vector<std::string> expected; // rows from `at` to 128
    std::vector<int> markers;          // the same rows
};

TEST_F(ClipboardTest, PasteOverwritesAndInsertPushesRowsOutAtTheEnd) {
    // Three rows with padded fields and an extra field, which are trimmed and dropped on paste.
    const std::string copied = "ZTQProgramData\r\n, 1 ,end,, , ,  first  \r\n,2,home,,,,\r\n"
                               ",3,wait,#3,,,third,extra\r\n";
    // Paste writes only the rows that fit before 129 and overwrites without moving anything.
    // Insert moves the rows at and below the target down, dropping those pushed past 128 and
    // carrying their markers with them. As the expectations show, pasted rows get marker 2 and
    // inserted rows marker 1.
    const std::vector<PasteCase> cases = {
        {"paste at 127 fills 127 and 128",
         clipPaste,
         127,
         {"1,end,,,,first", "2,home,,,,"},
         {2, 2}},
        {"insert at 127 loses the old 127 and 128",
         clipInsert,
         127,
         {"1,end,,,,first", "2,home,,,,"},
         {1, 1}},
        {"insert at 125 pushes the old rows down with their markers",
         clipInsert,
         125,
         {"1,end,,,,first", "2,home,,,,", "3,wait,#3,,,third", Row(125)},
         {1, 1, 1, ProgramSheet::kMarkerMacro}},
        {"paste at 125 overwrites three rows",
         clipPaste,
         125,
         {"1,end,,,,first", "2,home,,,,", "3,wait,#3,,,third", Row(128)},
         {2, 2, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the full numbered sheet, with the marker on row 125.
        Reset();
        store_.SetText(copied);
        sheet_.row = c.at;
        ASSERT_TRUE(ProgramClipboard(sheet_, c.mode));
        EXPECT_TRUE(sheet_.modified);
        // The row above the target is never touched.
        EXPECT_EQ(RowText(*sheet_.Grid(), c.at - 1), Row(c.at - 1));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const int r = c.at + static_cast<int>(i);
            EXPECT_EQ(RowText(*sheet_.Grid(), r), c.expected[i]) << "row " << r;
            EXPECT_EQ(sheet_.RowMarker(r), c.markers[i]) << "row " << r;
        }
    }
}

TEST_F(ClipboardTest, ForeignTextChangesNothing) {
    // The marker line must match exactly, with its case and a CRLF ending. Any other text fails
    // for both paste and insert and leaves the sheet unchanged.
    for (const std::string text : {"hello\r\n,1,end,,,,\r\n", "ZTQProgramData\n,1,end,,,,\n",
                                   "ztqprogramdata\r\n,1,end,,,,\r\n"}) {
        store_.SetText(text);
        sheet_.row = 3;
        EXPECT_FALSE(ProgramClipboard(sheet_, clipPaste));
        EXPECT_FALSE(ProgramClipboard(sheet_, clipInsert));
        EXPECT_EQ(RowText(*sheet_.Grid(), 3), Row(3));
        EXPECT_EQ(RowText(*sheet_.Grid(), 4), Row(4));
        EXPECT_FALSE(sheet_.modified);
    }
    TMemoryClipboardStore empty;
    SetClipboardStore(&empty);
    // An empty clipboard also fails.
    EXPECT_FALSE(ProgramClipboard(sheet_, clipPaste));
    // store_ is put back before empty goes out of scope, so the clipboard never points at a
    // destroyed store.
    SetClipboardStore(&store_);
}

} // namespace
