// The program editor marking a running step yellow beside the trace dialog,
// on a real display (Xvfb), kept as pictures.
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgT.h"
#include "tests/programs/EditorFolder.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include "platform/ui/UI.h"

namespace {

using namespace progtest;

const std::string kArtifacts = ND_ARTIFACT_DIR;

TEST(MonitorScreenTest, TheRunningStepAndTheTraceDialogAreKeptAsPictures) {
    auto folder = MakeEditorFolder();
    auto main = std::make_unique<TForm>(nullptr);
    main->SetFormStyle(fsMDIForm);
    main->SetCaption("Programs");
    main->SetBounds(0, 0, 1000, 700);
    main->Show();
    TCProg* e = TCProg::CreateForWizard(1, main.get());
    e->SetBounds(0, 0, 900, 600);
    std::vector<std::string> rows;
    // Twelve rows, row i moving to i * 5; row 3, for example, reads ",mov,#15.00,#10.00,,approach
    // 3".
    for (int i = 1; i <= 12; ++i)
        rows.push_back(fmt::format(",mov,#{}.00,#10.00,,approach {}", i * 5, i));
    SetRows(*e->StringGrid, rows);
    e->SetToolType("Press");
    // The same six steps go into the recorded and the shown sequence, and the trace dialog steps
    // through the shown one.
    for (int step : {1, 2, 3, 4, 5, 6}) {
        e->MonitorTrace.Append(step);
        e->ShownTrace.Append(step);
    }
    // "Trace" opens the dialog on the first entry.
    ClickAsUser(e->SpeedButton2);
    TCProgT* d = CProgT;
    ASSERT_NE(d, nullptr);
    d->SetBounds(620, 420, d->Width(), d->Height());
    // Four clicks on Button3 move the dialog from the first entry to the fifth, which the editor
    // marks as step 5.
    for (int i = 0; i < 4; ++i)
        ClickAsUser(d->Button3);
    EXPECT_EQ(e->CurrentStep, 5);
    Application->ProcessMessages();
    // Both windows must show every control whole before the pictures are kept.
    EXPECT_TRUE(ClippedControls(*e).empty());
    EXPECT_TRUE(ClippedControls(*d).empty());
    EXPECT_TRUE(KeepScreenshot(*main, "programs_editor_running_step", kArtifacts));
    EXPECT_TRUE(KeepScreenshot(*d, "programs_trace_dialog", kArtifacts));
    e->SetModified(false);
    main.reset();
    Application->ProcessMessages();
}

} // namespace
