// Memory control inside the main window: Debug > Memory control opens it,
// and "All close" during a receive leaves it open.
#include "core/access/WinComms.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Each test gets its own program folder with the shipped .gls files copied in, an emulator
// listening on that folder's port, and a shown main window; TearDown undoes these steps in reverse
// order.
class MemoryInMain : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies must exist before TMain is constructed in SetUp, so the windows opened later
        // find their texts and item lists.
        for (const char* f : {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls",
                              "MemoryControlItems.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        // Clearing the dispatcher before registering keeps registrations left by an earlier test
        // from answering the commands run here.
        MainDispatcher().Clear();
        RegisterMaintenanceWindows();
        main_ = new TMain(nullptr);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        // Pending events of the freed windows are handled while the dispatcher and emulator still
        // exist; only then are they cleared and stopped.
        Application->ProcessMessages();
        MainDispatcher().Clear();
        emulator_.Stop();
    }
    ndtest::ProgramFolder folder_{1};
    emu::Emulator emulator_;
    TMain* main_ = nullptr;
};

TEST_F(MemoryInMain, AllCloseDuringAReceiveLeavesTheWindowOpen) {
    GTestSeam seam;
    // Running the command sets the global AMemory, and the window's owner is the main window.
    main_->RunCommand(cmd::DebugMemoryControl);
    ASSERT_NE(AMemory, nullptr);
    TAMemory* w = AMemory;
    EXPECT_EQ(w->Owner(), main_);
    EXPECT_EQ(w->Caption(), "Memory control");
    // The same command brings the open window to the front.
    main_->RunCommand(cmd::DebugMemoryControl);
    EXPECT_EQ(AMemory, w);

    emulator_.SetWords(4, 'R', 20, {11, 22, 33});
    w->SNo->SetItemIndex(4);
    w->Adr->SetText("R000020");
    w->Col->SetText("1");
    w->Row->SetText("30");
    // The emulator keeps a copy of the read callback, so the counter is shared and atomic rather
    // than a local it could outlive.
    auto reads = std::make_shared<std::atomic<int>>(0);
    bool asked = false;
    TMain* main = main_;
    // Words 20 to 49 are the 30 words that Col 1 by Row 30 asks for, so the callback sees each
    // read of this receive.
    emulator_.OnRead('R', 20, 49, [reads, main, &asked](emu::Memory&, const emu::Access&) {
        // The tenth of the 30 reads posts All close as a queued call, so it runs from the event
        // loop while the receive is still under way.
        if (++*reads == 10)
            QMetaObject::invokeMethod(
                qApp,
                [main, &asked] {
                    asked = true;
                    main->RunCommand(cmd::ViewAllClose);
                },
                Qt::QueuedConnection);
    });
    w->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_TRUE(asked);
    // The window survives, and the receive still finishes: all 30 rows arrive, and row 3 shows 33,
    // the third word set at R20.
    ASSERT_EQ(AMemory, w);
    EXPECT_EQ(w->Buffer().Rows, 30);
    EXPECT_EQ(w->CellText(1, 3), "33");

    // With no receive running, All close does close the window and clears AMemory.
    main_->RunCommand(cmd::ViewAllClose);
    Application->ProcessMessages();
    EXPECT_EQ(AMemory, nullptr);
    EXPECT_TRUE(seam.Done());
}

} // namespace
