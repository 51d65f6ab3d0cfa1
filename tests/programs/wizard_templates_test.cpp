// The shipped template programs of the wizard: each loads, names only
// controls of the page that uses it (or the judge table of page 0) of a
// class the substitution handles, and once filled with values within the
// tool's limits passes the program check of the shipped dictionary.
#include "platform/ui/ExtCtrls.h"
#include "programs/ProgCode.h"
#include "programs/ProgramFiles.h"
#include "programs/WizardFill.h"
#include "tests/programs/WizardFixture.h"

#include <set>

using namespace wizard;
using namespace wizard_test;

namespace {

// Fixture for the template tests. FillPage only writes text into edits. The table choices and
// check boxes are set by each test before a template is loaded, because they change both the
// template name and the substituted cells.
class WizardTemplates : public WizardTest {
protected:
    // Mid-range values of the tool "WZ" by the edit's Tag; the fields in
    // seconds get seconds.
    void FillPage(int page) {
        // Walks every component of the wizard, not only the page. The parent test keeps only edits
        // whose direct parent is the sheet of that page, so an edit nested inside another
        // container on the page is not filled.
        for (int i = 0; i < CAPrg->ComponentCount(); ++i) {
            auto* e = dynamic_cast<TEdit*>(CAPrg->Components(i));
            if (!e || e->Parent() != CAPrg->Sheets[page])
                continue;
            // The edit's Tag is used directly as an index into these four values, so each edit
            // filled here needs a Tag from 0 to 3. For example, Tag 1 gives "50.00".
            const char* values[4] = {"100.00", "50.00", "20.00", "1000"};
            const bool seconds = e->Name() == "GeneralPosiA_TimeOfKeep" ||
                                 e->Name() == "ProofreadingBacklash_DwellTime";
            e->SetText(seconds ? "2" : values[e->Tag]);
        }
    }
};

// One shipped template: its file name, the wizard page whose controls it names, and whether a
// first position table must be chosen on that page for this name to be the one derived.
struct Template {
    const char* name;
    int page;
    bool tables;
};

// Each "_table" entry follows the plain entry of the same page. The final names.size() check of 19
// requires the derived name to differ for every entry, so a template without a row here is never
// exercised.
const Template kTemplates[] = {
    {"Simple_LoadTarget", pgSimpleLoad, false},
    {"Simple_StrokeTarget", pgSimpleStroke, false},
    {"General_LoadTarget", pgGeneralLoad, false},
    {"General_LoadTarget_table", pgGeneralLoad, true},
    {"General_LoadTargetSync", pgGeneralLoadA, false},
    {"General_LoadTargetSync_table", pgGeneralLoadA, true},
    {"General_StrokeTarget", pgGeneralStroke, false},
    {"General_StrokeTarget_table", pgGeneralStroke, true},
    {"General_StrokeTargetSync", pgGeneralStrokeA, false},
    {"General_StrokeTargetSync_table", pgGeneralStrokeA, true},
    {"General_StrokeKeep", pgGeneralPosition, false},
    {"General_StrokeKeep_table", pgGeneralPosition, true},
    {"General_StrokeKeepSync", pgGeneralPositionA, false},
    {"General_StrokeKeepSync_table", pgGeneralPositionA, true},
    {"General_LoadKeep", pgGeneralConstancy, false},
    {"General_LoadKeep_table", pgGeneralConstancy, true},
    {"Proofreading_LoadTarget", pgProofreadingLoad, false},
    {"Proofreading_StrokeTarget", pgProofreadingStroke, false},
    {"Proofreading_Backlash", pgProofreadingBacklash, false},
};

TEST_F(WizardTemplates, EveryPlaceholderNamesAControlOfItsPage) {
    TCAPrg* w = Open();
    std::set<std::string> names;
    for (const Template& t : kTemplates) {
        SCOPED_TRACE(t.name);
        w->ShowWizardPage(t.page);
        if (t.tables)
            ChooseTable(w->PositionTables[t.page][0]->Name(), 1);
        // Only distinctness is collected here. The names are not compared with t.name; the count
        // at the end checks them.
        names.insert(WizardTemplateName(*w, t.page));
        FillPage(t.page);
        progtest::FakeSheet sheet;
        // Loads the raw template without substitution, so the placeholders are still in the cells.
        ASSERT_TRUE(ProgramFileLoad(sheet, WizardTemplatePath(t.name)));
        int placeholders = 0;
        for (int r = 1; r < kProgramRows; ++r) {
            for (int c = 0; c < kProgramColumns; ++c) {
                const std::string cell = sheet.Grid()->Cells(c, r);
                // A cell counts as a placeholder if it holds '@' anywhere.
                if (cell.find('@') == std::string::npos)
                    continue;
                // Placeholders must sit in the step columns that SubstituteWizardCells replaces
                // (colTag to colOperand2). One outside that range would survive into the generated
                // program.
                ASSERT_GE(c, colTag) << "row " << r;
                ASSERT_LE(c, colOperand2) << "row " << r;
                ++placeholders;
                // Drops the leading '@' and cuts at the first arithmetic operator. For example,
                // "@GeneralLoad_ContactPosition-0.5" becomes "GeneralLoad_ContactPosition".
                std::string name = cell.substr(1);
                name = name.substr(0, name.find_first_of("-+*/"));
                TComponent* control = w->FindComponent(name);
                ASSERT_NE(control, nullptr) << name;
                // The judge table combo lives on page 0 but is used by every template, so it is
                // exempt from the same-page rule.
                if (control != w->Initial_JudgeTable) {
                    EXPECT_EQ(static_cast<TControl*>(control)->Parent(), w->Sheets[t.page]) << name;
                }
                EXPECT_TRUE(dynamic_cast<TEdit*>(control) || dynamic_cast<TComboBox*>(control) ||
                            dynamic_cast<TCheckBox*>(control))
                    << name;
                // With the page filled, every placeholder must evaluate. A rejected expression or
                // an empty edit would leave the cell unresolved.
                EXPECT_TRUE(WizardCellValue(*w, cell).has_value()) << cell;
            }
        }
        EXPECT_GT(placeholders, 0);
    }
    EXPECT_EQ(names.size(), 19u);
}

TEST_F(WizardTemplates, FilledTemplatesPassTheProgramCheck) {
    TCAPrg* w = Open();
    // Runs all templates twice, with every check box cleared and then ticked. An unticked box
    // substitutes "-32768" and a ticked one an empty cell, so both forms of each optional step go
    // through the check.
    for (int ticked = 0; ticked < 2; ++ticked) {
        for (const Template& t : kTemplates) {
            SCOPED_TRACE(testing::Message() << t.name << " boxes ticked " << ticked);
            w->ShowWizardPage(t.page);
            if (t.tables)
                ChooseTable(w->PositionTables[t.page][0]->Name(), 5);
            FillPage(t.page);
            for (int i = 0; i < w->ComponentCount(); ++i)
                if (auto* box = dynamic_cast<TCheckBox*>(w->Components(i)))
                    box->SetChecked(ticked != 0);
            // The program index chosen on page 0 is expected back unchanged as the sheet's program
            // number (4 here).
            w->Initial_ProgramNo->SetItemIndex(4);
            progtest::FakeSheet sheet;
            // Unlike ProgramFileLoad above, this loads by the derived name and substitutes the
            // placeholders. It also sets the program number and tool type on the sheet.
            ASSERT_TRUE(LoadWizardTemplate(*w, sheet, WizardTemplateName(*w, t.page)));
            EXPECT_EQ(sheet.program, 4);
            EXPECT_EQ(sheet.toolType, "WZ");
            for (int r = 1; r < kProgramRows; ++r)
                for (int c = colTag; c <= colOperand2; ++c)
                    EXPECT_EQ(sheet.Grid()->Cells(c, r).find('@'), std::string::npos)
                        << sheet.Grid()->Cells(c, r);
            // The substituted grid is checked as a program for the tool "WZ". A non-zero result
            // names the failing row, which is printed with its text.
            TProgCode code(sheet.Grid(), nullptr);
            ProgramBlock block{};
            SetProgramToolType(block, sheet.toolType);
            GTestSeam seam;
            EXPECT_EQ(code.CheckProgram(block, false), 0)
                << "row " << code.ErrorRow() << ": "
                << progtest::RowText(*sheet.Grid(), code.ErrorRow());
            EXPECT_TRUE(seam.Done());
        }
    }
}

TEST_F(WizardTemplates, TheJudgementUsesTheChosenTableAndTheOptionalStepsBecomeRemarks) {
    TCAPrg* w = Open();
    // Index 4 of the judge combo is expected to appear in the program as "JT5".
    w->Initial_JudgeTable->SetItemIndex(4);
    w->ShowWizardPage(pgGeneralLoad);
    FillPage(pgGeneralLoad);
    C<TCheckBox>("GeneralLoad_WorkConf")->SetChecked(false);
    C<TCheckBox>("GeneralLoad_LoadUpperCheck")->SetChecked(true);
    progtest::FakeSheet sheet;
    ASSERT_TRUE(LoadWizardTemplate(*w, sheet, "General_LoadTarget"));
    bool judged = false, remark = false, upperCheck = false;
    for (int r = 1; r < kProgramRows; ++r) {
        const std::string code = sheet.Grid()->Cells(colCode, r);
        const std::string tag = sheet.Grid()->Cells(colTag, r);
        // judged accumulates over all rows. remark and upperCheck instead keep the result of the
        // last row with that comment.
        judged = judged || (code == "judge" && sheet.Grid()->Cells(colOperand1, r) == "JT5");
        if (sheet.Grid()->Cells(colComment, r) == "Work confirmation")
            remark = tag == "-32768";
        if (sheet.Grid()->Cells(colComment, r) == "Load upper check")
            upperCheck = tag.empty();
    }
    EXPECT_TRUE(judged);
    EXPECT_TRUE(remark);
    EXPECT_TRUE(upperCheck);
    EXPECT_EQ(sheet.Grid()->Cells(colCode, 1), "zero_cal");
}

} // namespace
