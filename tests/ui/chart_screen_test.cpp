// Four charts of press waves on a real display (Xvfb), grabbed from the
// screen into build/artifacts/ui_chart.png.
#include "platform/ui/Chart.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <cmath>

namespace {

// One press-fit: free travel, contact, a load rising to its peak and a
// short fall at the end of the stroke.
double PressLoad(double stroke, double contact, double peak) {
    // Before contact the load is a small sine ripple around zero, the free travel.
    if (stroke < contact)
        return 0.15 * std::sin(stroke * 3.0);
    // u runs from 0 at contact to 1 at a stroke of 25 mm; for example contact 9 and stroke 17 give
    // u = 8 / 16 = 0.5.
    double u = (stroke - contact) / (25.0 - contact);
    // Up to u = 0.9 the load is a parabola that reaches the peak exactly at 0.9 (0.81 / 0.81),
    // then falls by two peaks per unit, to 0.8 peak at u = 1; peak 22 and u = 0.5 give 22 * 0.25 /
    // 0.81, about 6.79.
    return peak * (u < 0.9 ? u * u / 0.81 : 1.0 - (u - 0.9) * 2.0);
}

TColor WaveColour(int i) {
    // Integer division spreads 32 hues about 11 degrees apart, offset by 20 and wrapped: i = 4
    // gives 45 + 20 = 65, and i = 31 gives 348 + 20 = 368, which wraps to 8.
    QColor c = QColor::fromHsv((i * 360 / 32 + 20) % 360, 200, 255);
    return RGB(c.red(), c.green(), c.blue());
}

TChart* NewChart(TForm& form, int left, int top, const char* leftTitle, const char* bottomTitle) {
    // Each chart is 490 x 370 pixels, so four of them fit in a 2 x 2 grid on the 1000 x 760 form.
    TChart* chart = NewDarkChart(form, TRect(left, top, left + 490, top + 370));
    chart->LeftAxis()->SetTitle(leftTitle);
    chart->BottomAxis()->SetTitle(bottomTitle);
    return chart;
}

TEST(ChartScreen, FourChartsOfPressWaves) {
    TForm form(nullptr);
    form.SetCaption("Wave");
    form.SetBounds(20, 20, 1000, 760);
    TChart* charts[4] = {NewChart(form, 5, 5, "Load(kN)", "Stroke(mm)"),
                         NewChart(form, 500, 5, "Load(kN)", "Time(ms)"),
                         NewChart(form, 5, 380, "Stroke(mm)", "Time(ms)"),
                         NewChart(form, 500, 380, "Load(kN)", "Stroke(mm)")};
    // The two time axes show whole numbers only.
    charts[1]->BottomAxis()->SetLabelFormat("0");
    charts[2]->BottomAxis()->SetLabelFormat("0");
    for (int c = 0; c < 4; ++c) {
        for (int w = 0; w < 32; ++w) {
            auto* s = new TFastLineSeries(&form);
            s->SetParentChart(charts[c]);
            s->SetColor(WaveColour(w));
            // contact runs from 9.0 to 12.72 over the 32 waves, while peak steps by 0.25 from 22
            // to 24 and repeats every 9 waves.
            double contact = 9.0 + 0.12 * w, peak = 22.0 + 0.25 * (w % 9);
            for (int i = 0; i < 1000; ++i) {
                // Later waves reach slightly further, up to 24 + 0.04 * 31 = 25.24 mm, just past
                // the 25 mm where PressLoad's u reaches 1.
                double stroke = (24.0 + 0.04 * w) * i / 999.0;
                double load = PressLoad(stroke, contact, peak);
                // Samples are 2 ms apart, so time runs from 0 to 1998 ms.
                double time = 2.0 * i;
                // Chart 1 plots load over time, chart 2 plots stroke over time, and charts 0 and 3
                // plot load over stroke.
                if (c == 1)
                    s->Add(time, load);
                else if (c == 2)
                    s->Add(time, stroke);
                else
                    s->Add(stroke, load);
            }
        }
    }
    // The zone lines with markers, the judge box and the cursor on chart 1.
    for (int j = 0; j < 2; ++j) {
        auto* zone = new TLineSeries(&form);
        zone->SetParentChart(charts[0]);
        zone->SetColor(j == 0 ? clYellow : clAqua);
        zone->Pointer()->SetVisible(true);
        zone->Pointer()->SetSize(5, 5);
        zone->Pointer()->SetOutlineColor(j == 0 ? clYellow : clAqua);
        for (int k = 0; k <= 10; ++k) {
            double stroke = 12.0 + k;
            // The upper zone follows a curve with contact 8 and peak 28, raised by 2; the lower
            // one follows contact 14 and peak 20, lowered by 2; both are sampled at strokes 12 to
            // 22.
            zone->Add(stroke, PressLoad(stroke, j == 0 ? 8.0 : 14.0, j == 0 ? 28.0 : 20.0) +
                                  (j == 0 ? 2.0 : -2.0));
        }
    }
    // The judge box spans strokes 21.5 to 24.5 and loads 18 to 26, outlined in the colour of the
    // last wave.
    auto* judge = new TChartShape(&form);
    judge->SetParentChart(charts[0]);
    judge->SetTransparent(true);
    judge->SetPenColor(WaveColour(31));
    judge->SetX0(21.5);
    judge->SetX1(24.5);
    judge->SetY0(18.0);
    judge->SetY1(26.0);
    auto* cursor = new TChartShape(&form);
    cursor->SetName("Series_Cursor");
    cursor->SetParentChart(charts[0]);
    cursor->SetStyle(shVertLine);
    cursor->SetPenColor(WaveColour(4));
    cursor->SetX0(17.0);
    cursor->SetX1(17.0);
    // The cursor runs from the left axis Minimum to its Maximum as they stand when these calls are
    // made.
    cursor->SetY0(charts[0]->LeftAxis()->Minimum());
    cursor->SetY1(charts[0]->LeftAxis()->Maximum());
    form.Show();

    QPixmap shot = GrabShownForm(form);
    ASSERT_FALSE(shot.isNull());
    QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
    ASSERT_TRUE(dir.mkpath("."));
    QString file = dir.absoluteFilePath("ui_chart.png");
    ASSERT_TRUE(shot.save(file));

    // The cursor line shows in chart 1 where its axis value says.
    QImage image = shot.toImage();
    TChart* chart = charts[0];
    QPoint origin = chart->Widget()->mapTo(form.Widget(), QPoint(0, 0));
    // Axis pixels are relative to the chart widget, so the chart's offset within the form is added
    // to match the grabbed picture.
    int x = origin.x() + chart->BottomAxis()->PixelOf(17.0);
    // A load of 5 lies within the cursor's vertical span.
    int y = origin.y() + chart->LeftAxis()->PixelOf(5.0);
    TColor cursorColour = WaveColour(4);
    bool found = false;
    // Searching a 5 x 5 square around the expected point lets the line sit up to two pixels off in
    // either direction.
    for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx) {
            QColor c = image.pixelColor(x + dx, y + dy);
            found = RGB(c.red(), c.green(), c.blue()) == cursorColour;
        }
    EXPECT_TRUE(found) << file.toStdString();
}

} // namespace
