// The backup window and its disagreement list on a real display (Xvfb),
// after a receive and a check against the emulator: each is kept as a
// picture in build/artifacts/ for a person to look at, and none cuts off a
// control.
#include "tests/maintenance/BackupFixture.h"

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

} // namespace
