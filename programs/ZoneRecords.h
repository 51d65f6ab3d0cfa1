// The zone editor's records: its operation settings (a view of the zone
// display settings of the wave model) and the zone file (".ggz").
#pragma once

#include "core/model/ReferenceWaveSet.h"
#include "core/model/WaveUtil.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The ten settings of the zone editor, bytes 48..87 of ZoneSetting.
struct ZoneOperation {
    int32_t ScaleMode; // 0 "Auto", 1 "Data", 2 "Manual"
    float Manual[4];   // load minimum, load maximum, stroke minimum, stroke maximum
    float LowerMargin; // kN
    float UpperMargin; // kN
    float RangeStart;  // mm
    float RangeEnd;    // mm
    int32_t Dots;      // 2..13
};
static_assert(sizeof(ZoneOperation) == 40);
static_assert(offsetof(ZoneOperation, Manual) == 4);
static_assert(offsetof(ZoneOperation, LowerMargin) == 20);
static_assert(offsetof(ZoneOperation, UpperMargin) == 24);
static_assert(offsetof(ZoneOperation, RangeStart) == 28);
static_assert(offsetof(ZoneOperation, RangeEnd) == 32);
static_assert(offsetof(ZoneOperation, Dots) == 36);

// The same bytes in the settings block.
static_assert(offsetof(ZoneSetting, ScaleMode) == 48);
static_assert(offsetof(ZoneSetting, Manual) == 48 + offsetof(ZoneOperation, Manual));
static_assert(offsetof(ZoneSetting, Margin) == 48 + offsetof(ZoneOperation, LowerMargin));
static_assert(offsetof(ZoneSetting, StrokeLine) == 48 + offsetof(ZoneOperation, RangeStart));
static_assert(offsetof(ZoneSetting, ZonePoints) == 48 + offsetof(ZoneOperation, Dots));
static_assert(sizeof(ZoneSetting) == 48 + sizeof(ZoneOperation));

// The last 48 bytes of a zone file.
struct ZoneFileTrailer {
    int32_t Mark; // kZoneFileMark
    int32_t ScaleMode;
    int32_t Dots;
    int32_t Zero;
    float LowerMargin;
    float UpperMargin;
    float RangeStart;
    float RangeEnd;
    float Manual[4]; // load minimum, load maximum, stroke minimum, stroke maximum
};
static_assert(sizeof(ZoneFileTrailer) == 48);
static_assert(offsetof(ZoneFileTrailer, LowerMargin) == 16);
static_assert(offsetof(ZoneFileTrailer, RangeStart) == 24);
static_assert(offsetof(ZoneFileTrailer, Manual) == 32);

#pragma pack(pop)

inline constexpr int32_t kZoneFileMark = 100;
inline constexpr int kZoneMinDots = 2;
inline constexpr int kZoneMaxDots = 13; // 13 dots smooth to 61 of a block's 64 points
inline constexpr std::size_t kZoneFileWavesAt = sizeof(ZoneLines);
inline constexpr std::size_t kZoneFileTrailerAt = kZoneFileWavesAt + sizeof(ReferenceWaveSet);
inline constexpr std::size_t kZoneFileBytes = kZoneFileTrailerAt + sizeof(ZoneFileTrailer);
static_assert(kZoneFileWavesAt == 1224);
static_assert(kZoneFileTrailerAt == 167348);
static_assert(kZoneFileBytes == 167396);

// The editor's operation record inside the model's zone settings: the two
// describe the same bytes (pinned above) and the record is reached only
// through this view while an editor works on it.
inline ZoneOperation& OperationOf(ZoneSetting& setting) {
    return *reinterpret_cast<ZoneOperation*>(reinterpret_cast<unsigned char*>(&setting) +
                                             offsetof(ZoneSetting, ScaleMode));
}
