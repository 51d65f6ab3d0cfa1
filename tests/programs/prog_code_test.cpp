// The step-code dictionary: decoding a program into the grid, the checker
// that encodes it, the warnings, the keypad range of an operand and the
// checker's message boxes.
#include "tests/programs/ProgramTestSupport.h"

#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Profile.h"
#include "tests/ui/UiTestSupport.h"

#include <cstring>
#include <optional>

namespace {

using namespace progtest;

// Packs a grid cell the way ErrorCell is compared below: row in the low 16 bits, column in the
// high 16 bits. For example, Cell(2, 5) is 2 | 5 << 16 = 327682, and Cell(2, 0) marks a whole row
// as 2. Columns run 1 tag, 2 operation code, 3 operand 1, 4 operand 2, 5 jump address.
constexpr std::uint32_t Cell(int row, int column) {
    return static_cast<std::uint32_t>(row) | static_cast<std::uint32_t>(column) << 16;
}

// A program operand on the wire: the controller's integer, high word first.
std::int32_t WireValue(const std::int32_t& field) {
    // Reads the field's four bytes as two 16-bit words, in the order they are stored, without
    // casting the int32 to a word pointer.
    std::uint16_t w[2];
    std::memcpy(w, &field, sizeof w);
    // Joins the words with the first stored one as the high half. Words {0, 29} give 29; words
    // {0xFFFF, 0xFFE3} give 0xFFFFFFE3, which is -29.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(w[0]) << 16 | w[1]);
}

// Looks the code up as a key in the [Message] section of the shipped message file, with an empty
// default. Check compares each box's text with this lookup.
std::string MessageText(int code) {
    return GetPrivateProfileString("Message", std::to_string(code), "",
                                   ShippedFile("ProgramErrorMessage.gin"));
}

class ProgCodeTest : public ::testing::Test {
protected:
    // grid_ is declared before code_, so it exists when code_ takes its raw pointer. Writing the
    // tool "Press" lets the default tool type of Check pass the tool-table lookup, which otherwise
    // fails with 33.
    ProgCodeTest() : grid_(MakeProgramGrid()), code_(grid_.get(), nullptr) {
        folder_.WriteTool("Press");
    }

    // Checks the rows with the tool "Press"; a failed check's box is
    // answered and must carry its code's text.
    int Check(const std::vector<std::string>& rows, ProgramBlock* out = nullptr,
              const std::string& toolType = "Press") {
        // Clears the cells first so that rows left by an earlier call in the same test, such as a
        // longer case in a table, are not checked with this one.
        grid_->ClearCells();
        SetRows(*grid_, rows);
        ProgramBlock block{};
        // The tool type must be in the block before checking, because the check looks it up in the
        // tool table.
        SetProgramToolType(block, toolType);
        // Every box is logged and answered OK.
        TScriptedSeam seam;
        // The seam's failure hook does nothing, so the log checks below decide the outcome.
        seam.OnFailure = [](const std::string&) {};
        const int result = code_.CheckProgram(block, false);
        // A failed check must show exactly one box, with the text that the message file holds for
        // the returned code.
        if (result != 0) {
            EXPECT_EQ(seam.Log.size(), 1u);
            EXPECT_EQ(seam.Log.at(0).text, MessageText(result));
            EXPECT_EQ(seam.Log.at(0).caption, "Script checker");
            EXPECT_EQ(seam.Log.at(0).flags, MB_OK | MB_ICONWARNING);
        } else {
            // A clean check shows no box at all.
            EXPECT_TRUE(seam.Log.empty());
        }
        // The block is copied out even after a failure, so a test can see how far encoding got.
        if (out)
            *out = block;
        return result;
    }

    DictionaryFolder folder_;
    std::unique_ptr<TStringGrid> grid_;
    TProgCode code_;
};

// Encodes the rows, converts them to the wire layout and back, then decodes them into a fresh
// grid. Apart from the one lossy operand, the grid must come back unchanged.
TEST_F(ProgCodeTest, GridEncodedSentAndReceivedDecodesToTheSameGrid) {
    const std::vector<std::string> rows = {
        ",zero_cal,,,,",
        ",home,,,,",
        "5,mov,#10.50,#20.00,,",
        ",prs_ld,#0.29,#5.00,,",
        ",prs_ld,#-0.29,#5.00,,",
        ",prs_ex,#12.34,#1.00,,",
        "32773,mov,#1.00,#2.00,,",
        ",clct,begin,,,",
        ",judge,JT1,,,",
        ",clct,end,,,",
        ",out,OUT.B0,#5,,",
        "7,wait,#100,,,",
        ",jmp_gt,stroke,#30.00,7,",
        ",end,,,,",
    };
    // A 16-character name fills the name field exactly, while "abc" needs padding with blanks.
    for (const std::string toolType : {"ABCDEFGHIJKLMNOP", "abc"}) {
        SCOPED_TRACE(toolType);
        folder_.WriteTool(toolType);
        ProgramBlock block{};
        ASSERT_EQ(Check(rows, &block, toolType), 0);
        EXPECT_EQ(code_.ErrorCell, 0u);
        // A passing check leaves the block's tool type empty (see the tool-type test), so it is
        // set again before sending.
        SetProgramToolType(block, toolType);

        ProgramBlock wire = block;
        TWinComms::ConvertProgramBlock(&wire, 1);
        // The load operand travels in hundredths: #0.29 becomes 29, and #-0.29 becomes -29 in
        // two's complement across both words.
        EXPECT_EQ(WireValue(wire.Steps[3].Operand1), 29);
        EXPECT_EQ(WireValue(wire.Steps[4].Operand1), -29);
        // The extended stroke #12.34 goes out as whole millimetres, 12.
        EXPECT_EQ(WireValue(wire.Steps[5].Operand1), 12);
        // The remark tag 32773 (0x8005) is compared as the plain field, with no word joining.
        EXPECT_EQ(wire.Steps[6].Tag, 32773);
        // The port operand is sent as its dictionary code, not as a scaled number.
        EXPECT_EQ(WireValue(wire.Steps[10].Operand1), 4354); // "OUT.B0", a code as it is
        std::string padded(toolType);
        padded.resize(16, ' ');
        // Each 16-bit word of the name holds two characters with the bytes swapped. Name byte 2w+1
        // holds padded character 2w, and byte 2w holds character 2w+1.
        for (int w = 0; w < 8; ++w) { // two characters a word, the first in the high byte
            EXPECT_EQ(wire.Name[2 * w + 1], padded[2 * w]);
            EXPECT_EQ(wire.Name[2 * w], padded[2 * w + 1]);
        }

        // Converting back with mode 0 must give the same tool type, with the padding blanks gone.
        TWinComms::ConvertProgramBlock(&wire, 0);
        EXPECT_EQ(ProgramToolType(wire), toolType);
        auto decoded = MakeProgramGrid();
        // The decoder uses its own grid, so nothing can come from cells the encoder filled.
        TProgCode decoder(decoded.get(), nullptr);
        ASSERT_TRUE(decoder.DecodeProgram(wire.Steps));
        std::vector<std::string> expected = rows;
        // Only the prs_ex row loses its fraction on the round trip.
        expected[5] = ",prs_ex,#12.00,#1.00,,"; // whole millimetres on the wire
        // Every row past the program must decode as an empty row.
        for (int r = 1; r <= kProgramSteps; ++r) {
            const std::string want =
                r <= static_cast<int>(expected.size()) ? expected[r - 1] : ",,,,,";
            EXPECT_EQ(RowText(*decoded, r), want) << "row " << r;
        }
    }
}

// Decoding writes every row in full. Old text, including comments and blank cells, is replaced.
TEST_F(ProgCodeTest, DecodingShowsATagOnlyForAnUnknownCodeAndClearsTheWholeRow) {
    ProgramStep steps[kProgramSteps] = {};
    steps[0] = {3, 9999, 4112, 5, 7, 0, 0};   // code not in the dictionary
    steps[1] = {0x8005, 1, 0, 0, 0, 0, 0};    // a remark "end" with tag 5
    steps[2] = {0, 512, 0, 0, 0, 0x30, 0x99}; // operand 1 of a kind without text
    // Row 1 starts with a comment and a blank step cell. Both must be gone after decoding.
    grid_->SetCells(colComment, 1, "old comment");
    grid_->SetCells(colStep, 1, " ");
    ASSERT_TRUE(code_.DecodeProgram(steps));
    // An unknown code keeps only its tag; the code, operand, address and comment cells are all
    // emptied.
    EXPECT_EQ(RowText(*grid_, 1), "3,,,,,");
    EXPECT_EQ(grid_->Cells(colStep, 1), "");
    // The remark flag is kept in the shown tag: 0x8005 reads 32773.
    EXPECT_EQ(RowText(*grid_, 2), "32773,end,,,,");
    // Code 512 decodes as mov. The operand whose kind has no text stays empty, while the other
    // shows #0.00.
    EXPECT_EQ(RowText(*grid_, 3), ",mov,,#0.00,,");
}

struct CheckCase {
    const char* what;
    std::vector<std::string> rows;
    int code;
    std::uint32_t cell; // the marked cell; 0 where the rule marks none
    // 1 turns the load limit on; only the case that tests turning it off sets 0.
    int loadCheck = 1;
};

TEST_F(ProgCodeTest, EveryRuleGivesItsCodeAtItsCell) {
    // The limits of the tool "Press": load 50 kN, stroke 100 mm, speed 300 mm/s.
    // A "probe" code whose operands are allowed but unknown or kindless.
    folder_.Write("code.gin", [&] {
        std::string t = folder_.Read("code.gin");
        t.replace(t.find("[opcd]\r\n"), 8, "[opcd]\r\nprobe=2000\r\n");
        return t;
    }());
    // probe allows "ghost", which no operand group defines (codes 9 and 10), and "#Value", for
    // which probe has no numeric kind (codes 11 and 12).
    folder_.Write("oplnd1.gin", folder_.Read("oplnd1.gin") +
                                    "[probe]\r\nghost=\r\nload=\r\nbegin=\r\n#Value=\r\n");
    folder_.Write("oplnd2.gin", folder_.Read("oplnd2.gin") + "[probe]\r\nghost=\r\n#Value=\r\n");
    const std::string home = ",home,,,,", end = ",end,,,,";
    // Tags run 0 to 1023, and 32768 adds the remark flag, so 32775 is a remark carrying tag 7.
    // Remarks still need a jump address but count as neither an end nor a jump target. Load is
    // bounded at ±50 inclusive, so 50.01 gives 24. Stroke 100.01 and speed 300.5 exceed the tool.
    // Errors that mark no cell expect 0.
    const std::vector<CheckCase> cases = {
        {"clean", {home, end}, 0, 0},
        {"no end", {home}, 1, 0},
        {"the only end is a remark", {home, "32768,end,,,,"}, 1, 0},
        {"tag 1023 is the largest", {"1023,home,,,,", end}, 0, 0},
        {"tag beyond 1023", {"1024,home,,,,", end}, 2, Cell(1, 1)},
        {"jump beyond 1023", {home, ",jmp,,,1024,", end}, 3, Cell(2, 5)},
        {"jump to a tag only a remark carries",
         {"32775,home,,,,", home, ",jmp,,,7,", end},
         4,
         Cell(3, 5)},
        {"unknown operation code", {home, ",bogus,,,,", end}, 5, Cell(2, 2)},
        {"no step", {}, 6, 0},
        {"operand 1 not allowed", {home, ",mov,begin,#1,,", end}, 7, Cell(2, 3)},
        {"operand 2 not allowed", {home, ",mov,#1,load,,", end}, 8, Cell(2, 4)},
        {"operand 1 not in the dictionary", {home, ",probe,ghost,,,", end}, 9, Cell(2, 3)},
        {"operand 2 not in the dictionary", {home, ",probe,load,ghost,,", end}, 10, Cell(2, 4)},
        {"operand 1 number without a kind", {home, ",probe,#1,,,", end}, 11, Cell(2, 3)},
        {"operand 2 number without a kind", {home, ",probe,begin,#3,,", end}, 12, Cell(2, 4)},
        {"operand 1 missing", {home, ",mov,,,,", end}, 13, Cell(2, 3)},
        {"operand 2 missing", {home, ",mov,#1,,,", end}, 14, Cell(2, 4)},
        {"jump without address", {home, ",jmp,,,,", end}, 15, Cell(2, 5)},
        {"a remark jump without address too", {home, "32768,jmp,,,,", end}, 15, Cell(2, 5)},
        {"address on a step that does not jump",
         {"3,home,,,,", ",wait,#1,,3,", end},
         16,
         Cell(2, 5)},
        {"a tag used again marks the later row",
         {home, "5,wait,#1,,,", ",wait,#2,,,", "5,end,,,,"},
         19,
         Cell(4, 1)},
        {"judged without clct begin", {home, ",judge,JT1,,,", end}, 20, 0},
        {"a remark judge needs no clct", {home, "32768,judge,JT1,,,", end}, 0, 0},
        {"judged without clct end", {home, ",clct,begin,,,", ",judge,JT1,,,", end}, 21, 0},
        {"second clct begin", {home, ",clct,begin,,,", ",clct,begin,,,", end}, 22, Cell(3, 3)},
        {"load check off lets 50.01 pass", {home, ",prs_ld,#50.01,#1,,", end}, 0, 0, 0},
        {"load 50 is the bound", {home, ",prs_ld,#50,#1,,", ",keep_ld,#-50,#1,,", end}, 0, 0},
        {"load 50.01", {home, ",prs_ld,#50.01,#1,,", end}, 24, Cell(2, 3)},
        {"load -50.01", {home, ",keep_ld,#-50.01,#1,,", end}, 24, Cell(2, 3)},
        {"load compared in operand 2", {home, ",jmp_gt,load,#60,1,", "1,end,,,,"}, 24, Cell(2, 4)},
        {"stroke beyond the tool", {home, ",mov,#100.01,#1,,", end}, 25, Cell(2, 3)},
        {"extended stroke beyond the tool", {home, ",prs_ex,#-101,#1,,", end}, 25, Cell(2, 3)},
        {"speed beyond the tool", {home, ",mov,#1,#300.5,,", end}, 26, Cell(2, 4)},
        {"negative stroke limit", {home, ",lmt_st,#-1,,,", end}, 27, Cell(2, 3)},
        {"empty middle row", {home, "", end}, 28, Cell(2, 0)},
        {"no home", {end}, 29, 0},
        {"zero_cal after a step", {home, ",zero_cal,,,,", end}, 30, Cell(2, 2)},
        {"zero_cal after an ordinary step",
         {",mov,#1,#1,,", ",zero_cal,,,,", home, end},
         30,
         Cell(2, 2)},
        {"zero_cal after three remarks is first",
         {"32768,mov,#1,#1,,", "32768,wait,#1,,,", "32768,home,,,,", ",zero_cal,,,,", home, end},
         0,
         0},
        {"second zero_cal", {",zero_cal,,,,", ",zero_cal,,,,", home, end}, 31, Cell(2, 2)},
        {"output to an input port", {home, ",out,IN,#1,,", end}, 32, Cell(2, 3)},
        {"operand 1 not a number", {home, ",wait,#1x,,,", end}, 34, Cell(2, 3)},
        {"operand 1 only a sign", {home, ",wait,#,,,", end}, 34, Cell(2, 3)},
        {"operand 1 beyond 32 bits", {home, ",wait,#3e9,,,", end}, 34, Cell(2, 3)},
        {"operand 2 beyond 32 bits once scaled", {home, ",mov,#1,#3e7,,", end}, 35, Cell(2, 4)},
    };
    // ErrorCell is reset for each case, because a failed check does not always overwrite an
    // earlier mark; code 33 keeps it, as the tool-type test shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        code_.ErrorCell = 0;
        // The load-check setting stays on code_, so every case sets it.
        code_.SetLoadCheck(c.loadCheck);
        EXPECT_EQ(Check(c.rows), c.code);
        EXPECT_EQ(code_.ErrorCell, c.cell);
    }
}

TEST_F(ProgCodeTest, TheToolTypeMustBeInTheToolTableAndTheBlockIsClearedWhole) {
    ProgramBlock block{};
    // The mark is set in advance to show that a tool-type failure leaves it alone.
    code_.ErrorCell = Cell(3, 3);
    EXPECT_EQ(Check({",home,,,,", ",end,,,,"}, &block, "Missing"), 33);
    EXPECT_EQ(code_.ErrorCell, Cell(3, 3)); // the mark of the last error stays
    EXPECT_EQ(Check({",home,,,,", ",end,,,,"}, &block, ""), 33);

    // The same block, left over from the failed checks, is reused. A passing check must clear it
    // whole.
    ASSERT_EQ(Check({"9,home,,,,", ",end,,,,"}, &block), 0);
    EXPECT_EQ(ProgramToolType(block), "");
    EXPECT_EQ(block.Steps[0].Tag, 9);
    // home encodes as code 2 and end as code 1; the tag 9 goes into the step unchanged.
    EXPECT_EQ(block.Steps[0].Code, 2);
    EXPECT_EQ(block.Steps[1].Code, 1);
    const ProgramStep empty{};
    // Compares bytes, so every field of the third step must be zero, not just its code.
    EXPECT_EQ(std::memcmp(&block.Steps[2], &empty, sizeof empty), 0);
}

// The error in row 3 stops encoding there. Row 2 is already encoded, and the end in row 4 is not.
TEST_F(ProgCodeTest, AnErrorStopsTheEncodingAtItsRow) {
    ProgramBlock block{};
    ASSERT_EQ(Check({",home,,,,", ",mov,#1,#2,,", ",bogus,,,,", ",end,,,,"}, &block), 5);
    EXPECT_EQ(block.Steps[1].Code, 512);
    EXPECT_EQ(block.Steps[1].Operand1Kind, 0x20);
    EXPECT_EQ(block.Steps[1].Operand2Kind, 0x30);
    // Reads operand 2's bytes as a float. Before any wire conversion, a mov speed is stored as the
    // float 2.0, not as an integer.
    float v;
    std::memcpy(&v, &block.Steps[1].Operand2, sizeof v);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(block.Steps[3].Code, 0);
}

TEST_F(ProgCodeTest, AGroupThatNamesItselfEndsTheWalk) {
    std::string t = folder_.Read("oplnd1.gin");
    // Adds to [mov] a group entry that names mov itself and one that names Ports. The 7 replaced
    // characters are "[mov]\r\n".
    t.replace(t.find("[mov]\r\n"), 7, "[mov]\r\n*Again=mov\r\n*Ports=Ports\r\n");
    folder_.Write("oplnd1.gin", t);
    // The self-naming group must not loop forever or open new operands: begin is still refused
    // with 7.
    EXPECT_EQ(Check({",home,,,,", ",mov,begin,#1,,", ",end,,,,"}), 7);
    // OUT.W, from the Ports group listed after the self-reference, is still allowed.
    EXPECT_EQ(Check({",home,,,,", ",mov,OUT.W,#1,,", ",end,,,,"}),
              0); // groups after it still count
}

// Without code.gin, even home is unknown. The check stops at the first row, marking row 1, column
// 2.
TEST_F(ProgCodeTest, WithoutTheCodeFileTheFirstOperationCodeIsUnknown) {
    folder_.Remove("code.gin");
    EXPECT_EQ(Check({",home,,,,", ",end,,,,"}), 5);
    EXPECT_EQ(code_.ErrorCell, Cell(1, 2));
}

TEST_F(ProgCodeTest, WithoutTheMessageFileTheBoxSaysErrorOfUnknown) {
    folder_.Remove("ProgramErrorMessage.gin");
    GTestSeam seam;
    seam.Box(IDYES);
    // Mode 1 asks a yes/no question, and the IDYES reply returns true. With no message file, the
    // text falls back to "Error of unknown" and the caption is empty.
    EXPECT_TRUE(code_.ShowProgramMessage(7, "title", 1));
    EXPECT_EQ(seam.Log.at(0).text, "Error of unknown");
    EXPECT_EQ(seam.Log.at(0).caption, "");
    EXPECT_EQ(seam.Log.at(0).flags, MB_YESNO | MB_ICONQUESTION);

    // The new file has a title key and only key 999.
    folder_.Write("ProgramErrorMessage.gin", "[Message]\r\ntitle=T\r\n999=Other\r\n");
    seam.Box(IDOK);
    // Code 12 is absent, so the text comes from key 999, and the caption is read from the "title"
    // key. Mode 0 answered IDOK returns false.
    EXPECT_FALSE(code_.ShowProgramMessage(12, "title", 0));
    EXPECT_EQ(seam.Log.at(1).text, "Other");
    EXPECT_EQ(seam.Log.at(1).caption, "T");
}

struct WarningCase {
    const char* what;
    std::vector<std::string> rows;
    // A warning number; its message is keyed by the number in mode 1 and by the number plus 100 in
    // mode 0.
    int warning; // 0: none
    std::uint32_t cell;
};

TEST_F(ProgCodeTest, WarningsAreNoticesInMode0AndQuestionsInMode1) {
    const std::string home = ",home,,,,", end = ",end,,,,";
    // A stroke compared at or above the lmt_st value warns (100), so 50 against 50 counts. A
    // program with no live judge warns (101). A press step between a tag and a later jump back to
    // it warns (102) and marks its operation cell.
    const std::vector<WarningCase> cases = {
        {"clean", {home, ",clct,begin,,,", ",judge,JT1,,,", ",clct,end,,,", end}, 0, 0},
        {"compare beyond the stroke limit",
         {home, ",lmt_st,#50,,,", "3,clct,begin,,,", ",judge,JT1,,,", ",clct,end,,,",
          ",jmp_gt,stroke,#60,3,", end},
         100,
         0},
        {"compare exactly at the stroke limit",
         {home, ",lmt_st,#50,,,", "3,clct,begin,,,", ",judge,JT1,,,", ",clct,end,,,",
          ",jmp_gt,stroke,#50,3,", end},
         100,
         0},
        {"no judge", {home, end}, 101, 0},
        {"a remark judge does not count",
         {home, ",clct,begin,,,", "32768,judge,JT1,,,", ",clct,end,,,", end},
         101,
         0},
        {"press step inside a backward loop",
         {home, "4,clct,begin,,,", ",mov,#1,#1,,", ",judge,JT1,,,", ",clct,end,,,", ",jmp,,,4,",
          end},
         102,
         Cell(3, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramBlock block{};
        // Each program must first pass the check, because warnings are read from the encoded
        // block.
        ASSERT_EQ(Check(c.rows, &block), 0);
        for (int ask : {0, 1}) {
            for (int reply : {IDYES, IDNO}) {
                // Mode 0 only shows an OK box, so the NO reply is not scripted for it.
                if (ask == 0 && reply == IDNO)
                    continue;
                code_.ErrorCell = 0;
                GTestSeam seam;
                // A reply is scripted only when a warning is expected. Done then proves that the
                // reply was used, and that nothing was scripted for a clean program.
                if (c.warning != 0)
                    seam.Box(reply);
                const bool goOn = code_.CheckWarnings(block, ask);
                EXPECT_TRUE(seam.Done());
                // Only the loop warning marks a cell; every other case must leave the reset 0.
                EXPECT_EQ(code_.ErrorCell, c.cell);
                if (c.warning == 0) {
                    EXPECT_TRUE(goOn);
                    continue;
                }
                const TScriptedSeam::Shown& box = seam.Log.at(0);
                EXPECT_EQ(box.caption, "Script checker warning");
                if (ask == 0) {
                    // In mode 0 a warning always stops, whatever the reply.
                    EXPECT_FALSE(goOn);
                    EXPECT_EQ(box.text, MessageText(c.warning + 100));
                    EXPECT_EQ(box.flags, MB_OK | MB_ICONWARNING);
                } else {
                    // In mode 1 the program goes on only when the answer is yes.
                    EXPECT_EQ(goOn, reply == IDYES);
                    EXPECT_EQ(box.text, MessageText(c.warning));
                    EXPECT_EQ(box.flags, MB_YESNO | MB_ICONQUESTION);
                }
            }
        }
    }
}

struct RangeCase {
    const char* what;
    StepCells cells;
    int column;
    bool takesNumber;
    double min, max;
};

TEST_F(ProgCodeTest, OperandRangeFollowsTheKindAndThePortWidth) {
    // The PIO section gives separate maxima for a whole port, a word port and a byte port. "$FA0"
    // is read as hexadecimal, which is 4000.
    folder_.Write("input.gin",
                  "[PIO]\r\ndp=100\r\nmin=0\r\nmax=$FA0\r\nmax16=3000\r\nmax8=200\r\n"
                  "title=Port\r\nunit=hex\r\n[LOAD]\r\ndp=2\r\nmin=-20.5\r\nmax=20.5\r\n");
    // A port name without a suffix takes max, ".W" takes max16 and ".B0" takes max8. A suffix of
    // three characters takes no number. mov's speed section is absent from this file, so both
    // bounds default to 0.
    const std::vector<RangeCase> cases = {
        {"port without suffix", {"", "", "out", "OUT", "#1"}, 4, true, 0, 4000},
        {"word port", {"", "", "out", "OUT.W", "#1"}, 4, true, 0, 3000},
        {"byte port", {"", "", "out", "OUT.B0", "#1"}, 4, true, 0, 200},
        {"three characters after the point", {"", "", "out", "OUT.B12", "#1"}, 4, false, 0, 0},
        {"load of a press step", {"", "", "prs_ld", "", ""}, 3, true, -20.5, 20.5},
        {"speed: a section the file lacks takes the defaults",
         {"", "", "mov", "#1", ""},
         4,
         true,
         0,
         0},
        {"a jump takes no number", {"", "", "jmp", "", ""}, 3, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string unit, title;
        // Sentinels of -1 show whether the call wrote the outputs.
        int decimals = -1;
        double max = -1, min = -1;
        ASSERT_EQ(code_.GetOperandRange(c.column, c.cells, unit, title, decimals, max, min),
                  c.takesNumber);
        // The outputs are checked only when the operand takes a number.
        if (!c.takesNumber)
            continue;
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
}

TEST_F(ProgCodeTest, TheKeypadRangeOfTheShippedDictionaryFitsAValueRange) {
    ValueRange range{};
    // Uses the shipped input.gin, still unchanged at this point.
    ASSERT_TRUE(code_.GetOperandRange(3, StepCells{"", "", "prs_ld", "", ""}, range));
    EXPECT_EQ(range.decimals, 2);
    EXPECT_EQ(range.min, -2000);
    EXPECT_EQ(range.max, 2000);
    EXPECT_STREQ(range.caption, "Load");
    EXPECT_STREQ(range.unit, "kN");

    // Long texts are cut to what the range holds, never inside a character.
    std::string accents;
    for (int i = 0; i < 50; ++i)
        accents += "\xC3\xA9"; // é, two bytes
    // Overwrites input.gin with a title of 100 characters and a unit of 100 bytes.
    folder_.Write("input.gin",
                  "[LOAD]\r\ntitle=" + std::string(100, 'x') + "\r\nunit=" + accents + "\r\n");
    ASSERT_TRUE(code_.GetOperandRange(3, StepCells{"", "", "prs_ld", "", ""}, range));
    // The caption is cut to 87 bytes.
    EXPECT_EQ(std::string(range.caption), std::string(87, 'x'));
    // The unit is cut to 62 bytes, which is 31 whole two-byte characters; an odd cut would split
    // one.
    EXPECT_EQ(std::string(range.unit), accents.substr(0, 62));
}

} // namespace
