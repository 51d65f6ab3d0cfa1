// A data folder that refuses every write while a ReadOnlyFolder lives: it and
// its files are read-only, and where permissions do not stop this process
// (root) a plain file stands in its place, which nothing can be written into
// either. A program this process starts meets the same refusal.
#pragma once

#include <filesystem>
#include <fstream>
#include <utility>

namespace ndtest {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        SetWritable(false);
        if (!WritesPass())
            return;
        SetWritable(true);
        aside_ = folder_.string() + ".aside";
        std::filesystem::rename(folder_, aside_);
        std::ofstream(folder_) << "x";
    }
    ~ReadOnlyFolder() {
        if (aside_.empty()) {
            SetWritable(true);
            return;
        }
        std::filesystem::remove(folder_);
        std::filesystem::rename(aside_, folder_);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    void SetWritable(bool on) {
        namespace fs = std::filesystem;
        const auto mode = on ? fs::perm_options::add : fs::perm_options::remove;
        const auto write =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const auto& e : fs::directory_iterator(folder_))
            fs::permissions(e.path(), write, mode);
        fs::permissions(folder_, write, mode);
    }
    bool WritesPass() const {
        const std::filesystem::path probe = folder_ / "probe";
        if (!std::ofstream(probe))
            return false;
        std::filesystem::remove(probe);
        return true;
    }
    std::filesystem::path folder_;
    std::filesystem::path aside_;
};

} // namespace ndtest
