// Form description of the tool bar customisation window.
#include "core/shell/ZTQMasterCCust.h"

void BuildCCust(TCCust* f) {
    f->SetName("CCust");
    f->SetCaption("Toolbar custumise");
    // This form is an MDI child and builds its controls with new plus explicit SetName, SetParent
    // and SetBounds instead of MakeControl.
    f->SetFormStyle(fsMDIChild);
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, 470, 440);

    f->GroupBox1 = new TGroupBox(f);
    f->GroupBox1->SetName("GroupBox1");
    f->GroupBox1->SetParent(f);
    f->GroupBox1->SetCaption("MainMenu");
    f->GroupBox1->SetBounds(8, 8, 180, 340);

    f->Lst = new TComboBox(f);
    f->Lst->SetName("Lst");
    f->Lst->SetParent(f->GroupBox1);
    f->Lst->SetStyle(csDropDownList);
    f->Lst->SetDropDownCount(12);
    f->Lst->SetBounds(8, 20, 164, 24);
    f->Lst->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    f->ListView1 = new TListView(f);
    f->ListView1->SetName("ListView1");
    f->ListView1->SetParent(f->GroupBox1);
    f->ListView1->SetViewStyle(vsReport);
    // Only ListView1 is read-only; ListView2 allows in-place editing, which goes through
    // ListViewEditing and its allow flag.
    f->ListView1->SetReadOnly(true);
    f->ListView1->SetRowSelect(true);
    f->ListView1->SetHideSelection(false);
    f->ListView1->SetBounds(8, 50, 164, 280);
    f->ListView1->Columns()->Add()->SetCaption("Menu name");
    // The single column is 140 px wide, inside the 164 px list.
    f->ListView1->Columns()->Items(0)->SetWidth(140);
    // Both lists share ListViewSelectItem, which gets the sending list and the item together with
    // its selected state.
    f->ListView1->OnSelectItem = [f](TObject* s, TListItem* i, bool on) {
        f->ListViewSelectItem(s, i, on);
    };

    f->GroupBox2 = new TGroupBox(f);
    f->GroupBox2->SetName("GroupBox2");
    f->GroupBox2->SetParent(f);
    f->GroupBox2->SetCaption("ToolBar");
    f->GroupBox2->SetBounds(282, 8, 180, 340);

    f->ListView2 = new TListView(f);
    f->ListView2->SetName("ListView2");
    f->ListView2->SetParent(f->GroupBox2);
    f->ListView2->SetViewStyle(vsReport);
    f->ListView2->SetRowSelect(true);
    f->ListView2->SetHideSelection(false);
    f->ListView2->SetBounds(8, 20, 164, 310);
    f->ListView2->Columns()->Add()->SetCaption("Button name");
    f->ListView2->Columns()->Items(0)->SetWidth(140);
    f->ListView2->OnSelectItem = [f](TObject* s, TListItem* i, bool on) {
        f->ListViewSelectItem(s, i, on);
    };
    f->ListView2->OnEditing = [f](TObject* s, TListItem* i, bool& allow) {
        f->ListViewEditing(s, i, allow);
    };

    struct ButtonPlace {
        // A pointer to member lets one loop store each new button into its own BitBtn field by
        // writing f->*member.
        TBitBtn* TCCust::*member;
        const char* name;
        const char* caption;
        int top;
        bool enabled;
    };
    // The tops step 34 px from 30, so Down sits at 234. Only Clear and Separator start enabled.
    const ButtonPlace buttons[] = {
        {&TCCust::BitBtn1, "BitBtn1", "Add -->", 30, false},
        {&TCCust::BitBtn2, "BitBtn2", "Delete", 64, false},
        {&TCCust::BitBtn3, "BitBtn3", "Clear", 98, true},
        {&TCCust::BitBtn4, "BitBtn4", "Separator", 132, true},
        {&TCCust::BitBtn5, "BitBtn5", "Rename", 166, false},
        {&TCCust::BitBtn6, "BitBtn6", "Up", 200, false},
        {&TCCust::BitBtn7, "BitBtn7", "Down", 234, false},
    };
    for (const ButtonPlace& b : buttons) {
        TBitBtn* btn = new TBitBtn(f);
        f->*b.member = btn;
        btn->SetName(b.name);
        btn->SetParent(f);
        btn->SetCaption(b.caption);
        // Left 196 places the buttons between GroupBox1 (which ends at 188) and GroupBox2 (which
        // starts at 282); at 80 px wide they end at 276.
        btn->SetBounds(196, b.top, 80, 28);
        btn->SetEnabled(b.enabled);
        // No Tag is set for any button on this form; all nine share BitBtnClick.
        btn->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    }

    f->BitBtn8 = new TBitBtn(f);
    f->BitBtn8->SetName("BitBtn8");
    f->BitBtn8->SetParent(f);
    f->BitBtn8->SetCaption("OK");
    // OK and Cancel sit at top 356, below both group boxes, which end at 8 + 340 = 348.
    f->BitBtn8->SetBounds(290, 356, 80, 30);
    f->BitBtn8->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn9 = new TBitBtn(f);
    f->BitBtn9->SetName("BitBtn9");
    f->BitBtn9->SetParent(f);
    f->BitBtn9->SetCaption("Cancel");
    f->BitBtn9->SetBounds(378, 356, 80, 30);
    f->BitBtn9->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
