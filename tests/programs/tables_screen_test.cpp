// The table windows on a real display (Xvfb), filled from the emulator: each
// is kept as a picture in build/artifacts/ for a person to look at, and none
// cuts off a control.
#include "core/services/ZTQMasterCSpos.h"
#include "platform/ui/ExtCtrls.h"
#include "programs/ZTQMasterCHome.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCJudgB.h"
#include "programs/ZTQMasterCTabl.h"
#include "tests/programs/TablesFixture.h"
#include "tests/support/BuildPaths.h"

using namespace tables_test;

namespace {

// The fixture shows a 1000 by 760 MDI form first, and each test passes it to the table window it
// builds. TearDown frees it and then processes messages, so the windows built on it are gone
// before the base fixture tears down.
class TableScreens : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Tables");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        TablesTest::TearDown();
    }
    // Both checks are EXPECTs, so a picture that cannot be written or a control that is cut off is
    // reported without stopping the rest of the test. ClippedControls must return an empty list.
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(TableScreens, ValueTablesWithReceivedValues) {
    // Each table's entries start at these four addresses, two words apart, each entry written as a
    // word pair. For example, t = 0, e = 0 gives 1000 - 9000 = -8000, and t = 3, e = 31 gives 4000
    // + 38254 - 9000 = 33254.
    const uint32_t base[4] = {46420, 46560, 46490, 46630};
    for (int t = 0; t < 4; ++t)
        for (int e = 0; e < 32; ++e)
            emulator_.SetWords(1, 'R', base[t] + 2 * e, Pair((t + 1) * 1000 + e * 1234 - 9000));
    auto* w = new TCTabl(main_);
    ASSERT_TRUE(w->ReceiveTable(1));
    Keep(*w, "programs_value_tables");
}

TEST_F(TableScreens, JudgeTableShowsYesNoAndUserNames) {
    Words words(96, 0);
    for (int i = 0; i < 16; ++i) {
        // There are 16 rows of six words. Row i = 3 gives 259 (1 * 256 + 3) and 1024 (4 * 256),
        // then lower Pair(-450) and upper Pair(2500), because 3 % 3 is 0.
        words[6 * i] = W((i % 2) * 256 + i % 8);
        words[6 * i + 1] = W(((7 - i % 8) % 8) * 256);
        const Words lower = Pair(-150 * i), upper = Pair(2500 + 70000 * (i % 3));
        words[6 * i + 2] = lower[0];
        words[6 * i + 3] = lower[1];
        words[6 * i + 4] = upper[0];
        words[6 * i + 5] = upper[1];
    }
    emulator_.SetWords(1, 'R', 34492, words);
    auto* w = TCJudg::CreateForTable(1, main_);
    // With index 0 chosen, the click must raise a box holding "completed", which the seam answers
    // with OK before the picture is taken.
    w->Sp->SetItemIndex(0);
    GTestSeam seam;
    seam.Box(IDOK, "completed");
    w->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    Keep(*w, "programs_judge_table");
}

TEST_F(TableScreens, HomeAndTheTwoDialogs) {
    // Offset 6 from 46630 is entry 4 of the home table, as laid out in the value tables tests.
    emulator_.SetWords(1, 'R', 47100, Pair(-125));
    emulator_.Set(1, 'D', 8566, 4);
    emulator_.SetWords(1, 'R', 46630 + 6, Pair(98765));
    auto* w = new TCHome(main_);
    GTestSeam seam;
    seam.Box(IDOK, "completed");
    w->BitBtn2->Click();
    Keep(*w, "programs_home");

    // The handler is set before ShowModal, takes the picture while the dialog is up, and cancels
    // it so that ShowModal returns.
    seam.Modal([this](TForm& f) {
        Keep(f, "programs_standard_position");
        f.SetModalResult(mrCancel);
    });
    int selection = 2;
    float position = 0;
    TCSpos* d = TCSpos::CreateForSpindle(1, &selection, &position, main_);
    d->ShowModal();
    d->Free();

    seam.Modal([this](TForm& f) {
        Keep(f, "programs_ng_bit");
        f.SetModalResult(mrCancel);
    });
    int bit = 3;
    auto* b = new TCJudgB(&bit, main_);
    b->ShowModal();
    b->Free();
    EXPECT_TRUE(seam.Done());
}

} // namespace
