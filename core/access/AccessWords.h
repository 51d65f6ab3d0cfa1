// Small helpers the accessors share: controller words as the program's
// numbers, device addresses built from an area letter and a number, and
// texts that travel two characters a word with the first in the high byte.
#pragma once

#include "core/access/WinComms.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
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

// A signed 32-bit value as two words, high word first.
inline void PutInt32(short w[2], int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    w[0] = S16(static_cast<int>(v >> 16));
    w[1] = S16(static_cast<int>(v & 0xFFFF));
}

// "R000100" for area 'R' and 100.
inline std::string DeviceAddress(char area, int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%6.6d", area, address);
    return text;
}

// Text (up to 2 x count bytes, at most 64, NUL-ended when shorter) into
// words: padded with `pad` after its end, two characters a word, first in
// the high byte.
inline void TextToWords(const char* text, short* w, int count, char pad) {
    char bytes[64] = {};
    const int n = count * 2 <= static_cast<int>(sizeof bytes) ? count * 2 : 64;
    int i = 0;
    for (; i < n && text[i] != '\0'; ++i)
        bytes[i] = text[i];
    for (; i < n; ++i)
        bytes[i] = pad;
    std::memcpy(w, bytes, static_cast<size_t>(n));
    TWinComms::SwapWordBytes(w, n);
}

// Words into text (2 x count bytes, first character of a word in its high
// byte); trailing spaces become NUL when `trim` is set.
inline void WordsToText(const short* w, char* text, int count, bool trim) {
    std::memcpy(text, w, 2 * static_cast<size_t>(count));
    TWinComms::SwapWordBytes(text, 2 * count);
    if (trim)
        for (int i = 2 * count - 1; i >= 0 && text[i] == ' '; --i)
            text[i] = '\0';
}

} // namespace ctlword
