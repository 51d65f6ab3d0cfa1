// "Table setting": the four value tables of a spindle (position, speed, load
// and home, 32 entries each) in four grids of eight by eight cells: number
// and value side by side, four pairs of columns. They are filed as ".dpt"
// (the 512 bytes of ValueTables), transmitted to one spindle or a chosen set,
// received, printed and checked against the controller.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "programs/TableFileWindow.h"

#include <cstdint>
#include <string>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TSaveDialog;

class TCTabl : public TTableFileWindow {
public:
    explicit TCTabl(TComponent* Owner);
    // A view of a backup image's tables (128 floats, buffer order): Tag 1000
    // and " (Backup view)" after the caption; otherwise the ordinary window.
    static TCTabl* CreateBackupView(const float* tables, TComponent* Owner);

    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;  // "Select", "01" .. "32"
    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TGroupBox* GroupBox4 = nullptr;
    TStringGrid* StringGrid1 = nullptr; // Tag 0: position
    TStringGrid* StringGrid2 = nullptr; // Tag 1: speed
    TStringGrid* StringGrid3 = nullptr; // Tag 2: load
    TStringGrid* StringGrid4 = nullptr; // Tag 3: home

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void ComboBoxChange(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridKeyPress(TObject* Sender, char& Key);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);

    // Selects the spindle (without the change handler), reads its tables
    // and shows them; warning 6 when the read fails.
    bool ReceiveTable(int spindle);
    // 0: the values into the value cells in the display formats; 1: the
    // value cells into the buffer, each as the number it shows (a unit after
    // it ignored) and an empty cell as 0. False, after warning 12 naming the
    // cell, when a cell shows something that is no number.
    bool TransferGrid(float* tables, int direction);

    // The grid of table t (0..3).
    TStringGrid* Grid(int table) const;
    // The spindle selection flags of a transmit to several spindles.
    uint32_t SelectFlags[32] = {};

    void OpenTable() override;
    void SaveTable() override;
    void Transmit() override;
    void Receive() override;
    void PrintTable() override;
    void CheckTable() override;

private:
    void EditCell(TStringGrid* grid);
    void TransmitToChosen(const ValueTables& tables);
};

void BuildCTabl(TCTabl* f);

extern FormRef<TCTabl> CTabl;
