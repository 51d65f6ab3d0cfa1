// Collected-file maintenance: the table of file kinds, the automatic deletion
// of old wave files by age and by total size, and the pruning of the memo
// lists in "FileManage". The store (TDBase) forwards to these; they take the
// folders and settings they need as arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class TDBase;

inline constexpr int kFileKindCount = 11;

// Indexes into the store's eight maintenance integers.
enum MaintenanceSetting {
    kMaintAtStart = 0,
    kMaintRegularTime = 1,
    kMaintFlg1 = 2,
    kMaintFlg2 = 3,
    kMaintSpecifiedDays = 4,
    kMaintTotalFileSize = 5,
    kMaintOptimizationStarting = 6,
    kMaintOptimizationFileType = 7,
};

// The index of a kind bit (1 << index), or -1 when `kindBit` is not exactly
// one of the eleven bits.
int FileKindIndex(unsigned kindBit);
// The file manager's name of a kind ("Wave (Multi)" ...); empty for a bad bit.
std::string FileKindDisplayName(unsigned kindBit);

// A folder text with a trailing '/' added when it has none (empty stays empty).
std::string WithTrailingSlash(const std::string& folder);

// Mode 1: the kind's folder (ends with '/'); mode 2: its extension without
// the dot; mode 3: folder + "*." + extension. Empty for a bad kind bit or
// mode. The data folder is the one passed in, so the answer always follows
// the data folder in force.
std::string FileKindText(int mode, unsigned kindBit, const std::string& dataFolder,
                         const std::string& exeDir);

// "FileManage/<extension>.gls" in `exeDir`.
std::string MemoListPath(unsigned kindBit, const std::string& exeDir);

// Removes the lines of a memo list whose file no longer exists or whose memo
// is empty. The file is rewritten (through a temporary file) only when a line
// went. Answers true when the list changed.
bool PruneMemoList(const std::string& listPath);

// The automatic deletion over the "*.ggd" files of `dataFolder` with the
// store's eight maintenance integers. The age pass runs when "Flg1" is on and
// "SpecifiedDays" >= 1; the size pass when "Flg2" is on and "TotalFileSize"
// >= 1. Answers true when a wave pair was deleted. Silent; a file that cannot
// be deleted stays.
bool RunWaveFileDeletion(const int32_t settings[8], const std::string& dataFolder,
                         std::chrono::system_clock::time_point now);

// The whole maintenance run on the store: the deletion passes and, when a
// pair went, the pruning of the "Wave (Multi)" memo list.
void RunFileMaintenance(TDBase* store);
