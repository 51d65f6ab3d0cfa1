// The store's construction and its three settings files: the main settings
// file, "FolderSetting.gin" and "ReceiveSetting.gdt".
#include "core/services/Language.h"
#include "core/store/DBase.h"

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <cstdio>
#include <cstring>

TDBase* DBase = nullptr;

namespace {

const char* const kDefaultValueFormat = "%1.2f";

} // namespace

std::string TDBase::MainSettingsFile() {
    return ChangeFileExt(ExePath(), ".gin");
}
std::string TDBase::FolderSettingFile() {
    return ExeDir() + "FolderSetting." + "gin";
}
std::string TDBase::ReceiveSettingFile() {
    return ExeDir() + "ReceiveSetting." + "gdt";
}

TDBase::TDBase() {
    ReaderHandle = -1;
    std::memset(&Receive, 0, sizeof Receive);
    ScaleTable[0] = 1;
    ScaleTable[1] = 10;
    ScaleTable[2] = 100;
    ScaleTable[3] = 1000;
    LoadSaveSettings(0);
    LoadSaveFolderSetting(DataFolder, 0);
    LoadSaveReceiveSetting(&Receive, 0);
    std::memset(Results, 0, sizeof Results);
    std::memset(Waves, 0, sizeof Waves);
    // The file-kind lookup (DBaseMaintenance) keeps no tables: it answers
    // from the data folder in force on every call, so nothing is built here.
    SetDateSeparator('/');
    SetDateFormat(ShortDateFormat());
    ListSeparator = std::string(1, ::ListSeparator());
}

TDBase::~TDBase() {
    LoadSaveReceiveSetting(&Receive, 1);
    LoadSaveFolderSetting(DataFolder, 1);
    LoadSaveSettings(1);
    ReadRecord({}, 7, 0);
}

void TDBase::LoadSaveSettings(int mode) {
    const std::string file = MainSettingsFile();
    static const char* const kMaintKeys[8] = {"AtStart",
                                              "RegularTime",
                                              "Flg1",
                                              "Flg2",
                                              "SpecifiedDays",
                                              "TotalFileSize",
                                              "OptimizationStarting",
                                              "OptimizationFileType"};
    static const int kMaintDefaults[8] = {0, 0, 0, 0, 100, 10000, 0, 1};
    static const char* const kFormKeys[5] = {"SpeedFormat", "LoadFormat", "StrokeFormat",
                                             "TimeFormat", "LoadrateFormat"};
    std::string* forms[5] = {&SpeedFormat, &LoadFormat, &StrokeFormat, &TimeFormat,
                             &LoadrateFormat};
    static const char* const kCsvKeys[2] = {"Numerical", "Wave"};

    if (mode == 0) {
        TargetHDX = GetPrivateProfileInt("System", "TargetHDX", 0, file);
        StartLevel = GetPrivateProfileInt("System", "UserLevel", 0, file);
        UserLevel = StartLevel;
        for (int& m : Maintenance)
            m = 0;
        for (int i = 0; i < 8; ++i)
            Maintenance[i] =
                GetPrivateProfileInt("Maintenance", kMaintKeys[i], kMaintDefaults[i], file);
        for (int i = 0; i < 5; ++i) {
            std::string f =
                GetPrivateProfileString("Forms", kFormKeys[i], kDefaultValueFormat, file);
            *forms[i] = IsValueFormat(f) ? f : kDefaultValueFormat;
        }
        for (int i = 0; i < 2; ++i)
            CsvSave[i] = GetPrivateProfileInt("CSV save", kCsvKeys[i], 0, file);
    } else if (mode == 1) {
        WritePrivateProfileString("System", "TargetHDX", std::to_string(TargetHDX), file);
        for (int i = 0; i < 8; ++i)
            WritePrivateProfileString("Maintenance", kMaintKeys[i], std::to_string(Maintenance[i]),
                                      file);
        for (int i = 0; i < 5; ++i)
            WritePrivateProfileString("Forms", kFormKeys[i], *forms[i], file);
        for (int i = 0; i < 2; ++i)
            WritePrivateProfileString("CSV save", kCsvKeys[i], std::to_string(CsvSave[i]), file);
    }
}

bool TDBase::LoadSaveFolderSetting(std::string& folder, int mode) {
    const std::string file = FolderSettingFile();
    if (mode == 0) {
        std::string def = ExeDir();
        if (!def.empty() && def.back() == '/')
            def.pop_back();
        def += "/Data";
        folder = GetPrivateProfileString("DataSave", "Folder", def, file);
    } else if (mode == 1) {
        WritePrivateProfileString("DataSave", "Folder", folder, file);
    }
    return true;
}

bool TDBase::LoadSaveReceiveSetting(ReceiveSetting* table, int mode) {
    const std::string file = ReceiveSettingFile();
    if (mode == 0) {
        ReceiveSetting loaded{};
        bool ok = false;
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            ok = std::fread(&loaded, 1, sizeof loaded, f) == sizeof loaded;
            std::fclose(f);
        }
        if (!ok)
            std::memset(&loaded, 0, sizeof loaded);
        std::memcpy(table, &loaded, sizeof loaded);
        return true;
    }
    if (mode == 1) {
        // The table stays in memory as it is, so the next save (at the
        // latest when the store is deleted) tries again.
        ReceiveSaveFailed = !WriteFileAtomic(file, table, sizeof(ReceiveSetting));
        // A lost collection table must not go unnoticed: say so while the
        // message table is there (at exit it is already gone).
        if (ReceiveSaveFailed && Msge)
            Msge->ShowWarningMessage(9);
        return !ReceiveSaveFailed;
    }
    return true;
}
