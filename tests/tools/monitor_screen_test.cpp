// The I/O window in both modes and the A/D monitor on a real display (Xvfb),
// filled from the emulator with the shipped bit list: each is kept as a
// picture in build/artifacts/ for a person to look at, and none cuts off a
// control.
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/MonitorFixture.h"
#include "tools/ZTQMasterCADmo.h"
#include "tools/ZTQMasterCIOmo.h"

#include <filesystem>

using namespace monitor_test;

namespace {

class MonitorScreens : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / "IOlist.gls",
                                   folder_.Dir() / "IOlist.gls",
                                   std::filesystem::copy_options::overwrite_existing);
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Monitors");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        MonitorTest::TearDown();
    }
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(MonitorScreens, IoOperationWithOutputsSetByThePc) {
    emulator_.SetWords(1, 'C', 118, Pair(0x2109)); // stop, start, program bit 0, error reset
    emulator_.SetWords(1, 'C', 166, Pair(0x0000));
    auto* w = new TCIOmo(main_, 1);
    w->Timer->SetEnabled(false);
    w->TimerTimer(w->Timer);
    w->Cm->SetItemIndex(2);
    w->ComboBoxChange(w->Cm);
    w->TimerTimer(w->Timer);
    GTestSeam seam; // a box nobody expects fails the test
    for (int n : {2, 6, 12, 17})
        ClickAsUser(w->Out[static_cast<size_t>(n - 1)]);
    ASSERT_TRUE(w->Out[16]->Down());
    Keep(*w, "tools_io_operation");
    w->Free();
}

TEST_F(MonitorScreens, IoMonitor) {
    emulator_.SetWords(1, 'C', 118, Pair(0x0109));
    emulator_.SetWords(1, 'C', 166, Pair(0x20012));
    auto* w = new TCIOmo(main_, 0);
    w->Timer->SetEnabled(false);
    w->TimerTimer(w->Timer);
    ASSERT_TRUE(w->Out[17]->Down());
    Keep(*w, "tools_io_monitor");
    w->Free();
}

TEST_F(MonitorScreens, AdMonitor) {
    emulator_.SetWords(1, 'R', 200, emu::ToolModel::ToolWords());
    Words monitor(26, 0);
    const Words count = Pair(123456), load = Pair(2468);
    std::copy(count.begin(), count.end(), monitor.begin() + 6);
    std::copy(load.begin(), load.end(), monitor.begin() + 10);
    emulator_.SetWords(1, 'C', 326, monitor);
    emulator_.SetWords(1, 'C', 722, {0, 100, 0, 95});
    press_->SetState(1, 0x4000);
    auto* w = new TCADmo(main_);
    w->Timer->SetEnabled(false);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->Kai->Caption(), "100");
    Keep(*w, "tools_ad_monitor");
    w->Free();
}

} // namespace
