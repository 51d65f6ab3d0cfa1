// "Automatic generation" headless through the dialog seam: moving between
// the pages, the table choices, the keypad ranges from the tool, the checks
// before a program is generated, the placeholder substitution, the judge
// table and value table fills against the emulator, and the settings.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/ui/ExtCtrls.h"
#include "programs/Register.h"
#include "programs/WizardFill.h"
#include "programs/ZTQMasterCProg.h"
#include "tests/programs/WizardFixture.h"

#include <fstream>
#include <functional>

using namespace wizard;
using namespace wizard_test;

namespace {

// Word addresses in the emulator where the spindle's position and load tables start. Each entry
// takes two words, so entry e (from 0) sits at base + 2 * e.
constexpr uint32_t kPositionBase = 46420, kLoadBase = 46490;

class Wizard : public WizardTest {};

TEST_F(Wizard, NextStaysDisabledUntilAToolIsPickedAndTheToolSetsTheMaxima) {
    TCAPrg* w = Open("");
    EXPECT_EQ(w->CurrentPage(), pgInitial);
    EXPECT_EQ(w->Caption(), "Auto : Initialization");
    EXPECT_FALSE(w->BitBtn2->Enabled());
    EXPECT_FALSE(w->BitBtn1->Visible());
    EXPECT_EQ(w->Initial_ProgramNo->Items()->Count(), 31);
    EXPECT_EQ(w->Initial_ProgramNo->Items()->Strings(30), "31");

    // Scripts the file dialog of the tool pick to return the WZ tool list. The maxima on page 0
    // are read from that file.
    GTestSeam seam;
    seam.File(folder_.Path("ToolTable/WZ.tlst"), 1);
    w->BitBtn10->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Initial_ToolType->Caption(), "WZ");
    EXPECT_EQ(w->Initial_MaxLoad->Text(), "50.00");
    EXPECT_EQ(w->Initial_MaxStroke->Text(), "150.00");
    EXPECT_TRUE(w->BitBtn2->Enabled());

    // The maxima bound the keypad: speed and load both ways, position from 0.
    const ValueRange position = w->EditRange(kTagPosition);
    EXPECT_DOUBLE_EQ(position.min, 0);
    EXPECT_DOUBLE_EQ(position.max, 150);
    const ValueRange load = w->EditRange(kTagLoad);
    EXPECT_DOUBLE_EQ(load.min, -50);
    EXPECT_DOUBLE_EQ(load.max, 50);
    EXPECT_DOUBLE_EQ(w->EditRange(kTagTime).max, 30000);
    // The keypad opened by EditClick must receive the position range (0 to 150). This shows the
    // edit's Tag picks the range handed to the keypad.
    seam.Modal([](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        EXPECT_DOUBLE_EQ(k.range.max, 150);
        EXPECT_DOUBLE_EQ(k.range.min, 0);
        k.Close();
    });
    w->EditClick(C<TEdit>("SimpleLoad_ContactPos"));
    EXPECT_TRUE(seam.Done());
}

// The maxima are shown in the display formats: a unit after the number
// still bounds the keypad by the number.
TEST_F(Wizard, MaximaShownWithAUnitStillBoundTheKeypad) {
    // With a unit appended to the displayed maxima, EditRange still has to read the leading
    // number. "150.00 mm" must give 150.
    DBase->LoadFormat = "%1.2f kN";
    DBase->StrokeFormat = "%1.2f mm";
    TCAPrg* w = Open("");
    GTestSeam seam;
    seam.File(folder_.Path("ToolTable/WZ.tlst"), 1);
    w->BitBtn10->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Initial_MaxLoad->Text(), "50.00 kN");
    EXPECT_EQ(w->Initial_MaxStroke->Text(), "150.00 mm");
    EXPECT_DOUBLE_EQ(w->EditRange(kTagPosition).max, 150);
    EXPECT_DOUBLE_EQ(w->EditRange(kTagLoad).min, -50);
    EXPECT_DOUBLE_EQ(w->EditRange(kTagLoad).max, 50);
}

TEST_F(Wizard, ACancelledToolPickChangesNothing) {
    TCAPrg* w = Open("");
    GTestSeam seam;
    // An empty file name from the dialog stands for a cancelled pick. The tool caption stays empty
    // and Next stays disabled.
    seam.File("");
    w->BitBtn10->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Initial_ToolType->Caption(), "");
    EXPECT_FALSE(w->BitBtn2->Enabled());
}

TEST_F(Wizard, AStoredToolThatIsGoneWarnsAndKeepsNextDisabled) {
    // The warning is scripted before Open because the stored tool "Missing" is read while the
    // wizard is constructed.
    GTestSeam seam;
    seam.Box(IDOK, "could not be read");
    TCAPrg* w = Open("Missing");
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Initial_MaxLoad->Text(), "");
    EXPECT_FALSE(w->BitBtn2->Enabled());
}

TEST_F(Wizard, BackAndNextLeadFromEveryPage) {
    // One navigation step: the start page, a menu button pressed first (if any), the state of
    // GeneralMenu_Approach, the button clicked, and the page expected.
    struct Case {
        int page;
        const char* down; // a choice put down first, or null
        bool sync;
        int button;
        int expected;
    };
    const Case cases[] = {
        {pgInitial, nullptr, false, bnNext, pgCourse},
        {pgCourse, "Course_Simple", false, bnNext, pgSimpleMenu},
        {pgCourse, "Course_General", false, bnNext, pgGeneralMenu},
        {pgCourse, "Course_Proofreading", false, bnNext, pgProofreadingMenu},
        {pgSimpleMenu, "SimpleMenu_Load", false, bnNext, pgSimpleLoad},
        {pgSimpleMenu, "SimpleMenu_Strk", false, bnNext, pgSimpleStroke},
        {pgGeneralMenu, "GeneralMenu_Load", false, bnNext, pgGeneralLoad},
        {pgGeneralMenu, "GeneralMenu_Load", true, bnNext, pgGeneralLoadA},
        {pgGeneralMenu, "GeneralMenu_Strk", false, bnNext, pgGeneralStroke},
        {pgGeneralMenu, "GeneralMenu_Strk", true, bnNext, pgGeneralStrokeA},
        {pgGeneralMenu, "GeneralMenu_Position", false, bnNext, pgGeneralPosition},
        {pgGeneralMenu, "GeneralMenu_Position", true, bnNext, pgGeneralPositionA},
        {pgGeneralMenu, "GeneralMenu_Constant", true, bnNext, pgGeneralConstancy},
        {pgProofreadingMenu, "ProofreadingMenu_Load", false, bnNext, pgProofreadingLoad},
        {pgProofreadingMenu, "ProofreadingMenu_Strk", false, bnNext, pgProofreadingStroke},
        {pgProofreadingMenu, "ProofreadingMenu_Backlash", false, bnNext, pgProofreadingBacklash},
        {pgCourse, nullptr, false, bnBack, pgInitial},
        {pgSimpleMenu, nullptr, false, bnBack, pgCourse},
        {pgGeneralMenu, nullptr, false, bnBack, pgCourse},
        {pgProofreadingMenu, nullptr, false, bnBack, pgCourse},
        {pgSimpleLoad, nullptr, false, bnBack, pgSimpleMenu},
        {pgSimpleStroke, nullptr, false, bnBack, pgSimpleMenu},
        {pgGeneralLoad, nullptr, false, bnBack, pgGeneralMenu},
        {pgGeneralLoadA, nullptr, false, bnBack, pgGeneralMenu},
        {pgGeneralStroke, nullptr, false, bnBack, pgGeneralMenu},
        {pgGeneralStrokeA, nullptr, false, bnBack, pgGeneralMenu},
        {pgGeneralPosition, nullptr, false, bnBack, pgGeneralMenu},
        {pgGeneralPositionA, nullptr, false, bnBack, pgGeneralMenu},
        {pgGeneralConstancy, nullptr, false, bnBack, pgGeneralMenu},
        {pgProofreadingLoad, nullptr, false, bnBack, pgProofreadingMenu},
        {pgProofreadingStroke, nullptr, false, bnBack, pgProofreadingMenu},
        {pgProofreadingBacklash, nullptr, false, bnBack, pgProofreadingMenu},
    };
    // The case list covers every Next path out of the course and menu pages and every Back path.
    // The constant-load case with sync set still leads to pgGeneralConstancy, not a synchronized
    // page.
    TCAPrg* w = Open();
    // c.button indexes this array, so bnBack must be 0 (BitBtn1) and bnNext must be 1 (BitBtn2).
    TBitBtn* const buttons[] = {w->BitBtn1, w->BitBtn2};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " button " << c.button);
        w->ShowWizardPage(c.page);
        // The approach box is set on every case, so a case without sync never inherits the
        // previous case's state.
        w->GeneralMenu_Approach->SetChecked(c.sync);
        if (c.down) {
            auto* b = C<TSpeedButton>(c.down);
            // Both SetDown and Click are needed. SetDown records the choice and Click runs the
            // handler that reacts to it.
            b->SetDown(true);
            b->Click();
        }
        buttons[c.button]->Click();
        EXPECT_EQ(w->CurrentPage(), c.expected);
        // Each page's caption is the Hint of its sheet. Back is hidden only on page 0.
        EXPECT_EQ(w->Caption(), w->Sheets[c.expected]->Hint());
        EXPECT_EQ(w->BitBtn1->Visible(), c.expected != pgInitial);
    }
}

TEST_F(Wizard, PagesTakeTheirSizesAndButtons) {
    TCAPrg* w = Open();
    struct Case {
        int page, width, height;
        bool judge, tables;
    };
    // Client size per page group. BitBtn3 (judge table) shows on the value pages, BitBtn4 (tables)
    // only on the General pages with table choices. The backlash page has the small size and
    // neither button.
    const Case cases[] = {{pgInitial, 329, 276, false, false},
                          {pgGeneralMenu, 329, 276, false, false},
                          {pgSimpleLoad, 418, 276, true, false},
                          {pgProofreadingStroke, 418, 276, true, false},
                          {pgGeneralLoad, 775, 560, true, true},
                          {pgGeneralConstancy, 775, 560, true, true},
                          {pgProofreadingBacklash, 329, 276, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        w->ShowWizardPage(c.page);
        EXPECT_EQ(w->ClientWidth(), c.width);
        EXPECT_EQ(w->ClientHeight(), c.height);
        EXPECT_EQ(w->BitBtn3->Visible(), c.judge);
        EXPECT_EQ(w->BitBtn4->Visible(), c.tables);
    }
}

TEST_F(Wizard, ConstantLoadKeepDisablesApproachSynchronization) {
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralMenu);
    w->GeneralMenu_Approach->SetChecked(true);
    // Choosing constant-load keep disables the approach box without clearing it. Next must still
    // go to the constancy page while the box stays checked.
    w->GeneralMenu_Constant->SetDown(true);
    w->GeneralMenu_Constant->Click();
    EXPECT_FALSE(w->GeneralMenu_Approach->Enabled());
    w->BitBtn2->Click();
    EXPECT_EQ(w->CurrentPage(), pgGeneralConstancy);
    w->BitBtn1->Click();
    w->GeneralMenu_Strk->SetDown(true);
    w->GeneralMenu_Strk->Click();
    EXPECT_TRUE(w->GeneralMenu_Approach->Enabled());
}

TEST_F(Wizard, AFirstTableChoiceDrivesItsFollowersAndThePartner) {
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralLoad);
    // The first choice list has 31 items and the followers have 33. The chosen index is not a
    // shared position, so the followers are checked by text.
    EXPECT_EQ(C<TComboBox>("GeneralLoad_PositionTable1")->Items()->Count(), 31);
    EXPECT_EQ(C<TComboBox>("GeneralLoad_PositionTable2")->Items()->Count(), 33);
    EXPECT_EQ(C<TComboBox>("GeneralLoad_LoadTable1")->Hint(), "GeneralLoad_TargetLoad");
    // Choosing index 5 fills PositionTable2 and PositionTable3 with the next two tables, "PosTbl6"
    // and "PosTbl7". The empty load choices get LoadTbl1 to LoadTbl3, and the tables button is
    // enabled.
    ChooseTable("GeneralLoad_PositionTable1", 5);
    EXPECT_EQ(C<TComboBox>("GeneralLoad_PositionTable2")->Text(), "PosTbl6");
    EXPECT_EQ(C<TComboBox>("GeneralLoad_PositionTable3")->Text(), "PosTbl7");
    EXPECT_EQ(C<TComboBox>("GeneralLoad_LoadTable1")->Text(), "LoadTbl1");
    EXPECT_EQ(C<TComboBox>("GeneralLoad_LoadTable2")->Text(), "LoadTbl2");
    EXPECT_EQ(C<TComboBox>("GeneralLoad_LoadTable3")->Text(), "LoadTbl3");
    EXPECT_TRUE(w->BitBtn4->Enabled());
    // A load choice already set is kept.
    ChooseTable("GeneralLoad_PositionTable1", 7);
    EXPECT_EQ(Index("GeneralLoad_LoadTable1"), 1);

    // Index 0 is no table. It resets every follower and load choice of the page to index 0 and
    // disables the tables button again.
    ChooseTable("GeneralLoad_PositionTable1", 0);
    for (const char* name :
         {"GeneralLoad_PositionTable2", "GeneralLoad_PositionTable3", "GeneralLoad_LoadTable1",
          "GeneralLoad_LoadTable2", "GeneralLoad_LoadTable3"})
        EXPECT_EQ(Index(name), 0) << name;
    EXPECT_FALSE(w->BitBtn4->Enabled());

    // The constancy page has no third choices.
    w->ShowWizardPage(pgGeneralConstancy);
    // On the constancy page, the load choice leads. Load index 4 gives the second load choice
    // index 5 and sets the position choices to indices 1 and 2. The missing third slot is a null
    // entry.
    ChooseTable("GeneralCons_LoadTable1", 4);
    EXPECT_EQ(Index("GeneralCons_LoadTable2"), 5);
    EXPECT_EQ(Index("GeneralCons_PositionTable1"), 1);
    EXPECT_EQ(Index("GeneralCons_PositionTable2"), 2);
    EXPECT_EQ(w->PositionTables[pgGeneralConstancy][2], nullptr);
}

TEST_F(Wizard, AGeneralPageShowsNoTablesOnReturn) {
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralMenu);
    w->GeneralMenu_Position->SetDown(true);
    w->GeneralMenu_Approach->SetChecked(true);
    w->BitBtn2->Click();
    ASSERT_EQ(w->CurrentPage(), pgGeneralPositionA);
    ChooseTable("GeneralPosiA_PositionTable1", 3);
    ChooseTable("GeneralPosiA_LoadTable1", 9);
    // Leaving a General page with Back and returning with Next resets all three position and load
    // choices to "----".
    w->BitBtn1->Click();
    w->BitBtn2->Click();
    ASSERT_EQ(w->CurrentPage(), pgGeneralPositionA);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w->PositionTables[pgGeneralPositionA][k]->Text(), "----");
        EXPECT_EQ(w->LoadTables[pgGeneralPositionA][k]->Text(), "----");
    }
}

TEST_F(Wizard, ASpeedOf0GivesTheWarningAndNoProgram) {
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralStroke);
    SetText("GeneralStrk_ApproachSpeed", "20.00");
    SetText("GeneralStrk_InitialLoadSpeed", "0.00");
    SetText("GeneralStrk_FinalPressSpeed", "5.00");
    GTestSeam seam;
    // A zero speed on the value page shows this warning. No editor or other owned window is
    // created, and the wizard stays on the page.
    seam.Box(IDOK, "speed of 0");
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(w->OwnedWindows().empty());
    EXPECT_EQ(w->CurrentPage(), pgGeneralStroke);
}

TEST_F(Wizard, TablesChosenAskFirstAndYesRunsProgramTable) {
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralLoad);
    ChooseTable("GeneralLoad_PositionTable1", 9);
    GTestSeam seam;
    // With a table chosen, Next first asks about the tables. Yes opens the spindle dialog and then
    // the program table window instead of generating a program.
    seam.Box(IDYES, "tables are chosen");
    PickSpindle(seam, 2);
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    ASSERT_TRUE(CTabl);
    EXPECT_EQ(CTabl->Owner(), w);
    // The program table window is owned by the wizard. The spindle picked (2) is also kept as the
    // wizard's default spindle.
    EXPECT_EQ(CTabl->Sp->ItemIndex(), 2);
    EXPECT_EQ(w->DefaultSpindleNo, 2);
}

TEST_F(Wizard, TablesChosenAndNoWarnsThatTheyAreLeftOut) {
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralLoad);
    ChooseTable("GeneralLoad_PositionTable1", 9);
    SetText("GeneralLoad_ApproachSpeed", "0");
    GTestSeam seam;
    // The boxes are scripted in the order they appear. No to the table question gives a second
    // warning that the tables are left out, and then the speed-0 check still stops the generation.
    seam.Box(IDNO, "tables are chosen")
        .Box(IDOK, "without the chosen tables")
        .Box(IDOK, "speed of 0");
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(CTabl);
}

TEST_F(Wizard, PlaceholdersTakeTheValuesOfTheControls) {
    TCAPrg* w = Open();
    struct Case {
        const char* control;
        const char* text; // edit text, or null
        const char* cell;
        const char* expected; // null: the cell stays
    };
    // Rules shown by these cases. The result has as many decimals as the edit's text, so 12.50-0.5
    // gives "#12.00", 10*2 gives "#20" and 3.125*2 gives "#6.250". Spaces inside the cell after
    // '@' and at its end are accepted, but a space before '@' or before the operator is not.
    // Division by 0, a non-numeric operand, an empty edit, a different letter case, a label and a
    // cell that is not a placeholder all give no value.
    const Case cases[] = {
        {"GeneralLoad_ContactPosition", "12.50", "@GeneralLoad_ContactPosition-0.5", "#12.00"},
        {"GeneralLoad_ContactPosition", "10", "@GeneralLoad_ContactPosition*2", "#20"},
        {"GeneralLoad_ContactPosition", "10.25", "@GeneralLoad_ContactPosition+1.5", "#11.75"},
        {"GeneralLoad_ContactPosition", "10.0", "@GeneralLoad_ContactPosition/4", "#2.5"},
        {"GeneralLoad_ContactPosition", "3.125", "@GeneralLoad_ContactPosition*2", "#6.250"},
        {"GeneralLoad_ContactPosition", "7.5", "@ GeneralLoad_ContactPosition ", "#7.5"},
        {"GeneralLoad_ContactPosition", "7.5", " @GeneralLoad_ContactPosition", nullptr},
        {"GeneralLoad_ContactPosition", "7.5", "@GeneralLoad_ContactPosition/0", nullptr},
        {"GeneralLoad_ContactPosition", "7.5", "@GeneralLoad_ContactPosition*x", nullptr},
        {"GeneralLoad_ContactPosition", "7.5", "@GeneralLoad_ContactPosition -5", nullptr},
        {"GeneralLoad_ContactPosition", "", "@GeneralLoad_ContactPosition+1", nullptr},
        {"GeneralLoad_ContactPosition", "7.5", "@generalload_contactposition", nullptr},
        {nullptr, nullptr, "@NoSuchControl", nullptr},
        {nullptr, nullptr, "@Label_GeneralLoad_ContactPosition", nullptr},
        {nullptr, nullptr, "#12.5", nullptr},
        {nullptr, nullptr, "@GeneralLoad_WorkConf", "-32768"},
        {nullptr, nullptr, "@GeneralLoadA_SyncOutput", "#6"},
        {nullptr, nullptr, "@GeneralLoadA_SyncInput", "#0"},
        {nullptr, nullptr, "@Initial_JudgeTable", "JT5"},
        {nullptr, nullptr, "@GeneralLoad_PositionTable2", "PosTbl10"},
    };
    // The combos give their index ("#6"), and the judge combo gives index + 1 as "JT5".
    // PositionTable2 follows the first choice 9 as "PosTbl10". An unticked box gives "-32768".
    C<TComboBox>("GeneralLoadA_SyncOutput")->SetItemIndex(6);
    w->Initial_JudgeTable->SetItemIndex(4);
    w->ShowWizardPage(pgGeneralLoad);
    ChooseTable("GeneralLoad_PositionTable1", 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        if (c.control)
            SetText(c.control, c.text);
        const auto value = WizardCellValue(*w, c.cell);
        if (c.expected) {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, c.expected);
        } else {
            EXPECT_FALSE(value.has_value());
        }
    }
    C<TCheckBox>("GeneralLoad_WorkConf")->SetChecked(true);
    EXPECT_EQ(WizardCellValue(*w, "@GeneralLoad_WorkConf"), std::optional<std::string>(""));

    // In a grid only columns 1..4 of the steps are replaced.
    auto grid = progtest::MakeProgramGrid();
    // Every column of the header row and of row 1 gets a placeholder. Only columns 1 to 4 of row 1
    // may change: column 0 and the later columns keep the placeholder, and row 0 is not a step.
    for (int c = 0; c < kProgramColumns; ++c) {
        grid->SetCells(c, 0, "@Initial_JudgeTable");
        grid->SetCells(c, 1, "@Initial_JudgeTable");
    }
    SubstituteWizardCells(*w, *grid);
    EXPECT_EQ(progtest::RowText(*grid, 1),
              "JT5,JT5,JT5,JT5,@Initial_JudgeTable,@Initial_JudgeTable");
    EXPECT_EQ(grid->Cells(0, 1), "@Initial_JudgeTable");
}

TEST_F(Wizard, TemplateNamesFollowThePageAndTheTables) {
    TCAPrg* w = Open();
    EXPECT_EQ(WizardTemplateName(*w, pgSimpleLoad), "Simple_LoadTarget");
    EXPECT_EQ(WizardTemplateName(*w, pgProofreadingBacklash), "Proofreading_Backlash");
    // A page without a template, such as a menu page, gives an empty name.
    EXPECT_EQ(WizardTemplateName(*w, pgGeneralMenu), "");
    EXPECT_EQ(WizardTemplateName(*w, pgGeneralPositionA), "General_StrokeKeepSync");
    w->ShowWizardPage(pgGeneralPositionA);
    ChooseTable("GeneralPosiA_PositionTable1", 1);
    EXPECT_EQ(WizardTemplateName(*w, pgGeneralPositionA), "General_StrokeKeepSync_table");
}

TEST_F(Wizard, JudgeTableGetsOneItemFromThePage) {
    TCAPrg* w = Open();
    struct Case {
        int page;
        std::vector<std::pair<const char*, const char*>> values;
        int row;
        const char* lower;
        const char* upper;
    };
    // Only the row of the case holds "1" in column 1, with the lower bound in column 2 and the
    // upper bound in column 4. Column 3 stays empty. Load targets use row 3 and stroke targets row
    // 6. Examples: load 20 gives 20.00 to 21.00, stroke 100 gives 99.80 to 100.20, and stroke 50
    // gives 49.90 to 50.10. The constancy page copies its two bounds, the proofreading stroke uses
    // 0 to its load limit, and text that is not a number gives 0.00 for both.
    const Case cases[] = {
        {pgSimpleLoad, {{"SimpleLoad_TargetLoad", "20.00"}}, 3, "20.00", "21.00"},
        {pgSimpleStroke, {{"SimpleStrk_TargetPos", "100.00"}}, 6, "99.80", "100.20"},
        {pgGeneralLoadA, {{"GeneralLoadA_TargetLoad", "10"}}, 3, "10.00", "10.50"},
        {pgGeneralPosition, {{"GeneralPosi_TargetStrk", "50.00"}}, 6, "49.90", "50.10"},
        {pgGeneralConstancy,
         {{"GeneralCons_TargetLoadLower", "4.00"}, {"GeneralCons_TargetLoadUpper", "6.50"}},
         3,
         "4.00",
         "6.50"},
        {pgProofreadingStroke, {{"ProofreadingStrk_LoadLimit", "30.00"}}, 3, "0.00", "30.00"},
        {pgProofreadingLoad, {{"ProofreadingLoad_TargetLoad", "no number"}}, 3, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        w->ShowWizardPage(c.page);
        for (const auto& [name, text] : c.values)
            SetText(name, text);
        auto grid = std::make_unique<TStringGrid>(nullptr);
        grid->SetColCount(6);
        grid->SetRowCount(18);
        FillWizardJudgeTable(*w, *grid);
        for (int r = 0; r < 18; ++r) {
            EXPECT_EQ(grid->Cells(1, r), r == c.row ? "1" : "") << r;
            EXPECT_EQ(grid->Cells(3, r), "") << r;
        }
        EXPECT_EQ(grid->Cells(2, c.row), c.lower);
        EXPECT_EQ(grid->Cells(4, c.row), c.upper);
    }
    // The backlash page writes nothing.
    w->ShowWizardPage(pgProofreadingBacklash);
    auto grid = std::make_unique<TStringGrid>(nullptr);
    grid->SetColCount(6);
    grid->SetRowCount(18);
    FillWizardJudgeTable(*w, *grid);
    for (int r = 0; r < 18; ++r)
        EXPECT_EQ(grid->Cells(1, r), "");
}

TEST_F(Wizard, JudgeTableButtonOpensTheChosenTableOnTheChosenSpindle) {
    TCAPrg* w = Open();
    // Judge combo index 6 opens table 7, on the spindle picked in the dialog (4).
    w->Initial_JudgeTable->SetItemIndex(6);
    w->ShowWizardPage(pgSimpleLoad);
    SetText("SimpleLoad_TargetLoad", "20.00");
    GTestSeam seam;
    PickSpindle(seam, 4);
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    ASSERT_TRUE(CJudg);
    TCJudg* first = CJudg;
    EXPECT_EQ(first->Owner(), w);
    EXPECT_EQ(first->Table(), 7);
    EXPECT_EQ(first->Spindle(), 4);
    // Target load 20.00 gives the upper bound 21.00 in row 3, as FillWizardJudgeTable writes it.
    EXPECT_EQ(first->StringGrid->Cells(4, 3), "21.00");

    // A second time the open window goes through its own close first.
    bool closed = false;
    // The hook on the first window proves that the second click destroys the old judge window
    // before the new one replaces CJudg.
    first->OnDestroy = [&closed](TObject*) { closed = true; };
    SetText("SimpleLoad_TargetLoad", "40.00");
    PickSpindle(seam, 5);
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(closed);
    ASSERT_TRUE(CJudg);
    EXPECT_EQ(CJudg->Spindle(), 5);
    EXPECT_EQ(CJudg->StringGrid->Cells(4, 3), "42.00");
    // The stored spindle of the judge window does not override the choice.
    EXPECT_EQ(GetPrivateProfileInt("CJudg", "SpindleIndex", -1, FormsFile()), 3);

    // Cancelled: no window.
    seam.Modal(mrCancel);
    CJudg->Free();
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(CJudg);
}

TEST_F(Wizard, ProgramTableFillsTheChosenEntriesOverTheReceivedTables) {
    // Position entry e holds 100 * e and load entry e holds -100 * e. These values are shown
    // divided by 100, so entry index 7 reads "7.00" and load index 3 reads "-3.00".
    for (int e = 0; e < 32; ++e) {
        emulator_.SetWords(3, 'R', kPositionBase + 2 * e, tables_test::Pair(100 * e));
        emulator_.SetWords(3, 'R', kLoadBase + 2 * e, tables_test::Pair(-100 * e));
    }
    TCAPrg* w = Open();
    w->ShowWizardPage(pgGeneralLoad);
    ChooseTable("GeneralLoad_PositionTable1", 9);
    for (const auto& [name, text] :
         std::vector<std::pair<const char*, const char*>>{{"GeneralLoad_InitialPosition", "10"},
                                                          {"GeneralLoad_ContactPosition", "20.5"},
                                                          {"GeneralLoad_StrokeLimit", "30.00"},
                                                          {"GeneralLoad_TargetLoad", "5.00"},
                                                          {"GeneralLoad_LoadLower", "1.25"},
                                                          {"GeneralLoad_LoadUpper", "x"}})
        SetText(name, text);
    GTestSeam seam;
    PickSpindle(seam, 3);
    w->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    ASSERT_TRUE(CTabl);
    // Maps entry number e (from 1) to the grid, with 8 entries per column pair in odd columns.
    // Entry 8 is column 1, row 7, and entry 12 is column 3, row 3.
    const auto cell = [](TStringGrid* g, int e) {
        return g->Cells((e - 1) / 8 * 2 + 1, (e - 1) % 8);
    };
    // First choice 9 selects entries 9 to 11 (column 3, rows 0 to 2). They get the initial
    // position, contact position and stroke limit, formatted to two decimals, so "20.5" becomes
    // "20.50".
    EXPECT_EQ(CTabl->StringGrid1->Cells(3, 0), "10.00");
    EXPECT_EQ(CTabl->StringGrid1->Cells(3, 1), "20.50");
    EXPECT_EQ(CTabl->StringGrid1->Cells(3, 2), "30.00");
    // Entries 8 and 12 are outside the chosen ones and keep the values received from the spindle.
    EXPECT_EQ(cell(CTabl->StringGrid1, 8), "7.00");
    EXPECT_EQ(cell(CTabl->StringGrid1, 12), "11.00");
    // The load choices default to LoadTbl1 to LoadTbl3, so entries 1 to 3 get the target, lower
    // and upper load. The unparsable "x" becomes "0.00", and entry 4 keeps the received -3.00.
    EXPECT_EQ(cell(CTabl->StringGrid3, 1), "5.00");
    EXPECT_EQ(cell(CTabl->StringGrid3, 2), "1.25");
    EXPECT_EQ(cell(CTabl->StringGrid3, 3), "0.00");
    EXPECT_EQ(cell(CTabl->StringGrid3, 4), "-3.00");
    EXPECT_EQ(cell(CTabl->StringGrid1, 1), "0.00");

    // A spindle that does not answer: warning 6 and nothing filled.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    PickSpindle(seam, 3);
    seam.Box(IDOK, "Communication");
    w->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    emulator_.ClearFaults();
    ASSERT_TRUE(CTabl);
    // After the failed read, none of the wizard's values have reached the table window.
    EXPECT_NE(CTabl->StringGrid1->Cells(3, 0), "10.00");
    EXPECT_NE(cell(CTabl->StringGrid3, 1), "5.00");
}

TEST_F(Wizard, ControlsAndTheSpindleAreKeptBetweenSessions) {
    TCAPrg* w = Open();
    SetText("GeneralLoad_TargetLoad", "12.34");
    C<TComboBox>("GeneralLoadA_SyncOutput")->SetItemIndex(3);
    C<TCheckBox>("GeneralLoad_WorkConf")->SetChecked(true);
    w->GeneralMenu_Approach->SetChecked(true);
    w->Initial_ProgramNo->SetItemIndex(12);
    w->DefaultSpindleNo = 7;
    // The close completes while messages are processed. Only then is the global CAPrg cleared.
    w->Close();
    Application->ProcessMessages();
    ASSERT_FALSE(CAPrg);
    const std::string forms = FormsFile();
    // The maxima on page 0 and the approach box are not stored. The maxima come back from the
    // stored tool "WZ" (for example, MaxSpeed 300.00), and the approach box is unchecked on the
    // next start.
    EXPECT_EQ(GetPrivateProfileString("CAPrg", "Initial_MaxLoad", "absent", forms), "absent");
    EXPECT_EQ(GetPrivateProfileString("CAPrg", "GeneralMenu_Approach", "absent", forms), "absent");

    w = new TCAPrg(nullptr);
    CAPrg = w;
    EXPECT_EQ(C<TEdit>("GeneralLoad_TargetLoad")->Text(), "12.34");
    EXPECT_EQ(Index("GeneralLoadA_SyncOutput"), 3);
    EXPECT_TRUE(C<TCheckBox>("GeneralLoad_WorkConf")->Checked());
    EXPECT_FALSE(w->GeneralMenu_Approach->Checked());
    EXPECT_EQ(w->Initial_ProgramNo->ItemIndex(), 12);
    EXPECT_EQ(w->DefaultSpindleNo, 7);
    EXPECT_EQ(w->Initial_ToolType->Caption(), "WZ");
    EXPECT_EQ(w->Initial_MaxSpeed->Text(), "300.00");
    w->Free();

    // Values from outside the lists fall back.
    WritePrivateProfileString("CAPrg", "GeneralLoadA_SyncOutput", "7", forms);
    WritePrivateProfileString("CAPrg", "Initial_JudgeTable", "-1", forms);
    WritePrivateProfileString("CAPrg", "DefaultSpindleNo", "33", forms);
    w = new TCAPrg(nullptr);
    CAPrg = w;
    EXPECT_EQ(Index("GeneralLoadA_SyncOutput"), 0);
    EXPECT_EQ(w->Initial_JudgeTable->ItemIndex(), 0);
    EXPECT_EQ(w->DefaultSpindleNo, 1);
}

TEST_F(Wizard, PageTitlesComeFromTheLanguageFileWhenSet) {
    TCAPrg* w = Open();
    // With TabCaption1 empty in the language file, the built-in title stays. The tabs are hidden,
    // so the title is shown only as the caption through the sheet's Hint.
    EXPECT_EQ(w->Sheets[pgCourse]->Hint(), "Auto: Course select");
    for (TTabSheet* s : w->Sheets)
        EXPECT_FALSE(s->TabVisible());
    w->Free();
    std::string text = ReadText("Language.gls");
    const std::size_t at = text.find("TabCaption1=\r\n");
    ASSERT_NE(at, std::string::npos);
    // The 14 characters replaced are "TabCaption1=" followed by CR LF, so only the empty value of
    // that entry changes.
    text.replace(at, 14, "TabCaption1=Kurs\r\n");
    std::ofstream(Path("Language.gls"), std::ios::binary | std::ios::trunc) << text;
    *Language = TLanguage(Path("Language.gls"));
    w = new TCAPrg(nullptr);
    CAPrg = w;
    EXPECT_EQ(w->Sheets[pgCourse]->Hint(), "Kurs");
    EXPECT_EQ(w->Sheets[pgInitial]->Hint(), "Auto : Initialization");
}

TEST_F(Wizard, SpindleDialogWritesOnlyOnOk) {
    // Spindle numbers start at 1 and the list index at 0, so spindle 9 opens with index 8. BitBtn2
    // cancels and leaves the variable unchanged.
    int spindle = 9;
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCAPrgS&>(f);
        EXPECT_EQ(d.Sp->ItemIndex(), 8);
        EXPECT_EQ(d.Sp->Items()->Count(), 32);
        d.Sp->SetItemIndex(31);
        d.BitBtn2->Click();
    });
    EXPECT_EQ(TCAPrgS::CreateForSpindle(nullptr, &spindle)->ShowModal(), mrCancel);
    EXPECT_EQ(spindle, 9);
    // Only OK writes the picked spindle, here the last of the 32, back through the pointer.
    PickSpindle(seam, 32);
    EXPECT_EQ(TCAPrgS::CreateForSpindle(nullptr, &spindle)->ShowModal(), mrOk);
    EXPECT_EQ(spindle, 32);
    EXPECT_TRUE(seam.Done());
}

} // namespace

namespace {

TEST_F(Wizard, EveryLanguageEntryNamesAControlOrAPageTitle) {
    TCAPrg* w = Open();
    TCAPrgS* d = TCAPrgS::CreateForSpindle(w, &w->DefaultSpindleNo);
    for (TForm* form : {static_cast<TForm*>(w), static_cast<TForm*>(d)}) {
        SCOPED_TRACE(form->Name());
        TStringList lines;
        // Every entry of each form's language section, except Caption and the page titles, must
        // name a component of that form. That control's caption must equal the entry's value.
        ASSERT_GT(Language->ReadSection(form->Name(), &lines), 0);
        std::string name, value;
        int titles = 0;
        for (const std::string& line : lines) {
            if (!TLanguage::SplitNameValue(line, name, value) || name == "Caption")
                continue;
            // rfind with position 0 is a prefix test. Only the wizard has page titles, one per
            // page (kPages).
            if (name.rfind("TabCaption", 0) == 0) {
                ++titles;
                continue;
            }
            auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->Caption(), value) << name;
        }
        EXPECT_EQ(titles, form == w ? kPages : 0);
    }
    EXPECT_EQ(C<TCheckBox>("GeneralLoad_WorkConf")->Caption(),
              "Work confirmation, Loose/Taito check");
    d->Free();
}

} // namespace

namespace {

// Generation into a new editor: the page's values, program number and tool.
class WizardEditor : public WizardTest {
protected:
    // A simple load page ready to generate: program index 6, judge combo index 2 (which appears as
    // "JT3"), and its five values.
    TCAPrg* SimpleLoadPage() {
        TCAPrg* w = Open();
        w->Initial_ProgramNo->SetItemIndex(6);
        w->Initial_JudgeTable->SetItemIndex(2);
        w->ShowWizardPage(pgSimpleLoad);
        for (const auto& [name, text] :
             std::vector<std::pair<const char*, const char*>>{{"SimpleLoad_InitialPos", "40.00"},
                                                              {"SimpleLoad_ContactPos", "60.00"},
                                                              {"SimpleLoad_TargetLoad", "12.50"},
                                                              {"SimpleLoad_DwellTime", "300"},
                                                              {"SimpleLoad_StrkLimit", "90.00"}})
            SetText(name, text);
        return w;
    }
    std::vector<TCProg*> Editors() const {
        std::vector<TCProg*> out;
        // Windows still listed while they are being destroyed are skipped, so a closed editor is
        // not counted before messages are processed.
        for (TForm* f : CAPrg->OwnedWindows())
            if (auto* e = dynamic_cast<TCProg*>(f); e && !e->Destroying())
                out.push_back(e);
        return out;
    }
};

TEST_F(WizardEditor, NextOnAValuePageGeneratesTheProgramIntoANewEditor) {
    TCAPrg* w = SimpleLoadPage();
    w->BitBtn2->Click();
    ASSERT_EQ(Editors().size(), 1u);
    TCProg* e = Editors()[0];
    EXPECT_EQ(CProg, e);
    EXPECT_EQ(e->Caption(), "Editor1");
    EXPECT_EQ(e->ProgramIndex(), 6);
    EXPECT_EQ(e->ToolType(), "WZ");
    EXPECT_TRUE(e->Modified());
    EXPECT_EQ(w->CurrentPage(), pgSimpleLoad);
    // Each step as "tag,code,operand 1,operand 2,jump".
    std::string program;
    // Rows are read until the first empty code cell. Each row loses its text after the last comma,
    // leaving the five fields named above.
    for (int r = 1; r < kProgramRows && !e->StringGrid->Cells(colCode, r).empty(); ++r) {
        const std::string row = progtest::RowText(*e->StringGrid, r);
        program += row.substr(0, row.rfind(',')) + "\n";
    }
    EXPECT_NE(program.find(",lmt_st,#90.00,,\n"), std::string::npos) << program;
    EXPECT_NE(program.find(",prs_ld,#12.50,#2,\n"), std::string::npos) << program;
    EXPECT_NE(program.find(",wait,#300,,\n"), std::string::npos) << program;
    // The judge step carries the tag 90 and the table chosen on page 0.
    EXPECT_NE(program.find("90,judge,JT3,,\n"), std::string::npos) << program;

    // A second program goes into a second editor.
    w->BitBtn2->Click();
    ASSERT_EQ(Editors().size(), 2u);
    EXPECT_EQ(CProg->Caption(), "Editor2");
}

TEST_F(WizardEditor, AMissingTemplateWarnsAndLeavesNoEditor) {
    TCAPrg* w = SimpleLoadPage();
    std::filesystem::remove(Path("Template/Simple_LoadTarget.gpg"));
    GTestSeam seam;
    seam.Box(IDOK, "could not be read");
    w->BitBtn2->Click();
    // Messages are processed so an editor opened and closed during the failed load is gone before
    // Editors() is checked.
    Application->ProcessMessages();
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(Editors().empty());
}

TEST_F(WizardEditor, ClosingTheWizardClosesItsEditorsThroughTheirQuestion) {
    TCAPrg* w = SimpleLoadPage();
    w->BitBtn2->Click();
    ASSERT_EQ(Editors().size(), 1u);
    GTestSeam seam;
    // Closing the wizard puts the unsaved question of each editor. No keeps both the wizard and
    // the editor open, and Yes closes both and clears both globals.
    seam.Box(IDNO, "not saved");
    w->BitBtn5->Click();
    Application->ProcessMessages();
    EXPECT_TRUE(seam.Done());
    ASSERT_TRUE(CAPrg);
    ASSERT_EQ(Editors().size(), 1u);
    EXPECT_TRUE(Editors()[0]->Visible());

    seam.Box(IDYES, "not saved");
    w->BitBtn5->Click();
    Application->ProcessMessages();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(CAPrg);
    EXPECT_FALSE(CProg);
}

TEST_F(WizardEditor, TheMenuCommandOpensOneWizard) {
    // The dispatcher is cleared before and after, so this registration does not reach other tests.
    // The second dispatch must find the open wizard instead of creating a second one.
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramWizard, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_TRUE(CAPrg);
    TCAPrg* first = CAPrg;
    EXPECT_NE(MainDispatcher().Dispatch(cmd::ProgramWizard, context, [](int) {}),
              DispatchOutcome::Created);
    EXPECT_EQ(CAPrg, first);
    MainDispatcher().Clear();
}

} // namespace
