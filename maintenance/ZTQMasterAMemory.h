// "Memory control": any area of a spindle's memory read into a grid of
// words and shown in decimal or hexadecimal; single words written, the whole
// area filled with one value after a question, the words equal to a value
// marked, the area read again on a timer and saved as CSV. Named areas come
// from "MemoryControlItems.gls", recent addresses from
// "MemoryControlAddress.gls".
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TProgressBar;
class TSaveDialog;
class TStatusBar;
class TTimer;

// The words of the last receive: 2000 rows of 100 words (a row always takes
// 100 words whatever the column count), with the area they came from.
struct MemoryBuffer {
    static constexpr int kRows = 2000;
    static constexpr int kColumns = 100;
    int16_t Data[kRows * kColumns];
    int32_t Spindle;
    // The area of the last receive; -1 each after a failed one.
    int32_t Columns;
    int32_t Rows;
    // Where the area starts: the letter and the number of its first word.
    char Letter;
    int32_t Start;
    // Words equal to the search value (sign-extended) are marked.
    uint8_t SearchFlag;
    int32_t SearchValue;

    int16_t& At(int row, int column) { return Data[kColumns * row + column]; }
    int16_t At(int row, int column) const { return Data[kColumns * row + column]; }
    bool Holds() const { return Columns > 0 && Rows > 0; }
};
static_assert(sizeof(MemoryBuffer::Data) == 400000);

class TAMemory : public TForm {
public:
    explicit TAMemory(TComponent* Owner);

    TPanel* Panel1 = nullptr;
    TComboBox* SNo = nullptr;   // "00" .. "99"
    TComboBox* Nam = nullptr;   // (1) the areas of "MemoryControlItems.gls"
    TComboBox* Adr = nullptr;   // (2) a letter and six digits, with the history
    TBitBtn* BitBtn1 = nullptr; // Receive; Cancel while a receive or fill runs
    TEdit* Col = nullptr;       // (0) columns 1 .. 100
    TLabel* Label1 = nullptr;   // "x"
    TEdit* Row = nullptr;       // (1) rows 1 .. 2000
    TComboBox* Dec = nullptr;   // (3) "DEC", "HEX"
    TStringGrid* StringGrid = nullptr;
    // Panel 0 the address range or "Error", 1 the progress bar, 2 the
    // outcome of a single write.
    TStatusBar* StatusBar = nullptr;
    TProgressBar* ProgressBar = nullptr; // made at run time inside panel 1
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* FillMemory = nullptr;   // (1)
    TMenuItem* SearchMemory = nullptr; // (2)
    TMenuItem* AutoReceive = nullptr;  // (3) with the intervals (31 .. 36)
    TMenuItem* AutoNo = nullptr;
    TMenuItem* Auto200 = nullptr;
    TMenuItem* Auto500 = nullptr;
    TMenuItem* Auto1000 = nullptr;
    TMenuItem* Auto2000 = nullptr;
    TMenuItem* Auto5000 = nullptr;
    TMenuItem* Save = nullptr; // (4)
    TTimer* Timer = nullptr;   // auto receive, off at the start
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void EditExit(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridKeyPress(TObject* Sender, char& Key);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PopupMenuPopup(TObject* Sender);
    void MenuItemClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    void Receive();
    void Fill();
    void Search();
    void SaveCsv();
    // The value entry on a data cell, written to the spindle and read back.
    void WriteCell(int col, int row);
    // What a cell shows: the headers, a word of the last receive in the
    // shown mode, empty beyond the area received.
    std::string CellText(int col, int row) const;
    // A word equal to the search value.
    bool CellMarked(int col, int row) const;
    // The CSV text of the last receive in the shown mode.
    std::string CsvText() const;

    const MemoryBuffer& Buffer() const { return *buffer_; }
    bool Busy() const { return busy_; }
    // Entries the address history keeps.
    int AddressHistoryCount = 10;
    // What the close keeps: the address history, then the window's entries
    // of "Forms.gin".
    void SaveSettings();

private:
    void TransferFormSettings(int mode);
    void LoadAddressHistory();
    void SaveAddressHistory();
    void RememberAddress(const std::string& address);
    // The column or row count of an edit, bounded and written back.
    int BoundedCount(TEdit* edit, int max);
    bool Hex() const;
    // Status panel `n`.
    void ShowStatus(int n, const std::string& text);
    void LoadItems();
    // The value entry on `word` with `address` in its caption; true on OK.
    bool AskValue(const std::string& address, int16_t& word);
    // The button, the stop flag and the bar of a receive or fill.
    void BeginRun(int steps);
    void EndRun();
    // Auto receive waits while one lives (nested holds count); after the
    // last it runs again when an interval is chosen.
    class TimerHold;

    std::unique_ptr<MemoryBuffer> buffer_;
    // A receive or fill runs; the button then sets the stop flag.
    bool busy_ = false;
    bool stop_ = false;
    // Timer holds alive: the area shown stays the area a value entry or a
    // fill works on.
    int timerHeld_ = 0;
    std::string receiveCaption_;
    // The lines of "MemoryControlItems.gls", split, in the order of Nam.
    std::vector<std::vector<std::string>> itemLines_;
};

void BuildAMemory(TAMemory* f);

extern FormRef<TAMemory> AMemory;
