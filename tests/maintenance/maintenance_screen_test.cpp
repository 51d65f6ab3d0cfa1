// The maintenance information and EEPROM map windows on a real display
// (Xvfb), filled from the emulator: each is kept as a picture in
// build/artifacts/ for a person to look at, and none cuts off a control.
#include "maintenance/ZTQMasterCDebu2.h"
#include "maintenance/ZTQMasterCMainI.h"
#include "platform/ui/Menus.h"
#include "tests/maintenance/MaintenanceInfoFixture.h"
#include "tests/support/BuildPaths.h"

using namespace maint_test;

namespace {

// Each test opens its window as a child of this MDI main form, so the window is laid out and drawn
// inside a shown frame before its picture is taken.
class MaintenanceScreens : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Maintenance");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    // The main form is freed first and pending messages are processed after that, so its queued
    // deletions run before the base fixture tears down.
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        MaintenanceTest::TearDown();
    }
    // Both checks are EXPECTs, so a failed screenshot still reports any clipped controls; an empty
    // vector means no control was cut off.
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(MaintenanceScreens, GeneralInformationWithTheDebugFlag) {
    std::vector<uint8_t> p0 = {1, 4, 'S', 'N', '-', '2', '0', '2', '5', '-', '0', '7', 0, 0, 0, 0};
    std::vector<uint8_t> p1 = {0x25, 0x03, 0x07, 0, 0, 0, 0, 0, 0x25, 0x04, 0x01, 0, 0, 0, 0, 0};
    Put32(p1, 4, 1234567);
    std::vector<uint8_t> p2 = {0x24, 0x05, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(p2, 4, 12 * 60);
    Put32(p2, 8, 98765432);
    maint_->SetPage(1, 0, PageOf(p0));
    maint_->SetPage(1, 1, PageOf(p1));
    maint_->SetPage(1, 2, PageOf(p2));
    emulator_.Set(1, 'C', 7, 0x0203);
    auto* w = new TCMainI(true, main_);
    w->Sp->SetItemIndex(0);
    // The read runs with Sp set to item 0, and the box it shows is answered with IDOK when its
    // text contains "completed".
    Click(w->BitBtn2, {{IDOK, "completed"}});
    Keep(*w, "maintenance_information");
}

TEST_F(MaintenanceScreens, EepromMapInHex) {
    std::vector<uint8_t> bytes(16);
    // The value passes 255 and wraps in the cast: i = 15 gives 160 + 105 = 265, stored as 9
    // (0x09).
    for (int i = 0; i < 16; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + 7 * i);
    maint_->SetPage(1, 0, PageOf(bytes));
    auto* w = new TCDebu2(main_);
    w->MenuItem2->Click();
    Keep(*w, "maintenance_eeprom_map");
}

} // namespace
