// The origin sensor monitor, the angle and lamp test and the rotary switch
// test headless against the emulator: the values shown for the words the
// controller holds, a failed read emptying the display, and the lamp word
// written on every click and cleared on close.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCDebu4.h"
#include "maintenance/ZTQMasterCDebu5.h"
#include "maintenance/ZTQMasterCOriginMoni.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/ToolModel.h"
#include "tests/maintenance/MonitorsFixture.h"

using namespace monitors_test;

namespace {

constexpr uint32_t kLeds = 8578;         // D008578
constexpr uint32_t kTurns = 350;         // C000350..351: the turns counter of the monitor
constexpr uint32_t kPulses = 246;        // R000246..247: encoder pulses per turn
constexpr uint32_t kSwitches = 18;       // C000018..019
constexpr int32_t kPulsesPerTurn = 8192; // of the model's tool

class AngleMonitors : public MonitorsTest {
protected:
    // Spindle 2 gets a stored tool from the tool model, which supplies the encoder pulses per turn
    // that the monitors read.
    void SetUp() override {
        MonitorsTest::SetUp();
        tool_ = std::make_unique<emu::ToolModel>(emulator_);
        tool_->StoreTool(2);
    }
    void TearDown() override {
        // The three window pointers are globals. Whichever window is still open is freed before
        // the base TearDown, and the tool model goes last.
        for (TForm* f : {static_cast<TForm*>(COriginMoni), static_cast<TForm*>(CDebu4),
                         static_cast<TForm*>(CDebu5)})
            if (f)
                f->Free();
        MonitorsTest::TearDown();
        tool_.reset();
    }
    // The monitor on spindle 2, ticked by hand.
    TCOriginMoni* OpenOrigin() {
        auto* w = new TCOriginMoni(nullptr);
        COriginMoni = w;
        // The timer is switched off so each tick is run by hand. Sp index 1 is spindle 2.
        w->Timer->SetEnabled(false);
        w->Sp->SetItemIndex(1);
        return w;
    }
    TCDebu5* OpenLamps(int spindle) {
        auto* w = new TCDebu5(nullptr);
        CDebu5 = w;
        // Sp indexes count from 0, so spindle 3 is index 2.
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    std::vector<std::string> Values(TPanel* a, TPanel* b, TPanel* c) {
        return {a->Caption(), b->Caption(), c->Caption()};
    }
    std::unique_ptr<emu::ToolModel> tool_;
};

// The first value follows the low turns word: 8192 pulses make 360 and 2048 make 90. The second
// takes the encoder count's remainder by 8192, so 3 × 8192 + 2048 gives 90.0, and −50 gives −50 ×
// 360 / 8192 = −2.197, shown as −2.1, cut rather than rounded. The third value does not follow the
// remainder: one whole turn shows 0.0 but OFF.
TEST_F(AngleMonitors, OriginSensorValuesFromTheMotorAndTheTool) {
    struct Case {
        int32_t count; // encoder count
        int16_t turns; // low word of the turns counter
        std::vector<std::string> shown;
    } cases[] = {
        {0, 0, {"0", "0.0", "ON"}},
        {kPulsesPerTurn, 8192, {"360", "0.0", "OFF"}}, // exactly one turn
        {kPulsesPerTurn * 3 + 2048, 2048, {"90", "90.0", "OFF"}},
        {-2048, -2048, {"-90", "-90.0", "OFF"}}, // the remainder keeps the sign
        {-50, 0, {"0", "-2.1", "ON"}},
    };
    TCOriginMoni* w = OpenOrigin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        tool_->SetEncoderCount(2, c.count);
        // The high word is −1 when the low word is negative, so the two words hold the value
        // sign-extended.
        emulator_.SetWords(2, 'C', kTurns, {W(c.turns < 0 ? -1 : 0), c.turns});
        w->TimerTimer(w->Timer);
        EXPECT_EQ(Values(w->Val1, w->Val2, w->Val3), c.shown);
        EXPECT_TRUE(w->Timer->Enabled());
    }
}

TEST_F(AngleMonitors, AFailedReadOrNoPulseCountEmptiesTheValuesAndTheMonitorGoesOn) {
    TCOriginMoni* w = OpenOrigin();
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->Val3->Caption(), "ON");
    // Zero pulses per turn and a silent spindle each empty all three values without stopping the
    // timer. StoreTool puts the pulse count back between the two checks.
    emulator_.SetWords(2, 'R', kPulses, {0, 0});
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Values(w->Val1, w->Val2, w->Val3), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(w->Timer->Enabled());

    tool_->StoreTool(2);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->Val3->Caption(), "ON");
    emulator_.SilenceSpindle(2);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Values(w->Val1, w->Val2, w->Val3), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(w->Timer->Enabled());
}

TEST_F(AngleMonitors, TheOriginMonitorKeepsItsSpindleAndOpensFromTheMenu) {
    // 40 is stored as the spindle index, so the window must fall back to index 0. After closing,
    // the chosen index 6 is written back to the forms file.
    WritePrivateProfileString("COriginMoni", "SpindleIndex", "40", FormsFile());
    RegisterMaintenanceWindows();
    OpenContext context;
    ASSERT_EQ(MainDispatcher().Dispatch(cmd::MaintenanceOriginSensor, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_TRUE(COriginMoni);
    EXPECT_TRUE(COriginMoni->Timer->Enabled());
    EXPECT_EQ(COriginMoni->Timer->Interval(), 600);
    EXPECT_EQ(COriginMoni->Sp->ItemIndex(), 0); // 40 lies outside the list
    COriginMoni->Sp->SetItemIndex(6);
    COriginMoni->Close();
    Application->ProcessMessages();
    EXPECT_FALSE(COriginMoni);
    EXPECT_EQ(GetPrivateProfileInt("COriginMoni", "SpindleIndex", -1, FormsFile()), 6);
    // This fixture's TearDown does not clear the dispatcher, so the test clears it here.
    MainDispatcher().Clear();
}

TEST_F(AngleMonitors, TheAngleMonitorReadsOnlyWhileMonitorIsDown) {
    TCDebu5* w = OpenLamps(2);
    EXPECT_FALSE(w->Timer->Enabled());
    // The angle and lamp window starts with its timer off at 1000 ms and runs it only while
    // Monitor is down.
    EXPECT_EQ(w->Timer->Interval(), 1000);
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(w->SpeedButton1->Down());
    EXPECT_TRUE(w->Timer->Enabled());
    tool_->SetEncoderCount(2, kPulsesPerTurn);
    w->TimerTimer(w->Timer);
    // One whole turn leaves a remainder of 0.0, as in the origin monitor.
    EXPECT_EQ(Values(w->Val1, w->Val2, w->Val3), (std::vector<std::string>{"0", "0.0", "OFF"}));
    EXPECT_TRUE(w->Timer->Enabled());
    emulator_.SetWords(2, 'R', kPulses, {0, 0});
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Values(w->Val1, w->Val2, w->Val3), (std::vector<std::string>{"", "", ""}));
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_FALSE(w->Timer->Enabled());
}

TEST_F(AngleMonitors, EveryLampClickWritesTheWholeWord) {
    emulator_.ClearLog();
    TCDebu5* w = OpenLamps(3);
    EXPECT_TRUE(Writes().empty()); // building the window switches nothing
    for (TRadioGroup* g : {w->RadioGroup1, w->RadioGroup2, w->RadioGroup3, w->RadioGroup4})
        EXPECT_EQ(g->ItemIndex(), 0);
    w->RadioGroup3->SetItemIndex(2); // LED 3 red
    // Each click writes the whole word with the earlier choices kept: 8, then 8 + 48 = 56, then 56
    // + 3 = 59 after the last two clicks.
    EXPECT_EQ(emulator_.Get(3, 'D', kLeds), 8);
    w->RadioGroup4->SetItemIndex(3); // LED 4 orange
    EXPECT_EQ(emulator_.Get(3, 'D', kLeds), 56);
    w->RadioGroup2->SetItemIndex(1); // LED 1 green
    w->RadioGroup1->SetItemIndex(1); // LED 2 orange
    EXPECT_EQ(emulator_.Get(3, 'D', kLeds), 59);
    const auto writes = Writes();
    // Four clicks give exactly four writes, all of them to D008578 of spindle 3.
    ASSERT_EQ(writes.size(), 4u);
    for (const auto& r : writes) {
        EXPECT_EQ(r.spindle, 3);
        EXPECT_EQ(r.area, 'D');
        EXPECT_EQ(r.address, kLeds);
    }
}

TEST_F(AngleMonitors, ClosingPutsOutOnlyTheLampsOfTheSpindleChosenThen) {
    TCDebu5* w = OpenLamps(1);
    w->RadioGroup3->SetItemIndex(2);
    w->RadioGroup4->SetItemIndex(3);
    ASSERT_EQ(emulator_.Get(1, 'D', kLeds), 56);
    // Index 4 switches the window to spindle 5, whose lamp word is preset to 7.
    w->Sp->SetItemIndex(4);
    emulator_.Set(5, 'D', kLeds, 7);
    // A failed lamp write shows nothing and keeps the choice.
    emulator_.FaultWritesTo('D', kLeds, emu::Fault::NoAnswer);
    w->RadioGroup3->SetItemIndex(1);
    emulator_.ClearFaults();
    EXPECT_EQ(w->RadioGroup3->ItemIndex(), 1);
    EXPECT_EQ(emulator_.Get(5, 'D', kLeds), 7);
    // Closing with BitBtn1 clears the lamp word only on spindle 5, the spindle chosen at close. It
    // leaves 56 on spindle 1 and stores index 4.
    w->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_FALSE(CDebu5);
    EXPECT_EQ(emulator_.Get(5, 'D', kLeds), 0);
    EXPECT_EQ(emulator_.Get(1, 'D', kLeds), 56);
    EXPECT_EQ(GetPrivateProfileInt("CDebu5", "SpindleIndex", -1, FormsFile()), 4);
}

TEST_F(AngleMonitors, RotarySwitchesAndContacts) {
    auto* w = new TCDebu4(nullptr);
    CDebu4 = w;
    // The timer is off, so each read is run by hand.
    w->Timer->SetEnabled(false);
    EXPECT_EQ(w->StringGrid->RowItems(0),
              (std::vector<std::string>{"00", "01", "02", "03", "04", "05", "06", "07"}));
    EXPECT_EQ(w->StringGrid->Cells(0, 1), "OFF"); // until the first read
    EXPECT_EQ(w->StringGrid->Cells(1, 1), "");
    // Index 3 is spindle 4, whose switch words are set next.
    w->SNo->SetItemIndex(3);
    emulator_.SetWords(4, 'C', kSwitches, {W(0xFF81), W(0x00A3)});
    // The contacts match the low byte 0x81, ON at bits 0 and 7. The two switch values match the
    // nibbles of 0x00A3, 10 and 3.
    w->TimerTimer(w->Timer);
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Sw1->Caption(), "10");
    EXPECT_EQ(w->Sw2->Caption(), "3");
    EXPECT_EQ(w->StringGrid->RowItems(1),
              (std::vector<std::string>{"ON", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "ON"}));

    // A silent spindle empties both switch values and all eight contacts, and the timer goes on.
    emulator_.SilenceSpindle(4);
    w->TimerTimer(w->Timer);
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Sw1->Caption(), "");
    EXPECT_EQ(w->Sw2->Caption(), "");
    EXPECT_EQ(w->StringGrid->RowItems(1), std::vector<std::string>(8, ""));
}

} // namespace
