// The wave model shared by the wave window and the zone editor: 32 wave
// slots, one zone, the current chart scale and the two display settings
// blocks ("WaveSetting.gdt" and "ZoneSetting.gdt" beside the executable).
//
// Mode 0 serves the wave window (colours and shown flags of WaveSetting),
// mode 1 the zone editor (colours of ZoneSetting, every filled slot shown).
// The drawing operations are the zone editor's; the wave window uses the
// model for storage, settings, presence tests, zone smoothing and the
// stroke-to-load lookup.
#pragma once

#include "core/access/Records.h"
#include "platform/ui/Types.h"

#include <cstddef>
#include <cstdint>

class TCanvas;

#pragma pack(push, 1)

constexpr int kZonePoints = 76;    // points a zone polyline holds
constexpr int kZoneUpper = 0;      // index of the upper polyline
constexpr int kZoneLower = 1;      // index of the lower polyline
constexpr int kZoneExpandMax = 13; // points of a polyline the smoothing takes

// One polyline of a zone. A point whose two values are both 0.0 is no point.
struct ZonePolyline {
    float Point[kZonePoints][2]; // load (vertical), then stroke (horizontal)
    int32_t Count;               // points in use, 0..76

    // The count held within what the polyline holds.
    int PointCount() const { return Count < 0 ? 0 : (Count > kZonePoints ? kZonePoints : Count); }
};
static_assert(sizeof(ZonePolyline) == 612);
static_assert(offsetof(ZonePolyline, Count) == 608);

// A zone as the editor and the model hold it; also the first 1224 bytes of a
// zone file (".ggz").
struct ZoneLines {
    ZonePolyline Line[2]; // upper, then lower
};
static_assert(sizeof(ZoneLines) == 1224);
static_assert(offsetof(ZoneLines, Line[1]) == 612);

// Display of one wave slot in the wave window.
struct WaveSlotSetting {
    int32_t LineWidth;
    int32_t Colour; // 0x00BBGGRR
    int32_t Shown;  // non-zero: the wave of the slot is shown
};
static_assert(sizeof(WaveSlotSetting) == 12);

// The scale of one chart of the wave window.
struct ChartScale {
    float YMin;
    float YMax;
    float XMin;
    float XMax;
    uint16_t XScaleMode; // 0 manual, 1 automatic, 2 data
    uint16_t XAllCh;     // "X All CH"
};
static_assert(sizeof(ChartScale) == 20);

// "WaveSetting.gdt": the wave window's display settings, the whole file.
struct WaveSetting {
    WaveSlotSetting Slot[32];
    ChartScale Scale[7];
    int32_t ZoneShown;  // 0 or 1
    int32_t ZoneSource; // 0 the controller's zone table, 1 a zone file
    int32_t ZoneTable;  // 1..31
    char ZonePath[256]; // zero-terminated
    int32_t UpperColour;
    int32_t LowerColour;
    int32_t BackColour;
    int32_t Reserved;
};
static_assert(sizeof(WaveSetting) == 808);
static_assert(offsetof(WaveSetting, Scale) == 384);
static_assert(offsetof(WaveSetting, Scale[1]) == 404);
static_assert(offsetof(WaveSetting, ZoneShown) == 524);
static_assert(offsetof(WaveSetting, ZoneSource) == 528);
static_assert(offsetof(WaveSetting, ZoneTable) == 532);
static_assert(offsetof(WaveSetting, ZonePath) == 536);
static_assert(offsetof(WaveSetting, UpperColour) == 792);
static_assert(offsetof(WaveSetting, LowerColour) == 796);
static_assert(offsetof(WaveSetting, BackColour) == 800);
static_assert(offsetof(WaveSetting, Reserved) == 804);
static_assert(offsetof(ChartScale, XScaleMode) == 16);
static_assert(offsetof(ChartScale, XAllCh) == 18);

// "ZoneSetting.gdt": the zone editor's display settings; bytes 48..87 are the
// editor's operation record.
struct ZoneSetting {
    int32_t WaveColour[10]; // colour of slot i
    int32_t UpperColour;
    int32_t LowerColour;
    int32_t ScaleMode;   // 0 automatic, 1 keep the horizontal range, 2 manual
    float Manual[4];     // Y minimum, Y maximum, X minimum, X maximum
    float Margin[2];     // the editor's operation settings
    float StrokeLine[2]; // strokes at which vertical lines are drawn
    int32_t ZonePoints;  // 2..13
};
static_assert(sizeof(ZoneSetting) == 88);
static_assert(offsetof(ZoneSetting, UpperColour) == 40);
static_assert(offsetof(ZoneSetting, LowerColour) == 44);
static_assert(offsetof(ZoneSetting, ScaleMode) == 48);
static_assert(offsetof(ZoneSetting, Manual) == 52);
static_assert(offsetof(ZoneSetting, Margin) == 68);
static_assert(offsetof(ZoneSetting, StrokeLine) == 76);
static_assert(offsetof(ZoneSetting, ZonePoints) == 84);

#pragma pack(pop)

constexpr int kWaveSlots = 32;      // slots of the model's buffer
constexpr int kShownWaveSlots = 30; // slots 0..29; 30 and 31 hold "Ref1" and "Ref2"
constexpr int kScaleGraphs = 7;     // remembered horizontal ranges
constexpr float kNoLoad = 99999.0f; // LoadAtStroke: the stroke is never reached

// Vertical channel codes (as the wave window's graph types) and horizontal
// kinds of the scale and drawing operations.
constexpr int kChannelLoad = 0;
constexpr int kChannelStroke = 1;
constexpr int kChannelExp1 = 3;
constexpr int kChannelExp2 = 4;
constexpr int kXStroke = 1;
constexpr int kXTime = 2;

// The blocks a missing or short settings file gives.
WaveSetting DefaultWaveSetting();
ZoneSetting DefaultZoneSetting();

class TWaveUtil {
public:
    // Allocates the slots, clears them and the zone and loads both settings
    // files. The wave window passes mode 0 (referenceSlots non-zero as file
    // viewer), the zone editor mode 1 and 0.
    TWaveUtil(int mode, int referenceSlots);
    // Saves both settings files.
    ~TWaveUtil();
    TWaveUtil(const TWaveUtil&) = delete;
    TWaveUtil& operator=(const TWaveUtil&) = delete;

    WaveRecord* Buffer; // kWaveSlots slots; slot s is Buffer[s]
    double XMin = 0, XMax = 0;
    double YMin = 0, YMax = 0;
    double XSpan = 0, YSpan = 0;
    double YTicks[5] = {};
    double XTicks[5] = {};
    ::WaveSetting WaveSetting;
    ::ZoneSetting ZoneSetting;
    ZoneLines Zone;
    int32_t Mode;
    int32_t ReferenceSlots;

    // Zeroes slots 0..29; the reference slots 30 and 31 keep their waves.
    void Clear();
    // A wave lies in the slot (mode 0: and the slot is shown). Slots 0..31.
    bool HasWave(int slot) const;
    // Scale of the present waves (and in mode 1 the zone): scale mode 0
    // automatic, 1 keep the remembered horizontal range of graphIndex (0..6),
    // 2 the manual values of ZoneSetting. False when nothing usable results.
    bool ComputeScale(int scaleMode, int yChannel, int graphIndex, int yTickCount, int xKind);
    // Value to pixel in the rectangle with the current scale.
    int ValueToX(float value, const TRect& rect) const;
    int ValueToY(float value, const TRect& rect) const;
    // The dotted graticule; the left and bottom edges are left out.
    void DrawGrid(TCanvas* canvas, int rows, TColor colour, const TRect& rect);
    // Every present wave as a polyline (mode 0, load over stroke: with its
    // judge box).
    void DrawWaves(TCanvas* canvas, int yChannel, int xKind, const TRect& rect);
    // Stroke lines (mode 1), the zone and, with flag bit 1, the waves. Flag
    // bit 0: the zone smoothed and joined by lines.
    void DrawZoneLayer(TCanvas* canvas, int flags, TColor lineColour, const TRect& rect);
    void DrawZoneLines(TCanvas* canvas, int flags, const TRect& rect);
    // A filled circle at the point, placed in the canvas's clipping box;
    // false (nothing drawn) for the point (0, 0).
    bool DrawZonePoint(TCanvas* canvas, TColor colour, float load, float stroke);
    // Smooths both polylines of zone into out. The zero points (and points
    // with undefined or infinite values) are dropped from zone itself first; at most the first 13
    // points of each polyline are taken, giving at most 61 points. Always true.
    bool ExpandZone(ZoneLines* zone, ZoneLines* out);
    // Clips the canvas to the rectangle; nullptr removes the clipping.
    void SetClipRect(TCanvas* canvas, const TRect* rect);
    // The load where the slot's stroke first passes the given stroke,
    // interpolated; kNoLoad when it never does.
    float LoadAtStroke(int slot, float stroke) const;
    // 0 loads, 1 saves both settings files. A "WaveSetting.gdt" that is not
    // the block's size is not the wave window's: the model runs on the
    // defaults, warns once a run naming the file, and leaves the file as it
    // is until the settings are chosen on purpose (WaveSettingChosen).
    void Settings(int save);
    // The user chose the wave window's settings (the parameters dialog): the
    // next save writes "WaveSetting.gdt" whatever was found at load.
    void WaveSettingChosen() { keepWaveFile_ = false; }

    // The rounding behind the automatic scale: integer bounds on a grid of
    // tickCount values with zero on the grid when the range crosses it.
    static void NiceRange(double lo, double hi, double* outLo, double* outHi, int tickCount);
    // The first of 1, 2, 4, 5, 8 times a power of ten (up to 8 x 10^8) whose
    // (tickCount - 1)-fold covers span.
    static int NiceStep(int span, int tickCount);

    // The remembered horizontal ranges are shared by every model of the run;
    // tests start from zero.
    static void ResetRememberedRanges();
    // The wrong-size warning is shown once a run; tests start afresh.
    static void ResetSettingWarning();
    static void RememberedRange(int graphIndex, double* lo, double* hi);

private:
    bool keepWaveFile_ = false;
    void ZeroScale();
    const float* ChannelOf(const WaveRecord& w, int yChannel) const;
    TColor SlotColour(int slot) const;
    int SlotLineWidth(int slot) const;
};
