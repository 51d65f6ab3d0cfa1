// A day's result file in the numerical file viewer: 100,000 rows of 29
// columns filled into a TListView and sorted by a numeric and a text
// column through OnCompare, as the viewer does.
#include "platform/ui/ListView.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 29;

// Each list has 29 captioned columns in a report view, plus the row selection and read-only
// settings the viewer uses.
std::unique_ptr<TListView> MakeList() {
    auto lv = std::make_unique<TListView>(nullptr);
    lv->SetViewStyle(vsReport);
    lv->SetMultiSelect(true);
    lv->SetRowSelect(true);
    lv->SetGridLines(true);
    lv->SetReadOnly(true);
    for (int c = 0; c < kCols; ++c) {
        TListColumn* col = lv->Columns()->Add();
        col->SetCaption("C" + std::to_string(c));
        col->SetWidth(80);
    }
    lv->SetBounds(0, 0, 1200, 700);
    return lv;
}

// Column texts as the result formatter writes them: numbers with two
// decimals, a date, a judgement.
std::string Cell(int row, int col) {
    char buf[32];
    // Column 3 holds a date text. Column 12 is "NG" on every 13th row (row % 13 == 0) and "OK"
    // otherwise. Every other column is a number from 0.00 to 999.99 mixed from row and column: row
    // 1, column 4 gives (7919 + 418916) % 100000 = 26835, which is "268.35".
    switch (col) {
    case 3:
        std::snprintf(buf, sizeof buf, "2026/12/%02d %02d:%02d:%02d", 1 + row % 28, row % 24,
                      row % 60, (row * 7) % 60);
        break;
    case 12:
        return (row % 13) ? "OK" : "NG";
    default:
        std::snprintf(buf, sizeof buf, "%.2f",
                      double((row * 7919 + col * 104729) % 100000) / 100.0);
    }
    return buf;
}

void Fill(TListView& lv) {
    // The list is cleared inside the update bracket, so each iteration refills it to exactly kRows
    // instead of appending rows.
    lv.Items()->BeginUpdate();
    lv.Items()->Clear();
    for (int r = 0; r < kRows; ++r) {
        TListItem* item = lv.Items()->Add();
        // The item's data keeps the row's original number, so it stays with the row after any
        // sort.
        item->SetData(r);
        item->SetCaption(Cell(r, 0));
        item->SubItems()->Reserve(kCols - 1);
        for (int c = 1; c < kCols; ++c)
            item->SubItems()->Add(Cell(r, c));
    }
    lv.Items()->EndUpdate();
}

void SetCompare(TListView& lv) {
    // The sort value carries the column in its last two digits, and 100 added means descending:
    // 104 sorts column 4 in reverse. Columns 3, 12 and 13 compare as plain strings. The others
    // compare as numbers parsed with strtod.
    lv.OnCompare = [](TObject*, TListItem* a, TListItem* b, std::intptr_t data, int& cmp) {
        const int col = int(data % 100);
        const std::string& ta = a->ColumnText(col);
        const std::string& tb = b->ColumnText(col);
        if (col == 3 || col == 12 || col == 13) {
            cmp = ta.compare(tb);
        } else {
            const double x = std::strtod(ta.c_str(), nullptr);
            const double y = std::strtod(tb.c_str(), nullptr);
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        }
        if (data >= 100)
            cmp = -cmp;
    };
}

void BM_Fill100kRows29Cols(benchmark::State& state) {
    auto lv = MakeList();
    for (auto _ : state) {
        Fill(*lv);
        QApplication::processEvents();
    }
    state.counters["rows"] = lv->Items()->Count();
}
BENCHMARK(BM_Fill100kRows29Cols)->Unit(benchmark::kMillisecond)->Iterations(3);

// Windows that list a few thousand rows add them one by one, without
// suspending the updates.
void BM_Add20kRowsOneByOne(benchmark::State& state) {
    // A new list is made on each iteration, so the 20,000 additions always start from an empty
    // list.
    for (auto _ : state) {
        auto lv = MakeList();
        for (int r = 0; r < 20000; ++r) {
            TListItem* item = lv->Items()->Add();
            item->SetCaption(Cell(r, 0));
            for (int c = 1; c < 5; ++c)
                item->SubItems()->Add(Cell(r, c));
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Add20kRowsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SortNumericColumn(benchmark::State& state) {
    auto lv = MakeList();
    Fill(*lv);
    SetCompare(*lv);
    // dir alternates between 0 and 100, so each iteration sorts in the direction opposite to the
    // one before it.
    std::intptr_t dir = 0;
    for (auto _ : state) {
        lv->CustomSort(nullptr, 4 + dir); // P.Load
        dir = 100 - dir;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SortNumericColumn)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SortDateColumn(benchmark::State& state) {
    auto lv = MakeList();
    Fill(*lv);
    SetCompare(*lv);
    std::intptr_t dir = 0;
    for (auto _ : state) {
        lv->CustomSort(nullptr, 3 + dir);
        dir = 100 - dir;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SortDateColumn)->Unit(benchmark::kMillisecond)->Iterations(4);

// Painting one screen of the filled list.
void BM_PaintScreen(benchmark::State& state) {
    auto lv = MakeList();
    Fill(*lv);
    auto* table = static_cast<QTableView*>(lv->Widget());
    for (auto _ : state)
        benchmark::DoNotOptimize(table->grab());
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
