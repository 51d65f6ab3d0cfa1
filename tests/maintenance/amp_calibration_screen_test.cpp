// The amplifier calibration dialog (loaded and monitoring) and its preset
// dialog on a real display (Xvfb): each is kept as a picture in
// build/artifacts/ for a person to look at, and none cuts off a control.
#include "maintenance/ZTQMasterCMainC.h"
#include "maintenance/ZTQMasterCMainC2.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/CalibrationFixture.h"
#include "tests/support/BuildPaths.h"

using namespace calibration_test;

namespace {

class CalibrationScreens : public CalibrationTest {
protected:
    // Saves the picture to the artifact folder and fails if any control is cut off.
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
};

TEST_F(CalibrationScreens, CalibrationLoadedAndMonitoring) {
    StoreCalibration(0, Channel(123.45, 2048, 128), Channel(122.5, 2010, 127),
                     Channel(60.0, 1990, 64), Channel(450.0, 2100, 200), -1.25);
    SetMeasured({12.34, -11.98, 3.21, 281.5, 0.12, -0.08, 0.02});

    GTestSeam seam;
    // Runs while ShowModal is open. Monitoring starts, one timer tick fills the monitor panels,
    // and the timer is stopped so no later tick changes the picture. BitBtn4 then closes the
    // dialog.
    seam.Modal([this](TForm& f) {
        auto& w = dynamic_cast<TCMainC&>(f);
        ClickAsUser(w.SpeedButton1);
        w.TimerTimer(w.Timer);
        w.Timer->SetEnabled(false);
        Application->ProcessMessages();
        EXPECT_EQ(w.Mon[3]->Caption(), "281.50");
        Keep(w, "maintenance_amp_calibration");
        w.BitBtn4->Click();
    });
    auto* w = new TCMainC(nullptr);
    CMainC = w;
    w->ShowModal();
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
}

TEST_F(CalibrationScreens, PresetWithPreparedValues) {
    const char* values[][2] = {{"Ran11", "120.00"}, {"Har11", "2048"}, {"Gai11", "128"},
                               {"Ran12", "60.00"},  {"Har12", "1990"}, {"Gai12", "64"},
                               {"Ran41", "480.50"}, {"Har41", "4095"}, {"Gai41", "255"},
                               {"Ran51", "450.00"}, {"Har51", "2100"}, {"Gai51", "200"}};
    // Written to the forms file before the dialog is made, so the preset dialog opens with these
    // values.
    for (const auto& [key, value] : values)
        WritePrivateProfileString("CMainC2", key, value, FormsFile());
    GTestSeam seam;
    seam.Modal([this](TForm& f) {
        Application->ProcessMessages();
        Keep(f, "maintenance_calibration_preset");
        // BitBtn2 cancels, so ShowModal returns mrCancel.
        dynamic_cast<TCMainC2&>(f).BitBtn2->Click();
    });
    auto* d = new TCMainC2(4, nullptr);
    CMainC2 = d;
    EXPECT_EQ(d->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
}

} // namespace
