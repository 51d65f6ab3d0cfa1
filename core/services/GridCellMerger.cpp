#include "core/services/GridCellMerger.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Grids.h"

#include <algorithm>

namespace {

enum class Axis { Columns, Rows };

int Extent(const TStringGrid* grid, Axis axis, int index) {
    const int count = axis == Axis::Columns ? grid->ColCount() : grid->RowCount();
    if (index < 0 || index >= count)
        return 0;
    // A hidden column or row (-1) takes no room.
    return std::max(0, axis == Axis::Columns ? grid->ColWidths(index) : grid->RowHeights(index));
}

// Sum of the widths (heights) of first..last.
int Span(const TStringGrid* grid, Axis axis, int first, int last) {
    int sum = 0;
    for (int i = first; i <= last; ++i)
        sum += Extent(grid, axis, i);
    return sum;
}

// One merge along an axis: `at` is the drawn cell's index along the axis,
// `start` and `end` the rect's edges that move (left/right or top/bottom).
void Enlarge(const TStringGrid* grid, Axis axis, int at, int first, int last, int& start,
             int& end) {
    if (at == first)
        end += Span(grid, axis, first + 1, last);
    else if (at == last)
        start -= Span(grid, axis, first, last - 1) + (last - first);
}

// A merge along an axis when the drawn cell is in the merged line and range:
// the grid draws no edge of its own and the rect is enlarged. False when the
// cell is not part of the merged area.
bool MergeAlong(TStringGrid* grid, Axis axis, bool onLine, int at, int first, int last, int& start,
                int& end) {
    if (!onLine || at < first || at > last)
        return false;
    grid->SetDefaultDrawing(false);
    Enlarge(grid, axis, at, first, last, start, end);
    return true;
}

} // namespace

void TGridCellMerger::BeginCell(TStringGrid* grid) {
    if (grid)
        grid->SetDefaultDrawing(true);
}

void TGridCellMerger::MergeColumns(TStringGrid* grid, TRect& rect, int ACol, int ARow, int firstCol,
                                   int lastCol, int row) {
    if (grid && MergeAlong(grid, Axis::Columns, ARow == row, ACol, firstCol, lastCol, rect.left,
                           rect.right))
        EdgeForFixedCell(grid, ACol, ARow);
}

void TGridCellMerger::MergeRows(TStringGrid* grid, TRect& rect, int ACol, int ARow, int firstRow,
                                int lastRow, int col) {
    if (grid &&
        MergeAlong(grid, Axis::Rows, ACol == col, ARow, firstRow, lastRow, rect.top, rect.bottom))
        EdgeForFixedCell(grid, ACol, ARow);
}

void TGridCellMerger::EdgeForFixedCell(const TStringGrid* grid, int ACol, int ARow) {
    if (ACol < grid->FixedCols() || ARow < grid->FixedRows())
        SetPending(grid, true);
}

void TGridCellMerger::EndCell(TStringGrid* grid, const TRect& rect) {
    if (!grid || !EdgePending(grid))
        return;
    DrawEdge(grid->Canvas(), rect, BDR_RAISEDINNER, BF_RECT);
    SetPending(grid, false);
}

bool TGridCellMerger::EdgePending(const TStringGrid* grid) const {
    return std::find(pending_.begin(), pending_.end(), grid) != pending_.end();
}

void TGridCellMerger::SetPending(const TStringGrid* grid, bool on) {
    auto it = std::find(pending_.begin(), pending_.end(), grid);
    if (on && it == pending_.end())
        pending_.push_back(grid);
    else if (!on && it != pending_.end())
        pending_.erase(it);
}
