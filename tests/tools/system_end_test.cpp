// The system ends the program (SIGTERM through the program's own signal
// path) at the tool window: while the box that says the user's Cancel
// stopped a transmit to the chosen spindles is up, the history says no
// transfer was under way and nothing more is sent; and the backup's tool
// view, asked for once the end is taken (with a tool window open that
// closes for it, or with none open), does not come. A JOG held in the motor
// window while another window's transfer stops at the end: its release
// sends the stop, and the history says only what became of it, under the
// motor window.
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/store/DBase.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCBack.h"
#include "platform/ui/Buttons.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/tools/MotorFixture.h"
#include "tests/tools/ToolFixture.h"
#include "tools/Register.h"
#include "tools/ZTQMasterCIOmo.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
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

constexpr const char* kEndedTransfer =
    "The system ended the program during this transfer, which was stopped.";
constexpr const char* kNotStopped = "could not be stopped";
constexpr int kMotorSpindle = 3;

struct JogCase {
    const char* name;
    // The motor's spindle stops answering as the signal comes: the
    // release's stop does not arrive.
    bool linkLost;
    // It answers again once the release has sent its stop: the close's
    // stop arrives.
    bool backForTheClose;
    // True: the signal comes while the backup window receives; false: at
    // the message loop, no work under way, and the release is the motor
    // window's close's own.
    bool duringTheBackup;
};

void PrintTo(const JogCase& c, std::ostream* os) {
    *os << c.name;
}

// JOG pressed and held on spindle 3 in the motor window while the backup
// window receives spindle 1; the signal comes with the backup's fifth read
// after the press. The backup stops at its Cancel, and its box saying so
// takes the mouse: the held press ends there, while the end holds every
// other exchange. Or the signal comes at the message loop with the press
// held: the system close runs at once and the motor window's close ends the
// press.
class JogAtTheEnd : public ndtest::SystemEndTest, public ::testing::WithParamInterface<JogCase> {
protected:
    void SetUp() override {
        folder_.Write("Forms.gin", "[CMoto]\r\nRestrictionSpeed=3000\r\n");
        ASSERT_NO_FATAL_FAILURE(
            StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls",
                       "BackupCheck.gls", "BackupException.gls"},
                      [] {
                          RegisterToolsWindows();
                          RegisterMaintenanceWindows();
                      }));
        DBase->UserLevel = 1;
        motor_test::SeedSpindles(tools_, press_);
    }
    std::vector<motor_test::MotorWrite> Stops() {
        std::vector<motor_test::MotorWrite> stops;
        for (const auto& w : motor_test::MotorWrites(emulator_.Log()))
            if (motor_test::IsStop(w))
                stops.push_back(w);
        return stops;
    }
    emu::PressModel press_{emulator_};
    emu::ToolModel tools_{emulator_};
};

TEST_P(JogAtTheEnd, ItsReleaseSendsTheStopAndTheHistorySaysOnlyWhatHappened) {
    const bool linkLost = GetParam().linkLost;
    const bool duringTheBackup = GetParam().duringTheBackup;
    const bool stopped = !linkLost || GetParam().backForTheClose;
    std::string backup = "(no backup window)";
    if (duringTheBackup) {
        Main->RunCommand(cmd::MaintenanceBackup);
        ASSERT_NE(CBack, nullptr);
        CBack->RSNo->SetItemIndex(0);
        backup = CBack->Caption();
    }
    Main->RunCommand(cmd::ManualMotor);
    ASSERT_NE(CMoto, nullptr);
    TCMoto* w = CMoto;
    w->Timer1->SetEnabled(false);
    w->SNo->SetItemIndex(kMotorSpindle - 1);
    w->SNoChange(w->SNo);
    w->RSpd->SetPosition(w->RSpd->Min());
    motor_test::SetInstructionSpeed(w, 600);
    w->BringToFront();
    Application->ProcessMessages();
    const std::string motor = w->Caption();

    // What the release sends, and whether the end was asked by then.
    struct Release {
        bool duringTheEnd = false;
        size_t from = 0, to = 0;
        int count = 0;
    };
    auto release = std::make_shared<Release>();
    const TMouseEvent up = w->SpeedButton3->OnMouseUp;
    w->SpeedButton3->OnMouseUp = [this, up, release](TObject* s, TMouseButton b, TShiftState sh,
                                                     int x, int y) {
        ++release->count;
        release->duringTheEnd = Application->EndRequested();
        release->from = emulator_.LogSize();
        up(s, b, sh, x, y);
        release->to = emulator_.LogSize();
        if (GetParam().backForTheClose)
            emulator_.SilenceSpindle(kMotorSpindle, -1);
    };
    // The user presses JOG while the backup receives, its wait dialog up.
    TestMouse mouse;
    auto reads = std::make_shared<std::atomic<int>>(0);
    auto pressed = std::make_shared<std::atomic<bool>>(false);
    bool jogRan = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!AWait || *reads < 5)
            return;
        press.stop();
        mouse.Press(w->SpeedButton3);
        jogRan = w->JogButton() == w->SpeedButton3 && tools_.Moving(kMotorSpindle);
        *pressed = true;
    });
    if (duringTheBackup)
        press.start(1);

    auto afterThePress = std::make_shared<std::atomic<int>>(0);
    emulator_.OnRead(
        'R', 0, emu::kAddressLimit - 1,
        [this, reads, pressed, afterThePress, linkLost](emu::Memory&, const emu::Access& a) {
            if (a.spindle != 1)
                return;
            ++*reads;
            if (!*pressed || ++*afterThePress != 5)
                return;
            if (linkLost)
                emulator_.SilenceSpindle(kMotorSpindle, 0);
            ndtest::SendTerminateWhileTheLinkWaits();
        });
    GTestSeam seam;
    ForgetWrittenFiles();
    emulator_.ClearLog();

    if (duringTheBackup) {
        RunUntilClosed([] { ClickAsUser(CBack->BitBtn4); });
        EXPECT_GE(afterThePress->load(), 5) << "the signal did not come during the backup";
    } else {
        // The press is held and the signal sent from a click's handler: it
        // is taken once the message loop has the program back.
        RunUntilClosed([&] {
            mouse.Press(w->SpeedButton3);
            jogRan = w->JogButton() == w->SpeedButton3 && tools_.Moving(kMotorSpindle);
            if (linkLost)
                emulator_.SilenceSpindle(kMotorSpindle, 0);
            ndtest::SendTerminate();
        });
    }
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(jogRan);
    EXPECT_EQ(release->count, 1);
    // At the message loop the end asks no work to stop.
    EXPECT_EQ(release->duringTheEnd, duringTheBackup) << "the press did not last until the end";

    // The release sent the stop (with a lost link its first word goes
    // unanswered, and the rest stays); after a release before the close the
    // close sends it once more, after one that was the close's own and
    // arrived nothing more.
    const auto stops = Stops();
    ASSERT_FALSE(stops.empty());
    EXPECT_GE(stops[0].at, release->from);
    EXPECT_LT(stops[0].at, release->to) << "the release sent no stop";
    EXPECT_EQ(stops[0].answered, !linkLost);
    if (!duringTheBackup && !linkLost) {
        EXPECT_EQ(stops.size(), 1u);
    }
    if (duringTheBackup && stopped) {
        ASSERT_GE(stops.size(), 2u);
        EXPECT_GE(stops.back().at, release->to);
        EXPECT_TRUE(stops.back().answered);
    }
    for (const auto& stop : stops)
        EXPECT_EQ(stop.spindle, kMotorSpindle);
    EXPECT_EQ(tools_.Moving(kMotorSpindle), !stopped);

    // The history: the backup's cancelled box and the end under the backup
    // window (no line of the end without work stopped); that the motor
    // could not be stopped only when it could not, once, under the motor
    // window.
    const std::vector<std::string> history = HistoryLines();
    std::string all;
    for (const std::string& line : history)
        all += line + "\n";
    int notStopped = 0;
    for (const std::string& line : history) {
        if (line.find(kNotStopped) == std::string::npos)
            continue;
        ++notStopped;
        EXPECT_NE(line.find(motor), std::string::npos) << line;
        EXPECT_EQ(line.find(backup), std::string::npos) << line;
        EXPECT_NE(line.find("\"03\""), std::string::npos) << line;
    }
    EXPECT_EQ(notStopped, stopped ? 0 : 1) << all;
    if (duringTheBackup)
        EXPECT_NE(all.find(kEndedTransfer), std::string::npos) << all;
    else
        EXPECT_EQ(all.find("The system ended the program"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, JogAtTheEnd,
    ::testing::Values(JogCase{"TheLinkAnswers", false, false, true},
                      JogCase{"TheLinkIsLost", true, false, true},
                      JogCase{"TheLinkComesBackForTheClose", true, true, true},
                      JogCase{"AtTheMessageLoopTheLinkAnswers", false, false, false},
                      JogCase{"AtTheMessageLoopTheLinkIsLost", true, false, false}),
    [](const ::testing::TestParamInfo<JogCase>& info) { return info.param.name; });

// How the I/O operation window stands when the system ends the program: it
// has put spindle 3 into operation mode 1.
struct IoCase {
    const char* name;
    // Spindle 3 stops answering as the signal comes: the close cannot set
    // the mode back.
    bool linkLost;
    // The signal comes while a box is up, which the end cancels; otherwise
    // at the message loop, with no work to stop.
    bool underABox;
};

void PrintTo(const IoCase& c, std::ostream* os) {
    *os << c.name;
}

class IoModeAtTheEnd : public ToolSystemEnd, public ::testing::WithParamInterface<IoCase> {};

// The window's close sets the mode back; when it cannot, the history says
// so under the window with the spindle, in the words of the box the user's
// close shows, once, at either end.
TEST_P(IoModeAtTheEnd, TheHistorySaysWhenTheCloseCannotSetTheModeBack) {
    const IoCase& c = GetParam();
    constexpr int kSpindle = 3;
    constexpr const char* kBox = "A box no one answers.";
    Main->RunCommand(cmd::ManualIo);
    ASSERT_NE(CIOmo, nullptr);
    TCIOmo* w = CIOmo;
    w->Timer->SetEnabled(false);
    w->Sp->SetItemIndex(kSpindle - 1);
    w->ComboBoxChange(w->Sp);
    w->Cm->SetItemIndex(1);
    w->ComboBoxChange(w->Cm);
    ASSERT_EQ(emulator_.Get(kSpindle, 'D', 0), 1);
    const std::string caption = w->Caption();
    std::string failed = Msge->Text(kit::kCommError);
    std::replace(failed.begin(), failed.end(), '\n', ' ');
    ndtest::SeamEndingInBox seam(kBox);
    if (c.underABox)
        seam.Box(IDOK, kBox);
    ForgetWrittenFiles();

    RunUntilClosed([this, c, kBox] {
        if (c.linkLost)
            emulator_.SilenceSpindle(kSpindle, 0);
        if (c.underABox)
            Application->MessageBox(kBox, "Test", MB_OK);
        else
            ndtest::SendTerminate();
    });
    EXPECT_EQ(seam.Ended(), c.underABox);
    emulator_.SilenceSpindle(kSpindle, -1);
    EXPECT_EQ(emulator_.Get(kSpindle, 'D', 0), c.linkLost ? 1 : 0);
    const std::vector<std::string> history = HistoryLines();
    std::string all;
    for (const std::string& line : history)
        all += line + "\n";
    int said = 0;
    for (const std::string& line : history) {
        if (line.find(failed) == std::string::npos)
            continue;
        ++said;
        EXPECT_NE(line.find(caption), std::string::npos) << line;
        EXPECT_NE(line.find("\"03\""), std::string::npos) << line;
    }
    EXPECT_EQ(said, c.linkLost ? 1 : 0) << all;
}

INSTANTIATE_TEST_SUITE_P(Tools, IoModeAtTheEnd,
                         ::testing::Values(IoCase{"AtTheMessageLoopTheLinkIsLost", true, false},
                                           IoCase{"AtTheMessageLoopTheLinkAnswers", false, false},
                                           IoCase{"UnderABoxTheLinkIsLost", true, true}),
                         [](const ::testing::TestParamInfo<IoCase>& info) {
                             return info.param.name;
                         });

} // namespace
