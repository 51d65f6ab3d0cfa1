#include "platform/ui/Chart.h"

#include "platform/ui/ChartScale.h"
#include "platform/ui/QtBridge.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ndui {

struct Tick {
    double value;
    int pixel;
    std::string label;
};

struct ChartLayout {
    bool valid = false;
    TRect outer, plot;
    ChartScale scale;
    int axisWidth = 1, tick = 4, gap = 2, pad = 4;
    std::vector<Tick> xTicks, yTicks;
};

namespace {

QFont ScaledFont(const TFont& f, double scale) {
    QFont q = ToQFont(f);
    double px = std::abs(f.Height()) * 96.0 / f.PixelsPerInch() * scale;
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    return q;
}

std::string FormatLabel(double v, int decimals) {
    if (!std::isfinite(v))
        return {};
    char buf[64];
    if (std::fabs(v) >= 1e15) {
        std::snprintf(buf, sizeof buf, "%.6g", v);
        return buf;
    }
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        v = 0.0; // no "-0.00"
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The smallest of 1, 2 and 5 x 10^k that is not below m.
double NiceStepAbove(double m) {
    double base = std::pow(10.0, std::floor(std::log10(m)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * base >= m * (1 - 1e-12))
            return f * base;
    return 10.0 * base;
}

// Tick values of [lo, hi] on multiples of step (at most a few hundred).
std::vector<double> TickValues(double lo, double hi, double step) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(step))
        return values;
    double first = std::ceil(lo / step - 1e-9);
    double last = std::floor(hi / step + 1e-9);
    if (!std::isfinite(first) || !std::isfinite(last))
        return values;
    double prev = -HUGE_VAL;
    for (double i = first; i <= last && values.size() < 500; i += 1.0) {
        double v = i * step;
        if (!(v > prev))
            break; // steps lost in the magnitude of the values
        values.push_back(v);
        prev = v;
    }
    return values;
}

// The step for labels of an axis: as small as the labels allow without
// overlapping (room = pixels each label needs for a step), never below the
// last decimal the labels show.
template <class Room>
double ChooseStep(const AxisScale& a, int decimals, double minRoom, Room room) {
    double pixels = std::fabs(a.length);
    double floorStep = std::pow(10.0, -decimals);
    double m = std::max(a.span * std::max(2.0, minRoom) / pixels, floorStep);
    for (int tries = 0; tries < 40; ++tries) {
        double step = NiceStepAbove(m);
        if (!(step > 0) || !std::isfinite(step))
            return a.span;
        if (step / a.span * pixels >= room(step))
            return step;
        m = step * 1.0001;
    }
    return a.span;
}

} // namespace

// Liang-Barsky: clips the segment to the window; false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double wx0, double wx1, double wy0,
                 double wy1) {
    double t0 = 0.0, t1 = 1.0;
    double dx = x1 - x0, dy = y1 - y0;
    auto edge = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
        return true;
    };
    if (!edge(-dx, x0 - wx0) || !edge(dx, wx1 - x0) || !edge(-dy, y0 - wy0) || !edge(dy, wy1 - y0))
        return false;
    double sx = x0, sy = y0;
    x0 = std::clamp(sx + t0 * dx, wx0, wx1);
    y0 = std::clamp(sy + t0 * dy, wy0, wy1);
    x1 = std::clamp(sx + t1 * dx, wx0, wx1);
    y1 = std::clamp(sy + t1 * dy, wy0, wy1);
    return true;
}

namespace {

int DecimalsOf(const std::string& format) {
    if (format == "0")
        return 0;
    if (format.size() >= 3 && format.size() <= 8 && format.compare(0, 2, "0.") == 0 &&
        format.find_first_not_of('0', 2) == std::string::npos)
        return static_cast<int>(format.size() - 2);
    return 2;
}

QPen LinePen(TColor c, int width, double scale) {
    int w = static_cast<int>(std::lround(std::max(1, width) * scale));
    QPen pen(ToQColor(c), w <= 1 ? 0 : w);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Paint state kept for the time of one drawing step.
class PainterState {
public:
    explicit PainterState(QPainter& p) : p_(p) { p_.save(); }
    ~PainterState() { p_.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& p_;
};

// The points of one line as a series draws it: a point on the pixel of
// the one before is left out, and with straight runs allowed (see
// TChartSeries::Draw) a point that carries on a run inside the plot along
// one column, row or diagonal in one direction takes the place of the
// run's end.
class Polyline {
public:
    Polyline(QPainter& p, std::vector<QPoint>& room, size_t most, bool straightRuns,
             const TRect& plot)
        : p_(p), straight_(straightRuns), left_(plot.left), top_(plot.top), right_(plot.right - 1),
          bottom_(plot.bottom - 1) {
        if (room.size() < most)
            room.resize(most);
        points_ = room.data();
    }
    Polyline(const Polyline&) = delete;
    Polyline& operator=(const Polyline&) = delete;

    // Every point drawn passes here: kept inline.
    [[gnu::always_inline]] void Add(const QPoint& q) {
        if (count_ != 0) {
            QPoint& b = points_[count_ - 1];
            if (q == b)
                return;
            const int direction = Direction(b, q);
            if (direction != 0 && direction == run_ && InPlot(q)) {
                b = q;
                return;
            }
            run_ = direction != 0 && straight_ && InPlot(b) && InPlot(q) ? direction : 0;
        }
        points_[count_++] = q;
    }
    void Flush() {
        if (count_ == 1)
            p_.drawPoint(points_[0]);
        else if (count_ > 1)
            p_.drawPolyline(points_, count_);
        count_ = 0;
        run_ = 0;
    }

private:
    // 1 down, 2 up, 3 right, 4 left along a pixel column or row, 5 to 8
    // along a diagonal (as many pixels across as down or up), else 0.
    static int Direction(const QPoint& a, const QPoint& b) {
        const int dx = b.x() - a.x(), dy = b.y() - a.y();
        if (dx == 0)
            return dy > 0 ? 1 : 2;
        if (dy == 0)
            return dx > 0 ? 3 : 4;
        if (dx == dy || dx == -dy)
            return 5 + (dx > 0 ? 0 : 2) + (dy > 0 ? 0 : 1);
        return 0;
    }
    bool InPlot(const QPoint& q) const {
        return q.x() >= left_ && q.x() <= right_ && q.y() >= top_ && q.y() <= bottom_;
    }

    QPainter& p_;
    QPoint* points_ = nullptr;
    int count_ = 0;
    int run_ = 0;
    bool straight_;
    int left_, top_, right_, bottom_;
};

void ClipTo(QPainter& p, const TRect& r) {
    p.setClipRect(ToQRect(r), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

} // namespace
} // namespace ndui

using ndui::AxisScale;
using ndui::ChartLayout;
using ndui::ChartScale;

// ---- TChartAxis -------------------------------------------------------------

TChartAxis::TChartAxis(TChart* chart, bool horizontal) : chart_(chart), horizontal_(horizontal) {
    titleFont_.OnChange = [this] { Changed(); };
    labelsFont_.OnChange = [this] { Changed(); };
}

void TChartAxis::Changed() {
    chart_->Changed();
}

void TChartAxis::SetAutomatic(bool on) {
    if (on == automatic_)
        return;
    if (!on) // a manual axis starts from what it shows
        ShownRange(min_, max_);
    automatic_ = on;
    Changed();
}

double TChartAxis::Minimum() const {
    if (!automatic_)
        return min_;
    double lo, hi;
    ShownRange(lo, hi);
    return lo;
}

double TChartAxis::Maximum() const {
    if (!automatic_)
        return max_;
    double lo, hi;
    ShownRange(lo, hi);
    return hi;
}

void TChartAxis::SetMinimum(double v) {
    min_ = v;
    Changed();
}

void TChartAxis::SetMaximum(double v) {
    max_ = v;
    Changed();
}

void TChartAxis::SetMinMax(double lo, double hi) {
    automatic_ = false;
    min_ = lo;
    max_ = hi;
    Changed();
}

void TChartAxis::SetLabelFormat(const std::string& format) {
    labelFormat_ = format;
    decimals_ = ndui::DecimalsOf(format);
    Changed();
}

void TChartAxis::SetTitle(const std::string& title) {
    title_ = title;
    Changed();
}

void TChartAxis::SetPenColor(TColor c) {
    penColor_ = c;
    Changed();
}

void TChartAxis::SetGridColor(TColor c) {
    gridColor_ = c;
    Changed();
}

void TChartAxis::ShownRange(double& lo, double& hi) const {
    double a = min_, b = max_;
    if (automatic_ || !std::isfinite(a) || !std::isfinite(b))
        chart_->DataRange(horizontal_, a, b);
    a = ndui::Bounded(a);
    b = ndui::Bounded(b);
    if (a > b)
        std::swap(a, b);
    double span = b - a;
    if (!(span > 1e-100 && span > 1e-12 * std::max(std::fabs(a), std::fabs(b)))) {
        // Equal limits: half a unit either side (more for large values, so
        // that the two limits stay apart).
        double c = a + span / 2;
        double d = std::max(0.5, std::fabs(c) * 1e-6);
        a = c - d;
        b = c + d;
    }
    lo = a;
    hi = b;
}

double TChartAxis::ValueAt(int pixel) const {
    ChartLayout l = chart_->Layout(chart_->ClientRect(), 1.0, nullptr);
    const AxisScale& a = horizontal_ ? l.scale.x : l.scale.y;
    return a.Value(pixel);
}

int TChartAxis::PixelOf(double value) const {
    ChartLayout l = chart_->Layout(chart_->ClientRect(), 1.0, nullptr);
    const AxisScale& a = horizontal_ ? l.scale.x : l.scale.y;
    double u = (ndui::Bounded(value) - a.lo) / a.span;
    u = std::isnan(u) ? 0.0 : std::clamp(u, -1e6, 1e6);
    return static_cast<int>(std::lround(a.origin + u * a.length));
}

// ---- elements ------------------------------------------------------------------

TChartElement::TChartElement(TComponent* AOwner) : TComponent(AOwner) {}

TChartElement::~TChartElement() {
    if (chart_)
        chart_->Detach(this);
}

void TChartElement::SetParentChart(TChart* chart) {
    if (chart == chart_)
        return;
    if (chart_)
        chart_->Detach(this);
    if (chart)
        chart->Attach(this);
}

void TChartElement::SetActive(bool on) {
    if (on == active_)
        return;
    active_ = on;
    Changed();
}

void TChartElement::Changed() {
    if (chart_)
        chart_->Changed();
}

TChartSeries::TChartSeries(TComponent* AOwner) : TChartElement(AOwner) {}

void TChartSeries::SetColor(TColor c) {
    color_ = c;
    Changed();
}

void TChartSeries::SetLineWidth(int w) {
    lineWidth_ = std::max(0, w);
    Changed();
}

void TChartSeries::Clear() {
    xs_.clear();
    ys_.clear();
    hasX_ = hasY_ = false;
    minX_ = maxX_ = minY_ = maxY_ = 0;
    Changed();
}

void TChartSeries::Add(double x, double y) {
    xs_.push_back(x);
    ys_.push_back(y);
    if (std::isfinite(x)) {
        minX_ = hasX_ ? std::min(minX_, x) : x;
        maxX_ = hasX_ ? std::max(maxX_, x) : x;
        hasX_ = true;
    }
    if (std::isfinite(y)) {
        minY_ = hasY_ ? std::min(minY_, y) : y;
        maxY_ = hasY_ ? std::max(maxY_, y) : y;
        hasY_ = true;
    }
    Changed();
}

double TChartSeries::X(int i) const {
    return i >= 0 && i < Count() ? xs_[static_cast<size_t>(i)] : 0.0;
}

double TChartSeries::Y(int i) const {
    return i >= 0 && i < Count() ? ys_[static_cast<size_t>(i)] : 0.0;
}

bool TChartSeries::Extent(bool horizontal, double& lo, double& hi) const {
    if (horizontal ? !hasX_ : !hasY_)
        return false;
    lo = std::min(lo, horizontal ? minX_ : minY_);
    hi = std::max(hi, horizontal ? maxX_ : maxY_);
    return true;
}

// The line: each point mapped once; a point that is no finite number
// breaks it; segments are clipped in axis units to a window a little
// larger than the plot before they become pixels, so no value reaches the
// integer conversion however far out it lies; consecutive points on one
// pixel are drawn once.
//
// A one-pixel line without antialiasing, drawn through a painter that
// maps whole pixels onto whole pixels (shifted, mirrored or enlarged by
// whole numbers, never turned), steps through the same pixels along a run
// of points inside the plot that goes on in one direction along one pixel
// column, row or diagonal (one pixel across for each pixel down or up) as
// along one segment from the run's first point to its last, and leaves the
// rasteriser in the same state for what follows: along these the steps
// are whole pixels. Such a run is drawn as that segment: a dense wave has
// many points per column, and its rising part many diagonal steps.
// (Through other mappings two points can land on one device pixel, and the
// rasteriser then draws on from the earlier one; runs are left whole.)
void TChartSeries::Draw(QPainter& p, const ChartScale& s) const {
    const int n = Count();
    if (n == 0)
        return;
    const QPen pen = ndui::LinePen(color_, lineWidth_, s.scale);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    double wx0, wx1, wy0, wy1;
    s.Window(pen.width() + 4.0, wx0, wx1, wy0, wy1);
    const QTransform device = p.deviceTransform();
    auto whole = [](double v) { return v == std::round(v); };
    const bool straightRuns = pen.width() == 0 && pen.style() == Qt::SolidLine &&
                              !p.testRenderHint(QPainter::Antialiasing) &&
                              device.type() <= QTransform::TxScale && device.m11() != 0 &&
                              device.m22() != 0 && whole(device.m11()) && whole(device.m22()) &&
                              whole(device.dx()) && whole(device.dy());
    // A polyline has at most one point more than the series.
    ndui::Polyline line(p, s.run, static_cast<size_t>(n) + 2, straightRuns, s.plot);
    // Points well inside the window (where bounding changes nothing) after
    // a point inside or at the start of a line take the short way.
    const double fx0 = std::max(wx0, -ndui::kValueLimit), fx1 = std::min(wx1, ndui::kValueLimit);
    const double fy0 = std::max(wy0, -ndui::kValueLimit), fy1 = std::min(wy1, ndui::kValueLimit);
    const double* const xs = xs_.data();
    const double* const ys = ys_.data();
    bool prevValid = false, prevInside = false;
    double px = 0, py = 0;
    for (int i = 0; i < n; ++i) {
        if (prevInside || !prevValid) {
            const int first = i;
            for (; i < n; ++i) {
                const double x = xs[i], y = ys[i];
                if (!(x >= fx0 && x <= fx1 && y >= fy0 && y <= fy1))
                    break;
                line.Add(s.ToPixel(x, y));
            }
            if (i > first) {
                px = xs[i - 1];
                py = ys[i - 1];
                prevValid = prevInside = true;
            }
            if (i == n)
                break;
        }
        double x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            line.Flush();
            prevValid = false;
            continue;
        }
        x = ndui::Bounded(x);
        y = ndui::Bounded(y);
        bool inside = x >= wx0 && x <= wx1 && y >= wy0 && y <= wy1;
        if (!prevValid) {
            if (inside)
                line.Add(s.ToPixel(x, y));
        } else if (prevInside && inside) {
            line.Add(s.ToPixel(x, y));
        } else {
            double ax = px, ay = py, bx = x, by = y;
            if (ndui::ClipSegment(ax, ay, bx, by, wx0, wx1, wy0, wy1)) {
                if (!prevInside) {
                    line.Flush();
                    line.Add(s.ToPixel(ax, ay));
                }
                line.Add(s.ToPixel(bx, by));
            }
            if (!inside)
                line.Flush();
        }
        px = x;
        py = y;
        prevValid = true;
        prevInside = inside;
    }
    line.Flush();
    DrawMarkers(p, s);
}

void TSeriesPointer::Changed() {
    series_->Changed();
}

void TSeriesPointer::SetVisible(bool on) {
    visible_ = on;
    Changed();
}

void TSeriesPointer::SetSize(int width, int height) {
    width_ = std::clamp(width, 1, 100);
    height_ = std::clamp(height, 1, 100);
    Changed();
}

void TSeriesPointer::SetOutlineColor(TColor c) {
    outline_ = c;
    Changed();
}

void TLineSeries::DrawMarkers(QPainter& p, const ChartScale& s) const {
    if (!pointer_.visible_)
        return;
    int w = s.Scaled(pointer_.width_), h = s.Scaled(pointer_.height_);
    double wx0, wx1, wy0, wy1;
    s.Window(std::max(w, h) + 2.0, wx0, wx1, wy0, wy1);
    p.setPen(ndui::LinePen(pointer_.outline_, 1, s.scale));
    p.setBrush(ToQColor(Color()));
    for (int i = 0; i < Count(); ++i) {
        double x = X(i), y = Y(i);
        if (!(x >= wx0 && x <= wx1 && y >= wy0 && y <= wy1))
            continue; // also what is no finite number
        QPoint c = s.ToPixel(x, y);
        p.drawEllipse(QRect(c.x() - w / 2, c.y() - h / 2, w - 1, h - 1));
    }
}

TChartShape::TChartShape(TComponent* AOwner) : TChartElement(AOwner) {}

void TChartShape::SetStyle(TChartShapeStyle s) {
    style_ = s;
    Changed();
}
void TChartShape::SetX0(double v) {
    x0_ = v;
    Changed();
}
void TChartShape::SetX1(double v) {
    x1_ = v;
    Changed();
}
void TChartShape::SetY0(double v) {
    y0_ = v;
    Changed();
}
void TChartShape::SetY1(double v) {
    y1_ = v;
    Changed();
}
void TChartShape::SetPenColor(TColor c) {
    penColor_ = c;
    Changed();
}
void TChartShape::SetPenWidth(int w) {
    penWidth_ = std::max(0, w);
    Changed();
}
void TChartShape::SetColor(TColor c) {
    color_ = c;
    Changed();
}
void TChartShape::SetTransparent(bool on) {
    transparent_ = on;
    Changed();
}

bool TChartShape::Extent(bool horizontal, double& lo, double& hi) const {
    bool any = false;
    const double corners[2] = {horizontal ? x0_ : y0_, horizontal ? x1_ : y1_};
    for (double v : corners) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
    return any;
}

void TChartShape::Draw(QPainter& p, const ChartScale& s) const {
    double xa = std::min(x0_, x1_), xb = std::max(x0_, x1_);
    double ya = std::min(y0_, y1_), yb = std::max(y0_, y1_);
    if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya) || !std::isfinite(yb))
        return;
    const QPen pen = ndui::LinePen(penColor_, penWidth_, s.scale);
    double wx0, wx1, wy0, wy1;
    s.Window(pen.width() + 4.0, wx0, wx1, wy0, wy1);
    if (style_ == shVertLine) {
        double x = xa / 2 + xb / 2;
        if (x < wx0 || x > wx1 || yb < wy0 || ya > wy1)
            return;
        ya = std::max(ya, wy0);
        yb = std::min(yb, wy1);
        // Filled, so that both ends land on their pixels.
        QPoint top = s.ToPixel(x, yb), bottom = s.ToPixel(x, ya);
        int w = std::max(1, pen.width());
        p.fillRect(QRect(top.x() - (w - 1) / 2, top.y(), w, bottom.y() - top.y() + 1), pen.color());
        return;
    }
    if (xb < wx0 || xa > wx1 || yb < wy0 || ya > wy1)
        return;
    QPoint tl = s.ToPixel(std::max(xa, wx0), std::min(yb, wy1));
    QPoint br = s.ToPixel(std::min(xb, wx1), std::max(ya, wy0));
    QRect r(tl, br); // both corners inside
    if (!transparent_)
        p.fillRect(r, ToQColor(color_));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(tl, QSize(r.width() - 1, r.height() - 1)));
}

// ---- TChart ---------------------------------------------------------------------

TChart::TChart(TComponent* AOwner)
    : TControl(AOwner, new NdWidget<QWidget>(this)), left_(this, false), bottom_(this, true) {
    Widget()->resize(400, 250);
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    left_.SetLabelFormat("0.00");
    bottom_.SetLabelFormat("0.00");
}

TChart::~TChart() {
    for (TChartElement* e : elements_)
        e->chart_ = nullptr;
    elements_.clear();
}

void TChart::Changed() {
    if (dirty_)
        return;
    dirty_ = true;
    if (QWidget* w = Widget())
        w->update();
}

void TChart::ColorChanged() {
    Changed();
}

void TChart::SetBackWallColor(TColor c) {
    backWall_ = c;
    Changed();
}

TChartElement* TChart::Element(int i) const {
    return i >= 0 && i < ElementCount() ? elements_[static_cast<size_t>(i)] : nullptr;
}

void TChart::Attach(TChartElement* e) {
    elements_.push_back(e);
    e->chart_ = this;
    Changed();
}

void TChart::Detach(TChartElement* e) {
    elements_.erase(std::remove(elements_.begin(), elements_.end(), e), elements_.end());
    e->chart_ = nullptr;
    Changed();
}

void TChart::DataRange(bool horizontal, double& lo, double& hi) const {
    double a = HUGE_VAL, b = -HUGE_VAL;
    bool any = false;
    for (const TChartElement* e : elements_)
        if (e->Active() && e->Extent(horizontal, a, b))
            any = true;
    lo = any ? a : 0.0;
    hi = any ? b : 1.0;
}

TRect TChart::PlotRect() const {
    ChartLayout l = Layout(ClientRect(), 1.0, nullptr);
    return l.plot;
}

// The plot and the labels for a paint of r. The margins follow from the
// label and title sizes: the bottom one from the font heights, which gives
// the plot height and so the left labels, whose width gives the left margin
// and so the plot width for the bottom labels.
ChartLayout TChart::Layout(const TRect& r, double scale, QPainter* painter) const {
    ChartLayout l;
    l.outer = r;
    l.scale.scale = scale;
    auto S = [scale](int v) { return std::max(1, static_cast<int>(std::lround(v * scale))); };
    l.axisWidth = S(1);
    l.tick = S(4);
    l.gap = S(2);
    l.pad = S(4);
    QPaintDevice* device = painter ? painter->device() : nullptr;
    QFontMetrics leftLabels(ndui::ScaledFont(left_.labelsFont_, scale), device);
    QFontMetrics bottomLabels(ndui::ScaledFont(bottom_.labelsFont_, scale), device);
    QFontMetrics leftTitle(ndui::ScaledFont(left_.titleFont_, scale), device);
    QFontMetrics bottomTitle(ndui::ScaledFont(bottom_.titleFont_, scale), device);
    int titleBottom = bottom_.title_.empty() ? 0 : bottomTitle.height() + l.gap;
    int titleLeft = left_.title_.empty() ? 0 : leftTitle.height() + l.gap;

    int top = r.top + std::max(l.pad, leftLabels.height() / 2 + 1);
    int bottom =
        r.bottom - (l.axisWidth + l.tick + l.gap + bottomLabels.height() + titleBottom + l.pad);
    // Left axis: values grow upwards from the last row of the plot.
    AxisScale& y = l.scale.y;
    left_.ShownRange(y.lo, y.hi);
    y.span = y.hi - y.lo;
    y.origin = bottom - 1;
    y.length = -(bottom - top - 1);
    int widest = 0;
    if (bottom - top >= 2) {
        int room = leftLabels.height() + l.gap;
        double step = ndui::ChooseStep(y, left_.decimals_, room, [room](double) { return room; });
        for (double v : ndui::TickValues(y.lo, y.hi, step)) {
            ndui::Tick t{v, static_cast<int>(std::lround(y.Pixel(v))),
                         ndui::FormatLabel(v, left_.decimals_)};
            widest = std::max(widest, leftLabels.horizontalAdvance(Qs(t.label)));
            l.yTicks.push_back(std::move(t));
        }
    }
    widest = std::min(widest, r.Width() / 3);
    AxisScale& x = l.scale.x;
    bottom_.ShownRange(x.lo, x.hi);
    x.span = x.hi - x.lo;
    auto labelWidth = [&](double v) {
        return bottomLabels.horizontalAdvance(Qs(ndui::FormatLabel(v, bottom_.decimals_)));
    };
    // Room for half of a bottom label centred on either end of the axis.
    int endLabel = std::min(std::max(labelWidth(x.lo), labelWidth(x.hi)), r.Width() / 3);
    int left = r.left + std::max(l.pad + titleLeft + widest + l.gap + l.tick + l.axisWidth,
                                 endLabel / 2 + l.pad);
    int right = r.right - (endLabel / 2 + l.pad);
    x.origin = left;
    x.length = right - left - 1;
    l.plot = TRect(left, top, right, bottom);
    l.scale.plot = l.plot;
    l.valid = right - left >= 2 && bottom - top >= 2;
    if (!l.valid) {
        l.yTicks.clear();
        x.length = std::max(1.0, x.length);
        y.length = std::min(-1.0, y.length);
        return l;
    }
    int gap = l.gap * 3;
    double step = ndui::ChooseStep(x, bottom_.decimals_, endLabel + gap, [&](double s) {
        auto values = ndui::TickValues(x.lo, x.hi, s);
        int w = 0;
        for (double v : values)
            w = std::max(w, labelWidth(v));
        return w + gap;
    });
    for (double v : ndui::TickValues(x.lo, x.hi, step))
        l.xTicks.push_back(ndui::Tick{v, static_cast<int>(std::lround(x.Pixel(v))),
                                      ndui::FormatLabel(v, bottom_.decimals_)});
    return l;
}

void TChart::PaintTo(TCanvas* canvas, const TRect& r, TChartColours colours) const {
    QPainter* painter = canvas ? canvas->Painter() : nullptr;
    if (!painter || r.Width() <= 0 || r.Height() <= 0)
        return;
    double scale = 1.0;
    QPaintDevice* device = painter->device();
    if (device && device->devType() != QInternal::Widget)
        scale = std::max(0.25, device->logicalDpiX() / 96.0);
    if (std::fabs(scale - 1.0) < 0.05)
        scale = 1.0;
    ChartLayout l = Layout(r, scale, painter);

    QPainter& p = *painter;
    ndui::PainterState outer(p);
    p.setRenderHint(QPainter::Antialiasing, false);
    ndui::ClipTo(p, r);
    const bool print = colours == ccPrint;
    const QColor around = ToQColor(print ? clWhite : Color());
    const QColor wall = ToQColor(print ? clWhite : backWall_);
    const TRect& plot = l.plot;
    // Where the back wall covers the colour around it, an opaque wall over
    // an opaque colour leaves the same pixels when only the margins get the
    // colour around.
    const bool margins = l.valid && plot.left >= r.left && plot.top >= r.top &&
                         plot.right <= r.right && plot.bottom <= r.bottom &&
                         around.alpha() == 255 && wall.alpha() == 255 && p.opacity() == 1.0 &&
                         p.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (margins) {
        p.fillRect(r.left, r.top, r.Width(), plot.top - r.top, around);
        p.fillRect(r.left, plot.top, plot.left - r.left, plot.Height(), around);
        p.fillRect(plot.right, plot.top, r.right - plot.right, plot.Height(), around);
        p.fillRect(r.left, plot.bottom, r.Width(), r.bottom - plot.bottom, around);
    } else {
        p.fillRect(ToQRect(r), around);
    }
    if (!l.valid)
        return;
    p.fillRect(ToQRect(plot), wall);

    auto gridPen = [&](const TChartAxis& a) {
        QPen pen = ndui::LinePen(print ? clBlack : a.gridColor_, 1, scale);
        pen.setStyle(Qt::DotLine);
        return pen;
    };
    {
        ndui::PainterState inside(p);
        ndui::ClipTo(p, plot);
        p.setPen(gridPen(bottom_));
        for (const ndui::Tick& t : l.xTicks)
            p.drawLine(t.pixel, plot.top, t.pixel, plot.bottom - 1);
        p.setPen(gridPen(left_));
        for (const ndui::Tick& t : l.yTicks)
            p.drawLine(plot.left, t.pixel, plot.right - 1, t.pixel);
        for (const TChartElement* e : elements_)
            if (e->Active())
                e->Draw(p, l.scale);
    }

    // Axis lines with their ticks, outside the plot.
    const int aw = l.axisWidth;
    auto axisColour = [&](const TChartAxis& a) { return ToQColor(print ? clBlack : a.penColor_); };
    auto textColour = [&](const TFont& f) { return ToQColor(print ? clBlack : f.Color()); };
    QColor leftPen = axisColour(left_), bottomPen = axisColour(bottom_);
    p.fillRect(plot.left - aw, plot.top, aw, plot.Height() + aw, leftPen);
    p.fillRect(plot.left - aw, plot.bottom, plot.Width() + aw, aw, bottomPen);
    for (const ndui::Tick& t : l.yTicks)
        p.fillRect(plot.left - aw - l.tick, t.pixel, l.tick, aw, leftPen);
    for (const ndui::Tick& t : l.xTicks)
        p.fillRect(t.pixel, plot.bottom + aw, aw, l.tick, bottomPen);

    // Labels: left ones right-aligned beside the axis, bottom ones centred.
    QFont leftFont = ndui::ScaledFont(left_.labelsFont_, scale);
    QFontMetrics lm(leftFont, device);
    p.setFont(leftFont);
    p.setPen(textColour(left_.labelsFont_));
    int labelRight = plot.left - aw - l.tick - l.gap;
    for (const ndui::Tick& t : l.yTicks) {
        QString s = Qs(t.label);
        int w = lm.horizontalAdvance(s);
        p.drawText(QPoint(labelRight - w, t.pixel - lm.height() / 2 + lm.ascent()), s);
    }
    QFont bottomFont = ndui::ScaledFont(bottom_.labelsFont_, scale);
    QFontMetrics bm(bottomFont, device);
    p.setFont(bottomFont);
    p.setPen(textColour(bottom_.labelsFont_));
    int labelTop = plot.bottom + aw + l.tick + l.gap;
    for (const ndui::Tick& t : l.xTicks) {
        QString s = Qs(t.label);
        p.drawText(QPoint(t.pixel - bm.horizontalAdvance(s) / 2, labelTop + bm.ascent()), s);
    }

    // Titles: the bottom one centred under the labels, the left one turned
    // to read upwards at the left edge.
    if (!bottom_.title_.empty()) {
        QFont f = ndui::ScaledFont(bottom_.titleFont_, scale);
        QFontMetrics fm(f, device);
        QString s = Qs(bottom_.title_);
        p.setFont(f);
        p.setPen(textColour(bottom_.titleFont_));
        int top = labelTop + bm.height() + l.gap;
        p.drawText(
            QPoint(plot.left + plot.Width() / 2 - fm.horizontalAdvance(s) / 2, top + fm.ascent()),
            s);
    }
    if (!left_.title_.empty()) {
        QFont f = ndui::ScaledFont(left_.titleFont_, scale);
        QFontMetrics fm(f, device);
        QString s = Qs(left_.title_);
        ndui::PainterState turned(p);
        p.setFont(f);
        p.setPen(textColour(left_.titleFont_));
        p.translate(r.left + l.pad, plot.top + plot.Height() / 2);
        p.rotate(-90);
        p.drawText(QPoint(-fm.horizontalAdvance(s) / 2, fm.ascent()), s);
    }
}

// ---- mouse -------------------------------------------------------------------

bool TChart::EventBefore(QObject* receiver, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint q = me->position().toPoint();
        if (drag_ == Drag::None &&
            (me->button() == Qt::LeftButton || me->button() == Qt::RightButton))
            MousePress(me->button() == Qt::LeftButton ? mbLeft : mbRight, q.x(), q.y());
        break;
    }
    case QEvent::MouseMove: {
        QPoint q = static_cast<QMouseEvent*>(e)->position().toPoint();
        MouseMove(q.x(), q.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint q = me->position().toPoint();
        if (me->button() == Qt::LeftButton || me->button() == Qt::RightButton)
            MouseRelease(me->button() == Qt::LeftButton ? mbLeft : mbRight, q.x(), q.y());
        break;
    }
    default:
        break;
    }
    return TControl::EventBefore(receiver, e);
}

void TChart::MousePress(int button, int x, int y) {
    if (!PlotRect().Contains(TPoint(x, y)))
        return;
    drag_ = button == mbLeft ? Drag::Zoom : Drag::Scroll;
    dragStart_ = dragLast_ = TPoint(x, y);
    band_ = false;
}

void TChart::MouseMove(int x, int y) {
    if (drag_ == Drag::Zoom) {
        dragLast_ = TPoint(x, y);
        band_ = x - dragStart_.x >= 4 && y - dragStart_.y >= 4;
        if (QWidget* w = Widget())
            w->update();
        return;
    }
    if (drag_ != Drag::Scroll || (x == dragLast_.x && y == dragLast_.y))
        return;
    // Both shifts from the layout before either axis moves.
    double bx = bottom_.ValueAt(dragLast_.x) - bottom_.ValueAt(x);
    double ly = left_.ValueAt(dragLast_.y) - left_.ValueAt(y);
    double blo, bhi, llo, lhi;
    bottom_.ShownRange(blo, bhi);
    left_.ShownRange(llo, lhi);
    dragLast_ = TPoint(x, y);
    bottom_.SetMinMax(blo + bx, bhi + bx);
    left_.SetMinMax(llo + ly, lhi + ly);
    if (OnScroll)
        OnScroll(this);
}

void TChart::MouseRelease(int button, int x, int y) {
    Drag drag = drag_;
    if ((button == mbLeft) != (drag == Drag::Zoom) || drag == Drag::None)
        return;
    drag_ = Drag::None;
    bool band = band_;
    band_ = false;
    if (drag == Drag::Scroll)
        return;
    if (x - dragStart_.x >= 4 && y - dragStart_.y >= 4) {
        // The band's values, all read before either axis changes.
        TRect plot = PlotRect();
        int x1 = std::min(x, plot.right - 1), y1 = std::min(y, plot.bottom - 1);
        double xlo = bottom_.ValueAt(dragStart_.x), xhi = bottom_.ValueAt(x1);
        double ylo = left_.ValueAt(y1), yhi = left_.ValueAt(dragStart_.y);
        bottom_.SetMinMax(xlo, xhi);
        left_.SetMinMax(ylo, yhi);
        if (OnZoom)
            OnZoom(this);
    } else if (x <= dragStart_.x - 4) {
        bottom_.SetAutomatic(true);
        left_.SetAutomatic(true);
        if (OnUndoZoom)
            OnUndoZoom(this);
    } else if (band) {
        if (QWidget* w = Widget())
            w->update(); // the band goes
    }
}

void TChart::EventAfter(QObject* receiver, QEvent* e) {
    if (e->type() == QEvent::Paint && receiver == Widget()) {
        QPainter p(Widget());
        TCanvas canvas;
        {
            const TCanvas::PaintGuard paint(canvas, &p, ClientRect());
            PaintTo(&canvas, ClientRect(), ccScreen);
        }
        if (band_) {
            TRect plot = PlotRect();
            int x1 = std::min(dragLast_.x, plot.right - 1);
            int y1 = std::min(dragLast_.y, plot.bottom - 1);
            QPen pen(ToQColor(left_.penColor_), 0, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(dragStart_.x, dragStart_.y), QPoint(x1 - 1, y1 - 1)));
        }
        dirty_ = false;
        return;
    }
    TControl::EventAfter(receiver, e);
}
