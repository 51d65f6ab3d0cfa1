// What the collection setting windows share: one grid cell drawn as a filled
// box with its text centred (fixed cells in the grid's fixed colour), spindle
// rows "01" to "32" in the first column, the numeric value a cell holds, and
// the OK and Cancel buttons of their form descriptions.
#pragma once

#include "platform/ui/Types.h"

#include <string>

class TBitBtn;
class TForm;
class TStringGrid;

// Fills the cell (fixed colour for fixed cells, else the grid's colour) and
// centres the text in it, on the canvas the grid paints with.
void DrawCentredCell(TStringGrid* grid, int col, int row, const TRect& rect,
                     const std::string& text);
// "01" .. "32" down column 0 from row 1, every other cell of those rows "0".
void FillSpindleRows(TStringGrid* grid);
// The cell's text as an integer, 0 when it is not a number.
int CellValue(const TStringGrid* grid, int col, int row);
// OK (tag 0) and Cancel (tag 1) side by side from `left`, both calling
// `click`.
void MakeOkCancel(TForm* form, TBitBtn*& ok, TBitBtn*& cancel, int left, int top,
                  const TNotifyEvent& click);
