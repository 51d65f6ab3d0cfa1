// "Index": the index word (the running number the controller gives its
// results) of the chosen spindles, read every second, and a spindle's index
// set with the keypad.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <cstdint>

class TBitBtn;
class TTimer;

class TCInde : public TForm {
public:
    explicit TCInde(TComponent* Owner);

    // 4 x 16 cells: spindles 1-16 in columns 0-1, 17-32 in columns 2-3,
    // the label "01".."32" beside the index.
    TStringGrid* StringGrid = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Select (0)
    TBitBtn* BitBtn2 = nullptr; // Close (1)
    TTimer* Timer = nullptr;    // 1000 ms, running from the start

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGridKeyPress(TObject* Sender, char& Key);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // 0 loads, 1 saves the window's place.
    void FormSettings(int mode);
    // Reads the index of every chosen spindle into its cell.
    void ReadIndexes();
    // The keypad on the selected index; a result is written to the spindle.
    void SetIndex();

    // The spindle of a cell (1..32) and the cell of a spindle's index.
    static int SpindleAt(int col, int row);
    static int ValueCol(int spindle);
    static int RowOf(int spindle);

    // The spindles read (flags[0] is spindle 1); none at the start.
    std::uint32_t SelectFlags[32] = {};
};

void BuildCInde(TCInde* f);

extern FormRef<TCInde> CInde;
