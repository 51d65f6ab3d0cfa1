// The program editor: editing through the step menu, keys and undo, the
// selection, drawing, the operand menu and keypad, files through the file
// dialogs, closing, macros and the print-out.
#include "programs/ProgramFiles.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgM.h"
#include "tests/programs/EditorFolder.h"

#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/Dispatcher.h"
#include "platform/Profile.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UI.h"
#include "programs/Register.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using namespace progtest;

// Each test gets a fresh folder, an in-memory clipboard store in place of the current one, and
// editor 1 with no owner. second_ stays null unless a test needs another editor.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeEditorFolder();
        previousStore_ = SetClipboardStore(&clipboard_);
        editor_ = TCProg::CreateForWizard(1, nullptr);
    }
    // Each editor is marked unmodified before Free so no save question stops teardown. Tests that
    // close an editor themselves null its pointer so it is not freed twice. The previous clipboard
    // store is put back after messages are processed.
    void TearDown() override {
        for (TCProg* e : {editor_, second_})
            if (e) {
                e->SetModified(false);
                e->Free();
            }
        Application->ProcessMessages();
        SetClipboardStore(previousStore_);
        folder_.reset();
    }

    TStringGrid& Grid() { return *editor_->StringGrid; }
    // Row r reads "r,wait,#r,,,c r".
    void Fill() {
        // Rows are written one at a time, and the modified flag is cleared afterwards so each case
        // starts unmodified.
        for (int r = 1; r <= kProgramSteps; ++r)
            SetRows(Grid(), {Row(r)}, r);
        editor_->SetModified(false);
    }
    static std::string Row(int r) { return fmt::format("{},wait,#{},,,c {}", r, r, r); }
    // The tag cell of the row is focused first because the menu commands act on the focused row.
    void Step(TMenuItem* item, int row) {
        Grid().FocusCell(colTag, row);
        editor_->PopupMenu3Click(item);
    }
    // This is the keyboard route: Shift goes down at `from` and comes up at `to`, and `to` may lie
    // above `from`. The key is passed in a variable because the handlers take it by reference.
    void SelectRows(int from, int to) {
        Grid().FocusCell(colTag, from);
        std::uint16_t shift = VK_SHIFT;
        editor_->StringGridKeyDown(&Grid(), shift, ssShift);
        Grid().FocusCell(colCode, to);
        editor_->StringGridKeyUp(&Grid(), shift, 0);
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    TMemoryClipboardStore clipboard_;
    TClipboardStore* previousStore_ = nullptr;
    TCProg* editor_ = nullptr;
    TCProg* second_ = nullptr;
};

struct StepCase {
    const char* what;
    int command; // 1 Clear, 2 Insert, 3 Delete
    int row;
    std::vector<std::pair<int, std::string>> rows; // row -> text afterwards
};

// Each case fills the grid, runs one command and checks the named rows. Insert at 64 empties 64,
// moves old 64 to 65 and old 127 to 128, and drops old 128. Delete at 64 pulls 65 up and empties
// 128. Two undos must both give back the full original grid.
TEST_F(EditorTest, StepMenuClearsInsertsAndDeletesRows) {
    const std::string empty = ",,,,,";
    const std::vector<StepCase> cases = {
        {"insert at 1", 2, 1, {{1, empty}, {2, Row(1)}, {128, Row(127)}}},
        {"insert at 64", 2, 64, {{63, Row(63)}, {64, empty}, {65, Row(64)}, {128, Row(127)}}},
        {"insert at 128 only empties it", 2, 128, {{127, Row(127)}, {128, empty}}},
        {"delete at 1", 3, 1, {{1, Row(2)}, {127, Row(128)}, {128, empty}}},
        {"delete at 64", 3, 64, {{63, Row(63)}, {64, Row(65)}, {128, empty}}},
        {"delete at 128 only empties it", 3, 128, {{127, Row(127)}, {128, empty}}},
        {"clear 1", 1, 1, {{1, empty}, {2, Row(2)}}},
        {"clear 64", 1, 64, {{63, Row(63)}, {64, empty}, {65, Row(65)}}},
        {"clear 128", 1, 128, {{127, Row(127)}, {128, empty}}},
    };
    // Slot 0 is unused so the command numbers 1 to 3 index the items directly.
    TMenuItem* items[4] = {nullptr, editor_->N1, editor_->N2, editor_->N3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill();
        Step(items[c.command], c.row);
        EXPECT_TRUE(editor_->Modified());
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(RowText(Grid(), row), text) << "row " << row;
        editor_->Undo();
        editor_->Undo(); // a second undo gives the same
        for (int r = 1; r <= kProgramSteps; ++r)
            ASSERT_EQ(RowText(Grid(), r), Row(r)) << "row " << r;
    }
}

// A remark turns tag 5 into 5 - 32768 = -32763 and an empty tag into -32768, and a second remark
// gives back 5. A popup answered with "" opens the menu and dismisses it, which shows that N5's
// check follows the focused row without modifying anything.
TEST_F(EditorTest, RemarkWritesTheSignedFormAndTheCheckMarkFollows) {
    SetRows(Grid(), {"5,wait,#1,,,", ",end,,,,"});
    Grid().FocusCell(colTag, 1);
    {
        GTestSeam seam;
        seam.Popup(""); // opened and dismissed
        editor_->PopupMenu3->Popup(0, 0);
        EXPECT_TRUE(seam.Done());
        EXPECT_FALSE(editor_->N5->Checked());
        EXPECT_FALSE(editor_->Modified());
    }
    Step(editor_->N5, 1);
    EXPECT_EQ(Grid().Cells(colTag, 1), "-32763");
    EXPECT_TRUE(editor_->N5->Checked());
    Step(editor_->N5, 2);
    EXPECT_EQ(Grid().Cells(colTag, 2), "-32768");
    Grid().FocusCell(colTag, 1);
    {
        GTestSeam seam;
        seam.Popup("");
        editor_->PopupMenu3->Popup(0, 0);
        EXPECT_TRUE(editor_->N5->Checked());
    }
    Step(editor_->N5, 1);
    EXPECT_EQ(Grid().Cells(colTag, 1), "5");
    EXPECT_FALSE(editor_->N5->Checked());
}

// The key is reset before each call because the handler takes it by reference. Delete on the
// remarked tag -32763 leaves "32768" rather than an empty cell, while the plain tag 7 becomes
// empty.
TEST_F(EditorTest, DeleteKeepsTheRemarkFlagOfATagCell) {
    SetRows(Grid(), {"-32763,wait,#1,,,", "7,wait,#2,,,"});
    std::uint16_t key = VK_DELETE;
    for (int row : {1, 2}) {
        Grid().FocusCell(colTag, row);
        key = VK_DELETE;
        editor_->StringGridKeyDown(&Grid(), key, 0);
    }
    EXPECT_EQ(Grid().Cells(colTag, 1), "32768");
    EXPECT_EQ(Grid().Cells(colTag, 2), "");
    Grid().FocusCell(colOperand1, 2);
    key = VK_DELETE;
    editor_->StringGridKeyDown(&Grid(), key, 0);
    EXPECT_EQ(RowText(Grid(), 2), ",wait,,,,");
    EXPECT_TRUE(editor_->Modified());
}

// Selecting 5 to 8 or 8 to 5 must copy the same text, and each copy ends the selection (state 0).
// Each copied row begins with an empty field and has its comment quoted. Cut removes rows 5 to 8:
// old 9 moves up to 5, old 128 to 124, and 125 to 128 become empty, while the clipboard gets the
// same text as a copy.
TEST_F(EditorTest, ASelectionMadeEitherWayCopiesAndCutsTheSameRows) {
    Fill();
    SelectRows(5, 8);
    EXPECT_EQ(editor_->SelectionState, 3);
    editor_->BitBtnClick(editor_->BitBtn8);
    const std::string downwards = clipboard_.Text();
    EXPECT_EQ(editor_->SelectionState, 0);
    SelectRows(8, 5);
    editor_->BitBtnClick(editor_->BitBtn8);
    EXPECT_EQ(clipboard_.Text(), downwards);
    EXPECT_NE(downwards.find(",5,wait,#5,,,\"c 5\"\r\n"), std::string::npos);
    EXPECT_NE(downwards.find(",8,wait,#8,,,\"c 8\"\r\n"), std::string::npos);

    SelectRows(8, 5);
    editor_->BitBtnClick(editor_->BitBtn9);
    EXPECT_EQ(RowText(Grid(), 5), Row(9));
    EXPECT_EQ(RowText(Grid(), 124), Row(128));
    EXPECT_EQ(RowText(Grid(), 125), ",,,,,");
    EXPECT_EQ(clipboard_.Text(), downwards);

    // Without a finished selection Copy does nothing.
    clipboard_.SetText("kept");
    editor_->BitBtnClick(editor_->BitBtn8);
    EXPECT_EQ(clipboard_.Text(), "kept");

    // Selecting a cell clears the markers and the error mark.
    editor_->SetRowMarker(3, ProgramSheet::kMarkerPasted);
    // Row 3, column 2 in the ErrorCell packing.
    editor_->ProgramCode->ErrorCell = 3 | 2u << 16;
    Grid().FocusCell(colCode, 4);
    EXPECT_EQ(editor_->RowMarker(3), 0);
    EXPECT_EQ(editor_->ProgramCode->ErrorCell, 0u);
}

struct DrawCase {
    const char* what;
    bool marker, selection, error, running, tagTrace;
    TColor tagCell, operandCell; // columns 1 and 3 of row 4
};

// Each case adds one layer. The selection is given bottom-up as 6 to 3 and covers row 4. The error
// mark is on row 4, column 3, so it shows only in the operand cell. A running step 4 covers both
// cells, and TAG Trace (SpeedButton3) down replaces the running colour. The pixel read lies near
// the lower right of the 60 by 19 cell.
TEST_F(EditorTest, LaterColoursWinWhenACellIsDrawn) {
    const std::vector<DrawCase> cases = {
        {"marker", true, false, false, false, false, TCProg::kMarkerColors[2],
         TCProg::kMarkerColors[2]},
        {"selection over marker", true, true, false, false, false, TCProg::kSelectionColor,
         TCProg::kSelectionColor},
        {"error cell over selection", true, true, true, false, false, TCProg::kSelectionColor,
         TCProg::kErrorColor},
        {"running step over all", true, true, true, true, false, TCProg::kRunningColor,
         TCProg::kRunningColor},
        {"running step with TAG Trace down", true, true, true, true, true, TCProg::kTagTraceColor,
         TCProg::kTagTraceColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor_->SetRowMarker(4, c.marker ? ProgramSheet::kMarkerPasted : 0);
        editor_->SelectionState = c.selection ? 3 : 0;
        editor_->SelectionTop = 6;
        editor_->SelectionBottom = 3;
        editor_->ProgramCode->ErrorCell = c.error ? (4u | 3u << 16) : 0;
        editor_->CurrentStep = c.running ? 4 : 0;
        editor_->SpeedButton3->SetDown(c.tagTrace);
        for (auto [col, expected] : {std::pair{colTag, c.tagCell}, {colOperand1, c.operandCell}}) {
            TBitmap bitmap(60, 19);
            editor_->PaintCellTo(bitmap.Canvas(), col, 4, TRect{0, 0, 60, 19});
            EXPECT_EQ(bitmap.Pixel(57, 16), expected) << "column " << col;
        }
    }
}

// Choosing Load from the operand menu opens the keypad modally. There "12.5" and Enter are typed,
// and the cell receives "#12.50", with two decimals as the keypad answers it. The range caption
// must show both -2000 and 2000.
TEST_F(EditorTest, TheOperandMenuOffersTheGroupAndTheKeypadTakesTheLoadRange) {
    SetRows(Grid(), {",prs_ld,,,,"});
    GTestSeam seam;
    std::string caption, range;
    seam.Popup("Load").Modal([&](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        caption = k.Caption();
        range = k.Ran->Caption();
        for (char c : std::string("12.5\r"))
            k.FormKeyPress(&k, c);
    });
    editor_->CellAction(colOperand1, 1, 0, 0);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(seam.Log.at(0).text, "Load|Load table");
    EXPECT_EQ(caption, "Load");
    EXPECT_NE(range.find("-2000"), std::string::npos) << range;
    EXPECT_NE(range.find("2000"), std::string::npos) << range;
    EXPECT_EQ(Grid().Cells(colOperand1, 1), "#12.50"); // as the keypad answers it

    // Answers are queued in order: LoadTbl7 is written straight from the menu without the keypad,
    // and OUT.B1 is queued before the row changes to out.
    seam.Popup("LoadTbl7");
    editor_->CellAction(colOperand1, 1, 0, 0);
    EXPECT_EQ(Grid().Cells(colOperand1, 1), "LoadTbl7");
    seam.Popup("OUT.B1");
    SetRows(Grid(), {",out,,,,"});
    editor_->CellAction(colOperand1, 1, 0, 0); // nested twice: Ports, Output ports
    EXPECT_EQ(Grid().Cells(colOperand1, 1), "OUT.B1");
    EXPECT_TRUE(seam.Done());

    SetRows(Grid(), {",end,,,,"}); // no operand section: no menu
    editor_->CellAction(colOperand1, 1, 0, 0);
    EXPECT_TRUE(seam.Done());
}

// Saving at BitBtn3 opens in the tool type's folder Program/Press. It names the editor after the
// file, clears the modified flag and writes a .gpc file beside the .gpg. Opening the file in
// editor 2 with BitBtn2 brings back the rows, tool type "Press" and program index 6.
TEST_F(EditorTest, FilesGoThroughTheFileDialogs) {
    SetRows(Grid(), {"3,home,,,,first", ",end,,,,"});
    editor_->SetToolType("Press");
    editor_->SetProgramIndex(6);
    editor_->SetModified(true);
    const std::string path = (folder_->Dir() / "Program" / "Press" / "p.gpg").string();
    {
        GTestSeam seam;
        seam.File(path);
        editor_->BitBtnClick(editor_->BitBtn3);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(editor_->SaveDialog->InitialDir, (folder_->Dir() / "Program" / "Press").string());
    EXPECT_EQ(editor_->Caption(), "p.gpg");
    EXPECT_FALSE(editor_->Modified());
    EXPECT_TRUE(fs::exists(folder_->Dir() / "Program" / "Press" / "p.gpc"));

    second_ = TCProg::CreateForWizard(2, nullptr);
    {
        GTestSeam seam;
        seam.File(path);
        second_->BitBtnClick(second_->BitBtn2);
    }
    EXPECT_EQ(RowText(*second_->StringGrid, 1), "3,home,,,,first");
    EXPECT_EQ(second_->ToolType(), "Press");
    EXPECT_EQ(second_->ProgramIndex(), 6);
    EXPECT_EQ(second_->Caption(), "p.gpg");

    // An unreadable file: warning 9, caption and modified flag kept.
    second_->SetModified(true);
    {
        GTestSeam seam;
        seam.File(folder_->Write("bad.gpg", "not a program")).Box(IDOK, "could not be read");
        second_->BitBtnClick(second_->BitBtn2);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(second_->Caption(), "p.gpg");
    EXPECT_TRUE(second_->Modified());

    // A tool type that is no plain name never picks the save folder.
    for (const std::string tool : {"../x", "a/b", "..", "bad\x01"}) {
        second_->SetToolType(tool);
        EXPECT_EQ(second_->SaveFolder(), ExeDir() + "Program") << tool;
    }
}

// With no tool type, the check stops at "No tool type". With Press it reports the mov on row 2,
// column 4, because operand 2 is missing.
TEST_F(EditorTest, CheckerMarksTheErrorCellAndScrollsToIt) {
    SetRows(Grid(), {",home,,,,", ",mov,#1,,,", ",end,,,,"});
    {
        GTestSeam seam;
        seam.Box(IDOK, "No tool type");
        editor_->BitBtnClick(editor_->BitBtn1);
        EXPECT_TRUE(seam.Done());
    }
    editor_->SetToolType("Press");
    GTestSeam seam;
    seam.Box(IDOK, "needs operand 2");
    editor_->BitBtnClick(editor_->BitBtn1);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(editor_->ProgramCode->ErrorCell, 2u | 4u << 16);
}

// Creating editor 2 makes CProg point at it. Answering IDNO to "not saved" leaves the modified
// editor 1 open. Once unmodified, editor 1 closes and editor_ is nulled so teardown skips it.
// CProg still points at editor 2, whose caption stays "Editor2".
TEST_F(EditorTest, ClosingAModifiedEditorAsksAndTheNewestStaysNamed) {
    second_ = TCProg::CreateForWizard(2, nullptr);
    EXPECT_EQ(CProg, second_);
    editor_->SetModified(true);
    {
        GTestSeam seam;
        seam.Box(IDNO, "not saved");
        editor_->Close();
        EXPECT_TRUE(seam.Done());
    }
    Application->ProcessMessages();
    EXPECT_TRUE(editor_->Visible());
    editor_->SetModified(false);
    editor_->Close();
    Application->ProcessMessages();
    editor_ = nullptr;
    EXPECT_EQ(CProg, second_);
    EXPECT_EQ(second_->Caption(), "Editor2");
}

TEST_F(EditorTest, TheBackupViewShowsTheBlock) {
    // Tag 0x8005 is shown unsigned as 32773, code 2 as home and code 1 as end. Backup number 12
    // appears as program index 11.
    ProgramBlock block{};
    block.Steps[0] = {0x8005, 2, 0, 0, 0, 0, 0};
    block.Steps[1] = {0, 1, 0, 0, 0, 0, 0};
    SetProgramToolType(block, "Backup tool");
    second_ = TCProg::CreateBackupView(12, block, nullptr);
    EXPECT_EQ(second_->Tag, TCProg::kBackupViewTag);
    EXPECT_EQ(second_->Caption(), "Backup view");
    EXPECT_EQ(RowText(*second_->StringGrid, 1), "32773,home,,,,");
    EXPECT_EQ(RowText(*second_->StringGrid, 2), ",end,,,,");
    EXPECT_EQ(second_->ToolType(), "Backup tool");
    EXPECT_EQ(second_->ProgramIndex(), 11);
}

struct MacroCase {
    const char* what;
    const char* macro;
    int at;
    std::vector<std::pair<const char*, const char*>> fields; // name, text
    std::vector<std::pair<int, std::string>> rows;           // row -> columns 1..6
    int first, last;                                         // the rows the macro fills
};

// PressLoad at row 3 fills rows 3 to 6 and pushes old row 3 down to 7. Its approach offset prints
// with one decimal (12.34 - 1.5 gives 10.8), and an empty field gives "#" alone or just the offset
// (-1.5). JudgeStroke at 126 fills 126 to 128 with a tag without '#' and 10 + 0.25 = 10.25.
TEST_F(EditorTest, MacrosFillTheirPlaceholdersAndInsertAtTheCurrentRow) {
    const std::vector<MacroCase> cases = {
        {"offsets with one decimal and none",
         "PressLoad",
         3,
         {{"Str", "12.34"}, {"Spd", "5"}, {"Loa", "2.5"}, {"Tim", "100"}, {"Pio", "FF"}},
         {{3, ",mov,#10.8,#5,,approach"},
          {4, ",prs_ld,#2.5,#5,,press"},
          {5, ",keep_ld,#2.5,#100,,keep"},
          {6, ",out,OUT.W,#FF,,signal done"},
          {7, Row(3)}},
         3,
         6},
        {"an empty field gives # alone",
         "PressLoad",
         1,
         {},
         {{1, ",mov,#-1.5,#,,approach"}, {5, Row(1)}},
         1,
         4},
        {"tags without # and two decimals",
         "JudgeStroke",
         126,
         {{"Sta", "7"}, {"Err", "9"}, {"Str", "10"}, {"Spd", "3"}},
         {{125, Row(125)},
          {126, "7,clct,begin,,,"},
          {127, ",prs_st,#10.25,#3,,"},
          {128, ",judge,JT1,,,"}},
         126,
         128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill();
        Grid().FocusCell(colTag, c.at);
        TMenuItem* item = editor_->N6->Find(c.macro);
        ASSERT_NE(item, nullptr);
        GTestSeam seam;
        // The modal answer checks that each field named in the case is enabled, sets its text,
        // then presses BitBtn1 so the macro is applied.
        seam.Modal([&](TForm& f) {
            auto& m = dynamic_cast<TCProgM&>(f);
            EXPECT_EQ(m.Caption(), c.macro);
            for (const auto& [name, text] : c.fields) {
                auto* edit = dynamic_cast<TEdit*>(m.FindComponent(name));
                ASSERT_NE(edit, nullptr);
                EXPECT_TRUE(edit->Enabled()) << name;
                edit->SetText(text);
            }
            m.BitBtn1->Click();
        });
        editor_->PopupMenu3Click(item);
        EXPECT_TRUE(seam.Done());
        EXPECT_TRUE(editor_->Modified());
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(RowText(Grid(), row), text) << "row " << row;
        // The rows from one above the macro to one below it (capped at the last step) must carry
        // the macro marker only inside the filled range.
        for (int r = c.first - 1; r <= std::min(c.last + 1, kProgramSteps); ++r)
            EXPECT_EQ(editor_->RowMarker(r),
                      r >= c.first && r <= c.last ? ProgramSheet::kMarkerMacro : 0)
                << "row " << r;
    }
}

// FormShow enables only the fields that PressLoad.gmc uses. Replacement rounds to the offset's
// decimals: 12.34 + 5 gives "17", 12.34 - 1.5 gives "10.8", and 1 + 0.25 gives "1.25". A name with
// no offset gives the text unchanged.
TEST_F(EditorTest, TheMacroDialogEnablesOnlyTheFieldsItsMacroNames) {
    TCProgM dialog(1, editor_, (folder_->Dir() / "Macro" / "PressLoad.gmc").string(),
                   editor_->StringGrid);
    dialog.FormShow(&dialog);
    for (const char* name : {"Spd", "Str", "Loa", "Tim", "Pio"})
        EXPECT_TRUE(dynamic_cast<TControl*>(dialog.FindComponent(name))->Enabled()) << name;
    for (const char* name : {"Sta", "Err"})
        EXPECT_FALSE(dynamic_cast<TControl*>(dialog.FindComponent(name))->Enabled()) << name;
    EXPECT_EQ(TCProgM::Replacement("@Str+5", "12.34"), "17");
    EXPECT_EQ(TCProgM::Replacement("@Str-1.5", "12.34"), "10.8");
    EXPECT_EQ(TCProgM::Replacement("@Str+0.25", "1"), "1.25");
    EXPECT_EQ(TCProgM::Replacement("@Spd", "7.5"), "7.5");
}

// Rows 1 to 12 hold steps, and row 3 is tag 3 in remark form. Rows 13 and 14 hold only comments,
// so the print-out must stop at row 12 and leave out "comment only". The PDF is turned into text
// by pdftotext so it can be searched.
TEST_F(EditorTest, ThePrintOutListsTheStepsUpToTheLastOperationCode) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 12; ++r)
        rows.push_back(r == 3 ? "-32765,wait,#3,,," : fmt::format(",wait,#{},,,", r));
    rows.push_back(",,,,,comment only");
    rows.push_back(",,,,,another");
    SetRows(Grid(), rows);
    editor_->SetToolType("Press-7");
    const std::string pdf = (folder_->Dir() / "out.pdf").string();
    Printer()->SetOutputFileName(pdf);
    GTestSeam seam;
    seam.Print(true);
    editor_->BitBtnClick(editor_->BitBtn7);
    EXPECT_TRUE(seam.Done());
    const std::string txt = (folder_->Dir() / "out.txt").string();
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
    const std::string text = folder_->Read("out.txt");
    EXPECT_NE(text.find("Program"), std::string::npos);
    EXPECT_NE(text.find("Editor1"), std::string::npos);
    EXPECT_NE(text.find("Press-7"), std::string::npos);
    EXPECT_NE(text.find("// 3"), std::string::npos);
    EXPECT_NE(text.find("tag3"), std::string::npos);
    EXPECT_EQ(text.find("comment only"), std::string::npos);
    int stepLines = 0;
    for (int r = 1; r <= 12; ++r)
        stepLines += text.find("#" + std::to_string(r)) != std::string::npos;
    EXPECT_EQ(stepLines, 12);
    EXPECT_EQ(text.find("#13"), std::string::npos);
}

// After registration, the dispatcher makes a TCProg for program number 5, captioned "Editor5" with
// Tag 5.
TEST_F(EditorTest, TheProgramMenuCreatesEditors) {
    RegisterProgramsWindows();
    EXPECT_EQ(MainDispatcher().ProgramEditorClass(), "TCProg");
    TForm* f = MainDispatcher().CreateProgramEditor(OpenContext{}, 5);
    second_ = dynamic_cast<TCProg*>(f);
    ASSERT_NE(second_, nullptr);
    EXPECT_EQ(second_->Caption(), "Editor5");
    EXPECT_EQ(second_->Tag, 5);
    // Spindle 01 is chosen: Rec/Del works on it.
    EXPECT_TRUE(second_->BitBtn5->Enabled());
    EXPECT_TRUE(second_->SpeedButton1->Enabled());
}

// CProg points at editor 2, but the menu used is editor 1's. The macro must fill row 2 of editor 1
// and leave editor 2 untouched and unmodified.
TEST_F(EditorTest, AMacroGoesIntoTheEditorWhoseMenuWasUsed) {
    second_ = TCProg::CreateForWizard(2, nullptr);
    ASSERT_EQ(CProg, second_);
    Grid().FocusCell(colTag, 2);
    GTestSeam seam;
    seam.Modal([](TForm& f) { dynamic_cast<TCProgM&>(f).BitBtn1->Click(); });
    editor_->PopupMenu3Click(editor_->N6->Find("JudgeStroke"));
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Grid().Cells(colCode, 2), "clct");
    EXPECT_EQ(second_->StringGrid->Cells(colCode, 2), "");
    EXPECT_FALSE(second_->Modified());
}

// Every value written lies outside what the editor accepts, so reading it back gives the default:
// spindle 1, program 0, length 40, interval 200 and ExeDir() + "Program". Closing writes the
// changed values back to the forms file.
TEST_F(EditorTest, SettingsOutOfTheirRangesTakeTheirDefaults) {
    const std::string forms = FormsFile();
    for (const auto& [key, value] : {std::pair{"SpindleIndex", "40"},
                                     {"ProgramIndex", "31"},
                                     {"CommentLength", "0"},
                                     {"ExecutionMonitorInterval", "49"},
                                     {"FileOpenFolder", "/no/such/folder"}})
        WritePrivateProfileString("CProg_1", key, value, forms);
    second_ = TCProg::CreateForWizard(2, nullptr);
    ASSERT_EQ(second_->Name(), "CProg_1");
    EXPECT_EQ(second_->SpindleIndex(), 1);
    EXPECT_EQ(second_->ProgramIndex(), 0);
    EXPECT_EQ(second_->CommentLength, 40);
    EXPECT_EQ(second_->ExecutionMonitorInterval, 200);
    EXPECT_EQ(second_->FileOpenFolder, ExeDir() + "Program");

    second_->Sp->SetItemIndex(7);
    second_->Pr->SetItemIndex(30);
    second_->CommentLength = 12;
    second_->Close();
    Application->ProcessMessages();
    second_ = nullptr;
    EXPECT_EQ(GetPrivateProfileInt("CProg_1", "SpindleIndex", 0, forms), 7);
    EXPECT_EQ(GetPrivateProfileInt("CProg_1", "ProgramIndex", 0, forms), 30);
    EXPECT_EQ(GetPrivateProfileInt("CProg_1", "CommentLength", 0, forms), 12);
}

// Ctrl+C and Ctrl+V act on key up. Pasting rows 2 and 3 at row 10 overwrites rows 10 and 11, since
// row 12 still holds its own text.
TEST_F(EditorTest, CtrlLettersOnKeyUpCopyCutAndPaste) {
    Fill();
    SelectRows(2, 3);
    std::uint16_t key = 'C';
    editor_->StringGridKeyUp(&Grid(), key, ssCtrl);
    EXPECT_NE(clipboard_.Text().find(",2,wait,#2,,,\"c 2\"\r\n"), std::string::npos);
    Grid().FocusCell(colTag, 10);
    key = 'V';
    editor_->StringGridKeyUp(&Grid(), key, ssCtrl);
    EXPECT_EQ(RowText(Grid(), 10), Row(2));
    EXPECT_EQ(RowText(Grid(), 11), Row(3));
    key = 'V';
    editor_->StringGridKeyUp(&Grid(), key, 0); // without Ctrl nothing happens
    EXPECT_EQ(RowText(Grid(), 12), Row(12));
}

// Mouse down sets state 1. Moving with the left button held sets state 2 and moves the focused
// row. Mouse up sets state 3, and Selection then reports rows 5 to 7.
TEST_F(EditorTest, ASelectionIsMadeWithTheMouse) {
    Fill();
    auto centre = [this](int row) {
        const TRect r = Grid().CellRect(colCode, row);
        return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    TPoint p = centre(5);
    Grid().FocusCell(colCode, 5);
    editor_->StringGridMouseDown(&Grid(), mbLeft, ssLeft, p.x, p.y);
    EXPECT_EQ(editor_->SelectionState, 1);
    p = centre(7);
    editor_->StringGridMouseMove(&Grid(), ssLeft, p.x, p.y);
    EXPECT_EQ(Grid().Row(), 7);
    EXPECT_EQ(editor_->SelectionState, 2);
    editor_->StringGridMouseUp(&Grid(), mbLeft, 0, p.x, p.y);
    EXPECT_EQ(editor_->SelectionState, 3);
    int top = 0, bottom = 0;
    ASSERT_TRUE(editor_->Selection(top, bottom));
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 7);
    // A click without a move selects nothing; any cell selection ends a selection.
    Grid().FocusCell(colCode, 9);
    EXPECT_EQ(editor_->SelectionState, 0);
    p = centre(9);
    editor_->StringGridMouseDown(&Grid(), mbLeft, ssLeft, p.x, p.y);
    editor_->StringGridMouseUp(&Grid(), mbLeft, 0, p.x, p.y);
    EXPECT_EQ(editor_->SelectionState, 0);
}

// This oplnd1.gin's mov section links to itself through Again, and Ports links back through Back.
// The menu keeps three root items, and each link to a group already on the path is left without
// children.
TEST_F(EditorTest, AGroupAlreadyOnThePathIsNotNestedAgain) {
    folder_->Write("oplnd1.gin", "[mov]\r\n#Stroke=\r\n*Again=mov\r\n*Ports=Ports\r\n"
                                 "[Ports]\r\nOUT=\r\n*Back=mov\r\n");
    SetRows(Grid(), {",mov,,,,"});
    ASSERT_TRUE(editor_->BuildOperandMenu(colOperand1, 1));
    TMenuItem* root = editor_->PopupMenu2->Items();
    ASSERT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Items(1)->Caption(), "Again");
    EXPECT_EQ(root->Items(1)->Count(), 0);
    TMenuItem* ports = root->Items(2);
    ASSERT_EQ(ports->Count(), 2);
    EXPECT_EQ(ports->Items(0)->Caption(), "OUT");
    EXPECT_EQ(ports->Items(1)->Count(), 0);
}

} // namespace
