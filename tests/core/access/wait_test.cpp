// The bulk downloads with the real wait dialog: one step per record, Cancel
// stops after the step in progress, the dialog is gone on every way out, and
// a download while another wait-dialog transfer runs is refused.
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/store/DBase.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own program folder and an emulator on that folder's UDP port. Spindle 2 holds
// six stored results with indexes 10 to 15.
class WaitDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<ndtest::ProgramFolder>(2);
        dir_ = folder_->Dir();
        const std::string ini = TDBase::MainSettingsFile();
        const int port = folder_->Port();
        ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
        model_ = std::make_unique<emu::PressModel>(emulator_);
        comms_ = std::make_unique<TWinComms>();
        comms_->ExeFolder = dir_.string() + "/";
        ASSERT_TRUE(comms_->Open(5008, 10, ini.c_str()));
        for (int k = 0; k < 6; ++k) {
            emu::Cycle c;
            c.spindle = 2;
            c.program = 1;
            c.index = 10 + k;
            c.samples = 10;
            model_->Push(2, emu::Ring::Results, emu::PressModel::ResultWords(c));
        }
    }
    void TearDown() override {
        // Comms are destroyed first, while the model and emulator they talk to still exist.
        // Pending messages are processed before the folder is removed.
        comms_.reset();
        model_.reset();
        emulator_.Stop();
        Application->ProcessMessages();
        folder_.reset();
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    fs::path dir_;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> model_;
    std::unique_ptr<TWinComms> comms_;
};

TEST_F(WaitDownloadTest, StepsOncePerRecordAndCloses) {
    std::vector<ResultRecord> out(6);
    int maxSeen = -1;
    // A zero timer fires only once an event loop runs, which the download's wait dialog provides.
    // The timer therefore sees the dialog mid-download, and its bar maximum should equal the six
    // records.
    QTimer::singleShot(0, [&] {
        if (AWait)
            maxSeen = AWait->Pb1->Max();
    });
    EXPECT_EQ(comms_->ReceiveStoredResults(2, out.data(), nullptr, 0), 6);
    EXPECT_EQ(maxSeen, 6);
    EXPECT_EQ(out[5].Index, 15);
    EXPECT_EQ(AWait, nullptr);
}

TEST_F(WaitDownloadTest, CancelStopsAfterTheStepInProgress) {
    std::vector<ResultRecord> out(6);
    // Clicks BitBtn1 at the first chance the dialog's loop gives. The record in progress
    // completes, and the later ones are left untouched.
    QTimer::singleShot(0, [] {
        if (AWait)
            AWait->BitBtnClick(AWait->BitBtn1);
    });
    // The call still answers 6 although only one record was read.
    EXPECT_EQ(comms_->ReceiveStoredResults(2, out.data(), nullptr, 0), 6);
    EXPECT_EQ(out[0].Index, 10);
    EXPECT_EQ(out[1].Spindle, 0); // not read after Cancel
    EXPECT_EQ(AWait, nullptr);
}

// A download whose wait dialog opens once the system has asked the program
// to end stops as Cancel stops it, before a second record is read.
TEST_F(WaitDownloadTest, OneThatBeginsAfterTheEndWasAskedStopsAsCancelDoes) {
    std::vector<ResultRecord> out(6);
    int read = -2;
    QTimer::singleShot(0, [&] {
        // Asks the program to end, then starts the download from inside the application's own
        // loop.
        Application->RequestEnd();
        read = comms_->ReceiveStoredResults(2, out.data(), nullptr, 0);
        Application->Exit();
    });
    Application->Run();
    // Only that the call returned is checked, not the count it gave.
    EXPECT_NE(read, -2);
    EXPECT_EQ(out[1].Spindle, 0); // not read
    EXPECT_EQ(AWait, nullptr);
}

TEST_F(WaitDownloadTest, FailureClosesTheDialog) {
    std::vector<ResultRecord> out(6);
    // Read faults make the result download fail with -1. LastDownloadRefused stays false, so a
    // failure is not taken for a refusal.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R', 2);
    EXPECT_EQ(comms_->ReceiveStoredResults(2, out.data(), nullptr, 0), -1);
    EXPECT_FALSE(comms_->LastDownloadRefused());
    EXPECT_EQ(AWait, nullptr);
    emulator_.ClearFaults();
    auto waves = std::make_unique<WaveRecord[]>(25);
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R', 1);
    model_->SetPointers(2, emu::Ring::Waves, 3, 0, 0);
    EXPECT_FALSE(comms_->ReceiveStoredWaves(2, waves.get(), 0, nullptr, nullptr));
    EXPECT_EQ(AWait, nullptr);
    emulator_.ClearFaults();
}

TEST_F(WaitDownloadTest, OneWaitTransferAtATime) {
    // With another wait dialog already open, AWait is non-null, and both kinds of download refuse
    // and leave that dialog in place.
    TAWait* other = TAWait::Create(nullptr, 0x0B);
    ASSERT_NE(other, nullptr);
    std::vector<ResultRecord> out(6);
    emulator_.ClearLog();
    // Refused, not silent: the caller can tell this from a controller that
    // does not answer.
    EXPECT_EQ(comms_->ReceiveStoredResults(2, out.data(), nullptr, 0), TWinComms::kDownloadRefused);
    EXPECT_TRUE(comms_->LastDownloadRefused());
    auto waves = std::make_unique<WaveRecord[]>(25);
    EXPECT_FALSE(comms_->ReceiveStoredWaves(2, waves.get(), 0, nullptr, nullptr));
    EXPECT_TRUE(comms_->LastDownloadRefused());
    EXPECT_EQ(AWait, other);
    other->Close();
    // Close takes effect only once messages are processed.
    Application->ProcessMessages();
    EXPECT_EQ(AWait, nullptr);
}

TEST_F(WaitDownloadTest, BackupShowsTheSecondBarOnlyWhenTransmitting) {
    auto image = std::make_unique<BackupImage>();
    struct Seen {
        bool secondBar = false;
        int firstMax = -1, secondMax = -1;
    };
    auto look = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            if (!AWait)
                return;
            seen.secondBar = AWait->P3->Visible();
            seen.firstMax = AWait->Pb1->Max();
            seen.secondMax = AWait->Pb2->Max();
        });
    };
    Seen receive;
    look(receive);
    // A receive on spindle 2 shows one bar, with maximum 131.
    EXPECT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image.get(), nullptr), 0);
    EXPECT_FALSE(receive.secondBar);
    EXPECT_EQ(receive.firstMax, 131);
    EXPECT_EQ(AWait, nullptr);
    // Spindle 1: the first messages that run come with its first block,
    // after the second bar was set up.
    uint8_t flags[32] = {};
    // flags[0] marks spindle 1 for transmit. The first bar then runs over the 32 flag entries and
    // the second over 131.
    flags[0] = 1;
    Seen transmit;
    look(transmit);
    EXPECT_EQ(comms_->TransferBackupImage(0, flags, 1, image.get(), nullptr), 0);
    EXPECT_TRUE(transmit.secondBar);
    EXPECT_EQ(transmit.firstMax, 32);
    EXPECT_EQ(transmit.secondMax, 131);
    EXPECT_EQ(AWait, nullptr);
}

} // namespace
