// Small helpers the accessors share: controller words as the program's
// numbers and device addresses built from an area letter and a number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ctlword {

inline uint16_t U16(short w) {
    return static_cast<uint16_t>(w);
}

// The low 16 bits of a value as a controller word.
inline short S16(int v) {
    return static_cast<short>(static_cast<uint16_t>(v & 0xFFFF));
}

// Two words, high word first, as a signed 32-bit value.
inline int32_t Int32Of(const short w[2]) {
    return static_cast<int32_t>(static_cast<uint32_t>(U16(w[0])) << 16 | U16(w[1]));
}

// "R000100" for area 'R' and 100.
inline std::string DeviceAddress(char area, int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%6.6d", area, address);
    return text;
}

} // namespace ctlword
