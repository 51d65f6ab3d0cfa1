// "Motor operation" headless against the emulator: choosing a spindle and
// its refusals, Stop and Servo OFF, positioning, the bars, the origin return
// started at the controller, the driver status, the settings and the setting
// dialog.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterCSpos.h"
#include "core/shell/CollectionPoll.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "tests/tools/MotorFixture.h"
#include "tools/ZTQMasterCMotoS.h"

#include <functional>

using namespace motor_test;

namespace {

class Motor : public MotorTest {
protected:
    // The controls of the window that a spindle without a usable tool keeps
    // from the user.
    static std::vector<TControl*> Motion(TCMoto* w) {
        return {w->SpeedButton1, w->SpeedButton3, w->SpeedButton4, w->SSpd, w->RSpd, w->Can};
    }
    static bool Usable(TControl* c) {
        for (TControl* p = c; p; p = p->Parent())
            if (!p->Enabled())
                return false;
        return true;
    }
    std::vector<emu::Request> WritesTo(char area, uint32_t address) {
        std::vector<emu::Request> out;
        for (const auto& r : Writes())
            if (r.area == area && r.address == address)
                out.push_back(r);
        return out;
    }
};

TEST_F(Motor, ChoosingASpindlePutsItIntoManualOperationAndReadsItsTool) {
    TCMoto* w = Open();
    EXPECT_EQ(w->Caption(), "Motor operation");
    EXPECT_EQ(w->ClientWidth(), 538);
    EXPECT_EQ(w->ClientHeight(), 348);
    EXPECT_EQ(w->SNo->ItemIndex(), -1);
    EXPECT_EQ(w->SNo->Items()->Count(), 32);
    for (TControl* c :
         std::initializer_list<TControl*>{w->Acc, w->GroupBox1, w->SpeedButton2, w->BitBtn1,
                                          w->SpeedButton7, w->BitBtn4, w->BitBtn3})
        EXPECT_FALSE(Usable(c)) << c->Name();
    EXPECT_TRUE(Usable(w->SNo));
    EXPECT_TRUE(Usable(w->BitBtn2));

    Choose(w, 3);
    EXPECT_EQ(w->CurrentSpindle(), 3);
    EXPECT_EQ(emulator_.Get(3, 'C', 298), 1);
    EXPECT_EQ(w->Tty->Caption(), "SP-50KN-A");
    EXPECT_EQ(w->Acc->ItemIndex(), 5);
    EXPECT_TRUE(w->CheckBox1->Checked());
    EXPECT_FALSE(w->CheckBox2->Checked());
    for (TControl* c : Motion(w))
        EXPECT_TRUE(Usable(c)) << c->Name();
    // Motor axis without the debug menu: the speed that moves the tool at
    // 30 mm/s (3000 rpm give 50 mm/s).
    EXPECT_EQ(w->SSpd->Max(), 1800);
    EXPECT_EQ(w->RSpd->Max(), 1800);
    EXPECT_EQ(w->SSpdLmax->Caption(), "1800");
    EXPECT_EQ(w->Panel4->Caption(), "Speed(rpm)");
    EXPECT_EQ(w->Label7->Caption(), "pls");
    // The load bar: 30 kN down to 5 % of it.
    EXPECT_EQ(w->RTrq->Max(), 3000);
    EXPECT_EQ(w->RTrq->Min(), 150);
    EXPECT_EQ(BarValue(w->RTrq), 150);
    EXPECT_EQ(w->RTrqC->Text(), "1.50");
    EXPECT_EQ(BarValue(w->RSpd), 1800);
    EXPECT_EQ(w->RSpdC->Text(), "1800");

    // Another spindle: the first one leaves manual operation (after its stop).
    emulator_.ClearLog();
    Choose(w, 5);
    EXPECT_EQ(emulator_.Get(3, 'C', 298), 0);
    EXPECT_EQ(emulator_.Get(5, 'C', 298), 1);
    const auto manual = ManualWrites(emulator_.Log());
    ASSERT_EQ(manual.size(), 2u);
    EXPECT_EQ(manual[0].spindle, 3);
    const auto motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_EQ(motor[0].spindle, 3);
    EXPECT_TRUE(IsStop(motor[0]));
    EXPECT_LT(motor[0].at, manual[0].at);
}

TEST_F(Motor, ASpindleThatCannotBeMovedIsRefused) {
    struct Case {
        const char* what;
        std::function<void(emu::Emulator&, emu::PressModel&)> seed;
        int message;
        bool closes;
        bool motion; // positioning and JOG possible
    };
    const Case cases[] = {
        {"in action", [](emu::Emulator&, emu::PressModel& p) { p.SetState(3, 0xC000); }, 146, true,
         false},
        {"in origin return", [](emu::Emulator&, emu::PressModel& p) { p.SetState(3, 0x4200); }, 146,
         true, false},
        {"without a tool", [](emu::Emulator& e, emu::PressModel&) { e.Set(3, 'R', 680, 0); }, 7,
         false, false},
        {"a lead of 0", [](emu::Emulator& e, emu::PressModel&) { e.Set(3, 'R', 207, 0); }, 121,
         false, false},
        {"a gear rate of 0",
         [](emu::Emulator& e, emu::PressModel&) {
             e.SetWords(3, 'R', 202, {0, 0});
         },
         121, false, false},
        {"an encoder pulse count of 0",
         [](emu::Emulator& e, emu::PressModel&) {
             e.SetWords(3, 'R', 246, {0, 0});
         },
         121, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeedSpindles(*tool_, *press_);
        c.seed(emulator_, *press_);
        TCMoto* w = Open();
        emulator_.ClearLog();
        GTestSeam seam;
        seam.Box(IDOK, Msge->Text(c.message));
        Choose(w, 3);
        EXPECT_TRUE(seam.Done());
        if (c.closes) {
            EXPECT_TRUE(Writes().empty());
            Application->ProcessMessages();
            EXPECT_EQ(CMoto, nullptr);
            continue;
        }
        EXPECT_EQ(emulator_.Get(3, 'C', 298), 1);
        // Stop and Servo OFF stay for the spindle in manual operation.
        EXPECT_TRUE(Usable(w->SpeedButton2));
        EXPECT_TRUE(Usable(w->BitBtn1));
        for (TControl* c2 : Motion(w))
            EXPECT_FALSE(Usable(c2)) << c2->Name();
        if (c.message == 7) {
            for (TControl* c2 : std::initializer_list<TControl*>{
                     w->Acc, w->SpeedButton5, w->SpeedButton7, w->BitBtn4, w->BitBtn3, w->RTrq})
                EXPECT_FALSE(Usable(c2)) << c2->Name();
        } else {
            EXPECT_TRUE(Usable(w->RTrq));
            EXPECT_TRUE(Usable(w->SpeedButton7));
            // A conversion by 0 shows 0.
            w->Standard = 1;
            ASSERT_TRUE(w->SetupScales(3));
            tool_->SetEncoderCount(3, 4096);
            Tick(w);
            EXPECT_EQ(w->Ran->Caption(), "0.00");
            EXPECT_EQ(w->SSpdM->Caption(), "0.00");
        }
        emulator_.ClearLog();
        w->SpeedButton2->Click();
        const auto motor = Sent();
        ASSERT_EQ(motor.size(), 1u);
        EXPECT_TRUE(IsStop(motor[0]));
        EXPECT_TRUE(motor[0].answered);
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(Motor, StopAlwaysSendsAndServoOffEndsAPositioning) {
    TCMoto* w = Open();
    Choose(w, 3);
    Tick(w); // the motor is still
    emulator_.ClearLog();
    w->SpeedButton2->Click();
    auto motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_TRUE(IsStop(motor[0]));
    EXPECT_EQ(WritesTo('D', 8557).at(0).words, std::vector<int16_t>({0}));
    EXPECT_EQ(WritesTo('D', 8561).at(0).words, std::vector<int16_t>({5, 5}));
    const std::vector<int16_t> words = WritesTo('C', 310).at(0).words;
    EXPECT_EQ(words[11], 150); // the torque limit: 1.50 kN with "Effective" ticked
    EXPECT_EQ(words[12], 5);   // acceleration
    EXPECT_EQ(words[14], 1);   // command

    SetInstructionSpeed(w, 600);
    emulator_.SetWords(3, 'C', 326 + 14, {0, 0});
    w->Can->SetText("200000");
    w->SpeedButton1->SetDown(true);
    w->SpeedButton1->Click();
    EXPECT_TRUE(tool_->Moving(3));
    EXPECT_FALSE(Usable(w->SNo));
    EXPECT_FALSE(Usable(w->SpeedButton3));
    EXPECT_TRUE(Usable(w->SpeedButton1));
    EXPECT_TRUE(Usable(w->SpeedButton2));
    emulator_.ClearLog();
    w->BitBtn1->Click();
    motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_EQ(motor[0].mode, 0);
    EXPECT_EQ(motor[0].rpm, 0.0);
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_FALSE(tool_->Moving(3));
    EXPECT_TRUE(Usable(w->SNo));
    EXPECT_TRUE(Usable(w->SpeedButton3));
}

TEST_F(Motor, PositioningSendsItsTargetAndArrivalReleasesStart) {
    TCMoto* w = Open();
    Choose(w, 3);

    // Speed 0: warning 40, Start comes back up, nothing is sent.
    SetInstructionSpeed(w, 0);
    emulator_.ClearLog();
    {
        GTestSeam seam;
        seam.Box(IDOK, Msge->Text(40));
        w->SpeedButton1->SetDown(true);
        w->SpeedButton1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_TRUE(Sent().empty());

    // Motor axis: the target plus the zero offset of the last tick.
    SetInstructionSpeed(w, 600);
    emulator_.SetWords(3, 'C', 326 + 14, {0, 50});
    Tick(w);
    w->Can->SetText("1000");
    emulator_.ClearLog();
    w->SpeedButton1->SetDown(true);
    w->SpeedButton1->Click();
    auto motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_EQ(motor[0].mode, 3);
    EXPECT_EQ(motor[0].target, 1050);
    EXPECT_DOUBLE_EQ(motor[0].rpm, 600.0);
    EXPECT_FALSE(Usable(w->BitBtn4));
    // Arrival: state 11 releases Start, sends the positioning stop and gives
    // the controls back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (tool_->Moving(3) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    emulator_.ClearLog();
    Tick(w);
    EXPECT_FALSE(w->SpeedButton1->Down());
    motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_EQ(motor[0].mode, 0);
    EXPECT_TRUE(Usable(w->BitBtn4));
    EXPECT_TRUE(Usable(w->SNo));
    EXPECT_EQ(w->Ran->Caption(), "1000"); // count 1050 less the zero offset

    // Tool axis: the target plus the standard position, in pulses (8192 a
    // millimetre).
    emulator_.SetWords(3, 'R', 47100, {0, 1000}); // system home 10.00 mm
    {
        GTestSeam seam;
        seam.Modal([](TForm& f) {
            auto& d = dynamic_cast<TCSpos&>(f);
            d.RadioGroup1->SetItemIndex(1);
            d.BitBtn1->Click();
        });
        w->BitBtn4->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(w->StatusBar->Panels(5)->Text(), "10.00mm");
    w->Standard = 1;
    ASSERT_TRUE(w->SetupScales(3));
    SetInstructionSpeed(w, 500); // 5.00 mm/s: 300 rpm
    w->Can->SetText("5.00");
    emulator_.ClearLog();
    w->SpeedButton1->SetDown(true);
    w->SpeedButton1->Click();
    motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_EQ(motor[0].target, 15 * 8192);
    EXPECT_NEAR(motor[0].rpm, 300.0, 0.01);
    w->SpeedButton1->SetDown(false);
    w->SpeedButton1->Click();

    // A target that shows no number starts nothing: it is named, Start
    // comes up again and no command goes out.
    for (const char* text : {"none", ""}) {
        SCOPED_TRACE(text);
        w->Can->SetText(text);
        emulator_.ClearLog();
        GTestSeam seam;
        seam.Box(IDOK, "invalid.\nCheck the input values.\nInstructions");
        w->SpeedButton1->SetDown(true);
        w->SpeedButton1->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_TRUE(Sent().empty());
        EXPECT_FALSE(w->SpeedButton1->Down());
        EXPECT_TRUE(Usable(w->BitBtn4));
    }
}

TEST_F(Motor, TheBarsFollowEachOtherAndTheToolsLimits) {
    TCMoto* w = Open();
    Choose(w, 3);
    SetInstructionSpeed(w, 1200);
    EXPECT_EQ(w->SSpdC->Text(), "1200");
    emulator_.ClearLog();
    // Lowering the restriction drags the instruction speed down; nothing is
    // sent.
    w->RSpd->SetPosition(w->RSpd->Max() - 700);
    EXPECT_EQ(BarValue(w->RSpd), 700);
    EXPECT_EQ(BarValue(w->SSpd), 700);
    EXPECT_EQ(w->SSpdC->Text(), "700");
    EXPECT_EQ(w->SSpd->SelStart(), 1800 - 700);
    EXPECT_EQ(w->SSpd->SelEnd(), 1800);
    // The instruction speed cannot pass the restriction.
    SetInstructionSpeed(w, 900);
    EXPECT_EQ(BarValue(w->SSpd), 700);
    // The load bar stops at 5 %.
    w->RTrq->SetPosition(w->RTrq->Max() + w->RTrq->Min() - 10);
    EXPECT_EQ(BarValue(w->RTrq), 150);
    EXPECT_TRUE(Writes().empty());

    // Tool axis: 30 mm/s without the debug menu, the tool's 50 mm/s with it.
    w->Standard = 1;
    ASSERT_TRUE(w->SetupScales(3));
    EXPECT_EQ(w->SSpd->Max(), 3000);
    EXPECT_EQ(w->SSpdLmax->Caption(), "30.00");
    EXPECT_EQ(w->Panel4->Caption(), "Speed(mm/S)");
    EXPECT_EQ(w->Label9->Caption(), "mm");
    EXPECT_EQ(BarValue(w->RSpd), 3000 * 700 / 1800);
    EXPECT_EQ(w->RSpdC->Text(), "11.66");
    w->Free();
    Application->ProcessMessages();

    for (int standard : {0, 1}) {
        SCOPED_TRACE(standard);
        TCMoto* d = Open("RestrictionSpeed=3000\r\nStandard=" + std::to_string(standard) + "\r\n",
                         "MainMenu_Debug=1\r\n");
        Choose(d, 3);
        EXPECT_EQ(d->SSpd->Max(), standard == 0 ? 3000 : 5000);
        d->Free();
        Application->ProcessMessages();
    }
}

TEST_F(Motor, TheKeypadSetsTheBarsInTheirUnits) {
    TCMoto* w = Open();
    Choose(w, 3);
    struct Case {
        TEdit* edit;
        const char* typed;
        TTrackBar* bar;
        int value;
        const char* caption;
    };
    const Case cases[] = {
        {w->RSpdC, "1000", w->RSpd, 1000, "Speed(rpm)"},
        {w->SSpdC, "800", w->SSpd, 800, "Speed(rpm)"},
        {w->RTrqC, "12.34", w->RTrq, 1234, "Load(kN)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GTestSeam seam;
        seam.Modal([&c](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            EXPECT_EQ(k.Caption(), c.caption);
            for (char ch : std::string(c.typed) + "\r")
                k.FormKeyPress(&k, ch);
        });
        char enter = '\r';
        w->EditKeyPress(c.edit, enter);
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(BarValue(c.bar), c.value);
    }
    // The target keeps its text; its caption is the label's.
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        EXPECT_EQ(k.Caption(), "Instructions");
        for (char ch : std::string("-1234\r"))
            k.FormKeyPress(&k, ch);
    });
    w->EditClick(w->Can);
    EXPECT_EQ(w->Can->Text(), "-1234");
}

TEST_F(Motor, AnOriginReturnStartedAtTheControllerHoldsOriginDown) {
    TCMoto* w = Open();
    Choose(w, 3);
    press_->SetState(3, 0x4200);
    emulator_.ClearLog();
    Tick(w);
    EXPECT_TRUE(w->SpeedButton7->Down());
    EXPECT_TRUE(Writes().empty()); // the spindle returns already
    EXPECT_TRUE(Usable(w->SpeedButton7));
    EXPECT_FALSE(Usable(w->SpeedButton1));
    EXPECT_FALSE(Usable(w->SNo));
    press_->SetState(3, 0x4000);
    Tick(w);
    EXPECT_FALSE(w->SpeedButton7->Down());
    const auto release = WritesTo('D', 8588);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].words, std::vector<int16_t>({1}));
    EXPECT_TRUE(Usable(w->SpeedButton1));
}

// Origin asked for from the window: a controller that shows the origin
// return only some ticks later has it kept, and one that never shows it has
// Origin released after about 2 s (at 300 ms a tick, six ticks wait and the
// seventh releases).
TEST_F(Motor, AnOriginReturnAskedForWaitsForASlowControllerToShowIt) {
    constexpr int kWaitingTicks = 6;
    TCMoto* w = Open("RestrictionSpeed=3000\r\nTimer1Interval=300\r\n");
    Choose(w, 3);
    ASSERT_TRUE(Usable(w->SpeedButton7));

    // The spindle shows the origin return at the third read of its state.
    execution_->SetOriginLate(3, 3);
    emulator_.ClearLog();
    ClickAsUser(w->SpeedButton7);
    ASSERT_TRUE(w->SpeedButton7->Down());
    ASSERT_EQ(WritesTo('D', 8611).size(), 1u);
    for (int tick = 1; tick <= kWaitingTicks + 2; ++tick) {
        SCOPED_TRACE(tick);
        Tick(w);
        EXPECT_TRUE(w->SpeedButton7->Down());
    }
    EXPECT_NE(emulator_.Get(3, 'D', 1) & 0x0200, 0);
    EXPECT_TRUE(WritesTo('D', 8588).empty());
    // Its end at the controller releases Origin at the next tick.
    press_->SetState(3, 0x4000);
    Tick(w);
    EXPECT_FALSE(w->SpeedButton7->Down());
    ASSERT_EQ(WritesTo('D', 8588).size(), 1u);
    EXPECT_TRUE(Usable(w->SpeedButton1));

    // A spindle that never shows it: Origin waits, then counts as released.
    execution_->SetOriginLate(3, 1000);
    emulator_.ClearLog();
    ClickAsUser(w->SpeedButton7);
    ASSERT_TRUE(w->SpeedButton7->Down());
    for (int tick = 1; tick <= kWaitingTicks; ++tick) {
        SCOPED_TRACE(tick);
        Tick(w);
        EXPECT_TRUE(w->SpeedButton7->Down());
        EXPECT_TRUE(WritesTo('D', 8588).empty());
    }
    Tick(w);
    EXPECT_FALSE(w->SpeedButton7->Down());
    const auto release = WritesTo('D', 8588);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].words, std::vector<int16_t>({1}));
}

// ZERO ON and OFF: a write that fails gives warning 6 and the buttons show
// what the controller still has; the next click tries again.
TEST_F(Motor, AZeroWriteThatFailsWarnsAndShowsWhatTheControllerHas) {
    enum First { kNone, kOn, kOff };
    struct Case {
        const char* what;
        First first; // the click that arrived before the failing one
        char area;   // the word whose writes fail
        uint32_t address;
        bool clickOn; // the failing click: ON, else OFF
        bool shownOn; // ON down afterwards
    };
    const Case cases[] = {
        {"ON at the start, its command word lost", kNone, 'D', 6, true, false},
        {"ON after OFF, its switch lost", kOff, 'C', 467, true, false},
        {"OFF after ON, its command word lost", kOn, 'D', 6, false, true},
        {"OFF after ON, its switch lost", kOn, 'C', 467, false, true},
        {"OFF after OFF, lost", kOff, 'C', 467, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCMoto* w = Open();
        Choose(w, 3);
        if (c.first != kNone)
            ClickAsUser(c.first == kOn ? w->SpeedButton5 : w->SpeedButton6);
        emulator_.ClearLog();
        emulator_.FaultWritesTo(c.area, c.address, emu::Fault::Nak);
        {
            GTestSeam seam;
            seam.Box(IDOK, "Communication");
            ClickAsUser(c.clickOn ? w->SpeedButton5 : w->SpeedButton6);
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(w->SpeedButton5->Down(), c.shownOn);
        EXPECT_EQ(w->SpeedButton6->Down(), !c.shownOn);
        // Both words went out all the same.
        EXPECT_FALSE(WritesTo('D', 6).empty());
        EXPECT_FALSE(WritesTo('C', 467).empty());

        emulator_.ClearFaults();
        ClickAsUser(c.clickOn ? w->SpeedButton5 : w->SpeedButton6);
        EXPECT_EQ(w->SpeedButton5->Down(), c.clickOn);
        EXPECT_EQ(emulator_.Get(3, 'D', 6), c.clickOn ? 1 : 3);
        EXPECT_EQ(emulator_.Get(3, 'C', 467), c.clickOn ? 1 : 2);
        w->Free();
        Application->ProcessMessages();
    }
}

// Origin released by the user or found ended by a tick: a release write
// that fails gives warning 6 and Origin stays down; the ticks try it again,
// with one box for a run of failures, until it arrives.
TEST_F(Motor, AnOriginReleaseThatFailsWarnsAndKeepsOriginDown) {
    TCMoto* w = Open();
    Choose(w, 3);
    press_->SetState(3, 0x4200); // the controller returns to the origin
    Tick(w);
    ASSERT_TRUE(w->SpeedButton7->Down());

    // Released by the user.
    emulator_.FaultWritesTo('D', 8588, emu::Fault::Nak);
    {
        GTestSeam seam;
        seam.Box(IDOK, "Communication");
        ClickAsUser(w->SpeedButton7);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_TRUE(w->SpeedButton7->Down());
    EXPECT_FALSE(Usable(w->SpeedButton1));
    Tick(w); // still returning: nothing to release
    EXPECT_TRUE(w->SpeedButton7->Down());
    press_->SetState(3, 0x4000); // the return ended; the release still fails
    emulator_.ClearLog();
    Tick(w);
    EXPECT_TRUE(w->SpeedButton7->Down());
    EXPECT_FALSE(WritesTo('D', 8588).empty());
    emulator_.ClearFaults();
    Tick(w);
    EXPECT_FALSE(w->SpeedButton7->Down());
    EXPECT_EQ(emulator_.Get(3, 'D', 8588), 1);
    EXPECT_TRUE(Usable(w->SpeedButton1));

    // Found ended by a tick.
    press_->SetState(3, 0x4200);
    Tick(w);
    ASSERT_TRUE(w->SpeedButton7->Down());
    emulator_.Set(3, 'D', 8588, 0);
    emulator_.FaultWritesTo('D', 8588, emu::Fault::Nak);
    press_->SetState(3, 0x4000);
    emulator_.ClearLog();
    {
        GTestSeam seam;
        seam.Box(IDOK, "Communication");
        Tick(w);
        Tick(w);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_TRUE(w->SpeedButton7->Down());
    EXPECT_GE(WritesTo('D', 8588).size(), 2u);
    emulator_.ClearFaults();
    Tick(w);
    EXPECT_FALSE(w->SpeedButton7->Down());
    EXPECT_EQ(emulator_.Get(3, 'D', 8588), 1);
}

TEST_F(Motor, TheMonitorShowsTheMotorAndTheDriverStatus) {
    TCMoto* w = Open();
    Choose(w, 3);
    Words monitor(26, 0);
    auto put = [&](size_t at, const Words& v) {
        std::copy(v.begin(), v.end(), monitor.begin() + at);
    };
    put(8, monitor_test::Pair(static_cast<uint32_t>(2.5 * 65536))); // current
    put(10, monitor_test::Pair(1234));                              // 12.34 kN
    monitor[13] = 0x12;
    put(14, monitor_test::Pair(100));                                  // zero offset
    put(18, monitor_test::Pair(static_cast<uint32_t>(41.25 * 65536))); // temperature
    emulator_.SetWords(3, 'C', 326, monitor);
    tool_->SetEncoderCount(3, 16484);
    Tick(w);
    EXPECT_EQ(w->Ran->Caption(), "16384");
    EXPECT_EQ(w->RTrqM->Caption(), "12.34");
    EXPECT_EQ(w->RVolM->Caption(), "2.50");
    EXPECT_EQ(w->SSpdM->Caption(), "0.00");
    EXPECT_EQ(w->StatusBar->Panels(1)->Text(), "41.2deg");
    EXPECT_EQ(w->StatusBar->Panels(3)->Text(), "18");
    EXPECT_EQ(w->Err->Caption(), GetErrorCodeText("Driver", 0x12));
    EXPECT_FALSE(w->Err->Caption().empty());
    // Tool axis: 16484 pulses are 2.01 mm (the zero offset is not taken off).
    w->Standard = 1;
    ASSERT_TRUE(w->SetupScales(3));
    Tick(w);
    EXPECT_EQ(w->Ran->Caption(), "2.01");
    emulator_.Set(3, 'C', 326 + 13, 0);
    Tick(w);
    EXPECT_EQ(w->Err->Caption(), "");
    // A failed read empties the displays.
    emulator_.SilenceSpindle(3);
    Tick(w);
    EXPECT_EQ(w->StatusBar->Panels(1)->Text(), "");
    EXPECT_EQ(w->StatusBar->Panels(3)->Text(), "");
}

TEST_F(Motor, SettingsAreReadBoundedAndWritten) {
    TCMoto* w = Open("Timer1Interval=20\r\nStandard=7\r\nTargetAngle=12.6\r\nTorqueCheck=1\r\n"
                     "RestrictionSpeed=1500\r\nSpindleNumber=4\r\n");
    EXPECT_EQ(w->Timer1->Interval(), 300);
    EXPECT_EQ(w->Standard, 0);
    EXPECT_EQ(w->Can->Text(), "12.6");
    EXPECT_TRUE(w->CheckBox1->Checked());
    EXPECT_EQ(BarValue(w->RSpd), 1500);
    EXPECT_EQ(w->SNo->ItemIndex(), -1); // the spindle is never restored
    Choose(w, 5);
    EXPECT_EQ(BarValue(w->RSpd), 1500); // kept, inside the tool's 1800
    EXPECT_EQ(w->Can->Text(), "13");    // reformatted as pulses
    emulator_.ClearLog();
    w->Close();
    EXPECT_EQ(emulator_.Get(5, 'C', 298), 0);
    const auto motor = Sent();
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_TRUE(IsStop(motor[0]));
    Application->ProcessMessages();
    EXPECT_EQ(CMoto, nullptr);
    const std::string forms = FormsFile();
    EXPECT_EQ(GetPrivateProfileString("CMoto", "SpindleNumber", "", forms), "4");
    EXPECT_EQ(GetPrivateProfileString("CMoto", "Timer1Interval", "", forms), "300");
    // The restriction speed comes back as it was kept.
    EXPECT_EQ(GetPrivateProfileString("CMoto", "RestrictionSpeed", "", forms), "1500");
    EXPECT_EQ(GetPrivateProfileString("CMoto", "TargetAngle", "", forms), "13");
    EXPECT_EQ(GetPrivateProfileString("CMoto", "Standard", "", forms), "0");
}

TEST_F(Motor, TheSettingDialogChangesTheAxisOnlyOnOk) {
    TCMoto* w = Open();
    Choose(w, 3);
    const int max = w->SSpd->Max();
    for (const auto& [ok, standard] : {std::pair{false, 0}, std::pair{true, 1}}) {
        SCOPED_TRACE(ok);
        emulator_.ClearLog();
        GTestSeam seam;
        seam.Modal([ok](TForm& f) {
            auto& d = dynamic_cast<TCMotoS&>(f);
            EXPECT_EQ(d.Caption(), "Setting");
            EXPECT_EQ(d.Rg1->ItemIndex(), 0);
            d.Rg1->SetItemIndex(1);
            (ok ? d.BitBtn1 : d.BitBtn2)->Click();
        });
        w->BitBtn3->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(w->Standard, standard);
        if (!ok) {
            EXPECT_EQ(emulator_.LogSize(), 0u); // nothing rescales
            EXPECT_EQ(w->SSpd->Max(), max);
        } else {
            EXPECT_GT(emulator_.LogSize(), 0u);
            EXPECT_EQ(w->SSpd->Max(), 3000);
            EXPECT_EQ(w->Label7->Caption(), "mm");
        }
        Application->ProcessMessages();
        EXPECT_EQ(CMotoS, nullptr); // it freed itself
    }
}

} // namespace
