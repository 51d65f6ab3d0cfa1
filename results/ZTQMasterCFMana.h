// The file manager: lists the files of one kind (collected waves and results
// in the data folder; program, backup, zone, table and tool files beside the
// executable) with their size, date and the user's memo, and renames, hides,
// shows and deletes them together with their companion files. It also opens
// the automatic deletion settings and the memo list optimisation.
#pragma once

#include "core/store/DBaseMaintenance.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "results/ManagedFiles.h"

#include <array>
#include <string>
#include <vector>

class TPanel;
class TLabel;
class TComboBox;
class TStatusBar;
class TBitBtn;

// The sort direction of each of the four columns (0 ascending, 100
// descending), kept for the whole run so that a window opened again sorts as
// the last one did. All 100 at start.
extern std::array<int, 4> FileManagerSortDirections;

class TCFMana : public TForm {
public:
    static constexpr int kDesignWidth = 780;
    static constexpr int kDesignHeight = 460;
    static constexpr int kColumns = 4; // Name, Size, Date, Memo
    // Sub-item of a row that holds the file's full path (shown in no column).
    static constexpr int kPathSubItem = 3;
    enum Button { kRename, kShow, kHide, kDelete, kMemo, kAutoDelete, kOptimization, kClose };

    explicit TCFMana(TComponent* Owner);

    // Controls (form description in forms/CFMana.cpp).
    TPanel* Panel1 = nullptr; // kind and tool type
    TLabel* Label1 = nullptr; // "File type:"
    TComboBox* Syu = nullptr;
    TLabel* Label2 = nullptr; // "Tool type:"
    TComboBox* Sub = nullptr;
    TListView* ListView = nullptr;
    TPanel* Panel2 = nullptr;          // buttons
    std::array<TBitBtn*, 8> Buttons{}; // BitBtn1 .. BitBtn8, tags 0 .. 7
    TStatusBar* StatusBar1 = nullptr;

    // Handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void SyuChange(TObject* Sender);
    void SubChange(TObject* Sender);
    void ListViewColumnClick(TObject* Sender, TListColumn* Column);
    void ListViewCustomDrawItem(TObject* Sender, TListItem* Item, TCustomDrawState State,
                                bool& DefaultDraw);
    void BitBtnClick(TObject* Sender);

    // The kind bit chosen in Syu; 0 when none is.
    unsigned SelectedKind() const;
    // Lists the files of the chosen kind (and tool type) again.
    void FillList();
    // Sorts the rows by a column in its stored direction, then flips that
    // direction.
    void SortByColumn(int column);
    // A row of a hidden file (drawn red).
    static bool RowIsHidden(const TListItem* item);
    // The full path of a row.
    static std::string RowPath(const TListItem* item);

    // The eleven memo lists, one per kind, in kind order.
    void LoadMemoLists();
    // False, after one file warning naming them, when lists that their files
    // do not already hold could not be written (the files stay as they were).
    bool SaveMemoLists() const;
    // The same without a word: the files that could not be written, one a
    // line (empty when every list is written or held).
    std::string WriteMemoLists() const;
    // The memo list of a kind; null for a bit that names no kind.
    TMemoList* MemoList(unsigned kind);
    // 0 loads, 1 saves the window's layout in "Forms.gin".
    void LoadSaveSettings(int mode);
    // What the close keeps, without a word: the memo lists, then the layout.
    void SaveSettings();

    std::array<TMemoList, kFileKindCount> memoLists;

private:
    void FillToolTypes();
    // The folder of the chosen kind with the chosen tool type.
    std::string ListFolder(unsigned kind) const;
    // Asks the user for a text in the one-line input dialog; false on Cancel.
    bool AskText(std::string& text);
    // The full paths of the selected rows, top to bottom.
    std::vector<std::string> SelectedPaths() const;
    void RenameSelected();
    void ShowOrHideSelected(bool hide);
    void DeleteSelected();
    void EditMemo();
};

// The form description (forms/CFMana.cpp).
void BuildCFMana(TCFMana* f);

extern FormRef<TCFMana> CFMana;
