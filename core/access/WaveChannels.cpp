/*
 * Parses the channel list into entries that pack the scale selector above the 16-bit channel code.
 * Lookups by code go through the list that ActiveWaveChannels points to.
 */
#include "core/access/WaveChannels.h"

#include "platform/Convert.h"

#include <fstream>

const WaveChannelList* ActiveWaveChannels = nullptr;

void WaveChannelList::AddLine(std::string_view line) {
    // A trailing CR from a CRLF file is dropped before the length check.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() < 10 || line[0] == ';')
        return;
    auto items = SplitCommaText(line);
    auto item = [&](size_t k) { return k < items.size() ? items[k] : std::string(); };
    // A line whose scale selector is not a number 0..3, or that names no
    // channel, is no channel.
    int code = StrToIntDef(item(1), -1);
    const auto scale = TryStrToInt(item(2));
    if (code < 0 || code > 0xFFFF || !scale || *scale < 0 || *scale > 3 || Trim(item(3)).empty())
        return;
    // Example: scale 2 and code 261 pack to 2 x 65536 + 261 = 131333.
    entries_.push_back(
        {item(3), static_cast<uint32_t>(*scale) * 65536u + static_cast<uint32_t>(code)});
}

void WaveChannelList::LoadFromFile(const std::string& path) {
    entries_.clear();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line))
        AddLine(line);
}

bool WaveChannelList::Find(int code, int* scale, std::string* name) const {
    for (const auto& e : entries_) {
        // Only the low 16 bits are compared, so among duplicate codes the first entry wins, and a
        // code outside 0..65535 never matches.
        if (static_cast<int>(e.Value & 0xFFFF) == code) {
            if (scale)
                *scale = static_cast<int>(e.Value >> 16);
            if (name)
                *name = e.Name;
            return true;
        }
    }
    return false;
}

bool LookupWaveChannelName(int code, std::string* name) {
    return ActiveWaveChannels && ActiveWaveChannels->Find(code, nullptr, name);
}
