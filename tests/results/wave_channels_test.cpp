// The extra channels dialog against the emulator over UDP on loopback: the
// channel codes of R047145 chosen in both lists, a code missing from the
// channel list, and a transmit that succeeds or fails.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWaveDb.h"
#include "tests/results/EmulatorLinkFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <memory>

namespace {

class WaveChannelsDialog : public results_test::EmulatorLinkTest {
protected:
    void SetUp() override {
        EmulatorLinkTest::SetUp();
        comms_->WaveChannels.Clear();
        for (const char* line : {"00,1,0,Torque", "01,2,0,Current", "02,3,0,Speed"})
            comms_->WaveChannels.AddLine(line);
        msge_ = std::make_unique<TMsge>(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
        Msge = msge_.get();
        folder_.Write("Forms.gin", "[CWaveDb]\nSpindleNo=3\n"); // spindle 04
    }
    void TearDown() override {
        Msge = nullptr;
        EmulatorLinkTest::TearDown();
    }
    // Shows the dialog and acts on it while it is up; the boxes with these
    // texts are answered OK on the way.
    void Run(const std::function<void(TCWaveDb&)>& act,
             std::initializer_list<const char*> boxes = {}) {
        GTestSeam seam;
        seam.Modal([&act](TForm& f) {
            act(dynamic_cast<TCWaveDb&>(f));
            f.SetModalResult(mrCancel);
        });
        for (const char* text : boxes)
            seam.Box(IDOK, text);
        auto* dlg = new TCWaveDb(nullptr);
        CWaveDb = dlg;
        dlg->ShowModal();
        EXPECT_TRUE(seam.Done());
    }
    std::string History() const { return folder_.Read("OperationHistory.txt"); }

    std::unique_ptr<TMsge> msge_;
};

TEST_F(WaveChannelsDialog, ReadsBothChannelsAndAnUnlistedCodeLeavesItsListEmpty) {
    emulator_.Set(4, 'R', 47145, 0x0102);
    emulator_.Set(5, 'R', 47145, 0x0109); // code 9 is not in the list
    Run([this](TCWaveDb& d) {
        EXPECT_EQ(d.SNo->Text(), "04");
        EXPECT_EQ(d.Cu1->Text(), "Torque");
        EXPECT_EQ(d.Cu2->Text(), "Current");
        EXPECT_TRUE(d.BitBtn1->Enabled());
        d.SNo->SetItemIndex(4);
        d.SNoChange(d.SNo);
        EXPECT_EQ(d.Cu1->Text(), "Torque");
        EXPECT_EQ(d.Cu2->ItemIndex(), -1);
        EXPECT_FALSE(d.BitBtn1->Enabled());
        // Nothing chosen reads nothing.
        emulator_.ClearLog();
        d.SNo->SetItemIndex(-1);
        d.SNoChange(d.SNo);
        EXPECT_EQ(emulator_.LogSize(), 0u);
        EXPECT_EQ(d.Cu1->ItemIndex(), -1);
    });
    // The spindle chosen last is kept.
    EXPECT_NE(folder_.Read("Forms.gin").find("SpindleNo=-1"), std::string::npos);
}

TEST_F(WaveChannelsDialog, TransmitWritesTheCodesAndLogsSuccessAndFailure) {
    emulator_.Set(4, 'R', 47145, 0x0102);
    Run(
        [this](TCWaveDb& d) {
            d.Cu1->SetItemIndex(2); // Speed
            d.BitBtn1->Click();
            EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(4, 'R', 47145)), 0x0302);
            emulator_.Inject(emu::Fault::Nak, 100, 'W');
            d.Cu2->SetItemIndex(0);
            d.BitBtn1->Click();
            emulator_.ClearFaults();
            EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(4, 'R', 47145)), 0x0302);
        },
        {"completed", "Communication with the spindle failed"});
    const std::string history = History();
    size_t lines = 0;
    for (size_t at = history.find("Wave data select"); at != std::string::npos;
         at = history.find("Wave data select", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << history;
}

} // namespace
