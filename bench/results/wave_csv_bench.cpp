// The data select dialog's CSV export: 1000 selected waves of 1000 samples
// each, from one index file, one CSV file per wave.
#include "bench/support/BenchFolder.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveF.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int kWaves = 1000;

// Wave i gets spindle i % 32 + 1 (wave 33 goes to spindle 2) and index i, with 1000 samples per
// channel: two rising ramps and two constants, so every wave exports the same number of rows.
WaveRecord MakeWave(int i) {
    WaveRecord w{};
    w.Result.Spindle = static_cast<uint8_t>(i % 32 + 1);
    w.Result.Program = 1;
    w.Result.Index = static_cast<uint16_t>(i);
    w.Result.DateTime = {0x01, 0x13, 0x03, 0x24, 0x05, 0x04};
    w.Result.Word50 = 0x04;
    w.Interval = 2;
    w.Count = 1000;
    w.Channels = 0x0102;
    for (int k = 0; k < 1000; ++k) {
        w.Channel[0][k] = 0.01f * static_cast<float>(k);
        w.Channel[1][k] = 0.005f * static_cast<float>(k);
        w.Channel[2][k] = 1.5f;
        w.Channel[3][k] = -2.25f;
    }
    return w;
}

void BM_ExportThousandWavesAsCsv(benchmark::State& state) {
    ndbench::Folder folder;
    auto store = std::make_unique<TDBase>();
    DBase = store.get();
    const std::string index = (folder.dir / "2013-01-24.ggi").string();
    for (int i = 0; i < kWaves; ++i)
        store->SaveWave(index, MakeWave(i), 2);
    // The dialog is handed this buffer, sized to its own maximum, together with the addresses of
    // first and option.
    std::vector<WaveRecord> buffer(TCWaveF::kMaxWaves);
    int first = 0, option = 0;
    auto* d = new TCWaveF(index, buffer.data(), &first, &option, nullptr);
    d->FormShow(d);
    d->ListView->SelectAll();
    const std::filesystem::path out = folder.dir / "out";
    int files = 0;
    for (auto _ : state) {
        // Emptying and recreating the output folder is kept out of the measured time, so each
        // SaveCsv starts from an empty folder and the previous run's deletion is not counted.
        state.PauseTiming();
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        state.ResumeTiming();
        files = d->SaveCsv(out.string());
    }
    // Only the last iteration's files remain in out, so bytes is the size of one export.
    std::uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(out))
        bytes += e.file_size();
    state.counters["files"] = files;
    state.counters["MB_written"] = static_cast<double>(bytes) / 1e6;
    d->Free();
    DBase = nullptr;
}
BENCHMARK(BM_ExportThousandWavesAsCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
