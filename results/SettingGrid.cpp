/*
 * Drawing, filling and button helpers that the collection setting windows share for their grids. A
 * window keeps its switch states as "0"/"1" texts in the cells: FillSpindleRows resets them,
 * CellValue reads them back as numbers, and DrawCentredCell paints whatever words the window
 * derives from them over the cell.
 */
#include "results/SettingGrid.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Grids.h"

void DrawCentredCell(TStringGrid* grid, int col, int row, const TRect& rect,
                     const std::string& text) {
    TCanvas* canvas = grid->Canvas();
    const bool fixed = col < grid->FixedCols() || row < grid->FixedRows();
    canvas->Brush()->SetColor(fixed ? grid->FixedColor() : grid->Color());
    canvas->Font()->SetColor(clWindowText);
    canvas->FillRect(rect);
    // Without a shared Utils object a local one does the text placement, so drawing still works
    // before that object exists.
    TUtils fallback;
    TUtils& utils = Utils ? *Utils : fallback;
    const TPoint at = utils.GetTextPosition(canvas, text, 4 | 8, rect);
    canvas->TextRect(rect, at.x, at.y, text);
}

void FillSpindleRows(TStringGrid* grid) {
    for (int row = 1; row < grid->RowCount(); ++row) {
        // The two-digit format with precision 2 pads with a zero, so row 7 is labelled "07". Row
        // 0, the header row, is left as it is.
        grid->SetCells(0, row, Format("%2.2d", row));
        for (int col = 1; col < grid->ColCount(); ++col)
            grid->SetCells(col, row, "0");
    }
}

int CellValue(const TStringGrid* grid, int col, int row) {
    // An empty or non-numeric cell reads as 0, the same as a switch that is off.
    return StrToIntDef(grid->Cells(col, row), 0);
}

void MakeOkCancel(TForm* form, TBitBtn*& ok, TBitBtn*& cancel, int left, int top,
                  const TNotifyEvent& click) {
    // Tags 0 and 1 let one shared click handler tell the buttons apart. Cancel starts 94 pixels
    // right of OK: the 84-pixel button plus a 10-pixel gap.
    ok = MakeControl<TBitBtn>(form, form, "BitBtn1", left, top, 84, 27);
    ok->SetCaption("OK");
    ok->Tag = 0;
    cancel = MakeControl<TBitBtn>(form, form, "BitBtn2", left + 94, top, 84, 27);
    cancel->SetCaption("Cancel");
    cancel->Tag = 1;
    ok->OnClick = click;
    cancel->OnClick = click;
}
