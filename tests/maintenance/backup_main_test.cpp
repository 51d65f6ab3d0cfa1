// "Backup" inside the main window: the menu command opens it, "All close"
// during a receive leaves it open, and the end the system asks for during a
// restore stops the restore as its Cancel does before the program closes.
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCBack.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/emulator/Emulator.h"
#include "tests/maintenance/BackupFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
        // A close that would end the process ends this test as failed.
        TMain::EndProcess = [](int) {
            std::fputs("the main window ended the process\n", stderr);
            std::_Exit(3);
        };
        main_ = new TMain(nullptr);
        main_->Show();
    }
    void TearDown() override {
        if (WinComms)
            WinComms->CreateProgress = nullptr;
        // A close the system asked for has freed the window already.
        if (Main)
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

std::vector<std::string> FileLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
    return lines;
}

// The system ends the program (a signal, the end of the desktop session)
// while a restore to spindles 3, 5 and 9 runs, once spindle 5 has its first
// block: the restore stops as its Cancel stops it, after the block in hand;
// what its stop would show and a line saying the system ended the program go
// into the operation history under the window's caption, and then the
// program closes as its window's close does, every window saving its
// settings.
TEST_F(BackupInMain, ASystemEndDuringARestoreStopsItAsItsCancelDoesThenCloses) {
    GTestSeam seam;
    DBase->UserLevel = 1;
    main_->RunCommand(cmd::MaintenanceBackup);
    ASSERT_NE(CBack, nullptr);
    TCBack* w = CBack;
    const std::string caption = w->Caption();
    // The image comes from spindle 1; spindles 3, 5 and 9 hold other words.
    constexpr uint32_t kLastBlock = 200 + 469 * 99;
    for (int s : {1, 3, 5, 9}) {
        emulator_.Set(s, 'R', 200, static_cast<int16_t>(s * 1000));
        emulator_.Set(s, 'R', kLastBlock, static_cast<int16_t>(s * 1000 + 1));
    }
    WinComms->CreateProgress = [this](TComponent*) { return &progress_; };
    w->RSNo->SetItemIndex(0);
    w->BitBtn4->Click();
    WinComms->CreateProgress = nullptr; // the restore shows the wait dialog
    const int16_t head = w->Image().Words[200];
    const int16_t last = w->Image().Words[kLastBlock];
    ASSERT_EQ(head, 1000);
    ASSERT_EQ(last, 1001);
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TASele&>(f);
        for (int s : {3, 5, 9})
            ClickAsUser(d.SpeedButtons[static_cast<size_t>(s)]);
        d.BitBtn1->Click();
    });
    w->TSNo->SetItemIndex(0);
    w->ComboBoxChange(w->TSNo);
    seam.Box(IDYES, "the 3 chosen spindles");
    fs::remove(folder_.Dir() / "OperationHistory.txt");
    fs::remove(folder_.Dir() / "Forms.gin");

    // The restore starts from the message loop, as a click does; the end is
    // asked for from there too, while the restore lets messages run.
    Application->SetMainForm(main_);
    auto* start = new TTimer(main_);
    start->SetInterval(1);
    start->OnTimer = [&](TObject*) {
        start->SetEnabled(false);
        w->BitBtn3->Click();
    };
    bool asked = false;
    auto* watch = new TTimer(main_);
    watch->SetInterval(5);
    watch->OnTimer = [&](TObject*) {
        if (asked || !AWait || emulator_.Get(5, 'R', 200) != head)
            return;
        asked = true;
        main_->SystemClose();
    };
    auto* deadline = new TTimer(main_);
    deadline->SetInterval(120000);
    deadline->OnTimer = [&](TObject*) {
        ADD_FAILURE() << "the program did not close";
        Application->Exit();
    };
    Application->Run();

    EXPECT_TRUE(asked);
    EXPECT_EQ(Main, nullptr) << "the program did not close";
    // Spindle 3 was restored; spindle 5 holds the first block, which it had
    // when the end came, and not the last one, as a Cancel there leaves it;
    // spindle 9 got nothing.
    EXPECT_EQ(emulator_.Get(3, 'R', kLastBlock), last);
    EXPECT_EQ(emulator_.Get(5, 'R', 200), head);
    EXPECT_EQ(emulator_.Get(5, 'R', kLastBlock), 5001);
    EXPECT_EQ(emulator_.Get(9, 'R', 200), 9000);
    for (const auto& request : emulator_.Writes())
        EXPECT_NE(request.spindle, 9);

    // The history: the restore of spindle 3, what the stop would have shown
    // (spindle 5 left partly restored, 9 not reached), and the end.
    const std::vector<std::string> history = FileLines(folder_.Dir() / "OperationHistory.txt");
    ASSERT_GE(history.size(), 3u);
    EXPECT_NE(history[0].find("\"03\",\"Transmit\""), std::string::npos) << history[0];
    std::string stop;
    for (size_t i = 1; i + 1 < history.size(); ++i)
        stop += history[i] + "\n";
    EXPECT_NE(stop.find(caption), std::string::npos) << stop;
    EXPECT_NE(stop.find("spindle 5 did not finish"), std::string::npos) << stop;
    EXPECT_NE(stop.find("did not reach spindle 9"), std::string::npos) << stop;
    EXPECT_NE(history.back().find(caption), std::string::npos) << history.back();
    EXPECT_NE(history.back().find("The system ended the program"), std::string::npos)
        << history.back();
    // The windows' settings were written as the close writes them.
    std::ifstream forms(folder_.Dir() / "Forms.gin");
    std::stringstream text;
    text << forms.rdbuf();
    EXPECT_NE(text.str().find("[CBack]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("FormWidth="), std::string::npos) << text.str();
    EXPECT_TRUE(seam.Done());
}

} // namespace
