// Hold-to-run JOG inside the real main window, with real mouse events: the
// motor runs while CW or CCW is held and stops however the press ends. A
// failing link: the stop is sent again at every tick. The manual windows
// exclude each other.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "platform/ui/UI.h"
#include "programs/Register.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/tools/MotorFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/Register.h"

#include <QGuiApplication>
#include <QToolButton>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

using namespace motor_test;

namespace {

namespace fs = std::filesystem;

constexpr int kSpindle = 3;
constexpr int kSpeed = 600; // rpm

class Jog : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"Message.gls", "Language.gls", "ErrorCode.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        folder_.Write("Forms.gin", "[CMoto]\r\nRestrictionSpeed=3000\r\n");
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        press_ = std::make_unique<emu::PressModel>(emulator_);
        execution_ = std::make_unique<emu::ExecutionModel>(emulator_, *press_);
        tool_ = std::make_unique<emu::ToolModel>(emulator_);
        SeedSpindles(*tool_, *press_);
        MainDispatcher().Clear();
        RegisterToolsWindows();
        RegisterProgramsWindows();
        main_ = new TMain(nullptr);
        main_->Show();
    }
    void TearDown() override {
        if (main_)
            main_->Free();
        Application->ProcessMessages();
        MainDispatcher().Clear();
        tool_.reset();
        execution_.reset();
        press_.reset();
        emulator_.Stop();
    }
    // The window from the menu command, spindle 3 chosen, the instruction
    // speed at 600 rpm.
    TCMoto* OpenAndChoose() {
        main_->RunCommand(cmd::ManualMotor);
        TCMoto* w = CMoto;
        if (!w)
            return nullptr;
        w->Timer1->SetEnabled(false);
        w->SNo->SetItemIndex(kSpindle - 1);
        w->SNoChange(w->SNo);
        w->RSpd->SetPosition(w->RSpd->Min()); // at its top, whatever the last window kept
        SetInstructionSpeed(w, kSpeed);
        w->BringToFront();
        Application->ProcessMessages();
        return w;
    }
    std::vector<MotorWrite> Sent() { return MotorWrites(emulator_.Log()); }
    static bool LooksDown(TSpeedButton* b) {
        return static_cast<QToolButton*>(b->Widget())->isDown();
    }

    ndtest::ProgramFolder folder_;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> press_;
    std::unique_ptr<emu::ExecutionModel> execution_;
    std::unique_ptr<emu::ToolModel> tool_;

public:
    TMain* main_ = nullptr; // the cases close it
};

TEST_F(Jog, TheMotorRunsWhileTheButtonIsHeldAndStopsHoweverThePressEnds) {
    struct Case {
        const char* what;
        std::function<void(Jog&, TCMoto*, TestMouse&)> end;
        bool windowStays = true;
    };
    const Case cases[] = {
        {"released over the button",
         [](Jog&, TCMoto* w, TestMouse& m) { m.Release(w->SpeedButton3); }},
        {"released beside it",
         [](Jog&, TCMoto* w, TestMouse& m) { m.Release(w->SpeedButton3, false); }},
        {"another child window activated",
         [](Jog& t, TCMoto*, TestMouse&) {
             auto* other = new TForm(t.main_);
             other->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
             other->SetFormStyle(fsMDIChild);
             other->Show();
             other->BringToFront();
         }},
        {"a message box opened",
         [](Jog&, TCMoto*, TestMouse&) {
             GTestSeam seam;
             seam.Box(IDOK, "Elsewhere");
             Application->MessageBox("Elsewhere", "Test", MB_OK);
         }},
        {"the program deactivated",
         [](Jog&, TCMoto*, TestMouse&) {
             emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
         }},
        {"a tick after a release the program never heard of",
         [](Jog&, TCMoto* w, TestMouse& m) {
             m.LoseRelease();
             Tick(w);
         }},
        {"the window closed", [](Jog&, TCMoto* w, TestMouse&) { w->Close(); }, false},
        {"another spindle chosen",
         [](Jog&, TCMoto* w, TestMouse&) {
             w->SNo->SetItemIndex(4);
             w->SNoChange(w->SNo);
         }},
        {"the program closed",
         [](Jog& t, TCMoto*, TestMouse&) {
             t.main_->Close();
             ASSERT_TRUE(t.main_->Releasing());
             Application->ProcessMessages();
             t.main_ = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!main_) {
            main_ = new TMain(nullptr);
            main_->Show();
        }
        tool_->SetEncoderCount(kSpindle, 0);
        TCMoto* w = OpenAndChoose();
        ASSERT_NE(w, nullptr);
        emulator_.ClearLog();
        TestMouse mouse;
        mouse.Press(w->SpeedButton3);
        EXPECT_EQ(w->JogButton(), w->SpeedButton3);
        auto motor = Sent();
        ASSERT_EQ(motor.size(), 1u);
        EXPECT_EQ(motor[0].mode, 4);
        EXPECT_DOUBLE_EQ(motor[0].rpm, kSpeed);
        EXPECT_TRUE(tool_->Moving(kSpindle));
        EXPECT_FALSE(w->SNo->Enabled());
        EXPECT_FALSE(w->SpeedButton1->Enabled());
        EXPECT_TRUE(w->SpeedButton2->Enabled());

        c.end(*this, w, mouse);

        motor = Sent();
        ASSERT_EQ(motor.size(), 2u);
        EXPECT_EQ(motor[1].spindle, kSpindle);
        EXPECT_TRUE(IsStop(motor[1]));
        EXPECT_TRUE(motor[1].answered);
        EXPECT_FALSE(tool_->Moving(kSpindle));
        const auto manual = ManualWrites(emulator_.Log());
        if (!c.windowStays || w->CurrentSpindle() != kSpindle) {
            // The stop goes before the spindle leaves manual operation.
            ASSERT_FALSE(manual.empty());
            EXPECT_EQ(manual[0].spindle, kSpindle);
            EXPECT_EQ(manual[0].value, 0);
            EXPECT_LT(motor[1].at, manual[0].at);
        }
        if (!c.windowStays) {
            Application->ProcessMessages();
            EXPECT_EQ(CMoto, nullptr);
            continue;
        }
        EXPECT_EQ(w->JogButton(), nullptr);
        EXPECT_FALSE(w->SpeedButton3->MouseHeld());
        EXPECT_FALSE(LooksDown(w->SpeedButton3));
        EXPECT_TRUE(w->SNo->Enabled());
        // The late release changes nothing.
        if (mouse.Held())
            mouse.Release(w->SpeedButton3);
        EXPECT_EQ(Sent().size(), 2u);
        w->Close();
        Application->ProcessMessages();
    }
}

// A press that ends while a tick waits for the controller's answer: the
// stop is the tick's next frame, before the tick's remaining exchanges, and
// one frame only (the JOG's command left the relative and acceleration words
// as the stop has them). The press ends while the emulator serves the
// tick's first read: the button let go as the window system sees it, or the
// program deactivated (a message that waits in the queue).
TEST_F(Jog, APressEndingDuringATickIsStoppedAsTheTicksNextFrame) {
    for (const bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "the program deactivated" : "the button let go");
        TCMoto* w = OpenAndChoose();
        ASSERT_NE(w, nullptr);
        TestMouse mouse;
        mouse.Press(w->SpeedButton3);
        ASSERT_TRUE(tool_->Moving(kSpindle));
        std::atomic<bool> held{true};
        TMouseButtonProbe previous =
            SetMouseButtonProbe([&held](TMouseButton b) { return b == mbLeft && held.load(); });
        std::atomic<bool> ended{false};
        const int hook = emulator_.OnRead('C', 326, 326, [&](emu::Memory&, const emu::Access&) {
            if (ended.exchange(true))
                return;
            if (!deactivate) {
                held = false;
                return;
            }
            QMetaObject::invokeMethod(
                qGuiApp, [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); },
                Qt::QueuedConnection);
        });
        emulator_.ClearLog();
        Tick(w);
        emulator_.Remove(hook);
        SetMouseButtonProbe(std::move(previous));

        EXPECT_EQ(w->JogButton(), nullptr);
        EXPECT_FALSE(tool_->Moving(kSpindle));
        const auto log = emulator_.Log();
        const auto motor = MotorWrites(log);
        ASSERT_EQ(motor.size(), 1u);
        EXPECT_TRUE(IsStop(motor[0]));
        EXPECT_TRUE(motor[0].answered);
        // The frames of the tick: the monitor read, the stop, the state read.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[0].request.command, 'R');
        EXPECT_EQ(log[0].request.area, 'C');
        EXPECT_EQ(log[0].request.address, 326u);
        EXPECT_EQ(motor[0].at, 1u);
        EXPECT_EQ(log[2].request.command, 'R');
        EXPECT_EQ(log[2].request.area, 'D');
        EXPECT_EQ(log[2].request.address, 1u);
        mouse.Release(w->SpeedButton3); // the late release changes nothing
        EXPECT_EQ(MotorWrites(emulator_.Log()).size(), 1u);
        w->Close();
        Application->ProcessMessages();
    }
}

TEST_F(Jog, CcwRunsAtTheNegativeSpeedWithTheSpeedsItStartedWith) {
    TCMoto* w = OpenAndChoose();
    ASSERT_NE(w, nullptr);
    emulator_.ClearLog();
    TestMouse mouse;
    mouse.Press(w->SpeedButton4);
    SetInstructionSpeed(w, 300); // nothing is sent while it runs
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_DOUBLE_EQ(Sent()[0].rpm, -kSpeed);
    mouse.Release(w->SpeedButton4);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_TRUE(IsStop(Sent()[1]));
}

TEST_F(Jog, AStopThatFailsIsSentAgainAtEveryTickUntilItArrives) {
    TCMoto* w = OpenAndChoose();
    ASSERT_NE(w, nullptr);
    TestMouse mouse;
    mouse.Press(w->SpeedButton3);
    ASSERT_TRUE(tool_->Moving(kSpindle));
    // The link fails while the button is held: the tick's read fails, the
    // JOG ends, its stop fails too.
    emulator_.SilenceSpindle(kSpindle);
    GTestSeam seam;
    seam.Notice("spindle 3 could not be stopped");
    Tick(w);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->JogButton(), nullptr);
    EXPECT_FALSE(LooksDown(w->SpeedButton3));
    EXPECT_TRUE(w->StopOutstanding());
    EXPECT_TRUE(tool_->Moving(kSpindle)) << "nothing arrived";
    Tick(w); // tried again, warned once only
    EXPECT_TRUE(w->StopOutstanding());
    // The link comes back: the next tick's stop arrives first.
    emulator_.SilenceSpindle(kSpindle, -1);
    emulator_.ClearLog();
    Tick(w);
    EXPECT_FALSE(w->StopOutstanding());
    const auto motor = Sent();
    ASSERT_FALSE(motor.empty());
    EXPECT_TRUE(IsStop(motor[0]));
    EXPECT_TRUE(motor[0].answered);
    EXPECT_EQ(motor[0].at, 0u + 2u); // after the relative flag and the acceleration
    EXPECT_FALSE(tool_->Moving(kSpindle));
    mouse.Release(w->SpeedButton3);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Jog, AFailingStartGivesItsWarningAndAStopAttempt) {
    TCMoto* w = OpenAndChoose();
    ASSERT_NE(w, nullptr);
    // The command arrives, its answer does not: the motor may run.
    emulator_.FaultWritesTo('C', 310, emu::Fault::AppliedNoAnswer);
    emulator_.ClearLog();
    GTestSeam seam;
    seam.Notice("spindle 3 could not be stopped").Box(IDOK, Msge->Text(6));
    TestMouse mouse;
    mouse.Press(w->SpeedButton3);
    EXPECT_TRUE(seam.Done());
    auto motor = Sent();
    ASSERT_EQ(motor.size(), 2u);
    EXPECT_EQ(motor[0].mode, 4);
    EXPECT_DOUBLE_EQ(motor[0].rpm, kSpeed);
    EXPECT_TRUE(IsStop(motor[1]));
    EXPECT_FALSE(tool_->Moving(kSpindle)) << "the stop attempt arrived";
    EXPECT_EQ(w->JogButton(), nullptr);
    EXPECT_FALSE(LooksDown(w->SpeedButton3));
    EXPECT_TRUE(w->StopOutstanding());
    mouse.Release(w->SpeedButton3);
    EXPECT_EQ(Sent().size(), 2u);
    emulator_.FaultWritesTo('C', 310, emu::Fault::None);
    Tick(w);
    EXPECT_FALSE(w->StopOutstanding());
    EXPECT_EQ(Sent().size(), 3u);
}

// A start lost at its first word (the relative word D008557): the relative
// and acceleration words may not have arrived, so its stop is the whole
// command, those words first.
TEST_F(Jog, AStartLostAtItsFirstWordIsStoppedWithTheWholeCommand) {
    TCMoto* w = OpenAndChoose();
    ASSERT_NE(w, nullptr);
    emulator_.ClearLog();
    emulator_.Inject(emu::Fault::NoAnswer, 1, 'W'); // the link makes one attempt
    GTestSeam seam;
    seam.Box(IDOK, Msge->Text(6));
    TestMouse mouse;
    mouse.Press(w->SpeedButton3);
    EXPECT_TRUE(seam.Done());
    std::vector<std::pair<char, uint32_t>> writes;
    for (const auto& r : emulator_.Writes())
        writes.emplace_back(r.area, r.address);
    EXPECT_EQ(writes, (std::vector<std::pair<char, uint32_t>>{
                          {'D', 8557}, {'D', 8557}, {'D', 8561}, {'C', 310}}));
    const auto motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_TRUE(IsStop(motor[0]));
    EXPECT_TRUE(motor[0].answered);
    EXPECT_FALSE(w->StopOutstanding());
    EXPECT_EQ(w->JogButton(), nullptr);
    EXPECT_FALSE(tool_->Moving(kSpindle));
    mouse.Release(w->SpeedButton3);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Jog, AStopStillOutstandingIsTriedOnceMoreWhenTheWindowCloses) {
    TCMoto* w = OpenAndChoose();
    ASSERT_NE(w, nullptr);
    emulator_.FaultWritesTo('C', 310, emu::Fault::NoAnswer);
    {
        GTestSeam seam;
        seam.Notice("spindle 3 could not be stopped");
        w->SpeedButton2->Click();
        EXPECT_TRUE(seam.Done());
    }
    ASSERT_TRUE(w->StopOutstanding());
    emulator_.ClearLog();
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CMoto, nullptr);
    const auto motor = Sent();
    ASSERT_EQ(motor.size(), 1u); // once more (the link's own retries aside)
    EXPECT_TRUE(IsStop(motor[0]));
    const auto manual = ManualWrites(emulator_.Log());
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual[0].value, 0);
}

TEST_F(Jog, TheManualWindowsExcludeEachOther) {
    GTestSeam seam;
    main_->RunCommand(cmd::ManualMotor);
    ASSERT_NE(CMoto, nullptr);
    EXPECT_EQ(CMoto->Owner(), main_);
    seam.Box(IDOK, Msge->Text(147));
    main_->RunCommand(cmd::ProgramExecute);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(main_->MDIChildCount(), 1);
    CMoto->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CMoto, nullptr);

    main_->RunCommand(cmd::ProgramExecute);
    EXPECT_EQ(main_->MDIChildCount(), 1);
    seam.Box(IDOK, Msge->Text(147));
    main_->RunCommand(cmd::ManualMotor);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(CMoto, nullptr);
}

} // namespace
