// The zone editor's reference waves: up to ten collected waves, each with the
// wave index file it came from and its record number there. The same bytes
// are part of the zone file.
#pragma once

#include "core/access/Records.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct ReferenceWaveSlot {
    WaveRecord Wave; // as read from the wave files
    char Path[256];  // full path of the ".ggi" file, zero-terminated
    uint32_t Record; // record number in that file, 0 for the first
};
static_assert(sizeof(ReferenceWaveSlot) == 16612);
static_assert(offsetof(ReferenceWaveSlot, Wave) == 0);
static_assert(offsetof(ReferenceWaveSlot, Path) == 16352);
static_assert(offsetof(ReferenceWaveSlot, Record) == 16608);

struct ReferenceWaveSet {
    static constexpr uint32_t kSlots = 10;
    ReferenceWaveSlot Slot[kSlots];
    uint32_t Count; // slots in use, 0..10
};
static_assert(sizeof(ReferenceWaveSet) == 166124);
static_assert(offsetof(ReferenceWaveSet, Slot) == 0);
static_assert(offsetof(ReferenceWaveSet, Slot[1]) == 16612);
static_assert(offsetof(ReferenceWaveSet, Slot[9].Path) == 16352 + 16612 * 9);
static_assert(offsetof(ReferenceWaveSet, Slot[9].Record) == 16608 + 16612 * 9);
static_assert(offsetof(ReferenceWaveSet, Count) == 166120);

#pragma pack(pop)
