// The "4 CH" page of the wave window: 4 charts x 32 series x 1000 points.
// Rebuilding the series (Clear and Add of every point), painting the four
// charts into a 1280 x 900 picture, both together, and the printed look of
// the page at 600 dpi.
#include "platform/ui/Chart.h"
#include "platform/ui/Forms.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Page {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    std::vector<TChart*> charts;
    std::vector<TFastLineSeries*> series;

    Page() {
        for (int c = 0; c < 4; ++c) {
            auto* chart = new TChart(form.get());
            chart->SetBounds(0, 0, 1280, 225);
            chart->SetColor(clBlack);
            chart->SetBackWallColor(clBlack);
            chart->LeftAxis()->SetTitle("Load(kN)");
            chart->BottomAxis()->SetTitle("Time(ms)");
            chart->BottomAxis()->SetLabelFormat("0");
            for (TChartAxis* a : {chart->LeftAxis(), chart->BottomAxis()}) {
                a->SetPenColor(clWhite);
                a->LabelsFont()->SetColor(clWhite);
                a->TitleFont()->SetColor(clWhite);
            }
            charts.push_back(chart);
            for (int s = 0; s < 32; ++s) {
                auto* line = new TFastLineSeries(form.get());
                line->SetParentChart(chart);
                line->SetColor(RGB(80 + s * 5, 255 - s * 6, 40 + s * 7));
                series.push_back(line);
            }
        }
    }
    // A press wave per series: free travel, then a rising load.
    void Rebuild(int round) {
        for (size_t k = 0; k < series.size(); ++k) {
            TFastLineSeries* s = series[k];
            s->Clear();
            double contact = 400 + double((k * 7 + size_t(round)) % 40);
            for (int i = 0; i < 1000; ++i) {
                double t = 2.0 * i;
                double u = t > contact * 2 ? (t - contact * 2) / 1200.0 : 0.0;
                s->Add(t, 25.0 * u * u + 0.1 * std::sin(i * 0.3 + double(k)));
            }
        }
    }
    void Paint(TCanvas* canvas, int width, int chartHeight, int gap, TChartColours colours) {
        for (int c = 0; c < 4; ++c) {
            int top = c * (chartHeight + gap);
            charts[size_t(c)]->PaintTo(canvas, TRect(0, top, width, top + chartHeight), colours);
        }
    }
};

void BM_ChartPageRebuild(benchmark::State& state) {
    Page page;
    page.Rebuild(0);
    int round = 0;
    for (auto _ : state)
        page.Rebuild(++round);
}
BENCHMARK(BM_ChartPageRebuild)->Unit(benchmark::kMillisecond);

void BM_ChartPagePaint(benchmark::State& state) {
    Page page;
    page.Rebuild(0);
    TBitmap bitmap(1280, 900);
    for (auto _ : state) {
        page.Paint(bitmap.Canvas(), 1280, 225, 0, ccScreen);
        benchmark::DoNotOptimize(bitmap.Pixel(640, 450));
    }
}
BENCHMARK(BM_ChartPagePaint)->Unit(benchmark::kMillisecond);

void BM_ChartPageRebuildAndPaint(benchmark::State& state) {
    Page page;
    page.Rebuild(0);
    TBitmap bitmap(1280, 900);
    int round = 0;
    for (auto _ : state) {
        page.Rebuild(++round);
        page.Paint(bitmap.Canvas(), 1280, 225, 0, ccScreen);
        benchmark::DoNotOptimize(bitmap.Pixel(640, 450));
    }
}
BENCHMARK(BM_ChartPageRebuildAndPaint)->Unit(benchmark::kMillisecond);

// The printed page: each chart as wide as an A4 page's printable width at
// 600 dpi and as high as its screen shape gives, 50 pixels apart.
void BM_ChartPagePrint600Dpi(benchmark::State& state) {
    Page page;
    page.Rebuild(0);
    const int width = 4760, height = width * 225 / 1280;
    QImage image(width, 4 * height + 150, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(600 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(600 / 0.0254)));
    for (auto _ : state) {
        QPainter painter(&image);
        TCanvas canvas;
        {
            const TCanvas::PaintGuard paint(canvas, &painter,
                                            TRect(0, 0, image.width(), image.height()));
            page.Paint(&canvas, width, height, 50, ccPrint);
        }
        painter.end();
        benchmark::DoNotOptimize(image.pixel(100, 100));
    }
}
BENCHMARK(BM_ChartPagePrint600Dpi)->Unit(benchmark::kMillisecond);

} // namespace
