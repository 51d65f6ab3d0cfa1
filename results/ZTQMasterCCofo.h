// "Collection forgetting": the controller's two switches per spindle
// (numerical and wave, word R000190) that make it forget results the PC has
// not collected. The grid starts at 0 and changes only by clicks and Receive.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <string>

class TBitBtn;

class TCCofo : public TForm {
public:
    explicit TCCofo(TComponent* Owner);

    TStringGrid* StringGrid1 = nullptr; // "Spindle", "Numerical", "Wave"
    TBitBtn* BitBtn1 = nullptr;         // Transmit (tag 0)
    TBitBtn* BitBtn2 = nullptr;         // Receive (tag 1)
    TBitBtn* BitBtn3 = nullptr;         // Close (tag 2)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid1Click(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // What a cell shows: "--" for a spindle the collection does not read.
    std::string CellText(int col, int row) const;
    void Transmit();
    void Receive();
};

void BuildCCofo(TCCofo* f);

extern FormRef<TCCofo> CCofo;
