// "Connected spindle list" headless against the emulator: a scan reads every
// spindle in turn, a second press stops it, and nothing closes the window
// while the scan runs.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/BuildPaths.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using namespace monitors_test;

namespace {

constexpr TColor kScanGreen = 0x008000;

// "SP-50KN" as the controller holds a tool type name, two characters a word.
const Words kToolName = {
    ('S' << 8) | 'P', ('-' << 8) | '5', ('0' << 8) | 'K', ('N' << 8), 0, 0, 0, 0};

// The pixels within `tolerance` of `colour` in a cell of the grid as it
// paints itself (text edges are smoothed, so text needs a tolerance).
int PixelsIn(TStringGrid* g, int col, int row, TColor colour, int tolerance = 0) {
    const QImage image = g->Widget()->grab().toImage();
    const TRect r = g->CellRect(col, row);
    const int want[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - want[0]) <= tolerance &&
                 std::abs(c.green() - want[1]) <= tolerance &&
                 std::abs(c.blue() - want[2]) <= tolerance;
        }
    return n;
}

// Runs `act` from a timer while a scan runs (between two spindles, once the
// spindle `from` is being read or done), then presses "Scan" to stop it.
// Answers the spindle the press came at.
int PressDuringScan(TSpeedButton* scan, TStringGrid* grid, int from,
                    const std::function<void()>& act) {
    int pressedAt = 0;
    auto* probe = new TTimer(nullptr);
    probe->SetInterval(1);
    probe->OnTimer = [&](TObject*) {
        if (pressedAt != 0 || grid->Tag < from)
            return;
        pressedAt = grid->Tag;
        act();
        ClickAsUser(scan);
    };
    ClickAsUser(scan); // runs the scan to its end
    probe->Free();
    return pressedAt;
}

class ConnectedSpindles : public MonitorsTest {
protected:
    void TearDown() override {
        if (CCSmo)
            CCSmo->Free();
        MonitorsTest::TearDown();
    }
    TCCSmo* Open() {
        auto* w = new TCCSmo(nullptr);
        CCSmo = w;
        return w;
    }
    // Tool type, version and status of a spindle's row.
    static std::vector<std::string> RowOf(TCCSmo* w, int spindle) {
        const int col = TCCSmo::GroupCol(spindle), row = TCCSmo::RowOf(spindle);
        return {w->StringGrid->Cells(col + 1, row), w->StringGrid->Cells(col + 2, row),
                w->StringGrid->Cells(col + 3, row)};
    }
};

TEST_F(ConnectedSpindles, AScanListsEverySpindleUpToThirtyTwoAndGoesOnPastASilentOne) {
    emulator_.SetWords(1, 'R', 218, kToolName);
    emulator_.SetVersion(1, 10145);
    emulator_.SetVersion(2, 10245);
    emulator_.SilenceSpindle(3);
    emulator_.SetVersion(32, 20199);
    TCCSmo* w = Open();
    EXPECT_EQ(w->StringGrid->Cells(0, 0), "NP No.");
    EXPECT_EQ(w->StringGrid->Cells(7, 0), "Status");
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->Scanning);
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_EQ(w->StringGrid->Tag, 0);

    EXPECT_EQ(RowOf(w, 1), (std::vector<std::string>{"SP-50KN", "1.01.45", "OK"}));
    EXPECT_EQ(RowOf(w, 2), (std::vector<std::string>{"", "1.02.45", "OK"}));
    EXPECT_EQ(RowOf(w, 3), (std::vector<std::string>{"", "", "ERROR"}));
    EXPECT_EQ(RowOf(w, 17), (std::vector<std::string>{"", "1.01.05", "OK"}));
    EXPECT_EQ(RowOf(w, 32), (std::vector<std::string>{"", "2.01.99", "OK"}));
    EXPECT_EQ(w->ResultFlags[0], TCCSmo::kSupported);
    EXPECT_EQ(w->ResultFlags[1], TCCSmo::kOtherVersion);
    EXPECT_EQ(w->ResultFlags[2], TCCSmo::kNoAnswer);
    EXPECT_EQ(w->ResultFlags[31], TCCSmo::kSupported);

    // The row of another version is drawn in red, the others are not.
    Application->ProcessMessages();
    EXPECT_GT(PixelsIn(w->StringGrid, 2, 2, clRed, 60), 0);
    EXPECT_EQ(PixelsIn(w->StringGrid, 2, 1, clRed, 60), 0);
    EXPECT_EQ(PixelsIn(w->StringGrid, 3, 3, clRed, 60), 0);
}

TEST_F(ConnectedSpindles, ASecondPressStopsAfterTheSpindleInProgressAndCloseIsRefused) {
    TCCSmo* w = Open();
    bool greenWhileRead = false, stayedOpen = false;
    const int pressedAt = PressDuringScan(w->SpeedButton1, w->StringGrid, 3, [&] {
        const int s = w->StringGrid->Tag;
        greenWhileRead =
            PixelsIn(w->StringGrid, TCCSmo::GroupCol(s), TCCSmo::RowOf(s), kScanGreen) > 0;
        w->Close();
        Application->ProcessMessages();
        stayedOpen = CCSmo == w && !w->Releasing();
    });
    ASSERT_TRUE(stayedOpen);
    ASSERT_GE(pressedAt, 3);
    ASSERT_LT(pressedAt, 32);
    EXPECT_TRUE(greenWhileRead);
    EXPECT_FALSE(w->Scanning);
    EXPECT_FALSE(w->SpeedButton1->Down());
    // The spindle being read when the press came is finished, no other.
    for (int s = 1; s <= 32; ++s)
        EXPECT_EQ(RowOf(w, s)[2], s <= pressedAt ? "OK" : "") << s;
    Application->ProcessMessages();
    EXPECT_EQ(PixelsIn(w->StringGrid, 0, TCCSmo::RowOf(pressedAt), kScanGreen), 0);

    // Once the scan is over the window closes.
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CCSmo, nullptr);
}

// The window in the real main window: "All close" and the menu.
class ConnectedSpindlesInMain : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f : {"Message.gls", "Language.gls", "ErrorCode.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        MainDispatcher().Clear();
        RegisterMaintenanceWindows();
        main_ = new TMain(nullptr);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        MainDispatcher().Clear();
        emulator_.Stop();
    }
    ndtest::ProgramFolder folder_{1};
    emu::Emulator emulator_;
    GTestSeam seam_;
    TMain* main_ = nullptr;
};

TEST_F(ConnectedSpindlesInMain, AllCloseLeavesTheWindowWhileItScans) {
    main_->RunCommand(cmd::MonitorConnectedSpindle);
    ASSERT_NE(CCSmo, nullptr);
    TCCSmo* w = CCSmo;
    bool stayedOpen = false;
    PressDuringScan(w->SpeedButton1, w->StringGrid, 2, [&] {
        main_->RunCommand(cmd::ViewAllClose);
        Application->ProcessMessages();
        stayedOpen = CCSmo == w && !w->Releasing();
    });
    ASSERT_TRUE(stayedOpen);
    main_->RunCommand(cmd::ViewAllClose);
    Application->ProcessMessages();
    EXPECT_EQ(CCSmo, nullptr);
}

} // namespace
