// Form description of the main window: menu bar, tool bar, status bar,
// image list, program editor list and the two timers.
#include "core/shell/ZTQMasterMain.h"

namespace {

struct MenuRow {
    const char* name;   // component name
    const char* parent; // name of the parent item; null: the bar
    const char* caption;
    int tag;
    int helpContext = 0;
    bool visible = true;
};

// The menu bar in menu order. The name of an item follows its tag: tag
// 6011 is "MainMenu6_1_1"; the Debug menu is "MainMenu_Debug".
const MenuRow kMenu[] = {
    {"MainMenu1", nullptr, "File", 1000},
    {"MainMenu1_1", "MainMenu1", "File manager", 1010},
    {"MainMenu1_2", "MainMenu1", "Exit", 1020},
    {"MainMenu2", nullptr, "Monitor", 2000},
    {"MainMenu2_1", "MainMenu2", "Numerical", 2010},
    {"MainMenu2_2", "MainMenu2", "Wave", 2020},
    {"MainMenu2_3", "MainMenu2", "Sensor", 2030},
    {"MainMenu2_4", "MainMenu2", "I/O", 2040},
    {"MainMenu2_5", "MainMenu2", "Index", 2050},
    {"MainMenu2_6", "MainMenu2", "MR-J3A I/O", 2060},
    {"MainMenu2_7", "MainMenu2", "Serial", 2070},
    {"MainMenu2_8", "MainMenu2", "Connected spindle", 2080},
    {"MainMenu2_9", "MainMenu2", "Anybus", 2090},
    {"MainMenu10", nullptr, "Viewer", 10000},
    {"MainMenu10_1", "MainMenu10", "Numerical", 10010},
    {"MainMenu10_2", "MainMenu10", "Wave", 10020},
    {"MainMenu3", nullptr, "Program", 3000},
    {"MainMenu3_1", "MainMenu3", "Editor", 3010},
    {"MainMenu3_2", "MainMenu3", "Execute", 3020},
    {"MainMenu3_3", "MainMenu3", "Table", 3030},
    {"MainMenu3_4", "MainMenu3", "Judge", 3040},
    {"MainMenu3_5", "MainMenu3", "Zone", 3050},
    {"MainMenu3_6", "MainMenu3", "Wizard", 3060},
    {"MainMenu3_7", "MainMenu3", "Execute multi", 3070},
    {"MainMenu4", nullptr, "Manual", 4000},
    {"MainMenu4_1", "MainMenu4", "I/O", 4010},
    {"MainMenu4_2", "MainMenu4", "Motor", 4020},
    {"MainMenu4_3", "MainMenu4", "Error reset", 4030},
    {"MainMenu4_4", "MainMenu4", "Battery reset", 4040},
    {"MainMenu5", nullptr, "Maintenance", 5000},
    {"MainMenu5_1", "MainMenu5", "Maintenance information", 5010},
    {"MainMenu5_2", "MainMenu5", "Proofreading of I/V amp.", 5020, 0, false},
    {"MainMenu5_3", "MainMenu5", "Backup", 5030},
    {"MainMenu5_4", "MainMenu5", "Alarm history", 5040},
    {"MainMenu5_5", "MainMenu5", "MR-J3A alarm history", 5050},
    {"MainMenu5_6", "MainMenu5", "MR-J3A torque", 5060},
    {"MainMenu5_7", "MainMenu5", "Operation history", 5070},
    {"MainMenu5_8", "MainMenu5", "Origin sensor monitor", 5080},
    {"MainMenu6", nullptr, "Setting", 6000},
    {"MainMenu6_1", "MainMenu6", "Data collect", 6010},
    {"MainMenu6_1_1", "MainMenu6_1", "Collect", 6011, 1},
    {"MainMenu6_1_2", "MainMenu6_1", "Communication", 6012},
    {"MainMenu6_1_3", "MainMenu6_1", "Filter", 6013},
    {"MainMenu6_1_4", "MainMenu6_1", "Folder", 6014},
    {"MainMenu6_1_5", "MainMenu6_1", "Forgetting", 6015},
    {"MainMenu6_1_6", "MainMenu6_1", "CSV save", 6016},
    {"MainMenu6_2", "MainMenu6", "Date", 6020},
    {"MainMenu6_2_1", "MainMenu6_2", "Watch", 6021},
    {"MainMenu6_2_2", "MainMenu6_2", "Format", 6022},
    {"MainMenu6_3", "MainMenu6", "Port", 6030},
    {"MainMenu6_4", "MainMenu6", "User level", 6040},
    {"MainMenu6_5", "MainMenu6", "Tool", 6050},
    {"MainMenu6_6", "MainMenu6", "JOG spped", 6060},
    {"MainMenu6_7", "MainMenu6", "AnyBus", 6070},
    {"MainMenu6_8", "MainMenu6", "Home", 6080},
    {"MainMenu6_9", "MainMenu6", "Stroke range", 6090},
    {"MainMenu6_10", "MainMenu6", "Others", 6100},
    {"MainMenu7", nullptr, "View", 7000},
    {"MainMenu7_1", "MainMenu7", "Toolbar custumise", 7010},
    {"MainMenu7_2", "MainMenu7", "All icon", 7020},
    {"MainMenu7_3", "MainMenu7", "All close", 7030},
    {"MainMenu7_4", "MainMenu7", "Toolbar", 7040},
    {"MainMenu7_5", "MainMenu7", "Statusbar", 7050},
    {"MainMenu7_6", "MainMenu7", "Start display", 7060},
    {"MainMenu_Debug", nullptr, "Debug", 8000},
    {"MainMenu8_1", "MainMenu_Debug", "Memory control", 8010},
    {"MainMenu8_2", "MainMenu_Debug", "EEPROM map", 8020},
    {"MainMenu8_3", "MainMenu_Debug", "Simple execute", 8030},
    {"MainMenu8_4", "MainMenu_Debug", "Communication test", 8040},
    {"MainMenu8_5", "MainMenu_Debug", "Rotary switch test", 8050},
    {"MainMenu8_6", "MainMenu_Debug", "Angle/LED", 8060},
    {"MainMenu8_7", "MainMenu_Debug", "Stroke monitor", 8070},
    {"MainMenu8_8", "MainMenu_Debug", "Transmission rate", 8080},
    {"MainMenu8_9", "MainMenu_Debug", "MR-J3A test", 8090},
    {"MainMenu8_10", "MainMenu_Debug", "MR-J3A Pulse reset", 8100},
    {"MainMenu8_11", "MainMenu_Debug", "Quadratic function", 8110},
    {"MainMenu8_12", "MainMenu_Debug", "Program clear", 8120},
    {"MainMenu9", nullptr, "Help", 9000},
    {"MainMenu9_1", "MainMenu9", "Help", 9010},
};

// Status bar panel widths; the last one takes the rest.
const int kPanelWidths[TMain::kStatusPanels] = {120, 40, 110, 100, 100, 220, 60, 200};

} // namespace

void BuildMain(TMain* f) {
    f->SetName("Main");
    f->SetCaption(TMain::kCaption);
    f->SetFormStyle(fsMDIForm);
    f->SetBounds(0, 0, 1024, 738);

    f->ImageList = new TImageList(f);
    f->ImageList->SetName("ImageList");
    f->ImageList->SetWidth(24);
    f->ImageList->SetHeight(24);

    f->MainMenu = new TMainMenu(f);
    f->MainMenu->SetName("MainMenu");
    f->MainMenu->SetImages(f->ImageList);
    for (const MenuRow& row : kMenu) {
        auto* item = new TMenuItem(f);
        item->SetName(row.name);
        item->SetCaption(row.caption);
        item->Tag = row.tag;
        item->HelpContext = row.helpContext;
        item->SetVisible(row.visible);
        TMenuItem* parent = row.parent ? f->FindMenuItem(row.parent) : f->MainMenu->Items();
        parent->Add(item);
        if (row.tag % 1000 != 0 && row.tag != 6010 && row.tag != 6020)
            item->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
    }
    f->MainMenu_Debug = f->FindMenuItem("MainMenu_Debug");
    f->MainMenu6_1_1 = f->FindMenuItem("MainMenu6_1_1");
    f->MainMenu7_4 = f->FindMenuItem("MainMenu7_4");
    f->MainMenu7_5 = f->FindMenuItem("MainMenu7_5");
    f->MainMenu7_4->SetChecked(true);
    f->MainMenu7_5->SetChecked(true);
    f->SetMenu(f->MainMenu);

    f->PopupMenu = new TPopupMenu(f);
    f->PopupMenu->SetName("PopupMenu");

    f->ToolBar = new TToolBar(f);
    f->ToolBar->SetName("ToolBar");
    f->ToolBar->SetParent(f);
    f->ToolBar->SetAlign(alTop);
    f->ToolBar->SetImages(f->ImageList);
    f->ToolBar->SetShowCaptions(true);
    f->ToolBar->SetButtonSize(72, 46);
    f->ToolBar->SetHeight(50);

    f->StatusBar = new TStatusBar(f);
    f->StatusBar->SetName("StatusBar");
    f->StatusBar->SetParent(f);
    f->StatusBar->SetAlign(alBottom);
    f->StatusBar->SetHeight(22);
    for (int w : kPanelWidths)
        f->StatusBar->AddPanel()->SetWidth(w);

    f->Timer1 = new TTimer(f);
    f->Timer1->SetName("Timer1");
    f->Timer1->SetInterval(10000);
    f->Timer1->SetEnabled(true);
    f->Timer1->OnTimer = [f](TObject* s) { f->Timer1Timer(s); };
    f->Timer2 = new TTimer(f);
    f->Timer2->SetName("Timer2");
    f->Timer2->SetInterval(400);
    f->Timer2->SetEnabled(false);
    f->Timer2->OnTimer = [f](TObject* s) { f->Timer2Timer(s); };

    f->OnCreate = [f](TObject* s) { f->FormCreate(s); };
    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->Loaded();
}
