// The numerical file viewer in receive mode against the controller emulator
// over UDP on loopback, opened as the monitor's Receive opens it.
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAWait.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCNumeRs.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/results/FileViewerFixture.h"
#include "tests/support/LoopbackLink.h"
#include "tests/ui/UiTestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int kSpindle = 4;
constexpr int kColumnIndex = 2;

class ReceiveViewer : public results_test::FileViewerTest {
protected:
    void SetUp() override {
        FileViewerTest::SetUp();
        const std::string ini = TDBase::MainSettingsFile();
        const int port = ndtest::FreeUdpPort();
        for (const auto& [k, v] : ndtest::LoopbackLinkKeys(port, 1))
            WritePrivateProfileString("Communication", k, v, ini);
        ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
        model_ = std::make_unique<emu::PressModel>(emulator_);
        comms_ = std::make_unique<TWinComms>();
        ASSERT_TRUE(comms_->Open(5008, 10, ini.c_str()));
        WinComms = comms_.get();
    }
    void TearDown() override {
        delete CNumeF;
        delete CNume;
        Application->ProcessMessages();
        WinComms = nullptr;
        comms_.reset();
        model_.reset();
        emulator_.Stop();
        FileViewerTest::TearDown();
    }
    // Pushes `n` results of the spindle with indexes from `first`.
    void Push(int n, int first = 1) {
        for (int k = 0; k < n; ++k) {
            emu::Cycle c;
            c.spindle = kSpindle;
            c.program = 1 + k % 3;
            c.index = first + k;
            model_->Push(kSpindle, emu::Ring::Results, emu::PressModel::ResultWords(c));
        }
    }
    // Receive on the monitor: the dialog answers the spindle and count, the
    // viewer is shown and its download runs. `during` runs at every step of
    // the download while the wait dialog is up; `box` is the text of the
    // one message box expected.
    TCNumeF* Receive(int spindle, int count, std::function<void()> during = {},
                     const char* box = nullptr) {
        if (!CNume)
            CNume = new TCNume(nullptr);
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            auto& dlg = dynamic_cast<TCNumeRs&>(f);
            dlg.Sp->SetItemIndex(spindle - 1);
            dlg.Num->SetText(std::to_string(count));
            dlg.BitBtn1->Click();
        });
        if (box)
            seam.Box(IDOK, box);
        CNume->BitBtn2->Click();
        TCNumeF* viewer = CNumeF;
        EXPECT_NE(viewer, nullptr);
        QTimer steps;
        if (during) {
            QObject::connect(&steps, &QTimer::timeout, [&] {
                if (AWait)
                    during();
            });
            steps.start(0);
        }
        // The download starts from the viewer's one-shot timer.
        QElapsedTimer clock;
        clock.start();
        while (CNumeF && CNumeF->ReceiveTimer->Enabled() && clock.elapsed() < 5000) {
            Application->ProcessMessages();
            QThread::msleep(1);
        }
        steps.stop();
        EXPECT_TRUE(seam.Done());
        return viewer;
    }

    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> model_;
    std::unique_ptr<TWinComms> comms_;
};

TEST_F(ReceiveViewer, ListsTheNewestResultsOfAnUnwrappedRing) {
    Push(7);
    TCNumeF* w = Receive(kSpindle, 100);
    EXPECT_EQ(w->modeSpindle, kSpindle);
    EXPECT_EQ(w->Owner(), CNume);
    EXPECT_EQ(w->recordRoom, TWinComms::kDefaultNumeCount + 1);
    EXPECT_EQ(Column(w, kColumnIndex),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    // Receive runs once: showing the window again does not download again.
    emulator_.ClearLog();
    w->Hide();
    w->Show();
    Application->ProcessMessages();
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(ReceiveViewer, AWrappedRingGivesTheNewestInRingOrder) {
    Push(TWinComms::kDefaultNumeCount + 50); // write index 50, wrapped
    TCNumeF* w = Receive(kSpindle, 100);
    const auto indexes = Column(w, kColumnIndex);
    ASSERT_EQ(indexes.size(), 100u);
    EXPECT_EQ(indexes.front(), std::to_string(TWinComms::kDefaultNumeCount + 50 - 99));
    EXPECT_EQ(indexes.back(), std::to_string(TWinComms::kDefaultNumeCount + 50));
}

TEST_F(ReceiveViewer, NoAnswerShowsMessage6AndAnEmptyList) {
    Push(30);
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R', 20);
    TCNumeF* w = Receive(kSpindle, 100, {}, "Communication with the spindle failed");
    EXPECT_EQ(Rows(w), 0);
    EXPECT_EQ(w->recordCount, 0);
}

TEST_F(ReceiveViewer, ARefusedDownloadListsNothingAndShowsNoBox) {
    Push(7);
    // Another transfer holds the wait dialog: the download is refused before
    // anything is sent, which is neither a silent controller nor a cancel.
    TAWait* other = TAWait::Create(nullptr, 0x0B);
    ASSERT_NE(other, nullptr);
    TCNumeF* w = Receive(kSpindle, 100);
    EXPECT_EQ(Rows(w), 0);
    EXPECT_EQ(w->recordCount, 0);
    other->Close();
    Application->ProcessMessages();
}

TEST_F(ReceiveViewer, AnUndecodableRecordShowsMessage148AndTheRecordsBeforeIt) {
    Push(7);
    emulator_.Set(kSpindle, 'R', 50000 + 60 * 5, 0); // spindle byte 0 at position 5
    TCNumeF* w = Receive(kSpindle, 100, {}, "The transfer stopped");
    EXPECT_EQ(Column(w, kColumnIndex), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(ReceiveViewer, CancelListsTheRecordsReceivedBeforeIt) {
    Push(40);
    TCNumeF* w = Receive(kSpindle, 100, [] {
        if (AWait->Pb1->Position() >= 9 && !AWait->cancelled)
            AWait->BitBtnClick(AWait->BitBtn1);
    });
    EXPECT_EQ(Rows(w), 10);
    EXPECT_EQ(Column(w, kColumnIndex).back(), "10");
}

TEST_F(ReceiveViewer, AnEmptyRingListsNothingAndSaveDoesNothing) {
    TCNumeF* w = Receive(kSpindle, 100);
    EXPECT_EQ(Rows(w), 0);
    GTestSeam seam; // no save dialog
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
}

TEST_F(ReceiveViewer, ReceiveModeHidesTheFileControls) {
    Push(2);
    TCNumeF* w = Receive(kSpindle, 100);
    EXPECT_FALSE(w->SNo->Enabled());
    EXPECT_EQ(w->SNo->Text(), "ALL");
    for (TControl* c : {static_cast<TControl*>(w->Label2), static_cast<TControl*>(w->Label3),
                        static_cast<TControl*>(w->PNo), static_cast<TControl*>(w->Jud),
                        static_cast<TControl*>(w->BitBtn1), static_cast<TControl*>(w->BitBtn3),
                        static_cast<TControl*>(w->BitBtn4), static_cast<TControl*>(w->BitBtn5),
                        static_cast<TControl*>(w->BitBtn6)})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_TRUE(w->BitBtn2->Visible());
    EXPECT_TRUE(w->BitBtn7->Visible());

    // Save appends the received records to a result file.
    GTestSeam seam;
    seam.File(Path("received.gnd"));
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(ReadRecords(Path("received.gnd")).size(), 2u);
}

TEST_F(ReceiveViewer, WhileTheDownloadRunsTheMonitorStaysAndReceiveIsRefused) {
    Push(30);
    bool checked = false;
    TCNumeF* w = Receive(kSpindle, 100, [&] {
        if (checked)
            return;
        checked = true;
        ASSERT_NE(CNumeF, nullptr);
        EXPECT_TRUE(CNumeF->Downloading());
        EXPECT_FALSE(CNume->BitBtn2->Enabled());
        CNume->Close(); // refused
        GTestSeam none; // no selection dialog
        CNume->ReceiveStoredResults();
        EXPECT_TRUE(none.Done());
    });
    EXPECT_TRUE(checked);
    Application->ProcessMessages();
    ASSERT_NE(CNume, nullptr);
    EXPECT_TRUE(CNume->BitBtn2->Enabled());
    EXPECT_EQ(Rows(w), 30);

    // A second Receive replaces the viewer; spindle 0 opens it on files.
    TCNumeF* second = Receive(33, 10); // no choice: item index 32 is outside the list
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CNumeF, second);
    EXPECT_EQ(second->modeSpindle, 0);
    EXPECT_TRUE(second->BitBtn1->Visible());
}

} // namespace

namespace {

TEST_F(ReceiveViewer, TheViewerClosesOnlyAfterTheDownload) {
    Push(20);
    bool asked = false;
    Receive(kSpindle, 100, [&] {
        if (asked)
            return;
        asked = true;
        CNumeF->Close();
        EXPECT_NE(CNumeF, nullptr);
        EXPECT_TRUE(CNumeF->Downloading());
    });
    EXPECT_TRUE(asked);
    Application->ProcessMessages();
    EXPECT_EQ(CNumeF, nullptr); // the close asked for ran when the transfer ended
    ASSERT_NE(CNume, nullptr);
    EXPECT_TRUE(CNume->BitBtn2->Enabled());
}

} // namespace
