// Zone lines from reference waves, and the conversions between the editor's
// zone, the controller's zone block and the zone file.
#pragma once

#include "core/access/ControllerRecords.h"
#include "core/model/ReferenceWaveSet.h"
#include "core/model/WaveUtil.h"
#include "programs/ZoneRecords.h"

#include <memory>
#include <string>

// The loads of the reference waves at one stroke.
struct ZoneEnvelope {
    bool Found = false;      // false: no reference waves at all
    float Lowest = kNoLoad;  // kNoLoad: no wave reaches the stroke
    float Highest = kNoLoad; // kNoLoad: no wave reaches the stroke
    float Average = 0.0f;    // sum of the loads found / number of waves
};

// The reference waves in use, held within the set's slots.
int ReferenceWaveCount(const ReferenceWaveSet& waves);

// The lowest, highest and average load of the reference waves at `stroke`:
// a wave gives the load where it first rises through the stroke, or falls
// back through it; a wave that starts rising beyond it gives none.
ZoneEnvelope LookupEnvelope(const ReferenceWaveSet& waves, float stroke);

// Both zone lines from the reference waves: op.Dots points evenly spread over
// the stroke range, the upper line op.UpperMargin above the highest load and
// the lower line op.LowerMargin below the lowest. Both lines end before the
// first dot that no wave reaches. False (out untouched) for dots outside
// 2..13, an empty or reversed range, a zero margin or no reference waves.
bool BuildZoneLines(const ZoneOperation& op, const ReferenceWaveSet& waves, ZoneLines* out);

// A controller zone (as read) as the editor's lines: every fifth point of
// each line, (stroke, load) turned into (load, stroke); the range start and
// end come from the lines' values and the dots from the upper line. False
// (nothing written) when either line is empty.
bool ZoneLinesFromBlock(const ZoneBlock& block, ZoneLines* lines, ZoneOperation* op);

// The controller zone of smoothed lines (at most 64 points a line).
ZoneBlock ZoneBlockFromLines(const ZoneLines& smoothed, const ZoneOperation& op);

// The contents of a zone file.
struct ZoneFile {
    ZoneLines Lines{};
    ReferenceWaveSet Waves{};
    bool HasTrailer = false;
    alignas(4) ZoneFileTrailer Trailer{};
};

// Reads and checks a zone file: every block whole, a trailer (when the file
// has the size of one) marked 100 with 2..13 dots, line counts of 0..13, at
// most ten reference waves of at most 1000 samples each. The wave file
// names are cut to their field. Null when the file is not such a file.
std::unique_ptr<ZoneFile> ReadZoneFile(const std::string& path);

// The operation settings after opening the file: dots, margins and range
// from its trailer; without one the dots are the upper line's count (5 for
// an empty line), the range runs from its first to its last dot and both
// margins become the average load of the reference waves at the range start
// (kept when there are none). Scale mode and manual scale stay.
ZoneOperation OperationFromFile(const ZoneFile& file, const ZoneOperation& current);

// Writes the three blocks of a zone file, replacing the file whole.
bool WriteZoneFile(const std::string& path, const ZoneLines& lines, const ReferenceWaveSet& waves,
                   const ZoneOperation& op);
