// A private folder beside a fake executable, a settings set that points the
// link at the emulator on loopback, the store and the controller access
// object.
#pragma once

#include "core/store/DBase.h"
#include "core/access/WinComms.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mainwin {

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test's own folder as the executable's folder, with the link settings
// written first (loopback only).
class ExeFolder {
public:
    ExeFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nd_mainwin_XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "Data");
        SetExeDirOverride(dir_.string());
        port_ = ndtest::FreeUdpPort();
        const std::string ini = TDBase::MainSettingsFile();
        for (const auto& [k, v] : ndtest::LoopbackLinkKeys(port_, 1))
            WritePrivateProfileString("Communication", k, v, ini);
        WritePrivateProfileString("DataSave", "Folder", (dir_ / "Data").string(),
                                  TDBase::FolderSettingFile());
    }
    ~ExeFolder() {
        SetExeDirOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ExeFolder(const ExeFolder&) = delete;
    ExeFolder& operator=(const ExeFolder&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path Data() const { return dir_ / "Data"; }
    int Port() const { return port_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path dir_;
    int port_ = 0;
};

} // namespace mainwin
