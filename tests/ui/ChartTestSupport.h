// Charts as the wave window shows them: black, with white axes, labels and
// titles over a grey grid.
#pragma once

#include "platform/ui/Chart.h"
#include "platform/ui/Forms.h"

inline TChart* NewDarkChart(TForm& form, const TRect& bounds) {
    auto* chart = new TChart(&form);
    chart->SetParent(&form);
    chart->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    chart->SetColor(clBlack);
    chart->SetBackWallColor(clBlack);
    for (TChartAxis* a : {chart->LeftAxis(), chart->BottomAxis()}) {
        a->SetPenColor(clWhite);
        a->SetGridColor(clGray);
        a->LabelsFont()->SetColor(clWhite);
        a->TitleFont()->SetColor(clWhite);
    }
    return chart;
}
