// The numerical file viewer: the result records of a day's ".gnd" file, or
// the newest stored results of one spindle received from the controller, in
// a report list that filters, sorts, deletes rows, saves them into another
// result file, exports CSV, prints, and opens a result's wave or judge code.
#pragma once

#include "core/access/Records.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "results/NumericColumns.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPanel;
class TLabel;
class TComboBox;
class TBitBtn;
class TStatusBar;
class TOpenDialog;
class TSaveDialog;
class TPopupMenu;
class TMenuItem;
class TTimer;

class TCNumeF : public TForm {
public:
    static constexpr int kDesignWidth = 760;
    static constexpr int kDesignHeight = 460;
    static constexpr const char* kCaptions[kNumericColumns] = {
        "SP",         "Prg",       "Index",    "Date/Time",  "P.Load",   "P.Stroke",
        "P.Loadrate", "F.Load",    "F.Stroke", "F.Loadrate", "B.Load",   "Cycle_time",
        "Judge",      "JudgeCode", "R1.Speed", "R1.Stroke",  "R1.Load",  "R1.Loadrate",
        "R1.PIO",     "LastStep",  "UserHome", "SysHome",    "Z.NGLoad", "Z.NGStroke",
        "R2.Stroke",  "R2.Load",   "R1.Timer", "WorkPos",    "ZeroValue"};
    // The sort switch that every viewer shares for the whole run: 0 sorts
    // the next clicked column ascending, 100 descending.
    static int SortSwitch;

    // Spindle 0 opens a result file (file mode); 1 to 32 receives that
    // spindle's newest `count` stored results when the window is shown.
    TCNumeF(TComponent* Owner, int spindle, int count);

    // Controls (form description in forms/CNumeF.cpp).
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* SNo = nullptr;
    TLabel* Label2 = nullptr; // "Prg No.:"
    TComboBox* PNo = nullptr;
    TLabel* Label3 = nullptr; // "Judge:"
    TComboBox* Jud = nullptr;
    TListView* ListView = nullptr;
    TPanel* Panel2 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Open (tag 0)
    TBitBtn* BitBtn2 = nullptr; // Save (tag 1)
    TBitBtn* BitBtn3 = nullptr; // Print (tag 3)
    TBitBtn* BitBtn4 = nullptr; // Delete (tag 4)
    TBitBtn* BitBtn5 = nullptr; // CSV (tag 5)
    TBitBtn* BitBtn6 = nullptr; // Setting (tag 6)
    TBitBtn* BitBtn7 = nullptr; // Close (tag 8)
    TStatusBar* StatusBar1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* MenuItem1 = nullptr; // Show wave (tag 1)
    TMenuItem* MenuItem2 = nullptr; // JudgeTable (tag 2)
    TTimer* ReceiveTimer = nullptr; // starts the download once shown

    // Handlers.
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void ComboBoxChange(TObject* Sender);
    void ListViewSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void ListViewColumnClick(TObject* Sender, TListColumn* Column);
    // The order of two rows by the column of Data % 100, descending from
    // 100 on: the order a column click sorts the rows in.
    void ListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2, std::intptr_t Data,
                         int& Compare);
    // The list draws its rows on demand: the texts of a row's record.
    void ListViewData(TObject* Sender, TListItem* Item);
    void ListViewCustomDrawSubItem(TObject* Sender, TListItem* Item, int SubItem,
                                   TCustomDrawState State, bool& DefaultDraw);
    void MenuItemClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void ReceiveTimerTimer(TObject* Sender);

    // Operations.
    void LoadNumericFile(const std::string& path);
    bool SaveNumericRecords(const std::string& path);
    void PrintNumericList();
    bool ExportNumericCsv(const std::string& path);
    void FillNumericList();
    void ApplyColumnVisibility();
    // 0 loads, 1 saves the settings of section "CNumeF" in "Forms.gin".
    void LoadSaveSettings(int mode);
    // Receives the mode spindle's newest results into the record buffer.
    void ReceiveRecords();

    // True while the download of receive mode runs.
    bool Downloading() const { return downloading_; }
    // Told when the download starts (true) and ends (false).
    std::function<void(bool running)> OnDownloading;
    // The record of a list row (null for a row without a record).
    const ResultRecord* RowRecord(const TListItem* item) const;
    // The font colour of a cell: red when the row's NG mask meets the
    // column's mask.
    TColor CellColour(const TListItem* item, int column) const;

    // State.
    int modeSpindle = 0;
    int receiveCount = 0;
    std::unique_ptr<ResultRecord[]> records;
    int recordCount = 0;
    int recordRoom = 0;
    std::string currentFile;
    std::string openFolder;
    std::string saveFolder;
    NumericColumnSet columnSet{};
    NumericColumnMasks masks;

private:
    // The text of a record in a list column, as the list shows it.
    void ColumnText(const ResultRecord& record, int column, std::string& text) const;
    // The record index of each list row, in list order.
    std::vector<int> rows_;
    // Empties the list before its records go.
    void ForgetRows();
    // Opens the wave of a listed result (record `index` of the open file).
    void ShowWave(const ResultRecord& record, int index);
    bool downloading_ = false;
    bool receiveStarted_ = false;
};

// The form description (forms/CNumeF.cpp).
void BuildCNumeF(TCNumeF* f);

extern FormRef<TCNumeF> CNumeF;
