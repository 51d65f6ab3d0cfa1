// The day result file under collection: 100,000 results appended with the
// CSV copy on, then read back with the store's sequential reader.
#include "core/store/DBase.h"

#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every timed append writes this many records, and the read benchmark expects exactly this many
// back; items per second are derived from it.
constexpr int kRecords = 100000;

// The folder is named by process id and emptied first, so records left under that name by a run
// with the same id cannot add to the counts. SetExeDirOverride points the program's folder here,
// and the destructor clears it before deleting the folder.
struct Folder {
    Folder() {
        path = fs::temp_directory_path() / ("nd_core_bench_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path / "Data");
        SetExeDirOverride(path.string());
    }
    ~Folder() {
        SetExeDirOverride("");
        fs::remove_all(path);
    }
    fs::path path;
};

std::unique_ptr<TDBase> MakeStore(const Folder& f) {
    auto db = std::make_unique<TDBase>();
    db->DataFolder = (f.path / "Data").string();
    db->SetDateFormat("yyyy/mm/dd");
    db->ListSeparator = ",";
    db->CsvSave[0] = 1;
    return db;
}

ResultRecord Sample(int i) {
    ResultRecord r{};
    r.Program = 3;
    r.Spindle = static_cast<uint8_t>(1 + i % 32);
    r.Index = static_cast<uint16_t>(i);
    // Every sample carries the same date, so all 100,000 records go to the single day file that
    // the read benchmark opens by name.
    r.DateTime = BcdDateTime{0x01, 0x13, 0x22, 0x24, 0x09, 0x07};
    r.PLoad = 12.5f + static_cast<float>(i % 100) * 0.01f;
    r.PStroke = 30.25f;
    r.CycleTime = 1.234f;
    r.JudgeEnable = 1;
    return r;
}

void BM_AppendResultsWithCsv(benchmark::State& state) {
    for (auto _ : state) {
        // Creating the folder and the store is left out of the timing, and so is destroying the
        // store below; only the 100,000 appends are timed.
        state.PauseTiming();
        Folder folder;
        auto db = MakeStore(folder);
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i)
            if (!db->AddResult(Sample(i)))
                state.SkipWithError("append failed");
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendResultsWithCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadResultsSequentially(benchmark::State& state) {
    Folder folder;
    auto db = MakeStore(folder);
    // The fill writes only the binary day file, because the CSV copy plays no part in the read.
    db->CsvSave[0] = 0;
    for (int i = 0; i < kRecords; ++i)
        db->AddResult(Sample(i));
    const std::string path = (folder.path / "Data" / "2013-01-24.gnd").string();
    for (auto _ : state) {
        long count = 0;
        // The reader is driven by its mode argument in this order: the path with the record size,
        // then 1 for the first record, then 4 for each next record until it returns null, then 7.
        db->ReadRecord(path, 0, sizeof(ResultRecord));
        for (void* p = db->ReadRecord({}, 1, 0); p; p = db->ReadRecord({}, 4, 0))
            ++count;
        db->ReadRecord({}, 7, 0);
        // A count other than kRecords marks the iteration as a short read.
        if (count != kRecords)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadResultsSequentially)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
