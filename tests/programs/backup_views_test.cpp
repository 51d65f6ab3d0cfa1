// The views of a backup image that the program windows offer the backup
// window: each replaces the open window of its kind (through its close) and
// is the one the menu command later replaces in turn.
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/ui/ListView.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgR.h"
#include "programs/ZTQMasterCTabl.h"
#include "programs/ZTQMasterCZone.h"
#include "tests/programs/TablesFixture.h"

#include <memory>

using namespace tables_test;

namespace {

// Fixture that swaps in the program windows' backup view hooks and their menu commands for each
// test, then puts the earlier hooks back.
class ProgramBackupViews : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        seam_ = std::make_unique<GTestSeam>(); // a box nobody expects fails the test
        // Saved before registration replaces the hooks, so TearDown can restore the hooks the
        // other tests expect.
        saved_ = BackupViews();
        // Registration starts from an empty dispatcher, so the menu command used below maps only
        // to the program windows registered here.
        MainDispatcher().Clear();
        RegisterProgramsWindows();
    }
    void TearDown() override {
        // Counts down so that, if freeing a form takes it off the screen's list, no form not yet
        // visited changes index.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (auto* editor = dynamic_cast<TCProg*>(Screen->Forms(i)))
                editor->Free();
        for (TForm* f :
             {static_cast<TForm*>(CTabl), static_cast<TForm*>(CJudg), static_cast<TForm*>(CZone)})
            if (f)
                f->Free();
        Application->ProcessMessages();
        MainDispatcher().Clear();
        // Restored only after the windows are freed and the dispatcher is cleared.
        BackupViews() = saved_;
        seam_.reset();
        TablesTest::TearDown();
    }
    // Counts backup-view editors (Tag 1000) that are not already releasing, so a view replaced but
    // not yet destroyed is not counted.
    static int BackupEditors() {
        int n = 0;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* editor = dynamic_cast<TCProg*>(Screen->Forms(i)))
                n += editor->Tag == 1000 && !editor->Releasing();
        return n;
    }
    BackupViewHooks saved_;
    std::unique_ptr<GTestSeam> seam_;
};

TEST_F(ProgramBackupViews, EveryProgramViewIsOfferedAndTheToolIsNot) {
    const BackupViewHooks& v = BackupViews();
    EXPECT_TRUE(v.chooseProgram && v.program && v.tables && v.judges && v.zones);
    EXPECT_FALSE(v.tool);
}

TEST_F(ProgramBackupViews, ATableViewReplacesTheOpenWindowAndTheMenuReplacesIt) {
    CTabl = new TCTabl(nullptr);
    FormRef<TCTabl> normal;
    normal = CTabl.get();
    float tables[128] = {};
    tables[32] = 12.5f; // speed table, entry 1
    // The view closes the normal window that CTabl held and takes its place in CTabl.
    TForm* view = BackupViews().tables(tables, nullptr);
    EXPECT_EQ(CTabl, view);
    EXPECT_EQ(normal, nullptr); // closed and gone
    EXPECT_EQ(view->Tag, 1000);
    EXPECT_EQ(view->Caption(), "Table setting (Backup view)");
    // Entry 1 of the speed table (index 32) shows as 12.5 to two decimals in the view's grid.
    EXPECT_EQ(CTabl->StringGrid2->Cells(1, 0), "12.50");

    // The menu command puts a normal window in its place.
    OpenContext context;
    // The command builds a new normal window over the view; Tag 0 marks it as not a backup view.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramTable, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CTabl, nullptr);
    EXPECT_EQ(CTabl->Tag, 0);
}

TEST_F(ProgramBackupViews, JudgeAndZoneViewsTakeThePointers) {
    std::vector<JudgeTableBlock> judges(32);
    std::vector<ZoneBlock> zones(31);
    // The zone shown first holds two points a line.
    zones[0].Line1Count = zones[0].Line2Count = 2;
    zones[0].Line1[1] = zones[0].Line2[1] = {10.0f, 5.0f};
    CJudg = TCJudg::CreateForTable(0, nullptr);
    FormRef<TCJudg> normal;
    normal = CJudg.get();
    TForm* judge = BackupViews().judges(judges.data(), nullptr);
    EXPECT_EQ(CJudg, judge);
    EXPECT_EQ(normal, nullptr);
    EXPECT_EQ(judge->Tag, 1000);
    TForm* zone = BackupViews().zones(zones.data(), nullptr);
    EXPECT_EQ(CZone, zone);
    EXPECT_EQ(zone->Tag, 1000);
    // A second zone view replaces the first; processing messages lets the first finish closing, so
    // exactly one zone window remains.
    TForm* again = BackupViews().zones(zones.data(), nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(CZone, again);
    int open = 0;
    for (int i = 0; i < Screen->FormCount(); ++i)
        open += dynamic_cast<TCZone*>(Screen->Forms(i)) != nullptr;
    EXPECT_EQ(open, 1);
}

TEST_F(ProgramBackupViews, AProgramViewReplacesTheFormerOneOnly) {
    // The wizard editor is an ordinary editor (not Tag 1000), so BackupEditors ignores it and it
    // must survive both program views.
    auto* editor = TCProg::CreateForWizard(3, nullptr); // a normal editor stays
    ProgramBlock block{};
    TForm* first = BackupViews().program(4, block, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BackupEditors(), 1);
    // Program 9 is shown at index 8: the view takes a one-based program number and the editor
    // holds a zero-based index.
    TForm* second = BackupViews().program(9, block, nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(BackupEditors(), 1);
    EXPECT_EQ(second->Tag, 1000);
    EXPECT_EQ(dynamic_cast<TCProg*>(second)->ProgramIndex(), 8);
    bool editorOpen = false;
    for (int i = 0; i < Screen->FormCount(); ++i)
        editorOpen = editorOpen || Screen->Forms(i) == editor;
    EXPECT_TRUE(editorOpen);
}

TEST_F(ProgramBackupViews, TheProgramListAnswersTheChosenProgram) {
    auto image = std::make_unique<BackupImage>();
    std::memset(image.get(), 0, sizeof *image);
    // Stored flags begin at word 47068, one per program, so program 7 is word 47068 + 6.
    image->Words[47068 + 6] = 1; // program 7 is stored
    GTestSeam& seam = *seam_;
    // The two scripts answer the two calls in order: the first selects the only listed program and
    // confirms, giving 7; the second cancels, giving 0.
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCProgR&>(f);
        EXPECT_EQ(d.Tag, 1000);
        ASSERT_EQ(d.ListView->Items()->Count(), 1);
        d.ListView->SetSelected(d.ListView->Items()->Item(0));
        d.BitBtn3->Click();
    });
    seam.Modal([](TForm& f) { dynamic_cast<TCProgR&>(f).BitBtn4->Click(); });
    EXPECT_EQ(BackupViews().chooseProgram(*image, nullptr), 7);
    EXPECT_EQ(BackupViews().chooseProgram(*image, nullptr), 0);
    // Both scripted dialogs were shown and answered.
    EXPECT_TRUE(seam.Done());
}

} // namespace
