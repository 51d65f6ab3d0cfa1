// The store's construction and its three settings files: the main settings
// file, "FolderSetting.gin" and "ReceiveSetting.gdt".
#include "core/services/Language.h"
#include "core/store/DBase.h"

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

TDBase* DBase = nullptr;

namespace {

const char* const kDefaultValueFormat = "%1.2f";

} // namespace

void TDBase::Warn(int message, const std::string& file) {
    const FileWarning warning{message, file};
    if (ShowWarning)
        ShowWarning(message, file);
    else if (Msge)
        Msge->ShowFileWarning(message, file);
    else if (std::find(PendingWarnings.begin(), PendingWarnings.end(), warning) ==
             PendingWarnings.end())
        PendingWarnings.push_back(warning);
}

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
    SaveSettings();
    ReadRecord({}, 7, 0);
}

void TDBase::SaveSettings() {
    // A collection table that was refused at load stays as the user has it.
    if (!keepReceiveFile_)
        LoadSaveReceiveSetting(&Receive, 1);
    LoadSaveFolderSetting(DataFolder, 1);
    LoadSaveSettings(1);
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
        // A value that is not a whole number ("12abc") gives the default.
        const TIniFile ini(file);
        TargetHDX = ini.ReadInteger("System", "TargetHDX", 0);
        StartLevel = ini.ReadInteger("System", "UserLevel", 0);
        UserLevel = StartLevel;
        for (int& m : Maintenance)
            m = 0;
        for (int i = 0; i < 8; ++i)
            Maintenance[i] = ini.ReadInteger("Maintenance", kMaintKeys[i], kMaintDefaults[i]);
        for (int i = 0; i < 5; ++i) {
            std::string f = ini.ReadString("Forms", kFormKeys[i], kDefaultValueFormat);
            const bool valid = IsValueFormat(f);
            *forms[i] = valid ? f : kDefaultValueFormat;
            refusedFormats_[i] = valid ? std::string() : f;
        }
        for (int i = 0; i < 2; ++i)
            CsvSave[i] = ini.ReadInteger("CSV save", kCsvKeys[i], 0);
    } else if (mode == 1) {
        WritePrivateProfileString("System", "TargetHDX", std::to_string(TargetHDX), file);
        for (int i = 0; i < 8; ++i)
            WritePrivateProfileString("Maintenance", kMaintKeys[i], std::to_string(Maintenance[i]),
                                      file);
        // A format that was refused keeps the user's text in the file, unless
        // a valid one was set since.
        for (int i = 0; i < 5; ++i) {
            const bool keep = !refusedFormats_[i].empty() && *forms[i] == kDefaultValueFormat;
            WritePrivateProfileString("Forms", kFormKeys[i], keep ? refusedFormats_[i] : *forms[i],
                                      file);
        }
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
        std::memset(table, 0, sizeof *table);
        const std::int64_t size = FileSize(file);
        if (size < 0)
            return true; // no table yet: nothing is collected
        ReceiveSetting loaded{};
        if (size != static_cast<std::int64_t>(sizeof loaded) ||
            !ReadFileAt(file, 0, &loaded, sizeof loaded)) {
            // Not a collection table: nothing is collected from it, and the
            // file stays as it is unless the table is saved on purpose.
            keepReceiveFile_ = true;
            Warn(9, file);
            return true;
        }
        // Values outside their ranges take the default (0, off).
        bool outside = false;
        for (CollectionEntry& e : loaded.Entry) {
            int32_t* fields[5] = {&e.NumReceive, &e.NumFilter, &e.WaveReceive, &e.WaveFilter,
                                  &e.AnyCollection};
            static const int32_t kMax[5] = {1, 2, 2, 2, 3};
            for (int k = 0; k < 5; ++k) {
                if (*fields[k] < 0 || *fields[k] > kMax[k]) {
                    *fields[k] = 0;
                    outside = true;
                }
            }
        }
        if (outside) {
            keepReceiveFile_ = true;
            Warn(9, file);
        }
        std::memcpy(table, &loaded, sizeof loaded);
        return true;
    }
    if (mode == 1) {
        // The table stays in memory as it is, so the next save (at the
        // latest when the store is deleted) tries again.
        keepReceiveFile_ = false; // saved on purpose: the table in memory counts now
        ReceiveSaveFailed = !WriteFileAtomic(file, table, sizeof(ReceiveSetting));
        // A lost collection table must not go unnoticed: say so while the
        // message table is there (at exit it is already gone).
        if (ReceiveSaveFailed && Msge)
            Warn(9, file);
        return !ReceiveSaveFailed;
    }
    return true;
}
