// "A/D monitor" headless against the emulator: the values in the store's
// formats, the state names, a silent spindle, a tool whose gear ratio is 0,
// Escape, the standard position dialog and the command.
#include "core/services/ZTQMasterCSpos.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Profile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/ToolModel.h"
#include "tests/tools/MonitorFixture.h"
#include "tools/Register.h"
#include "tools/ZTQMasterCADmo.h"

#include <chrono>

using namespace monitor_test;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kMonitor = 326; // C000326, 26 words
constexpr uint32_t kTool = 200;    // R000200

class AdMonitor : public MonitorTest {
protected:
    void SetUp() override {
        // LoadFormat and SpeedFormat go into the main settings file before the base SetUp, and the
        // expected captions follow them: a load of 1234 hundredths under "%1.3f" reads "12.340",
        // and a speed of 10 under "%1.1f" reads "10.0".
        WritePrivateProfileString("Forms", "LoadFormat", "%1.3f", TDBase::MainSettingsFile());
        WritePrivateProfileString("Forms", "SpeedFormat", "%1.1f", TDBase::MainSettingsFile());
        MonitorTest::SetUp();
    }
    void TearDown() override {
        // After Escape the window is already gone and its global pointer is null, so it is freed
        // only while the pointer is set.
        if (CADmo)
            CADmo->Free();
        MonitorTest::TearDown();
    }
    TCADmo* Open(int spindle) {
        // SpindleIndex is the list index, one below the spindle number: Open(3) writes 2, and
        // Open(9) writes the 8 that the Escape test finds kept.
        WriteForms("[CADmo]\r\nSpindleIndex=" + std::to_string(spindle - 1) + "\r\n");
        auto* w = new TCADmo(nullptr);
        CADmo = w;
        // With the timer off, a tick runs only when a test calls TimerTimer, so every read happens
        // in the test's own order.
        w->Timer->SetEnabled(false);
        return w;
    }
    // A 50 kN tool (gear 5.000, lead 5.00 mm, 8192 pulses), the motor at
    // 600 rpm and count 40960, a load of 12.34 kN, resurrection 87 % and
    // execute 42 %, the spindle ready.
    void Seed(int spindle) {
        emulator_.SetWords(spindle, 'R', kTool, emu::ToolModel::ToolWords());
        Words monitor(26, 0);
        // The speed is 16.16 fixed point, so 600 rpm is stored as 600 x 65536; the count and the
        // load (hundredths of kN, 1234 for 12.34) are plain 32-bit values, each written high word
        // first.
        const Words speed = Pair(600u << 16), count = Pair(40960), load = Pair(1234);
        std::copy(speed.begin(), speed.end(), monitor.begin() + 4);
        std::copy(count.begin(), count.end(), monitor.begin() + 6);
        std::copy(load.begin(), load.end(), monitor.begin() + 10);
        emulator_.SetWords(spindle, 'C', kMonitor, monitor);
        // C000722 holds two 32-bit percentages, 87 and then 42; the expected lists put 42 before
        // 87 because Values reads Zik before Kai.
        Words percent = Pair(87);
        const Words execute = Pair(42);
        percent.insert(percent.end(), execute.begin(), execute.end());
        emulator_.SetWords(spindle, 'C', 722, percent);
        // 0x4000 in the first state word reads Standby, as the state names test shows.
        press_->SetState(spindle, 0x4000);
    }
    static std::string State(TCADmo* w) { return w->StatusBar->Panels(0)->Text(); }
    // This order fixes the order of every expected list: stroke, load, speed, then the two
    // percentages.
    static std::vector<std::string> Values(TCADmo* w) {
        return {w->Str->Caption(), w->Loa->Caption(), w->Spd->Caption(), w->Zik->Caption(),
                w->Kai->Caption()};
    }
};

TEST_F(AdMonitor, ShowsTheValuesInTheStoresFormats) {
    Seed(3);
    TCADmo* w = Open(3);
    EXPECT_EQ(w->Caption(), "A/D monitor");
    w->TimerTimer(w->Timer);
    // Stroke 40960 / 5 / 8192 x 5 mm; speed 600 rpm x 5 mm / (5 x 60).
    EXPECT_EQ(Values(w), (std::vector<std::string>{"5.00", "12.340", "10.0", "42", "87"}));
    EXPECT_EQ(State(w), "Standby");
}

TEST_F(AdMonitor, TheStateNamesComeFromTheSpindleState) {
    struct Case {
        uint16_t d1, d2, d12;
        const char* name;
    };
    // The second case reads Standby although its first word is 0, because its last state word is
    // set; a ready word with 0x123 in the second word reads Alarm.
    const Case cases[] = {{0x4000, 0, 0, "Standby"}, {0, 0, 99, "Standby"},
                          {0x8000, 0, 0, "Action"},  {0x4000, 0x123, 0, "Alarm"},
                          {0x0000, 0, 0, "Initial"}, {0x0200, 0, 0, "Origin"}};
    Seed(1);
    TCADmo* w = Open(1);
    // One window runs through every case in order, and each tick reads the state again; the
    // execute percentage stays 42 whatever the state is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press_->SetState(1, c.d1, c.d2, 0, c.d12);
        w->TimerTimer(w->Timer);
        EXPECT_EQ(State(w), c.name);
        EXPECT_EQ(w->Zik->Caption(), "42");
    }
}

TEST_F(AdMonitor, ARunningProgramReadsAction) {
    Seed(2);
    execution_->SetRun(3, 30s); // long past the test, however loaded the machine
    int step = 0;
    ASSERT_EQ(WinComms->StartProgram(2, 1, &step), 0);
    ASSERT_TRUE(execution_->Running(2));
    TCADmo* w = Open(2);
    // The spindle's state words were seeded ready (0x4000), so only the running program makes the
    // state read Action.
    w->TimerTimer(w->Timer);
    EXPECT_EQ(State(w), "Action");
}

TEST_F(AdMonitor, ASilentSpindleShowsErrorAtEveryTickAndTheWindowStaysUsable) {
    Seed(4);
    Seed(5);
    TCADmo* w = Open(4);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(State(w), "Standby");
    // From here on, spindle 4 answers nothing.
    emulator_.SilenceSpindle(4);
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        w->TimerTimer(w->Timer);
        EXPECT_EQ(State(w), "Error");
        // Every field is blanked rather than left at the values of the last good tick.
        EXPECT_EQ(Values(w), std::vector<std::string>(5, ""));
    }
    // Index 4 is spindle 5, seeded above; no change handler is called, so the tick itself reads
    // the list's current index.
    w->SNo->SetItemIndex(4);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(State(w), "Standby");
    EXPECT_EQ(w->Str->Caption(), "5.00");
}

TEST_F(AdMonitor, AFailingLaterReadShowsErrorThoughTheStateWasRead) {
    Seed(6);
    TCADmo* w = Open(6);
    // The state (twice), the motor monitor, the tool and C000372 pass; the
    // percentages at C000722 get no answer.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R', 5);
    w->TimerTimer(w->Timer);
    // The faults are cleared right after this tick, so only its reads can fail.
    emulator_.ClearFaults();
    // The state had already been read, yet the failed read turns the whole tick into Error with
    // every value blank.
    EXPECT_EQ(State(w), "Error");
    EXPECT_EQ(Values(w), std::vector<std::string>(5, ""));
}

TEST_F(AdMonitor, AGearRatioOfZeroShowsSpeedAndStrokeZero) {
    Seed(1);
    // Word 2 of the tool block is the gear ratio; at 0, the stroke and the speed, which both
    // divide by it, show 0, and the load, which does not use it, is unchanged.
    emulator_.SetWords(1, 'R', kTool + 2, Pair(0));
    TCADmo* w = Open(1);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Str->Caption(), "0.00");
    EXPECT_EQ(w->Spd->Caption(), "0.0");
    EXPECT_EQ(w->Loa->Caption(), "12.340");

    emulator_.SetWords(1, 'R', kTool, emu::ToolModel::ToolWords());
    emulator_.SetWords(1, 'R', kTool + 46, Pair(0)); // no encoder pulses
    w->TimerTimer(w->Timer);
    // Only the stroke uses the pulses (40960 / 5 / pulses x 5 mm), so it shows 0 while the speed
    // stays 10.0.
    EXPECT_EQ(w->Str->Caption(), "0.00");
    EXPECT_EQ(w->Spd->Caption(), "10.0");
}

TEST_F(AdMonitor, EscapeClosesItAndTheSettingsAreKept) {
    TCADmo* w = Open(9);
    w->Timer->SetInterval(700);
    KeyAsUser(w->SNo, Qt::Key_Escape, "\x1b");
    // The window frees itself through the message queue, so its global pointer is null only after
    // messages have run.
    Application->ProcessMessages();
    EXPECT_EQ(CADmo, nullptr);
    const std::string forms = folder_.Read("Forms.gin");
    // Closing writes the list index and the timer interval back to Forms.gin.
    EXPECT_NE(forms.find("SpindleIndex=8"), std::string::npos) << forms;
    EXPECT_NE(forms.find("TimerInterval=700"), std::string::npos) << forms;
}

TEST_F(AdMonitor, PositionOpensTheStandardPositionDialogOnTheChosenSpindle) {
    Seed(4);
    TCADmo* w = Open(4);
    GTestSeam seam;
    // The hook runs while the dialog is shown; it checks that spindle 4 was passed as "04" and
    // closes the dialog with BitBtn2.
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCSpos&>(f);
        EXPECT_EQ(d.Sp->Text(), "04");
        d.BitBtn2->Click();
    });
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    // The position dialog is freed while the monitor window stays open.
    EXPECT_EQ(CSpos, nullptr);
    EXPECT_EQ(CADmo, w);
}

TEST_F(AdMonitor, TheCommandOpensOneWindowWithItsSettings) {
    // The dispatcher is cleared first and last so that other tests' registrations neither reach
    // this test nor outlive it.
    MainDispatcher().Clear();
    RegisterToolsWindows();
    WriteForms("[CADmo]\r\nTimerInterval=10\r\nSpindleIndex=99\r\n");
    OpenContext context;
    const auto none = [](int) { ADD_FAILURE() << "no message expected"; };
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorSensor, context, none),
              DispatchOutcome::Created);
    ASSERT_NE(CADmo, nullptr);
    // An interval of 10 comes back as 300 and an index of 99 as spindle "01", so neither value is
    // used as written.
    EXPECT_EQ(CADmo->Timer->Interval(), 300);
    EXPECT_EQ(CADmo->SNo->Text(), "01");
    EXPECT_TRUE(CADmo->Timer->Enabled());
    // A second dispatch while the window is open brings it to the front instead of creating
    // another.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorSensor, context, none),
              DispatchOutcome::BroughtToFront);
    MainDispatcher().Clear();
}

} // namespace
