/*
 * Reads one zone table through the controller access object. It thins each of the table's two
 * lines to every fifth point for the wave window and copies both line values unchanged.
 */
#include "results/WaveControllerZone.h"

#include "core/access/WinComms.h"

#include <algorithm>

bool ReadControllerZoneLines(int spindle, int table, ControllerZoneLines* out) {
    if (!WinComms || !out || table < 1 || table > kZoneCount)
        return false;
    ZoneBlock block{};
    if (!WinComms->TransferZone(spindle, table, 0, &block))
        return false;
    *out = ControllerZoneLines{};
    const ZonePoint* lines[2] = {block.Line1, block.Line2};
    const int counts[2] = {block.Line1Count, block.Line2Count};
    out->Value[0] = block.Line1Value;
    out->Value[1] = block.Line2Value;
    for (int j = 0; j < 2; ++j) {
        // The controller's count is clamped before any indexing, so a bad count cannot read past
        // the block. For a 64-point line the loop takes indices 0, 5, ..., 60, which is 13 points
        // and exactly what Count may hold.
        const int cnt = std::clamp(counts[j], 0, kZoneBlockPoints);
        for (int i = 0; i < cnt && out->Count[j] < kZoneShownPoints; i += 5) {
            out->Point[j][out->Count[j]][0] = lines[j][i].X;
            out->Point[j][out->Count[j]][1] = lines[j][i].Y;
            ++out->Count[j];
        }
    }
    return true;
}
