// The motor operation window and its setting dialog on a real display (Xvfb):
// a spindle with its tool and the monitor filled, and the dialog, each kept
// as a picture in build/artifacts/ for a person to look at; none cuts off a
// control.
#include "platform/ui/UI.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/MotorFixture.h"
#include "tools/ZTQMasterCMotoS.h"

using namespace motor_test;

namespace {

class MotorScreens : public MotorTest {
protected:
    void SetUp() override {
        MotorTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Motor");
        main_->SetBounds(0, 0, 800, 600);
        main_->Show();
    }
    void TearDown() override {
        if (CMoto)
            CMoto->Free();
        main_->Free();
        Application->ProcessMessages();
        MotorTest::TearDown();
    }
    TForm* main_ = nullptr;
};

TEST_F(MotorScreens, AMotorWithItsToolAndMonitor) {
    Words monitor(26, 0);
    const Words load = monitor_test::Pair(1234), current = monitor_test::Pair(5 << 15),
                temperature = monitor_test::Pair(41 << 16);
    std::copy(current.begin(), current.end(), monitor.begin() + 8);
    std::copy(load.begin(), load.end(), monitor.begin() + 10);
    monitor[13] = 3;
    std::copy(temperature.begin(), temperature.end(), monitor.begin() + 18);
    emulator_.SetWords(3, 'C', 326, monitor);
    tool_->SetEncoderCount(3, 40960);
    TCMoto* w = Open();
    w->SNo->SetItemIndex(2);
    w->SNoChange(w->SNo);
    SetInstructionSpeed(w, 600);
    Tick(w);
    ASSERT_EQ(w->RTrqM->Caption(), "12.34");
    ASSERT_FALSE(w->Err->Caption().empty());
    EXPECT_TRUE(KeepScreenshot(*w, "tools_motor_operation", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*w), std::vector<std::string>{});
}

TEST_F(MotorScreens, TheSettingDialog) {
    int32_t standard = 1;
    TCMotoS* d = TCMotoS::CreateWithSetting(main_, &standard);
    d->Show();
    ASSERT_EQ(d->Rg1->ItemIndex(), 1);
    EXPECT_TRUE(KeepScreenshot(*d, "tools_motor_setting", ND_ARTIFACT_DIR));
    EXPECT_EQ(ClippedControls(*d), std::vector<std::string>{});
    d->Free();
}

} // namespace
