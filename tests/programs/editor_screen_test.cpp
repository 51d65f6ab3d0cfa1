// The program editor on a real display (Xvfb): a program with remarks, a
// selection and the checker's error cell kept as a picture, the option and
// macro dialogs likewise, and steps copied in one editor and pasted in
// another through the desktop's clipboard.
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgM.h"
#include "programs/ZTQMasterCProgO.h"
#include "tests/programs/EditorFolder.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include "platform/ui/UI.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using namespace progtest;

// Build-time folder passed to KeepScreenshot for every picture these tests keep.
const std::string kArtifacts = ND_ARTIFACT_DIR;

// Each test gets a fresh editor folder and a shown MDI main form of 1000 by 700. Editors made with
// it as owner become its MDI children, which the screenshots take in.
class EditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeEditorFolder();
        main_ = std::make_unique<TForm>(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Programs");
        main_->SetBounds(0, 0, 1000, 700);
        main_->Show();
    }
    // Each child editor is marked unmodified before the main form goes, because a modified editor
    // asks before it closes and that question would stop teardown. Messages are processed before
    // the folder is removed.
    void TearDown() override {
        for (int i = main_->MDIChildCount() - 1; i >= 0; --i)
            if (auto* e = dynamic_cast<TCProg*>(main_->MDIChildren(i)))
                e->SetModified(false);
        main_.reset();
        Application->ProcessMessages();
        folder_.reset();
    }
    // Sized 900 by 600 so the editor fits inside the 1000 by 700 frame.
    TCProg* NewEditor(int number) {
        TCProg* e = TCProg::CreateForWizard(number, main_.get());
        e->SetBounds(0, 0, 900, 600);
        return e;
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    std::unique_ptr<TForm> main_;
};

// The list starts with three rows and the loop adds sixteen until there are 19. The first added
// row is "2,mov,#0.50,#10.00,,step 4". Rows 10 and 15 are then replaced by a remark and a jump,
// and row 20 lacks operand 2. -32767 and -32768 are the remark forms of tag 1 and of an empty tag.
TEST_F(EditorScreenTest, AProgramWithRemarksASelectionAndTheErrorCellIsKeptAsAPicture) {
    TCProg* e = NewEditor(1);
    std::vector<std::string> rows = {",zero_cal,,,,calibrate", ",home,,,,home first",
                                     "-32767,mov,#5.00,#20.00,,remark: old approach"};
    for (int i = 0; rows.size() < 19; ++i)
        rows.push_back(fmt::format("{},mov,#{}.50,#10.00,,step {}", i + 2, i, i + 4));
    rows[9] = "-32768,wait,#100,,,remark";
    rows[14] = ",jmp_gt,stroke,#30.00,2,";
    rows.push_back(",mov,#1,,,operand 2 is missing");
    SetRows(*e->StringGrid, rows);
    e->SetToolType("Press");
    {
        GTestSeam seam;
        seam.Box(IDOK, "needs operand 2");
        e->BitBtnClick(e->BitBtn1);
        EXPECT_TRUE(seam.Done());
    }
    // ErrorCell holds the row in its low 16 bits and the column above them, so this is row 20,
    // column 4, which is operand 2.
    EXPECT_EQ(e->ProgramCode->ErrorCell, 20u | 4u << 16);
    // State 3 is a finished selection. Rows 5 to 7 put the selection colour in the same picture as
    // the error cell.
    e->SelectionState = 3;
    e->SelectionTop = 5;
    e->SelectionBottom = 7;
    e->StringGrid->Invalidate();
    EXPECT_TRUE(ClippedControls(*e).empty());
    EXPECT_TRUE(KeepScreenshot(*main_, "programs_editor", kArtifacts));
}

// Inside the modal seam, each dialog is checked for clipped controls and pictured, then cancelled
// so the editor's call returns. BitBtn14 opens the option dialog and the JudgeStroke item opens
// the macro dialog.
TEST_F(EditorScreenTest, TheOptionAndMacroDialogsAreKeptAsPictures) {
    TCProg* e = NewEditor(1);
    GTestSeam seam;
    auto keep = [](const char* name) {
        return [name](TForm& f) {
            EXPECT_TRUE(ClippedControls(f).empty()) << name;
            EXPECT_TRUE(KeepScreenshot(f, name, kArtifacts));
            f.SetModalResult(mrCancel);
        };
    };
    seam.Modal(keep("programs_editor_option"));
    e->BitBtnClick(e->BitBtn14);
    seam.Modal(keep("programs_editor_macro"));
    e->PopupMenu3Click(e->N6->Find("JudgeStroke"));
    EXPECT_TRUE(seam.Done());
}

// No memory clipboard store is installed here, so the copy goes through the desktop clipboard. Its
// text begins with the 16 characters "ZTQProgramData" plus CR LF. Rows 2 down to 1 are given
// bottom-up and still select both rows, which are then pasted at rows 3 and 4 of the second
// editor.
TEST_F(EditorScreenTest, StepsCopiedInOneEditorArePastedInAnotherThroughTheDesktop) {
    TCProg* first = NewEditor(1);
    TCProg* second = NewEditor(2);
    SetRows(*first->StringGrid, {"4,wait,#1,,,a b", ",end,,,,"});
    first->SelectionState = 3;
    first->SelectionTop = 2;
    first->SelectionBottom = 1;
    first->BitBtnClick(first->BitBtn8);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString().substr(0, 16),
              "ZTQProgramData\r\n");
    second->StringGrid->FocusCell(colTag, 3);
    second->BitBtnClick(second->BitBtn10);
    EXPECT_EQ(RowText(*second->StringGrid, 3), "4,wait,#1,,,a b");
    EXPECT_EQ(RowText(*second->StringGrid, 4), ",end,,,,");
    EXPECT_EQ(second->RowMarker(3), ProgramSheet::kMarkerPasted);
    EXPECT_TRUE(second->Modified());
}

} // namespace
