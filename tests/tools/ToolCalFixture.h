// The calibration dialogs of tools without a memory chip against the
// emulator: the tool window's fixture (program folder, loopback link, user
// level 1) with a tool in the spindles used, and the dialogs opened shown,
// not modal.
#pragma once

#include "platform/Format.h"
#include "tests/tools/ToolFixture.h"
#include "tools/ZTQMasterCToolI.h"
#include "tools/ZTQMasterCToolN.h"

namespace tool_test {

class ToolCalTest : public ToolTest {
protected:
    static constexpr uint32_t kAdWords = 462;  // C000462, the A/D value first
    static constexpr uint32_t kTorque = 336;   // C000336, 2 words, hundredths
    static constexpr uint32_t kAutoZero = 467; // C000467: 1 ON, 2 OFF
    static constexpr uint32_t kCommand = 324;  // C000324: 10 CAL ON, 11 OFF

    void SetUp() override {
        ToolTest::SetUp();
        for (int s : {1, 2, 3})
            tools_.StoreTool(s);
    }
    void TearDown() override {
        if (CToolI)
            CToolI->Free();
        if (CToolN)
            CToolN->Free();
        Application->ProcessMessages();
        ToolTest::TearDown();
    }

    // "HDX tool proofread" on `spindle`, shown; its first idle moment has
    // not run yet.
    TCToolI* OpenAmp(int spindle) {
        auto* w = new TCToolI(nullptr, spindle);
        CToolI = w;
        w->Show();
        return w;
    }
    // The same after its first idle moment, "completed" answered.
    TCToolI* OpenAmpReceived(int spindle) {
        TCToolI* w = OpenAmp(spindle);
        RunFirstIdle(w, {{IDOK, "completed"}});
        return w;
    }
    TCToolN* OpenCurrent(int spindle) {
        auto* w = new TCToolN(nullptr, spindle);
        CToolN = w;
        w->Show();
        return w;
    }
    // Closes a dialog with the boxes answered; it is gone afterwards.
    template <class Dialog> static void CloseDialog(Dialog* w, const Boxes& boxes = {}) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        w->Close();
        Application->ProcessMessages();
        EXPECT_TRUE(seam.Done());
    }
    static void Press(TControl* b, const Boxes& boxes = {}) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        ClickAsUser(b);
        EXPECT_TRUE(seam.Done());
    }
    // The writes to `spindle` as "C467=2", "R200x82", "R210=1000": area,
    // address, then the value of a one-word write or the word count.
    std::vector<std::string> WriteTrace(int spindle) {
        std::vector<std::string> out;
        for (const auto& r : Writes()) {
            if (r.spindle != spindle)
                continue;
            out.push_back(r.words.size() == 1 ? Format("%c%u=%d", r.area, r.address, r.words[0])
                                              : Format("%c%ux%d", r.area, r.address,
                                                       static_cast<int>(r.words.size())));
        }
        return out;
    }
};

using Trace = std::vector<std::string>;

} // namespace tool_test
