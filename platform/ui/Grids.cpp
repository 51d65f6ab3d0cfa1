/*
 * Implements a string grid control: TStringGrid keeps the cell texts and tags in one vector, row
 * after row, plus per-column widths and per-row heights, and GridView, a private Qt widget, paints
 * it, owns its scroll bars and turns mouse and key input into calls back on the grid. The scroll
 * position (topRow_, leftCol_), the current cell (col_, row_) and an anchor cell together define
 * what is shown and what is selected. Most setters finish the same way: clamp the scroll position,
 * resync the scroll bars, then repaint. A QLineEdit owned by the view edits one cell at a time.
 * CommitEditor writes its text back and CancelEditor drops it. Fixed rows and columns at the top
 * left never scroll and never become the current cell.
 */
#include "platform/ui/Grids.h"

#include "platform/Strings.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QContextMenuEvent>

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {
// Counts from the form description or the program are bounded before use.
constexpr int kMaxGridCols = 10000;
// Caps the rows; the product of columns and rows is capped separately by kMaxGridCells.
constexpr int kMaxGridRows = 1000000;
// With 10000 columns this cap leaves at most 2000 rows, so cells_ never holds more than 20 million
// entries.
constexpr int kMaxGridCells = 20000000;
// Cells returns a reference, so out-of-range reads need an object that outlives every caller.
const std::string kEmpty;
} // namespace

namespace ndui {

// The grid's Qt face: a widget that paints the visible cells through the
// owning TStringGrid, with its own scroll bars. Scrolling is by whole rows
// and columns.
class GridView : public NdWidget<QWidget> {
public:
    // The scroll bars stay hidden until UpdateScrollBars decides they are needed, and the editor
    // stays hidden until SetEditorMode opens it. The event filter routes the editor's keys and
    // focus loss through eventFilter below.
    explicit GridView(TStringGrid* grid) : NdWidget<QWidget>(grid), grid_(grid) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        // PaintAll fills the whole client area itself, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        vbar_ = new QScrollBar(Qt::Vertical, this);
        hbar_ = new QScrollBar(Qt::Horizontal, this);
        vbar_->hide();
        hbar_->hide();
        editor_ = new QLineEdit(this);
        editor_->setFrame(false);
        editor_->hide();
        editor_->installEventFilter(this);
        // A right click on the editor is a context request of the grid.
        editor_->setContextMenuPolicy(Qt::NoContextMenu);
        // A bar value counts rows past the fixed ones, so value 0 means the top row is
        // FixedRows(). syncing_ stops the feedback loop when UpdateScrollBars sets the value
        // itself.
        connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
            if (!syncing_)
                if (grid_)
                    grid_->SetTopRow(grid_->FixedRows() + v);
        });
        connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
            if (!syncing_)
                if (grid_)
                    grid_->SetLeftCol(grid_->FixedCols() + v);
        });
    }

    QLineEdit* editor() const { return editor_; }
    // Every handler here checks grid_ first, so after Detach the widget ignores input and paints
    // nothing.
    void Detach() { grid_ = nullptr; }
    QScrollBar* vbar() const { return vbar_; }
    QScrollBar* hbar() const { return hbar_; }
    // Client area: the widget less the scroll bars shown.
    int clientWidth() const { return width() - (vbar_->isVisibleTo(this) ? vbar_->width() : 0); }
    int clientHeight() const { return height() - (hbar_->isVisibleTo(this) ? hbar_->height() : 0); }
    // Each bar is shortened by the other bar's thickness when that bar is visible, so the two
    // never overlap in the corner. isVisibleTo is used so the layout is right even before the
    // widget itself is shown.
    void layoutBars() {
        const int vw = vbar_->sizeHint().width();
        const int hh = hbar_->sizeHint().height();
        const bool v = vbar_->isVisibleTo(this), h = hbar_->isVisibleTo(this);
        vbar_->setGeometry(width() - vw, 0, vw, height() - (h ? hh : 0));
        hbar_->setGeometry(0, height() - hh, width() - (v ? vw : 0), hh);
    }
    // True only while UpdateScrollBars runs.
    bool syncing_ = false;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        if (grid_)
            grid_->PaintAll(painter, e->rect());
    }
    // A new client size changes the maximum scroll positions, which then decide bar visibility and
    // the editor's place, so the calls must run in this order.
    void resizeEvent(QResizeEvent*) override {
        if (!grid_)
            return;
        grid_->ClampScroll();
        grid_->UpdateScrollBars();
        grid_->PositionEditor();
    }
    // With goTabs, Tab and Shift+Tab move between cells instead of leaving.
    bool focusNextPrevChild(bool next) override {
        // Tab keeps its usual focus behaviour when goTabs is off or the editor is open.
        if (!grid_ || !(grid_->options_ & goTabs) || grid_->editorMode_)
            return QWidget::focusNextPrevChild(next);
        TStringGrid& g = *grid_;
        // Tab wraps from the last column to the first non-fixed column of the next row. With 5
        // columns and 1 fixed, Tab on column 4 goes to column 1 one row down, and on the last row
        // the row stays put. Returning true keeps the focus here even when MoveCurrent refuses the
        // move.
        int col = g.col_ + (next ? 1 : -1), row = g.row_;
        if (col >= g.colCount_) {
            col = g.fixedCols_;
            row = std::min(g.rowCount_ - 1, row + 1);
        } else if (col < g.fixedCols_) {
            col = g.colCount_ - 1;
            row = std::max(g.fixedRows_, row - 1);
        }
        if (g.MoveCurrent(col, row, true))
            g.Click();
        return true;
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override {
        // One wheel notch reports 120, so each notch scrolls three rows, and rolling up (a
        // positive delta) lowers the top row. Deltas below 120 truncate to 0 and are ignored.
        const int steps = e->angleDelta().y() / 120;
        if (steps != 0 && grid_)
            grid_->SetTopRow(grid_->TopRow() - steps * 3);
        e->accept();
    }
    // In the editor, Escape cancels, Enter commits, and vertical navigation keys commit and are
    // then replayed on the grid so the current cell moves. All other keys reach the line edit
    // unchanged.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == editor_ && grid_) {
            if (e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                if (k->key() == Qt::Key_Escape) {
                    grid_->CancelEditor();
                    setFocus();
                    return true;
                }
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    grid_->CommitEditor();
                    setFocus();
                    return true;
                }
                if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                    k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown) {
                    grid_->CommitEditor();
                    setFocus();
                    // By now editorMode_ is false, so keyPressEvent moves the current cell instead
                    // of treating the key as editing.
                    keyPressEvent(k);
                    return true;
                }
            } else if (e->type() == QEvent::FocusOut && grid_->editorMode_) {
                // Focus leaving the editor, by a click elsewhere for example, keeps the typed
                // text. After Escape or Enter editorMode_ is already false, so nothing is
                // committed twice.
                grid_->CommitEditor();
            }
        }
        return QWidget::eventFilter(o, e);
    }

private:
    // Set on press, acted on during moves and on release, reset on release.
    enum class Drag { None, Select, SizeCol, SizeRow, MoveRow, MoveCol };
    TStringGrid* grid_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    QLineEdit* editor_;
    Drag drag_ = Drag::None;
    // Set only by a press on a non-fixed cell, so the release fires Click once for that press.
    bool clickPending_ = false;
    // Index of the column or row being sized or moved.
    int dragIndex_ = -1;
    // Pointer coordinate along the sizing axis at the press; the new size is dragOrigSize_ plus
    // the pointer's offset from here.
    int dragStart_ = 0;
    int dragOrigSize_ = 0;
};

} // namespace ndui

using ndui::GridView;

// ---------------------------------------------------------------- construction

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner, new GridView(this)) {
    // Widget() is the GridView handed to the base constructor; the typed pointer is kept for
    // direct access.
    view_ = static_cast<GridView*>(Widget());
    SetColor(clWindow);
    // cells_ starts empty, so this call always allocates the cells and fills the width and height
    // vectors with the defaults.
    Resize(colCount_, rowCount_);
    UpdateScrollBars();
}

TStringGrid::~TStringGrid() {
    // The widget goes after this object: it must not call back.
    editorMode_ = false;
    // Without Detach, a paint or focus event arriving later would call into this destroyed object
    // through grid_.
    if (view_)
        view_->Detach();
}

// ---------------------------------------------------------------- size and layout

void TStringGrid::Resize(int cols, int rows) {
    // Every grid keeps at least one column and one row.
    cols = std::clamp(cols, 1, kMaxGridCols);
    rows = std::clamp(rows, 1, kMaxGridRows);
    // The product is computed in 64 bits so it cannot overflow int. For example, 10000 by 5000 is
    // 50 million, so rows drops to 2000.
    if (std::int64_t(cols) * rows > kMaxGridCells)
        rows = cols > 0 ? kMaxGridCells / cols : rows;
    // A new column count changes the row stride, so cells must be copied to new positions;
    // otherwise rows are added or dropped at the end by a plain resize.
    if (cols != colCount_ || cells_.size() != std::size_t(colCount_) * rowCount_) {
        std::vector<CellData> next(std::size_t(cols) * rows);
        const int keepCols = std::min(cols, colCount_);
        const int keepRows = std::min(rows, rowCount_);
        // Copies the top-left block that both sizes share into its position under the new stride.
        // The bounds check skips indices that cells_ does not hold, as on the first call from the
        // constructor.
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c)
                if (std::size_t(Idx(c, r)) < cells_.size())
                    next[std::size_t(r) * cols + c] = std::move(cells_[Idx(c, r)]);
        cells_ = std::move(next);
    } else {
        cells_.resize(std::size_t(cols) * rows);
    }
    colCount_ = cols;
    rowCount_ = rows;
    // Only new columns and rows get the default size; existing ones keep theirs.
    colWidths_.resize(std::size_t(cols), defaultColWidth_);
    rowHeights_.resize(std::size_t(rows), defaultRowHeight_);
    // Fixed counts never exceed the size less one (the original refuses more).
    fixedCols_ = std::clamp(fixedCols_, 0, std::max(0, cols - 1));
    fixedRows_ = std::clamp(fixedRows_, 0, std::max(0, rows - 1));
    // The max() keeps the upper bound at or above the lower one, as std::clamp requires.
    col_ = std::clamp(col_, fixedCols_, std::max(fixedCols_, cols - 1));
    row_ = std::clamp(row_, fixedRows_, std::max(fixedRows_, rows - 1));
    anchorCol_ = std::clamp(anchorCol_, fixedCols_, std::max(fixedCols_, cols - 1));
    anchorRow_ = std::clamp(anchorRow_, fixedRows_, std::max(fixedRows_, rows - 1));
    // If the cell being edited was cut off by the resize, the editor closes without writing its
    // text anywhere.
    if (editorMode_ && !InRange(editCol_, editRow_)) {
        editorMode_ = false;
        if (view_)
            view_->editor()->hide();
    }
    ClampScroll();
    UpdateScrollBars();
    Invalidate();
}

void TStringGrid::SetColCount(int n) {
    Resize(n, rowCount_);
}
void TStringGrid::SetRowCount(int n) {
    Resize(colCount_, n);
}

// At least one column is always left able to scroll: with 3 columns, asking for 5 fixed gives 2.
// An unchanged count returns early, so the current cell is not reset.
void TStringGrid::SetFixedCols(int n) {
    n = std::clamp(n, 0, std::max(0, colCount_ - 1));
    if (n == fixedCols_)
        return;
    fixedCols_ = n;
    Initialize();
}

void TStringGrid::SetFixedRows(int n) {
    n = std::clamp(n, 0, std::max(0, rowCount_ - 1));
    if (n == fixedRows_)
        return;
    fixedRows_ = n;
    Initialize();
}

// A new number of fixed rows or columns puts the view and the current cell
// on the first cell that is not fixed, as the original grid does.
void TStringGrid::Initialize() {
    // The editor's text is dropped, not committed, because the current cell is about to jump.
    if (editorMode_)
        CancelEditor();
    leftCol_ = col_ = anchorCol_ = fixedCols_;
    topRow_ = row_ = anchorRow_ = fixedRows_;
    // In row-select mode the anchor sits in the last column, so the anchor spans the full row.
    if (options_ & goRowSelect)
        anchorCol_ = colCount_ - 1;
    ClampScroll();
    UpdateScrollBars();
    Invalidate();
}

// Discards every individual width, including the -1 of hidden columns. A negative default is
// stored as 0.
void TStringGrid::SetDefaultColWidth(int w) {
    defaultColWidth_ = std::max(0, w);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    UpdateScrollBars();
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int h) {
    defaultRowHeight_ = std::max(0, h);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    UpdateScrollBars();
    Invalidate();
}

// Returns 0 for an out-of-range column.
int TStringGrid::ColWidths(int col) const {
    return col >= 0 && col < colCount_ ? colWidths_[std::size_t(col)] : 0;
}

void TStringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= colCount_)
        return;
    // Any value below zero is stored as -1, which marks the column as hidden: -5 becomes -1 and
    // ExtentCol then gives 0.
    colWidths_[std::size_t(col)] = std::max(-1, width);
    UpdateScrollBars();
    PositionEditor();
    Invalidate();
}

int TStringGrid::RowHeights(int row) const {
    return row >= 0 && row < rowCount_ ? rowHeights_[std::size_t(row)] : 0;
}

void TStringGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= rowCount_)
        return;
    rowHeights_[std::size_t(row)] = std::max(-1, height);
    UpdateScrollBars();
    PositionEditor();
    Invalidate();
}

void TStringGrid::SetGridLineWidth(int w) {
    // Limits the line width to the range 0 to 16 pixels.
    gridLineWidth_ = std::clamp(w, 0, 16);
    UpdateScrollBars();
    Invalidate();
}

// Fixed columns follow goFixedVertLine; all other columns follow goVertLine.
bool TStringGrid::LineVert(int col) const {
    return (options_ & (col < fixedCols_ ? goFixedVertLine : goVertLine)) != 0;
}
bool TStringGrid::LineHorz(int row) const {
    return (options_ & (row < fixedRows_ ? goFixedHorzLine : goHorzLine)) != 0;
}

// Width a column takes on screen: its width plus its line; a hidden column
// (-1) takes nothing, its line included.
int TStringGrid::ExtentCol(int col) const {
    // The column index is not checked, so the caller must pass one in range. The line width counts
    // when either vertical line option is set, even if this column's own line is off; PaintAll
    // then fills that gap with the background so spacing stays even. For example, width 64 with a
    // 1-pixel line gives 65.
    const int w = colWidths_[std::size_t(col)];
    if (w < 0)
        return 0;
    const int line = (options_ & (goFixedVertLine | goVertLine)) ? gridLineWidth_ : 0;
    return w + line;
}
int TStringGrid::ExtentRow(int row) const {
    const int h = rowHeights_[std::size_t(row)];
    if (h < 0)
        return 0;
    const int line = (options_ & (goFixedHorzLine | goHorzLine)) ? gridLineWidth_ : 0;
    return h + line;
}

// Hidden fixed columns add nothing.
int TStringGrid::FixedWidth() const {
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c)
        w += ExtentCol(c);
    return w;
}
int TStringGrid::FixedHeight() const {
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r)
        h += ExtentRow(r);
    return h;
}
int TStringGrid::GridWidth() const {
    int w = 0;
    for (int c = 0; c < colCount_; ++c)
        w += ExtentCol(c);
    return w;
}
int TStringGrid::GridHeight() const {
    int h = 0;
    for (int r = 0; r < rowCount_; ++r)
        h += ExtentRow(r);
    return h;
}

// The last top row that still fills the client height (scrolling stops
// when the last row is in view).
int TStringGrid::MaxTopRow() const {
    // Walks up from the last row, adding extents until they exceed the free height. With 100 px
    // free, rows of 25 px, 10 rows and 1 fixed, rows 9 to 6 use exactly 100 and row 5 breaks the
    // loop, so the result is 6. If every row fits, the result is fixedRows_. Without a view the
    // free height is not positive, so the walk stops at the last row.
    const int avail = (view_ ? view_->clientHeight() : 0) - FixedHeight();
    int used = 0, r = rowCount_ - 1;
    for (; r >= fixedRows_; --r) {
        used += ExtentRow(r);
        if (used > avail)
            break;
    }
    return std::clamp(r + 1, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
}
int TStringGrid::MaxLeftCol() const {
    // Same walk as MaxTopRow, over columns and the client width.
    const int avail = (view_ ? view_->clientWidth() : 0) - FixedWidth();
    int used = 0, c = colCount_ - 1;
    for (; c >= fixedCols_; --c) {
        used += ExtentCol(c);
        if (used > avail)
            break;
    }
    return std::clamp(c + 1, fixedCols_, std::max(fixedCols_, colCount_ - 1));
}

// Depends on the client size and the extents, so call it again whenever either changes.
void TStringGrid::ClampScroll() {
    topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
    leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
}

// Both bars are hidden first so that MaxTopRow and MaxLeftCol see the full client area. The
// vertical bar is decided, then the horizontal one with the vertical bar's width removed. If the
// horizontal bar then took enough height, the vertical bar is checked again.
void TStringGrid::UpdateScrollBars() {
    if (!view_)
        return;
    view_->syncing_ = true;
    const bool vert = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool horz = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    // A bar shows only when there is something to scroll; showing one can
    // make the other necessary.
    view_->vbar()->setVisible(false);
    view_->hbar()->setVisible(false);
    const bool needV = vert && MaxTopRow() > fixedRows_;
    view_->vbar()->setVisible(needV);
    const bool needH = horz && MaxLeftCol() > fixedCols_;
    view_->hbar()->setVisible(needH);
    if (needH && !needV && vert && MaxTopRow() > fixedRows_)
        view_->vbar()->setVisible(true);
    view_->layoutBars();
    QScrollBar* vs = view_->vbar();
    vs->setRange(0, MaxTopRow() - fixedRows_);
    // One page is the number of wholly visible rows, and never less than 1.
    vs->setPageStep(std::max(1, VisibleRowCount()));
    vs->setValue(topRow_ - fixedRows_);
    // Without goThumbTracking, dragging the thumb reports a value only when it is released, so the
    // grid scrolls once.
    vs->setTracking((options_ & goThumbTracking) != 0);
    QScrollBar* hs = view_->hbar();
    hs->setRange(0, MaxLeftCol() - fixedCols_);
    hs->setPageStep(std::max(1, VisibleColCount()));
    hs->setValue(leftCol_ - fixedCols_);
    hs->setTracking((options_ & goThumbTracking) != 0);
    view_->syncing_ = false;
}

void TStringGrid::SetOptions(TGridOptions options) {
    // Switching editing off commits the pending text before the option takes effect.
    const bool editingOff = (options_ & goEditing) && !(options & goEditing);
    options_ = options;
    if (editingOff && editorMode_)
        CommitEditor();
    if ((options_ & goAlwaysShowEditor) && (options_ & goEditing) && !editorMode_)
        SetEditorMode(true);
    // Line options change the extents, so the scroll limits are recomputed.
    ClampScroll();
    UpdateScrollBars();
    Invalidate();
}

void TStringGrid::SetScrollBars(TScrollStyle s) {
    scrollBars_ = s;
    UpdateScrollBars();
}

// ---------------------------------------------------------------- cells

const std::string& TStringGrid::Cells(int col, int row) const {
    // The reference points into cells_ and stays valid only until that vector is reallocated, for
    // example by Resize.
    return InRange(col, row) ? cells_[std::size_t(Idx(col, row))].text : kEmpty;
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (!InRange(col, row))
        return;
    cells_[std::size_t(Idx(col, row))].text = text;
    // Writing the cell being edited also updates the editor, passed through OnGetEditText as on
    // opening; otherwise the next commit would overwrite the new text with stale editor text.
    if (editorMode_ && col == editCol_ && row == editRow_ && view_) {
        std::string shown = text;
        if (OnGetEditText)
            OnGetEditText(this, col, row, shown);
        view_->editor()->setText(QString::fromStdString(shown));
    }
    // Repaints only this cell; a cell that is not on screen has an empty rect and is skipped.
    if (view_) {
        const TRect r = CellRect(col, row);
        if (r.right > r.left && r.bottom > r.top)
            view_->update(ToQRect(r));
    }
}

// Each cell carries one integer tag, 0 when out of range; the grid only stores it.
std::intptr_t TStringGrid::Objects(int col, int row) const {
    return InRange(col, row) ? cells_[std::size_t(Idx(col, row))].object : 0;
}

void TStringGrid::SetObjects(int col, int row, std::intptr_t value) {
    if (InRange(col, row))
        cells_[std::size_t(Idx(col, row))].object = value;
}

// One item per column, fixed columns included; an out-of-range row gives an empty list.
std::vector<std::string> TStringGrid::RowItems(int row) const {
    std::vector<std::string> items;
    if (row < 0 || row >= rowCount_)
        return items;
    for (int c = 0; c < colCount_; ++c)
        items.push_back(Cells(c, row));
    return items;
}

// Missing items clear their cells and extra items are ignored: 3 items into 5 columns leave the
// last two cells empty.
void TStringGrid::SetRowItems(int row, const std::vector<std::string>& items) {
    if (row < 0 || row >= rowCount_)
        return;
    for (int c = 0; c < colCount_; ++c)
        SetCells(c, row, std::size_t(c) < items.size() ? items[std::size_t(c)] : std::string());
}

std::string TStringGrid::RowCommaText(int row) const {
    return JoinCommaText(RowItems(row));
}

void TStringGrid::SetRowCommaText(int row, const std::string& commaText) {
    SetRowItems(row, SplitCommaText(commaText));
}

// Same rule down a column: missing items clear cells and extra items are ignored.
void TStringGrid::SetColCommaText(int col, const std::string& commaText) {
    if (col < 0 || col >= colCount_)
        return;
    const auto items = SplitCommaText(commaText);
    for (int r = 0; r < rowCount_; ++r)
        SetCells(col, r, std::size_t(r) < items.size() ? items[std::size_t(r)] : std::string());
}

// Clears text and tag in every cell; counts and sizes stay.
void TStringGrid::ClearCells() {
    for (auto& c : cells_)
        c = CellData{};
    Invalidate();
}

// Moves a whole block of rows, tags included, and the row heights with them. From 1 to 3, rows 1,
// 2, 3 become 2, 3, 1; from 3 to 1 they become 3, 1, 2.
void TStringGrid::MoveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_ || from == to)
        return;
    auto rowBegin = [this](int r) { return cells_.begin() + std::ptrdiff_t(r) * colCount_; };
    if (from < to) {
        std::rotate(rowBegin(from), rowBegin(from + 1), rowBegin(to + 1));
        std::rotate(rowHeights_.begin() + from, rowHeights_.begin() + from + 1,
                    rowHeights_.begin() + to + 1);
    } else {
        std::rotate(rowBegin(to), rowBegin(from), rowBegin(from + 1));
        std::rotate(rowHeights_.begin() + to, rowHeights_.begin() + from,
                    rowHeights_.begin() + from + 1);
    }
    Invalidate();
    if (OnRowMoved)
        OnRowMoved(this, from, to);
}

// Rotates each row's slice of cells the same way MoveRow rotates rows, then applies the same
// rotation to the widths.
void TStringGrid::MoveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_ || from == to)
        return;
    for (int r = 0; r < rowCount_; ++r) {
        auto b = cells_.begin() + std::ptrdiff_t(r) * colCount_;
        if (from < to)
            std::rotate(b + from, b + from + 1, b + to + 1);
        else
            std::rotate(b + to, b + from, b + from + 1);
    }
    if (from < to)
        std::rotate(colWidths_.begin() + from, colWidths_.begin() + from + 1,
                    colWidths_.begin() + to + 1);
    else
        std::rotate(colWidths_.begin() + to, colWidths_.begin() + from,
                    colWidths_.begin() + from + 1);
    Invalidate();
    if (OnColumnMoved)
        OnColumnMoved(this, from, to);
}

// ---------------------------------------------------------------- current cell

bool TStringGrid::MoveCurrent(int col, int row, bool anchor) {
    // Fixed and out-of-range cells can never become current, and OnSelectCell can veto the move by
    // clearing can. With anchor false the anchor stays, which extends a range selection. Returns
    // true even when the cell does not change.
    if (!InRange(col, row) || col < fixedCols_ || row < fixedRows_)
        return false;
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, can);
    if (!can)
        return false;
    // Leaving the edited cell saves its text before the current cell changes.
    if (editorMode_ && (col != editCol_ || row != editRow_))
        CommitEditor();
    col_ = col;
    row_ = row;
    if (anchor) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    ScrollInView(col, row);
    if ((options_ & goAlwaysShowEditor) && (options_ & goEditing))
        SetEditorMode(true);
    Invalidate();
    return true;
}

bool TStringGrid::FocusCell(int col, int row) {
    return MoveCurrent(col, row, true);
}
void TStringGrid::SetCol(int col) {
    MoveCurrent(col, row_, true);
}
void TStringGrid::SetRow(int row) {
    MoveCurrent(col_, row, true);
}

TGridRect TStringGrid::Selection() const {
    // The rectangle spans the current cell and the anchor in either order. In row-select mode it
    // covers every non-fixed column of those rows.
    if (options_ & goRowSelect)
        return {fixedCols_, std::min(row_, anchorRow_), colCount_ - 1, std::max(row_, anchorRow_)};
    return {std::min(col_, anchorCol_), std::min(row_, anchorRow_), std::max(col_, anchorCol_),
            std::max(row_, anchorRow_)};
}

// Moves the current cell to the top-left corner. Only with goRangeSelect does the bottom-right
// corner become the anchor; otherwise the selection is that one cell.
void TStringGrid::SetSelection(TGridRect r) {
    if (!MoveCurrent(r.left, r.top, true))
        return;
    if (options_ & goRangeSelect) {
        anchorCol_ = std::clamp(r.right, fixedCols_, std::max(fixedCols_, colCount_ - 1));
        anchorRow_ = std::clamp(r.bottom, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    }
    Invalidate();
}

// Effects run only on a real change. This also ends the loop from the scroll bar's valueChanged
// back into this method, and OnTopLeftChanged fires once per real scroll.
void TStringGrid::SetTopRow(int row) {
    const int old = topRow_;
    topRow_ = row;
    ClampScroll();
    if (topRow_ != old) {
        UpdateScrollBars();
        PositionEditor();
        Invalidate();
        if (OnTopLeftChanged)
            OnTopLeftChanged(this);
    }
}

void TStringGrid::SetLeftCol(int col) {
    const int old = leftCol_;
    leftCol_ = col;
    ClampScroll();
    if (leftCol_ != old) {
        UpdateScrollBars();
        PositionEditor();
        Invalidate();
        if (OnTopLeftChanged)
            OnTopLeftChanged(this);
    }
}

// Counts rows wholly visible from topRow_; a partly shown last row is not counted. With 90 px free
// and 25 px rows the answer is 3.
int TStringGrid::VisibleRowCount() const {
    const int avail = (view_ ? view_->clientHeight() : 0) - FixedHeight();
    int used = 0, n = 0;
    for (int r = topRow_; r < rowCount_; ++r) {
        used += ExtentRow(r);
        if (used > avail)
            break;
        ++n;
    }
    return n;
}

int TStringGrid::VisibleColCount() const {
    const int avail = (view_ ? view_->clientWidth() : 0) - FixedWidth();
    int used = 0, n = 0;
    for (int c = leftCol_; c < colCount_; ++c) {
        used += ExtentCol(c);
        if (used > avail)
            break;
        ++n;
    }
    return n;
}

// Rows and columns that are fixed are always shown and are left alone.
void TStringGrid::ScrollInView(int col, int row) {
    if (row >= fixedRows_) {
        // A row above the view becomes the top row. A row below it gets the smallest top row that
        // shows it whole, found by the same upward walk as MaxTopRow. A row taller than the view
        // becomes the top row itself.
        if (row < topRow_)
            SetTopRow(row);
        else if (row >= topRow_ + VisibleRowCount()) {
            // Smallest top row that shows `row` whole.
            const int avail = (view_ ? view_->clientHeight() : 0) - FixedHeight();
            int used = 0, t = row;
            for (; t >= fixedRows_; --t) {
                used += ExtentRow(t);
                if (used > avail)
                    break;
            }
            SetTopRow(std::min(row, t + 1));
        }
    }
    if (col >= fixedCols_) {
        if (col < leftCol_)
            SetLeftCol(col);
        else if (col >= leftCol_ + VisibleColCount()) {
            // Same search as for rows, over widths.
            const int avail = (view_ ? view_->clientWidth() : 0) - FixedWidth();
            int used = 0, l = col;
            for (; l >= fixedCols_; --l) {
                used += ExtentCol(l);
                if (used > avail)
                    break;
            }
            SetLeftCol(std::min(col, l + 1));
        }
    }
}

// ---------------------------------------------------------------- geometry

TRect TStringGrid::CellRect(int col, int row) const {
    // Returns an empty rect for a cell out of range, scrolled off above or left, hidden, or
    // starting past the client area. The rect excludes the grid line and may run past the right or
    // bottom edge.
    TRect r{0, 0, 0, 0};
    if (!InRange(col, row))
        return r;
    if (col >= fixedCols_ && col < leftCol_)
        return r;
    if (row >= fixedRows_ && row < topRow_)
        return r;
    if (colWidths_[std::size_t(col)] < 0 || rowHeights_[std::size_t(row)] < 0)
        return r;
    int x = 0;
    // A fixed column sits after the fixed columns before it; a scrolling column sits after the
    // fixed area plus the columns from leftCol_.
    for (int c = 0; c < fixedCols_ && c < col; ++c)
        x += ExtentCol(c);
    if (col >= fixedCols_) {
        x = FixedWidth();
        for (int c = leftCol_; c < col; ++c)
            x += ExtentCol(c);
    }
    int y = 0;
    for (int rr = 0; rr < fixedRows_ && rr < row; ++rr)
        y += ExtentRow(rr);
    if (row >= fixedRows_) {
        y = FixedHeight();
        for (int rr = topRow_; rr < row; ++rr)
            y += ExtentRow(rr);
    }
    const int w = view_ ? view_->clientWidth() : 0;
    const int h = view_ ? view_->clientHeight() : 0;
    if (x >= w || y >= h)
        return r;
    return TRect{x, y, x + colWidths_[std::size_t(col)], y + rowHeights_[std::size_t(row)]};
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    const TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

// Each axis walks the fixed cells, then continues from the first scrolled-in cell. A point on a
// grid line belongs to the cell left of or above it, because extents include the line. If either
// axis misses, both results are -1.
TGridCoord TStringGrid::MouseCoord(int x, int y) const {
    TGridCoord out{-1, -1};
    if (x < 0 || y < 0)
        return out;
    auto find = [](int p, int fixedCount, int first, int count, auto extent) {
        int pos = 0;
        for (int i = 0; i < fixedCount; ++i) {
            pos += extent(i);
            if (p < pos)
                return i;
        }
        for (int i = first; i < count; ++i) {
            pos += extent(i);
            if (p < pos)
                return i;
        }
        return -1;
    };
    out.X = find(x, fixedCols_, leftCol_, colCount_, [this](int c) { return ExtentCol(c); });
    out.Y = find(y, fixedRows_, topRow_, rowCount_, [this](int r) { return ExtentRow(r); });
    if (out.X < 0 || out.Y < 0)
        return TGridCoord{-1, -1};
    return out;
}

// ---------------------------------------------------------------- look and painting

void TStringGrid::SetFixedColor(TColor c) {
    fixedColor_ = c;
    Invalidate();
}

void TStringGrid::FontChanged() {
    TWinControl::FontChanged();
    Invalidate();
}

void TStringGrid::ColorChanged() {
    TWinControl::ColorChanged();
    Invalidate();
}

// Fixed cells report only gdFixed and are never shown as selected or focused.
TGridDrawState TStringGrid::DrawStateOf(int col, int row) const {
    TGridDrawState s = 0;
    if (col < fixedCols_ || row < fixedRows_)
        return gdFixed;
    const TGridRect sel = Selection();
    if (col >= sel.left && col <= sel.right && row >= sel.top && row <= sel.bottom)
        s |= gdSelected;
    if (col == col_ && row == row_)
        s |= gdFocused;
    return s;
}

void TStringGrid::PaintCell(TCanvas* canvas, int col, int row, const TRect& rect) {
    const TGridDrawState state = DrawStateOf(col, row);
    // The font, pen and clip are reset for every cell so changes made by OnDrawCell do not spread
    // to the next cell.
    canvas->Font()->Assign(*Font());
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    canvas->ResetClipRect();
    if (state & gdFixed) {
        canvas->Brush()->SetColor(fixedColor_);
    } else {
        canvas->Brush()->SetColor(Color());
        const bool focusedCell = (state & gdFocused) != 0;
        // A focused cell inside the selection stays in normal colours unless goDrawFocusSelected
        // or goRowSelect is set; the dotted frame marks it instead.
        if ((state & gdSelected) &&
            (!focusedCell || (options_ & (goDrawFocusSelected | goRowSelect)))) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
    }
    if (defaultDrawing_) {
        canvas->FillRect(rect);
        // The text is inset 2 px from the cell's top-left corner.
        canvas->TextRect(rect, rect.left + 2, rect.top + 2, Cells(col, row));
    }
    // The handler runs after the default fill and text, so it draws over them.
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
    // The raised edge of a fixed cell follows the handler and is decided by
    // the default-drawing switch as the handler left it.
    // Its sides are those whose fixed grid lines are on.
    unsigned sides = 0;
    if (options_ & goFixedVertLine)
        sides |= BF_LEFT | BF_RIGHT;
    if (options_ & goFixedHorzLine)
        sides |= BF_TOP | BF_BOTTOM;
    if (defaultDrawing_ && (state & gdFixed) && gridLineWidth_ > 0 && sides != 0)
        DrawEdge(canvas, rect, BDR_RAISEDINNER, sides);
}

// Paints the region, row and column loops only where they meet the dirty rect, and stops each loop
// at the client edge.
void TStringGrid::PaintAll(QPainter& painter, const QRect& dirty) {
    const int vw = view_->clientWidth();
    const int vh = view_->clientHeight();
    painter.fillRect(QRect(0, 0, vw, vh), ToQColor(Color()));
    // Cells draw on the canvas; the lines and the focus frame go straight
    // to the painter.
    const TCanvas::PaintGuard paint(canvas_, &painter, TRect(0, 0, vw, vh));
    const int fixedW = FixedWidth();
    const int fixedH = FixedHeight();
    // Four regions, each clipped to itself: corner, fixed rows, fixed
    // columns, data.
    struct Region {
        int c0, c1, r0, r1;
        QRect clip;
    };
    const Region regions[4] = {
        {0, fixedCols_, 0, fixedRows_, QRect(0, 0, fixedW, fixedH)},
        {leftCol_, colCount_, 0, fixedRows_, QRect(fixedW, 0, vw - fixedW, fixedH)},
        {0, fixedCols_, topRow_, rowCount_, QRect(0, fixedH, fixedW, vh - fixedH)},
        {leftCol_, colCount_, topRow_, rowCount_, QRect(fixedW, fixedH, vw - fixedW, vh - fixedH)},
    };
    for (const Region& reg : regions) {
        const QRect clip = reg.clip.intersected(dirty);
        if (clip.isEmpty())
            continue;
        // Fixed rows start at y 0 and scrolling rows at fixedH; columns use the same rule for x.
        int y = reg.r0 < fixedRows_ && reg.r1 == fixedRows_ ? 0 : fixedH;
        for (int r = reg.r0; r < reg.r1 && y < vh; ++r) {
            const int rh = rowHeights_[std::size_t(r)];
            if (rh < 0)
                continue;
            int x = reg.c0 < fixedCols_ && reg.c1 == fixedCols_ ? 0 : fixedW;
            for (int c = reg.c0; c < reg.c1 && x < vw; ++c) {
                const int cw = colWidths_[std::size_t(c)];
                if (cw < 0)
                    continue;
                const QRect cellArea(x, y, ExtentCol(c), ExtentRow(r));
                if (cellArea.intersects(clip)) {
                    painter.save();
                    // Clipping to the region keeps partly scrolled cells from drawing over the
                    // fixed area.
                    painter.setClipRect(clip);
                    const TRect rect{x, y, x + cw, y + rh};
                    PaintCell(&canvas_, c, r, rect);
                    painter.restore();
                    // Lines right of and below the cell.
                    painter.save();
                    painter.setClipRect(clip);
                    const QColor lineColor =
                        ToQColor((c < fixedCols_ || r < fixedRows_) ? clBlack : clSilver);
                    const int lw = gridLineWidth_;
                    // The line sits in the extent gap right of and below the cell. When this
                    // cell's line is off, the gap is filled with the background. Fixed lines are
                    // black and data lines silver.
                    if (lw > 0 && (options_ & (goFixedVertLine | goVertLine))) {
                        const bool draw =
                            LineVert(c) && (r >= fixedRows_ || (options_ & goFixedVertLine));
                        painter.fillRect(QRect(x + cw, y, lw, ExtentRow(r)),
                                         draw ? lineColor : ToQColor(Color()));
                    }
                    if (lw > 0 && (options_ & (goFixedHorzLine | goHorzLine))) {
                        const bool draw =
                            LineHorz(r) && (c >= fixedCols_ || (options_ & goFixedHorzLine));
                        painter.fillRect(QRect(x, y + rh, ExtentCol(c), lw),
                                         draw ? lineColor : ToQColor(Color()));
                    }
                    painter.restore();
                }
                x += ExtentCol(c);
            }
            y += ExtentRow(r);
        }
    }
    // The focused cell of a grid that has the focus gets a dotted frame.
    if (view_->hasFocus() && !editorMode_ && !(options_ & goRowSelect)) {
        const TRect f = CellRect(col_, row_);
        if (f.right > f.left && f.bottom > f.top) {
            painter.save();
            painter.setClipRect(QRect(fixedW, fixedH, vw - fixedW, vh - fixedH));
            QPen pen(Qt::black, 1, Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Shrunk by 1 so the right and bottom pixels of the frame fall inside the cell.
            painter.drawRect(QRect(f.left, f.top, f.Width() - 1, f.Height() - 1));
            painter.restore();
        }
    }
}

// ---------------------------------------------------------------- in-place editor

void TStringGrid::SetEditorMode(bool on) {
    // Turning the editor off is the same as committing it. Turning it on needs goEditing and a
    // non-fixed current cell, otherwise nothing happens.
    if (on == editorMode_)
        return;
    if (!on) {
        CommitEditor();
        return;
    }
    if (!(options_ & goEditing) || !InRange(col_, row_) || col_ < fixedCols_ || row_ < fixedRows_)
        return;
    editCol_ = col_;
    editRow_ = row_;
    std::string value = Cells(col_, row_);
    if (OnGetEditText)
        OnGetEditText(this, col_, row_, value);
    editorMode_ = true;
    QLineEdit* ed = view_->editor();
    ed->setText(QString::fromStdString(value));
    // Selecting all means the first key typed replaces the shown text.
    ed->selectAll();
    PositionEditor();
    ed->show();
    ed->setFocus();
}

// Returns empty text when no editor is open.
std::string TStringGrid::EditorText() const {
    return editorMode_ ? view_->editor()->text().toStdString() : std::string();
}

void TStringGrid::SetEditorText(const std::string& s) {
    if (editorMode_)
        view_->editor()->setText(QString::fromStdString(s));
}

void TStringGrid::CommitEditor() {
    if (!editorMode_)
        return;
    // Cleared before hide, so a FocusOut the editor gets while hiding does not commit again
    // through eventFilter.
    editorMode_ = false;
    QLineEdit* ed = view_->editor();
    const std::string text = ed->text().toStdString();
    ed->hide();
    const int c = editCol_, r = editRow_;
    editCol_ = editRow_ = -1;
    if (!InRange(c, r))
        return;
    // Written directly rather than through SetCells, so the editor is not refreshed; OnSetEditText
    // then sees the final text.
    cells_[std::size_t(Idx(c, r))].text = text;
    if (OnSetEditText)
        OnSetEditText(this, c, r, text);
    Invalidate();
}

// The typed text is dropped and the cell keeps its old value.
void TStringGrid::CancelEditor() {
    if (!editorMode_)
        return;
    editorMode_ = false;
    editCol_ = editRow_ = -1;
    view_->editor()->hide();
}

void TStringGrid::PositionEditor() {
    if (!editorMode_ || !view_)
        return;
    const TRect r = CellRect(editCol_, editRow_);
    QLineEdit* ed = view_->editor();
    if (r.right <= r.left || r.bottom <= r.top) {
        // Moved away rather than hidden, so it keeps its text and stays in editor mode while
        // scrolled out of view.
        ed->setGeometry(-1000, -1000, 10, 10); // scrolled away; keeps its text
        return;
    }
    ed->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ---------------------------------------------------------------- mouse and keys

namespace ndui {

// Checks run in order: column sizing at a cell edge in a fixed row, row sizing at a bottom edge in
// a fixed column, row moving, column moving, then plain selection. A press on a fixed cell that
// matches none of these starts no drag.
void GridView::mousePressEvent(QMouseEvent* e) {
    if (!grid_)
        return;
    TStringGrid& g = *grid_;
    const int x = int(e->position().x()), y = int(e->position().y());
    int col = -1, row = -1;
    g.MouseToCell(x, y, col, row);
    drag_ = Drag::None;
    if (e->button() == Qt::LeftButton && col >= 0 && row >= 0) {
        const TRect r = g.CellRect(col, row);
        if ((g.options_ & goColSizing) && row < g.fixedRows_ &&
            (std::abs(x - r.right) <= 2 || std::abs(x - r.left) <= 2)) {
            // Size the column whose right line is under the pointer.
            int target = std::abs(x - r.right) <= 2 ? col : col - 1;
            while (target >= 0 && g.colWidths_[std::size_t(target)] < 0)
                --target;
            if (target >= 0) {
                drag_ = Drag::SizeCol;
                dragIndex_ = target;
                dragStart_ = x;
                dragOrigSize_ = g.colWidths_[std::size_t(target)];
            }
        } else if ((g.options_ & goRowSizing) && col < g.fixedCols_ &&
                   std::abs(y - r.bottom) <= 2) {
            drag_ = Drag::SizeRow;
            dragIndex_ = row;
            dragStart_ = y;
            dragOrigSize_ = g.rowHeights_[std::size_t(row)];
        } else if ((g.options_ & goRowMoving) && col < g.fixedCols_ && row >= g.fixedRows_) {
            drag_ = Drag::MoveRow;
            dragIndex_ = row;
        } else if ((g.options_ & goColMoving) && row < g.fixedRows_ && col >= g.fixedCols_) {
            drag_ = Drag::MoveCol;
            dragIndex_ = col;
        } else if (col >= g.fixedCols_ && row >= g.fixedRows_) {
            const bool extend =
                (e->modifiers() & Qt::ShiftModifier) && (g.options_ & goRangeSelect);
            g.MoveCurrent(col, row, !extend);
            drag_ = Drag::Select;
            clickPending_ = true;
        }
    }
}

void GridView::mouseMoveEvent(QMouseEvent* e) {
    if (!grid_)
        return;
    TStringGrid& g = *grid_;
    const int x = int(e->position().x()), y = int(e->position().y());
    switch (drag_) {
    case Drag::SizeCol:
        // The new size is the size at the press plus the pointer's offset, never below 0, so a
        // drag cannot hide a column. Width 64, start 100, pointer at 80 gives 44.
        g.SetColWidths(dragIndex_, std::max(0, dragOrigSize_ + x - dragStart_));
        break;
    case Drag::SizeRow:
        g.SetRowHeights(dragIndex_, std::max(0, dragOrigSize_ + y - dragStart_));
        break;
    case Drag::Select: {
        // The current cell follows the pointer (not into fixed cells); with
        // range selection the anchor stays where the press was.
        int col = -1, row = -1;
        g.MouseToCell(x, y, col, row);
        if (col >= g.fixedCols_ && row >= g.fixedRows_ && (col != g.col_ || row != g.row_))
            g.MoveCurrent(col, row, !(g.options_ & goRangeSelect));
        break;
    }
    default:
        break;
    }
    if (drag_ == Drag::None) {
        // Sizing cursor over a sizable line of the fixed row.
        int col = -1, row = -1;
        g.MouseToCell(x, y, col, row);
        bool sizing = false;
        if ((g.options_ & goColSizing) && row >= 0 && row < g.fixedRows_ && col >= 0) {
            const TRect r = g.CellRect(col, row);
            // Only the right edge shows the sizing cursor, though a press also starts sizing at
            // the left edge.
            sizing = std::abs(x - r.right) <= 2;
        }
        if (sizing)
            setCursor(QCursor(Qt::SplitHCursor));
        else
            g.SetCursor(g.Cursor()); // the control's own
    }
}

void GridView::mouseReleaseEvent(QMouseEvent* e) {
    if (!grid_)
        return;
    TStringGrid& g = *grid_;
    if (drag_ == Drag::MoveRow || drag_ == Drag::MoveCol) {
        int col = -1, row = -1;
        g.MouseToCell(int(e->position().x()), int(e->position().y()), col, row);
        // The drop target is the row or column under the pointer. A drop on a fixed cell or
        // outside the grid (-1) does nothing.
        if (drag_ == Drag::MoveRow && row >= g.fixedRows_)
            g.MoveRow(dragIndex_, row);
        if (drag_ == Drag::MoveCol && col >= g.fixedCols_)
            g.MoveColumn(dragIndex_, col);
    }
    drag_ = Drag::None;
    // Click fires after any drag that began on a data cell, sizing excluded since those presses
    // never set clickPending_.
    if (clickPending_ && e->button() == Qt::LeftButton) {
        clickPending_ = false;
        g.Click();
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!grid_)
        return;
    TStringGrid& g = *grid_;
    if (g.options_ & goEditing) {
        int col = -1, row = -1;
        g.MouseToCell(int(e->position().x()), int(e->position().y()), col, row);
        // The press that came before already made the cell current, so a double click opens the
        // editor on the cell clicked.
        if (col == g.col_ && row == g.row_)
            g.SetEditorMode(true);
    }
}

void GridView::keyPressEvent(QKeyEvent* e) {
    if (!grid_)
        return;
    TStringGrid& g = *grid_;
    // Each key computes a target cell; one MoveCurrent at the end applies it, and Click fires only
    // if the cell really moved.
    const bool shift = (e->modifiers() & Qt::ShiftModifier) && (g.options_ & goRangeSelect);
    int col = g.col_, row = g.row_;
    const int page = std::max(1, g.VisibleRowCount());
    switch (e->key()) {
    case Qt::Key_Up:
        row = std::max(g.fixedRows_, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(g.rowCount_ - 1, row + 1);
        break;
    case Qt::Key_Left:
        // In row-select mode Left and Right scroll sideways instead of changing the current cell.
        if (g.options_ & goRowSelect)
            g.SetLeftCol(g.leftCol_ - 1);
        else
            col = std::max(g.fixedCols_, col - 1);
        break;
    case Qt::Key_Right:
        if (g.options_ & goRowSelect)
            g.SetLeftCol(g.leftCol_ + 1);
        else
            col = std::min(g.colCount_ - 1, col + 1);
        break;
    case Qt::Key_PageUp:
        row = std::max(g.fixedRows_, row - page);
        break;
    case Qt::Key_PageDown:
        row = std::min(g.rowCount_ - 1, row + page);
        break;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier)
            row = g.fixedRows_;
        else
            col = g.fixedCols_;
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier)
            row = g.rowCount_ - 1;
        else
            col = g.colCount_ - 1;
        break;
    case Qt::Key_F2:
        g.SetEditorMode(true);
        return;
    default: {
        const QString text = e->text();
        // Only a single ASCII character counts; other text is ignored.
        char key = text.size() == 1 && text[0].unicode() < 0x80 ? char(text[0].unicode()) : 0;
        if (key != 0) {
            if (g.options_ & goEditing) {
                if (key == '\r') {
                    g.SetEditorMode(true);
                } else if (key >= ' ' && !g.editorMode_) {
                    // Typing a printable key opens the editor and replaces its text with that key.
                    // Enter opens it with the existing text selected.
                    g.SetEditorMode(true);
                    if (g.editorMode_)
                        editor_->setText(QString(QChar(key)));
                }
            }
        }
        return;
    }
    }
    if ((col != g.col_ || row != g.row_) && g.MoveCurrent(col, row, !shift))
        g.Click();
}

} // namespace ndui

// OnContextPopup gets the point in the view's coordinates and can mark the event handled;
// otherwise the popup menu opens at the screen position. The event is consumed when handled or
// when a menu exists.
bool TStringGrid::EventBefore(QObject* receiver, QEvent* e) {
    if (e->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        bool handled = false;
        if (OnContextPopup) {
            const QPoint local = view_->mapFromGlobal(ce->globalPos());
            OnContextPopup(this, TPoint(local.x(), local.y()), handled);
        }
        if (!handled && popupMenu_)
            popupMenu_->Popup(ce->globalPos().x(), ce->globalPos().y());
        return handled || popupMenu_ != nullptr;
    }
    return TWinControl::EventBefore(receiver, e);
}
