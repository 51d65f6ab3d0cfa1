// The command numbers of the main window: the tag of every menu item and tool
// button. The main window's menu table, its own commands and every folder's
// window registration name them from here. A tool bar file stores the number,
// so a number never changes once it has shipped.
#pragma once

namespace cmd {

// File
constexpr int File = 1000;
constexpr int FileManager = 1010;
constexpr int Exit = 1020;
// Monitor
constexpr int Monitor = 2000;
constexpr int MonitorNumerical = 2010;
constexpr int MonitorWave = 2020;
constexpr int MonitorSensor = 2030;
constexpr int MonitorIo = 2040;
constexpr int MonitorIndex = 2050;
constexpr int MonitorMrj3aIo = 2060;
constexpr int MonitorSerial = 2070;
constexpr int MonitorConnectedSpindle = 2080;
constexpr int MonitorAnybus = 2090;
// Viewer
constexpr int Viewer = 10000;
constexpr int ViewerNumerical = 10010;
constexpr int ViewerWave = 10020;
// Program
constexpr int Program = 3000;
constexpr int ProgramEditor = 3010;
constexpr int ProgramExecute = 3020;
constexpr int ProgramTable = 3030;
constexpr int ProgramJudge = 3040;
constexpr int ProgramZone = 3050;
constexpr int ProgramWizard = 3060;
constexpr int ProgramExecuteMulti = 3070;
// An item of the program editor list that ProgramEditor pops up.
constexpr int ProgramEditorItem = 30100;
// Manual
constexpr int Manual = 4000;
constexpr int ManualIo = 4010;
constexpr int ManualMotor = 4020;
constexpr int ManualErrorReset = 4030;
constexpr int ManualBatteryReset = 4040;
// Maintenance
constexpr int Maintenance = 5000;
constexpr int MaintenanceInformation = 5010;
constexpr int MaintenanceAmpProofreading = 5020;
constexpr int MaintenanceBackup = 5030;
constexpr int MaintenanceAlarmHistory = 5040;
constexpr int MaintenanceMrj3aAlarmHistory = 5050;
constexpr int MaintenanceMrj3aTorque = 5060;
constexpr int MaintenanceOperationHistory = 5070;
constexpr int MaintenanceOriginSensor = 5080;
// Setting
constexpr int Setting = 6000;
constexpr int SettingDataCollect = 6010; // sub-menu
constexpr int Collect = 6011;
constexpr int CollectCommunication = 6012;
constexpr int CollectFilter = 6013;
constexpr int CollectFolder = 6014;
constexpr int CollectForgetting = 6015;
constexpr int CollectCsvSave = 6016;
constexpr int SettingDate = 6020; // sub-menu
constexpr int DateWatch = 6021;
constexpr int DateFormat = 6022;
constexpr int SettingPort = 6030;
constexpr int SettingUserLevel = 6040;
constexpr int SettingTool = 6050;
constexpr int SettingJogSpeed = 6060;
constexpr int SettingAnyBus = 6070;
constexpr int SettingHome = 6080;
constexpr int SettingStrokeRange = 6090;
constexpr int SettingOthers = 6100;
// View
constexpr int View = 7000;
constexpr int ViewToolbarCustomise = 7010;
constexpr int ViewAllIcon = 7020;
constexpr int ViewAllClose = 7030;
constexpr int ViewToolbar = 7040;
constexpr int ViewStatusbar = 7050;
constexpr int ViewStartDisplay = 7060;
// Debug
constexpr int Debug = 8000;
constexpr int DebugMemoryControl = 8010;
constexpr int DebugEepromMap = 8020;
constexpr int DebugSimpleExecute = 8030;
constexpr int DebugCommunicationTest = 8040;
constexpr int DebugRotarySwitchTest = 8050;
constexpr int DebugAngleLed = 8060;
constexpr int DebugStrokeMonitor = 8070;
constexpr int DebugTransmissionRate = 8080;
constexpr int DebugMrj3aTest = 8090;
constexpr int DebugMrj3aPulseReset = 8100;
constexpr int DebugQuadraticFunction = 8110;
constexpr int DebugProgramClear = 8120;
// Help
constexpr int Help = 9000;
constexpr int HelpHelp = 9010;

// True for the tag of a menu title or sub-menu (no command of its own).
constexpr bool IsMenuTitle(int tag) {
    return tag % 1000 == 0 || tag == SettingDataCollect || tag == SettingDate;
}

} // namespace cmd
