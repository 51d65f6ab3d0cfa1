// Records of controller memory that the accessors move as whole blocks:
// programs, tables, zones and settings blocks; tools, backups, alarms and the
// servo amplifier. Every record is an exact byte image (little-endian) of the
// words the controller holds; sizes and offsets are pinned below each record.
#pragma once

#include <cstddef>
#include <cstdint>

// --- Programs, tables, zones and settings blocks ---------------------------



// --- Tools, motors, backups, alarms and the servo amplifier ----------------



