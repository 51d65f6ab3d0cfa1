/*
 * Holds a model's wave slots and its two-polyline zone, works out chart scales from them, and
 * draws waves, judge boxes, a grid and zone points on a canvas. A model loads WaveSetting.gdt and
 * ZoneSetting.gdt from the program folder when it is built and writes them back when it is
 * destroyed. Drawing places everything with the XMin, YMax and span fields that ComputeScale last
 * set; a zero span puts values on the rectangle's edge. Mode 1 adds the zone points to the scale
 * and takes its colours from ZoneSetting, while mode 0 takes them from WaveSetting. The remembered
 * horizontal ranges and the size-warning flag are shared by every model in the process.
 */
#include "core/model/WaveUtil.h"

#include "core/services/Language.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The horizontal range each chart kept last, shared by every model of the run.
double gRemembered[kScaleGraphs][2] = {};
// A wrong-size "WaveSetting.gdt" was reported this run.
bool gWaveSettingWarned = false;
// Message 9: the file could not be read or written.
constexpr int kMessageFileError = 9;

// The accumulators of the scale start here and work in single precision.
constexpr float kAccStart = 999999.0f;

// Weights of the cubic through the parameters -1, 0, 1, 2 at t = 0, 0.2, ..., 1.
constexpr float kSmoothWeights[6][4] = {
    {0.0f, 1.0f, 0.0f, 0.0f},           {-0.048f, 0.864f, 0.216f, -0.032f},
    {-0.064f, 0.672f, 0.448f, -0.056f}, {-0.056f, 0.448f, 0.672f, -0.064f},
    {-0.032f, 0.216f, 0.864f, -0.048f}, {0.0f, 0.0f, 1.0f, 0.0f},
};

// Pixels further out than this are held there.
constexpr double kPixelLimit = 1000000.0;
// Bounds beyond this give no automatic scale.
constexpr double kScaleLimit = 1e9;
// A line width read from the settings is held within 1..kMaxLineWidth.
constexpr int kMaxLineWidth = 16;

// Widens lo..hi to take in v. The caller's start values decide what an untouched range looks like.
void Enter(float v, float& lo, float& hi) {
    if (v < lo)
        lo = v;
    if (v > hi)
        hi = v;
}

// Moves p 0.0001 away from zero before truncating, so a result just short of a whole pixel, such
// as 16.99995, lands on 17. The clamp keeps the int conversion defined for far-off values.
int ToPixel(double p) {
    p = p < 0 ? p - 0.0001 : p + 0.0001;
    p = std::clamp(p, -kPixelLimit, kPixelLimit);
    return static_cast<int>(p); // toward zero
}

// A zone point at exactly (0, 0) marks an unused place and is neither drawn nor smoothed.
bool IsNoPoint(const float* point) {
    return point[0] == 0.0f && point[1] == 0.0f;
}

// Holds the span to the int range before calling NiceStep. A span of zero or less gets NiceStep's
// step of 1.
int StepFor(long long span, int tickCount) {
    return TWaveUtil::NiceStep(static_cast<int>(std::min<long long>(span, 2147483647LL)),
                               tickCount);
}

// Slot colours of the wave window as (red, green, blue).
constexpr unsigned char kSlotColours[32][3] = {
    {255, 128, 128}, {255, 255, 128}, {128, 255, 128}, {0, 255, 128}, {128, 255, 255},
    {0, 128, 255},   {255, 128, 192}, {255, 128, 255}, {255, 0, 0},   {255, 255, 0},
    {128, 255, 0},   {0, 255, 64},    {0, 255, 255},   {0, 128, 192}, {128, 128, 192},
    {255, 0, 255},   {128, 64, 64},   {255, 128, 64},  {0, 255, 0},   {0, 128, 128},
    {0, 64, 128},    {128, 128, 255}, {128, 0, 64},    {255, 0, 128}, {128, 0, 0},
    {255, 128, 0},   {0, 128, 0},     {0, 128, 64},    {0, 0, 255},   {0, 0, 160},
    {128, 0, 128},   {128, 0, 255},
};

} // namespace

// Every field starts at zero except ZoneTable and the slot colours, which are taken from the table
// above by slot index.
WaveSetting DefaultWaveSetting() {
    WaveSetting s;
    std::memset(&s, 0, sizeof s);
    for (int i = 0; i < kWaveSlots; ++i)
        s.Slot[i].Colour = RGB(kSlotColours[i][0], kSlotColours[i][1], kSlotColours[i][2]);
    s.ZoneTable = 1;
    return s;
}

ZoneSetting DefaultZoneSetting() {
    ZoneSetting s;
    std::memset(&s, 0, sizeof s);
    for (int32_t& c : s.WaveColour)
        c = RGB(255, 255, 255);
    s.UpperColour = RGB(0, 255, 0);
    s.LowerColour = RGB(0, 255, 255);
    s.Margin[0] = s.Margin[1] = 0.5f;
    s.ZonePoints = 5;
    return s;
}

// Clear zeroes the shown slots and the memset zeroes the rest, so all of Buffer is zeroed before
// the settings files are read.
TWaveUtil::TWaveUtil(int mode, int referenceSlots)
    : Buffer(new WaveRecord[kWaveSlots]), Mode(mode), ReferenceSlots(referenceSlots) {
    Clear();
    std::memset(&Buffer[kShownWaveSlots], 0, sizeof(WaveRecord) * (kWaveSlots - kShownWaveSlots));
    std::memset(&Zone, 0, sizeof Zone);
    Settings(0);
}

// Destroying a model writes both settings files.
TWaveUtil::~TWaveUtil() {
    Settings(1);
    delete[] Buffer;
}

void TWaveUtil::Clear() {
    std::memset(Buffer, 0, sizeof(WaveRecord) * kShownWaveSlots);
}

// A slot counts only when it is in range and holds samples. The wave window also needs the slot's
// Shown setting, while the zone editor takes every non-empty slot.
bool TWaveUtil::HasWave(int slot) const {
    if (slot < 0 || slot >= kWaveSlots || Buffer[slot].SampleCount() == 0)
        return false;
    return Mode == 1 || WaveSetting.Slot[slot].Shown != 0;
}

const float* TWaveUtil::ChannelOf(const WaveRecord& w, int yChannel) const {
    switch (yChannel) {
    case kChannelLoad:
        return w.Channel[0];
    case kChannelStroke:
        return w.Channel[1];
    case kChannelExp1:
        return w.Channel[2];
    case kChannelExp2:
        return w.Channel[3];
    default:
        return nullptr;
    }
}

void TWaveUtil::ZeroScale() {
    XMin = XMax = YMin = YMax = XSpan = YSpan = 0;
    std::fill(std::begin(YTicks), std::end(YTicks), 0.0);
    std::fill(std::begin(XTicks), std::end(XTicks), 0.0);
}

// Gathers the vertical and horizontal extent of the zone points (in mode 1) and of each wave
// HasWave accepts. It then sets the range by scaleMode: 0 rounds both with NiceRange; 1 keeps the
// chart's remembered horizontal range and fits the vertical one to the samples inside it; 2 takes
// ZoneSetting.Manual. A valid graphIndex stores the horizontal range for the next call. Returns
// false when no data is found or a span is zero or not finite.
bool TWaveUtil::ComputeScale(int scaleMode, int yChannel, int graphIndex, int yTickCount,
                             int xKind) {
    ZeroScale();
    // The highs start at 0, so an all-negative channel still reaches up to 0. A range left at
    // 999999 and 0 means nothing was entered.
    float vMin = kAccStart, vMax = 0.0f, hMin = kAccStart, hMax = 0.0f;
    if (Mode == 1) {
        for (const ZonePolyline& line : Zone.Line) {
            for (int i = 0; i < line.PointCount(); ++i) {
                Enter(line.Point[i][0], vMin, vMax);
                Enter(line.Point[i][1], hMin, hMax);
            }
        }
    }
    // The zone editor with a manual scale needs no data, so the waves and the empty test are
    // skipped.
    if (!(Mode == 1 && scaleMode == 2)) {
        for (int s = 0; s < kWaveSlots; ++s) {
            if (!HasWave(s))
                continue;
            const WaveRecord& w = Buffer[s];
            const int n = w.SampleCount();
            const float* ch = ChannelOf(w, yChannel);
            for (int i = 0; i < n; ++i) {
                if (ch)
                    Enter(ch[i], vMin, vMax);
                if (xKind == kXStroke)
                    Enter(w.Channel[1][i], hMin, hMax);
            }
            // A time axis starts at 0 and reaches the longest wave's Interval × sample count.
            if (xKind == kXTime) {
                hMin = 0.0f;
                hMax = std::max(hMax, static_cast<float>(w.Interval * n));
            }
        }
        if ((hMin == kAccStart && hMax == 0.0f) || (vMin == kAccStart && vMax == 0.0f)) {
            ZeroScale();
            return false;
        }
    }

    const bool known = graphIndex >= 0 && graphIndex < kScaleGraphs;
    switch (scaleMode) {
    case 0:
        NiceRange(vMin, vMax, &YMin, &YMax, yTickCount);
        NiceRange(hMin, hMax, &XMin, &XMax, 5);
        break;
    case 1: {
        if (known) {
            XMin = gRemembered[graphIndex][0];
            XMax = gRemembered[graphIndex][1];
        }
        if (XMin == 0 && XMax == 0)
            NiceRange(hMin, hMax, &XMin, &XMax, 5);
        // Unlike above, the high starts at -999999 here, so the vertical range is the samples'
        // own, for example -5..-2.
        float lo = kAccStart, hi = -kAccStart;
        bool any = false;
        for (int s = 0; s < kWaveSlots; ++s) {
            if (!HasWave(s))
                continue;
            const WaveRecord& w = Buffer[s];
            const float* ch = ChannelOf(w, yChannel);
            if (!ch)
                continue;
            const int n = w.SampleCount();
            for (int i = 0; i < n; ++i) {
                const float x =
                    xKind == kXStroke ? w.Channel[1][i] : static_cast<float>(w.Interval * i);
                if (x >= XMin && x <= XMax) {
                    Enter(ch[i], lo, hi);
                    any = true;
                }
            }
        }
        // When no sample lies inside the horizontal range, the method returns false before that
        // range is remembered.
        if (!any)
            return false;
        YMin = lo;
        YMax = hi;
        break;
    }
    case 2:
        YMin = ZoneSetting.Manual[0];
        YMax = ZoneSetting.Manual[1];
        XMin = ZoneSetting.Manual[2];
        XMax = ZoneSetting.Manual[3];
        break;
    default:
        break;
    }

    XSpan = XMax - XMin;
    YSpan = YMax - YMin;
    // The range is remembered even when the span test below then fails.
    if (known) {
        gRemembered[graphIndex][0] = XMin;
        gRemembered[graphIndex][1] = XMax;
    }
    if (XSpan == 0 || YSpan == 0 || !std::isfinite(XSpan) || !std::isfinite(YSpan))
        return false;
    // At most five vertical ticks are stored, spaced for yTickCount; for example, 0..100 with five
    // ticks gives 0, 25, 50, 75 and 100. The horizontal ticks are always at the quarters.
    const int ticks = std::min(yTickCount, 5);
    for (int i = 0; i < ticks; ++i)
        YTicks[i] = yTickCount > 1 ? YMin + i * YSpan / (yTickCount - 1) : YMin;
    for (int i = 0; i < 5; ++i)
        XTicks[i] = XMin + i * XSpan * 0.25;
    return true;
}

// Picks the smallest 1, 2, 4, 5 or 8 times a power of ten whose (tickCount - 1) steps cover span.
// For example, span 37 with five ticks needs 4 × step ≥ 37, which 8 misses and 10 meets. When
// nothing up to 8 × 10^8 fits, as with fewer than two ticks, the result is 800000000.
int TWaveUtil::NiceStep(int span, int tickCount) {
    if (span <= 0)
        return 1;
    const long long k = static_cast<long long>(tickCount) - 1;
    for (long long m = 1; m <= 100000000; m *= 10) {
        for (long long f : {1, 2, 4, 5, 8}) {
            if (k * f * m >= span)
                return static_cast<int>(f * m);
        }
    }
    return 800000000;
}

// Sets *outLo and *outHi to a grid tickCount - 1 steps wide that covers lo..hi. Both stay 0 for
// fewer than two ticks, or for a bound that is not finite or lies beyond 1e9. For example, lo 3,
// hi 40 and five ticks give span 40 - 3 = 37, step 10 and base 0, and 0 + 40 ≥ 40 gives 0..40.
void TWaveUtil::NiceRange(double lo, double hi, double* outLo, double* outHi, int tickCount) {
    *outLo = *outHi = 0;
    if (tickCount < 2 || !std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > kScaleLimit ||
        std::fabs(hi) > kScaleLimit)
        return;
    const double k = tickCount - 1;
    // lo is rounded up and hi down before the integer span is taken.
    long long span =
        static_cast<long long>(std::trunc(hi)) - static_cast<long long>(std::trunc(lo + 0.999));
    double step = StepFor(span, tickCount);
    auto accept = [&](double base) {
        if (base + k * step < hi)
            return false;
        *outLo = base;
        *outHi = base + k * step;
        return true;
    };
    // When the grid falls short of hi, the span grows by one step and the step is chosen again.
    // After 1000 tries both outputs stay 0.
    auto widen = [&] {
        span += static_cast<long long>(step);
        step = StepFor(span, tickCount);
    };

    // Handles bounds of opposite sign, for example -4.5 and 30 with five ticks: span 33, step 10,
    // and b = 1 because 0 > -4.5. Then -10 + 40 ≥ 30 gives -10..30. b must stay under the tick
    // count so that zero lies within the grid.
    if (lo * hi < 0) {
        // Zero stays on the grid: the lower bound is a whole number of steps below it.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // The first of 0, -step, -2 step, ... (k values) that is at most lo.
            double b = lo >= 0 ? 0 : std::max(0.0, std::ceil(-lo / step) - 1);
            while (-b * step > lo)
                ++b;
            if (b < k && accept(-b * step))
                return;
            widen();
        }
        return;
    }

    // The grid value at or below lo. (Testing the integer part of a negative
    // lo for the grid would put the bound above a lo such as -4.5.)
    const double base = std::floor(lo / step) * step;
    // The base stays the one computed with the first step, even when widening changes the step.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (accept(base))
            return;
        widen();
    }
}

int TWaveUtil::ValueToX(float value, const TRect& rect) const {
    if (!std::isfinite(value) || !std::isfinite(XMin) || !std::isfinite(XSpan) || XSpan == 0)
        return rect.left;
    const double p = (value - XMin) * (rect.right - rect.left) / XSpan + rect.left;
    return std::isnan(p) ? rect.left : ToPixel(p);
}

// The vertical axis is turned over, so YMax lands on rect.top and YMin on rect.bottom. Bad input
// gives rect.bottom.
int TWaveUtil::ValueToY(float value, const TRect& rect) const {
    if (!std::isfinite(value) || !std::isfinite(YMax) || !std::isfinite(YSpan) || YSpan == 0)
        return rect.bottom;
    const double p = (YMax - value) * (rect.bottom - rect.top) / YSpan + rect.top;
    return std::isnan(p) ? rect.bottom : ToPixel(p);
}

void TWaveUtil::DrawGrid(TCanvas* canvas, int rows, TColor colour, const TRect& rect) {
    TPen* pen = canvas->Pen();
    pen->SetStyle(psDot);
    pen->SetColor(colour);
    pen->SetWidth(1);
    if (rows >= 2) {
        const float step =
            static_cast<float>(rect.bottom - rect.top) / static_cast<float>(rows - 1);
        for (int i = 0; i <= rows - 2; ++i) {
            const int y = static_cast<int>(static_cast<float>(rect.top) + i * step);
            canvas->MoveTo(rect.left, y);
            canvas->LineTo(rect.right, y);
        }
    }
    const float step = static_cast<float>(rect.right - rect.left) / 4.0f;
    for (int j = 1; j <= 3; ++j) {
        const int x = static_cast<int>(static_cast<float>(rect.left) + j * step);
        canvas->MoveTo(x, rect.top);
        canvas->LineTo(x, rect.bottom);
    }
    canvas->MoveTo(rect.right - 1, rect.top);
    canvas->LineTo(rect.right - 1, rect.bottom);
}

// In the zone editor, slots past 9 share the tenth colour.
TColor TWaveUtil::SlotColour(int slot) const {
    if (Mode == 1) // the zone editor has colours for its ten reference waves
        return ZoneSetting.WaveColour[std::min(slot, 9)];
    return WaveSetting.Slot[slot].Colour;
}

int TWaveUtil::SlotLineWidth(int slot) const {
    if (Mode == 1)
        return 1;
    // A width read from the settings file is held within 1..16, so a damaged file cannot ask for a
    // zero or huge pen.
    return std::clamp<int32_t>(WaveSetting.Slot[slot].LineWidth, 1, kMaxLineWidth);
}

// Draws each wave HasWave accepts as one polyline, including the reference slots past
// kShownWaveSlots only when ReferenceSlots is set. In the wave window's load-over-stroke chart,
// each slot's judge box is framed too: its third and fourth values are the horizontal bounds, and
// its first and second the vertical ones.
void TWaveUtil::DrawWaves(TCanvas* canvas, int yChannel, int xKind, const TRect& rect) {
    const int last = ReferenceSlots ? kWaveSlots : kShownWaveSlots;
    const bool judgeBox = Mode == 0 && yChannel == kChannelLoad && xKind == kXStroke;
    for (int s = 0; s < last; ++s) {
        if (!HasWave(s))
            continue;
        const WaveRecord& w = Buffer[s];
        const float* ch = ChannelOf(w, yChannel);
        if (!ch)
            continue;
        const TColor colour = SlotColour(s);
        TPen* pen = canvas->Pen();
        pen->SetStyle(psSolid);
        pen->SetColor(colour);
        pen->SetWidth(SlotLineWidth(s));
        const int n = w.SampleCount();
        for (int i = 0; i < n; ++i) {
            const float xv =
                xKind == kXStroke ? w.Channel[1][i] : static_cast<float>(w.Interval * i);
            const int x = ValueToX(xv, rect);
            const int y = ValueToY(ch[i], rect);
            if (i == 0)
                canvas->MoveTo(x, y);
            else
                canvas->LineTo(x, y);
        }
        if (!judgeBox)
            continue;
        const float a = w.JudgeBox[0], b = w.JudgeBox[1], c = w.JudgeBox[2], d = w.JudgeBox[3];
        // A box whose horizontal pair or vertical pair is both zero is skipped.
        if ((c == 0.0f && d == 0.0f) || (a == 0.0f && b == 0.0f))
            continue;
        canvas->Brush()->SetColor(colour);
        pen->SetWidth(1);
        canvas->FrameRect(
            TRect(ValueToX(c, rect), ValueToY(b, rect), ValueToX(d, rect), ValueToY(a, rect)));
    }
}

// Needs a scale with both spans set. The zone editor first draws a vertical line at each
// StrokeLine value. The zone points follow, joined when flags bit 0 is set, and with flags bit 1
// the load waves are drawn on top.
void TWaveUtil::DrawZoneLayer(TCanvas* canvas, int flags, TColor lineColour, const TRect& rect) {
    if (XSpan == 0 || YSpan == 0)
        return;
    if (Mode == 1) {
        TPen* pen = canvas->Pen();
        pen->SetStyle(psSolid);
        pen->SetColor(lineColour);
        for (float stroke : ZoneSetting.StrokeLine) {
            const int x = ValueToX(stroke, rect);
            canvas->MoveTo(x, rect.top + 1);
            canvas->LineTo(x, rect.bottom - 1);
        }
    }
    DrawZoneLines(canvas, flags, rect);
    if (flags & 2)
        DrawWaves(canvas, kChannelLoad, kXStroke, rect);
}

void TWaveUtil::DrawZoneLines(TCanvas* canvas, int flags, const TRect& rect) {
    const bool joined = (flags & 1) != 0;
    // With joined set, ExpandZone also rewrites Zone itself without its zero and non-finite
    // points, and the smoothed copy is what gets drawn. Otherwise the raw points are drawn as dots
    // only.
    ZoneLines copy = Zone;
    if (joined)
        ExpandZone(&Zone, &copy);
    for (int p = 0; p < 2; ++p) {
        const TColor colour =
            Mode == 1 ? (p == kZoneUpper ? ZoneSetting.UpperColour : ZoneSetting.LowerColour)
                      : (p == kZoneUpper ? WaveSetting.UpperColour : WaveSetting.LowerColour);
        const ZonePolyline& line = copy.Line[p];
        bool first = true;
        for (int i = 0; i < line.PointCount(); ++i) {
            const float load = line.Point[i][0], stroke = line.Point[i][1];
            // A (0, 0) point is neither dotted nor joined, so the line runs straight past it.
            if (!DrawZonePoint(canvas, colour, load, stroke) || !joined)
                continue;
            const int x = ValueToX(stroke, rect), y = ValueToY(load, rect);
            if (first)
                canvas->MoveTo(x, y);
            else
                canvas->LineTo(x, y);
            first = false;
        }
    }
}

// Places the dot by the canvas's clip rectangle rather than the chart rectangle, so it matches the
// lines only while SetClipRect has set the chart. The radius is 3 in the zone editor and 2
// otherwise.
bool TWaveUtil::DrawZonePoint(TCanvas* canvas, TColor colour, float load, float stroke) {
    if (load == 0.0f && stroke == 0.0f)
        return false;
    canvas->Brush()->SetColor(colour);
    canvas->Pen()->SetColor(colour);
    canvas->Pen()->SetWidth(1);
    const int r = Mode == 1 ? 3 : 2;
    const TRect box = canvas->ClipRect();
    const int x = ValueToX(stroke, box), y = ValueToY(load, box);
    canvas->Ellipse(x - r, y - r, x + r, y + r);
    return true;
}

bool TWaveUtil::ExpandZone(ZoneLines* zone, ZoneLines* out) {
    // The given points without the zero points; this becomes the caller's zone.
    // A point with an undefined or infinite value (only a damaged file holds
    // one) goes too: it would never equal itself, so the repeats of step 3
    // would stay and the polyline would outgrow the 61 points it may have.
    ZoneLines kept;
    std::memset(&kept, 0, sizeof kept);
    for (int p = 0; p < 2; ++p) {
        const ZonePolyline& in = zone->Line[p];
        int n = 0;
        for (int i = 0; i < in.PointCount(); ++i) {
            if (IsNoPoint(in.Point[i]) || !std::isfinite(in.Point[i][0]) ||
                !std::isfinite(in.Point[i][1]))
                continue;
            kept.Line[p].Point[n][0] = in.Point[i][0];
            kept.Line[p].Point[n][1] = in.Point[i][1];
            ++n;
        }
        kept.Line[p].Count = n;
    }

    ZoneLines result;
    std::memset(&result, 0, sizeof result);
    for (int p = 0; p < 2; ++p) {
        const ZonePolyline& in = kept.Line[p];
        // n is held to kZoneExpandMax so that e and the output stay within their arrays.
        const int n = std::min(in.Count, kZoneExpandMax);
        if (n < 1)
            continue;
        // The points with both ends doubled.
        float e[kZoneExpandMax + 2][2];
        e[0][0] = in.Point[0][0];
        e[0][1] = in.Point[0][1];
        for (int i = 0; i < n; ++i) {
            e[i + 1][0] = in.Point[i][0];
            e[i + 1][1] = in.Point[i][1];
        }
        e[n + 1][0] = in.Point[n - 1][0];
        e[n + 1][1] = in.Point[n - 1][1];

        ZonePolyline& o = result.Line[p];
        int count = 0;
        o.Point[count][0] = in.Point[0][0];
        o.Point[count][1] = in.Point[0][1];
        ++count;
        // Each of the n - 1 segments yields six points at t = 0, 0.2, ..., 1; the first is the
        // segment's start and the last its end. So n points give 1 + 6(n - 1) before the repeats
        // are removed, for example 13 for three points.
        for (int s = 1; s < n; ++s) {
            for (const auto& w : kSmoothWeights) {
                for (int v = 0; v < 2; ++v) {
                    float sum = 0.0f;
                    for (int j = 0; j < 4; ++j)
                        sum += w[j] * e[s - 1 + j][v];
                    o.Point[count][v] = sum;
                }
                ++count;
            }
        }
        // Each segment's ends repeat the points already there.
        for (int i = 0; i < count - 1; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (o.Point[j][0] == o.Point[i][0] && o.Point[j][1] == o.Point[i][1]) {
                    // Only the first later copy of each point is removed. The points behind it
                    // move down one place, and the freed last place is zeroed. With the shared
                    // segment ends gone, three points end at 11.
                    std::memmove(o.Point[j], o.Point[j + 1], sizeof(o.Point[0]) * (count - j - 1));
                    --count;
                    o.Point[count][0] = o.Point[count][1] = 0.0f;
                    break;
                }
            }
        }
        o.Count = count;
    }
    *zone = kept;
    *out = result;
    return true;
}

void TWaveUtil::SetClipRect(TCanvas* canvas, const TRect* rect) {
    if (rect)
        canvas->SetClipRect(*rect);
    else
        canvas->ResetClipRect();
}

// Returns the load at stroke by straight interpolation on the first pair of neighbouring samples
// whose strokes enclose it, rising or falling. For example, strokes 0 and 2 with loads 10 and 20
// give 15 at stroke 1. A stroke that no pair encloses, such as one equal only to the final
// sample's, gives kNoLoad. A pair with equal strokes never matches, so no division by zero occurs.
float TWaveUtil::LoadAtStroke(int slot, float stroke) const {
    if (slot < 0 || slot >= kWaveSlots)
        return kNoLoad;
    const WaveRecord& w = Buffer[slot];
    const float* load = w.Channel[0];
    const float* st = w.Channel[1];
    const int n = w.SampleCount();
    for (int i = 0; i + 1 < n; ++i) {
        const float s0 = st[i], s1 = st[i + 1];
        if ((s0 <= stroke && stroke < s1) || (s0 >= stroke && stroke > s1))
            return load[i] + (load[i + 1] - load[i]) * (stroke - s0) / (s1 - s0);
    }
    return kNoLoad;
}

// save 0 loads both files, and save 1 writes them; other values do nothing.
void TWaveUtil::Settings(int save) {
    const std::string dir = ExeDir();
    const std::string wavePath = dir + "WaveSetting." + "gdt";
    const std::string zonePath = dir + "ZoneSetting." + "gdt";
    if (save == 0) {
        const std::int64_t size = FileSize(wavePath);
        // A wave file whose size differs from the structure is not read. Defaults are used
        // instead, and the file is marked to be kept so that saving will not overwrite it.
        keepWaveFile_ = size >= 0 && size != static_cast<std::int64_t>(sizeof WaveSetting);
        if (keepWaveFile_ || !ReadFileAt(wavePath, 0, &WaveSetting, sizeof WaveSetting))
            WaveSetting = DefaultWaveSetting();
        // The notice is shown once per run, and only when Msge exists.
        if (keepWaveFile_ && !gWaveSettingWarned && Msge) {
            // A notice: the window is still being built.
            gWaveSettingWarned = true;
            Msge->ShowFileWarningNotice(kMessageFileError, wavePath);
        }
        // ZonePath is cut to its buffer, so a damaged file cannot leave it without an end.
        WaveSetting.ZonePath[sizeof WaveSetting.ZonePath - 1] = 0;
        // The zone file's size is not checked; any failed read falls back to the defaults.
        if (!ReadFileAt(zonePath, 0, &ZoneSetting, sizeof ZoneSetting))
            ZoneSetting = DefaultZoneSetting();
    } else if (save == 1) {
        // A failed save keeps the settings in memory and says nothing.
        if (!keepWaveFile_)
            WriteFileAtomic(wavePath, &WaveSetting, sizeof WaveSetting);
        WriteFileAtomic(zonePath, &ZoneSetting, sizeof ZoneSetting);
    }
}

// Clears every chart's remembered horizontal range for all models, so scale mode 1 falls back to
// NiceRange.
void TWaveUtil::ResetRememberedRanges() {
    for (auto& r : gRemembered)
        r[0] = r[1] = 0;
}

// Lets the wrong-size notice appear again.
void TWaveUtil::ResetSettingWarning() {
    gWaveSettingWarned = false;
}

// An index outside 0..kScaleGraphs - 1 gives 0 and 0.
void TWaveUtil::RememberedRange(int graphIndex, double* lo, double* hi) {
    const bool known = graphIndex >= 0 && graphIndex < kScaleGraphs;
    *lo = known ? gRemembered[graphIndex][0] : 0;
    *hi = known ? gRemembered[graphIndex][1] : 0;
}
