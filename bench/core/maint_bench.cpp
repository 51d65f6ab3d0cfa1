// One history line appended to a full history (read, cut, rewrite through a
// temporary file with a flush to disk), and one maintenance pass over a
// folder of wave files that are all kept.
#include "core/store/DBaseHistory.h"
#include "core/store/DBaseMaintenance.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the XXXXXX with unique characters and creates the folder, and any failure
// aborts. The trailing slash is there because callers append file names directly.
std::string MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "nd_maint_bench_XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        std::abort();
    return tmpl + "/";
}

void BM_LogOperationOnFullHistory(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    {
        std::ofstream out(dir + "OperationHistory.txt", std::ios::binary);
        // Seeds 500 CRLF-terminated lines, with spindles 01 to 32 in turn, so each timed append
        // starts from a history of that length.
        for (int i = 0; i < 500; ++i)
            out << fmt::format("\"2026/12/12 10:00:00\",\"Tool settings\",\"{:02d}\","
                               "\"Transmit\"\r\n",
                               i % 32 + 1);
    }
    for (auto _ : state)
        AppendOperationHistory(dir, "Tool settings", 7, "WOH_TRANSMIT", "2026/12/12 10:00:01");
    fs::remove_all(dir);
}
BENCHMARK(BM_LogOperationOnFullHistory)->Unit(benchmark::kMicrosecond);

void BM_MaintenancePassKeepingAll(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    const int files = static_cast<int>(state.range(0));
    for (int i = 0; i < files; ++i) {
        // Each index gives a pair of one-byte files with the same name, a .ggd and a .ggi. With
        // range 1000 that is 2000 files.
        std::ofstream(dir + fmt::format("2026-12-{:04d}.ggd", i)) << "d";
        std::ofstream(dir + fmt::format("2026-12-{:04d}.ggi", i)) << "i";
    }
    const int32_t settings[8] = {0, 0, 1, 1, 100, 10000, 0, 1};
    // One fixed time is used for every pass, so each pass judges the same files against the same
    // moment.
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunWaveFileDeletion(settings, dir, now));
    // Each name pair counts as one item, so there are 1000 items per pass.
    state.SetItemsProcessed(state.iterations() * files);
    fs::remove_all(dir);
}
BENCHMARK(BM_MaintenancePassKeepingAll)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
