/*
 * The tool bar customisation window. The left list shows the icon-bearing leaf commands under the
 * main-menu title chosen in the combo box; the right list is the tool bar being edited. Each
 * right-list row holds one entry in its item fields: caption, command in Data, image index, and
 * style in StateIndex. The window starts from the snapshot in Current. OK turns the rows back into
 * a layout through BuildLayout and writes it with mode 1. The button states follow the right
 * list's selection through UpdateToolbarButtons.
 */
#include "core/shell/ZTQMasterCCust.h"

#include "core/services/Language.h"
#include "core/shell/StartDisplay.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstring>
#include <string>

FormRef<TCCust> CCust;

namespace {

constexpr const char* kSeparatorCaption = "----";
constexpr int kMessageSaved = 31;
constexpr int kMessageToolbarFull = 32;
constexpr int kCustMessageFileError = 9;

// A separator row shows "----" in place of its stored caption. strnlen stops at the field's end,
// so a caption filling all 40 bytes is never read past.
void FillItem(TListItem* item, const ToolbarEntry& e) {
    const bool separator = e.style == kToolbarStyleSeparator;
    item->SetCaption(separator ? kSeparatorCaption
                               : std::string(e.caption, strnlen(e.caption, sizeof e.caption)));
    item->SetData(e.command);
    item->SetImageIndex(e.imageIndex);
    item->SetStateIndex(e.style);
}

// The reverse of FillItem for one row. For a row of the menu list, StateIndex holds the menu
// item's HelpContext, which is copied here as the tool bar style.
ToolbarEntry EntryOf(const TListItem* item) {
    ToolbarEntry e{};
    e.style = item->StateIndex();
    e.imageIndex = item->ImageIndex();
    e.command = static_cast<int32_t>(item->Data());
    SetToolbarCaption(&e, item->Caption());
    return e;
}

// Walks one menu title depth first. An item with Tag 0 is skipped together with its whole
// sub-tree. A sub-menu is descended into. A leaf becomes a row only when it has an icon.
void AddMenuCommands(TListView* list, const TMenuItem* item) {
    if (!item || item->Tag == 0)
        return;
    if (item->Count() > 0) {
        for (int i = 0; i < item->Count(); ++i)
            AddMenuCommands(list, item->Items(i));
        return;
    }
    if (item->ImageIndex() == -1)
        return;
    TListItem* row = list->Items()->Add();
    row->SetCaption(item->Caption());
    row->SetData(item->Tag);
    row->SetImageIndex(item->ImageIndex());
    row->SetStateIndex(item->HelpContext);
}

} // namespace

TCCust::TCCust(TComponent* Owner) : TForm(Owner) {
    BuildCCust(this);
    if (Language)
        Language->TranslateForm(this);
}

// The menu and the tool bar snapshot are in place before the form
// description runs: an MDI child is shown (FormShow) inside it.
TCCust::TCCust(TComponent* Owner, TMainMenu* menu, const ToolbarLayout* current)
    : TForm(Owner), MainMenu(menu) {
    // A snapshot count outside 0 to 99 is clamped, so FormShow and BuildLayout never index past
    // the entries array.
    if (current) {
        Current = *current;
        Current.count = std::clamp(Current.count, 0, kToolbarMaxEntries);
    }
    BuildCCust(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCCust::FormShow(TObject*) {
    RestorePlacement(this, "CCust");

    // Both lists show the icons of the main window's menu.
    if (MainMenu && MainMenu->Images()) {
        ListView1->SetSmallImages(MainMenu->Images());
        ListView2->SetSmallImages(MainMenu->Images());
    }

    Lst->Items()->Clear();
    if (MainMenu) {
        TMenuItem* root = MainMenu->Items();
        for (int i = 0; i < root->Count(); ++i)
            Lst->Items()->Add(Trim(root->Items(i)->Caption()));
    }
    // ComboBoxChange is called directly so that the left list is filled for the first title as
    // soon as the window shows. With no titles the index is -1, and the list stays empty.
    Lst->SetItemIndex(Lst->Items()->Count() > 0 ? 0 : -1);
    ComboBoxChange(Lst);

    ListView2->Items()->BeginUpdate();
    ListView2->Items()->Clear();
    for (int i = 0; i < Current.count && i < kToolbarMaxEntries; ++i)
        FillItem(ListView2->Items()->Add(), Current.entries[i]);
    ListView2->Items()->EndUpdate();
    UpdateToolbarButtons();
}

void TCCust::ComboBoxChange(TObject*) {
    ListView1->Items()->BeginUpdate();
    ListView1->Items()->Clear();
    const int index = Lst->ItemIndex();
    if (MainMenu && index >= 0 && index < MainMenu->Items()->Count())
        AddMenuCommands(ListView1, MainMenu->Items()->Items(index));
    ListView1->Items()->EndUpdate();
    // Add is enabled only while a menu row is selected, so a freshly refilled list starts with it
    // following the current selection.
    BitBtn1->SetEnabled(ListView1->Selected() != nullptr);
}

void TCCust::ListViewSelectItem(TObject* Sender, TListItem*, bool) {
    if (Sender == ListView1)
        BitBtn1->SetEnabled(ListView1->Selected() != nullptr);
    else if (Sender == ListView2)
        UpdateToolbarButtons();
}

void TCCust::UpdateToolbarButtons() {
    TListItem* sel = ListView2->Selected();
    const int last = ListView2->Items()->Count() - 1;
    BitBtn2->SetEnabled(sel != nullptr);
    // Rename is disabled for separators, which matches ListViewEditing refusing in-place edits of
    // a separator row. Up needs a row above the selection, and Down needs a row below it.
    BitBtn5->SetEnabled(sel && sel->StateIndex() != kToolbarStyleSeparator);
    BitBtn6->SetEnabled(sel && sel->Index() > 0);
    BitBtn7->SetEnabled(sel && sel->Index() < last);
}

void TCCust::ListViewEditing(TObject* Sender, TListItem* Item, bool& AllowEdit) {
    if (Sender == ListView2 && Item && Item->StateIndex() == kToolbarStyleSeparator)
        AllowEdit = false;
}

void TCCust::AppendAndSelect(const ToolbarEntry& entry) {
    TListItem* item = ListView2->Items()->Add();
    FillItem(item, entry);
    ListView2->SetSelected(item);
    item->MakeVisible(false);
    UpdateToolbarButtons();
}

void TCCust::ExchangeWith(int offset) {
    TListItem* sel = ListView2->Selected();
    if (!sel)
        return;
    // Rows are swapped by value rather than moved: all four fields are exchanged, and the
    // selection then moves to the other row. For example, Up on row 3 leaves the moved button
    // selected at row 2.
    TListItem* other = ListView2->Items()->Item(sel->Index() + offset);
    if (!other)
        return;
    const std::string caption = sel->Caption();
    const std::intptr_t data = sel->Data();
    const int image = sel->ImageIndex();
    const int state = sel->StateIndex();
    sel->SetCaption(other->Caption());
    sel->SetData(other->Data());
    sel->SetImageIndex(other->ImageIndex());
    sel->SetStateIndex(other->StateIndex());
    other->SetCaption(caption);
    other->SetData(data);
    other->SetImageIndex(image);
    other->SetStateIndex(state);
    ListView2->SetSelected(other);
    other->MakeVisible(false);
    UpdateToolbarButtons();
}

void TCCust::BuildLayout(ToolbarLayout* layout) {
    // BuildLayout zeroes the whole layout first, so the caller's uninitialised local is complete
    // before it is written. Rows past 99 are dropped. Separators get image -1 and an empty caption
    // whatever the row shows, so "----" never reaches the file. Other captions are cut to 39 bytes
    // here.
    std::memset(layout, 0, sizeof(*layout));
    const int n = std::min(ListView2->Items()->Count(), kToolbarMaxEntries);
    for (int i = 0; i < n; ++i) {
        const TListItem* item = ListView2->Items()->Item(i);
        ToolbarEntry& e = layout->entries[i];
        e.style = item->StateIndex();
        const bool separator = e.style == kToolbarStyleSeparator;
        e.imageIndex = separator ? -1 : item->ImageIndex();
        e.command = static_cast<int32_t>(item->Data());
        SetToolbarCaption(&e, separator ? std::string() : item->Caption());
    }
    layout->count = n;
}

void TCCust::BitBtnClick(TObject* Sender) {
    // The 99-entry limit is checked before adding either a command or a separator. At 99 rows both
    // buttons show message 32 and add nothing.
    const bool full = ListView2->Items()->Count() >= kToolbarMaxEntries;
    if (Sender == BitBtn1) {
        TListItem* chosen = ListView1->Selected();
        if (full) {
            if (Msge)
                Msge->ShowWarningMessage(kMessageToolbarFull);
        } else if (chosen) {
            AppendAndSelect(EntryOf(chosen));
            // The whole caption, as the menu shows it; it is cut to the
            // file's 39 characters only when written.
            ListView2->Selected()->SetCaption(chosen->Caption());
        }
    } else if (Sender == BitBtn2) {
        if (TListItem* sel = ListView2->Selected())
            sel->Delete();
        UpdateToolbarButtons();
    } else if (Sender == BitBtn3) {
        ListView2->Items()->Clear();
        UpdateToolbarButtons();
    } else if (Sender == BitBtn4) {
        if (full) {
            if (Msge)
                Msge->ShowWarningMessage(kMessageToolbarFull);
        } else {
            ToolbarEntry e{};
            e.style = kToolbarStyleSeparator;
            e.imageIndex = -1;
            AppendAndSelect(e);
        }
    } else if (Sender == BitBtn5) {
        if (TListItem* sel = ListView2->Selected()) {
            ListView2->SetFocus();
            sel->EditCaption();
        }
    } else if (Sender == BitBtn6) {
        ExchangeWith(-1);
    } else if (Sender == BitBtn7) {
        ExchangeWith(1);
    } else if (Sender == BitBtn8) {
        ToolbarLayout layout;
        BuildLayout(&layout);
        // A failed write returns before Close, so the edited rows stay on screen and OK can be
        // tried again.
        if (!ToolbarLayoutFile(&layout, 1)) {
            // Nothing was saved: say so and keep the window with the user's
            // choice open.
            if (Msge)
                Msge->ShowWarningMessage(kCustMessageFileError);
            return;
        }
        if (Msge)
            Msge->ShowInfoMessage(kMessageSaved);
        Close();
    } else if (Sender == BitBtn9) {
        Close();
    }
}

void TCCust::FormClose(TObject*, TCloseAction& Action) {
    // The window is freed when closed. The dispatcher's FormRef then reads null, and the next
    // command creates a fresh window.
    Action = caFree;
}

void TCCust::FormCloseQuery(TObject*, bool& CanClose) {
    // The placement is saved on every close, whether through OK or Cancel, and the close is never
    // refused.
    SaveSettings();
    CanClose = true;
}

void TCCust::SaveSettings() {
    SavePlacement(this, "CCust");
}

void TCCust::FormKeyPress(TObject*, char&) {}
