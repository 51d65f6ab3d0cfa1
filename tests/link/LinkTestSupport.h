// Helpers of the link tests: a private temp folder, a free UDP port on
// loopback and settings files written by the test itself.
#pragma once

#include "tests/support/LoopbackLink.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace linktest {

using ::TempDir;

using ndtest::FreeUdpPort;
using ndtest::HoldUdpPort;

// Writes a settings file with the section "Communication" holding keys.
inline void WriteSettings(const std::string& file, const std::map<std::string, std::string>& keys) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "[Communication]\r\n";
    for (const auto& [k, v] : keys)
        out << k << "=" << v << "\r\n";
}

inline std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace linktest
