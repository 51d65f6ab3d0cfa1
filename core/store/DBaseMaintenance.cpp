/*
 * Works out where each kind of collected file lives and deletes wave data by age and by total
 * size. It then trims the memo list of that kind. A kind is one bit of an unsigned mask:
 * FileKindIndex turns the bit into an index into kFileKinds, and FileKindText builds paths from
 * that entry's folder and extension and the folders passed in. RunFileMaintenance takes the
 * store's eight maintenance integers and its data folder and runs RunWaveFileDeletion. Only when a
 * pair was deleted does it prune the list of kind 1 through FileManage and PruneMemoList.
 */
#include "core/store/DBaseMaintenance.h"

#include "core/store/DBase.h"
#include "core/store/DBaseTextFiles.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FileKind {
    const char* name;
    const char* folder; // nullptr: the data folder
    const char* extension;
};

// The position in this table gives the kind bit: entry i answers bit 1 << i. "Program" is bit 8,
// and the first entry ("ggi") is bit 1, the kind RunFileMaintenance prunes. Entries with a null
// folder live in the data folder; the others live in a named folder under the executable folder.
constexpr std::array<FileKind, kFileKindCount> kFileKinds = {{
    {"Wave (Multi)", nullptr, "ggi"},
    {"Wave (Single)", nullptr, "ggs"},
    {"Numerical", nullptr, "gnd"},
    {"Program", "Program", "gpg"},
    {"Backup", "Backup", "gbk"},
    {"Zone", "ZoneTable", "ggz"},
    {"Judge Table", "JudgeTable", "gjt"},
    {"Program Table", "ProgramTable", "dpt"},
    {"Tool", "Tool", "gtl"},
    {"Tool Proofreading(VA Rov.)", "Tool", "gtm"},
    {"Tool Proofreading(HDX)", "Tool", "gti"},
}};

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kBytesPerMegabyte = 1000000;

// Converts the file clock to the system clock so the write time can be compared with the `now`
// passed in. On a failed lookup ec stays set and the returned epoch is discarded by the caller.
std::chrono::system_clock::time_point FileTime(const fs::path& path, std::error_code& ec) {
    fs::file_time_type t = fs::last_write_time(path, ec);
    if (ec)
        return {};
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(t));
}

// True when `now` is strictly later than `written` plus `days` days. Worked
// in whole seconds plus a remainder so that no day count can overflow.
bool OlderThanDays(std::chrono::system_clock::time_point written,
                   std::chrono::system_clock::time_point now, std::int64_t days) {
    using namespace std::chrono;
    if (now <= written)
        return false;
    // Example with days = 1: an age of 86400.5 s truncates to 86400 whole seconds, which equals
    // the limit, so the sub-second remainder decides and the file counts as older. An age of
    // exactly 86400 s does not.
    const auto age = now - written;
    const std::int64_t ageSeconds = duration_cast<seconds>(age).count();
    const std::int64_t limitSeconds = days * kSecondsPerDay;
    if (ageSeconds != limitSeconds)
        return ageSeconds > limitSeconds;
    return age > duration_cast<system_clock::duration>(seconds(ageSeconds));
}

// The ".ggd" data file and its ".ggi" companion go together. replace_extension changes base in
// place, and each removal error is ignored, so one missing half does not keep the other.
void DeleteWavePair(const fs::path& dataFile) {
    std::error_code ec;
    fs::path base = dataFile;
    fs::remove(base.replace_extension(".ggd"), ec);
    fs::remove(base.replace_extension(".ggi"), ec);
}

struct WaveDataFile {
    fs::path path;
    std::uintmax_t size = 0;
    std::chrono::system_clock::time_point written;
};

// The wave data files "*.ggd" of the folder in the order the directory search
// returns them. Unreadable entries are left out.
std::vector<WaveDataFile> FindWaveDataFiles(const std::string& folder) {
    std::vector<WaveDataFile> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return files;
    for (const fs::directory_entry& entry : it) {
        std::error_code fe;
        if (!entry.is_regular_file(fe) || fe)
            continue;
        if (entry.path().extension() != ".ggd")
            continue;
        // Size and write time are read up front. An entry whose lookup fails is skipped and does
        // not stop the scan.
        WaveDataFile f;
        f.path = entry.path();
        f.size = entry.file_size(fe);
        if (fe)
            continue;
        f.written = FileTime(f.path, fe);
        if (fe)
            continue;
        files.push_back(std::move(f));
    }
    return files;
}

} // namespace

// Only a value with exactly one of the low eleven bits set matches; 0, 3 or 1 << 11 give -1.
int FileKindIndex(unsigned kindBit) {
    for (int i = 0; i < kFileKindCount; ++i)
        if (kindBit == (1u << i))
            return i;
    return -1;
}

std::string FileKindDisplayName(unsigned kindBit) {
    int i = FileKindIndex(kindBit);
    return i < 0 ? std::string() : kFileKinds[static_cast<std::size_t>(i)].name;
}

std::string WithTrailingSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

std::string FileKindText(int mode, unsigned kindBit, const std::string& dataFolder,
                         const std::string& exeDir) {
    int i = FileKindIndex(kindBit);
    if (i < 0)
        return {};
    const FileKind& kind = kFileKinds[static_cast<std::size_t>(i)];
    std::string folder =
        kind.folder ? WithTrailingSlash(exeDir) + kind.folder + '/' : WithTrailingSlash(dataFolder);
    switch (mode) {
    case 1:
        return folder;
    case 2:
        return kind.extension;
    case 3:
        return folder + "*." + kind.extension;
    default:
        return {};
    }
}

std::string MemoListPath(unsigned kindBit, const std::string& exeDir) {
    // The data folder is passed empty because mode 2 returns only the extension.
    return WithTrailingSlash(exeDir) + "FileManage/" + FileKindText(2, kindBit, {}, exeDir) +
           ".gls";
}

bool PruneMemoList(const std::string& listPath) {
    std::vector<std::string> lines;
    if (!LoadTextLines(listPath, lines))
        return false;
    const std::size_t before = lines.size();
    // Walks backwards so that erasing a line does not shift lines still to be checked. A line
    // stays only when its first field names an existing regular file and its second field is not
    // empty.
    for (std::size_t i = lines.size(); i > 0; --i) {
        std::vector<std::string> fields = SplitCommaText(lines[i - 1]);
        const std::string path = fields.size() > 0 ? fields[0] : std::string();
        const std::string memo = fields.size() > 1 ? fields[1] : std::string();
        std::error_code ec;
        bool exists = !path.empty() && fs::is_regular_file(fs::path(path), ec) && !ec;
        if (!exists || memo.empty())
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
    // An unreadable list also answers false, and nothing removed means the file is not rewritten.
    if (lines.size() == before)
        return false;
    SaveTextLinesAtomic(listPath, lines);
    return true;
}

bool RunWaveFileDeletion(const int32_t settings[8], const std::string& dataFolder,
                         std::chrono::system_clock::time_point now) {
    // Without a data folder there is nothing of ours to look at; never fall
    // back to the root folder.
    if (dataFolder.empty())
        return false;
    const std::string folder = WithTrailingSlash(dataFolder);
    bool deleted = false;

    // A stored 0 (or less) would make every file "too old" or the folder
    // "too large": such a limit switches its pass off.
    const std::int64_t days = settings[kMaintSpecifiedDays];
    if (settings[kMaintFlg1] != 0 && days >= 1) {
        for (const WaveDataFile& f : FindWaveDataFiles(folder)) {
            if (OlderThanDays(f.written, now, days)) {
                DeleteWavePair(f.path);
                deleted = true;
            }
        }
    }

    const std::int64_t limitMegabytes = settings[kMaintTotalFileSize];
    if (settings[kMaintFlg2] != 0 && limitMegabytes >= 1) {
        // Lists the folder again so that pairs removed by the age pass no longer count toward the
        // total.
        std::vector<WaveDataFile> files = FindWaveDataFiles(folder);
        std::uint64_t total = 0;
        const WaveDataFile* oldest = nullptr;
        for (const WaveDataFile& f : files) {
            total += f.size;
            // Whole seconds, as the directory listing compares them; on equal
            // times the file found first stays the oldest.
            if (!oldest || std::chrono::floor<std::chrono::seconds>(f.written) <
                               std::chrono::floor<std::chrono::seconds>(oldest->written))
                oldest = &f;
        }
        // Megabytes are decimal and rounded down: 10,999,999 bytes count as 10, which does not
        // exceed a limit of 10. At most one pair, the oldest, goes per run, and only while two or
        // more ".ggd" files exist, so the last file is never deleted by this pass.
        const std::uint64_t megabytes = total / kBytesPerMegabyte;
        if (files.size() >= 2 && megabytes > static_cast<std::uint64_t>(limitMegabytes)) {
            DeleteWavePair(oldest->path);
            deleted = true;
        }
    }
    return deleted;
}

// ---- The store's members and the maintenance run ----

void TDBase::GetFileKindText(int mode, unsigned kind, std::string& text) const {
    text = FileKindText(mode, kind, DataFolder, ExeDir());
}

void TDBase::FileManage(unsigned kind) {
    // A kind from the settings that names no list touches no file.
    if (FileKindIndex(kind) < 0)
        return;
    PruneMemoList(MemoListPath(kind, ExeDir()));
}

void RunFileMaintenance(TDBase* store) {
    if (!store)
        return;
    // Kind 1 is the "Wave (Multi)" memo list, whose lines may name the pairs just deleted.
    if (RunWaveFileDeletion(store->Maintenance, store->DataFolder,
                            std::chrono::system_clock::now()))
        store->FileManage(1);
}
