// What /proc tells of the processes a test started: those that carry a mark
// in their environment, whichever session or group they moved to.
#pragma once

#include "tests/support/Waiting.h"

#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

namespace ndtest {

// The file's bytes; empty when it cannot be read, as a process's file under
// /proc when the process ends while it is read.
inline std::string ReadProcFile(const std::filesystem::path& p) {
    try {
        return ReadWholeFile(p);
    } catch (const std::exception&) {
        return {};
    }
}

// The processes (pid -> name) whose environment holds `mark`, zombies left
// out.
inline std::map<pid_t, std::string> ProcessesMarked(const std::string& mark) {
    std::map<pid_t, std::string> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (dirent* e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        const std::filesystem::path dir = std::filesystem::path("/proc") / e->d_name;
        const std::string env = '\0' + ReadProcFile(dir / "environ");
        if (env.find('\0' + mark + '\0') == std::string::npos)
            continue;
        const std::string stat = ReadProcFile(dir / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z')
            continue;
        std::string name = ReadProcFile(dir / "comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        found[pid] = name;
    }
    ::closedir(proc);
    return found;
}

// Process `pid`'s state letter ('\0' when it has gone).
inline char StateLetterOf(pid_t pid) {
    const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// Field `n` after the name of process `pid`'s stat line (0: its state, 1: its
// parent, 2: its process group), as a number; 0 when it has gone.
inline pid_t StatNumberOf(pid_t pid, int n) {
    const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    const char* field = stat.c_str() + close + 2;
    for (int i = 0; i < n; ++i) {
        field = std::strchr(field, ' ');
        if (!field)
            return 0;
        ++field;
    }
    return static_cast<pid_t>(std::strtol(field, nullptr, 10));
}

inline pid_t ParentOf(pid_t pid) {
    return StatNumberOf(pid, 1);
}

inline pid_t GroupOf(pid_t pid) {
    return StatNumberOf(pid, 2);
}

} // namespace ndtest
