// The numerical monitor's work after each collected result: the rebuild
// from the store's 100 newest results and one full repaint of the grid, with
// every row and column in view and all five judgements in the rows.
#include "bench/support/BenchFolder.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNume.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using ndbench::Folder;

// 100 results on 32 spindles, judgements OK, NG, Alarm, STOP, ERROR in turn;
// the NG ones carry NG items on several columns.
void FillStore(TDBase& store) {
    static const uint8_t status[] = {0x04, 0x08, 0x01, 0x02, 0x10};
    for (int i = 0; i < TDBase::kResultSlots; ++i) {
        ResultRecord r{};
        r.Spindle = static_cast<uint8_t>(i % 32 + 1);
        r.Program = static_cast<uint8_t>(i % 31 + 1);
        r.Index = static_cast<uint16_t>(1000 - i);
        r.DateTime = {0x01, 0x13, 0x03, 0x24, 0x05, 0x04};
        r.PLoad = 10.0f + static_cast<float>(i) * 0.25f;
        r.PStroke = 5.5f;
        r.FLoad = 9.75f;
        r.CycleTime = 1.234f;
        r.JudgeEnable = 0xFFFF;
        r.Word50 = status[i % 5];
        if (i % 5 == 1)
            r.JudgeCode = 0x00060002 | (i << 16 & 0x1000);
        store.Results[i] = r;
    }
}

void BM_RefreshAndRepaint(benchmark::State& state) {
    Folder folder;
    auto store = std::make_unique<TDBase>();
    DBase = store.get();
    FillStore(*store);
    auto* w = new TCNume(nullptr);
    w->SetBounds(0, 0, 2400, 1900); // every row and column in view
    QApplication::processEvents();
    QWidget* grid = w->StringGrid->Widget();
    for (auto _ : state) {
        w->RefreshNumerical();
        benchmark::DoNotOptimize(grid->grab());
    }
    state.counters["rows"] = w->rowCount;
    state.counters["visible_rows"] = w->StringGrid->VisibleRowCount();
    delete w;
    DBase = nullptr;
}
BENCHMARK(BM_RefreshAndRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RefreshOnly(benchmark::State& state) {
    Folder folder;
    auto store = std::make_unique<TDBase>();
    DBase = store.get();
    FillStore(*store);
    auto* w = new TCNume(nullptr);
    for (auto _ : state)
        w->RefreshNumerical();
    delete w;
    DBase = nullptr;
}
BENCHMARK(BM_RefreshOnly)->Unit(benchmark::kMicrosecond);

} // namespace
