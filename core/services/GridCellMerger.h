// Merged cells of a string grid that a window draws itself: one text across
// adjacent cells of a row (merged columns) or of a column (merged rows), with
// one raised edge around the whole area when it lies in the fixed cells.
//
// Inside the grid's OnDrawCell handler:
//     merger.BeginCell(grid);
//     merger.MergeColumns(grid, rect, ACol, ARow, 0, 1, 0); // any number of
//     merger.MergeRows(grid, rect, ACol, ARow, 1, 2, 0);    // merged areas
//     ... fill rect and draw the text centred in it ...
//     merger.EndCell(grid, rect);
#pragma once

#include "platform/ui/Types.h"

#include <vector>

class TStringGrid;

class TGridCellMerger {
public:
    TGridCellMerger() = default;
    ~TGridCellMerger() = default;
    TGridCellMerger(const TGridCellMerger&) = delete;
    TGridCellMerger& operator=(const TGridCellMerger&) = delete;

    // Switches the grid's default drawing on: a cell outside every merged
    // area gets the grid's own raised edge.
    void BeginCell(TStringGrid* grid);
    // Columns firstCol..lastCol of row `row` show as one cell. When the cell
    // being drawn (ACol, ARow) is one of them the grid draws no edge of its
    // own; the first column's rect reaches right over the others by their
    // widths, the last column's rect reaches left over the others by their
    // widths plus one pixel per grid line between the merged columns.
    void MergeColumns(TStringGrid* grid, TRect& rect, int ACol, int ARow, int firstCol, int lastCol,
                      int row);
    // The same down column `col` for rows firstRow..lastRow.
    void MergeRows(TStringGrid* grid, TRect& rect, int ACol, int ARow, int firstRow, int lastRow,
                   int col);
    // Draws the raised inner edge on all sides of rect on the grid's canvas
    // when a merge of a fixed cell asked for one.
    void EndCell(TStringGrid* grid, const TRect& rect);

    bool EdgePending(const TStringGrid* grid) const;

private:
    void SetPending(const TStringGrid* grid, bool on);
    // A merged cell in the fixed rows or columns gets the edge at EndCell.
    void EdgeForFixedCell(const TStringGrid* grid, int ACol, int ARow);
    std::vector<const TStringGrid*> pending_;
};
