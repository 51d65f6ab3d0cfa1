// Memory control with a hexadecimal area and a search mark, and its value
// entry, on a real display (Xvfb): each is kept as a picture in
// build/artifacts/ for a person to look at, and none cuts off a control.
#include "tests/maintenance/MemoryFixture.h"
#include "tests/support/BuildPaths.h"

using namespace memory_test;

namespace {

class MemoryScreens : public MemoryTest {
protected:
    static void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
};

TEST_F(MemoryScreens, MemoryControlAndItsValueEntry) {
    std::vector<int16_t> words(600);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int16_t>(i % 7 == 0 ? 0xFFFF : i * 37);
    emulator_.SetWords(1, 'R', 500000, words);
    TAMemory* w = Open(1, "R500000", 6, 100, 1);
    main_->SetBounds(0, 0, 1000, 700);
    w->SetBounds(0, 0, 700, 480);
    Click(w->BitBtn1);
    Choose(w, "Search memory", "FFFF");
    Keep(*w, "maintenance_memory_control");

    GTestSeam seam;
    seam.Modal([](TForm& f) {
        Keep(f, "maintenance_memory_value");
        f.SetModalResult(2);
    });
    w->WriteCell(3, 2);
    EXPECT_TRUE(seam.Done());
}

} // namespace
