// "Backup" inside the main window: the menu command opens it, and "All close"
// during a receive leaves it open.
#include "core/access/WinComms.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCBack.h"
#include "tests/emulator/Emulator.h"
#include "tests/maintenance/BackupFixture.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <filesystem>
#include <memory>

using backup_test::ScriptedProgress;

namespace {

namespace fs = std::filesystem;

class BackupInMain : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls",
                              "BackupCheck.gls", "BackupException.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        MainDispatcher().Clear();
        RegisterMaintenanceWindows();
        main_ = new TMain(nullptr);
        main_->Show();
    }
    void TearDown() override {
        if (WinComms)
            WinComms->CreateProgress = nullptr;
        main_->Free();
        Application->ProcessMessages();
        MainDispatcher().Clear();
        emulator_.Stop();
    }
    ndtest::ProgramFolder folder_{1};
    emu::Emulator emulator_;
    TMain* main_ = nullptr;
    ScriptedProgress progress_;
};

TEST_F(BackupInMain, AllCloseDuringAReceiveLeavesTheWindowOpen) {
    GTestSeam seam;
    main_->RunCommand(cmd::MaintenanceBackup);
    ASSERT_NE(CBack, nullptr);
    TCBack* w = CBack;
    EXPECT_EQ(w->Owner(), main_);
    emulator_.Set(1, 'R', 5, 1234);
    bool asked = false;
    WinComms->CreateProgress = [this](TComponent*) { return &progress_; };
    progress_.onMessages = [&](int step) {
        if (step == 20 && !asked) {
            asked = true;
            main_->RunCommand(cmd::ViewAllClose);
        }
    };
    w->RSNo->SetItemIndex(0);
    w->BitBtn4->Click();
    Application->ProcessMessages();
    EXPECT_TRUE(asked);
    ASSERT_EQ(CBack, w);
    EXPECT_EQ(w->Image().Words[5], 1234);
    EXPECT_TRUE(w->BitBtn2->Enabled());

    main_->RunCommand(cmd::ViewAllClose);
    Application->ProcessMessages();
    EXPECT_EQ(CBack, nullptr);
    EXPECT_TRUE(seam.Done());
}

} // namespace
