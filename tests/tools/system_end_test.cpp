// The system ends the program (SIGTERM through the program's own signal
// path) at the tool window: while the box that says the user's Cancel
// stopped a transmit to the chosen spindles is up, the history says no
// transfer was under way and nothing more is sent; and the backup's tool
// view, asked for once the end is taken (with a tool window open that
// closes for it, or with none open), does not come.
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/tools/ToolFixture.h"
#include "tools/Register.h"

#include <QTimer>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kEndedWork =
    "The system ended the program while this window was at work; no transfer was under way.";

class ToolSystemEnd : public ndtest::SystemEndTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy(fs::path(ND_SOURCE_DIR) / "data" / "ToolTable", folder_.Dir() / "ToolTable",
                 fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(StartMain(
            {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls", "ToolCheck.gls"},
            RegisterToolsWindows));
        DBase->UserLevel = 1;
    }
    int WritesTo(int spindle) {
        int n = 0;
        for (const auto& r : emulator_.Writes())
            n += r.spindle == spindle ? 1 : 0;
        return n;
    }
    emu::ToolModel tools_{emulator_};
};

// The user cancels a transmit to spindles 3, 7 and 9 after spindle 3, and
// the signal comes while "The transfer has been cancelled." is up: the
// transfer had already stopped, so the history says the system ended the
// program while the tool window was at work, with no transfer under way.
TEST_F(ToolSystemEnd, AtTheBoxOfTheUsersCancelNotesNoTransfer) {
    for (int s : {3, 7, 9})
        tools_.StoreTool(s);
    Main->RunCommand(cmd::SettingTool);
    ASSERT_NE(CTool, nullptr);
    TCTool* w = CTool;
    w->Sp->SetItemIndex(0);
    for (int s : {3, 7, 9})
        w->SpindleFlags[s - 1] = 1;
    w->Record = tool_test::EmulatorTool();
    w->ExchangeRecord(&w->Record, 0);
    const std::string caption = w->Caption();
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (AWait && HistoryLines().size() == 1)
            AWait->cancelled = true;
    });
    cancel.start(0);
    ndtest::SeamEndingInBox seam("The transfer has been cancelled.");
    seam.Box(IDYES, "Transmit the data to the controller?")
        .Box(IDOK, "The transfer has been cancelled.");
    ForgetWrittenFiles();
    emulator_.ClearLog();

    RunUntilClosed([] { ClickAsUser(CTool->BitBtn3); });
    cancel.stop();
    EXPECT_TRUE(seam.Ended());
    EXPECT_TRUE(seam.Done());
    EXPECT_GT(WritesTo(3), 0);
    EXPECT_EQ(WritesTo(7), 0);
    EXPECT_EQ(WritesTo(9), 0);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[0].find("\"03\""), std::string::npos) << history[0];
    EXPECT_NE(history[1].find(caption), std::string::npos) << history[1];
    EXPECT_NE(history[1].find(kEndedWork), std::string::npos) << history[1];
}

// How the tool window stands when the backup asks for its tool view.
struct ViewCase {
    const char* name;
    // True: a tool window is open and the signal comes as it closes for the
    // view; false: none is open and the end was taken before.
    bool toolWindowOpen;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolViewAtTheEnd : public ToolSystemEnd, public ::testing::WithParamInterface<ViewCase> {};

// No tool view comes once the end is taken, and the program closes.
TEST_P(ToolViewAtTheEnd, DoesNotCome) {
    GTestSeam seam;
    if (GetParam().toolWindowOpen) {
        Main->RunCommand(cmd::SettingTool);
        ASSERT_NE(CTool, nullptr);
        ndtest::SignalAsItCloses(CTool);
    }
    ForgetWrittenFiles();
    emulator_.ClearLog();
    bool viewOpened = true;

    RunUntilClosed([&] {
        if (!GetParam().toolWindowOpen)
            ndtest::SendTerminateAndWait();
        viewOpened = BackupViews().tool(tool_test::EmulatorTool("IMAGE"), main_) != nullptr;
    });
    EXPECT_FALSE(viewOpened);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(emulator_.LogSize(), 0u);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find(kEndedWork), std::string::npos) << history.back();
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolViewAtTheEnd,
                         ::testing::Values(ViewCase{"WhileTheToolWindowCloses", true},
                                           ViewCase{"WithNoToolWindowOpen", false}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             return info.param.name;
                         });

} // namespace
