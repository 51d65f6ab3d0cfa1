// The settings windows on a real display (Xvfb), filled from the emulator:
// each is kept as a picture in build/artifacts/ for a person to look at, and
// none cuts off a control.
#include "platform/DateTime.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterADate.h"
#include "tools/ZTQMasterCAnyb.h"
#include "tools/ZTQMasterCComm.h"
#include "tools/ZTQMasterCDFmt.h"
#include "tools/ZTQMasterCJogs.h"
#include "tools/ZTQMasterCOFmt.h"
#include "tools/ZTQMasterCOthe.h"
#include "tools/ZTQMasterCPass.h"
#include "tools/ZTQMasterCSRng.h"

using namespace settings_test;

namespace {

// Each window is created with an MDI main form as its owner, so every picture shows the window as
// an MDI child at a fixed 900 by 700 size.
class SettingsScreens : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Settings");
        main_->SetBounds(0, 0, 900, 700);
        main_->Show();
    }
    // PcClock is reset to Now so that the fixed clock set in the date test does not carry over
    // into later tests. ProcessMessages runs any pending messages before the base teardown.
    void TearDown() override {
        main_->Free();
        TADate::PcClock = [] { return Now(); };
        Application->ProcessMessages();
        SettingsTest::TearDown();
    }
    // Writes the picture to ND_ARTIFACT_DIR. Comparing against an empty vector lists the names of
    // any clipped controls when the check fails.
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(SettingsScreens, DateWithBothClocks) {
    // The PC clock is fixed at 14:07:09 and spindle 2's clock at 14:06:51, so both clocks show
    // known times 18 seconds apart.
    TADate::PcClock = [] { return EncodeDate(2013, 1, 24) + EncodeTime(14, 7, 9, 0); };
    press_->SetClock(2, 2013, 1, 24, 14, 6, 51);
    auto* w = new TADate(main_);
    w->Sp->SetItemIndex(2);
    w->ComboBoxClick(w->Sp);
    Keep(*w, "tools_settings_date");
}

TEST_F(SettingsScreens, DateFormatReceived) {
    emulator_.Set(1, 'R', 8, 1);
    auto* w = new TCDFmt(main_);
    Expect({{IDOK, "completed"}}, [&] { w->BitBtn2->Click(); });
    Keep(*w, "tools_settings_date_format");
}

TEST_F(SettingsScreens, PortWithAnLedDisplay) {
    // 38400 baud and a printer, 115200 baud and the amplifier, an LED display.
    emulator_.SetWords(1, 'R', 100, {0, W(38400), 2, 5, 1, W(0xC200), 3, 0, 0, W(19200), 2, 0x0B});
    // Trigger word 2 selects the second Prt item.
    emulator_.Set(1, 'R', 685, 2);
    auto* w = new TCOFmt(main_);
    Keep(*w, "tools_settings_port");
}

TEST_F(SettingsScreens, OthersReceived) {
    // The same five addresses the Others window exchanges, given values that are in its lists.
    for (auto [address, value] :
         {std::pair{47246u, 2}, {47244u, 8}, {47147u, 250}, {47296u, 0}, {694u, 1}})
        emulator_.Set(1, 'R', address, W(value));
    auto* w = new TCOthe(main_);
    Expect({{IDOK, "completed"}}, [&] { w->BitBtn2->Click(); });
    Keep(*w, "tools_settings_others");
}

TEST_F(SettingsScreens, CommunicationOfALanGroup) {
    // The LAN address is written to the main settings file before the window opens, which makes
    // the window select group item 3.
    WritePrivateProfileString("Communication", "LAN_IPAddress", "127.0.18.*",
                              TDBase::MainSettingsFile());
    auto* w = new TCComm(main_);
    EXPECT_EQ(w->Grp->ItemIndex(), 3);
    Keep(*w, "tools_settings_communication");
}

TEST_F(SettingsScreens, UserLevelWithAllThreeTabs) {
    // Starting from level 0, choosing user item 1 with the default password must open with no box
    // and show all three tabs before the picture is taken.
    DBase->UserLevel = 0;
    auto* w = new TCPass(main_);
    w->Usr->SetItemIndex(1);
    w->Pas->SetText(TCPass::kDefaultPassword);
    Expect({}, [&] { w->BitBtn1->Click(); });
    ASSERT_TRUE(w->TabSheet2->TabVisible() && w->TabSheet3->TabVisible());
    Keep(*w, "tools_settings_user_level");
}

TEST_F(SettingsScreens, StrokeRangeReceived) {
    emulator_.SetWords(1, 'R', 47216, {0, 12550, W(0xFFFF), W(0xFF38), W(0x8007)});
    auto* w = new TCSRng(main_);
    Expect({{IDOK, "completed"}}, [&] { w->BitBtn2->Click(); });
    Keep(*w, "tools_settings_stroke_range");
}

TEST_F(SettingsScreens, FieldbusReceived) {
    // The fieldbus words are seeded in four separate blocks, at R13, R16, R22 and R28 and from
    // R30, before the Receive fills the window.
    emulator_.SetWords(1, 'R', 13, {4, 0, 1});
    emulator_.SetWords(1, 'R', 16, {W(0xC0A8), 0x000A, W(0xFFFF), W(0xFF00), W(0xC0A8), 0x0001});
    emulator_.SetWords(1, 'R', 22, {0, 0});
    emulator_.SetWords(1, 'R', 28, {1, 1});
    // "PRESS-LINE-07"
    emulator_.SetWords(1, 'R', 30, {0x5052, 0x4553, 0x532D, 0x4C49, 0x4E45, 0x2D30, 0x3700, 0});
    auto* w = new TCAnyb(main_);
    Expect({{IDOK, "completed"}}, [&] { w->BitBtn2->Click(); });
    Keep(*w, "tools_settings_fieldbus");
}

TEST_F(SettingsScreens, JogSpeedReceived) {
    // The four JOG speeds start at R47128. The name starts at R218, and single words go to R253
    // and R690.
    emulator_.SetWords(1, 'R', 47128, {1000, 2500, 5000, 12000});
    // "NR-150" padded with spaces.
    emulator_.SetWords(1, 'R', 218,
                       {0x4E52, 0x2D31, 0x3530, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020});
    emulator_.Set(1, 'R', 253, 200);
    emulator_.Set(1, 'R', 690, 80);
    auto* w = new TCJogs(main_);
    Expect({{IDOK, "completed"}}, [&] { w->BitBtn2->Click(); });
    Keep(*w, "tools_settings_jog_speed");
}

} // namespace
