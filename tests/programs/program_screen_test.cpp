// "Receive/Del" and "Program clear" on a real display (Xvfb), filled from
// the emulator: each is kept as a picture in build/artifacts/ for a person
// to look at, and none cuts off a control.
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgClear.h"
#include "programs/ZTQMasterCProgR.h"
#include "tests/programs/ProgramTransferFixture.h"
#include "tests/support/BuildPaths.h"

using namespace progxfer_test;

namespace {

class ProgramScreens : public ProgramTransferTest {
protected:
    void SetUp() override {
        ProgramTransferTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Programs");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        ProgramTransferTest::TearDown();
    }
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(ProgramScreens, TheListOfThreePrograms) {
    StoreProgram(1, 1, "SP-50KN-A", DateWords(2026, 3, 4, 7, 8, 9));
    StoreProgram(1, 12, "PRESS 16 CHARS!!", DateWords(2026, 11, 30, 18, 45, 0));
    StoreProgram(1, 31, "T3", DateWords(2026, 13, 1, 0, 0, 0));
    GTestSeam seam;
    seam.Modal([this](TForm& f) {
        Keep(f, "programs_receive_list");
        f.SetModalResult(mrCancel);
    });
    TCProg* editor = TCProg::CreateForWizard(1, main_);
    int chosen = 0;
    auto* d = new TCProgR(editor, 1, &chosen);
    d->ShowModal();
    d->Free();
    EXPECT_TRUE(seam.Done());
}

TEST_F(ProgramScreens, ProgramClear) {
    auto* w = new TCProgClear(main_);
    Keep(*w, "programs_clear");
}

} // namespace
