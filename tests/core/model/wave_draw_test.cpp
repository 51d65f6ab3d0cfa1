// The wave model's drawing operations on an off-screen bitmap.
#include "tests/core/model/WaveModelFixture.h"

#include "platform/ui/Graphics.h"

#include <set>

namespace {

// Background the fixture paints over the whole bitmap. Every "nothing was drawn here" check
// compares against it, so no drawing colour used in these tests may equal it.
constexpr TColor kBack = RGB(0, 0, 0);

class WaveDrawTest : public WaveModelTest {
protected:
    // The bitmap is larger than any test rectangle, so pixels outside a rectangle show whether
    // drawing stayed inside it.
    WaveDrawTest() : bmp(220, 150) {
        bmp.Canvas()->Brush()->SetColor(kBack);
        bmp.Canvas()->FillRect(TRect(0, 0, 220, 150));
    }
    // Writes the range straight into the model instead of going through ComputeScale. Each span is
    // kept equal to max minus min, because ValueToX and ValueToY scale by the span and fall back
    // to an edge when it is zero.
    static void SetScale(TWaveUtil& m, double xMin, double xMax, double yMin, double yMax) {
        m.XMin = xMin, m.XMax = xMax, m.XSpan = xMax - xMin;
        m.YMin = yMin, m.YMax = yMax, m.YSpan = yMax - yMin;
    }
    // Scans every pixel for an exact match. It tells whether a layer drew anything at all, or more
    // than the wave alone.
    int CountColour(TColor c) const {
        int n = 0;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                n += bmp.Pixel(x, y) == c;
        return n;
    }
    TBitmap bmp;
};

TEST_F(WaveDrawTest, GridLinesAreDottedAndLeaveTheLeftAndBottomEdges) {
    auto m = Model(1);
    const TColor grey = RGB(128, 128, 128);
    const TRect r(10, 10, 210, 130);
    m->DrawGrid(bmp.Canvas(), 5, grey, r);

    // For i = 4 the row would be 130 = r.bottom, outside the rectangle, so only four rows are
    // drawn. For the columns, j = 0 is the left edge, which stays blank, and j = 4 would be x =
    // 210, outside, so the last column moves in to 209.
    const std::set<int> rows = {10, 40, 70, 100};      // top + i x 120 / 4, i = 0..3
    const std::set<int> columns = {60, 110, 160, 209}; // left + j x 200 / 4, and right - 1
    // Neighbouring pixels 12 and 13 alternate between grey and background, which is what shows the
    // lines are dotted rather than solid.
    for (int y : rows) {
        EXPECT_EQ(bmp.Pixel(12, y), grey) << y;
        EXPECT_EQ(bmp.Pixel(13, y), kBack) << y; // dotted
        EXPECT_EQ(bmp.Pixel(208, y), grey) << y;
        EXPECT_EQ(bmp.Pixel(210, y), kBack) << y; // ends before the right edge
    }
    for (int x : columns) {
        EXPECT_EQ(bmp.Pixel(x, 12), grey) << x;
        EXPECT_EQ(bmp.Pixel(x, 13), kBack) << x;
        EXPECT_EQ(bmp.Pixel(x, 128), grey) << x;
    }
    // The left edge x = 10 carries only the starts of the horizontal rows; no vertical line is
    // drawn there.
    for (int y = r.top; y < r.bottom; ++y) { // left edge
        if (!rows.count(y)) {
            EXPECT_EQ(bmp.Pixel(r.left, y), kBack) << y;
        }
    }
    // The bottom row y = 129 is touched only where a vertical column ends, so no horizontal line
    // runs along it.
    for (int x = r.left; x < r.right; ++x) { // bottom edge
        if (!columns.count(x)) {
            EXPECT_EQ(bmp.Pixel(x, r.bottom - 1), kBack) << x;
        }
    }
    for (int x = 0; x < 220; ++x) // nothing below the rectangle
        EXPECT_EQ(bmp.Pixel(x, r.bottom), kBack) << x;
}

TEST_F(WaveDrawTest, WavesAreDrawnInTheirSlotColourWithTheirJudgeBox) {
    const TColor red = RGB(255, 0, 0);
    const TRect r(0, 0, 101, 101);
    // In these cases a box appears only when both upper limits b and d are non-zero. A zero lower
    // limit, as in the last case, still gives a box.
    struct Case {
        float a, b, c, d; // load limits, then stroke limits
        bool box;
    } cases[] = {{0, 0, 0, 0, false},
                 {2, 6, 3, 7, true},
                 {2, 6, 0, 0, false},
                 {0, 0, 3, 7, false},
                 {0, 6, 0, 7, true}};
    // The red count of the first case, which has no box, becomes the baseline for "the wave
    // alone".
    int waveOnly = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        auto m = Model(0);
        // The bitmap is repainted for each case so that the previous case's box cannot leak into
        // the counts.
        bmp.Canvas()->Brush()->SetColor(kBack);
        bmp.Canvas()->FillRect(TRect(0, 0, 220, 150));
        // Slot 0 gets loads 9 and 8 and strokes 0.5 and 1.5. On a 0..10 scale over 101 pixels,
        // stroke 0.5 gives x = 5.05 → 5 and load 9 gives y = 101 − 90.9 = 10.1 → 10. Stroke 1.5
        // and load 8 give (15, 20).
        Fill(
            *m, 0, 2, [](int i) { return 9.0f - i; }, [](int i) { return 0.5f + i; });
        m->WaveSetting.Slot[0].Colour = red;
        m->WaveSetting.Slot[0].LineWidth = 1;
        WaveRecord& w = m->Buffer[0];
        // Indices 0 and 1 hold the load limits and 2 and 3 the stroke limits. Loads run along y
        // and strokes along x.
        w.JudgeBox[0] = c.a, w.JudgeBox[1] = c.b, w.JudgeBox[2] = c.c, w.JudgeBox[3] = c.d;
        SetScale(*m, 0, 10, 0, 10);
        m->DrawWaves(bmp.Canvas(), kChannelLoad, kXStroke, r);

        // The wave from (5, 10) towards (15, 20).
        EXPECT_EQ(bmp.Pixel(5, 10), red);
        // (10, 15) lies halfway between the two end points, so this checks that a line joins them
        // and not just the end dots.
        EXPECT_EQ(bmp.Pixel(10, 15), red);
        if (waveOnly == 0)
            waveOnly = CountColour(red);
        if (!c.box) {
            EXPECT_EQ(CountColour(red), waveOnly);
            continue;
        }
        // A frame around (X(c), Y(b)) .. (X(d), Y(a)), not a filled box.
        const int left = m->ValueToX(c.c, r), top = m->ValueToY(c.b, r);
        const int right = m->ValueToX(c.d, r), bottom = m->ValueToY(c.a, r);
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        EXPECT_EQ(bmp.Pixel(left, midY), red);
        // The frame sits at right − 1 and bottom − 1. The right and bottom coordinates are
        // therefore exclusive, as the pixel at `right` checked below confirms.
        EXPECT_EQ(bmp.Pixel(right - 1, midY), red);
        EXPECT_EQ(bmp.Pixel(midX, top), red);
        EXPECT_EQ(bmp.Pixel(midX, bottom - 1), red);
        EXPECT_EQ(bmp.Pixel(midX, midY), kBack);
        EXPECT_EQ(bmp.Pixel(right, midY), kBack);
    }
}

TEST_F(WaveDrawTest, HiddenWavesAndReferenceSlotsFollowTheModel) {
    auto m = Model(0);
    // Slot 1 is a flat line at load 5 and slot 31 a flat line at load 2. Both run from stroke 1 to
    // stroke 9.
    Fill(
        *m, 1, 2, [](int) { return 5.0f; }, [](int i) { return 1.0f + 8 * i; });
    Fill(
        *m, 31, 2, [](int) { return 2.0f; }, [](int i) { return 1.0f + 8 * i; });
    m->WaveSetting.Slot[1].Colour = RGB(0, 0, 255);
    m->WaveSetting.Slot[31].Colour = RGB(0, 255, 0);
    m->WaveSetting.Slot[1].Shown = 0;
    SetScale(*m, 0, 10, 0, 10);
    m->DrawWaves(bmp.Canvas(), kChannelLoad, kXStroke, TRect(0, 0, 100, 100));
    EXPECT_EQ(CountColour(RGB(0, 0, 255)), 0); // hidden
    EXPECT_EQ(CountColour(RGB(0, 255, 0)), 0); // slot 31 only with the reference slots
    // With the reference slots on, slot 31 is drawn. Load 2 on a 0..10 scale over 100 pixels gives
    // y = 100 − 20 = 80, and strokes 1..9 span x = 10..90, which covers x = 50.
    m->ReferenceSlots = 1;
    m->DrawWaves(bmp.Canvas(), kChannelLoad, kXStroke, TRect(0, 0, 100, 100));
    EXPECT_EQ(bmp.Pixel(50, 80), RGB(0, 255, 0));
}

TEST_F(WaveDrawTest, AZeroZonePointDrawsNothingAndTheLineGoesOnFromTheLastDrawnPoint) {
    auto m = Model(1);
    const TColor upper = RGB(0, 255, 0);
    // Both axes span 4 units. Value v maps to x = (v + 2) / 4 × 200 and y = 120 − (v + 2) / 4 ×
    // 120, so (1, 1) lands on (150, 30).
    SetScale(*m, -2, 2, -2, 2); // (0, 0) at (100, 60)
    const TRect r(0, 0, 200, 120);
    // Clipping keeps the zone drawing inside r.
    m->SetClipRect(bmp.Canvas(), &r);

    // A point at (0, 0) counts as absent. The false return tells the caller that no dot was drawn.
    EXPECT_FALSE(m->DrawZonePoint(bmp.Canvas(), upper, 0.0f, 0.0f));
    EXPECT_EQ(CountColour(upper), 0);
    EXPECT_TRUE(m->DrawZonePoint(bmp.Canvas(), upper, 1.0f, 1.0f));
    EXPECT_EQ(bmp.Pixel(150, 30), upper);
    EXPECT_EQ(bmp.Pixel(148, 30), upper); // radius 3 in the zone editor
    EXPECT_EQ(bmp.Pixel(146, 30), kBack);

    // These three points smooth into a polyline whose point 6 is (0, 0).
    bmp.Canvas()->Brush()->SetColor(kBack);
    bmp.Canvas()->FillRect(r);
    // Point[i][0] is the load (y) and Point[i][1] the stroke (x), as the ValueToY and ValueToX
    // calls below use them.
    SetLine(m->Zone.Line[kZoneUpper], {{7, 47}, {-6, 9}, {30, -30}});
    // The zone is copied because ExpandZone also strips zero points from the zone it is handed,
    // and this test needs m->Zone to keep them.
    ZoneLines zone = m->Zone, out;
    m->ExpandZone(&zone, &out);
    const ZonePolyline& p = out.Line[kZoneUpper];
    ASSERT_EQ(p.Count, 11);
    ASSERT_EQ(p.Point[6][0], 0.0f);
    ASSERT_EQ(p.Point[6][1], 0.0f);

    m->DrawZoneLines(bmp.Canvas(), 1, r);
    // No dot at (0, 0), and no line through it.
    for (int y = 56; y <= 64; ++y)
        for (int x = 96; x <= 104; ++x)
            EXPECT_EQ(bmp.Pixel(x, y), kBack) << x << "," << y;
    // The line joins point 5 straight to point 7 and crosses x = 100 above (0, 0).
    const int x5 = m->ValueToX(p.Point[5][1], r), y5 = m->ValueToY(p.Point[5][0], r);
    const int x7 = m->ValueToX(p.Point[7][1], r), y7 = m->ValueToY(p.Point[7][0], r);
    // Linear interpolation between the screen positions of points 5 and 7 at x = 100. The ±1
    // tolerance below absorbs rounding in the line drawing.
    const int y = static_cast<int>(y5 + (y7 - y5) * double(x5 - 100) / (x5 - x7));
    EXPECT_TRUE(bmp.Pixel(100, y - 1) == upper || bmp.Pixel(100, y) == upper ||
                bmp.Pixel(100, y + 1) == upper)
        << y;
}

TEST_F(WaveDrawTest, TheZoneLayerDrawsStrokeLinesZoneAndWaves) {
    auto m = Model(1);
    const TRect r(0, 0, 200, 120);
    m->SetClipRect(bmp.Canvas(), &r);
    // Stroke lines are drawn at strokes 5 and 0, which on the 0..8 scale are x = 125 and x = 0.
    m->ZoneSetting.StrokeLine[0] = 5;
    m->ZoneSetting.StrokeLine[1] = 0; // drawn also at 0
    m->ZoneSetting.WaveColour[0] = RGB(255, 0, 255);
    // A single lower-zone point at load 4, stroke 3. On 0..8 over 200 × 120 it lands at x = 75, y
    // = 120 − 60 = 60, drawn in the default lower colour.
    SetLine(m->Zone.Line[kZoneLower], {{4, 3}});
    // Wave 0 has loads 1 and 6 and strokes 1 and 8. Both axes therefore round to 0..8, which
    // ComputeScale confirms below.
    Fill(
        *m, 0, 2, [](int i) { return 1.0f + 5 * i; }, [](int i) { return 1.0f + 7 * i; });

    // Without a scale nothing is drawn.
    m->DrawZoneLayer(bmp.Canvas(), 3, clWhite, r);
    EXPECT_EQ(CountColour(clWhite), 0);

    ASSERT_TRUE(m->ComputeScale(0, kChannelLoad, 0, 5, kXStroke)); // 0..8 both ways
    EXPECT_EQ(m->XMax, 8);
    EXPECT_EQ(m->YMax, 8);
    m->DrawZoneLayer(bmp.Canvas(), 2, clWhite, r);
    // The stroke line runs from y = 1 to y = 118 but leaves row 0 untouched.
    EXPECT_EQ(bmp.Pixel(125, 1), clWhite); // stroke 5
    EXPECT_EQ(bmp.Pixel(125, 118), clWhite);
    EXPECT_EQ(bmp.Pixel(125, 0), kBack);
    EXPECT_EQ(bmp.Pixel(0, 60), clWhite);            // stroke 0
    EXPECT_EQ(bmp.Pixel(75, 60), RGB(0, 255, 255));  // the lower zone's point (4, 3)
    // The first sample (load 1, stroke 1) maps to x = 25, y = 120 − 15 = 105.
    EXPECT_EQ(bmp.Pixel(25, 105), RGB(255, 0, 255)); // wave 0 from (1, 1)

    // Clipping removed: drawing reaches the whole bitmap again.
    m->SetClipRect(bmp.Canvas(), nullptr);
    EXPECT_EQ(bmp.Canvas()->ClipRect(), TRect(0, 0, 220, 150));
}

} // namespace
