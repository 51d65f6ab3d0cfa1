// Device model of the controller's settings side that answers by itself:
//   fieldbus handshake: a 1 written to C000114 reads back as 1 until the
//   n-th read (default 3; never when set below 1), which finds 0; the actual
//   addresses at C000800, C000802 and C000804 are plain memory;
//   communication test: while C000483 holds a start value (1..20) every
//   frame the spindle answers counts C000484 (32 bits, high word first) up;
//   a stop value (21 and above) or 0 stops it; writes to C000484 set it;
//   rotary switches C000018: word 1 holds ID switch 1 (bits 4..7) and ID
//   switch 2 (bits 0..3), by default the tens and units of the spindle
//   number; word 0 the SW1 bits (0).
// Every other settings word of the controller is plain memory.
#pragma once

#include "tests/emulator/Emulator.h"

#include <array>
#include <vector>

namespace emu {

inline constexpr uint32_t kFieldbusHandshake = 114; // C000114
inline constexpr uint32_t kCommTestControl = 483;   // C000483
inline constexpr uint32_t kCommTestCounter = 484;   // C000484..C000485
inline constexpr uint32_t kRotarySwitches = 18;     // C000018..C000019

class SettingsModel {
public:
    explicit SettingsModel(Emulator& e);
    ~SettingsModel();
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    // Reads of C000114 until it clears after a 1 was written; below 1: never.
    void SetFieldbusReads(int reads);

private:
    void CountFrame(Memory& m, const Access& a);

    Emulator& e_;
    int fieldbusReads_ = 3;
    std::array<int, kSpindles + 1> handshakeReads_{};
    std::vector<int> hooks_;
};

} // namespace emu
