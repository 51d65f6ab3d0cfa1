// The wave window's work: the rebuild of the "4 CH" page from 32 slots of
// 1000 samples (4 x 32 series, 128,000 points), one paint of that page in a
// 1280 x 1024 window, both together, and the monitor's refresh after a
// collected wave on "1 CH" (30 waves of the spindle shown).
#include "bench/support/BenchFolder.h"
#include "core/model/WaveUtil.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWave.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// A press wave: free travel, then a rising load; Exp1 and Exp2 follow it.
WaveRecord PressWave(int spindle, int variant) {
    WaveRecord w{};
    w.Result.Spindle = static_cast<uint8_t>(spindle);
    w.Result.Program = 1;
    w.Interval = 2;
    w.Count = kWaveSamples;
    w.Channels = 0x0102;
    const double contact = 400 + (variant * 7) % 40;
    for (int i = 0; i < kWaveSamples; ++i) {
        const double u = i > contact ? (i - contact) / 600.0 : 0.0;
        const float load = static_cast<float>(25.0 * u * u + 0.1 * std::sin(i * 0.3 + variant));
        w.Channel[0][i] = load;
        w.Channel[1][i] = static_cast<float>(0.01 * i);
        w.Channel[2][i] = load / 10.0f;
        w.Channel[3][i] = -load;
    }
    return w;
}

struct Window {
    ndbench::Folder folder;
    std::unique_ptr<TDBase> store;
    TCWave* window = nullptr;

    // mode 1: the viewer on "4 CH" with 32 waves; mode 0: the monitor on
    // "1 CH" (load over stroke) showing spindle 1's 30 waves.
    explicit Window(int mode) {
        WaveSetting setting = DefaultWaveSetting();
        for (WaveSlotSetting& s : setting.Slot)
            s.Shown = 1;
        if (FILE* f = std::fopen((folder.dir / "WaveSetting.gdt").string().c_str(), "wb")) {
            std::fwrite(&setting, sizeof setting, 1, f);
            std::fclose(f);
        }
        std::ofstream(folder.dir / "Forms.gin")
            << (mode == 1 ? "[Wave_Viewer]\nPageControlPageIndex=2\nCH4_Gra=0\nCH5_Gra=2\n"
                            "CH6_Gra=3\nCH7_Gra=4\n"
                          : "[Wave_Monitor]\nPageControlPageIndex=0\nSpindleIndex=1\nCH1_Gra=1\n");
        store = std::make_unique<TDBase>();
        DBase = store.get();
        for (int i = 0; i < TDBase::kWaveSlots; ++i)
            store->Waves[0][i] = PressWave(1, i);
        window = new TCWave(nullptr, mode);
        window->SetBounds(0, 0, 1280, 1024);
        for (int s = 0; s < kWaveSlots; ++s)
            window->model->Buffer[s] = PressWave(s % 32 + 1, s);
        QApplication::processEvents();
    }
    ~Window() {
        delete window;
        DBase = nullptr;
    }
    QPixmap Paint() const { return window->Widget()->grab(); }
};

void BM_WaveRedrawFourCharts(benchmark::State& state) {
    Window w(1);
    for (auto _ : state)
        w.window->RedrawCharts(0);
    int points = 0;
    for (int c = 3; c < 7; ++c)
        for (int s = 0; s < kWaveSlots; ++s)
            points += w.window->Series(c, s)->Count();
    state.counters["points"] = points;
}
BENCHMARK(BM_WaveRedrawFourCharts)->Unit(benchmark::kMillisecond);

void BM_WavePaintFourCharts(benchmark::State& state) {
    Window w(1);
    w.window->RedrawCharts(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Paint());
}
BENCHMARK(BM_WavePaintFourCharts)->Unit(benchmark::kMillisecond);

void BM_WaveRedrawAndPaintFourCharts(benchmark::State& state) {
    Window w(1);
    for (auto _ : state) {
        w.window->RedrawCharts(0);
        benchmark::DoNotOptimize(w.Paint());
    }
}
BENCHMARK(BM_WaveRedrawAndPaintFourCharts)->Unit(benchmark::kMillisecond);

void BM_WaveMonitorRefreshOneChart(benchmark::State& state) {
    Window w(0);
    for (auto _ : state)
        w.window->WaveMonitorRefresh(1);
}
BENCHMARK(BM_WaveMonitorRefreshOneChart)->Unit(benchmark::kMillisecond);

} // namespace
