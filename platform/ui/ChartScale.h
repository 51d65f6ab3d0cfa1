// How a chart maps axis units onto pixels while it paints: what the series
// and shapes draw with. Internal to the chart (and to tests that draw with
// the same mapping); window code uses TChartAxis::PixelOf and ValueAt.
#pragma once

#include "platform/ui/Types.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ndui {

// Values beyond this are taken as this: every range and span stays finite.
constexpr double kValueLimit = 1e300;

inline double Bounded(double v) {
    return std::clamp(v, -kValueLimit, kValueLimit);
}

// One axis mapped onto pixels: lo at origin, hi at origin + length (length
// is negative for the left axis, whose values grow upwards).
struct AxisScale {
    double lo = 0, hi = 1, span = 1;
    double origin = 0, length = 1;

    // Only for values inside the clip window (or near it): the result is a
    // few pixels outside the plot at most.
    double Pixel(double v) const { return origin + (v - lo) / span * length; }
    double Value(double pixel) const { return lo + (pixel - origin) / length * span; }
    // Axis units covered by n pixels.
    double Units(double pixels) const { return pixels * span / std::fabs(length); }
};

struct ChartScale {
    AxisScale x, y;
    TRect plot;
    double scale = 1.0;
    // Points drawn by the series, kept between series to spare allocations.
    mutable std::vector<QPoint> run;

    // The axis ranges widened by pad pixels on every side.
    void Window(double pad, double& x0, double& x1, double& y0, double& y1) const {
        x0 = x.lo - x.Units(pad);
        x1 = x.hi + x.Units(pad);
        y0 = y.lo - y.Units(pad);
        y1 = y.hi + y.Units(pad);
    }
    // Pixels of a point inside (or near) the window, rounded half away from
    // zero without a library call: every line point passes here.
    QPoint ToPixel(double vx, double vy) const {
        double px = x.Pixel(vx), py = y.Pixel(vy);
        return QPoint(static_cast<int>(px < 0 ? px - 0.5 : px + 0.5),
                      static_cast<int>(py < 0 ? py - 0.5 : py + 0.5));
    }
    int Scaled(int v) const { return std::max(1, static_cast<int>(std::lround(v * scale))); }
};

// Liang-Barsky: clips the segment to the window; false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double wx0, double wx1, double wy0,
                 double wy1);

} // namespace ndui
