// The tool memory calibration dialog against the emulator's tool chip model:
// the tool window's fixture (program folder, loopback link, user level 1)
// with a memory chip in every spindle's tool.
#pragma once

#include "tests/emulator/ToolChipModel.h"
#include "tests/tools/ToolFixture.h"
#include "tools/ZTQMasterCToolC.h"

#include <memory>

namespace tool_test {

class ToolChipTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        chip_ = std::make_unique<emu::ToolChipModel>(emulator_);
    }
    void TearDown() override {
        if (CToolC)
            CToolC->Free();
        Application->ProcessMessages();
        chip_.reset();
        ToolTest::TearDown();
    }

    // The dialog on `spindle` for a tool of `kind`, shown (not modal); its
    // first idle moment has not run yet.
    TCToolC* OpenDialogOn(int spindle, int kind = 0) {
        auto* w = new TCToolC(nullptr, spindle, kind);
        CToolC = w;
        w->Show();
        return w;
    }
    // The dialog opened and received, "completed" answered.
    TCToolC* OpenReceived(int spindle, int kind = 0) {
        TCToolC* w = OpenDialogOn(spindle, kind);
        RunFirstIdle(w, {{IDOK, "completed"}});
        return w;
    }
    // Closes the dialog with the boxes answered; it is gone afterwards.
    static void CloseDialog(TCToolC* w, const Boxes& boxes = {}) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        w->Close();
        Application->ProcessMessages();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(CToolC, nullptr);
    }
    // The words of the tool block of `spindle` that the dialog keeps: override
    // flag (48), override x 10 (10), ZERO allowance (6), CAL allowance (5).
    void SetAllowances(int spindle, int flag, int overrideTenths, int zero, int cal) {
        emulator_.Set(spindle, 'R', kToolBlock + 48, W(flag));
        emulator_.Set(spindle, 'R', kToolBlock + 10, W(overrideTenths));
        emulator_.Set(spindle, 'R', kToolBlock + 6, W(zero));
        emulator_.Set(spindle, 'R', kToolBlock + 5, W(cal));
    }

    std::unique_ptr<emu::ToolChipModel> chip_;
};

} // namespace tool_test
