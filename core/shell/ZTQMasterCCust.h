// The tool bar customisation window: picks main-menu commands for the tool
// bar, orders and renames them, adds separators, and writes "ToolBar.gls".
// The running tool bar does not change; the next start builds it from the
// file.
#pragma once

#include "core/shell/ToolbarLayout.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UI.h"

class TCCust : public TForm {
public:
    // The window library's standard constructor: no menu, an empty tool bar.
    explicit TCCust(TComponent* Owner);
    // The main window's: its menu and a snapshot of its current tool bar.
    TCCust(TComponent* Owner, TMainMenu* menu, const ToolbarLayout* current);

    TGroupBox* GroupBox1 = nullptr;
    TComboBox* Lst = nullptr;
    TListView* ListView1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TListView* ListView2 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Add -->
    TBitBtn* BitBtn2 = nullptr; // Delete
    TBitBtn* BitBtn3 = nullptr; // Clear
    TBitBtn* BitBtn4 = nullptr; // Separator
    TBitBtn* BitBtn5 = nullptr; // Rename
    TBitBtn* BitBtn6 = nullptr; // Up
    TBitBtn* BitBtn7 = nullptr; // Down
    TBitBtn* BitBtn8 = nullptr; // OK
    TBitBtn* BitBtn9 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void ListViewSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void ListViewEditing(TObject* Sender, TListItem* Item, bool& AllowEdit);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void FormKeyPress(TObject* Sender, char& Key);

    // The layout that the list of tool bar buttons describes now.
    void BuildLayout(ToolbarLayout* layout);

    TMainMenu* MainMenu = nullptr;
    ToolbarLayout Current{};

private:
    void UpdateToolbarButtons();
    void AppendAndSelect(const ToolbarEntry& entry);
    void ExchangeWith(int offset);
};

// Set by the dispatcher.
extern FormRef<TCCust> CCust;

// The form description (forms/CCust.cpp).
void BuildCCust(TCCust* f);
