// The five servo amplifier windows on a real display (Xvfb), filled from the
// emulator: each is kept as a picture in build/artifacts/ for a person to
// look at, and none cuts off a control.
#include "maintenance/ZTQMasterCM3ja.h"
#include "maintenance/ZTQMasterCM3jaDebug.h"
#include "maintenance/ZTQMasterCM3jaI.h"
#include "maintenance/ZTQMasterCM3jaPr.h"
#include "maintenance/ZTQMasterCM3jaT.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/AmpFixture.h"
#include "tests/support/BuildPaths.h"

using namespace amp_test;

namespace {

class AmpScreens : public AmpTest {
protected:
    // Each window below is created with main_ as its owner, an MDI main form shown at 1000 by 760,
    // so the pictures show the windows inside it. No test frees its own window.
    void SetUp() override {
        AmpTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Servo amplifier");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        // ProcessMessages runs after main_ is freed and before AmpTest::TearDown, so messages the
        // freeing leaves pending are handled first.
        main_->Free();
        Application->ProcessMessages();
        AmpTest::TearDown();
    }
    // Both checks are EXPECTs, so a failed screenshot still lets the clipping check run and report
    // the controls it finds cut off.
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(AmpScreens, AlarmHistoryWithTexts) {
    const uint32_t alarms[][2] = {{0x16, 0x1A},   {0x10, 0x2B5}, {0xFF, 0},
                                  {0x8E, 0x3039}, {0x50, 0x9},   {0x33, 0x1F40}};
    for (int i = 0; i < 6; ++i)
        maint_->SetAmpAlarm(i, alarms[i][0], alarms[i][1]);
    auto* w = new TCM3ja(main_);
    WithBoxes({{IDOK, "completed"}}, [w] { w->BitBtn2->Click(); });
    // Six alarms are stored but five rows are expected. The ASSERT stops the test before a wrong
    // list is kept as a picture.
    ASSERT_EQ(w->ListView->Items()->Count(), 5);
    Keep(*w, "maintenance_amp_alarm_history");
}

TEST_F(AmpScreens, TorqueWhileMonitoring) {
    // Version 10245 is the new layout of the torque tests. The words at D8617 give gain 800 and
    // offset 500, and 0x1F4 is 500, which is shown as 5.00.
    emulator_.SetVersion(2, 10245);
    emulator_.SetWords(2, 'D', 8617, {W(800), W(500)});
    maint_->SetAmpVoltage(0x1F4);
    auto* w = new TCM3jaT(main_, true);
    ClickAsUser(w->SpeedButton1);
    w->Timer->SetEnabled(false);
    // 8 × 800 / 10 + 500 = 1140 lies above 1023, so the value is shown red and is not written.
    w->CSpinEdit1->SetValue(8); // 1140: shown red
    ASSERT_EQ(w->VolM->Caption(), "5.00");
    Keep(*w, "maintenance_amp_torque");
    // Releasing Monitor before the window goes puts the words back and switches C000772 back to 0,
    // as the torque tests check.
    ClickAsUser(w->SpeedButton1);
}

TEST_F(AmpScreens, IoForcingTheOutputs) {
    WriteForms("CM3jaI", "I/OoperationShow", "1");
    // The long interval keeps the timer from ticking on its own; the tick is run by hand after the
    // window is built.
    WriteForms("CM3jaI", "TimerInterval", "600000");
    emulator_.Set(1, 'C', 754, 2);
    emulator_.SetWords(1, 'C', 755, {W(0b10100101), 0});
    auto* w = new TCM3jaI(main_);
    w->TimerTimer(w->Timer);
    ClickAsUser(w->Out[0]);
    ClickAsUser(w->Out[4]);
    Keep(*w, "maintenance_amp_io");
    w->Close();
}

TEST_F(AmpScreens, RelayTestWithAnswers) {
    maint_->SetAmpAlarm(0, 0x16, 0x1A);
    auto* w = new TCM3jaDebug(main_);
    w->SNo->SetText("1");
    w->ENo->SetText("0");
    w->Cmd->SetText("33");
    w->DNo->SetText("10");
    w->BitBtn1->Click();
    w->DNo->SetText("20");
    w->BitBtn1->Click();
    // One Memo line is expected per click of BitBtn1.
    ASSERT_EQ(w->Memo->Lines()->Count(), 2);
    Keep(*w, "maintenance_amp_relay_test");
}

TEST_F(AmpScreens, PulseReset) {
    auto* w = new TCM3jaPr(main_);
    w->Sp->SetItemIndex(2);
    Keep(*w, "maintenance_amp_pulse_reset");
}

} // namespace
