// The receive waves dialog against the emulator over UDP on loopback: the
// rings' entries listed (empty positions left out), ticked waves shown in
// ring order or appended to a wave file pair, and the monitor's "Receive".
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWave.h"
#include "results/ZTQMasterCWaveR.h"
#include "tests/results/EmulatorLinkFixture.h"
#include "tests/results/ScreenPictures.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using emu::Ring;

// Fixture that works against the emulator's press model over the link EmulatorLinkTest opens. The
// dialog under test writes the waves it shows into waves_. The message table in msge_ is published
// through the global Msge for the dialog's texts.
class WaveReceiveDialog : public results_test::EmulatorLinkTest {
protected:
    // No answer is lost on purpose here (a refused read is refused at once):
    // each must arrive, however late a loaded machine lets the emulator send
    // it, or the receive comes back empty.
    WaveReceiveDialog() : EmulatorLinkTest(ndtest::kAnsweringLinkTimeoutMs) {}
    // The base SetUp runs first because comms_ and emulator_, which UseWaveCount uses, come from
    // it.
    void SetUp() override {
        EmulatorLinkTest::SetUp();
        msge_ = std::make_unique<TMsge>(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
        Msge = msge_.get();
        UseWaveCount(TWinComms::kDefaultWaveCount);
    }
    // The model is reset before the base TearDown because it was built on emulator_. Msge is
    // cleared because msge_ goes with the fixture, and the global would otherwise point at a freed
    // table.
    void TearDown() override {
        model_.reset();
        Msge = nullptr;
        EmulatorLinkTest::TearDown();
    }
    // Sets the count on both the link and the model, so both agree on how many positions a ring
    // has. Rebuilding the model drops any waves already pushed, so tests call this before
    // PushWave.
    void UseWaveCount(int count) {
        comms_->WaveCount = count;
        model_ = std::make_unique<emu::PressModel>(emulator_, 3600, count);
    }
    // Pushes a wave of the spindle with this running number; index 0 pushes
    // an empty position (header word 0).
    void PushWave(int spindle, Ring ring, int index) {
        // Spindle and program 0 mark an empty position. pLoad of 100 times the index keeps each
        // wave's data distinct. The 10 samples are the Count later read back from waves_ and from
        // the saved file.
        emu::Cycle c;
        c.spindle = index == 0 ? 0 : spindle;
        c.program = index == 0 ? 0 : 1;
        c.index = index;
        c.samples = 10;
        c.pLoad = 100 * index;
        model_->Push(spindle, ring, emu::PressModel::WaveWords(c));
    }
    // Shows the dialog on the spindle and acts on it; the dialog's result.
    int Run(int spindle, const std::function<void(TCWaveR&)>& act,
            const std::function<void(GTestSeam&)>& more = {}) {
        // The scripted action runs once ShowModal has the dialog up. If the action left
        // ModalResult at mrNone, BitBtn5 is clicked so that ShowModal returns. more adds further
        // scripted steps (files, boxes) after the modal one, and seam.Done checks that every step
        // was used.
        GTestSeam seam;
        seam.Modal([&act](TForm& f) {
            auto& d = dynamic_cast<TCWaveR&>(f);
            act(d);
            if (d.ModalResult() == mrNone)
                d.BitBtn5->Click();
        });
        if (more)
            more(seam);
        // The dialog is registered in the global CWaveR, which must read null again once the
        // closed dialog has been freed.
        auto* dlg = new TCWaveR(spindle, waves_.get(), nullptr);
        CWaveR = dlg;
        const int result = dlg->ShowModal();
        EXPECT_TRUE(seam.Done());
        // The closed dialog is freed once pending messages run.
        Application->ProcessMessages();
        EXPECT_EQ(static_cast<TCWaveR*>(CWaveR), nullptr);
        return result;
    }
    // Each row's Data holds the ring position its wave came from, so the vector lists positions in
    // row order. For example, it is {0, 2, 3} when position 1 is empty.
    static std::vector<int> RowPositions(TCWaveR& d) {
        std::vector<int> rows;
        for (int i = 0; i < d.ListView->Items()->Count(); ++i)
            rows.push_back(static_cast<int>(d.ListView->Items()->Item(i)->Data()));
        return rows;
    }
    // Checks the first rows rows and unchecks every other row, so each call sets the whole tick
    // state rather than adding to it.
    static void Tick(TCWaveR& d, int rows) {
        for (int i = 0; i < d.ListView->Items()->Count(); ++i)
            d.ListView->Items()->Item(i)->SetChecked(i < rows);
    }
    int ShownIndex(int slot) const { return waves_[static_cast<std::size_t>(slot)].Result.Index; }

    std::unique_ptr<TMsge> msge_;
    std::unique_ptr<emu::PressModel> model_;
    // make_unique of an array value-initialises every record, so slots the dialog leaves alone
    // read spindle 0. The tests use this to see that nothing was shown there.
    std::unique_ptr<WaveRecord[]> waves_ = std::make_unique<WaveRecord[]>(TCWaveR::kShownWaves);
};

// Ring positions 0 to 3 get indexes 30, 0, 20 and 10. Position 1 is empty and gets no row, leaving
// rows for positions 0, 2 and 3. Show fills waves_ in ring order (30, 20, 10) even after the sort
// has turned the rows to 3, 2, 0, and slot 3 stays empty.
TEST_F(WaveReceiveDialog, EmptyPositionsGiveNoRowsAndShowTakesRingOrderAfterASort) {
    for (int index : {30, 0, 20, 10})
        PushWave(4, Ring::Waves, index);
    const int result = Run(4, [](TCWaveR& d) {
        EXPECT_EQ(d.SNo->Caption(), "04");
        EXPECT_EQ(d.ListView->Items()->Count(), 0); // nothing read before "Receive"
        d.BitBtn4->Click();
        EXPECT_EQ(RowPositions(d), (std::vector<int>{0, 2, 3}));
        EXPECT_EQ(d.ListView->Items()->Item(0)->ColumnText(6), "30");
        // "Index" ascending: the rows turn round, the ring does not.
        d.ListViewColumnClick(d.ListView, d.ListView->Columns()->Items(6));
        EXPECT_EQ(RowPositions(d), (std::vector<int>{3, 2, 0}));
        d.ListViewColumnClick(d.ListView, d.ListView->Columns()->Items(6));
        EXPECT_EQ(RowPositions(d), (std::vector<int>{3, 2, 0})); // ascending again
        Tick(d, 3);
        d.BitBtn2->Click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(ShownIndex(0), 30);
    EXPECT_EQ(ShownIndex(1), 20);
    EXPECT_EQ(ShownIndex(2), 10);
    EXPECT_EQ(waves_[0].Count, 10);
    EXPECT_EQ(waves_[3].Result.Spindle, 0);
}

// The wave count is raised to 34 so the ring holds more waves than the dialog can show.
TEST_F(WaveReceiveDialog, OnlyTheFirstThirtyRowsCountForShow) {
    UseWaveCount(34);
    for (int k = 0; k < 34; ++k)
        PushWave(6, Ring::Waves, 100 + k);
    Run(6, [](TCWaveR& d) {
        d.BitBtn4->Click();
        ASSERT_EQ(d.ListView->Items()->Count(), 34);
        // Rows 2..33 ticked: 32, of which rows 2..29 are among the first 30.
        for (int i = 0; i < 34; ++i)
            d.ListView->Items()->Item(i)->SetChecked(i >= 2);
        d.BitBtn2->Click();
    });
    // Only ticked rows among the first 30 are shown, 28 of them. Slot 0 gets row 2 (index 102) and
    // slot 27 gets row 29 (index 129), while slots 28 and 29 stay empty.
    EXPECT_EQ(ShownIndex(0), 102);
    EXPECT_EQ(ShownIndex(27), 129);
    EXPECT_EQ(waves_[28].Result.Spindle, 0);
    EXPECT_EQ(waves_[29].Result.Spindle, 0);
}

TEST_F(WaveReceiveDialog, AllCheckTicksAllBelowHalfElseUnticksAll) {
    for (int k = 0; k < 10; ++k)
        PushWave(2, Ring::Waves, 1 + k);
    // Each case sets the ticks afresh and then clicks BitBtn1. With 5 or 10 of the 10 rows ticked
    // (half or more), all rows end unticked; with 4 or 0, all end ticked.
    struct Case {
        int ticked;
        bool after;
    };
    const Case cases[] = {{5, false}, {4, true}, {0, true}, {10, false}};
    Run(2, [&cases](TCWaveR& d) {
        d.BitBtn4->Click();
        ASSERT_EQ(d.ListView->Items()->Count(), 10);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.ticked);
            Tick(d, c.ticked);
            d.BitBtn1->Click();
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(d.ListView->Items()->Item(i)->Checked(), c.after);
        }
    });
}

// A wave count of 10 is set to show that the NG ring's listing does not follow it. Seventeen
// pushes wrap round its 15 listed positions.
TEST_F(WaveReceiveDialog, AWrappedNgRingListsAllFifteenWhateverTheWaveCount) {
    UseWaveCount(10);
    for (int k = 0; k < 17; ++k)
        PushWave(9, Ring::NgWaves, 200 + k);
    // Precondition on the model: entry 2 of the NG ring's pointers reads 1 after the seventeen
    // pushes.
    ASSERT_EQ(model_->Pointers(9, Ring::NgWaves)[2], 1);
    Run(9, [](TCWaveR& d) {
        EXPECT_EQ(d.Positions(), TWinComms::kNgWaveCount + 1);
        // Item 1 of Typ switches the receive to the NG ring filled above.
        d.Typ->SetItemIndex(1);
        d.BitBtn4->Click();
        ASSERT_EQ(d.ListView->Items()->Count(), TWinComms::kNgWaveCount);
        // Positions 0 and 1 were written again by the last two waves.
        EXPECT_EQ(d.ListView->Items()->Item(0)->ColumnText(6), "215");
        EXPECT_EQ(d.ListView->Items()->Item(14)->ColumnText(6), "214");
        Tick(d, 15);
        d.BitBtn2->Click();
    });
    // Waves are shown in ring order: slot 0 takes position 0's index 215, and slot 14 takes
    // position 14's index 214.
    EXPECT_EQ(ShownIndex(0), 215);
    EXPECT_EQ(ShownIndex(14), 214);
}

TEST_F(WaveReceiveDialog, SaveAppendsFourChannelEntriesAndAFailedReadKeepsTheList) {
    for (int index : {41, 42, 43})
        PushWave(3, Ring::Waves, index);
    // file is the target of the first two saves. nowhere lies in a folder that does not exist, so
    // the third save fails and brings the warning box.
    const std::string file = (folder_.Dir() / "Kept.ggi").string();
    const std::string nowhere = (folder_.Dir() / "missing" / "Kept.ggi").string();
    Run(
        3,
        [this](TCWaveR& d) {
            d.BitBtn4->Click();
            ASSERT_EQ(d.ListView->Items()->Count(), 3);
            d.ListView->Items()->Item(0)->SetChecked(true);
            d.ListView->Items()->Item(2)->SetChecked(true);
            d.BitBtn3->Click(); // saved
            d.BitBtn3->Click(); // appended again
            d.BitBtn3->Click(); // a folder that is not there: warning 9
            // A header read that fails changes nothing.
            emulator_.Inject(emu::Fault::Nak, 100, 'R');
            PushWave(3, Ring::Waves, 44);
            d.BitBtn4->Click();
            emulator_.ClearFaults();
            EXPECT_EQ(d.ListView->Items()->Count(), 3);
            EXPECT_TRUE(d.ListView->Items()->Item(2)->Checked());
        },
        [&file, &nowhere](GTestSeam& seam) {
            // Steps are scripted in click order: the first two saves are given file, the third is
            // given nowhere, and the warning box that follows is answered IDOK.
            seam.File(file).File(file).File(nowhere).Box(IDOK, "");
        });
    // Reads the saved file back as raw index records, stopping at the first short read. Two saves
    // of rows 0 and 2 give 41, 43, 41, 43, each with mode 2 and 10 samples.
    std::ifstream in(file, std::ios::binary);
    std::vector<WaveIndexRecord> entries;
    WaveIndexRecord e{};
    while (in.read(reinterpret_cast<char*>(&e), sizeof e))
        entries.push_back(e);
    ASSERT_EQ(entries.size(), 4u);
    const int expected[4] = {41, 43, 41, 43};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].Result.Index, expected[i]);
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].Mode, 2u);
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].Count, 10u);
    }
}

// The monitor (TCWave mode 0) takes spindle 5 from Forms.gin, and its BitBtn[4] opens the receive
// dialog modally for that spindle. The two ticked waves land in the monitor's Buffer slots 0 and
// 1.
TEST_F(WaveReceiveDialog, MonitorReceivesIntoItsSlotsAndIsOffWhileSelectIsChosen) {
    for (int index : {51, 52})
        PushWave(5, Ring::Waves, index);
    folder_.Write("Forms.gin", "[Wave_Monitor]\nSpindleIndex=5\n");
    auto* monitor = new TCWave(nullptr, 0);
    CWave[0] = monitor;
    monitor->Show();
    EXPECT_TRUE(monitor->BitBtn[4]->Enabled());
    {
        GTestSeam seam;
        seam.Modal([](TForm& f) {
            auto& d = dynamic_cast<TCWaveR&>(f);
            EXPECT_EQ(d.SNo->Caption(), "05");
            d.BitBtn4->Click();
            Tick(d, 2);
            d.BitBtn2->Click();
        });
        monitor->BitBtn[4]->Click();
        EXPECT_TRUE(seam.Done());
    }
    Application->ProcessMessages();
    EXPECT_EQ(static_cast<TCWaveR*>(CWaveR), nullptr);
    EXPECT_EQ(monitor->model->Buffer[0].Result.Index, 51);
    EXPECT_EQ(monitor->model->Buffer[1].Result.Index, 52);
    monitor->SNo->SetItemIndex(0);
    monitor->SNo->Tag = 1; // no spindle selection dialog here
    monitor->ComboBoxChange(monitor->SNo);
    EXPECT_FALSE(monitor->BitBtn[4]->Enabled());
    delete monitor;
    CWave[0] = nullptr;
}

TEST_F(WaveReceiveDialog, ListingARingIsKeptAsAPicture) {
    for (int k = 0; k < 8; ++k)
        PushWave(12, Ring::Waves, 300 + k);
    Run(12, [](TCWaveR& d) {
        d.BitBtn4->Click();
        Tick(d, 3);
        // Events are processed several times so the listed and ticked rows are laid out and
        // painted before the grab. The grab is saved as an artifact, and no control may be
        // clipped.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(
            d.Widget()->grab().save(results_test::ArtifactFile("results_wave_receive.png")));
        EXPECT_TRUE(ClippedControls(d).empty());
    });
}

} // namespace
