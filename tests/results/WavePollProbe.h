// What the poll test reads of the wave windows, in a unit of its own: the
// wave model's zone and the controller's zone records name their point
// counts alike, so one file cannot see both.
#pragma once

#include <string>

namespace wave_probe {

// Display settings with every slot shown and the zone read from zone table
// `table` of the controller.
void WriteControllerZoneSetting(const std::string& path, int table);
bool Open(int mode);
void Close(int mode);
int SelectedSpindle();
int DrawnSeries();
int FirstSeriesPoints();
bool JudgeBoxInNewestColour();
int UpperZoneCount();
float UpperZoneLoad(int i);
float UpperZoneStroke(int i);
float StrokeLine(int j);

} // namespace wave_probe
