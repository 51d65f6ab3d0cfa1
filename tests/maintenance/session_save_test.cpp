// The desktop session's save of the maintenance windows: each writes what
// its close writes (its place, its choices, its other settings files) and
// stays open as it was, asking nothing and sending nothing.
#include "core/shell/Commands.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "maintenance/ZTQMasterCAlar.h"
#include "maintenance/ZTQMasterCBack.h"
#include "maintenance/ZTQMasterCBackL.h"
#include "maintenance/ZTQMasterCBackV.h"
#include "maintenance/ZTQMasterCMainC2.h"
#include "platform/Convert.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/SessionSaveFixture.h"

#include <memory>

namespace {

class MaintenanceSessionSave : public ndtest::SessionSaveTest {
protected:
    void Register() override { RegisterMaintenanceWindows(); }
};

TEST_F(MaintenanceSessionSave, TheWindowsWriteTheirPlacesAndChoicesAndStayOpen) {
    CheckSessionSave({
        {"backup", cmd::MaintenanceBackup, "CBack", false, "ReceiveSpindleIndex",
         [](TForm* f) { dynamic_cast<TCBack*>(f)->RSNo->SetItemIndex(4); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCBack*>(f)->RSNo->ItemIndex()); }, "4"},
        {"memory control",
         cmd::DebugMemoryControl,
         "AMemory",
         true,
         "Adr",
         [](TForm* f) { dynamic_cast<TAMemory*>(f)->Adr->SetText("D000123"); },
         [](TForm* f) { return dynamic_cast<TAMemory*>(f)->Adr->Text(); },
         "D000123",
         {"MemoryControlAddress.gls"}},
        {"alarm history", cmd::MaintenanceAlarmHistory, "CAlar", true, "ListViewColumnWidth2",
         [](TForm* f) { dynamic_cast<TCAlar*>(f)->ListView->Columns()->Items(2)->SetWidth(217); },
         [](TForm* f) {
             return IntToStr(dynamic_cast<TCAlar*>(f)->ListView->Columns()->Items(2)->Width());
         },
         "217"},
    });
}

// Every window the dispatcher opens, the modal amplifier calibration
// included, with the main window's own two (tool bar customisation, start
// display); the counts only tell that the loop found them.
TEST_F(MaintenanceSessionSave, EveryWindowsSaveWritesWhatItsCloseWrites) {
    EXPECT_GE(CheckEveryWindow(), 25);
    EXPECT_GE(windowsThatKeepSettings_, 25);
}

// The lists and views that the backup window opens and the calibration's
// preset dialog.
TEST_F(MaintenanceSessionSave, TheOpenedWindowsSaveWhatTheirCloseWrites) {
    TStringList lines;
    lines.Add("\"Parameters\",3");
    CheckOpenedWindow(new TCBackL(lines, main_), "TCBackL");
    auto image = std::make_unique<BackupImage>();
    CheckOpenedWindow(new TCBackV(*image, main_), "TCBackV");
    CheckOpenedWindow(new TCMainC2(0, main_), "TCMainC2");
    EXPECT_EQ(windowsThatKeepSettings_, 3);
}

} // namespace
