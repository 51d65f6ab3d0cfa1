// Merged grid cells painted into a bitmap through the grid's own cell
// painting: the merged rectangles, the raised edge around a merged header
// and the grid's own edge elsewhere.
#include "core/services/GridCellMerger.h"
#include "platform/ui/UI.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Columns 50, 60 and 40 pixels, rows 20 pixels, one-pixel lines; row 0 is
// the fixed header, no fixed column.
class GridCellMergerTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid_ = new TStringGrid(&form_);
        grid_->SetParent(&form_);
        grid_->SetColCount(3);
        grid_->SetRowCount(4);
        grid_->SetFixedCols(0);
        grid_->SetFixedRows(1);
        grid_->SetDefaultRowHeight(20);
        grid_->SetColWidths(0, 50);
        grid_->SetColWidths(1, 60);
        grid_->SetColWidths(2, 40);
        grid_->SetFixedColor(clBtnFace);
        grid_->SetColor(clWhite);
        grid_->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState) {
            merger_.BeginCell(grid_);
            for (const Merge& m : merges_) {
                if (m.columns)
                    merger_.MergeColumns(grid_, rect, c, r, m.first, m.last, m.line);
                else
                    merger_.MergeRows(grid_, rect, c, r, m.first, m.last, m.line);
            }
            drawn_[{c, r}] = rect;
            defaultAfterMerges_[{c, r}] = grid_->DefaultDrawing();
            TCanvas* canvas = grid_->Canvas();
            canvas->Brush()->SetColor(kFill);
            canvas->FillRect(rect);
            merger_.EndCell(grid_, rect);
            EXPECT_FALSE(merger_.EdgePending(grid_));
        };
    }

    // The cell's rectangle in the grid's client area (lines of one pixel).
    TRect CellArea(int c, int r) const {
        int x = 0;
        for (int i = 0; i < c; ++i)
            x += grid_->ColWidths(i) + 1;
        const int y = r * 21;
        return {x, y, x + grid_->ColWidths(c), y + 20};
    }

    TRect Drawn(int c, int r) { return drawn_[{c, r}]; }
    bool DefaultAfter(int c, int r) { return defaultAfterMerges_[{c, r}]; }

    // Paints one cell into the bitmap as the grid's paint does.
    void Paint(int c, int r) {
        grid_->Canvas()->BeginPaint(bitmap_.Canvas()->Painter(), TRect(0, 0, 200, 100));
        grid_->PaintCell(grid_->Canvas(), c, r, CellArea(c, r));
        grid_->Canvas()->EndPaint();
    }

    struct Merge {
        bool columns;
        int first, last, line;
    };
    static constexpr TColor kFill = 0x00C08040;

    TForm form_{nullptr};
    TStringGrid* grid_ = nullptr;
    TGridCellMerger merger_;
    std::vector<Merge> merges_;
    std::map<std::pair<int, int>, TRect> drawn_;
    std::map<std::pair<int, int>, bool> defaultAfterMerges_;
    TBitmap bitmap_{200, 100};
};

TEST_F(GridCellMergerTest, HeaderMergeOfTwoColumnsGetsTheEnlargedRectanglesAndOneRaisedEdge) {
    merges_ = {{true, 0, 1, 0}};
    bitmap_.Canvas()->Brush()->SetColor(clBlack);
    bitmap_.Canvas()->FillRect(TRect(0, 0, 200, 100));

    Paint(0, 0);
    // The first column reaches over the second by its width alone.
    EXPECT_EQ(Drawn(0, 0), TRect(0, 0, 110, 20));
    EXPECT_FALSE(DefaultAfter(0, 0));
    const TColor light = ColorToRGB(clBtnHighlight);
    const TColor shadow = ColorToRGB(clBtnShadow);
    EXPECT_EQ(bitmap_.Pixel(0, 10), light);
    EXPECT_EQ(bitmap_.Pixel(60, 0), light);
    EXPECT_EQ(bitmap_.Pixel(109, 10), shadow);
    EXPECT_EQ(bitmap_.Pixel(60, 19), shadow);
    // No edge of the single cell where column 0 ends.
    EXPECT_EQ(bitmap_.Pixel(49, 10), kFill);

    Paint(1, 0);
    // The last column reaches back over the first by its width and the line.
    EXPECT_EQ(Drawn(1, 0), TRect(0, 0, 111, 20));
    EXPECT_EQ(bitmap_.Pixel(110, 10), shadow);
    EXPECT_EQ(bitmap_.Pixel(0, 10), light);
    EXPECT_EQ(bitmap_.Pixel(51, 10), kFill);
}

TEST_F(GridCellMergerTest, ACellOutsideEveryMergeKeepsTheGridsOwnEdge) {
    merges_ = {{true, 0, 1, 0}, {false, 1, 2, 1}};
    Paint(2, 0);
    EXPECT_EQ(Drawn(2, 0), CellArea(2, 0));
    EXPECT_TRUE(DefaultAfter(2, 0));
    // The edge comes from the grid, around the cell's own rectangle.
    const TRect own = CellArea(2, 0);
    EXPECT_EQ(bitmap_.Pixel(own.left, 10), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(bitmap_.Pixel(own.right - 1, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(bitmap_.Pixel(own.left + 5, 10), kFill);

    // A data cell outside the merges: nothing but the fill.
    Paint(0, 3);
    EXPECT_TRUE(DefaultAfter(0, 3));
    EXPECT_EQ(bitmap_.Pixel(0, 3 * 21 + 10), kFill);
    EXPECT_EQ(bitmap_.Pixel(49, 3 * 21 + 10), kFill);
}

TEST_F(GridCellMergerTest, AMergeInTheDataAreaSwitchesTheGridEdgeOffAndDrawsNone) {
    merges_ = {{false, 1, 3, 1}};
    Paint(1, 1);
    // The first row reaches down over rows 2 and 3 by their heights.
    EXPECT_EQ(Drawn(1, 1), TRect(51, 21, 111, 81));
    EXPECT_FALSE(DefaultAfter(1, 1));
    EXPECT_EQ(bitmap_.Pixel(51, 30), kFill);
    EXPECT_EQ(bitmap_.Pixel(110, 80), kFill);

    Paint(1, 3);
    // The last row reaches up by the heights of rows 1 and 2 and two lines.
    EXPECT_EQ(Drawn(1, 3), TRect(51, 21, 111, 83));
    EXPECT_EQ(bitmap_.Pixel(51, 21), kFill);

    // The middle row keeps its own rectangle.
    Paint(1, 2);
    EXPECT_EQ(Drawn(1, 2), CellArea(1, 2));
    EXPECT_FALSE(DefaultAfter(1, 2));
}

TEST_F(GridCellMergerTest, MergedRowsOfAFixedColumnGetTheEdgeAroundTheArea) {
    grid_->SetFixedCols(1);
    merges_ = {{false, 1, 2, 0}};
    Paint(0, 2);
    EXPECT_EQ(Drawn(0, 2), TRect(0, 21, 50, 62));
    EXPECT_EQ(bitmap_.Pixel(10, 21), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(bitmap_.Pixel(10, 61), ColorToRGB(clBtnShadow));
}

} // namespace
