// Charts painted on a bitmap and read back pixel by pixel; gestures made
// with real mouse events; a chart printed into a PDF file.
#include "platform/ui/Chart.h"
#include "platform/ui/ChartScale.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// NaN and infinity serve as points and axis limits that are no number or unbounded.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A chart of 400 x 300 on black with white axes, as the wave window shows
// them, with one red series.
struct Fixture {
    TForm form{nullptr};
    // Members are built in declaration order, so form exists before NewDarkChart places the chart
    // on it and before the series takes it as owner.
    TChart* chart = NewDarkChart(form, TRect(0, 0, 400, 300));
    TFastLineSeries* series = new TFastLineSeries(&form);
    // The bitmap matches the chart's 400 x 300, so Paint fills it from the client rect and pixels
    // can be read back by axis value.
    TBitmap bitmap{400, 300};

    Fixture() {
        form.SetBounds(0, 0, 420, 320);
        series->SetParentChart(chart);
        series->SetColor(clRed);
    }
    void Paint(TChartColours colours = ccScreen) {
        chart->PaintTo(bitmap.Canvas(), chart->ClientRect(), colours);
    }
    TColor At(double x, double y) const {
        // Reads the one pixel at the mapped position; Near is for lines that may sit a pixel off.
        return bitmap.Pixel(chart->BottomAxis()->PixelOf(x), chart->LeftAxis()->PixelOf(y));
    }
    // True when a pixel of colour c lies within d pixels of the point.
    bool Near(double x, double y, TColor c, int d = 1) const {
        // Scans a square of side 2d + 1 around the mapped point; d = 1 gives 3 x 3.
        int px = chart->BottomAxis()->PixelOf(x), py = chart->LeftAxis()->PixelOf(y);
        for (int yy = py - d; yy <= py + d; ++yy)
            for (int xx = px - d; xx <= px + d; ++xx)
                if (bitmap.Pixel(xx, yy) == c)
                    return true;
        return false;
    }
    int CountOutsidePlot(TColor c) const {
        // The whole bitmap is scanned, and the tests expect zero pixels of a series or shape
        // colour beyond PlotRect, which shows that drawing is clipped to the plot.
        TRect plot = chart->PlotRect();
        int n = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (!plot.Contains(TPoint(x, y)) && bitmap.Pixel(x, y) == c)
                    ++n;
        return n;
    }
};

// Each case builds a fresh fixture, fixes the left axis limits where the case is manual, then
// compares the drawn range with what Minimum and Maximum answer: equal limits are drawn half a
// unit either side, reversed limits are drawn swapped, a NaN or infinite limit lets the drawn
// range follow the points, and ±1e308 is drawn as ±1e300, while the answers keep what was set.
TEST(ChartAxis, RangesByTheRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        bool automatic;
        double min, max;           // set on a manual axis
        double shownLo, shownHi;   // the range drawn
        double answerLo, answerHi; // what Minimum and Maximum answer
    };
    // One point at y 5 gives 4.5 to 5.5, the same half unit as equal manual limits; no points give
    // 0 to 1; y values that are NaN or infinite are skipped, which leaves 2 to 6.
    const Case cases[] = {
        {"automatic without points", {}, true, 0, 0, 0, 1, 0, 1},
        {"automatic, one point", {{3, 5}}, true, 0, 0, 4.5, 5.5, 4.5, 5.5},
        {"automatic over the points", {{0, -2}, {1, 7}}, true, 0, 0, -2, 7, -2, 7},
        {"manual, equal limits", {{0, 0}, {1, 9}}, false, 2, 2, 1.5, 2.5, 2, 2},
        {"manual, minimum above maximum", {{0, 0}}, false, 8, 3, 3, 8, 8, 3},
        {"manual, a limit that is no number", {{0, 0}, {1, 10}}, false, kNaN, 5, 0, 10, kNaN, 5},
        {"manual, an infinite limit", {{0, 1}, {1, 4}}, false, 0, kInf, 1, 4, 0, kInf},
        {"automatic, huge values", {{0, 0}, {1, 1e30}}, true, 0, 0, 0, 1e30, 0, 1e30},
        {"automatic, points that are no number",
         {{0, kNaN}, {1, 2}, {2, kInf}, {3, 6}},
         true,
         0,
         0,
         2,
         6,
         2,
         6},
        {"manual, beyond every double",
         {{0, 0}},
         false,
         -1e308,
         1e308,
         -1e300,
         1e300,
         -1e308,
         1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (auto [x, y] : c.points)
            f.series->Add(x, y);
        TChartAxis* a = f.chart->LeftAxis();
        if (!c.automatic)
            a->SetMinMax(c.min, c.max);
        double lo, hi;
        a->ShownRange(lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.shownLo);
        EXPECT_DOUBLE_EQ(hi, c.shownHi);
        // NaN never compares equal to itself, so an expected NaN is matched with isnan.
        auto same = [](double v, double expected) {
            return std::isnan(expected) ? std::isnan(v) : v == expected;
        };
        EXPECT_TRUE(same(a->Minimum(), c.answerLo)) << a->Minimum();
        EXPECT_TRUE(same(a->Maximum(), c.answerHi)) << a->Maximum();
        // Painting shows the back wall and the axis whatever the range.
        f.Paint();
        TRect plot = f.chart->PlotRect();
        // The plot keeps more than 100 pixels each way whatever range the case sets.
        ASSERT_GT(plot.Width(), 100);
        ASSERT_GT(plot.Height(), 100);
        EXPECT_EQ(f.bitmap.Pixel(plot.left - 1, plot.top + plot.Height() / 3), clWhite);
        // The lowest and highest label positions lie on the range's ends.
        EXPECT_EQ(a->PixelOf(lo), plot.bottom - 1);
        EXPECT_EQ(a->PixelOf(hi), plot.top);
    }
}

// Checks that Decimals counts the zeros after the point: "0" gives none and up to six zeros are
// taken as written, while seven zeros, "#.##" and the empty format all answer 2.
TEST(ChartAxis, LabelFormatsAndEqualLimitsOfLargeValues) {
    Fixture f;
    TChartAxis* a = f.chart->BottomAxis();
    const std::pair<const char*, int> formats[] = {
        {"0", 0}, {"0.0", 1}, {"0.00", 2}, {"0.000000", 6}, {"0.0000000", 2}, {"#.##", 2}, {"", 2}};
    for (auto [format, decimals] : formats) {
        a->SetLabelFormat(format);
        EXPECT_EQ(a->Decimals(), decimals) << format;
    }
    // Limits too large for half a unit either side still get a span.
    a->SetMinMax(1e30, 1e30);
    double lo, hi;
    a->ShownRange(lo, hi);
    // At 1e30, adding or taking 0.5 rounds back to 1e30, so strict inequalities show that a wider
    // span was chosen.
    EXPECT_LT(lo, 1e30);
    EXPECT_GT(hi, 1e30);
    // Painting such a range must complete.
    f.Paint();
}

// The series holds 16 points: 0..4, a NaN x, 6..10, a point beyond the right edge, a huge point, a
// point at minus infinity and two points back inside.
TEST(ChartSeries, LineColourClippingAndGaps) {
    Fixture f;
    f.chart->LeftAxis()->SetMinMax(0, 10);
    f.chart->BottomAxis()->SetMinMax(0, 10);
    for (int i = 0; i <= 4; ++i)
        f.series->Add(i, i);
    // The NaN sits at index 5 and breaks the line between (4, 4) and (6, 6).
    f.series->Add(kNaN, 5); // the gap
    for (int i = 6; i <= 10; ++i)
        f.series->Add(i, i);
    f.series->Add(30, 14); // out through the right edge
    f.series->Add(1e30, -1e30);
    f.series->Add(-kInf, 3);
    // After the infinite point, drawing starts afresh here, and the segment to (3, 3) runs along y
    // = 3.
    f.series->Add(2, 3); // back in
    f.series->Add(3, 3);
    f.Paint();

    EXPECT_TRUE(f.Near(2.5, 2.5, clRed));
    EXPECT_TRUE(f.Near(8, 8, clRed));
    // (2.5, 3) lies on that horizontal segment, so the exact pixel is red.
    EXPECT_EQ(f.At(2.5, 3), clRed);
    // The gap is 1 unit wide on both axes, far more than 3 pixels, so no red lies near (5, 5).
    EXPECT_FALSE(f.Near(5, 5, clRed, 3)) << "the point that is no number leaves a gap";
    EXPECT_EQ(f.CountOutsidePlot(clRed), 0) << "nothing drawn beyond the axes";
    // Non-finite points are stored and counted: 5 + 1 + 5 + 5 = 16.
    EXPECT_EQ(f.series->Count(), 16);
    // MinY and MaxY cover every finite y, including points far outside the axes.
    EXPECT_DOUBLE_EQ(f.series->MinY(), -1e30);
    EXPECT_DOUBLE_EQ(f.series->MaxY(), 14);
    EXPECT_TRUE(std::isnan(f.series->X(5)));
    // An index past the end answers 0.
    EXPECT_EQ(f.series->X(99), 0.0);

    // A pixel and back lands within one pixel's worth of units.
    for (TChartAxis* a : {f.chart->LeftAxis(), f.chart->BottomAxis()}) {
        TRect plot = f.chart->PlotRect();
        // A range of 10 spans the first to the last pixel, so one pixel step is 10 / (pixels - 1);
        // a plot 301 pixels wide gives 1/30.
        double unit = 10.0 / ((a->Horizontal() ? plot.Width() : plot.Height()) - 1);
        for (double v : {0.0, 0.37, 3.3, 5.0, 9.99, 10.0})
            EXPECT_NEAR(a->ValueAt(a->PixelOf(v)), v, unit) << v;
    }
    // A series inactive or taken out of the chart draws nothing.
    f.series->SetActive(false);
    f.Paint();
    EXPECT_FALSE(f.Near(2.5, 2.5, clRed, 2));
    f.series->SetActive(true);
    // Taking the series out of the chart also removes it from the chart's element list.
    f.series->SetParentChart(nullptr);
    EXPECT_EQ(f.chart->ElementCount(), 0);
    f.Paint();
    EXPECT_FALSE(f.Near(2.5, 2.5, clRed, 2));
    // Empty: MinY and MaxY answer 0.
    f.series->Clear();
    EXPECT_EQ(f.series->MinY(), 0.0);
    EXPECT_EQ(f.series->MaxY(), 0.0);
}

// A yellow line with width 3 runs from (2, 2) to (8, 2), with 7 x 7 markers outlined in blue; the
// default red series is taken out first.
TEST(ChartSeries, MarkersAndLineWidth) {
    Fixture f;
    f.chart->LeftAxis()->SetMinMax(0, 10);
    f.chart->BottomAxis()->SetMinMax(0, 10);
    f.series->SetParentChart(nullptr);
    auto* zone = new TLineSeries(&f.form);
    zone->SetParentChart(f.chart);
    zone->SetColor(clYellow);
    zone->Pointer()->SetVisible(true);
    zone->Pointer()->SetSize(7, 7);
    zone->Pointer()->SetOutlineColor(clBlue);
    zone->SetLineWidth(3);
    zone->Add(2, 2);
    zone->Add(8, 2);
    f.Paint();
    int px = f.chart->BottomAxis()->PixelOf(2), py = f.chart->LeftAxis()->PixelOf(2);
    // A 7 x 7 marker reaches 3 pixels above its centre, where its outline lies.
    EXPECT_EQ(f.bitmap.Pixel(px, py - 3), clBlue) << "outline at the top of the marker";
    int mx = f.chart->BottomAxis()->PixelOf(5);
    int thick = 0;
    // At x = 5, far from both markers, exactly 3 yellow rows in a 9-row window show that the pen
    // is 3 pixels thick.
    for (int y = py - 4; y <= py + 4; ++y)
        thick += f.bitmap.Pixel(mx, y) == clYellow;
    EXPECT_EQ(thick, 3);
}

// The line as a plain polyline: every point mapped, segments clipped to the
// window around the plot, only repeated pixels left out, each piece one
// polyline. What a series paints has to match it pixel for pixel.
class PlainLineSeries : public TLineSeries {
public:
    using TLineSeries::TLineSeries;

protected:
    // Reference drawing for the comparison test; the chart's own series must produce the same
    // pixels.
    void Draw(QPainter& p, const ndui::ChartScale& s) const override {
        // A LineWidth of 0 counts as 1; the width is multiplied by the scale and rounded, so width
        // 3 at scale 2 gives 6.
        const int w = static_cast<int>(std::lround(std::max(1, LineWidth()) * s.scale));
        const TColor c = Color();
        // TColor keeps red in the low byte, then green, then blue; a width of 1 or less becomes
        // Qt's cosmetic pen of width 0, one device pixel under any transform.
        QPen pen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), w <= 1 ? 0 : w);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        double wx0, wx1, wy0, wy1;
        // The clip window comes from the scale with a margin of the pen width plus four (four for
        // the cosmetic pen), so segments are clipped to a window wider than the plot.
        s.Window(pen.width() + 4.0, wx0, wx1, wy0, wy1);
        std::vector<QPoint> run;
        // A run of one pixel is drawn as a point, a longer run as one polyline, and an empty run
        // draws nothing.
        auto flush = [&] {
            if (run.size() == 1)
                p.drawPoint(run[0]);
            else if (run.size() > 1)
                p.drawPolyline(run.data(), static_cast<int>(run.size()));
            run.clear();
        };
        // Only a repeat of the last pixel is dropped; a return to an earlier pixel stays in the
        // run.
        auto append = [&](const QPoint& q) {
            if (run.empty() || run.back() != q)
                run.push_back(q);
        };
        bool prevValid = false, prevInside = false;
        double px = 0, py = 0;
        for (int i = 0; i < Count(); ++i) {
            double x = X(i), y = Y(i);
            // A non-finite point ends the current run, and the next finite point starts like the
            // first one.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                flush();
                prevValid = false;
                continue;
            }
            x = ndui::Bounded(x);
            y = ndui::Bounded(y);
            bool inside = x >= wx0 && x <= wx1 && y >= wy0 && y <= wy1;
            // A first point is drawn only if it lies inside the window; if it lies outside, the
            // segment to the next point is clipped instead.
            if (!prevValid) {
                if (inside)
                    append(s.ToPixel(x, y));
            } else if (prevInside && inside) {
                append(s.ToPixel(x, y));
            } else {
                // A segment with an end outside is clipped; if it enters from outside, a new run
                // starts at the entry point, and if it leaves, the run ends at the exit point. A
                // segment that misses the window draws nothing.
                double ax = px, ay = py, bx = x, by = y;
                if (ndui::ClipSegment(ax, ay, bx, by, wx0, wx1, wy0, wy1)) {
                    if (!prevInside) {
                        flush();
                        append(s.ToPixel(ax, ay));
                    }
                    append(s.ToPixel(bx, by));
                }
                if (!inside)
                    flush();
            }
            // The bounded values are kept so that the next segment is clipped from them.
            px = x;
            py = y;
            prevValid = true;
            prevInside = inside;
        }
        flush();
        // Markers are drawn after all the lines, on top of them.
        DrawMarkers(p, s);
    }
};

// Lines of every kind the wave window draws, and the awkward ones: dense
// waves with many points per pixel column, runs straight up, down and
// along a row, zigzags within a column, a line back onto its first pixel,
// gaps, lines out through every edge of the plot and back, wide pens and
// markers. Painted once with the chart's series and once as plain
// polylines, on screen, scaled and turned painters, at print resolution and
// with an automatic range; both pictures must be the same.
TEST(ChartSeries, LinesPaintAsPlainPolylines) {
    // Line k takes shapes[k % 8], so widths and markers repeat every 8 lines.
    struct Shape {
        int width;
        bool markers;
    };
    const std::vector<Shape> shapes = {{1, false}, {0, false}, {2, false}, {3, true},
                                       {1, true},  {5, false}, {1, false}, {1, false}};
    // The fixed seed gives the same noisy lines to both charts and on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<std::vector<std::pair<double, double>>> lines;
    for (int k = 0; k < 40; ++k) {
        std::vector<std::pair<double, double>> line;
        // Contact moves from sample 300 for k = 0 to 807 for k = 39.
        const double contact = 300 + 13 * k;
        // Every fifth line carries noise of ±0.4, the others ±0.02.
        const double amplitude = k % 5 == 0 ? 0.4 : 0.02;
        for (int i = 0; i < 1000; ++i) {
            const double u = i > contact ? (i - contact) / 500.0 : 0.0;
            // Lines with k not a multiple of 3 wobble in x, so x moves back and forth, and many
            // points fall in the same pixel column.
            double x = k % 3 == 0 ? 0.011 * i : 0.01 * i + 0.1 * std::sin(i * 0.05 + k);
            double y = 12.0 * u * u * (1 + 0.1 * k) - 0.3 + amplitude * noise(random);
            if (k % 7 == 3 && i % 97 == 50)
                y = std::numeric_limits<double>::quiet_NaN(); // a gap
            line.emplace_back(x, y);
        }
        lines.push_back(std::move(line));
    }
    // Sparse lines, a pixel or two apart across: rising and falling along
    // pixel diagonals, zigzagging between two rows, two pixels across for
    // one up.
    for (int k = 0; k < 6; ++k) {
        std::vector<std::pair<double, double>> line;
        for (int i = 0; i < 400; ++i) {
            // The 400 samples span about 10.4 units of x, or 20.8 for k = 1, which runs out past
            // the right edge.
            const double x = (k == 1 ? 0.052 : 0.026) * i + 0.003 * k;
            // Only k = 0 keeps this zigzag between two rows 0.04 apart; every other k replaces y
            // below.
            double y = 5 + 0.04 * (i % 2) + 0.9 * std::sin(0.3 * x);
            if (k == 1)
                y = 1 + 0.654 * x;
            else if (k == 2 || k == 4)
                y = 1 + (k == 2 ? 1.3 : 1.25) * x;
            else if (k == 3)
                y = 9.5 - 1.3 * x;
            else if (k == 5)
                y = 5 + 3 * std::sin(1.5 * x);
            line.emplace_back(x, y);
        }
        lines.push_back(std::move(line));
    }
    // Straight runs, zigzags in a column, polylines back on their first
    // point (one coming home along a column, one along a row), lines out
    // through the edges and back in (x, y, x, y ...).
    const std::vector<std::vector<double>> drawn = {
        {1, 1, 1, 2, 1, 3,   1, 4, 1, 3.5, 1,    6, 1,    5, 1, 1, 2,
         1, 3, 1, 4, 1, 3.5, 1, 2, 1, 2,   1.01, 2, 1.02, 2, 3, 1, 1},
        {5,    2,  5,    9, 5,    14,  5,  20,  5.02, 20,  5.02, 4,   5.02, -3,
         5.04, -6, 5.04, 3, 5.04, 3.1, -2, 3.1, -1,   3.1, 0,    3.1, 0.5,  3.1,
         0.5,  7,  12,   7, 14,   7,   14, 7.5, 9,    7.5, 8,    7.5, 8,    3},
        {6, 0,    6, 0,  6,    0.001, 6,    8,    6,    9.999, 6,    10, 6, 10.001,
         6, 10.2, 6, 12, 6.01, 12,    6.01, 10.2, 6.01, 10.0,  6.01, 9,  6, 9},
        {3, 2, 4, 2, 4, 4, 3.02, 4.4, 3, 4, 3, 3, 3, 2.5, 3, 2},
        {7, 9, 7.5, 9, 8.5, 9, 9, 8, 8, 9, 7.5, 9, 7, 9},
    };
    for (const std::vector<double>& d : drawn) {
        std::vector<std::pair<double, double>> line;
        // Values are taken in x, y pairs.
        for (size_t i = 0; i + 1 < d.size(); i += 2)
            line.emplace_back(d[i], d[i + 1]);
        lines.push_back(std::move(line));
    }

    struct Case {
        const char* name;
        bool automatic;
        int dpi;
        QTransform transform;
        QRegion clip;
    };
    // The two bands are a vertical strip and a horizontal strip that cross each other.
    const QRegion twoBands = QRegion(60, 0, 90, 320) + QRegion(0, 100, 420, 70);
    const Case cases[] = {
        {"screen", false, 96, QTransform(), {}},
        {"automatic range", true, 96, QTransform(), {}},
        {"shifted off the picture", false, 96, QTransform::fromTranslate(-41, 57), {}},
        {"clipped to a rectangle", false, 96, QTransform(), QRegion(70, 30, 200, 150)},
        {"clipped to two bands", true, 96, QTransform(), twoBands},
        {"enlarged painter", false, 96, QTransform::fromTranslate(-120, -90).scale(2, 2), {}},
        {"mirrored painter", false, 96, QTransform(-1, 0, 0, 1, 420, 0), {}},
        {"scaled painter", false, 96, QTransform::fromTranslate(3.5, -2).scale(1.3, 0.8), {}},
        {"turned painter", false, 96, QTransform().translate(200, 0).rotate(30), {}},
        {"print resolution", false, 300, QTransform(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        TChart* charts[2];
        // Chart 0 draws with the chart's own series and chart 1 with PlainLineSeries, both from
        // the same lines and settings.
        for (int v = 0; v < 2; ++v) {
            TChart* chart = charts[v] = NewDarkChart(form, TRect(0, 0, 400, 300));
            if (!c.automatic) {
                chart->LeftAxis()->SetMinMax(0, 10);
                chart->BottomAxis()->SetMinMax(0, 10);
            }
            for (size_t k = 0; k < lines.size(); ++k) {
                TLineSeries* s = v == 0 ? new TLineSeries(&form) : new PlainLineSeries(&form);
                s->SetParentChart(chart);
                // Each line gets its own 24-bit colour; k = 1 gives 0x3F6B57.
                s->SetColor(static_cast<TColor>(0x203040 + 0x1f3b17 * k) & 0xFFFFFF);
                const Shape& shape = shapes[k % shapes.size()];
                s->SetLineWidth(shape.width);
                // Markers appear only on the sparse and hand-drawn lines from index 40 on, and
                // only where the line's shape asks for them.
                s->Pointer()->SetVisible(shape.markers && k >= 40);
                for (const auto& [x, y] : lines[k])
                    s->Add(x, y);
            }
        }
        QImage pictures[2];
        for (int v = 0; v < 2; ++v) {
            QImage& image = pictures[v];
            // The image grows with dpi: 300 dpi gives 420 * 300 / 96 = 1312 by 1000 pixels.
            image = QImage(420 * c.dpi / 96, 320 * c.dpi / 96, QImage::Format_RGB32);
            // Dots per metre are dpi / 0.0254; 96 dpi gives 3780.
            image.setDotsPerMeterX(static_cast<int>(std::lround(c.dpi / 0.0254)));
            image.setDotsPerMeterY(static_cast<int>(std::lround(c.dpi / 0.0254)));
            // The green fill marks pixels the chart never paints.
            image.fill(QColor(0x12, 0xab, 0x34));
            QPainter painter(&image);
            if (!c.clip.isEmpty())
                painter.setClipRegion(c.clip);
            painter.setTransform(c.transform);
            TCanvas canvas;
            // The guard ties the canvas to the painter for as long as it is in scope, so PaintTo
            // draws through the painter with its clip and transform.
            const TCanvas::PaintGuard paint(canvas, &painter,
                                            TRect(0, 0, image.width(), image.height()));
            // The chart's rectangle leaves a 20-pixel strip unpainted along the right and bottom
            // edges.
            charts[v]->PaintTo(&canvas, TRect(0, 0, image.width() - 20, image.height() - 20));
        }
        // The chart covers all of its rectangle and nothing beyond it.
        const QRgb unpainted = pictures[0].pixel(pictures[0].width() - 1, 0);
        // Coverage is checked only without a transform or clip, where the chart's rectangle is
        // known in image pixels.
        const bool plain = c.transform.isIdentity() && c.clip.isEmpty();
        int differ = 0, lit = 0, left = 0, beyond = 0;
        for (int y = 0; y < pictures[0].height(); ++y)
            for (int x = 0; x < pictures[0].width(); ++x) {
                const QRgb rgb = pictures[0].pixel(x, y);
                differ += rgb != pictures[1].pixel(x, y);
                // Opaque black is the chart's background, so lit counts pixels that are neither
                // background nor unpainted.
                lit += rgb != 0xFF000000 && rgb != unpainted;
                const bool inside = x < pictures[0].width() - 20 && y < pictures[0].height() - 20;
                left += plain && inside && rgb == unpainted;
                beyond += plain && !inside && rgb != unpainted;
            }
        // The two charts must agree on every pixel.
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(beyond, 0);
        EXPECT_GT(lit, 2000) << "the lines are drawn";
    }
}

TEST(ChartShape, RectangleAndLineOnTheirAxisValues) {
    // Each case draws one shape on 0..10 axes, with a lime pen and a blue fill, and probes pixels
    // by axis value.
    struct Case {
        const char* name;
        TChartShapeStyle style;
        bool transparent, active;
        double x0, x1, y0, y1;
        // (x, y, colour expected there); clNone: neither pen nor fill colour.
        std::vector<std::tuple<double, double, TColor>> probes;
    };
    // Reversed corners draw the same rectangle; the vertical line is expected at x 5, midway
    // between X0 and X1, from Y0 to Y1; a rectangle reaching ±1e30 shows only its bottom edge at y
    // 5.
    const Case cases[] = {
        {"outline rectangle",
         shRectangle,
         true,
         true,
         2,
         6,
         3,
         7,
         {{2, 5, clLime}, {6, 5, clLime}, {4, 3, clLime}, {4, 7, clLime}, {4, 5, clNone}}},
        {"filled rectangle, corners given the other way",
         shRectangle,
         false,
         true,
         6,
         2,
         7,
         3,
         {{2, 5, clLime}, {4, 7, clLime}, {4, 5, clBlue}, {1, 5, clNone}}},
        {"vertical line",
         shVertLine,
         false,
         true,
         4,
         6,
         2,
         8,
         {{5, 2, clLime}, {5, 5, clLime}, {5, 8, clLime}, {5, 9, clNone}, {4, 5, clNone}}},
        {"rectangle far beyond the axes",
         shRectangle,
         true,
         true,
         -1e30,
         1e30,
         5,
         1e30,
         {{3, 5, clLime}, {3, 8, clNone}}},
        {"inactive rectangle",
         shRectangle,
         false,
         false,
         2,
         6,
         3,
         7,
         {{2, 5, clNone}, {4, 5, clNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.chart->LeftAxis()->SetMinMax(0, 10);
        f.chart->BottomAxis()->SetMinMax(0, 10);
        auto* shape = new TChartShape(&f.form);
        // Every shape gets the same name, and the form finds it by that name through ownership.
        shape->SetName("Series_Cursor");
        shape->SetParentChart(f.chart);
        shape->SetStyle(c.style);
        shape->SetTransparent(c.transparent);
        shape->SetActive(c.active);
        shape->SetPenColor(clLime);
        shape->SetColor(clBlue);
        shape->SetX0(c.x0);
        shape->SetX1(c.x1);
        shape->SetY0(c.y0);
        shape->SetY1(c.y1);
        f.Paint();
        for (auto [x, y, colour] : c.probes) {
            TColor got = f.At(x, y);
            if (colour == clNone)
                EXPECT_TRUE(got != clLime && got != clBlue) << x << "," << y;
            else
                EXPECT_EQ(got, colour) << x << "," << y;
        }
        // No pen pixel lies beyond the plot, even for the rectangle reaching 1e30.
        EXPECT_EQ(f.CountOutsidePlot(clLime), 0);
        EXPECT_EQ(f.form.FindComponent("Series_Cursor"), shape);
    }
}

// With automatic axes the range covers active shapes as well as points: the box pushes the bottom
// axis down to -3 and the left axis up to 9, and making it inactive returns the range to the
// points' 0..4.
TEST(ChartShape, ActiveShapesWidenTheAutomaticRange) {
    Fixture f;
    f.series->Add(0, 0);
    f.series->Add(4, 4);
    auto* box = new TChartShape(&f.form);
    box->SetParentChart(f.chart);
    box->SetX0(-3);
    box->SetX1(2);
    box->SetY0(1);
    box->SetY1(9);
    EXPECT_DOUBLE_EQ(f.chart->BottomAxis()->Minimum(), -3);
    EXPECT_DOUBLE_EQ(f.chart->LeftAxis()->Maximum(), 9);
    box->SetActive(false);
    EXPECT_DOUBLE_EQ(f.chart->BottomAxis()->Minimum(), 0);
    EXPECT_DOUBLE_EQ(f.chart->LeftAxis()->Maximum(), 4);
}

// ---- gestures ---------------------------------------------------------------

void Mouse(TChart* chart, QEvent::Type type, Qt::MouseButton button, int x, int y) {
    QWidget* w = chart->Widget();
    QPointF p(x, y);
    Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Each case presses, moves and releases with real events, records the chart's callbacks in order
// together with whether both axes were automatic or manual at that moment, and then checks the
// axes; every gesture ends with exactly one "up".
TEST(ChartMouse, ZoomUndoScrollAndClick) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        // Start in axis units (or pixels when fromPixels), then the pixel
        // offsets of each move; the release is at the last position.
        double x, y;
        bool fromPixels;
        std::vector<std::pair<int, int>> moves;
        bool automaticBefore;
        std::string events;
        bool automaticAfter;
    };
    // A left band zooms only if it goes at least 4 pixels right and 4 down; a drag to the left
    // undoes the zoom; a right drag scrolls once per move; anything else, including a press
    // outside the plot, is only a click.
    const Case cases[] = {
        {"band down and right zooms",
         Qt::LeftButton,
         2,
         8,
         false,
         {{20, 20}, {80, 70}},
         false,
         "zoom(manual) up ",
         false},
        {"drag to the left undoes the zoom",
         Qt::LeftButton,
         5,
         5,
         false,
         {{-2, 30}, {-4, 30}},
         false,
         "undo(automatic) up ",
         true},
        {"right drag scrolls after each move",
         Qt::RightButton,
         5,
         5,
         false,
         {{10, 0}, {10, 10}},
         true,
         "scroll(manual) scroll(manual) up ",
         false},
        {"two pixels is a click", Qt::LeftButton, 5, 5, false, {{2, 2}}, true, "up ", true},
        {"four pixels each way is the smallest zoom",
         Qt::LeftButton,
         2,
         8,
         false,
         {{4, 4}},
         true,
         "zoom(manual) up ",
         false},
        {"three pixels each way is a click",
         Qt::LeftButton,
         5,
         5,
         false,
         {{3, 3}},
         true,
         "up ",
         true},
        {"four right but three down is a click",
         Qt::LeftButton,
         5,
         5,
         false,
         {{4, 3}},
         true,
         "up ",
         true},
        {"down only, no band", Qt::LeftButton, 5, 5, false, {{2, 40}}, true, "up ", true},
        {"start outside the plot", Qt::LeftButton, 3, 3, true, {{100, 100}}, true, "up ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.form.Show();
        f.series->Add(0, 0);
        f.series->Add(10, 10);
        TChartAxis* left = f.chart->LeftAxis();
        TChartAxis* bottom = f.chart->BottomAxis();
        left->SetMinMax(0, 10);
        bottom->SetMinMax(0, 10);
        // Both axes start at 0..10 either way, since the points also span 0..10.
        left->SetAutomatic(c.automaticBefore);
        bottom->SetAutomatic(c.automaticBefore);
        std::string events;
        // Names the two axes' mode together, so the events show the mode each callback saw.
        auto state = [&] {
            return std::string(left->Automatic() && bottom->Automatic()     ? "automatic"
                               : !left->Automatic() && !bottom->Automatic() ? "manual"
                                                                            : "mixed");
        };
        // Filled by OnZoom with bottom min, bottom max, left min and left max as they are when the
        // callback runs.
        double zoomed[4] = {};
        f.chart->OnZoom = [&](TObject* s) {
            EXPECT_EQ(s, f.chart);
            events += "zoom(" + state() + ") ";
            zoomed[0] = bottom->Minimum();
            zoomed[1] = bottom->Maximum();
            zoomed[2] = left->Minimum();
            zoomed[3] = left->Maximum();
        };
        f.chart->OnUndoZoom = [&](TObject*) { events += "undo(" + state() + ") "; };
        f.chart->OnScroll = [&](TObject*) { events += "scroll(" + state() + ") "; };
        f.chart->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
            events += "up ";
        };
        // The range before the gesture, for the scroll and click checks.
        double lo0 = bottom->Minimum(), hi0 = bottom->Maximum();
        double llo0 = left->Minimum(), lhi0 = left->Maximum();
        TRect plot = f.chart->PlotRect();
        // With fromPixels the start is taken as widget pixels directly; (3, 3) lies outside the
        // plot.
        int x0 = c.fromPixels ? int(c.x) : bottom->PixelOf(c.x);
        int y0 = c.fromPixels ? int(c.y) : left->PixelOf(c.y);
        Mouse(f.chart, QEvent::MouseButtonPress, c.button, x0, y0);
        int x = x0, y = y0;
        for (auto [dx, dy] : c.moves) {
            x = x0 + dx;
            y = y0 + dy;
            Mouse(f.chart, QEvent::MouseMove, c.button, x, y);
        }
        // The values under the band's corners before anything changes.
        const double band[4] = {bottom->ValueAt(x0), bottom->ValueAt(x), left->ValueAt(y),
                                left->ValueAt(y0)};
        // The release happens at the last move's position.
        Mouse(f.chart, QEvent::MouseButtonRelease, c.button, x, y);
        EXPECT_EQ(events, c.events);

        // rfind with position 0 tests whether events starts with the prefix.
        if (c.events.rfind("zoom", 0) == 0) {
            // The band's values, read by OnZoom already set.
            for (int i = 0; i < 4; ++i)
                EXPECT_DOUBLE_EQ(zoomed[i], band[i]) << i;
            // The band starts at (2, 8), so the new bottom minimum and left maximum are 2 and 8,
            // within pixel rounding.
            EXPECT_NEAR(zoomed[0], 2, 0.05);
            EXPECT_NEAR(zoomed[3], 8, 0.05);
            EXPECT_EQ(zoomed[1], bottom->Maximum());
            EXPECT_EQ(zoomed[2], left->Minimum());
        } else if (c.events.rfind("scroll", 0) == 0) {
            // The total right drag of (10, 10) pixels shifts the bottom range down by 10 pixel
            // units and the left range up by 10.
            double unitX = (hi0 - lo0) / (plot.Width() - 1);
            double unitY = (lhi0 - llo0) / (plot.Height() - 1);
            EXPECT_NEAR(bottom->Minimum(), lo0 - 10 * unitX, 1e-9);
            EXPECT_NEAR(bottom->Maximum(), hi0 - 10 * unitX, 1e-9);
            EXPECT_NEAR(left->Minimum(), llo0 + 10 * unitY, 0.2 * unitY);
            EXPECT_NEAR(left->Maximum(), lhi0 + 10 * unitY, 0.2 * unitY);
        } else if (c.events.rfind("undo", 0) == 0) {
            // Undo returns to the automatic range of the points, 0..10.
            EXPECT_DOUBLE_EQ(bottom->Minimum(), 0);
            EXPECT_DOUBLE_EQ(left->Maximum(), 10);
        } else {
            // A click leaves all four limits exactly as they were.
            EXPECT_EQ(bottom->Minimum(), lo0);
            EXPECT_EQ(bottom->Maximum(), hi0);
            EXPECT_EQ(left->Minimum(), llo0);
            EXPECT_EQ(left->Maximum(), lhi0);
        }
        // Zoom and scroll leave both axes manual, undo leaves them automatic, and a click keeps
        // the mode from before.
        EXPECT_EQ(left->Automatic(), c.automaticAfter);
        EXPECT_EQ(bottom->Automatic(), c.automaticAfter);
    }
}

// ---- print ------------------------------------------------------------------

TEST(ChartPrint, PrintColoursLeaveTheScreenColours) {
    // Painting with ccPrint gives a white back wall and surround with black axes, while the red
    // series keeps its colour; painting again on screen restores black and white, because the
    // chart's own colour settings never change.
    Fixture f;
    f.chart->LeftAxis()->SetMinMax(0, 10);
    f.chart->BottomAxis()->SetMinMax(0, 10);
    f.series->Add(0, 0);
    f.series->Add(10, 10);
    f.Paint(ccPrint);
    TRect plot = f.chart->PlotRect();
    EXPECT_EQ(f.bitmap.Pixel(plot.right - 3, plot.top + 3), clWhite) << "white back wall";
    EXPECT_EQ(f.bitmap.Pixel(2, 2), clWhite) << "white around the plot";
    EXPECT_EQ(f.bitmap.Pixel(plot.left - 1, plot.top + 5), clBlack) << "black axis";
    EXPECT_TRUE(f.Near(5, 5, clRed)) << "the series keeps its colour";
    EXPECT_EQ(f.CountOutsidePlot(clWhite) > 0, true);

    f.Paint();
    EXPECT_EQ(f.bitmap.Pixel(plot.right - 3, plot.top + 3), clBlack);
    EXPECT_EQ(f.bitmap.Pixel(plot.left - 1, plot.top + 5), clWhite);
    EXPECT_EQ(f.chart->Color(), clBlack);
    EXPECT_EQ(f.chart->BackWallColor(), clBlack);
    EXPECT_EQ(f.chart->LeftAxis()->PenColor(), clWhite);
    EXPECT_EQ(f.chart->BottomAxis()->LabelsFont()->Color(), clWhite);
    EXPECT_EQ(f.chart->LeftAxis()->TitleFont()->Color(), clWhite);
}

TEST(ChartPrint, ChartInAPdfShowsLabelsAndTitles) {
    TempDir dir;
    // The PDF goes into a temporary directory under a fixed name.
    const std::string pdf = dir / "chart.pdf";
    Fixture f;
    f.chart->LeftAxis()->SetTitle("Load(kN)");
    f.chart->BottomAxis()->SetTitle("Stroke(mm)");
    f.chart->BottomAxis()->SetLabelFormat("0");
    f.chart->LeftAxis()->SetMinMax(0, 40);
    f.chart->BottomAxis()->SetMinMax(0, 250);
    f.series->Add(0, 0);
    f.series->Add(250, 40);
    TPrinter* printer = Printer();
    // The printer writes to the PDF file at 600 dpi.
    printer->SetResolution(600);
    printer->SetOutputFileName(pdf);
    ASSERT_TRUE(printer->BeginDoc());
    int w = printer->PageWidth();
    // A height of w * 300 / 400 keeps the fixture's 4:3 shape at page width.
    f.chart->PaintTo(printer->Canvas(), TRect(0, 0, w, w * 300 / 400), ccPrint);
    printer->EndDoc();
    printer->SetOutputFileName("");
    // pdftotext prints the file's text, so titles and labels must be written into the PDF as text;
    // single quotes keep the path as one argument.
    const std::string text = Shell("pdftotext -raw '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Stroke(mm)"), std::string::npos) << text;
    EXPECT_NE(text.find("Load(kN)"), std::string::npos) << text;
    EXPECT_NE(text.find("250"), std::string::npos) << text;
    // The left axis keeps the default two decimals, so its top label reads "40.00", while the
    // bottom axis format "0" gives a plain "250".
    EXPECT_NE(text.find("40.00"), std::string::npos) << text;
    EXPECT_EQ(text.find("250.00"), std::string::npos) << "the bottom axis shows no decimals";
}

// ---- lifetime ---------------------------------------------------------------

TEST(ChartLifetime, ChartOrElementDeletedFirst) {
    {
        // The chart goes first: its series and shapes stay with their owner.
        auto chart = std::make_unique<TChart>(nullptr);
        TForm owner(nullptr);
        auto* s = new TFastLineSeries(&owner);
        auto* shape = new TChartShape(&owner);
        s->SetParentChart(chart.get());
        shape->SetParentChart(chart.get());
        s->Add(1, 2);
        // Deleting the chart detaches its elements, which the form still owns; they keep taking
        // data and settings afterwards, and detaching them again must also work.
        chart.reset();
        EXPECT_EQ(s->ParentChart(), nullptr);
        EXPECT_EQ(shape->ParentChart(), nullptr);
        s->Add(2, 3);
        shape->SetX0(1);
        s->SetParentChart(nullptr);
    }
    {
        // The series goes first: the chart paints without it.
        TChart chart(nullptr);
        chart.SetBounds(0, 0, 200, 150);
        // This series has no owner, so only Free deletes it.
        auto* s = new TFastLineSeries(nullptr);
        // The shape is owned by the chart itself and drawn on it.
        auto* shape = new TChartShape(&chart);
        s->SetParentChart(&chart);
        shape->SetParentChart(&chart);
        s->Add(1, 2);
        EXPECT_EQ(chart.ElementCount(), 2);
        // Freeing the series takes it out of the chart, leaving the shape as element 0.
        s->Free();
        EXPECT_EQ(chart.ElementCount(), 1);
        EXPECT_EQ(chart.Element(0), shape);
        TBitmap b(200, 150);
        // Painting after the series is gone uses only the remaining shape.
        chart.PaintTo(b.Canvas(), chart.ClientRect());
        // A series moved to another chart leaves the first.
        TChart other(nullptr);
        // Setting another chart as parent moves the shape, leaving the first chart empty.
        shape->SetParentChart(&other);
        EXPECT_EQ(chart.ElementCount(), 0);
        EXPECT_EQ(other.Element(0), shape);
    }
}

} // namespace
