// The numerical file viewer on a day file of 100,000 results: opening
// (LoadNumericFile and FillNumericList), one numeric sort (P.Load) and one
// text sort (Date/Time), and opening plus one sort. The open counts the heap
// the open file holds (records and list), in MB.
#include "bench/support/BenchFolder.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "results/NumericColumns.h"
#include "results/ZTQMasterCNumeF.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Written to disk as raw ResultRecord bytes, so the file size is kRecords * sizeof(ResultRecord).
constexpr int kRecords = 100000;
constexpr int kColumnPLoad = 4;
constexpr int kColumnDate = 3;

// Owns the store and sets the global DBase to it; the destructor deletes the viewer and nulls
// DBase in its body, and the store member is destroyed only afterwards, so it outlives the viewer.
struct Viewer {
    ndbench::Folder folder;
    std::unique_ptr<TDBase> store;
    TCNumeF* viewer = nullptr;
    std::string file;

    Viewer() {
        store = std::make_unique<TDBase>();
        DBase = store.get();
        // Each record takes its Word50 from this table by i % 5.
        static const uint8_t status[] = {0x04, 0x08, 0x01, 0x02, 0x10};
        std::vector<ResultRecord> records(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            ResultRecord& r = records[static_cast<size_t>(i)];
            r.Spindle = static_cast<uint8_t>(i % 32 + 1);
            r.Program = static_cast<uint8_t>(i % 31 + 1);
            r.Index = static_cast<uint16_t>(i);
            // Only the last two bytes vary: i % 24 and i % 60.
            r.DateTime = {
                0x01, 0x13, 0x03, 0x24, static_cast<uint8_t>(i % 24), static_cast<uint8_t>(i % 60)};
            // Multiplying by 7919 scatters the loads out of index order: i = 1 gives 79.19 and i =
            // 2 gives 158.38. The product stays below 2^31 for every i up to 99999.
            r.PLoad = static_cast<float>((i * 7919) % 100000) / 100.0f;
            r.PStroke = 5.5f;
            r.JudgeEnable = 0xFFFF;
            r.Word50 = status[i % 5];
        }
        file = (folder.dir / "day.gnd").string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(records.data()),
                   static_cast<std::streamsize>(records.size() * sizeof(ResultRecord)));
        viewer = new TCNumeF(nullptr, 0, 0);
        CNumeF = viewer;
        QApplication::processEvents();
    }
    ~Viewer() {
        delete viewer;
        DBase = nullptr;
    }
    void Open() {
        viewer->LoadNumericFile(file);
        viewer->FillNumericList();
    }
    void Sort(int column) {
        // SortSwitch is reset before every click so that each sort starts from the same switch
        // state, whatever the previous click left.
        TCNumeF::SortSwitch = 0;
        viewer->ListViewColumnClick(viewer->ListView, viewer->ListView->Columns()->Items(column));
    }
};

double HeapInUseMb() {
    // mallinfo2().uordblks is the number of bytes malloc currently has allocated, converted here
    // to MB.
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_FileViewerOpen(benchmark::State& state) {
    Viewer v;
    // The baseline is taken after the viewer exists but before any open, so the difference covers
    // what the last of the five opens still holds.
    const double before = HeapInUseMb();
    for (auto _ : state)
        v.Open();
    state.counters["rows"] = v.viewer->ListView->Items()->Count();
    state.counters["heap_MB"] = HeapInUseMb() - before;
}
BENCHMARK(BM_FileViewerOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileViewerSortNumeric(benchmark::State& state) {
    Viewer v;
    // Opened once outside the loop, so only the sort is timed.
    v.Open();
    for (auto _ : state)
        v.Sort(kColumnPLoad);
}
BENCHMARK(BM_FileViewerSortNumeric)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileViewerSortText(benchmark::State& state) {
    Viewer v;
    v.Open();
    for (auto _ : state)
        v.Sort(kColumnDate);
}
BENCHMARK(BM_FileViewerSortText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileViewerOpenAndSort(benchmark::State& state) {
    Viewer v;
    for (auto _ : state) {
        v.Open();
        v.Sort(kColumnPLoad);
    }
}
BENCHMARK(BM_FileViewerOpenAndSort)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
