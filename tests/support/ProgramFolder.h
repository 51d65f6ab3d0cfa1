// The program's folder for a test: a fresh temporary folder as the
// executable's folder, holding a "Data" folder that the folder setting names
// and the link settings pointed at the emulator on loopback (written before
// anything reads them), and the program's shared objects (TAppServices), which
// the test starts as far as it needs them. Everything goes at the end: the
// shared objects first, then the folder.
#pragma once

#include "core/shell/AppServices.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>

namespace ndtest {

// The receive time-out of a link whose every answer the test counts on (it
// loses none on purpose): a machine that is loaded or swapping can hold the
// emulator's thread back for more than a second. Only an answer that never
// comes costs it in full.
inline constexpr int kAnsweringLinkTimeoutMs = 10000;

class ProgramFolder {
public:
    using Shared = TAppServices::Shared;

    // `retryCount` and `readTimeoutMs` as in LoopbackLinkKeys.
    explicit ProgramFolder(int retryCount = 1, int readTimeoutMs = kLoopbackTimeoutMs) {
        std::filesystem::create_directories(Data());
        SetExeDirOverride(dir_.Dir());
        port_ = FreeUdpPort();
        for (const auto& [k, v] : LoopbackLinkKeys(port_, retryCount, readTimeoutMs))
            WritePrivateProfileString("Communication", k, v, TDBase::MainSettingsFile());
        WritePrivateProfileString("DataSave", "Folder", Data().string(),
                                  TDBase::FolderSettingFile());
    }
    ~ProgramFolder() {
        services_.Stop();
        SetExeDirOverride("");
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Creates the shared objects up to `upTo` (the main window starts them
    // itself) and answers the store.
    TDBase& Start(Shared upTo = Shared::Utils) {
        services_.Start(upTo);
        return *DBase;
    }
    TAppServices& Services() { return services_; }

    // The folder (no trailing '/').
    std::filesystem::path Dir() const { return std::filesystem::path(dir_.Dir()).parent_path(); }
    // The folder as a TempDir (its name with a trailing '/').
    const TempDir& Temp() const { return dir_; }
    std::filesystem::path Data() const { return dir_.Path("Data"); }
    std::filesystem::path Path(const std::string& name) const { return dir_.Path(name); }
    int Port() const { return port_; }
    std::string Write(const std::string& name, const std::string& text) const {
        return dir_.Write(name, text);
    }
    std::string Read(const std::string& name) const { return dir_.Read(name); }

private:
    TempDir dir_;
    int port_ = 0;
    TAppServices services_;
};

} // namespace ndtest
