// The tool memory calibration dialog on a real display (Xvfb) in debug mode
// with the counters shown, after its first receive: kept as a picture in
// build/artifacts/ for a person to look at, and no control is cut off.
#include "platform/Profile.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/ToolChipFixture.h"

using namespace tool_test;

namespace {

class ToolChipScreen : public ToolChipTest {};

TEST_F(ToolChipScreen, ReceivedChipWithTheDebugGroup) {
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    WritePrivateProfileString("CToolC", "Debug", "1", FormsFile());
    TCToolC* w = OpenReceived(2);
    ASSERT_EQ(w->Tid->Text(), "T00042");
    w->Mo1->SetCaption("100");
    w->Mo2->SetCaption("1.311");
    w->Mo3->SetCaption("24.43");
    w->ErrTimerTimer(w->ErrTimer);
    EXPECT_TRUE(w->ErrGroup->Visible());
    EXPECT_TRUE(KeepScreenshot(*w, "tools_mcu_proofread", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*w), std::vector<std::string>{});
}

} // namespace
