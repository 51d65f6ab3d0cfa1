// TStringGrid: the semantics windows rely on (hidden columns, drawing order,
// cell selection veto, in-place editor hooks, scrolling of large grids).
#include "platform/ui/Grids.h"
#include "platform/ui/QtBridge.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TStringGrid> MakeGrid(int cols, int rows, int width = 400, int height = 300) {
    auto g = std::make_unique<TStringGrid>(nullptr);
    g->SetColCount(cols);
    g->SetRowCount(rows);
    g->SetDefaultColWidth(50);
    g->SetDefaultRowHeight(16);
    g->SetBounds(0, 0, width, height);
    return g;
}

QImage Render(TStringGrid& g) {
    return g.Widget()->grab().toImage();
}

TColor PixelAt(const QImage& img, int x, int y) {
    return FromQColor(img.pixelColor(x, y));
}

void Click(TStringGrid& g, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y),
                      g.Widget()->mapToGlobal(QPointF(x, y)), b, b, Qt::NoModifier);
    QApplication::sendEvent(g.Widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y),
                        g.Widget()->mapToGlobal(QPointF(x, y)), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.Widget(), &release);
}

void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(StringGrid, HiddenColumnTakesNoSpaceAndNoLine) {
    auto g = MakeGrid(4, 3);
    g->SetColWidths(1, -1);
    EXPECT_EQ(g->ColWidths(1), -1);
    EXPECT_EQ(g->CellRect(1, 1), TRect());
    const TRect c0 = g->CellRect(0, 1);
    const TRect c2 = g->CellRect(2, 1);
    EXPECT_EQ(c0, TRect(0, 17, 50, 33));
    // Column 2 follows column 0 and its one line directly.
    EXPECT_EQ(c2.left, c0.right + 1);
    int col = -1, row = -1;
    g->MouseToCell(c2.left + 1, c2.top + 1, col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    // A width of 0 keeps the line.
    g->SetColWidths(1, 0);
    EXPECT_EQ(g->CellRect(2, 1).left, c0.right + 2);
    g->SetColWidths(1, 50);
    EXPECT_EQ(g->CellRect(2, 1).left, c0.right + 52);
}

TEST(StringGrid, MouseToCellOutsideGivesMinusOne) {
    auto g = MakeGrid(2, 2);
    int col = 0, row = 0;
    g->MouseToCell(390, 290, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
}

// The raised edge of a fixed cell is drawn after OnDrawCell, and only when
// default drawing is on once the handler returns.
TEST(StringGrid, FixedCellEdgeFollowsHandlerAndSwitch) {
    struct Case {
        bool switchOffInHandler;
        bool switchOnAgain;
        bool fixedLines;
        bool edgeExpected;
    };
    const Case cases[] = {{false, false, true, true},
                          {true, false, true, false},
                          {true, true, true, true},
                          {false, false, false, false}};
    for (const Case& c : cases) {
        auto g = MakeGrid(3, 3);
        if (!c.fixedLines)
            g->SetOptions(g->Options() & ~(goFixedVertLine | goFixedHorzLine));
        std::vector<std::pair<int, int>> order;
        g->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect rect, TGridDrawState state) {
            order.emplace_back(ACol, ARow);
            TCanvas* cv = g->Canvas();
            ASSERT_TRUE(cv->Drawing());
            if (ACol == 1 && ARow == 0) {
                EXPECT_TRUE(state & gdFixed);
                if (c.switchOffInHandler)
                    g->SetDefaultDrawing(false);
                cv->Brush()->SetColor(clRed);
                cv->FillRect(rect);
                if (c.switchOnAgain)
                    g->SetDefaultDrawing(true);
            } else {
                g->SetDefaultDrawing(true);
            }
        };
        const QImage img = Render(*g);
        const TRect r = g->CellRect(1, 0);
        // Middle of the cell is the handler's red either way.
        EXPECT_EQ(PixelAt(img, r.left + 10, r.top + 8), clRed);
        const TColor corner = PixelAt(img, r.left, r.top);
        if (c.edgeExpected)
            EXPECT_NE(corner, clRed) << "edge expected";
        else
            EXPECT_EQ(corner, clRed) << "no edge expected";
        EXPECT_FALSE(order.empty());
    }
}

TEST(StringGrid, DefaultDrawingFillsBeforeHandlerAndDisabledGridPaints) {
    auto g = MakeGrid(3, 3);
    g->SetCells(1, 1, "abc");
    g->SetEnabled(false);
    int calls = 0;
    TColor brushSeen = 0;
    g->OnDrawCell = [&](TObject*, int ACol, int ARow, TRect, TGridDrawState state) {
        ++calls;
        if (ACol == 2 && ARow == 2) {
            EXPECT_EQ(state & gdFixed, 0u);
            brushSeen = g->Canvas()->Brush()->Color();
        }
    };
    g->SetColor(clYellow);
    const QImage img = Render(*g);
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(brushSeen, clYellow);
    const TRect r = g->CellRect(2, 2);
    EXPECT_EQ(PixelAt(img, r.left + 40, r.top + 3), clYellow);
}

TEST(StringGrid, SelectCellVetoKeepsCurrentCell) {
    auto g = MakeGrid(5, 5);
    std::vector<std::pair<int, int>> asked;
    g->OnSelectCell = [&](TObject*, int ACol, int ARow, bool& can) {
        asked.emplace_back(ACol, ARow);
        can = ACol != 3;
    };
    int clicks = 0;
    g->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_EQ(g->Col(), 1);
    g->SetCol(3);
    EXPECT_EQ(g->Col(), 1);
    g->SetCol(2);
    EXPECT_EQ(g->Col(), 2);
    const TRect r3 = g->CellRect(3, 2);
    Click(*g, r3.left + 5, r3.top + 5);
    EXPECT_EQ(g->Col(), 2);
    const TRect r4 = g->CellRect(4, 3);
    Click(*g, r4.left + 5, r4.top + 5);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2], std::make_pair(3, 2));
    // A click on a fixed cell selects nothing.
    Click(*g, 5, 5);
    EXPECT_EQ(g->Col(), 4);
}

// The editor shows what OnGetEditText gives (HEX) and OnSetEditText stores
// what the user typed back in the cell's own form (decimal).
TEST(StringGrid, EditorHooksConvertBothWays) {
    auto g = MakeGrid(3, 4);
    g->SetOptions(g->Options() | goEditing);
    g->SetCells(2, 1, "255");
    g->OnGetEditText = [](TObject*, int, int, std::string& v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%X", std::stoi(v));
        v = buf;
    };
    std::vector<std::string> set;
    g->OnSetEditText = [&](TObject*, int c, int r, const std::string& v) {
        EXPECT_FALSE(g->EditorMode());
        set.push_back(v);
        g->SetCells(c, r, std::to_string(std::stoi(v, nullptr, 16)));
    };
    g->FocusCell(2, 1);
    g->SetEditorMode(true);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->EditorText(), "FF");
    g->SetEditorText("1F");
    g->SetEditorMode(false);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], "1F");
    EXPECT_EQ(g->Cells(2, 1), "31");

    // Escape leaves the cell as it was and tells nobody.
    g->SetEditorMode(true);
    auto* editor = g->Widget()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("77");
    Key(editor, Qt::Key_Escape);
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(g->Cells(2, 1), "31");

    // Editing switched off at run time while the editor is open: what was
    // typed is kept, and the editor does not open again.
    g->SetEditorMode(true);
    g->SetEditorText("A");
    g->SetOptions(g->Options() & ~goEditing);
    EXPECT_FALSE(g->EditorMode());
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(g->Cells(2, 1), "10");
    g->SetEditorMode(true);
    EXPECT_FALSE(g->EditorMode());
}

TEST(StringGrid, EnterAndTypingOpenTheEditor) {
    auto g = MakeGrid(3, 3);
    g->SetOptions(g->Options() | goEditing);
    g->FocusCell(1, 1);
    Key(g->Widget(), Qt::Key_7, "7");
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->EditorText(), "7");
    auto* editor = g->Widget()->findChild<QLineEdit*>();
    Key(editor, Qt::Key_Return, "\r");
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Cells(1, 1), "7");
}

TEST(StringGrid, CellsSurviveResizeAndRowsMove) {
    auto g = MakeGrid(3, 3);
    g->SetRowCommaText(0, "Name,\"A b\",C");
    EXPECT_EQ(g->Cells(1, 0), "A b");
    EXPECT_EQ(g->RowCommaText(0), "Name,\"A b\",C");
    g->SetCells(2, 2, "x");
    g->SetObjects(2, 2, 42);
    g->SetColCount(5);
    g->SetRowCount(6);
    EXPECT_EQ(g->Cells(2, 2), "x");
    EXPECT_EQ(g->Objects(2, 2), 42);
    EXPECT_EQ(g->Cells(1, 0), "A b");
    g->SetRowCount(2);
    EXPECT_EQ(g->Cells(2, 2), "");
    g->SetRowCount(4);
    EXPECT_EQ(g->Cells(2, 2), "");
    g->SetCells(0, 1, "r1");
    g->SetCells(0, 3, "r3");
    int from = -1, to = -1;
    g->OnRowMoved = [&](TObject*, int f, int t) {
        from = f;
        to = t;
    };
    g->MoveRow(3, 1);
    EXPECT_EQ(g->Cells(0, 1), "r3");
    EXPECT_EQ(g->Cells(0, 2), "r1");
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 1);
    // Out-of-range access reads empty and writes nothing.
    EXPECT_EQ(g->Cells(-1, 0), "");
    g->SetCells(99, 0, "no");
    EXPECT_EQ(g->Cells(99, 0), "");
}

TEST(StringGrid, LargeGridScrollsByRows) {
    auto g = MakeGrid(101, 2001, 600, 400);
    g->SetOptions(g->Options() | goThumbTracking);
    EXPECT_EQ(g->TopRow(), 1);
    g->SetTopRow(1500);
    EXPECT_EQ(g->TopRow(), 1500);
    EXPECT_EQ(g->CellRect(5, 1500).top, 17);
    EXPECT_EQ(g->CellRect(5, 10), TRect());
    // The last rows stay in view: the top row stops early.
    g->SetTopRow(5000);
    EXPECT_LT(g->TopRow(), 2000);
    EXPECT_GT(g->TopRow() + g->VisibleRowCount(), 1999);
    // Moving the current cell down with the keyboard scrolls it into view.
    g->SetTopRow(1);
    g->FocusCell(1, 1);
    for (int i = 0; i < 40; ++i)
        Key(g->Widget(), Qt::Key_Down);
    EXPECT_EQ(g->Row(), 41);
    EXPECT_GT(g->CellRect(1, 41).bottom, 0);
    int cells = 0;
    g->OnDrawCell = [&](TObject*, int, int, TRect, TGridDrawState) { ++cells; };
    Render(*g);
    // Only what is on screen is drawn.
    EXPECT_LT(cells, 30 * 12);
}

// The window sees a key first; a key it swallows neither moves nor edits.
TEST(StringGrid, KeyPressHandlerSeesKeysFirst) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto g = MakeGrid(3, 3);
    g->SetParent(&form);
    form.Show();
    g->SetOptions(g->Options() | goEditing);
    g->FocusCell(1, 1);
    std::vector<char> keys;
    g->OnKeyPress = [&](TObject*, char& key) {
        keys.push_back(key);
        if (key == '7')
            key = 0;
    };
    KeyAsUser(g.get(), Qt::Key_7, "7");
    EXPECT_FALSE(g->EditorMode());
    KeyAsUser(g.get(), Qt::Key_8, "8");
    EXPECT_TRUE(g->EditorMode());
    EXPECT_EQ(g->EditorText(), "8");
    EXPECT_EQ(keys, (std::vector<char>{'7', '8'}));
    g->SetParent(nullptr);
}

TEST(StringGrid, NewFixedCountsStartAtTheFirstFreeCell) {
    auto g = MakeGrid(6, 40);
    g->FocusCell(4, 20);
    g->SetTopRow(15);
    g->SetFixedCols(0);
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(g->LeftCol(), 0);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->TopRow(), 1);
    g->SetFixedRows(2);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->TopRow(), 2);
    // Counts are bounded by the size: at least one free row and column.
    g->SetFixedCols(99);
    EXPECT_EQ(g->FixedCols(), 5);
    g->SetColCount(0);
    EXPECT_EQ(g->ColCount(), 1);
    EXPECT_EQ(g->FixedCols(), 0);
}

// Dragging with the button held moves the current cell; the program editor
// builds its own selection on that.
TEST(StringGrid, DragMovesTheCurrentCell) {
    auto g = MakeGrid(5, 10);
    g->SetOptions(g->Options() & ~goRangeSelect);
    std::vector<int> rows;
    g->OnSelectCell = [&](TObject*, int, int r, bool&) { rows.push_back(r); };
    const TRect a = g->CellRect(2, 2), b = g->CellRect(2, 5);
    QWidget* w = g->Widget();
    auto send = [w](QEvent::Type t, const TRect& r, Qt::MouseButtons held) {
        const QPointF at(r.left + 5, r.top + 5);
        QMouseEvent e(t, at, w->mapToGlobal(at),
                      t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    EXPECT_EQ(g->Row(), 5);
    EXPECT_EQ(rows, (std::vector<int>{2, 5}));
    EXPECT_EQ(g->Selection().top, 5); // no range without range selection
}

TEST(StringGrid, ContextRequestOnTheEditorGoesToTheGrid) {
    auto g = MakeGrid(3, 3);
    g->SetOptions(g->Options() | goEditing);
    g->FocusCell(1, 1);
    g->SetEditorMode(true);
    int asked = 0;
    TPoint where;
    g->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        ++asked;
        where = p;
        g->SetEditorMode(false);
        handled = true;
    };
    auto* editor = g->Widget()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), editor->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(editor, &e);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(g->EditorMode());
    const TRect cell = g->CellRect(1, 1);
    EXPECT_EQ(where, TPoint(cell.left + 3, cell.top + 3));
}

TEST(StringGrid, TabMovesBetweenCellsOnlyWithTheOption) {
    auto g = MakeGrid(3, 3);
    g->FocusCell(2, 1);
    Key(g->Widget(), Qt::Key_Tab);
    EXPECT_EQ(g->Col(), 2); // Tab leaves the grid
    g->SetOptions(g->Options() | goTabs);
    Key(g->Widget(), Qt::Key_Tab);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 2); // wrapped to the next row
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(g->Widget(), &back);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 1);
}

// A left click on a data cell: the release handler finds the cell under the
// pointer and the cell is already the current one; a right click moves
// nothing and fires no OnClick.
TEST(StringGrid, MouseUpSeesTheClickedCell) {
    auto g = MakeGrid(4, 5);
    struct Up {
        TMouseButton button;
        int col, row;       // under the pointer
        int curCol, curRow; // current cell at that time
    };
    std::vector<Up> ups;
    g->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        Up u{b, -1, -1, g->Col(), g->Row()};
        g->MouseToCell(x, y, u.col, u.row);
        ups.push_back(u);
    };
    int clicks = 0;
    g->OnClick = [&](TObject*) { ++clicks; };
    const TRect r = g->CellRect(2, 3);
    Click(*g, r.left + 3, r.top + 3);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].button, mbLeft);
    EXPECT_EQ(std::make_pair(ups[0].col, ups[0].row), std::make_pair(2, 3));
    EXPECT_EQ(std::make_pair(ups[0].curCol, ups[0].curRow), std::make_pair(2, 3));
    EXPECT_EQ(clicks, 1);
    const TRect r2 = g->CellRect(3, 1);
    Click(*g, r2.left + 3, r2.top + 3, Qt::RightButton);
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[1].button, mbRight);
    EXPECT_EQ(std::make_pair(ups[1].col, ups[1].row), std::make_pair(3, 1));
    EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(2, 3));
    EXPECT_EQ(clicks, 1);
}

// Scroll bars show only where asked for and where there is something to
// scroll; without them the keyboard still scrolls.
TEST(StringGrid, ScrollBarsFollowTheSetting) {
    auto g = MakeGrid(20, 60, 300, 200);
    auto bars = g->Widget()->findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    auto shown = [&](Qt::Orientation o) {
        for (QScrollBar* b : bars)
            if (b->orientation() == o)
                return !b->isHidden();
        return false;
    };
    struct Case {
        TScrollStyle style;
        bool vert, horz;
    };
    const Case cases[] = {{ssBoth, true, true},
                          {ssVertical, true, false},
                          {ssHorizontal, false, true},
                          {ssNone, false, false}};
    for (const Case& c : cases) {
        g->SetScrollBars(c.style);
        EXPECT_EQ(shown(Qt::Vertical), c.vert) << c.style;
        EXPECT_EQ(shown(Qt::Horizontal), c.horz) << c.style;
    }
    g->FocusCell(1, 1);
    for (int i = 0; i < 30; ++i)
        Key(g->Widget(), Qt::Key_Down);
    EXPECT_EQ(g->Row(), 31);
    EXPECT_GT(g->TopRow(), 1);
    // A grid that fits has nothing to scroll.
    auto small = MakeGrid(3, 3);
    small->SetScrollBars(ssBoth);
    for (QScrollBar* b : small->Widget()->findChildren<QScrollBar*>())
        EXPECT_TRUE(b->isHidden());
}
