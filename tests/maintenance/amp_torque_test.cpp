// "MR-J3A Torque" headless against the emulator: the DAC value of the
// fields and when it is written, both controller layouts, what releasing
// "Monitor", closing and Transmit write, and the voltage monitor.
#include "maintenance/ZTQMasterCM3jaT.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/AmpFixture.h"

#include <filesystem>

using namespace amp_test;

namespace {

constexpr int kSpindle = 2; // the window's default spindle
// These versions select the layout. The new layout keeps gain and offset at D8617..8618; the old
// one keeps the gain at D8542..8543, high word first, and only the gain is editable there.
constexpr int16_t kNewLayout = 10245;
constexpr int16_t kOldLayout = 10144;

class AmpTorque : public AmpTest {
protected:
    // CM3jaT is the global window pointer. Freeing whatever is still open keeps one test's window
    // from reaching the next test.
    void TearDown() override {
        if (CM3jaT)
            CM3jaT->Free();
        AmpTest::TearDown();
    }
    // Frees any open window before building a new one, so at most one torque window exists. The
    // transmit argument decides whether Transmit can be shown.
    TCM3jaT* Open(bool transmit = true) {
        if (CM3jaT)
            CM3jaT->Free();
        auto* w = new TCM3jaT(nullptr, transmit);
        CM3jaT = w;
        return w;
    }
    // New layout with gain and offset stored in the live words.
    TCM3jaT* OpenNew(int gain, int offset) {
        emulator_.SetVersion(kSpindle, kNewLayout);
        emulator_.SetWords(kSpindle, 'D', 8617, {W(gain), W(offset)});
        return Open();
    }
    // "Monitor" pressed as a user presses it; the test runs each later tick.
    static void Press(TCM3jaT* w) {
        ClickAsUser(w->SpeedButton1);
        w->Timer->SetEnabled(false);
    }
    static void SetFields(TCM3jaT* w, int target, int gain, int offset) {
        w->CSpinEdit1->SetValue(target);
        w->CSpinEdit2->SetValue(gain);
        w->CSpinEdit3->SetValue(offset);
    }
};

// The rows fit dac = gain × target / 10 + offset, e.g. 9 × 800 / 10 + 500 = 1220 and 7 × 1000 / 10
// − 1024 = −324. Only results in 0..1023 are written and shown black, so 1024 and −1 are the first
// values outside each end.
TEST_F(AmpTorque, TheDacValueIsWrittenOnlyFrom0To1023) {
    TCM3jaT* w = OpenNew(800, 500);
    Press(w);
    ASSERT_TRUE(w->SpeedButton1->Down());
    EXPECT_EQ(w->DacM->Caption(), ""); // the start changed no field
    EXPECT_TRUE(w->Clean());
    const struct Case {
        int target, gain, offset, dac;
        bool written;
    } cases[] = {{9, 800, 500, 1220, false}, {10, 800, 500, 1300, false},
                 {5, 800, 500, 900, true},   {10, 1024, -1024, 0, true},
                 {10, 1024, 0, 1024, false}, {10, 1024, -1, 1023, true},
                 {0, 500, -1, -1, false},    {7, 1000, -1024, -324, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dac);
        // Clearing the log for each row makes WritesTo and WriteAddresses see only the writes
        // caused by that row's field changes.
        emulator_.ClearLog();
        SetFields(w, c.target, c.gain, c.offset);
        EXPECT_EQ(w->DacM->Caption(), IntToStr(c.dac));
        EXPECT_EQ(w->DacM->Font()->Color(), c.written ? clBlack : clRed);
        const auto dac = WritesTo('D', 8619, kSpindle);
        if (c.written) {
            ASSERT_FALSE(dac.empty());
            EXPECT_EQ(dac.back(), Words({W(c.dac)}));
            // Each written value is followed by a write of 18 to C000324, and that write is the
            // last one of the row.
            EXPECT_EQ(WriteAddresses().back(), "C000324");
            EXPECT_EQ(WritesTo('C', 324, kSpindle).back(), Words({18}));
        } else {
            // SetFields changes the three fields one at a time, so in-range values in between may
            // still be written to D008619. None of those writes may carry the out-of-range result.
            for (const Words& d : dac)
                EXPECT_NE(d[0], W(c.dac));
        }
        EXPECT_FALSE(w->Clean());
    }
}

TEST_F(AmpTorque, TheStartLoadsGainAndOffsetAndTheirChangeWritesTheDacValue) {
    // With gain 1024 and offset −1024 in the live words, the start shows 0, which the formula
    // above gives at target 10. The start also writes that 0 to D008619 straight away.
    TCM3jaT* w = OpenNew(1024, -1024);
    Press(w);
    EXPECT_EQ(w->CSpinEdit2->Value(), 1024);
    EXPECT_EQ(w->CSpinEdit3->Value(), -1024);
    EXPECT_EQ(w->DacM->Caption(), "0");
    EXPECT_EQ(WritesTo('D', 8619, kSpindle).back(), Words({0}));
    // The spindle choice is locked while monitoring, and all three fields are unlocked.
    EXPECT_FALSE(w->Sp->Enabled());
    for (TCSpinEdit* s : {w->CSpinEdit1, w->CSpinEdit2, w->CSpinEdit3})
        EXPECT_TRUE(s->Enabled());
}

TEST_F(AmpTorque, TheOldLayoutTakesTheGainAloneAsTheDacValue) {
    // The live words hold 700 while the stored page holds 900. The start loads 900 from the page
    // into the gain field and the live words, and leaves target and offset disabled.
    emulator_.SetVersion(kSpindle, kOldLayout);
    emulator_.SetWords(kSpindle, 'D', 8542, {0, 700});
    emu::MaintenanceModel::Page page = maint_->GetPage(kSpindle, 1);
    page[6] = 0;
    page[7] = 900; // the stored gain, high word first
    maint_->SetPage(kSpindle, 1, page);
    TCM3jaT* w = Open();
    Press(w);
    EXPECT_TRUE(w->OldLayout());
    EXPECT_FALSE(w->CSpinEdit1->Enabled());
    EXPECT_TRUE(w->CSpinEdit2->Enabled());
    EXPECT_FALSE(w->CSpinEdit3->Enabled());
    EXPECT_EQ(w->CSpinEdit2->Value(), 900);
    EXPECT_EQ(w->CSpinEdit3->Value(), 0);
    EXPECT_EQ(w->DacM->Caption(), "900");
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8542, 2), Words({0, 900}));

    emulator_.ClearLog();
    // 1024 is out of range, so it is shown red and nothing is written to D8542 in this layout
    // either.
    w->CSpinEdit2->SetValue(1024);
    EXPECT_EQ(w->DacM->Caption(), "1024");
    EXPECT_EQ(w->DacM->Font()->Color(), clRed);
    EXPECT_TRUE(WritesTo('D', 8542, kSpindle).empty());

    // Releasing puts the words read at the start back.
    ClickAsUser(w->SpeedButton1);
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8542, 2), Words({0, 700}));
    EXPECT_EQ(emulator_.Get(kSpindle, 'C', 772), 0);
}

TEST_F(AmpTorque, ReleasingWritesBackOnlyWhatChangedThenSwitchesTheRelayOff) {
    // Release writes D008617 back only when a field changed after the start or the start itself
    // changed the words, and writes C000772 last. In every row the words end as they were before
    // the start.
    const struct Case {
        const char* name;
        int storedGain;
        bool changeAfterStart;
        std::vector<std::string> writes;
    } cases[] = {
        {"nothing changed", 800, false, {"C000772"}},
        {"a field changed", 800, true, {"D008617", "C000772"}},
        {"the start changed the gain", 700, false, {"D008617", "C000772"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCM3jaT* w = OpenNew(c.storedGain, 500);
        Press(w);
        // C000772 reads 2 while Monitor is down and 0 after release.
        EXPECT_EQ(emulator_.Get(kSpindle, 'C', 772), 2);
        if (c.changeAfterStart)
            w->CSpinEdit1->SetValue(5);
        emulator_.ClearLog();
        ClickAsUser(w->SpeedButton1);
        EXPECT_EQ(WriteAddresses(), c.writes);
        EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8617, 2), Words({W(c.storedGain), 500}));
        EXPECT_EQ(emulator_.Get(kSpindle, 'C', 772), 0);
        EXPECT_TRUE(w->Sp->Enabled());
        EXPECT_FALSE(w->CSpinEdit2->Enabled());
        EXPECT_FALSE(w->Timer->Enabled());
    }
}

TEST_F(AmpTorque, TransmitStoresGainAndOffsetWithoutAQuestionAndNothingIsPutBack) {
    // Transmit stores the gain in words 6 and 7 of page 1 and the offset in words 6 and 7 of page
    // 0, high word first. So 900 becomes 0, 900 and −20 becomes −1, −20. The live words take the
    // new values and Clean turns true, so the release that follows writes only C000772.
    TCM3jaT* w = OpenNew(800, 500);
    Press(w);
    w->CSpinEdit2->SetValue(900);
    w->CSpinEdit3->SetValue(-20);
    emulator_.ClearLog();
    WithBoxes({{IDOK, "completed"}}, [w] { w->BitBtn1->Click(); });
    EXPECT_TRUE(w->Clean());
    EXPECT_EQ(maint_->GetPage(kSpindle, 1)[6], 0);
    EXPECT_EQ(maint_->GetPage(kSpindle, 1)[7], 900);
    EXPECT_EQ(maint_->GetPage(kSpindle, 0)[6], -1); // -20 sign-extended
    EXPECT_EQ(maint_->GetPage(kSpindle, 0)[7], -20);
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8617, 2), Words({900, -20}));
    EXPECT_EQ(WritesTo('C', 324, kSpindle), std::vector<Words>({{18}}));
    EXPECT_FALSE(std::filesystem::exists(folder_.Dir() / "OperationHistory.txt"));

    emulator_.ClearLog();
    ClickAsUser(w->SpeedButton1);
    EXPECT_EQ(WriteAddresses(), std::vector<std::string>({"C000772"}));
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8617, 2), Words({900, -20}));
}

TEST_F(AmpTorque, AFailedTransmitWarnsAndTheChangeIsStillPutBack) {
    // With the spindle silent, Transmit shows the Communication box and Clean stays false, so
    // releasing still puts 800 and 500 back.
    TCM3jaT* w = OpenNew(800, 500);
    Press(w);
    w->CSpinEdit1->SetValue(5);
    emulator_.SilenceSpindle(kSpindle);
    WithBoxes({{IDOK, "Communication"}}, [w] { w->BitBtn1->Click(); });
    emulator_.ClearFaults();
    EXPECT_FALSE(w->Clean());
    ClickAsUser(w->SpeedButton1);
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8617, 2), Words({800, 500}));
}

TEST_F(AmpTorque, TransmitIsShownWithTheDebugFlagOnly) {
    EXPECT_FALSE(Open(false)->BitBtn1->Visible());
    DBase->UserLevel = 2;
    TCM3jaT* w = Open(true);
    EXPECT_TRUE(w->BitBtn1->Visible());
    EXPECT_TRUE(w->BitBtn2->Visible());
}

TEST_F(AmpTorque, EachTickShowsTheVoltageMonitorAndAFailureEmptiesIt) {
    // 0x1F4 is 500 and is shown as 5.00, so the caption is the value in hundredths with two
    // decimals. The second answer is shown as 9.99 in the same way.
    maint_->SetAmpVoltage(0x1F4);
    TCM3jaT* w = OpenNew(800, 500);
    Press(w);
    EXPECT_EQ(w->VolM->Caption(), "5.00");
    // The amplifier answers four characters of its own before the value.
    maint_->SetAmpVoltageAnswer("0F12000003E7");
    emulator_.ClearLog();
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->VolM->Caption(), "9.99");
    // The tick asked for the voltage monitor (command 0x01, data number
    // 0x86) of the spindle's own amplifier, without a text.
    const auto requests = WritesTo('C', 770, kSpindle);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], Words({0x0186, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A stuck amplifier empties the caption but leaves the timer running. The test switches the
    // timer off itself, because it runs each tick by hand.
    maint_->SetAmpStuck(true);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->VolM->Caption(), "");
    EXPECT_TRUE(w->Timer->Enabled()); // the monitor goes on
    w->Timer->SetEnabled(false);
}

TEST_F(AmpTorque, AFailedStartWarnsAndReleasesTheButton) {
    // Only the version is set, then the spindle is silenced so the start's exchange fails. The
    // window must return to its state from before the press.
    emulator_.SetVersion(kSpindle, kNewLayout);
    TCM3jaT* w = Open();
    emulator_.SilenceSpindle(kSpindle);
    WithBoxes({{IDOK, "Communication"}}, [w] { ClickAsUser(w->SpeedButton1); });
    emulator_.ClearFaults();
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_TRUE(w->Sp->Enabled());
    EXPECT_FALSE(w->CSpinEdit2->Enabled());
    EXPECT_FALSE(w->Timer->Enabled());
}

TEST_F(AmpTorque, ClosingWhileMonitoringPutsBackAndSwitchesTheRelayOff) {
    TCM3jaT* w = OpenNew(800, 500);
    Press(w);
    w->CSpinEdit1->SetValue(5);
    // After ProcessMessages CM3jaT is null, so closing also frees the window and clears the
    // pointer, after putting the words back and switching the relay off.
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CM3jaT, nullptr);
    EXPECT_EQ(emulator_.Get(kSpindle, 'C', 772), 0);
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8617, 2), Words({800, 500}));
}

TEST_F(AmpTorque, TheSpindleComesBackAndDefaultsToTheSecond) {
    TCM3jaT* w = Open();
    // Spindle 2 is the default. The index chosen at close is stored and read back on the next
    // open, and a stored −3 falls back to 02.
    EXPECT_EQ(w->Sp->Text(), "02");
    w->Sp->SetItemIndex(6);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(Open()->Sp->Text(), "07");
    WriteForms("CM3jaT", "SpindleIndex", "-3");
    EXPECT_EQ(Open()->Sp->Text(), "02");
}

} // namespace
