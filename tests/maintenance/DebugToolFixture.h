// The quadratic correction and stroke monitor windows against the emulator:
// the monitors' fixture (program folder, shipped texts, loopback link) with
// a 50 kN tool on spindle 1 and helpers for its tool block and motor words.
#pragma once

#include "tests/emulator/ToolChipModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/BuildPaths.h"

#include <memory>
#include <string>
#include <utility>

namespace monitors_test {

using Boxes = std::vector<std::pair<int, std::string>>;

using ndtest::Pair;

// Clicks `button` with the boxes answered in order.
inline void ClickAnswering(TControl* button, const Boxes& boxes) {
    GTestSeam seam;
    for (const auto& [reply, text] : boxes)
        seam.Box(reply, text);
    button->Click();
    EXPECT_TRUE(seam.Done());
}

class DebugToolTest : public MonitorsTest {
protected:
    static constexpr uint32_t kToolBlock = 200;    // R000200
    static constexpr uint32_t kMotorMonitor = 326; // C000326

    void SetUp() override {
        MonitorsTest::SetUp();
        namespace fs = std::filesystem;
        fs::copy(fs::path(ND_SOURCE_DIR) / "data" / "Pictures", folder_.Dir() / "Pictures");
        StoreTool(1);
    }
    // The tool every test starts from, without the emulator's motor model
    // (tests set the motor words themselves).
    void StoreTool(int spindle) {
        emulator_.Set(spindle, 'R', 680, 1);
        emulator_.SetWords(spindle, 'R', kToolBlock, emu::ToolModel::ToolWords());
        emulator_.SetWords(spindle, 'R', 660, emu::ToolModel::MotorWords());
    }
    void SetToolWord(int spindle, int word, int16_t value) {
        emulator_.Set(spindle, 'R', kToolBlock + static_cast<uint32_t>(word), value);
    }
    void SetToolPair(int spindle, int word, int32_t value) {
        emulator_.SetWords(spindle, 'R', kToolBlock + static_cast<uint32_t>(word), Pair(value));
    }
    int16_t ToolWord(int spindle, int word) {
        return emulator_.GetWords(spindle, 'R', kToolBlock + static_cast<uint32_t>(word), 1)[0];
    }
};

} // namespace monitors_test
