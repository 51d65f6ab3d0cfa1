// The list of extra wave channels ("WaveSelect.gls" beside the executable):
// per line a number, the channel code, the scale selector (0 = 16.16 fixed
// point, 1..3 = the store's scale values) and the channel's name.
#pragma once

#include "platform/Strings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WaveChannel {
    std::string Name;
    uint32_t Value; // scale selector x 65536 + channel code
};

class WaveChannelList {
public:
    // Replaces the list with the lines of the file; a missing file leaves it
    // empty. Lines that begin with ';', are shorter than 10 characters, or
    // whose code is not 0..65535 or scale selector not 0..3 are skipped.
    void LoadFromFile(const std::string& path);
    void AddLine(std::string_view line);
    bool Find(int code, int* scale, std::string* name) const;
    const std::vector<WaveChannel>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::vector<WaveChannel> entries_;
};

// Comma texts are split by SplitCommaText of platform/Strings.h.

// The channel list of the running program (set by the controller access
// object); lookups answer false while there is none.
extern const WaveChannelList* ActiveWaveChannels;
bool LookupWaveChannelName(int code, std::string* name);
