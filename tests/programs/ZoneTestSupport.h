// Reference waves and zone operation settings of known shape for the zone
// editor's tests.
#pragma once

#include "core/model/ReferenceWaveSet.h"
#include "programs/ZoneRecords.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zone_test {

// A wave through the (stroke, load) samples.
inline WaveRecord WaveOf(const std::vector<std::pair<float, float>>& samples) {
    WaveRecord w{};
    w.Count = static_cast<uint16_t>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        w.Channel[1][i] = samples[i].first;
        w.Channel[0][i] = samples[i].second;
    }
    return w;
}

// A wave rising from stroke `from` to `to` in n samples with load = stroke x
// slope + offset.
inline WaveRecord RisingWave(float from, float to, int n, float slope, float offset = 0.0f) {
    std::vector<std::pair<float, float>> s;
    for (int i = 0; i < n; ++i) {
        const float x = from + (to - from) * static_cast<float>(i) / static_cast<float>(n - 1);
        s.emplace_back(x, x * slope + offset);
    }
    return WaveOf(s);
}

inline std::unique_ptr<ReferenceWaveSet> SetOf(const std::vector<WaveRecord>& waves) {
    auto set = std::make_unique<ReferenceWaveSet>();
    std::memset(set.get(), 0, sizeof *set);
    for (size_t i = 0; i < waves.size() && i < ReferenceWaveSet::kSlots; ++i)
        set->Slot[i].Wave = waves[i];
    set->Count = static_cast<uint32_t>(waves.size());
    return set;
}

inline ZoneOperation Operation(int dots, float start, float end, float lower, float upper) {
    ZoneOperation op{};
    op.Dots = dots;
    op.RangeStart = start;
    op.RangeEnd = end;
    op.LowerMargin = lower;
    op.UpperMargin = upper;
    return op;
}

} // namespace zone_test
