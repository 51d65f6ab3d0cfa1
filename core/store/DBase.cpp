// The store: settings files, data folder, collection switches and the lists
// of the newest results and waves.
#include "core/store/DBase.h"
#include "core/services/Language.h"

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

// The global store pointer; it is null until some code assigns it an instance.
TDBase* DBase = nullptr;

namespace {

// This is the fallback for any value format in the settings file that IsValueFormat refuses.
const char* const kDefaultValueFormat = "%1.2f";

// Reads the running executable's path from the /proc/self/exe link and keeps its name without
// extension, so "/opt/app/foo.bin" gives "foo" and the main settings file "foo.gin". An unreadable
// link or an empty stem gives "Nutdesk".
std::string ExeStem() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string stem = ec ? std::string("Nutdesk") : exe.stem().string();
    return stem.empty() ? std::string("Nutdesk") : stem;
}

// Writes the whole file through a temporary file in the same folder, then
// renames it over the original, so a failed write leaves the old file intact.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + ".tmp";
    // O_TRUNC empties any ".tmp" left over from an earlier failed write before the new bytes go
    // in.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop resumes at the first unwritten byte. A
    // return of 0 counts as failure so the loop cannot spin forever.
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so the renamed file is never one whose
    // contents were not yet stored.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // The descriptor is closed on every path, and a close error also fails the write.
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0)
        ok = false;
    // On any failure the temporary file is removed and the original stays untouched.
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

} // namespace

std::string TDBase::MainSettingsFile() {
    return ExeDir() + ExeStem() + ".gin";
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
    // Mode 0 loads. Receive was zeroed first, although the load replaces the whole table in any
    // case.
    LoadSaveSettings(0);
    LoadSaveFolderSetting(DataFolder, 0);
    LoadSaveReceiveSetting(&Receive, 0);
    // The newest-results and wave lists are cleared after loading, so each run starts with empty
    // lists.
    std::memset(Results, 0, sizeof Results);
    std::memset(Waves, 0, sizeof Waves);
    // The file-kind lookup (DBaseMaintenance) keeps no tables: it answers
    // from the data folder in force on every call, so nothing is built here.
    SetDateSeparator('/');
    // FileDateFormat becomes the short date format with each '/' turned into '-'. For example,
    // "yyyy/MM/dd" gives "yyyy-MM-dd", which can be part of a file name.
    SetDateFormat(ShortDateFormat());
    ListSeparator = std::string(1, ::ListSeparator());
}

TDBase::~TDBase() {
    // Saving runs in the reverse order of loading: the collection table, then the data folder,
    // then the main settings.
    LoadSaveReceiveSetting(&Receive, 1);
    LoadSaveFolderSetting(DataFolder, 1);
    LoadSaveSettings(1);
    ReadRecord({}, 7, 0);
}

void TDBase::SetDateFormat(const std::string& shortDate) {
    DateFormat = shortDate;
    FileDateFormat.clear();
    for (char c : DateFormat)
        FileDateFormat += c == '/' ? '-' : c;
}

// Mode 0 reads, mode 1 writes, and any other mode does nothing. UserLevel is read here but never
// written back, so a change to it lasts only for the run.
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
        // Missing keys take their defaults from kMaintDefaults; for example, SpecifiedDays becomes
        // 100 and TotalFileSize 10000.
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
        // The default folder is the executable's folder without its trailing slash plus "/Data",
        // so "/opt/app/" gives "/opt/app/Data". Both modes return true.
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
            // Only a read of the full structure size counts. A missing file or a shorter file
            // leaves the table all zero rather than partly filled.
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
        ReceiveSaveFailed = !WriteFileAtomically(file, table, sizeof(ReceiveSetting));
        // A lost collection table must not go unnoticed: say so while the
        // message table is there (at exit it is already gone).
        if (ReceiveSaveFailed && Msge)
            Msge->ShowWarningMessage(9);
        // The return is false only when the atomic write failed.
        return !ReceiveSaveFailed;
    }
    return true;
}

void TDBase::InsertResult(const ResultRecord& record) {
    // Index 0 holds the newest result. Moving slots 0..98 up one drops slot 99, the oldest.
    // memmove is needed because the source and destination ranges overlap.
    std::memmove(&Results[1], &Results[0], sizeof(ResultRecord) * (kResultSlots - 1));
    std::memcpy(&Results[0], &record, sizeof record);
}

void TDBase::InsertWave(const WaveRecord& wave) {
    int spindle = wave.Result.Spindle;
    // Spindles are numbered 1..32 and map to rows 0..31. A wave whose spindle is outside that
    // range is dropped without any notice.
    if (spindle < 1 || spindle > kSpindles)
        return;
    WaveRecord* row = Waves[spindle - 1];
    // Within the spindle's row, the 30 newest waves are kept with the newest at index 0, in the
    // same way as the results.
    std::memmove(&row[1], &row[0], sizeof(WaveRecord) * (kWaveSlots - 1));
    std::memcpy(&row[0], &wave, sizeof wave);
}

std::string TDBase::FolderWithSlash() const {
    std::string f = DataFolder;
    // The result always ends in '/'; an empty DataFolder gives just "/".
    if (f.empty() || f.back() != '/')
        f += '/';
    return f;
}

std::string TDBase::DayText(const BcdDateTime& dt) const {
    ClockParts parts;
    // A date that does not decode gives an empty text, which callers can check for.
    if (!DecodeBcdDateTime(dt, parts))
        return {};
    return FormatDateParts(FileDateFormat, parts, FileDateFormat);
}
