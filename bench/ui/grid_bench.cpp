// The memory control's grid: 2000 rows x 100 columns drawn by the window
// (OnDrawCell formats every word); one screen painted after a scroll.
#include "platform/ui/Grids.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void BM_GridPaintAfterScroll(benchmark::State& state) {
    // The grid gets one extra row and one extra column for the fixed headers, so its counts are
    // cols + 1 and rows + 1.
    const int rows = int(state.range(0)), cols = int(state.range(1));
    TStringGrid g(nullptr);
    g.SetColCount(cols + 1);
    g.SetRowCount(rows + 1);
    g.SetDefaultColWidth(48);
    g.SetDefaultRowHeight(18);
    g.SetOptions(g.Options() | goThumbTracking);
    g.SetBounds(0, 0, 1000, 700);
    std::vector<short> words(std::size_t(rows) * cols);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = short(i * 37);
    // Header cells show their row or column number. A data cell is shifted by one for the headers,
    // so cell (c = 1, r = 1) reads words[0].
    g.OnDrawCell = [&](TObject*, int c, int r, TRect rect, TGridDrawState st) {
        TCanvas* cv = g.Canvas();
        cv->Brush()->SetColor((st & gdFixed) ? g.FixedColor() : g.Color());
        cv->FillRect(rect);
        char buf[16];
        if (r == 0 || c == 0)
            std::snprintf(buf, sizeof buf, "%d", r == 0 ? c : r);
        else
            std::snprintf(buf, sizeof buf, "%6d", words[std::size_t(r - 1) * cols + (c - 1)]);
        cv->TextRect(rect, rect.left + 2, rect.top + 2, buf);
    };
    int top = 1;
    for (auto _ : state) {
        // The top row moves 97 rows per iteration and wraps to 1 once it would pass rows - 40.
        // With 128 rows, 98 > 88, so the top stays at 1 on every iteration. With 2000 rows it runs
        // 98, 195, and so on.
        top = top + 97 > rows - 40 ? 1 : top + 97;
        g.SetTopRow(top);
        // With 100 columns and top 98, the left column is 1 + 98 % 80 = 19. With 20 columns or
        // fewer it stays at 1.
        g.SetLeftCol(1 + top % (cols > 20 ? cols - 20 : 1));
        benchmark::DoNotOptimize(g.Widget()->grab());
    }
}
BENCHMARK(BM_GridPaintAfterScroll)
    ->Args({128, 7})
    ->Args({2000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
