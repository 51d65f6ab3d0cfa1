/*
 * Finds the executable's folder and the files shipped beside it. ExeDir prefers a test override
 * kept under a mutex, then the /proc/self/exe link, then the current directory. It always ends the
 * result with '/', so callers append names directly.
 */
#include "platform/Paths.h"
#include "platform/Files.h"

#include <filesystem>
#include <mutex>

namespace {
std::mutex g_pathsLock;
std::string g_override;
} // namespace

std::string ExeDir() {
    {
        std::lock_guard lock(g_pathsLock);
        if (!g_override.empty())
            return g_override;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory stands in for the folder.
    std::string dir = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
    // "/opt/app/bin" becomes "/opt/app/bin/".
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string ExePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string name = ec ? std::string() : exe.filename().string();
    return ExeDir() + (name.empty() ? std::string("Nutdesk") : name);
}

void SetExeDirOverride(const std::string& dir) {
    std::lock_guard lock(g_pathsLock);
    g_override = dir;
    // The override gets the same trailing '/' that ExeDir promises.
    if (!g_override.empty() && g_override.back() != '/')
        g_override += '/';
}

std::string ShippedFile(std::string_view name) {
    const std::string dir = ExeDir();
    std::string found = FindFileNoCase(dir, name);
    // If no file matches in any case, the normalized plain path is returned, so the caller's error
    // names the expected file.
    return found.empty() ? dir + NormalizePath(name) : found;
}
