// The judge code view: item states from the judge code halves and the
// enable mask.
#include "results/ZTQMasterCNumeJ.h"
#include "tests/results/ResultsFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace {

ResultRecord WithJudge(uint16_t low, uint16_t high, uint16_t enable) {
    ResultRecord r = results_test::MakeResult(1, 1, 1);
    r.JudgeCode = static_cast<int32_t>((uint32_t{high} << 16) | low);
    r.JudgeEnable = enable;
    return r;
}

TEST(JudgeView, ItemStatesFollowTheTwoHalvesAndTheEnableMask) {
    struct Case {
        uint16_t low, high, enable;
        int item;
        const char* text;
        const char* others;
    } cases[] = {
        {0x0000, 0x0000, 0xFFFF, 0, "OK", "OK"},
        {0x0002, 0x0000, 0xFFFF, 1, "+NG", "OK"},
        {0x0000, 0x0004, 0xFFFF, 2, "-NG", "OK"},
        {0x8000, 0x8000, 0xFFFF, 15, "+-NG", "OK"},
        // Only P_LOAD is judged: every other item is not judged ("--").
        {0x0002, 0x0002, 0x0002, 1, "+-NG", "--"},
        // A set bit on an item that was not judged.
        {0x0008, 0x0000, 0xFFF7, 3, "--", "OK"},
    };
    for (const Case& c : cases) {
        auto* view = new TCNumeJ(nullptr, WithJudge(c.low, c.high, c.enable));
        ASSERT_EQ(view->StringGrid->RowCount(), 17);
        EXPECT_EQ(view->StringGrid->LeftCol(), 0);
        EXPECT_EQ(view->StringGrid->Cells(0, 0), "Name");
        EXPECT_EQ(view->StringGrid->Cells(1, 0), "Judge");
        EXPECT_EQ(view->StringGrid->Cells(0, 2), "P_LOAD");
        EXPECT_EQ(view->StringGrid->Cells(0, 16), "F_EX_STRK");
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(view->CellText(1, k + 1), k == c.item ? c.text : c.others)
                << "item " << k << " low " << c.low << " high " << c.high;
        delete view;
    }
}

TEST(JudgeView, CloseEndsWithOkAndEscWithCancel) {
    GTestSeam seam;
    seam.Modal([](TForm& f) { dynamic_cast<TCNumeJ&>(f).BitBtn1->Click(); });
    seam.Modal([](TForm& f) {
        char key = 27;
        dynamic_cast<TCNumeJ&>(f).FormKeyPress(&f, key);
        EXPECT_EQ(key, 0);
    });
    auto* a = new TCNumeJ(nullptr, WithJudge(0, 0, 1));
    CNumeJ = a;
    EXPECT_EQ(a->Caption(), "JudgeTable");
    EXPECT_EQ(a->ShowModal(), mrOk);
    auto* b = new TCNumeJ(nullptr, WithJudge(0, 0, 1));
    EXPECT_EQ(b->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
    // Both free themselves; only the one the pointer names clears it.
    Application->ProcessMessages();
    EXPECT_EQ(CNumeJ, nullptr);
}

} // namespace
