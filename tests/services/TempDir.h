// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ServicesTempDir {
public:
    ServicesTempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ndsvc.XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        path_ = tmpl + "/";
    }
    ~ServicesTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ServicesTempDir(const ServicesTempDir&) = delete;
    ServicesTempDir& operator=(const ServicesTempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }
    // Writes `text` as it is (no line-end conversion) and answers the path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
        return path_ + name;
    }

private:
    std::string path_;
};
