// "HDX tool proofread", "Current tool" and "Motor parametor" on a real
// display (Xvfb) with values shown: kept as pictures in build/artifacts/ for
// a person to look at, and no control is cut off.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/ToolCalFixture.h"
#include "tools/ZTQMasterCToolM.h"

using namespace tool_test;

namespace {

class ToolCalScreen : public ToolCalTest {};

TEST_F(ToolCalScreen, AmpProofreadAfterItsFirstReceive) {
    TCToolI* w = OpenAmpReceived(2);
    ASSERT_EQ(w->Fsc->Text(), "50.00");
    w->Vol->SetCaption("1.875");
    w->Trq->SetCaption("26.25");
    EXPECT_TRUE(KeepScreenshot(*w, "tools_amp_proofread", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*w), std::vector<std::string>{});
}

TEST_F(ToolCalScreen, CurrentToolWithItsTorque) {
    TCToolN* w = OpenCurrent(2);
    w->Ove->SetText("105.0");
    w->Trq->SetCaption("123.45");
    EXPECT_TRUE(KeepScreenshot(*w, "tools_current_tool", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*w), std::vector<std::string>{});
}

TEST_F(ToolCalScreen, MotorParametersOfTheEmulatorsTool) {
    const ToolRecord record = EmulatorTool();
    auto* w = new TCToolM(nullptr, &record);
    w->Show();
    ASSERT_EQ(w->StringGrid1->Cells(1, 0), "50.00");
    EXPECT_TRUE(KeepScreenshot(*w, "tools_motor_parameters", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*w), std::vector<std::string>{});
    w->Free();
}

} // namespace
