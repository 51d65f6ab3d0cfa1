// The windows of core that the main window's dispatcher opens: the tool bar
// customisation and the start display.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterCCust.h"
#include "core/shell/ZTQMasterCStartDisp.h"
#include "core/shell/ZTQMasterMain.h"

#include <cstring>

void RegisterCoreWindows(TMain*) {
    TDispatcher& d = MainDispatcher();
    // The editor gets the main menu and a snapshot of the tool bar as it is
    // when the editor opens.
    d.RegisterWindow(cmd::ViewToolbarCustomise, CCust, [](const OpenContext& c) -> TCCust* {
        ToolbarLayout snapshot;
        std::memset(&snapshot, 0, sizeof snapshot);
        TMainMenu* menu = nullptr;
        if (auto* main = dynamic_cast<TMain*>(c.owner)) {
            main->SnapshotToolBar(&snapshot);
            menu = main->MainMenu;
        }
        return new TCCust(c.owner, menu, &snapshot);
    });
    d.RegisterWindow(cmd::ViewStartDisplay, CStartDisp,
                     [](const OpenContext& c) -> TCStartDisp* { return new TCStartDisp(c.owner); });
}
