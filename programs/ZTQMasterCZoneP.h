// "Setting": the zone editor's twelve display colours (reference waves 1..10,
// the upper and the lower line), each shown as a decimal colour value.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <cstdint>

class TBitBtn;
class TColorDialog;
class TGroupBox;

class TCZoneP : public TForm {
public:
    // `colours` is rewritten on OK only.
    TCZoneP(TComponent* Owner, int32_t (*colours)[12]);

    // Controls (form description in forms/CZoneP.cpp).
    TGroupBox* GroupBox1 = nullptr; // "Color"
    TStringGrid* StringGrid1 = nullptr;
    TColorDialog* ColorDialog = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "OK"
    TBitBtn* BitBtn2 = nullptr; // "Cancel"

    void FormShow(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGrid1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void BitBtn1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The colour dialog on a data row (1..12), as a click on it does.
    void ChooseColour(int row);
    // The colour a cell's text gives (the grid colour when it is no number).
    TColor CellColour(int row) const;

private:
    int32_t (*colours_)[12];
};

// The form description (forms/CZoneP.cpp).
void BuildCZoneP(TCZoneP* f);

extern FormRef<TCZoneP> CZoneP;
