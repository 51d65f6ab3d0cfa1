/*
 * Helpers with which the poll test prepares and inspects the wave windows in the global CWave
 * array. One writes a default wave setting as raw bytes, with every slot shown and the zone taken
 * from a given controller table; the others report on the open windows. All but Open and Close
 * read CWave[0], so the monitor must be open before they are called.
 */
#include "core/shell/ZTQMasterMain.h"
#include "platform/ui/Chart.h"
#include "results/ZTQMasterCWave.h"
#include "tests/results/WavePollProbe.h"

#include <cstdio>

namespace wave_probe {

void WriteControllerZoneSetting(const std::string& path, int table) {
    WaveSetting setting = DefaultWaveSetting();
    for (WaveSlotSetting& s : setting.Slot)
        s.Shown = 1;
    setting.ZoneShown = 1;
    setting.ZoneSource = 0;
    setting.ZoneTable = table;
    // If the file cannot be opened, nothing is written and no error is reported.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&setting, sizeof setting, 1, f);
        std::fclose(f);
    }
}

bool Open(int mode) {
    return CWave[mode] != nullptr;
}

void Close(int mode) {
    if (TCWave* w = CWave[mode])
        w->Close();
}

int SelectedSpindle() {
    return CWave[0]->SelectedSpindle();
}

int DrawnSeries() {
    int drawn = 0;
    // A slot counts as drawn when its chart-0 series holds any point.
    for (int s = 0; s < kShownWaveSlots; ++s)
        drawn += CWave[0]->Series(0, s)->Count() > 0;
    return drawn;
}

int FirstSeriesPoints() {
    return CWave[0]->Series(0, 0)->Count();
}

bool JudgeBoxInNewestColour() {
    TCWave* w = CWave[0];
    return w->JudgeBox()->Active() && w->JudgeBox()->PenColor() == w->Series(0, 0)->Color();
}

int UpperZoneCount() {
    return CWave[0]->model->Zone.Line[0].Count;
}

float UpperZoneLoad(int i) {
    return CWave[0]->model->Zone.Line[0].Point[i][0];
}

float UpperZoneStroke(int i) {
    return CWave[0]->model->Zone.Line[0].Point[i][1];
}

float StrokeLine(int j) {
    return CWave[0]->model->ZoneSetting.StrokeLine[j];
}

} // namespace wave_probe
