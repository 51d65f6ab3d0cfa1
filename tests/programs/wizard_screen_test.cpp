// The wizard on a real display (Xvfb): page 0 with a tool picked and the
// General load page with its picture and table choices, kept as pictures in
// build/artifacts/; no control is cut off.
#include "platform/ui/ExtCtrls.h"
#include "tests/programs/WizardFixture.h"
#include "tests/support/BuildPaths.h"

using namespace wizard;
using namespace wizard_test;

namespace {

class WizardScreens : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Wizard");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        if (CAPrg)
            CAPrg->Free();
        main_->Free();
        Application->ProcessMessages();
        WizardTest::TearDown();
    }
    // The pages not shown keep their own sizes: only the page shown and the
    // button row must fit.
    void Keep(TCAPrg& w, const char* name) {
        EXPECT_TRUE(KeepScreenshot(w, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(*w.PageControl1->ActivePage()), std::vector<std::string>{});
        EXPECT_EQ(ClippedControls(*w.Panel1), std::vector<std::string>{});
        const TRect page = w.PageControl1->BoundsRect();
        EXPECT_LE(page.right, w.ClientWidth());
        EXPECT_LE(page.bottom, w.Panel1->Top());
    }
    TForm* main_ = nullptr;
};

TEST_F(WizardScreens, FirstPageWithAToolAndGeneralLoadWithItsPicture) {
    WritePrivateProfileString("CAPrg", "Initial_ToolType", "WZ", FormsFile());
    auto* w = new TCAPrg(main_);
    CAPrg = w;
    ASSERT_TRUE(w->BitBtn2->Enabled());
    Keep(*w, "programs_wizard_initial");

    w->ShowWizardPage(pgGeneralLoad);
    EXPECT_FALSE(w->Images[0]->Picture()->Empty());
    SetText("GeneralLoad_TargetLoad", "12.50");
    SetText("GeneralLoad_ApproachSpeed", "100.00");
    ChooseTable("GeneralLoad_PositionTable1", 9);
    Keep(*w, "programs_wizard_general_load");

    // A missing picture leaves the image empty.
    w->Free();
    std::filesystem::remove(Path("Wizard/General_LoadKeep.jpg"));
    w = new TCAPrg(main_);
    CAPrg = w;
    EXPECT_TRUE(w->Images[6]->Picture()->Empty());
    EXPECT_FALSE(w->Images[5]->Picture()->Empty());
}

} // namespace
