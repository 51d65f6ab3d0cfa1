/*
 * Edits twelve colours held as decimal text in column 1 of a grid: rows 1..10 for the reference
 * waves, 11 for the upper line and 12 for the lower line. FormShow loads them from the caller's
 * array, a left click opens the colour dialog on a row, the draw handler paints each value as a
 * swatch, and OK writes every row back through CellColour.
 */
#include "programs/ZTQMasterCZoneP.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "programs/ZoneFormKit.h"

#include <cstring>

FormRef<TCZoneP> CZoneP;

TCZoneP::TCZoneP(TComponent* Owner, int32_t (*colours)[12]) : TForm(Owner), colours_(colours) {
    BuildCZoneP(this);
    StringGrid1->SetCells(0, 0, "No.");
    StringGrid1->SetCells(1, 0, "Color");
    for (int r = 1; r <= 10; ++r)
        StringGrid1->SetCells(0, r, Format("%2.2d", r));
    StringGrid1->SetCells(0, 11, "Upper");
    StringGrid1->SetCells(0, 12, "Lower");
    if (Language)
        Language->TranslateForm(this);
}

void TCZoneP::FormShow(TObject*) {
    if (!colours_)
        return;
    for (int r = 1; r <= 12; ++r)
        StringGrid1->SetCells(1, r, IntToStr((*colours_)[r - 1]));
}

TColor TCZoneP::CellColour(int row) const {
    // Text that is no number falls back to the grid's own colour, so its swatch blends in and OK
    // stores that colour.
    return static_cast<TColor>(StrToIntDef(StringGrid1->Cells(1, row), StringGrid1->Color()));
}

void TCZoneP::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* c = StringGrid1->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor((State & gdFixed) ? StringGrid1->FixedColor() : StringGrid1->Color());
    c->FillRect(Rect);
    if (ACol == 1 && ARow >= 1) {
        c->Brush()->SetColor(CellColour(ARow));
        // A 2-pixel inset leaves a border of the cell background around the swatch.
        c->FillRect(TRect(Rect.left + 2, Rect.top + 2, Rect.right - 2, Rect.bottom - 2));
        return;
    }
    c->Font()->SetColor(StringGrid1->Font()->Color());
    DrawCentredText(c, Rect, StringGrid1->Cells(ACol, ARow));
}

void TCZoneP::StringGrid1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    int col = -1, row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    // Any column of a data row opens the dialog, while the header row and clicks outside the cells
    // do nothing.
    if (row >= 1 && row <= 12)
        ChooseColour(row);
}

void TCZoneP::ChooseColour(int row) {
    // A cell that is no number opens the dialog on colour 0.
    ColorDialog->Color = static_cast<TColor>(StrToIntDef(StringGrid1->Cells(1, row), 0));
    if (ColorDialog->Execute()) {
        StringGrid1->SetCells(1, row, IntToStr(static_cast<int>(ColorDialog->Color)));
        StringGrid1->Invalidate();
    }
}

void TCZoneP::BitBtn1Click(TObject*) {
    if (!colours_)
        return;
    // Every entry is cleared first and then overwritten by rows 1..12.
    std::memset(*colours_, 0, sizeof *colours_);
    for (int r = 1; r <= 12; ++r)
        (*colours_)[r - 1] = static_cast<int32_t>(CellColour(r));
}

void TCZoneP::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
