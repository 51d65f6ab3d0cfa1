// A fresh program folder for a benchmark: the executable's folder points at
// it and its "FolderSetting.gin" makes it the data folder; removed at the end.
#pragma once

#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ndbench {

struct Folder {
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nd_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        dir = tmpl;
        SetExeDirOverride(dir.string());
        std::ofstream(dir / "FolderSetting.gin") << "[DataSave]\nFolder=" << dir.string() << "\n";
    }
    ~Folder() {
        SetExeDirOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path dir;
};

} // namespace ndbench
