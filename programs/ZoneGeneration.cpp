/*
 * Builds upper and lower zone lines around a set of reference waves, and converts zones between
 * the editor, the controller block and the zone file. BuildZoneLines samples strokes evenly over
 * the range and asks LookupEnvelope for the spread of wave loads at each, which LoadOfWave
 * interpolates per wave. The editor keeps points as (load, stroke) and the block as (stroke,
 * load); the two block conversions swap them. A zone file holds the lines, the wave set and a
 * trailer at fixed offsets, read back through ReadZoneFile and then OperationFromFile.
 */
#include "programs/ZoneGeneration.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Before the lookup the upper load lies far below any load.
constexpr float kUpperStart = -99999.0f;

// The load of one wave at the stroke, or false.
bool LoadOfWave(const WaveRecord& w, float x, float* load) {
    const int n = w.SampleCount();
    if (n < 1)
        return false;
    // Channel 0 holds loads and channel 1 strokes: the search runs on strokes and interpolates
    // loads.
    const float* f = w.Channel[0];
    const float* s = w.Channel[1];
    if (x < s[0] && s[0] < s[n - 1])
        return false; // a rising wave that starts beyond the stroke
    for (int j = 1; j < n; ++j) {
        if (s[j] < x)
            continue;
        // A rising crossing: s from 10 to 20 with f from 1 to 3 gives load 2 at stroke 15; equal
        // strokes take f[j] rather than divide by zero.
        if (s[j - 1] <= x) {
            *load = s[j] == s[j - 1]
                        ? f[j]
                        : f[j - 1] + (f[j] - f[j - 1]) * (x - s[j - 1]) / (s[j] - s[j - 1]);
            return true;
        }
        // Here s[j-1] already lies above x, so s[j] is above it too; if the next sample falls back
        // to x or below, the load comes from that falling segment.
        if (j + 1 <= n - 1 && s[j + 1] <= x) {
            *load = s[j] == s[j + 1]
                        ? f[j]
                        : f[j + 1] + (f[j] - f[j + 1]) * (x - s[j + 1]) / (s[j] - s[j + 1]);
            return true;
        }
    }
    return false;
}

int BoundedCount(int32_t count) {
    // A negative or oversized count from the block never indexes past its point arrays.
    return std::clamp<int32_t>(count, 0, kZoneBlockPoints);
}

} // namespace

int ReferenceWaveCount(const ReferenceWaveSet& waves) {
    const uint32_t count = waves.Count; // a copy: the set is packed
    // A count above kSlots reads as kSlots.
    return static_cast<int>(std::min<uint32_t>(count, ReferenceWaveSet::kSlots));
}

ZoneEnvelope LookupEnvelope(const ReferenceWaveSet& waves, float stroke) {
    ZoneEnvelope e;
    const int count = ReferenceWaveCount(waves);
    if (count == 0)
        return e;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        float load = 0.0f;
        if (!LoadOfWave(waves.Slot[i].Wave, stroke, &load))
            continue;
        // kNoLoad means no load seen yet, so the first load found sets both bounds.
        e.Highest = e.Highest == kNoLoad ? load : std::max(e.Highest, load);
        e.Lowest = e.Lowest == kNoLoad ? load : std::min(e.Lowest, load);
        sum += load;
    }
    // The sum is divided by every wave, reached or not: loads 4 and 6 from three waves give 10/3.
    e.Average = sum / static_cast<float>(count);
    // Found is set even when no wave reached the stroke; Lowest and Highest then stay kNoLoad.
    e.Found = true;
    return e;
}

bool BuildZoneLines(const ZoneOperation& op, const ReferenceWaveSet& waves, ZoneLines* out) {
    const int n = op.Dots;
    if (n < kZoneMinDots || n > kZoneMaxDots || !(op.RangeStart < op.RangeEnd) ||
        op.UpperMargin == 0.0f || op.LowerMargin == 0.0f || ReferenceWaveCount(waves) == 0)
        return false;
    // Range 0..60 with 4 dots gives a step of 20: dots at 0, 20, 40 and 60.
    const float step = (op.RangeEnd - op.RangeStart) / static_cast<float>(n - 1);
    ZoneLines lines;
    // Zeroing leaves every unused point at 0.
    std::memset(&lines, 0, sizeof lines);
    ZonePolyline& upper = lines.Line[kZoneUpper];
    ZonePolyline& lower = lines.Line[kZoneLower];
    upper.Count = lower.Count = n;
    for (int k = 0; k < n; ++k)
        upper.Point[k][1] = lower.Point[k][1] = static_cast<float>(k) * step + op.RangeStart;
    for (int k = 0; k < n; ++k) {
        upper.Point[k][0] = kUpperStart;
        lower.Point[k][0] = kNoLoad;
        const ZoneEnvelope e = LookupEnvelope(waves, upper.Point[k][1]);
        // The first dot no wave reaches ends both lines: that point and all later loads are zeroed
        // and Count becomes k, so k = 0 yields empty lines yet still returns true.
        if (e.Lowest == kNoLoad || e.Highest == kNoLoad) {
            upper.Point[k][0] = upper.Point[k][1] = 0.0f;
            lower.Point[k][0] = lower.Point[k][1] = 0.0f;
            for (int rest = k + 1; rest < n; ++rest)
                upper.Point[rest][0] = lower.Point[rest][0] = 0.0f;
            upper.Count = lower.Count = k;
            break;
        }
        upper.Point[k][0] = e.Highest + op.UpperMargin;
        lower.Point[k][0] = e.Lowest - op.LowerMargin;
    }
    *out = lines;
    return true;
}

bool ZoneLinesFromBlock(const ZoneBlock& block, ZoneLines* lines, ZoneOperation* op) {
    const int counts[2] = {BoundedCount(block.Line1Count), BoundedCount(block.Line2Count)};
    if (counts[0] == 0 || counts[1] == 0)
        return false;
    const ZonePoint* points[2] = {block.Line1, block.Line2};
    ZoneLines out;
    std::memset(&out, 0, sizeof out);
    for (int l = 0; l < 2; ++l) {
        ZonePolyline& line = out.Line[l];
        // Every fifth point: a 61-point line keeps points 0, 5, ..., 60, which is 13 points.
        for (int k = 0; k < counts[l]; k += 5) {
            line.Point[line.Count][0] = points[l][k].Y; // load
            line.Point[line.Count][1] = points[l][k].X; // stroke
            ++line.Count;
        }
    }
    *lines = out;
    // Line1Value and Line2Value carry the range; only range and dots change in op.
    op->RangeStart = block.Line1Value;
    op->RangeEnd = block.Line2Value;
    op->Dots = out.Line[kZoneUpper].Count;
    return true;
}

ZoneBlock ZoneBlockFromLines(const ZoneLines& smoothed, const ZoneOperation& op) {
    ZoneBlock block;
    std::memset(&block, 0, sizeof block);
    ZonePoint* points[2] = {block.Line1, block.Line2};
    int16_t* counts[2] = {&block.Line1Count, &block.Line2Count};
    for (int l = 0; l < 2; ++l) {
        const ZonePolyline& line = smoothed.Line[l];
        // Lines longer than a block's points are cut to kZoneBlockPoints.
        const int n = std::min(line.PointCount(), kZoneBlockPoints);
        *counts[l] = static_cast<int16_t>(n);
        for (int k = 0; k < n; ++k)
            points[l][k] = {line.Point[k][1], line.Point[k][0]}; // (stroke, load)
    }
    block.Line1Value = op.RangeStart;
    block.Line2Value = op.RangeEnd;
    return block;
}

std::unique_ptr<ZoneFile> ReadZoneFile(const std::string& path) {
    auto file = std::make_unique<ZoneFile>();
    // Lines at offset 0 and waves at kZoneFileWavesAt must both read whole.
    if (!ReadFileAt(path, 0, &file->Lines, sizeof file->Lines) ||
        !ReadFileAt(path, kZoneFileWavesAt, &file->Waves, sizeof file->Waves))
        return nullptr;
    // Only a file of exactly kZoneFileBytes is read with a trailer; any other size whose blocks
    // read opens with HasTrailer false.
    if (FileSize(path) == static_cast<int64_t>(kZoneFileBytes)) {
        if (!ReadFileAt(path, kZoneFileTrailerAt, &file->Trailer, sizeof file->Trailer) ||
            file->Trailer.Mark != kZoneFileMark || file->Trailer.Dots < kZoneMinDots ||
            file->Trailer.Dots > kZoneMaxDots)
            return nullptr;
        file->HasTrailer = true;
    }
    // These checks keep every later loop over a Count inside its arrays.
    for (const ZonePolyline& line : file->Lines.Line)
        if (line.Count < 0 || line.Count > kZoneMaxDots)
            return nullptr;
    if (file->Waves.Count > ReferenceWaveSet::kSlots)
        return nullptr;
    for (uint32_t i = 0; i < file->Waves.Count; ++i)
        if (file->Waves.Slot[i].Wave.Count > kWaveSamples)
            return nullptr;
    // Each path field, used or not, ends in a zero so it can be read as a C string.
    for (ReferenceWaveSlot& slot : file->Waves.Slot)
        slot.Path[sizeof slot.Path - 1] = 0;
    return file;
}

ZoneOperation OperationFromFile(const ZoneFile& file, const ZoneOperation& current) {
    ZoneOperation op = current;
    if (file.HasTrailer) {
        op.Dots = file.Trailer.Dots;
        op.LowerMargin = file.Trailer.LowerMargin;
        op.UpperMargin = file.Trailer.UpperMargin;
        op.RangeStart = file.Trailer.RangeStart;
        op.RangeEnd = file.Trailer.RangeEnd;
        return op;
    }
    const ZonePolyline& upper = file.Lines.Line[kZoneUpper];
    // An empty upper line gives 5 dots.
    op.Dots = upper.Count > 0 ? upper.Count : 5;
    op.RangeStart = upper.Point[0][1];
    // The index is clamped into the point array: 5 dots take the stroke of point 4.
    op.RangeEnd = upper.Point[std::clamp(op.Dots - 1, 0, kZonePoints - 1)][1];
    if (ReferenceWaveCount(file.Waves) > 0) {
        const float average = LookupEnvelope(file.Waves, op.RangeStart).Average;
        op.LowerMargin = op.UpperMargin = average;
    }
    return op;
}

bool WriteZoneFile(const std::string& path, const ZoneLines& lines, const ReferenceWaveSet& waves,
                   const ZoneOperation& op) {
    ZoneFileTrailer trailer;
    // Zeroing fills the Zero field and any unset bytes.
    std::memset(&trailer, 0, sizeof trailer);
    trailer.Mark = kZoneFileMark;
    trailer.ScaleMode = op.ScaleMode;
    trailer.Dots = op.Dots;
    trailer.LowerMargin = op.LowerMargin;
    trailer.UpperMargin = op.UpperMargin;
    trailer.RangeStart = op.RangeStart;
    trailer.RangeEnd = op.RangeEnd;
    std::memcpy(trailer.Manual, op.Manual, sizeof trailer.Manual);
    // A file written here always has the full size, so ReadZoneFile takes its settings from the
    // trailer.
    std::vector<unsigned char> bytes(kZoneFileBytes);
    std::memcpy(bytes.data(), &lines, sizeof lines);
    std::memcpy(bytes.data() + kZoneFileWavesAt, &waves, sizeof waves);
    std::memcpy(bytes.data() + kZoneFileTrailerAt, &trailer, sizeof trailer);
    return WriteFileAtomic(path, bytes.data(), bytes.size());
}
