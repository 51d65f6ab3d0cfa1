// The tool window on a real display (Xvfb) in debug mode, filled from the
// shipped tool table: kept as a picture in build/artifacts/ for a person to
// look at, and no control is cut off.
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/ToolFixture.h"

using namespace tool_test;

namespace {

class ToolScreen : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Tools");
        main_->SetBounds(0, 0, 800, 600);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        ToolTest::TearDown();
    }
    TForm* main_ = nullptr;
};

TEST_F(ToolScreen, ToolFromTheShippedTableInDebugMode) {
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    WritePrivateProfileString("CTool", "ParameterButtonVisible", "1", FormsFile());
    auto* w = new TCTool(main_);
    {
        GTestSeam seam;
        seam.File(Path("ToolTable/NDT-050.tlst"));
        w->BitBtn10->Click();
        EXPECT_TRUE(seam.Done());
    }
    ASSERT_EQ(w->Tty->Caption(), "NDT-050");
    EXPECT_TRUE(w->Tit->Visible());
    EXPECT_TRUE(KeepScreenshot(*w, "tools_tool_window", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*w), std::vector<std::string>{});
}

} // namespace
