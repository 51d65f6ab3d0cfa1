// "Data select": the wave viewer picks waves out of a collected wave file
// pair (index ".ggi", data ".ggd"). The index entries are listed through
// spindle, program and judgement filters; up to 30 selected rows (also runs
// above or below a row) go to the viewer with a load option (replace,
// additional, reference), or each selected wave is written to a CSV file of
// its own.
#pragma once

#include "core/access/Records.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>
#include <vector>

class TBitBtn;
class TComboBox;
class TLabel;
class TListItem;
class TListView;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TStatusBar;

class TCWaveF : public TForm {
public:
    static constexpr int kMaxWaves = 30; // the caller's buffer
    static constexpr int kColumns = 8;
    // Status bar panels that carry values.
    static constexpr int kPanelFile = 1;
    static constexpr int kPanelRows = 3;
    static constexpr int kPanelNg = 5;

    // fileName: the index file to list (may be empty); waves30: the caller's
    // buffer of kMaxWaves records, filled on OK; firstEntry and option: the
    // entry of the first selected row and the load option, set on OK.
    TCWaveF(const std::string& fileName, WaveRecord* waves30, int* firstEntry, int* option,
            TComponent* Owner);

    // Controls (form description in forms/CWaveF.cpp).
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;
    TLabel* Label2 = nullptr; // "Prg No.:"
    TComboBox* Pr = nullptr;
    TLabel* Label3 = nullptr; // "Judge:"
    TComboBox* Ju = nullptr;
    TLabel* Label4 = nullptr; // "Option:"
    TComboBox* Option = nullptr;
    TListView* ListView = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* MenuItem1 = nullptr; // "Upper side" (tag 1)
    TMenuItem* MenuItem2 = nullptr; // "Lower side" (tag 2)
    TBitBtn* BitBtn1 = nullptr;     // "Open" (tag 0)
    TBitBtn* BitBtn3 = nullptr;     // "CSV" (tag 2)
    TBitBtn* BitBtn4 = nullptr;     // "OK" (tag 3)
    TBitBtn* BitBtn5 = nullptr;     // "Cancel" (tag 4)
    TStatusBar* StatusBar = nullptr;
    TOpenDialog* OpenDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FilterChange(TObject* Sender);
    void ListViewSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void ListViewCustomDrawSubItem(TObject* Sender, TListItem* Item, int SubItem, unsigned State,
                                   bool& DefaultDraw);
    void PopupMenu1Popup(TObject* Sender);
    void MenuItemClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // Reads the whole index file; false (warning 9, table and list as they
    // were) when it cannot be read.
    bool ReadIndex(const std::string& path);
    // Lists the entries that pass the three filters, in file order.
    void FillList();
    // Writes one CSV file per selected row into the folder, in list order;
    // answers the number of files written. A wave that cannot be read gives
    // no file; a file that cannot be written ends the export with the file
    // warning, the files before it complete and no part of it left.
    int SaveCsv(const std::string& folder);
    // The CSV file name of a wave: folder, index file name, spindle and
    // result index.
    std::string CsvName(const std::string& folder, const WaveRecord& wave) const;
    // 0 loads, 1 saves the dialog's entries of "Forms.gin".
    void FormSettings(int save);

    const std::string& FileName() const { return fileName_; }
    const std::vector<WaveIndexRecord>& Entries() const { return entries_; }
    const std::string& OpenFolder() const { return openFolder_; }
    // The red cells: the column's mask meets the entry's NG mask.
    TColor CellColour(const TListItem* item, int column) const;

private:
    void UpdateButtons();
    // Selects a run of n rows ending (upper) or starting (lower) at the
    // selected row, after asking n with the keypad.
    void SelectRun(bool upper);
    const WaveIndexRecord* RowEntry(const TListItem* item) const;
    // The selected rows, in list order.
    std::vector<TListItem*> SelectedRows() const;

    std::string fileName_;
    WaveRecord* waves_;
    int* firstEntry_;
    int* option_;
    std::vector<WaveIndexRecord> entries_;
    std::string openFolder_;
    std::string rememberedFile_;
    std::vector<int> rememberedRows_;
};

// The form description (forms/CWaveF.cpp).
void BuildCWaveF(TCWaveF* f);

extern FormRef<TCWaveF> CWaveF;
