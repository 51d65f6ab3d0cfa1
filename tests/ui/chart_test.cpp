// Charts painted on a bitmap and read back pixel by pixel; gestures made
// with real mouse events; a chart printed into a PDF file.
#include "platform/ui/Chart.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A chart of 400 x 300 on black with white axes, as the wave window shows
// them, with one red series.
struct Fixture {
    TForm form{nullptr};
    TChart* chart = NewDarkChart(form, TRect(0, 0, 400, 300));
    TFastLineSeries* series = new TFastLineSeries(&form);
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
        return bitmap.Pixel(chart->BottomAxis()->PixelOf(x), chart->LeftAxis()->PixelOf(y));
    }
    // True when a pixel of colour c lies within d pixels of the point.
    bool Near(double x, double y, TColor c, int d = 1) const {
        int px = chart->BottomAxis()->PixelOf(x), py = chart->LeftAxis()->PixelOf(y);
        for (int yy = py - d; yy <= py + d; ++yy)
            for (int xx = px - d; xx <= px + d; ++xx)
                if (bitmap.Pixel(xx, yy) == c)
                    return true;
        return false;
    }
    int CountOutsidePlot(TColor c) const {
        TRect plot = chart->PlotRect();
        int n = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (!plot.Contains(TPoint(x, y)) && bitmap.Pixel(x, y) == c)
                    ++n;
        return n;
    }
};

TEST(ChartAxis, RangesByTheRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        bool automatic;
        double min, max;           // set on a manual axis
        double shownLo, shownHi;   // the range drawn
        double answerLo, answerHi; // what Minimum and Maximum answer
    };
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
        auto same = [](double v, double expected) {
            return std::isnan(expected) ? std::isnan(v) : v == expected;
        };
        EXPECT_TRUE(same(a->Minimum(), c.answerLo)) << a->Minimum();
        EXPECT_TRUE(same(a->Maximum(), c.answerHi)) << a->Maximum();
        // Painting shows the back wall and the axis whatever the range.
        f.Paint();
        TRect plot = f.chart->PlotRect();
        ASSERT_GT(plot.Width(), 100);
        ASSERT_GT(plot.Height(), 100);
        EXPECT_EQ(f.bitmap.Pixel(plot.left - 1, plot.top + plot.Height() / 3), clWhite);
        // The lowest and highest label positions lie on the range's ends.
        EXPECT_EQ(a->PixelOf(lo), plot.bottom - 1);
        EXPECT_EQ(a->PixelOf(hi), plot.top);
    }
}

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
    EXPECT_LT(lo, 1e30);
    EXPECT_GT(hi, 1e30);
    f.Paint();
}

TEST(ChartSeries, LineColourClippingAndGaps) {
    Fixture f;
    f.chart->LeftAxis()->SetMinMax(0, 10);
    f.chart->BottomAxis()->SetMinMax(0, 10);
    for (int i = 0; i <= 4; ++i)
        f.series->Add(i, i);
    f.series->Add(kNaN, 5); // the gap
    for (int i = 6; i <= 10; ++i)
        f.series->Add(i, i);
    f.series->Add(30, 14); // out through the right edge
    f.series->Add(1e30, -1e30);
    f.series->Add(-kInf, 3);
    f.series->Add(2, 3); // back in
    f.series->Add(3, 3);
    f.Paint();

    EXPECT_TRUE(f.Near(2.5, 2.5, clRed));
    EXPECT_TRUE(f.Near(8, 8, clRed));
    EXPECT_EQ(f.At(2.5, 3), clRed);
    EXPECT_FALSE(f.Near(5, 5, clRed, 3)) << "the point that is no number leaves a gap";
    EXPECT_EQ(f.CountOutsidePlot(clRed), 0) << "nothing drawn beyond the axes";
    EXPECT_EQ(f.series->Count(), 16);
    EXPECT_DOUBLE_EQ(f.series->MinY(), -1e30);
    EXPECT_DOUBLE_EQ(f.series->MaxY(), 14);
    EXPECT_TRUE(std::isnan(f.series->X(5)));
    EXPECT_EQ(f.series->X(99), 0.0);

    // A pixel and back lands within one pixel's worth of units.
    for (TChartAxis* a : {f.chart->LeftAxis(), f.chart->BottomAxis()}) {
        TRect plot = f.chart->PlotRect();
        double unit = 10.0 / ((a->Horizontal() ? plot.Width() : plot.Height()) - 1);
        for (double v : {0.0, 0.37, 3.3, 5.0, 9.99, 10.0})
            EXPECT_NEAR(a->ValueAt(a->PixelOf(v)), v, unit) << v;
    }
    // A series inactive or taken out of the chart draws nothing.
    f.series->SetActive(false);
    f.Paint();
    EXPECT_FALSE(f.Near(2.5, 2.5, clRed, 2));
    f.series->SetActive(true);
    f.series->SetParentChart(nullptr);
    EXPECT_EQ(f.chart->ElementCount(), 0);
    f.Paint();
    EXPECT_FALSE(f.Near(2.5, 2.5, clRed, 2));
    // Empty: MinY and MaxY answer 0.
    f.series->Clear();
    EXPECT_EQ(f.series->MinY(), 0.0);
    EXPECT_EQ(f.series->MaxY(), 0.0);
}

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
    EXPECT_EQ(f.bitmap.Pixel(px, py - 3), clBlue) << "outline at the top of the marker";
    int mx = f.chart->BottomAxis()->PixelOf(5);
    int thick = 0;
    for (int y = py - 4; y <= py + 4; ++y)
        thick += f.bitmap.Pixel(mx, y) == clYellow;
    EXPECT_EQ(thick, 3);
}

TEST(ChartShape, RectangleAndLineOnTheirAxisValues) {
    struct Case {
        const char* name;
        TChartShapeStyle style;
        bool transparent, active;
        double x0, x1, y0, y1;
        // (x, y, colour expected there); clNone: neither pen nor fill colour.
        std::vector<std::tuple<double, double, TColor>> probes;
    };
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
        EXPECT_EQ(f.CountOutsidePlot(clLime), 0);
        EXPECT_EQ(f.form.FindComponent("Series_Cursor"), shape);
    }
}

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
        left->SetAutomatic(c.automaticBefore);
        bottom->SetAutomatic(c.automaticBefore);
        std::string events;
        auto state = [&] {
            return std::string(left->Automatic() && bottom->Automatic()     ? "automatic"
                               : !left->Automatic() && !bottom->Automatic() ? "manual"
                                                                            : "mixed");
        };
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
        double lo0 = bottom->Minimum(), hi0 = bottom->Maximum();
        double llo0 = left->Minimum(), lhi0 = left->Maximum();
        TRect plot = f.chart->PlotRect();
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
        Mouse(f.chart, QEvent::MouseButtonRelease, c.button, x, y);
        EXPECT_EQ(events, c.events);

        if (c.events.rfind("zoom", 0) == 0) {
            // The band's values, read by OnZoom already set.
            for (int i = 0; i < 4; ++i)
                EXPECT_DOUBLE_EQ(zoomed[i], band[i]) << i;
            EXPECT_NEAR(zoomed[0], 2, 0.05);
            EXPECT_NEAR(zoomed[3], 8, 0.05);
            EXPECT_EQ(zoomed[1], bottom->Maximum());
            EXPECT_EQ(zoomed[2], left->Minimum());
        } else if (c.events.rfind("scroll", 0) == 0) {
            double unitX = (hi0 - lo0) / (plot.Width() - 1);
            double unitY = (lhi0 - llo0) / (plot.Height() - 1);
            EXPECT_NEAR(bottom->Minimum(), lo0 - 10 * unitX, 1e-9);
            EXPECT_NEAR(bottom->Maximum(), hi0 - 10 * unitX, 1e-9);
            EXPECT_NEAR(left->Minimum(), llo0 + 10 * unitY, 0.2 * unitY);
            EXPECT_NEAR(left->Maximum(), lhi0 + 10 * unitY, 0.2 * unitY);
        } else if (c.events.rfind("undo", 0) == 0) {
            EXPECT_DOUBLE_EQ(bottom->Minimum(), 0);
            EXPECT_DOUBLE_EQ(left->Maximum(), 10);
        } else {
            EXPECT_EQ(bottom->Minimum(), lo0);
            EXPECT_EQ(bottom->Maximum(), hi0);
            EXPECT_EQ(left->Minimum(), llo0);
            EXPECT_EQ(left->Maximum(), lhi0);
        }
        EXPECT_EQ(left->Automatic(), c.automaticAfter);
        EXPECT_EQ(bottom->Automatic(), c.automaticAfter);
    }
}

// ---- print ------------------------------------------------------------------

TEST(ChartPrint, PrintColoursLeaveTheScreenColours) {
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
    printer->SetResolution(600);
    printer->SetOutputFileName(pdf);
    ASSERT_TRUE(printer->BeginDoc());
    int w = printer->PageWidth();
    f.chart->PaintTo(printer->Canvas(), TRect(0, 0, w, w * 300 / 400), ccPrint);
    printer->EndDoc();
    printer->SetOutputFileName("");
    const std::string text = Shell("pdftotext -raw '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Stroke(mm)"), std::string::npos) << text;
    EXPECT_NE(text.find("Load(kN)"), std::string::npos) << text;
    EXPECT_NE(text.find("250"), std::string::npos) << text;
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
        auto* s = new TFastLineSeries(nullptr);
        auto* shape = new TChartShape(&chart);
        s->SetParentChart(&chart);
        shape->SetParentChart(&chart);
        s->Add(1, 2);
        EXPECT_EQ(chart.ElementCount(), 2);
        s->Free();
        EXPECT_EQ(chart.ElementCount(), 1);
        EXPECT_EQ(chart.Element(0), shape);
        TBitmap b(200, 150);
        chart.PaintTo(b.Canvas(), chart.ClientRect());
        // A series moved to another chart leaves the first.
        TChart other(nullptr);
        shape->SetParentChart(&other);
        EXPECT_EQ(chart.ElementCount(), 0);
        EXPECT_EQ(other.Element(0), shape);
    }
}

} // namespace
