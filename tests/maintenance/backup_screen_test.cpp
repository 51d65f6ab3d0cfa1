// The backup window, its disagreement list and its others view on a real
// display (Xvfb), after a receive and a check against the emulator: each is
// kept as a picture in build/artifacts/ for a person to look at, and none
// cuts off a control.
#include "maintenance/ZTQMasterCBackV.h"
#include "tests/maintenance/BackupFixture.h"
#include "tests/support/BuildPaths.h"

using namespace backup_test;

namespace {

class BackupScreens : public BackupTest {
protected:
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
};

TEST_F(BackupScreens, BackupWindowAndDisagreementList) {
    BackupViews().tables = [](const float*, TComponent*) -> TForm* { return nullptr; };
    BackupViews().zones = [](const ZoneBlock*, TComponent*) -> TForm* { return nullptr; };
    Fill(3, 3);
    TCBack* w = Open(3);
    Click(w->BitBtn4);
    w->Nam->SetCaption("ZTQ_03_config_2013_01_24.gbk");
    w->TSNo->SetItemIndex(3);
    Keep(*w, "maintenance_backup");

    // Another spindle differs in its programs and one zone.
    Fill(4, 3);
    emulator_.Set(4, 'R', 4000, 1);
    emulator_.Set(4, 'R', 4001, 1);
    emulator_.Set(4, 'R', 503100, 1);
    w->RSNo->SetItemIndex(3);
    Click(w->BitBtn6);
    ASSERT_NE(CBackL, nullptr);
    Keep(*CBackL, "maintenance_backup_disagreement");
}

TEST_F(BackupScreens, OthersView) {
    Fill(3, 3);
    emulator_.SetWords(3, 'R', 100, {1, static_cast<int16_t>(0xC200), 2, 5});
    emulator_.Set(3, 'R', 685, 1);
    TCBack* w = Open(3);
    Click(w->BitBtn4);
    Click(w->BitBtn12);
    ASSERT_NE(CBackV, nullptr);
    Keep(*CBackV, "maintenance_backup_others");
}

} // namespace
