// Form description of the main window: menu bar, tool bar, status bar,
// image list, program editor list and the two timers.
#include "core/shell/Commands.h"
#include "core/shell/ZTQMasterMain.h"

namespace {

// One menu item per row; the rows are added in table order.
struct MenuRow {
    const char* name;   // component name
    // FindMenuItem runs while the items are still being created, so a parent must come earlier in
    // kMenu than its children.
    const char* parent; // name of the parent item; null: the bar
    const char* caption;
    // The command number, stored in the item's Tag; cmd::IsMenuTitle on it decides whether the
    // item gets a click handler.
    int tag;
    // Only the Collect row sets 1; every other item keeps 0.
    int helpContext = 0;
    // Only the I/V amp row is hidden.
    bool visible = true;
};

// The menu bar in menu order. The name of an item follows its number: 6011
// (cmd::Collect) is "MainMenu6_1_1"; the Debug menu is "MainMenu_Debug".
const MenuRow kMenu[] = {
    {"MainMenu1", nullptr, "File", cmd::File},
    {"MainMenu1_1", "MainMenu1", "File manager", cmd::FileManager},
    {"MainMenu1_2", "MainMenu1", "Exit", cmd::Exit},
    {"MainMenu2", nullptr, "Monitor", cmd::Monitor},
    {"MainMenu2_1", "MainMenu2", "Numerical", cmd::MonitorNumerical},
    {"MainMenu2_2", "MainMenu2", "Wave", cmd::MonitorWave},
    {"MainMenu2_3", "MainMenu2", "Sensor", cmd::MonitorSensor},
    {"MainMenu2_4", "MainMenu2", "I/O", cmd::MonitorIo},
    {"MainMenu2_5", "MainMenu2", "Index", cmd::MonitorIndex},
    {"MainMenu2_6", "MainMenu2", "MR-J3A I/O", cmd::MonitorMrj3aIo},
    {"MainMenu2_7", "MainMenu2", "Serial", cmd::MonitorSerial},
    {"MainMenu2_8", "MainMenu2", "Connected spindle", cmd::MonitorConnectedSpindle},
    {"MainMenu2_9", "MainMenu2", "Anybus", cmd::MonitorAnybus},
    {"MainMenu10", nullptr, "Viewer", cmd::Viewer},
    {"MainMenu10_1", "MainMenu10", "Numerical", cmd::ViewerNumerical},
    {"MainMenu10_2", "MainMenu10", "Wave", cmd::ViewerWave},
    {"MainMenu3", nullptr, "Program", cmd::Program},
    {"MainMenu3_1", "MainMenu3", "Editor", cmd::ProgramEditor},
    {"MainMenu3_2", "MainMenu3", "Execute", cmd::ProgramExecute},
    {"MainMenu3_3", "MainMenu3", "Table", cmd::ProgramTable},
    {"MainMenu3_4", "MainMenu3", "Judge", cmd::ProgramJudge},
    {"MainMenu3_5", "MainMenu3", "Zone", cmd::ProgramZone},
    {"MainMenu3_6", "MainMenu3", "Wizard", cmd::ProgramWizard},
    {"MainMenu3_7", "MainMenu3", "Execute multi", cmd::ProgramExecuteMulti},
    {"MainMenu4", nullptr, "Manual", cmd::Manual},
    {"MainMenu4_1", "MainMenu4", "I/O", cmd::ManualIo},
    {"MainMenu4_2", "MainMenu4", "Motor", cmd::ManualMotor},
    {"MainMenu4_3", "MainMenu4", "Error reset", cmd::ManualErrorReset},
    {"MainMenu4_4", "MainMenu4", "Battery reset", cmd::ManualBatteryReset},
    {"MainMenu5", nullptr, "Maintenance", cmd::Maintenance},
    {"MainMenu5_1", "MainMenu5", "Maintenance information", cmd::MaintenanceInformation},
    {"MainMenu5_2", "MainMenu5", "Proofreading of I/V amp.", cmd::MaintenanceAmpProofreading, 0,
     false},
    {"MainMenu5_3", "MainMenu5", "Backup", cmd::MaintenanceBackup},
    {"MainMenu5_4", "MainMenu5", "Alarm history", cmd::MaintenanceAlarmHistory},
    {"MainMenu5_5", "MainMenu5", "MR-J3A alarm history", cmd::MaintenanceMrj3aAlarmHistory},
    {"MainMenu5_6", "MainMenu5", "MR-J3A torque", cmd::MaintenanceMrj3aTorque},
    {"MainMenu5_7", "MainMenu5", "Operation history", cmd::MaintenanceOperationHistory},
    {"MainMenu5_8", "MainMenu5", "Origin sensor monitor", cmd::MaintenanceOriginSensor},
    {"MainMenu6", nullptr, "Setting", cmd::Setting},
    {"MainMenu6_1", "MainMenu6", "Data collect", cmd::SettingDataCollect},
    {"MainMenu6_1_1", "MainMenu6_1", "Collect", cmd::Collect, 1},
    {"MainMenu6_1_2", "MainMenu6_1", "Communication", cmd::CollectCommunication},
    {"MainMenu6_1_3", "MainMenu6_1", "Filter", cmd::CollectFilter},
    {"MainMenu6_1_4", "MainMenu6_1", "Folder", cmd::CollectFolder},
    {"MainMenu6_1_5", "MainMenu6_1", "Forgetting", cmd::CollectForgetting},
    {"MainMenu6_1_6", "MainMenu6_1", "CSV save", cmd::CollectCsvSave},
    {"MainMenu6_2", "MainMenu6", "Date", cmd::SettingDate},
    {"MainMenu6_2_1", "MainMenu6_2", "Watch", cmd::DateWatch},
    {"MainMenu6_2_2", "MainMenu6_2", "Format", cmd::DateFormat},
    {"MainMenu6_3", "MainMenu6", "Port", cmd::SettingPort},
    {"MainMenu6_4", "MainMenu6", "User level", cmd::SettingUserLevel},
    {"MainMenu6_5", "MainMenu6", "Tool", cmd::SettingTool},
    {"MainMenu6_6", "MainMenu6", "JOG spped", cmd::SettingJogSpeed},
    {"MainMenu6_7", "MainMenu6", "AnyBus", cmd::SettingAnyBus},
    {"MainMenu6_8", "MainMenu6", "Home", cmd::SettingHome},
    {"MainMenu6_9", "MainMenu6", "Stroke range", cmd::SettingStrokeRange},
    {"MainMenu6_10", "MainMenu6", "Others", cmd::SettingOthers},
    {"MainMenu7", nullptr, "View", cmd::View},
    {"MainMenu7_1", "MainMenu7", "Toolbar custumise", cmd::ViewToolbarCustomise},
    {"MainMenu7_2", "MainMenu7", "All icon", cmd::ViewAllIcon},
    {"MainMenu7_3", "MainMenu7", "All close", cmd::ViewAllClose},
    {"MainMenu7_4", "MainMenu7", "Toolbar", cmd::ViewToolbar},
    {"MainMenu7_5", "MainMenu7", "Statusbar", cmd::ViewStatusbar},
    {"MainMenu7_6", "MainMenu7", "Start display", cmd::ViewStartDisplay},
    {"MainMenu_Debug", nullptr, "Debug", cmd::Debug},
    {"MainMenu8_1", "MainMenu_Debug", "Memory control", cmd::DebugMemoryControl},
    {"MainMenu8_2", "MainMenu_Debug", "EEPROM map", cmd::DebugEepromMap},
    {"MainMenu8_3", "MainMenu_Debug", "Simple execute", cmd::DebugSimpleExecute},
    {"MainMenu8_4", "MainMenu_Debug", "Communication test", cmd::DebugCommunicationTest},
    {"MainMenu8_5", "MainMenu_Debug", "Rotary switch test", cmd::DebugRotarySwitchTest},
    {"MainMenu8_6", "MainMenu_Debug", "Angle/LED", cmd::DebugAngleLed},
    {"MainMenu8_7", "MainMenu_Debug", "Stroke monitor", cmd::DebugStrokeMonitor},
    {"MainMenu8_8", "MainMenu_Debug", "Transmission rate", cmd::DebugTransmissionRate},
    {"MainMenu8_9", "MainMenu_Debug", "MR-J3A test", cmd::DebugMrj3aTest},
    {"MainMenu8_10", "MainMenu_Debug", "MR-J3A Pulse reset", cmd::DebugMrj3aPulseReset},
    {"MainMenu8_11", "MainMenu_Debug", "Quadratic function", cmd::DebugQuadraticFunction},
    {"MainMenu8_12", "MainMenu_Debug", "Program clear", cmd::DebugProgramClear},
    {"MainMenu9", nullptr, "Help", cmd::Help},
    {"MainMenu9_1", "MainMenu9", "Help", cmd::HelpHelp},
};

// Status bar panel widths; the last one takes the rest.
const int kPanelWidths[TMain::kStatusPanels] = {120, 40, 110, 100, 100, 220, 60, 200};

} // namespace

// Builds the MDI main window. The image list comes first because the menu and tool bar take it,
// and Loaded runs after all components and handlers exist.
void BuildMain(TMain* f) {
    f->SetName("Main");
    f->SetCaption(TMain::kCaption);
    f->SetFormStyle(fsMDIForm);
    f->SetBounds(0, 0, 1024, 738);

    f->ImageList = new TImageList(f);
    f->ImageList->SetName("ImageList");
    // Icons are 24 by 24; the tool bar's buttons are sized around them.
    f->ImageList->SetWidth(24);
    f->ImageList->SetHeight(24);

    f->MainMenu = new TMainMenu(f);
    f->MainMenu->SetName("MainMenu");
    f->MainMenu->SetImages(f->ImageList);
    // Each row makes a new TMenuItem owned by the form, named, captioned and tagged, then hung
    // under its parent.
    for (const MenuRow& row : kMenu) {
        auto* item = new TMenuItem(f);
        item->SetName(row.name);
        item->SetCaption(row.caption);
        item->Tag = row.tag;
        item->HelpContext = row.helpContext;
        item->SetVisible(row.visible);
        // A null parent puts the item on the bar itself; otherwise the parent is found by
        // component name.
        TMenuItem* parent = row.parent ? f->FindMenuItem(row.parent) : f->MainMenu->Items();
        parent->Add(item);
        // Title items get no handler. Every other item shares MenuItemClick, and the Tag set above
        // is what differs between them.
        if (!cmd::IsMenuTitle(row.tag))
            item->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
    }
    // These four members are found by name after the loop, so renaming a row in kMenu needs the
    // same change here.
    f->MainMenu_Debug = f->FindMenuItem("MainMenu_Debug");
    f->MainMenu6_1_1 = f->FindMenuItem("MainMenu6_1_1");
    f->MainMenu7_4 = f->FindMenuItem("MainMenu7_4");
    f->MainMenu7_5 = f->FindMenuItem("MainMenu7_5");
    // The Toolbar and Statusbar items start checked, as both bars are created below with nothing
    // hiding them.
    f->MainMenu7_4->SetChecked(true);
    f->MainMenu7_5->SetChecked(true);
    // SetMenu comes after the tree is complete and the lookups are done.
    f->SetMenu(f->MainMenu);

    // Created empty; no items are added here.
    f->PopupMenu = new TPopupMenu(f);
    f->PopupMenu->SetName("PopupMenu");

    f->ToolBar = new TToolBar(f);
    f->ToolBar->SetName("ToolBar");
    // Both bars get the form as parent so they show in it. Alignment puts the tool bar at the top
    // and the status bar at the bottom, leaving the client area between them.
    f->ToolBar->SetParent(f);
    f->ToolBar->SetAlign(alTop);
    f->ToolBar->SetImages(f->ImageList);
    f->ToolBar->SetShowCaptions(true);
    // Buttons of 72 by 46 hold a 24-pixel image with its caption; the bar is 50 high to fit them.
    f->ToolBar->SetButtonSize(72, 46);
    f->ToolBar->SetHeight(50);

    f->StatusBar = new TStatusBar(f);
    f->StatusBar->SetName("StatusBar");
    f->StatusBar->SetParent(f);
    f->StatusBar->SetAlign(alBottom);
    f->StatusBar->SetHeight(22);
    // Panels are added in kPanelWidths order, TMain::kStatusPanels of them.
    for (int w : kPanelWidths)
        f->StatusBar->AddPanel()->SetWidth(w);

    f->Timer1 = new TTimer(f);
    f->Timer1->SetName("Timer1");
    // Timer1 fires every 10 seconds from the start.
    f->Timer1->SetInterval(10000);
    f->Timer1->SetEnabled(true);
    f->Timer1->OnTimer = [f](TObject* s) { f->Timer1Timer(s); };
    f->Timer2 = new TTimer(f);
    f->Timer2->SetName("Timer2");
    f->Timer2->SetInterval(400);
    // Timer2 would fire every 400 ms, but it starts off and runs only once something enables it.
    f->Timer2->SetEnabled(false);
    f->Timer2->OnTimer = [f](TObject* s) { f->Timer2Timer(s); };

    // All five form events route to the TMain methods of the same names.
    f->OnCreate = [f](TObject* s) { f->FormCreate(s); };
    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->Loaded();
}
