// The desktop session's save of the tool, manual and settings windows: each
// writes what its close writes (its place and its choices) and stays open as
// it was, asking nothing and sending nothing.
#include "core/shell/Commands.h"
#include "platform/Convert.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/SessionSaveFixture.h"
#include "tools/Register.h"
#include "tools/ZTQMasterCIOmo.h"
#include "tools/ZTQMasterCOthe.h"
#include "tools/ZTQMasterCTool.h"
#include "tools/ZTQMasterCToolC.h"
#include "tools/ZTQMasterCToolI.h"
#include "tools/ZTQMasterCToolM.h"
#include "tools/ZTQMasterCToolN.h"

namespace {

class ToolsSessionSave : public ndtest::SessionSaveTest {
protected:
    void Register() override { RegisterToolsWindows(); }
};

TEST_F(ToolsSessionSave, TheWindowsWriteTheirPlacesAndChoicesAndStayOpen) {
    CheckSessionSave({
        {"tool", cmd::SettingTool, "CTool", false, "SpindleIndex",
         [](TForm* f) { dynamic_cast<TCTool*>(f)->Sp->SetItemIndex(5); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCTool*>(f)->Sp->ItemIndex()); }, "5"},
        // A controller settings window.
        {"others", cmd::SettingOthers, "COthe", false, "SpindleIndex",
         [](TForm* f) { dynamic_cast<TCOthe*>(f)->Sp->SetItemIndex(4); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCOthe*>(f)->Sp->ItemIndex()); }, "4"},
        {"I/O monitor", cmd::MonitorIo, "CIOmo", false, "SpindleIndex",
         [](TForm* f) { dynamic_cast<TCIOmo*>(f)->Sp->SetItemIndex(2); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCIOmo*>(f)->Sp->ItemIndex()); }, "2"},
    });
}

// Every window the dispatcher opens (the I/O window in both of its modes),
// with the main window's own two (tool bar customisation, start display);
// the counts only tell that the loop found them.
TEST_F(ToolsSessionSave, EveryWindowsSaveWritesWhatItsCloseWrites) {
    EXPECT_GE(CheckEveryWindow(), 16);
    EXPECT_GE(windowsThatKeepSettings_, 16);
}

// The calibration dialogs and the motor parameter view that the tool window
// opens; the save sends nothing, where their close switches the calibration
// off on the spindle.
TEST_F(ToolsSessionSave, TheOpenedWindowsSaveWhatTheirCloseWrites) {
    auto* tool = dynamic_cast<TCTool*>(Open(cmd::SettingTool));
    ASSERT_NE(tool, nullptr);
    CheckOpenedWindow(new TCToolC(tool, 1, 0), "TCToolC");
    CheckOpenedWindow(new TCToolI(tool, 1), "TCToolI");
    CheckOpenedWindow(new TCToolN(tool, 1), "TCToolN");
    CheckOpenedWindow(new TCToolM(tool, &tool->Record), "TCToolM");
    EXPECT_EQ(windowsThatKeepSettings_, 4);
}

} // namespace
