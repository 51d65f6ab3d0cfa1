// The origin sensor monitor and the debug windows on a real display (Xvfb),
// filled from the emulator: each is kept as a picture in build/artifacts/
// for a person to look at, and none cuts off a control.
#include "maintenance/ZTQMasterCDebu3.h"
#include "maintenance/ZTQMasterCDebu4.h"
#include "maintenance/ZTQMasterCDebu5.h"
#include "maintenance/ZTQMasterCDebu7.h"
#include "maintenance/ZTQMasterCOriginMoni.h"
#include "maintenance/ZTQMasterCTcom.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/ToolModel.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/BuildPaths.h"

using namespace monitors_test;

namespace {

// Each test builds one window as an MDI child of main_, a shown 1000 by 760 MDI form, and keeps a
// picture of it. No test frees its window: each is created with main_ as owner, and TearDown frees
// main_.
class DebugScreens : public MonitorsTest {
protected:
    void SetUp() override {
        MonitorsTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Debug");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
        // Spindle 1 gets a stored tool, an encoder count and two words at C 350 before any window
        // opens, so each window's first read finds them.
        tool_ = std::make_unique<emu::ToolModel>(emulator_);
        tool_->StoreTool(1);
        tool_->SetEncoderCount(1, 8192 * 2 + 1024);
        emulator_.SetWords(1, 'C', 350, {0, 1024});
    }
    void TearDown() override {
        // main_ and its windows go first, and pending messages are processed while the base
        // fixture is still up. tool_ is reset only after the base TearDown.
        main_->Free();
        Application->ProcessMessages();
        MonitorsTest::TearDown();
        tool_.reset();
    }
    void Keep(TForm& f, const char* name) {
        // Both checks are EXPECT, so a failed screenshot still lets the clipped-control check
        // report.
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
    std::unique_ptr<emu::ToolModel> tool_;
};

TEST_F(DebugScreens, OriginSensorMonitor) {
    auto* w = new TCOriginMoni(main_);
    // The timer is stopped and ticked once by hand, so the captions come from exactly one read.
    // The second stop keeps it off even if the tick turned it on again.
    w->Timer->SetEnabled(false);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->Val2->Caption(), "45.0");
    w->Timer->SetEnabled(false);
    Keep(*w, "maintenance_origin_sensor");
}

TEST_F(DebugScreens, AngleAndLamps) {
    auto* w = new TCDebu5(main_);
    // The run is started as a user would, read once by hand and frozen before the two radio groups
    // are set for the picture.
    ClickAsUser(w->SpeedButton1);
    w->TimerTimer(w->Timer);
    w->Timer->SetEnabled(false);
    w->RadioGroup3->SetItemIndex(2);
    w->RadioGroup4->SetItemIndex(3);
    ASSERT_EQ(w->Val1->Caption(), "45");
    Keep(*w, "maintenance_angle_led");
}

TEST_F(DebugScreens, RotarySwitches) {
    emulator_.SetWords(1, 'C', 18, {W(0x0035), W(0x00A3)});
    auto* w = new TCDebu4(main_);
    w->Timer->SetEnabled(false);
    w->ShowSwitches();
    ASSERT_EQ(w->Sw1->Caption(), "10");
    Keep(*w, "maintenance_rotary_switches");
}

TEST_F(DebugScreens, SimpleExecute) {
    auto* w = new TCDebu3(main_);
    for (auto [edit, text] :
         {std::pair{w->Edit1, "1"}, {w->Edit2, "2"}, {w->Edit3, "11"}, {w->Edit4, "12"}})
        edit->SetCaption(text);
    Keep(*w, "maintenance_simple_execute");
}

TEST_F(DebugScreens, TransmissionRateAfterARun) {
    auto* w = new TCDebu7(main_);
    w->Syu->SetItemIndex(2);
    w->Adr->SetCaption("50000");
    w->Suu->SetCaption("1000");
    w->Cnt->SetCaption("4");
    // A run is started, ticked twice by hand and stopped by a second press of the same button.
    ClickAsUser(w->SpeedButton1);
    for (int i = 0; i < 2; ++i)
        w->TimerTimer(w->Timer);
    ClickAsUser(w->SpeedButton1);
    ASSERT_EQ(w->Ncn->Caption(), "0");
    Keep(*w, "maintenance_transmission_rate");
}

TEST_F(DebugScreens, CommunicationTestRunning) {
    // The first counter word is 0xFFFF, so the picture shows it unsigned as 65535.
    emulator_.SetWords(1, 'C', 484, {W(0xFFFF), 3});
    auto* w = new TCTcom(main_);
    ClickAsUser(w->SpeedButton1);
    w->TimerTimer(w->Timer);
    w->Timer->SetEnabled(false);
    ASSERT_EQ(w->LCnt->Caption(), "65535");
    Keep(*w, "maintenance_communication_test");
}

} // namespace
