// A zone table of the controller as the wave window shows it: every fifth
// point of each line (at most 13) and the two line values. Kept apart from
// the wave model's header, whose zone polylines hold a different number of
// points than the controller's lines.
#pragma once

constexpr int kZoneShownPoints = 13; // points 0, 5, ..., 60 of a 64-point line

struct ControllerZoneLines {
    float Point[2][kZoneShownPoints][2]; // upper, lower; x (stroke), y (load)
    int Count[2];
    float Value[2];
};

// Reads zone table `table` (1..31) of the spindle through the running
// program's controller access object; false (nothing read, no frame sent for
// a table outside 1..31) on failure.
bool ReadControllerZoneLines(int spindle, int table, ControllerZoneLines* out);
