// Canvas drawing rules, compared pixel by pixel on a small bitmap.
#include "tests/ui/UiTestSupport.h"

#include <QImage>
#include <QPixmap>

#include <string>
#include <vector>

namespace {

// The bitmap as text: '#' where the colour is c, '.' elsewhere.
std::vector<std::string> Picture(const TBitmap& b, TColor c) {
    // Rows run top to bottom and each string runs left to right, so rows[y][x] stands for pixel
    // (x, y). Any colour other than c shows as '.'.
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x)
            row += b.Pixel(x, y) == c ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Each case draws one line on a fresh 5x5 bitmap and expects every pixel from the start up to, but
// not including, the end. So (0,0) to (4,0) sets x 0..3, and a zero-length line at (2,2) sets
// nothing.
TEST(Canvas, LineToLeavesOutTheEndPoint) {
    struct Case {
        TPoint from, to;
        std::vector<std::string> expected;
    } cases[] = {
        {{0, 0}, {4, 0}, {"####.", ".....", ".....", ".....", "....."}},
        {{1, 4}, {1, 0}, {".....", ".#...", ".#...", ".#...", ".#..."}},
        {{0, 0}, {4, 4}, {"#....", ".#...", "..#..", "...#.", "....."}},
        {{2, 2}, {2, 2}, {".....", ".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        TBitmap bmp(5, 5);
        bmp.Canvas()->Pen()->SetColor(clBlack);
        bmp.Canvas()->MoveTo(c.from.x, c.from.y);
        bmp.Canvas()->LineTo(c.to.x, c.to.y);
        // The start point is streamed into the failure message because the cases carry no label of
        // their own.
        EXPECT_EQ(Picture(bmp, clBlack), c.expected) << c.from.x << "," << c.from.y;
        // The pen is expected to rest on the end point even though that pixel is left unset.
        EXPECT_EQ(bmp.Canvas()->PenPos(), c.to);
    }
}

// A scale gone wild hands the canvas ends near the int limits: the line still
// ends at once and sets the pixels it crosses inside the picture.
TEST(Canvas, FarOutLinesAreCutToThePicture) {
    // Differences such as 2000000000 - (-2000000000) do not fit in an int. The diagonal still
    // reaches (4,4) because its real end lies far beyond the picture, the row at y -5 sets
    // nothing, and {-20,2} to {3,2} stops before x 3.
    struct Case {
        TPoint from, to;
        std::vector<std::string> expected;
    } cases[] = {
        {{-2000000000, 2}, {2000000000, 2}, {".....", ".....", "#####", ".....", "....."}},
        {{-2000000000, -2000000000},
         {2000000000, 2000000000},
         {"#....", ".#...", "..#..", "...#.", "....#"}},
        {{1, 2000000000}, {1, -2000000000}, {".#...", ".#...", ".#...", ".#...", ".#..."}},
        {{-2000000000, -5}, {2000000000, -5}, {".....", ".....", ".....", ".....", "....."}},
        {{-20, 2}, {3, 2}, {".....", ".....", "###..", ".....", "....."}},
    };
    for (const Case& c : cases) {
        TBitmap bmp(5, 5);
        bmp.Canvas()->Pen()->SetColor(clBlack);
        bmp.Canvas()->MoveTo(c.from.x, c.from.y);
        bmp.Canvas()->LineTo(c.to.x, c.to.y);
        EXPECT_EQ(Picture(bmp, clBlack), c.expected) << c.from.x << "," << c.from.y;
        // PenPos keeps the unclipped end point, even one at 2000000000.
        EXPECT_EQ(bmp.Canvas()->PenPos(), c.to);
    }
}

// TColor keeps red in the low byte and blue in the high byte. 0x00804020 reads back as
// QColor(0x20, 0x40, 0x80), and RGB packs its arguments the same way.
TEST(Canvas, ColoursAreBgrIntegers) {
    TBitmap bmp(3, 1);
    TCanvas* c = bmp.Canvas();
    const TColor colours[] = {clRed, clBlue, 0x00804020};
    for (int x = 0; x < 3; ++x)
        c->SetPixel(x, 0, colours[x]);
    EXPECT_EQ(bmp.Image().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(bmp.Image().pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(bmp.Image().pixelColor(2, 0), QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(bmp.Pixel(2, 0), 0x00804020);
    EXPECT_EQ(RGB(0x20, 0x40, 0x80), 0x00804020);
    // ColorToRGB is expected to give clBtnFace the same value as clSilver and to give clWindow
    // pure white.
    EXPECT_EQ(ColorToRGB(clSilver), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
}

// Right and bottom edges are exclusive, so TRect(1,1,3,3) fills the 2x2 block at x 1..2 and y
// 1..2.
TEST(Canvas, RectanglesCoverRightAndBottomExclusive) {
    TBitmap bmp(6, 5);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clRed);
    c->FillRect(TRect(1, 1, 3, 3));
    EXPECT_EQ(Picture(bmp, clRed),
              (std::vector<std::string>{"......", ".##...", ".##...", "......", "......"}));
    // FrameRect draws its one-pixel border in the brush colour. Here the border covers columns 0
    // and 4 and rows 0 and 3.
    TBitmap frame(6, 5);
    frame.Canvas()->Brush()->SetColor(clBlue);
    frame.Canvas()->FrameRect(TRect(0, 0, 5, 4));
    EXPECT_EQ(Picture(frame, clBlue),
              (std::vector<std::string>{"#####.", "#...#.", "#...#.", "#####.", "......"}));
    TBitmap rect(6, 5);
    rect.Canvas()->Pen()->SetColor(clBlack);
    rect.Canvas()->Brush()->SetColor(clLime);
    // Rectangle outlines with the pen and fills the inside with the brush. Row 1 has lime only at
    // x 1 and 2, between the black sides.
    rect.Canvas()->Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Picture(rect, clBlack),
              (std::vector<std::string>{"####..", "#..#..", "#..#..", "####..", "......"}));
    EXPECT_EQ(Picture(rect, clLime)[1], ".##...");
}

// A raised inner edge is expected to be white on the top and left and grey on the right and
// bottom. The corners (3,0) and (0,3) go to the grey sides.
TEST(Canvas, DrawEdgeRaisedInner) {
    TBitmap bmp(4, 4);
    DrawEdge(bmp.Canvas(), TRect(0, 0, 4, 4), BDR_RAISEDINNER, BF_RECT);
    const TColor white = 0xFFFFFF, grey = 0x808080;
    EXPECT_EQ(bmp.Pixel(0, 0), white);
    EXPECT_EQ(bmp.Pixel(2, 0), white);
    EXPECT_EQ(bmp.Pixel(0, 2), white);
    EXPECT_EQ(bmp.Pixel(3, 3), grey);
    EXPECT_EQ(bmp.Pixel(3, 0), grey);
    EXPECT_EQ(bmp.Pixel(0, 3), grey);
}

// The pen colour is never set, yet the checks count clBlack pixels, so black is expected as the
// default. psDot sets every other pixel, starting with the first.
TEST(Canvas, DottedPenAndClip) {
    TBitmap bmp(8, 2);
    TCanvas* c = bmp.Canvas();
    c->Pen()->SetStyle(psDot);
    c->MoveTo(0, 0);
    c->LineTo(8, 0);
    EXPECT_EQ(Picture(bmp, clBlack)[0], "#.#.#.#.");
    c->Pen()->SetStyle(psSolid);
    // The clip keeps the solid line on row 1 to x 2..3, since its right edge is exclusive like
    // other rectangles.
    c->SetClipRect(TRect(2, 0, 4, 2));
    c->MoveTo(0, 1);
    c->LineTo(8, 1);
    EXPECT_EQ(Picture(bmp, clBlack)[1], "..##....");
    EXPECT_EQ(c->ClipRect(), TRect(2, 0, 4, 2));
}

// Height is the negative pixel height at the font's pixels per inch. The numbers fit 96 pixels per
// inch: 12*96/72 = 16, and 21*72/96 = 15.75, which rounds to 16. At 600 pixels per inch, 16*600/72
// = 133.3 gives -133.
TEST(Canvas, FontSizeAndHeight) {
    TFont f;
    f.SetSize(12);
    EXPECT_EQ(f.Height(), -16);
    f.SetHeight(-21);
    EXPECT_EQ(f.Size(), 16);
    f.SetPixelsPerInch(600);
    EXPECT_EQ(f.Height(), -133); // 16 points at 600 pixels per inch
    TBitmap bmp(200, 40);
    TCanvas* c = bmp.Canvas();
    c->Font()->SetSize(10);
    EXPECT_GT(c->TextWidth("WWWW"), c->TextWidth("i"));
    EXPECT_GT(c->TextHeight("X"), 0);
    // TextOut fills behind the text with the brush unless it is clear.
    c->Brush()->SetColor(clYellow);
    c->TextOut(0, 0, "Ab");
    EXPECT_EQ(bmp.Pixel(0, 0), clYellow);
    // TextOut moves the pen right by the width of the drawn text, so x ends at TextWidth("Ab").
    EXPECT_EQ(c->PenPos().x, c->TextWidth("Ab"));
}

} // namespace

namespace {

// TextRect fills the whole rectangle with the brush and clips the text to it. Eight Ws starting at
// x 12 would run well past x 30, yet column 35 stays white on every row while some black ink lands
// inside.
TEST(Canvas, TextRectStaysInsideItsRectangle) {
    TBitmap bmp(60, 30);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clAqua);
    c->Font()->SetColor(clBlack);
    c->Font()->SetSize(12);
    c->TextRect(TRect(10, 5, 30, 25), 12, 6, "WWWWWWWW");
    EXPECT_EQ(bmp.Pixel(10, 5), clAqua); // filled with the brush
    EXPECT_EQ(bmp.Pixel(9, 5), clWhite); // nothing left of it
    for (int y = 0; y < 30; ++y)         // nor right of it
        EXPECT_EQ(bmp.Pixel(35, y), clWhite) << y;
    bool ink = false;
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            ink = ink || bmp.Pixel(x, y) == clBlack;
    EXPECT_TRUE(ink);
}

// Each OnPaint draws in its own control's coordinates. The box fill shows at form pixel (25,25),
// inside the box's area of x 10..50 and y 10..40, and the form's line shows at y 80.
TEST(Canvas, PaintHandlersDrawOnTheirSurface) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 120, 90);
    auto* box = new TPaintBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 10, 40, 30);
    box->OnPaint = [box](TObject*) {
        box->Canvas()->Brush()->SetColor(clRed);
        box->Canvas()->FillRect(box->ClientRect());
    };
    form.OnPaint = [&form](TObject*) {
        form.Canvas()->Pen()->SetColor(clBlue);
        form.Canvas()->MoveTo(0, 80);
        form.Canvas()->LineTo(120, 80);
    };
    form.Show();
    // grab renders the form widget together with its children, which runs both paint handlers
    // before the pixels are read.
    QImage shot = form.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(60, 80), QColor(0, 0, 255));
    EXPECT_FALSE(form.Canvas()->Drawing()); // bound only while painting
}

} // namespace
