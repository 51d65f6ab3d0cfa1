// "MR-J3A I/O" headless against the emulator: the captions and groups of the
// bit list, following the controller's mode and bits, forcing one side, the
// spindle change, the close and a failed read.
#include "maintenance/ZTQMasterCM3jaI.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/AmpFixture.h"

using namespace amp_test;

namespace {

// These three are 'C' register addresses on the emulated controller. The tests read the mode as 0
// for no operation, 1 for forcing the inputs and 2 for forcing the outputs, and any mode above 2
// acts as 2. The input and output words sit side by side, so one SetWords call starting at 755
// fills both.
constexpr uint32_t kMode = 754;
constexpr uint32_t kInputWord = 755;
constexpr uint32_t kOutputWord = 756;

class AmpIo : public AmpTest {
protected:
    void SetUp() override {
        AmpTest::SetUp();
        // The test runs each tick itself.
        WriteForms("CM3jaI", "TimerInterval", "600000");
    }
    // Tests that close the window expect CM3jaI to be nullptr afterwards, so the Free here only
    // runs when a test leaves the window open.
    void TearDown() override {
        if (CM3jaI)
            CM3jaI->Free();
        AmpTest::TearDown();
    }
    // The spindle is 1-based but the stored SpindleIndex is zero-based, so Open(4) stores "3".
    // Both settings are written before the window is built because the constructor reads them.
    // Passing false hides the operation choice.
    TCM3jaI* Open(int spindle, bool showOperation = true) {
        WriteForms("CM3jaI", "SpindleIndex", std::to_string(spindle - 1));
        WriteForms("CM3jaI", "I/OoperationShow", showOperation ? "1" : "0");
        auto* w = new TCM3jaI(nullptr);
        CM3jaI = w;
        return w;
    }
    // Sets the mode at 754, then writes inputs and outputs as two consecutive words starting at
    // 755.
    void SetController(int spindle, int mode, int inputs, int outputs) {
        emulator_.Set(spindle, 'C', kMode, W(mode));
        emulator_.SetWords(spindle, 'C', kInputWord, {W(inputs), W(outputs)});
    }
    // Button i sets bit i of the result, so buttons 0 and 3 down give 0b1001 = 9.
    static int DownBits(const std::array<TSpeedButton*, TCM3jaI::kBits>& buttons) {
        int bits = 0;
        for (int i = 0; i < TCM3jaI::kBits; ++i)
            bits |= buttons[static_cast<size_t>(i)]->Down() ? 1 << i : 0;
        return bits;
    }
    // Every button's font says whether it is down.
    static void ExpectStyled(TCM3jaI* w) {
        for (const auto* side : {&w->Inp, &w->Out})
            for (TSpeedButton* b : *side) {
                EXPECT_EQ(b->Font()->Color(), b->Down() ? clRed : clBlack) << b->Name();
                EXPECT_EQ(b->Font()->Style(), b->Down() ? fsBold : 0) << b->Name();
            }
    }
};

// Without the list file, each caption falls back to the two-digit bit number ("03" for bit 3), and
// each input button's Tag is its mask 1 << i. A click then leaves the button up, and the input
// word is written as 0.
TEST_F(AmpIo, WithoutTheListEveryButtonShowsItsBitAndNoneStaysDown) {
    RemoveFile("M3jaIOlist.gls");
    SetController(1, 1, 0, 0);
    TCM3jaI* w = Open(1);
    for (int i = 0; i < TCM3jaI::kBits; ++i) {
        EXPECT_EQ(w->Inp[static_cast<size_t>(i)]->Caption(), Format("%2.2d", i));
        EXPECT_EQ(w->Out[static_cast<size_t>(i)]->Caption(), Format("%2.2d", i));
        EXPECT_EQ(w->Inp[static_cast<size_t>(i)]->Tag, 1 << i);
    }
    // This tick reads mode 1, which enables the input group before the click.
    w->TimerTimer(w->Timer);
    ASSERT_TRUE(w->GroupBox1->Enabled());
    ClickAsUser(w->Inp[3]);
    EXPECT_FALSE(w->Inp[3]->Down());
    EXPECT_EQ(WritesTo('C', kInputWord, 1).back(), Words({0}));
}

// With the list, bits 2 and 3 share a group. Clicking 0 and 2 writes 0b101. Clicking 3 releases 2,
// so 0b1001 is both shown and written.
TEST_F(AmpIo, ButtonsOfOneGroupReleaseEachOther) {
    SetController(1, 1, 0, 0);
    TCM3jaI* w = Open(1);
    EXPECT_EQ(w->Inp[0]->Caption(), "Servo on");
    EXPECT_EQ(w->Inp[2]->GroupIndex(), w->Inp[3]->GroupIndex());
    w->TimerTimer(w->Timer);
    ClickAsUser(w->Inp[0]);
    ClickAsUser(w->Inp[2]);
    EXPECT_EQ(WritesTo('C', kInputWord, 1).back(), Words({W(0b101)}));
    ClickAsUser(w->Inp[3]);
    EXPECT_EQ(DownBits(w->Inp), 0b1001);
    EXPECT_EQ(WritesTo('C', kInputWord, 1).back(), Words({W(0b1001)}));
    ExpectStyled(w);
    // A forced bit is released by pressing it again.
    ClickAsUser(w->Inp[0]);
    EXPECT_EQ(WritesTo('C', kInputWord, 1).back(), Words({W(0b1000)}));
}

// Spindle 2 starts in mode 0, so the tick picks no operation and disables both groups. Clearing
// the log first leaves only the writes made by the choice.
TEST_F(AmpIo, ChoosingInputForcesTheInputsWhileTheOutputsFollow) {
    SetController(2, 0, 0, 0);
    TCM3jaI* w = Open(2);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->RadioGroup->ItemIndex(), TCM3jaI::kNoOperation);
    EXPECT_FALSE(w->GroupBox1->Enabled());
    emulator_.ClearLog();
    w->RadioGroup->SetItemIndex(TCM3jaI::kInputs); // as the user chooses it
    EXPECT_EQ(WritesTo('C', kMode, 2), std::vector<Words>({{1}}));
    EXPECT_TRUE(w->GroupBox1->Enabled());
    EXPECT_FALSE(w->GroupBox2->Enabled());

    ClickAsUser(w->Inp[4]);
    // After bit 4 is forced, the controller reports inputs 0b11 and outputs 0b101. The tick keeps
    // the user's inputs and copies only the outputs.
    SetController(2, 1, 0b11, 0b101);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(DownBits(w->Inp), 0b10000); // the user's, not the controller's
    EXPECT_EQ(DownBits(w->Out), 0b101);
    ExpectStyled(w);

    // Output: the inputs follow again and the outputs are the user's.
    emulator_.ClearLog();
    // Choosing outputs writes mode 2. Clicking Out[1] adds bit 1 to the shown 0b101, so 0b111 is
    // written, which shows forcing starts from the followed value.
    w->RadioGroup->SetItemIndex(TCM3jaI::kOutputs);
    EXPECT_EQ(WritesTo('C', kMode, 2), std::vector<Words>({{2}}));
    EXPECT_FALSE(w->GroupBox1->Enabled());
    EXPECT_TRUE(w->GroupBox2->Enabled());
    ClickAsUser(w->Out[1]);
    EXPECT_EQ(WritesTo('C', kOutputWord, 2).back(), Words({W(0b111)}));
}

// With the choice hidden, the tick still sets it from the mode. Mode 1 selects inputs, and the
// outputs still follow the controller's 0b1.
TEST_F(AmpIo, AHiddenChoiceStillFollowsTheControllersMode) {
    SetController(1, 1, 0, 0b1);
    TCM3jaI* w = Open(1, false);
    EXPECT_FALSE(w->RadioGroup->Visible());
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->RadioGroup->ItemIndex(), TCM3jaI::kInputs);
    EXPECT_TRUE(w->GroupBox1->Enabled());
    EXPECT_FALSE(w->GroupBox2->Enabled());
    EXPECT_EQ(DownBits(w->Out), 0b1);
    // A mode above 2 chooses the last choice.
    SetController(1, 7, 0, 0);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->RadioGroup->ItemIndex(), TCM3jaI::kOutputs);
    EXPECT_TRUE(w->GroupBox2->Enabled());
}

// Spindle 1 is left forcing inputs, so the change first writes mode 0 to spindle 1. Item index 2
// means spindle 3. That spindle's mode 0 and inputs 0b10 then show up.
TEST_F(AmpIo, ASpindleChangeSetsTheOldSpindlesModeBackFirst) {
    SetController(1, 1, 0, 0);
    SetController(3, 0, 0b10, 0);
    TCM3jaI* w = Open(1);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->RadioGroup->ItemIndex(), TCM3jaI::kInputs);
    emulator_.ClearLog();
    // Setting the index does not count as the user's change here, so the handler is called
    // directly.
    w->Sp->SetItemIndex(2);
    w->ComboBoxChange(w->Sp);
    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].spindle, 1);
    EXPECT_EQ(writes[0].address, kMode);
    EXPECT_EQ(writes[0].words, Words({0}));
    EXPECT_EQ(emulator_.Get(1, 'C', kMode), 0);
    EXPECT_EQ(w->RememberedSpindle(), 3);
    EXPECT_EQ(w->RadioGroup->ItemIndex(), TCM3jaI::kNoOperation);
    EXPECT_EQ(DownBits(w->Inp), 0b10);

    // With "No" chosen a change writes nothing.
    emulator_.ClearLog();
    // Nothing is forced on spindle 3, so switching to spindle 1 writes nothing and only updates
    // the remembered spindle.
    w->Sp->SetItemIndex(0);
    w->ComboBoxChange(w->Sp);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(w->RememberedSpindle(), 1);
}

// Closing finishes inside ProcessMessages, which also clears CM3jaI. Mode 2 is set back with
// exactly one write of 0, while mode 0 leads to no write at all.
TEST_F(AmpIo, ClosingWhileForcingSetsTheModeBack) {
    SetController(4, 2, 0, 0);
    TCM3jaI* w = Open(4);
    w->TimerTimer(w->Timer);
    emulator_.ClearLog();
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CM3jaI, nullptr);
    EXPECT_EQ(WritesTo('C', kMode, 4), std::vector<Words>({{0}}));

    SetController(4, 0, 0, 0);
    w = Open(4);
    w->TimerTimer(w->Timer);
    emulator_.ClearLog();
    w->Close();
    Application->ProcessMessages();
    EXPECT_TRUE(Writes().empty());
}

// Silencing spindle 1 makes the tick's mode read fail. That clears and disables the choice and
// releases every button, including the user-forced Out[0]. Once faults are cleared and the words
// are set again, the next tick reads mode 2 and shows outputs and the input bits 0b11 again.
TEST_F(AmpIo, AFailedModeReadReleasesAllButtonsUntilTheNextTick) {
    SetController(1, 2, 0b11, 0b1100);
    TCM3jaI* w = Open(1);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(DownBits(w->Inp), 0b11);
    ClickAsUser(w->Out[0]);
    ASSERT_EQ(DownBits(w->Out), 0b1);
    emulator_.SilenceSpindle(1);
    w->TimerTimer(w->Timer);
    emulator_.ClearFaults();
    EXPECT_EQ(w->RadioGroup->ItemIndex(), -1);
    EXPECT_FALSE(w->RadioGroup->Enabled());
    EXPECT_EQ(DownBits(w->Inp), 0);
    EXPECT_EQ(DownBits(w->Out), 0);
    ExpectStyled(w);

    emulator_.SetWords(1, 'C', kInputWord, {W(0b11), W(0b1100)});
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->RadioGroup->ItemIndex(), TCM3jaI::kOutputs);
    EXPECT_TRUE(w->RadioGroup->Enabled());
    EXPECT_EQ(DownBits(w->Inp), 0b11);
}

// An interval of 10 is raised to 300, and spindle index 99 falls back to "01". On close, the
// interval, the spindle index 4 and a hidden choice ("0") are written back.
TEST_F(AmpIo, SettingsAreBoundedAndWrittenBack) {
    WriteForms("CM3jaI", "TimerInterval", "10");
    WriteForms("CM3jaI", "SpindleIndex", "99");
    auto* w = new TCM3jaI(nullptr);
    CM3jaI = w;
    EXPECT_EQ(w->Timer->Interval(), 300);
    EXPECT_EQ(w->Sp->Text(), "01");
    EXPECT_FALSE(w->RadioGroup->Visible());
    w->Sp->SetItemIndex(4);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(GetPrivateProfileInt("CM3jaI", "TimerInterval", 0, FormsFile()), 300);
    EXPECT_EQ(GetPrivateProfileInt("CM3jaI", "SpindleIndex", 0, FormsFile()), 4);
    EXPECT_EQ(GetPrivateProfileString("CM3jaI", "I/OoperationShow", "", FormsFile()), "0");
}

} // namespace
