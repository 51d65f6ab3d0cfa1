// TStringGrid: a grid of text cells with fixed (header) rows and columns,
// drawn cell by cell onto the grid's Canvas so that a window can draw every
// cell itself (OnDrawCell). Only the visible cells are painted, so large
// grids (2000 x 100) scroll as smoothly as small ones.
//
// Drawing order of one cell, as windows rely on it:
//   1. Canvas font = the grid's font, brush = FixedColor (fixed cells) or
//      Color; a selected non-fixed cell (when goDrawFocusSelected or not the
//      focused cell) gets the highlight colours;
//   2. when DefaultDrawing: fill the rectangle and draw the cell's text at
//      (left + 2, top + 2);
//   3. OnDrawCell(Sender, ACol, ARow, Rect, State);
//   4. when DefaultDrawing is (still, or again) on after the handler and the
//      cell is fixed: a raised inner edge around the cell's own rectangle.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class QRect;

class TPopupMenu;

namespace ndui {
class GridView;
}

// Grid options (a set): combine with |.
enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;
inline constexpr TGridOptions kDefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

// Cell state handed to OnDrawCell (a set): gdSelected, gdFocused, gdFixed.
enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;

struct TGridCoord {
    int X = 0; // column
    int Y = 0; // row
};
struct TGridRect {
    int left = 0, top = 0, right = 0, bottom = 0; // cells, inclusive
};

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;

    // --- size and layout ---
    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int n);
    int FixedCols() const { return fixedCols_; }
    // Setting the fixed counts moves the current cell and the view to the
    // first cell that is not fixed.
    void SetFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w); // resets every column width
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h); // resets every row height
    // A width (height) of -1 hides the column (row) together with its line.
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int w);
    int GridWidth() const;  // pixels of all columns and lines
    int GridHeight() const; // pixels of all rows and lines

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);

    // --- cells ---
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    // Per-cell integer (the original kept an object pointer here).
    std::intptr_t Objects(int col, int row) const;
    void SetObjects(int col, int row, std::intptr_t value);
    // Row and column contents as comma text (quoted where needed); setting
    // lays the items on the row from column 0, clearing the rest.
    std::string RowCommaText(int row) const;
    void SetRowCommaText(int row, const std::string& commaText);
    void SetColCommaText(int col, const std::string& commaText);
    std::vector<std::string> RowItems(int row) const;
    void SetRowItems(int row, const std::vector<std::string>& items);
    void ClearCells();
    // Moves one row (column) to another index, carrying cells, objects and
    // height (width), as row moving with the mouse does.
    void MoveRow(int fromIndex, int toIndex);
    void MoveColumn(int fromIndex, int toIndex);

    // --- current cell and scrolling ---
    int Col() const { return col_; }
    void SetCol(int col);
    int Row() const { return row_; }
    void SetRow(int row);
    // Moves the current cell (OnSelectCell may refuse). Returns true when moved.
    bool FocusCell(int col, int row);
    TGridRect Selection() const;
    void SetSelection(TGridRect r);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int VisibleRowCount() const; // whole non-fixed rows that fit
    int VisibleColCount() const;

    // Client rectangle of a cell, without its lines; empty when the cell is
    // hidden or scrolled out of view.
    TRect CellRect(int col, int row) const;
    // Cell under a client point; -1, -1 when there is none.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;

    // --- look (Color and Font are the control's) ---
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on) { defaultDrawing_ = on; }
    bool DoubleBuffered() const { return true; } // always: Qt paints off screen
    void SetDoubleBuffered(bool) {}
    // Bound to the grid while it paints (inside OnDrawCell).
    TCanvas* Canvas() { return &canvas_; }
    // Draws one cell as a paint does, onto the given canvas (used by
    // painting and by printing or testing a grid's look).
    void PaintCell(TCanvas* canvas, int col, int row, const TRect& rect);

    // --- in-place editor ---
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool on);
    std::string EditorText() const; // the editor's current text
    void SetEditorText(const std::string& s);

    // --- events ---
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText; // value handed to the editor when it opens
    TSetEditEvent OnSetEditText; // editor text when editing ends (stored in Cells first)
    TMovedEvent OnRowMoved;
    TMovedEvent OnColumnMoved;
    // Shown at the pointer on a right click (context menu request).
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    bool EventBefore(QObject* receiver, QEvent* e) override;
    // A context request (right click, also on the open editor), before the
    // pop-up menu; Handled = true shows no menu. MousePos in client pixels.
    std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)> OnContextPopup;

    TNotifyEvent OnTopLeftChanged;

protected:
    void ColorChanged() override;
    void FontChanged() override;
    // OnClick follows a click on a cell (and a move by keyboard), not every
    // release of the button.
    bool ClicksOnRelease() const override { return false; }

private:
    friend class ndui::GridView;
    struct CellData {
        std::string text;
        std::intptr_t object = 0;
    };
    int Idx(int col, int row) const { return row * colCount_ + col; }
    bool InRange(int col, int row) const {
        return col >= 0 && row >= 0 && col < colCount_ && row < rowCount_;
    }
    void Resize(int cols, int rows);
    void Initialize();
    int ExtentCol(int col) const; // width + line, 0 when hidden
    int ExtentRow(int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    bool LineVert(int col) const;
    bool LineHorz(int row) const;
    void ClampScroll();
    void UpdateScrollBars();
    void ScrollInView(int col, int row);
    bool MoveCurrent(int col, int row, bool anchor);
    void CommitEditor();
    void CancelEditor();
    void PositionEditor();
    void PaintAll(QPainter& painter, const QRect& dirty);
    TGridDrawState DrawStateOf(int col, int row) const;

    ndui::GridView* view_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    TCanvas canvas_;
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24, gridLineWidth_ = 1;
    std::vector<int> colWidths_, rowHeights_;
    std::vector<CellData> cells_;
    TGridOptions options_ = kDefaultGridOptions;
    TScrollStyle scrollBars_ = ssBoth;
    int col_ = 1, row_ = 1, anchorCol_ = 1, anchorRow_ = 1;
    int topRow_ = 1, leftCol_ = 1;
    TColor fixedColor_ = clBtnFace;
    bool defaultDrawing_ = true;
    bool editorMode_ = false;
    int editCol_ = -1, editRow_ = -1;
};
