// Form description of the servo amplifier's alarm history window.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCM3ja.h"
#include "platform/ui/UI.h"

#include <string>

void BuildCM3ja(TCM3ja* f) {
    f->SetName("CM3ja");
    f->SetCaption("MR-J3A alarm history");
    // No border style is set, so the window can be resized, but never below 352 by 129.
    f->SetBounds(0, 0, 360, 250);
    TSizeConstraints limits;
    limits.MinWidth = 352;
    limits.MinHeight = 129;
    f->SetConstraints(limits);

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 0, 360, 20);
    // Alignment claims space in creation order: the status bar takes the bottom, Panel1 the top,
    // Panel2 the bottom above the status bar, and the list view fills what is left.
    f->StatusBar->SetAlign(alBottom);
    f->StatusBar->AddPanel()->SetText("");

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 360, 41);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetCaption("");
    f->Label1 = MakeControl<TLabel>(f, f->Panel1, "Label1", 8, 12, 52, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f->Panel1, "Sp", 62, 8, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    f->Panel2 = MakeControl<TPanel>(f, f, "Panel2", 0, 0, 360, 41);
    f->Panel2->SetAlign(alBottom);
    f->Panel2->SetCaption("");
    const char* buttons[3] = {"Receive", "Clear", "Close"};
    TBitBtn** slots[3] = {&f->BitBtn2, &f->BitBtn3, &f->BitBtn4};
    for (int i = 0; i < 3; ++i) {
        // The buttons are named BitBtn2 to BitBtn4 and carry Tags 1 to 3 for Receive, Clear and
        // Close.
        const std::string name = "BitBtn" + std::to_string(i + 2);
        // Every button starts at left 0; the panel's OnResize handler gives them their real
        // positions.
        auto* b = MakeControl<TBitBtn>(f, f->Panel2, name.c_str(), 0, 7, 84, 27);
        b->SetCaption(buttons[i]);
        b->Tag = i + 1;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }
    // The buttons keep to the bottom right corner.
    f->Panel2->OnResize = [f](TObject*) {
        // With the panel 360 wide, right is 352. Close lands at 268, Clear at 178 and Receive at
        // 88, each 84 wide with 6-pixel gaps between them.
        const int right = f->Panel2->Width() - 8;
        f->BitBtn4->SetLeft(right - 84);
        f->BitBtn3->SetLeft(right - 2 * 84 - 6);
        f->BitBtn2->SetLeft(right - 3 * 84 - 12);
    };

    f->ListView = MakeControl<TListView>(f, f, "ListView", 0, 41, 360, 148);
    f->ListView->SetAlign(alClient);
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetRowSelect(true);
    f->ListView->SetReadOnly(true);
    f->ListView->SetGridLines(true);
    // The three columns total 44 + 70 + 234 = 348 pixels, just under the 352-pixel minimum width.
    kit::AddListColumns(
        f->ListView,
        {{"Code", 44, taCenter}, {"Time", 70, taRightJustify}, {"Message", 234, taLeftJustify}});

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
