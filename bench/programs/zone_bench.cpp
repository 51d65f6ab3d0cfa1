// The zone editor's work: the zone generated from ten reference waves of
// 1000 samples (13 dots, every dot an envelope lookup over all ten), and one
// redraw of the chart with those waves, both zone lines and their handles.
#include "bench/support/BenchFolder.h"
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZone.h"
#include "programs/ZoneGeneration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A press wave: free travel, then a rising load.
WaveRecord PressWave(int variant) {
    WaveRecord w{};
    w.Count = kWaveSamples;
    const double contact = 400 + (variant * 7) % 40;
    for (int i = 0; i < kWaveSamples; ++i) {
        const double u = i > contact ? (i - contact) / 600.0 : 0.0;
        w.Channel[0][i] = static_cast<float>(25.0 * u * u + 0.1 * std::sin(i * 0.3 + variant));
        w.Channel[1][i] = static_cast<float>(0.01 * i);
    }
    return w;
}

std::unique_ptr<ReferenceWaveSet> TenWaves() {
    auto set = std::make_unique<ReferenceWaveSet>();
    std::memset(set.get(), 0, sizeof *set);
    for (uint32_t i = 0; i < ReferenceWaveSet::kSlots; ++i)
        set->Slot[i].Wave = PressWave(static_cast<int>(i));
    set->Count = ReferenceWaveSet::kSlots;
    return set;
}

ZoneOperation Thirteen() {
    ZoneOperation op{};
    op.Dots = 13;
    op.RangeStart = 1;
    op.RangeEnd = 9.5f;
    op.LowerMargin = op.UpperMargin = 0.5f;
    return op;
}

void BM_GenerateZone(benchmark::State& state) {
    auto waves = TenWaves();
    const ZoneOperation op = Thirteen();
    ZoneLines lines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildZoneLines(op, *waves, &lines));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GenerateZone);

void BM_RedrawEditor(benchmark::State& state) {
    ndbench::Folder folder;
    auto* z = new TCZone(nullptr);
    CZone = z;
    z->ReferenceWaves() = *TenWaves();
    z->LoadWavesIntoModel();
    z->Operation() = Thirteen();
    z->SpeedButton3->SetDown(true);
    z->SpeedButton4->SetDown(true);
    z->RegenerateZone();
    for (auto _ : state) {
        z->Redraw();
        Application->ProcessMessages();
    }
    z->Free();
    Application->ProcessMessages();
}
BENCHMARK(BM_RedrawEditor)->Unit(benchmark::kMillisecond);

} // namespace
