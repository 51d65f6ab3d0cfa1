// The quadratic correction and the stroke monitor on a real display (Xvfb),
// filled as a user sees them: each is kept as a picture in build/artifacts/
// for a person to look at, and none cuts off a control.
#include "maintenance/ZTQMasterCDebu6.h"
#include "maintenance/ZTQMasterCQuad.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/DebugToolFixture.h"
#include "tests/support/BuildPaths.h"

using namespace monitors_test;

namespace {

class DebugToolScreens : public DebugToolTest {
protected:
    void SetUp() override {
        DebugToolTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Debug");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        DebugToolTest::TearDown();
    }
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(DebugToolScreens, QuadraticFunctionWithAFittedTable) {
    auto* w = new TCQuad(main_);
    w->Sp->SetItemIndex(0);
    const char* pairs[][2] = {{"5.02", "5.00"},   {"10.05", "10.00"}, {"15.10", "15.00"},
                              {"20.12", "20.00"}, {"25.20", "25.00"}, {"30.21", "30.00"},
                              {"35.30", "35.00"}, {"40.33", "40.00"}, {"45.41", "45.00"},
                              {"50.48", "50.00"}};
    int row = 1;
    for (const auto& p : pairs) {
        w->StringGrid->SetCells(0, row, p[0]);
        w->StringGrid->SetCells(1, row, p[1]);
        ++row;
    }
    w->Adm->SetText("2047");
    SetToolWord(1, 10, 1000);  // override 100.0 %
    SetToolWord(1, 52, 10000); // transfer constant 100.00 %
    ClickAsUser(w->BitBtn3);   // Receive: 50 kN and the two percentages
    w->Calculate();
    ASSERT_FALSE(w->CoeA->Text().empty());
    emulator_.SetWords(1, 'C', kMotorMonitor + 10, Pair(2512));
    ClickAsUser(w->SpeedButton1);
    w->TimerTimer(w->Timer);
    w->Timer->SetEnabled(false);
    ASSERT_EQ(w->Loa->Caption(), "25.12");
    Keep(*w, "maintenance_quadratic");
}

TEST_F(DebugToolScreens, StrokeMonitorWithTheBarAndTheHomeMark) {
    emulator_.SetWords(1, 'R', 47100, Pair(3525)); // home 35.25 mm
    // 1200 rpm down, 90.5 mm (gear 5, lead 5 mm, 8192 pulses), 18.75 kN.
    Words motor = Pair(1200 * 65536);
    for (int32_t v : {static_cast<int32_t>(90.5 * 8192), 0, 1875}) {
        const Words p = Pair(v);
        motor.insert(motor.end(), p.begin(), p.end());
    }
    emulator_.SetWords(1, 'C', 330, motor);
    auto* w = new TCDebu6(main_);
    w->Timer->SetEnabled(false);
    w->TimerTimer(w->Timer);
    w->Timer->SetEnabled(false);
    ASSERT_EQ(w->Str->Caption(), "90.50");
    ASSERT_GT(w->Image2->Height(), 0);
    Keep(*w, "maintenance_stroke_monitor");
}

} // namespace
