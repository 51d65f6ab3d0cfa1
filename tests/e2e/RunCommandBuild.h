// What a build of the run command's targets (the ND_BUILD_TARGETS that
// scripts/run.sh hands to scripts/setup.sh) puts in the runtime folder, read
// from the build's own Ninja graph: tests copy exactly that, as a new user's
// build would hold it.
#pragma once

#include "tests/support/Shell.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ndtest {

// The text between `open` and the next `close` at or after `from`; `from`
// moves past it. Empty (and `from` at the end) when there is none.
inline std::string Between(const std::string& text, const std::string& open,
                           const std::string& close, size_t& from) {
    const size_t begin = text.find(open, from);
    const size_t end = begin == std::string::npos ? begin : text.find(close, begin + open.size());
    if (end == std::string::npos) {
        from = text.size();
        return {};
    }
    from = end + close.size();
    return text.substr(begin + open.size(), end - begin - open.size());
}

// The targets scripts/run.sh of the source folder builds.
inline std::vector<std::string> RunCommandTargets(const std::filesystem::path& source) {
    std::ifstream in(source / "scripts/run.sh", std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    size_t at = 0;
    std::istringstream words(Between(script, "ND_BUILD_TARGETS=\"", "\"", at));
    std::vector<std::string> targets;
    for (std::string t; words >> t;)
        targets.push_back(t);
    return targets;
}

// The files a build of exactly `targets` makes in `runtime` (paths relative
// to it): the nodes of the graph of the build in `build` for those targets
// that lie there. `ninja` is the build's Ninja.
inline std::set<std::string> RuntimeFilesOf(const std::vector<std::string>& targets,
                                            const std::string& ninja,
                                            const std::filesystem::path& build,
                                            const std::filesystem::path& runtime) {
    namespace fs = std::filesystem;
    std::string cmd = "'" + ninja + "' -C '" + build.string() + "' -t graph";
    for (const std::string& t : targets)
        cmd += " '" + t + "'";
    const std::string graph = Shell(cmd);
    const fs::path folder = runtime.lexically_normal();
    std::set<std::string> files;
    for (size_t at = 0; at < graph.size();) {
        fs::path p = Between(graph, "[label=\"", "\"", at);
        if (p.empty())
            continue;
        if (p.is_relative())
            p = build / p;
        const fs::path rel = p.lexically_normal().lexically_relative(folder);
        if (!rel.empty() && *rel.begin() != ".." && fs::is_regular_file(p))
            files.insert(rel.string());
    }
    return files;
}

} // namespace ndtest
