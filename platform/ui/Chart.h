// Charts: a self-painting plot with a left and a bottom axis, line series
// and shapes (a rectangle or a vertical line in axis units), mouse zoom and
// scroll, and painting into any canvas (a bitmap, a printer page).
//
// Drawing order: the chart colour around the plot, the back wall, the grid,
// then series and shapes in the order they were attached to the chart, then
// the axis lines, labels and titles. Everything inside the plot is clipped
// to it. Changes only mark the chart for painting; it paints once when the
// event loop runs.
//
// Mouse gestures in the plot area (a press outside it only reaches
// OnMouseUp):
//   - left drag down and right by 4 pixels or more each way: a dotted band
//     follows the mouse; on release both axes become manual with the band's
//     values, then OnZoom;
//   - left drag that ends 4 pixels or more left of its start: both axes
//     automatic, then OnUndoZoom;
//   - right drag: both axes manual and shifted with the mouse, then
//     OnScroll after each move;
//   - every release then runs OnMouseUp (also after a plain click).
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

#include <string>
#include <vector>

class QPainter;
class TChart;

namespace ndui {
struct ChartLayout;
struct ChartScale;
} // namespace ndui

// The colour scheme of a paint: the chart's own colours, or the printed
// look (white back and back wall, black axis lines, grid, labels and
// titles; series and shapes keep their colours).
enum TChartColours { ccScreen, ccPrint };

class TChartAxis {
public:
    explicit TChartAxis(TChart* chart, bool horizontal);
    TChartAxis(const TChartAxis&) = delete;
    TChartAxis& operator=(const TChartAxis&) = delete;

    bool Horizontal() const { return horizontal_; }

    // An automatic axis spans the values of the active series and shapes
    // (0 to 1 when there are none) and answers the range it shows.
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool on);
    // The limits. A manual axis answers what was set, even when that range
    // cannot be drawn as it stands: equal limits are drawn over value - 0.5
    // to value + 0.5, a minimum above the maximum between the two values,
    // a limit that is no finite number as the automatic range.
    double Minimum() const;
    double Maximum() const;
    void SetMinimum(double v);
    void SetMaximum(double v);
    // Both limits at once; the axis becomes manual.
    void SetMinMax(double lo, double hi);

    // "0", "0.0", "0.00" ... up to six zeros after the point; any other
    // format shows two decimals.
    const std::string& LabelFormat() const { return labelFormat_; }
    void SetLabelFormat(const std::string& format);
    int Decimals() const { return decimals_; }

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    TFont* TitleFont() { return &titleFont_; }
    TFont* LabelsFont() { return &labelsFont_; }
    // Colour of the axis line, its ticks and of the grid lines (dotted).
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor c);
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor c);

    // Conversion between a position in the chart's widget (x for the bottom
    // axis, y for the left one) and axis units, as the chart paints now.
    double ValueAt(int pixel) const;
    int PixelOf(double value) const;

    // The range drawn, low below high, its span never zero.
    void ShownRange(double& lo, double& hi) const;

private:
    friend class TChart;
    void Changed();
    TChart* chart_;
    bool horizontal_;
    bool automatic_ = true;
    double min_ = 0.0, max_ = 0.0;
    std::string labelFormat_ = "0.00";
    int decimals_ = 2;
    std::string title_;
    TFont titleFont_;
    TFont labelsFont_;
    TColor penColor_ = clBlack;
    TColor gridColor_ = clGray;
};

// Something drawn in a chart's plot: a series or a shape. It belongs to its
// owner like any component; SetParentChart shows it in a chart (or takes
// it out with null). Deleting either the chart or the element first is
// safe.
class TChartElement : public TComponent {
public:
    explicit TChartElement(TComponent* AOwner);
    ~TChartElement() override;

    TChart* ParentChart() const { return chart_; }
    void SetParentChart(TChart* chart);
    bool Active() const { return active_; }
    void SetActive(bool on);

    // Marks the chart for painting.
    void Changed();

protected:
    friend class TChart;
    // Widens [lo, hi] by the element's finite values on one axis; false when
    // it has none.
    virtual bool Extent(bool horizontal, double& lo, double& hi) const = 0;
    virtual void Draw(QPainter& p, const ndui::ChartScale& s) const = 0;

private:
    TChart* chart_ = nullptr;
    bool active_ = true;
};

// Points in the order they were added (no sorting). Clear keeps the room,
// so refilling a series allocates nothing per point.
class TChartSeries : public TChartElement {
public:
    explicit TChartSeries(TComponent* AOwner);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // Line width in pixels; 0 draws one pixel.
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int w);

    void Clear();
    void Add(double x, double y);
    int Count() const { return static_cast<int>(xs_.size()); }
    // The values of point i; 0 outside the series.
    double X(int i) const;
    double Y(int i) const;
    // Smallest and largest finite Y value; 0 when there is none.
    double MinY() const { return hasY_ ? minY_ : 0.0; }
    double MaxY() const { return hasY_ ? maxY_ : 0.0; }

protected:
    bool Extent(bool horizontal, double& lo, double& hi) const override;
    void Draw(QPainter& p, const ndui::ChartScale& s) const override;
    // Point markers of a line series.
    virtual void DrawMarkers(QPainter&, const ndui::ChartScale&) const {}

private:
    std::vector<double> xs_, ys_;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    bool hasX_ = false, hasY_ = false;
    TColor color_ = clRed;
    int lineWidth_ = 0;
};

// A line through the points.
class TFastLineSeries : public TChartSeries {
public:
    explicit TFastLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
};

// The markers of a line series: circles of Width x Height pixels, outlined
// in OutlineColor and filled in the series colour.
class TSeriesPointer {
public:
    explicit TSeriesPointer(TChartSeries* series) : series_(series) {}
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    TColor OutlineColor() const { return outline_; }
    void SetOutlineColor(TColor c);

private:
    void Changed();
    TChartSeries* series_;
    bool visible_ = false;
    int width_ = 3, height_ = 3;
    TColor outline_ = clBlack;
    friend class TLineSeries;
};

// A line through the points with a marker on each point.
class TLineSeries : public TChartSeries {
public:
    explicit TLineSeries(TComponent* AOwner) : TChartSeries(AOwner), pointer_(this) {}
    TSeriesPointer* Pointer() { return &pointer_; }

protected:
    void DrawMarkers(QPainter& p, const ndui::ChartScale& s) const override;

private:
    TSeriesPointer pointer_;
};

enum TChartShapeStyle { shRectangle, shVertLine };

// A rectangle from (X0, Y0) to (X1, Y1) in axis units, or a vertical line at
// (X0 + X1) / 2 from Y0 to Y1. Transparent rectangles draw their outline
// only; others are filled with Color.
class TChartShape : public TChartElement {
public:
    explicit TChartShape(TComponent* AOwner);

    TChartShapeStyle Style() const { return style_; }
    void SetStyle(TChartShapeStyle s);
    double X0() const { return x0_; }
    double X1() const { return x1_; }
    double Y0() const { return y0_; }
    double Y1() const { return y1_; }
    void SetX0(double v);
    void SetX1(double v);
    void SetY0(double v);
    void SetY1(double v);
    // The outline; a width of 0 or 1 draws one pixel.
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor c);
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int w);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

protected:
    bool Extent(bool horizontal, double& lo, double& hi) const override;
    void Draw(QPainter& p, const ndui::ChartScale& s) const override;

private:
    TChartShapeStyle style_ = shRectangle;
    double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TColor color_ = clWhite;
    bool transparent_ = false;
};

class TChart : public TControl {
public:
    explicit TChart(TComponent* AOwner);
    ~TChart() override;

    // Color() (the control's) is the colour around the plot.
    TColor BackWallColor() const { return backWall_; }
    void SetBackWallColor(TColor c);
    TChartAxis* LeftAxis() { return &left_; }
    TChartAxis* BottomAxis() { return &bottom_; }
    const TChartAxis* LeftAxis() const { return &left_; }
    const TChartAxis* BottomAxis() const { return &bottom_; }

    // Series and shapes in the order they were attached.
    int ElementCount() const { return static_cast<int>(elements_.size()); }
    TChartElement* Element(int i) const;

    // The plot area in the chart's widget, as it paints now.
    TRect PlotRect() const;
    // Draws the chart into r of any canvas (pen widths, fonts and spacing
    // follow the device's resolution over 96 pixels per inch). The chart's
    // own colours are left as they are.
    void PaintTo(TCanvas* canvas, const TRect& r, TChartColours colours = ccScreen) const;

    TNotifyEvent OnZoom;
    TNotifyEvent OnUndoZoom;
    TNotifyEvent OnScroll;

    bool EventBefore(QObject* receiver, QEvent* e) override;
    void EventAfter(QObject* receiver, QEvent* e) override;

    // Marks the chart for painting (the layer's classes call it on change).
    void Changed();

protected:
    void ColorChanged() override;
    void FontChanged() override {}

private:
    friend class TChartAxis;
    friend class TChartElement;
    void Attach(TChartElement* e);
    void Detach(TChartElement* e);
    // The automatic range of one axis over the active elements.
    void DataRange(bool horizontal, double& lo, double& hi) const;
    ndui::ChartLayout Layout(const TRect& r, double scale, QPainter* painter) const;
    void MousePress(int button, int x, int y);
    void MouseMove(int x, int y);
    void MouseRelease(int button, int x, int y);

    TChartAxis left_;
    TChartAxis bottom_;
    TColor backWall_ = clWhite;
    std::vector<TChartElement*> elements_;
    bool dirty_ = false;
    // Gesture state.
    enum class Drag { None, Zoom, Scroll } drag_ = Drag::None;
    TPoint dragStart_, dragLast_;
    bool band_ = false;
};
