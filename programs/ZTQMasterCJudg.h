// "Judge table": one of the 32 judge tables of a spindle, 16 judgement items
// each with a use flag, a lower and an upper limit and the NG output bit of
// each limit. Filed as ".gjt" (the 192 bytes of JudgeTableBlock), transmitted
// to and received from a spindle's table, printed and checked against the
// controller.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "programs/TableFileWindow.h"

#include <memory>

class TBitBtn;
class TComboBox;
class TLabel;
class TOpenDialog;
class TSaveDialog;

class TCJudg : public TTableFileWindow {
public:
    // The window on table `tableNo` (1..32), as the menu (0: the table of
    // the last session, `DefTNo`) and the wizard open it.
    static TCJudg* CreateForTable(int tableNo, TComponent* Owner);
    // A read-out of a backup image's 32 tables (32 x 192 bytes): Tag 1000,
    // " (Backup view)" after the caption, the held block of the chosen table
    // shown.
    static TCJudg* CreateBackupView(const void* blocks, TComponent* Owner);

    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;  // "01" .. "32", carrying 1 .. 32
    TLabel* Label2 = nullptr; // "Table No.:"
    TComboBox* Tn = nullptr;  // "1" .. "32"
    TStringGrid* StringGrid = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place, spindle and table.
    void SaveSettings();
    void ComboBoxChange(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridKeyPress(TObject* Sender, char& Key);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // 0 shows the block in the grid, 1 collects the grid into it: a limit
    // is the number its cell shows (a unit after it ignored), an empty cell
    // 0. False, after warning 12 naming the item and the limit, when a limit
    // cell shows something that is no number.
    bool TransferGrid(JudgeTableBlock* block, int direction);
    // What a cell shows: "Yes"/"No" for use, the NG bit's name.
    std::string CellText(int col, int row) const;
    // Runs the edit of the current cell (toggle, NG bit dialog or keypad).
    void EditCell();

    // The chosen spindle (0 when none) and table (1..32).
    int Spindle() const;
    int Table() const;

    void OpenTable() override;
    void SaveTable() override;
    void Transmit() override;
    void Receive() override;
    void PrintTable() override;
    void CheckTable() override;

    int TableNo = 0;

private:
    // The bare form; CreateForTable fills and shows it.
    explicit TCJudg(TComponent* Owner);
    // False (warning 12) when an NG bit cell holds no output (outside 0..7).
    bool NgBitsValid() const;
    void ShowHeldBlock();
    std::unique_ptr<JudgeTableBlock[]> backup_;
};

void BuildCJudg(TCJudg* f);

extern FormRef<TCJudg> CJudg;
