// "Filter": which spindles the collection reads, numerical results and
// waves, and which judgements it keeps. The window edits its own copy of the
// store's collection table and gives it back on OK.
#pragma once

#include "core/access/Records.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <string>

class TBitBtn;

class TCRese : public TForm {
public:
    explicit TCRese(TComponent* Owner);

    // Controls (form description in forms/CRese.cpp).
    TStringGrid* StringGrid2 = nullptr; // the group header laid over the grid
    TStringGrid* StringGrid1 = nullptr; // "SP No.", then two columns per group
    TBitBtn* BitBtn1 = nullptr;         // OK (tag 0)
    TBitBtn* BitBtn2 = nullptr;         // Cancel (tag 1)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid2DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BitBtnClick(TObject* Sender);

    // What a cell of the main grid shows.
    std::string CellText(int col, int row) const;
    // Writes the grid into the table, the table into the store and the store's
    // "ReceiveSetting.gdt".
    void StoreTable();

    ReceiveSetting Table{};
};

void BuildCRese(TCRese* f);

extern FormRef<TCRese> CRese;
