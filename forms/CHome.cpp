// Form description of the home window.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCHome.h"

#include <string>

void BuildCHome(TCHome* f) {
    f->SetName("CHome");
    f->SetCaption("Home");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(330);
    f->SetClientHeight(230);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    // The drop-down-list style keeps the selection to the listed entries, and 12 of them show at
    // once.
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 90, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 42, 314, 56);
    f->GroupBox1->SetCaption("Sys home");
    f->Label2 = MakeControl<TLabel>(f, f->GroupBox1, "Label2", 10, 26, 70, 16);
    f->Label2->SetCaption("Value:");
    // The value edit is read-only, so typing cannot change it. Its clicks and key presses go to
    // EditClick and EditKeyPress, which see Tag 0.
    f->Sys = MakeControl<TEdit>(f, f->GroupBox1, "Sys", 120, 22, 100, 24);
    f->Sys->SetReadOnly(true);
    f->Sys->SetAlignment(taRightJustify);
    f->Sys->Tag = 0;
    f->Sys->OnClick = [f](TObject* s) { f->EditClick(s); };
    f->Sys->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    f->Label3 = MakeControl<TLabel>(f, f->GroupBox1, "Label3", 228, 26, 30, 16);
    f->Label3->SetCaption("mm");

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 106, 314, 86);
    f->GroupBox2->SetCaption("User home");
    f->Label4 = MakeControl<TLabel>(f, f->GroupBox2, "Label4", 10, 26, 80, 16);
    f->Label4->SetCaption("Table No.:");
    // This list has the same style and the same 12-row drop-down as the SP list above.
    f->Pn = MakeControl<TComboBox>(f, f->GroupBox2, "Pn", 120, 22, 80, 24);
    f->Pn->SetStyle(csDropDownList);
    f->Pn->SetDropDownCount(12);
    f->Label5 = MakeControl<TLabel>(f, f->GroupBox2, "Label5", 10, 56, 70, 16);
    f->Label5->SetCaption("Value:");
    // The user value is a sunken display panel, not an edit, so it takes no input.
    f->Usr = MakeControl<TPanel>(f, f->GroupBox2, "Usr", 120, 52, 100, 24);
    f->Usr->SetBevelOuter(bvLowered);
    f->Usr->SetAlignment(taRightJustify);
    f->Usr->SetCaption("");
    f->Label6 = MakeControl<TLabel>(f, f->GroupBox2, "Label6", 228, 56, 30, 16);
    f->Label6->SetCaption("mm");

    // Each button's index gives its name, caption and Tag, so Close is BitBtn3 with Tag 2.
    const char* buttons[3] = {"Transmit", "Receive", "Close"};
    TBitBtn** slots[3] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        // Buttons are 100 wide at lefts 8 + i × 106, which is 8, 114 and 220. The last one ends at
        // 320, inside the 330 client width.
        auto* b = MakeControl<TBitBtn>(f, f, name.c_str(), 8 + i * 106, 198, 100, 27);
        b->SetCaption(buttons[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
