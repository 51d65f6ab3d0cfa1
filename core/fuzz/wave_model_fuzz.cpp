// Feeds arbitrary bytes to the wave model: as its two settings files, as a
// zone, and as wave slots.
//
// Input: byte 0 selects what happens, the rest is the data.
//   bits 0-1: 0 settings files, 1 zone, 2 and 3 wave slots
//   bit 2:    the model's mode (0 wave window, 1 zone editor)
//   bit 3:    drawing flag bit 0 (zone smoothed and joined)
//   bits 4-5: scale mode
//   bit 6:    horizontal kind (0 stroke, 1 time)
//   bit 7:    the reference slots are drawn too
// Settings: the first two data bytes give the lengths of the two files (x 4,
// so that short files occur), then the files' bytes.
// Slots: the data is copied over the slots from slot 0 on; every slot is
// shown; the first four bytes are also the stroke looked up.
#include "core/model/WaveUtil.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ui/Graphics.h"

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_dir;
// Kept for the whole run and never deleted: a model saves its settings when
// deleted, which at exit would reach the folder override already destroyed.
TWaveUtil* g_models[2];
TBitmap* g_bitmap;
const TRect kChart(2, 3, 62, 45);

constexpr int kYChannels[] = {kChannelLoad, kChannelStroke, 2, kChannelExp1, kChannelExp2};

void Draw(TWaveUtil& m, int flags) {
    TCanvas* c = g_bitmap->Canvas();
    m.SetClipRect(c, &kChart);
    m.DrawGrid(c, 5, RGB(128, 128, 128), kChart);
    m.DrawZoneLayer(c, flags, clWhite, kChart);
    m.DrawWaves(c, kChannelLoad, kXStroke, kChart);
    m.SetClipRect(c, nullptr);
}

void FuzzSettings(TWaveUtil& m, const uint8_t* data, size_t size, int selector) {
    if (size < 2)
        return;
    const size_t waveLen = std::min<size_t>(data[0] * 4u, sizeof(WaveSetting));
    const size_t zoneLen = std::min<size_t>(data[1] * 4u, sizeof(ZoneSetting));
    data += 2;
    size -= 2;
    const size_t w = std::min(waveLen, size);
    WriteFileBytes(g_dir + "WaveSetting.gdt", data, w);
    const size_t z = std::min(zoneLen, size - w);
    WriteFileBytes(g_dir + "ZoneSetting.gdt", data + w, z);
    m.Settings(0);
    if (std::strlen(m.WaveSetting.ZonePath) >= sizeof m.WaveSetting.ZonePath)
        std::abort();
    // Two short waves, drawn with the colours and widths just read.
    m.Clear();
    for (int s = 0; s < 2; ++s) {
        WaveRecord& r = m.Buffer[s];
        r.Count = 3;
        for (int i = 0; i < 3; ++i) {
            r.Channel[0][i] = 1.0f + i + s;
            r.Channel[1][i] = 2.0f * i;
        }
        r.JudgeBox[0] = 1, r.JudgeBox[1] = 3, r.JudgeBox[2] = 1, r.JudgeBox[3] = 3;
    }
    m.Zone.Line[0].Count = 1;
    m.Zone.Line[0].Point[0][0] = 2;
    m.Zone.Line[0].Point[0][1] = 1;
    m.ComputeScale(m.ZoneSetting.ScaleMode, kChannelLoad, 0, 5, kXStroke);
    // Drawing follows an automatic scale: a manual one from the file may put
    // the lines a million pixels away, which costs time and finds nothing.
    m.ComputeScale(0, kChannelLoad, 0, 5, kXStroke);
    Draw(m, selector >> 3 & 1);
    m.Zone.Line[0].Count = 0;
}

void FuzzZone(TWaveUtil& m, const uint8_t* data, size_t size, int selector) {
    m.Clear();
    std::memset(&m.Zone, 0, sizeof m.Zone);
    std::memcpy(&m.Zone, data, std::min(size, sizeof m.Zone));
    ZoneLines zone = m.Zone, out;
    m.ExpandZone(&zone, &out);
    for (const ZonePolyline& line : out.Line)
        if (line.Count < 0 || line.Count > 61)
            std::abort();
    m.ComputeScale(0, kChannelLoad, 0, 5, kXStroke);
    TCanvas* c = g_bitmap->Canvas();
    m.SetClipRect(c, &kChart);
    m.DrawZoneLines(c, 1, kChart);
    m.DrawZoneLines(c, selector >> 3 & 1, kChart);
    m.SetClipRect(c, nullptr);
}

void FuzzSlots(TWaveUtil& m, const uint8_t* data, size_t size, int selector) {
    m.Clear();
    std::memset(&m.Buffer[kShownWaveSlots], 0, 2 * sizeof(WaveRecord));
    std::memset(&m.Zone, 0, sizeof m.Zone);
    std::memcpy(m.Buffer, data, std::min(size, kWaveSlots * sizeof(WaveRecord)));
    for (WaveSlotSetting& s : m.WaveSetting.Slot) {
        s.Shown = 1;
        s.LineWidth = 1;
    }
    m.ReferenceSlots = selector >> 7 & 1;
    const int xKind = selector >> 6 & 1 ? kXTime : kXStroke;
    for (int s = -1; s <= kWaveSlots; ++s)
        m.HasWave(s);
    for (int yChannel : kYChannels)
        m.ComputeScale(selector >> 4 & 3, yChannel, selector & 7, 5, xKind);
    // Drawing follows an automatic scale, which holds every sample.
    if (m.ComputeScale(0, kChannelLoad, 1, 5, xKind)) {
        TCanvas* c = g_bitmap->Canvas();
        m.SetClipRect(c, &kChart);
        m.DrawWaves(c, kChannelLoad, xKind, kChart);
        m.SetClipRect(c, nullptr);
    }
    float stroke = 0;
    std::memcpy(&stroke, data, std::min<size_t>(size, sizeof stroke));
    for (int s = 0; s < kWaveSlots; ++s)
        m.LoadAtStroke(s, stroke);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    char tmpl[] = "/tmp/wave_model_fuzz_XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    g_dir = std::string(tmpl) + "/";
    SetExeDirOverride(g_dir);
    g_models[0] = new TWaveUtil(0, 0);
    g_models[1] = new TWaveUtil(1, 0);
    g_bitmap = new TBitmap(64, 48);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int selector = data[0];
    TWaveUtil& m = *g_models[selector >> 2 & 1];
    TWaveUtil::ResetRememberedRanges();
    switch (selector & 3) {
    case 0:
        FuzzSettings(m, data + 1, size - 1, selector);
        break;
    case 1:
        FuzzZone(m, data + 1, size - 1, selector);
        break;
    default:
        FuzzSlots(m, data + 1, size - 1, selector);
        break;
    }
    return 0;
}
