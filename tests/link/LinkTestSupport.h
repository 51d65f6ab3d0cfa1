// Helpers of the link tests: a private temp folder, a free UDP port on
// loopback and settings files written by the test itself.
#pragma once

#include "tests/support/LoopbackLink.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace linktest {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "linkwire-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

using ndtest::FreeUdpPort;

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
