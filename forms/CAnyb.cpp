// Form description of the fieldbus settings window.
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCAnyb.h"

#include <string>

namespace {

// Every label is 110 by 16, so captions longer than that width are cut.
TLabel* MakeLabel(TCAnyb* f, TWinControl* parent, const char* name, int left, int top,
                  const char* caption) {
    auto* label = MakeControl<TLabel>(f, parent, name, left, top, 110, 16);
    label->SetCaption(caption);
    return label;
}

// Every group is placed on the form at left 8 with width 428 and height 48; only the vertical
// position varies. Items are added in the order given, so an item's position in the list is its
// index.
TRadioGroup* MakeGroup(TCAnyb* f, const char* name, int top, int columns, const char* caption,
                       std::initializer_list<const char*> items) {
    auto* group = MakeControl<TRadioGroup>(f, f, name, 8, top, 428, 48);
    group->SetCaption(caption);
    group->SetColumns(columns);
    for (const char* item : items)
        group->Items()->Add(item);
    return group;
}

// One row of four octet edits, "<prefix>1" .. "<prefix>4", all Tag 0.
void MakeOctets(TCAnyb* f, const char* prefix, int top) {
    // The four edits start at left 124, 182, 240 and 298, each 50 wide with 8 pixels between, so
    // the row ends at 348, left of the Use check box at 360.
    for (int i = 1; i <= 4; ++i) {
        const std::string name = prefix + std::to_string(i);
        auto* edit =
            MakeControl<TEdit>(f, f->GroupBox1, name.c_str(), 124 + (i - 1) * 58, top, 50, 24);
        // The octets cannot be typed into directly; clicks and key presses go through EditClick
        // and EditKeyPress.
        edit->SetReadOnly(true);
        edit->SetAlignment(taRightJustify);
        edit->Tag = 0;
        edit->OnClick = [f](TObject* s) { f->EditClick(s); };
        edit->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    }
}

// Check boxes start 150 wide; callers inside the group boxes narrow them afterwards.
TCheckBox* MakeCheck(TCAnyb* f, TWinControl* parent, const char* name, int left, int top,
                     const char* caption) {
    auto* box = MakeControl<TCheckBox>(f, parent, name, left, top, 150, 22);
    box->SetCaption(caption);
    return box;
}

} // namespace

// The window cannot be resized (bsSingle, no maximize icon), so the fixed coordinates below are
// final.
void BuildCAnyb(TCAnyb* f) {
    f->SetName("CAnyb");
    f->SetCaption("Anybus");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    // With KeyPreview on, the form sees key presses before the focused control does.
    f->SetKeyPreview(true);
    f->SetClientWidth(444);
    f->SetClientHeight(414);

    f->Label1 = MakeLabel(f, f, "Label1", 12, 14, "SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 124, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    // The group has four columns but only two items, so both items sit on a single row.
    f->Use = MakeGroup(f, "Use", 42, 4, "Type selection", {"Wire", "Anybus"});
    f->Use->OnClick = [f](TObject* s) { f->UseClick(s); };
    // The extension check box is created but starts hidden and disabled.
    f->CheckBox_Anybus = MakeCheck(f, f, "CheckBox_Anybus", 280, 12, "4 times extension");
    f->CheckBox_Anybus->SetVisible(false);
    f->CheckBox_Anybus->SetEnabled(false);

    f->Label2 = MakeLabel(f, f, "Label2", 12, 104, "Device type:");
    f->Mon = MakeControl<TComboBox>(f, f, "Mon", 124, 100, 160, 24);
    f->Mon->SetStyle(csDropDownList);
    for (const char* item :
         {"None", "CC-Link", "DeviceNet", "Profibus DP", "EtherNet/IP", "PROFINET I/O"})
        f->Mon->Items()->Add(item);

    // Sig and ComCheck share top 132; because Sig is hidden, ComCheck is the group the user sees
    // there.
    f->Sig = MakeGroup(f, "Sig", 132, 3, "Stop signal", {"Wire", "AnyBus", "Both"});
    f->Sig->SetVisible(false);
    f->ComCheck = MakeGroup(f, "ComCheck", 132, 2, "Check communication", {"Yes", "No"});

    // The group box runs from 188 to 308, which holds three octet rows at 24, 54 and 84 within it.
    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 188, 428, 120);
    f->GroupBox1->SetCaption("EtherNet/IP");
    f->Label3 = MakeLabel(f, f->GroupBox1, "Label3", 12, 28, "IP Address:");
    MakeOctets(f, "Edit_IP", 24);
    f->Label4 = MakeLabel(f, f->GroupBox1, "Label4", 12, 58, "Sub net mask:");
    MakeOctets(f, "Edit_SM", 54);
    f->Label5 = MakeLabel(f, f->GroupBox1, "Label5", 12, 88, "Gateway:");
    MakeOctets(f, "Edit_GW", 84);
    f->CheckBox_Use_IP = MakeCheck(f, f->GroupBox1, "CheckBox_Use_IP", 360, 26, "Use");
    // Narrowing to 60 makes the box end at 420, inside the 428-wide group; the default 150 would
    // overflow it.
    f->CheckBox_Use_IP->SetWidth(60);

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 316, 428, 58);
    f->GroupBox2->SetCaption("Station name");
    f->Edit_StationName = MakeControl<TEdit>(f, f->GroupBox2, "Edit_StationName", 12, 24, 224, 24);
    // The station name is limited to 16 characters.
    f->Edit_StationName->SetMaxLength(16);
    f->CheckBox_Use_SN = MakeCheck(f, f->GroupBox2, "CheckBox_Use_SN", 360, 26, "Use");
    f->CheckBox_Use_SN->SetWidth(60);

    // The three buttons are bound to the fields in the order given, and all three share
    // BitBtnClick.
    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 382, 138,
                            [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // OnSaveSettings calls SaveSettings.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
