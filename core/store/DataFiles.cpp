// The collected data files: day result files (".gnd"), wave data and index
// files (".ggd", ".ggi"), their CSV copies and the readers the viewers use.
#include "core/store/DBase.h"
#include "core/access/WaveChannels.h"

#include "platform/Profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull; // positions are 32-bit

// A file descriptor that is closed on every path; Close reports the outcome.
class FileHandle {
public:
    FileHandle(const std::string& path, int flags) {
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    }
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    bool Close() {
        if (fd_ < 0)
            return false;
        int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_ = -1;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads up to size bytes; the count actually read, or -1 on an error.
ssize_t ReadUpTo(int fd, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

std::string ChangeExtension(const std::string& name, const char* ext) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return name.substr(0, dot) + ext;
    return name + ext;
}

bool AppendText(const std::string& path, const std::string& text) {
    FileHandle f(path, O_WRONLY | O_CREAT | O_APPEND);
    if (!f.IsOpen())
        return false;
    bool ok = WriteAll(f.Fd(), text.data(), text.size());
    return f.Close() && ok;
}

} // namespace

std::string TDBase::CsvHeaderLine(const std::string& sep) {
    static const char* const kNames[] = {
        "Spindle",    "Program",   "Index",    "Date",       "P.Load",   "P.Stroke",
        "P.Loadrate", "F.Load",    "F.Stroke", "F.Loadrate", "B.Load",   "Cycle_time",
        "Judge",      "JudgeCode", "R1.Speed", "R1.Stroke",  "R1.Load",  "R1.Loadrate",
        "R1.PIO",     "LastStep",  "UserHome", "SysHome",    "Z.NGLoad", "Z.NGStroke",
        "R2.Stroke",  "R2.Load",   "R1.Timer", "WorkPos",    "ZeroValue"};
    static_assert(sizeof kNames / sizeof kNames[0] == 29);
    std::string line;
    for (size_t i = 0; i < 29; ++i) {
        if (i)
            line += sep;
        line += kNames[i];
    }
    return line + "\r\n";
}

bool TDBase::WriteDataBlock(const std::string& path, const void* data, uint32_t size,
                            uint32_t index) {
    FileHandle f(path, O_WRONLY | O_CREAT);
    if (!f.IsOpen())
        return false;
    off_t pos;
    if (index == kAppend) {
        pos = ::lseek(f.Fd(), 0, SEEK_END);
    } else {
        uint64_t at = uint64_t{index} * size;
        if (at > kMaxFileSize) {
            f.Close();
            return false;
        }
        pos = ::lseek(f.Fd(), static_cast<off_t>(at), SEEK_SET);
    }
    // A file may not grow past the 32-bit positions of its index entries.
    bool ok = pos >= 0 && static_cast<uint64_t>(pos) + size <= kMaxFileSize &&
              WriteAll(f.Fd(), data, size);
    return f.Close() && ok;
}

bool TDBase::ReadRecordAt(const std::string& path, void* buffer, uint32_t size, uint32_t index) {
    FileHandle f(path, O_RDONLY);
    if (!f.IsOpen())
        return false;
    uint64_t at = uint64_t{index} * size;
    bool ok = ::lseek(f.Fd(), static_cast<off_t>(at), SEEK_SET) >= 0 &&
              ReadUpTo(f.Fd(), buffer, size) == static_cast<ssize_t>(size);
    return f.Close() && ok;
}

uint32_t TDBase::DataFileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize)
        return static_cast<uint32_t>(kMaxFileSize);
    return static_cast<uint32_t>(st.st_size);
}

bool TDBase::AddResult(const ResultRecord& record) {
    std::string folder = FolderWithSlash();
    InsertResult(record);
    std::string day = DayText(record.DateTime);
    if (day.empty())
        return false; // no day to file it under
    std::string path = folder + day + ".gnd";
    if (CsvSave[0])
        AppendResultCsv({}, record);
    return WriteDataBlock(path, &record, sizeof record, kAppend);
}

bool TDBase::SaveWave(const std::string& name, const WaveRecord& wave, int mode) {
    const uint32_t n = wave.Count;
    if (n > kWaveSamples)
        return false; // a channel holds at most 1000 samples
    const bool collection = name.empty();
    std::string dataPath;
    std::string indexPath;
    if (collection) {
        InsertWave(wave);
        std::string day = DayText(wave.Result.DateTime);
        if (day.empty())
            return false;
        dataPath = FolderWithSlash() + day + ".ggd";
        indexPath = ChangeExtension(dataPath, ".ggi");
        WritePrivateProfileString("UpdatingFile", "Name", day, MainSettingsFile());
    } else {
        indexPath = ChangeExtension(name, ".ggi");
        dataPath = ChangeExtension(name, ".ggd");
    }

    // Mode 1 is two channels; every other mode is filed as four (mode 2).
    mode = mode == 1 ? 1 : 2;
    const int channels = mode == 1 ? 2 : 4;
    const uint32_t length = kWaveHeaderBytes + 4 * n * channels;
    uint32_t offset = 0;
    {
        FileHandle f(dataPath, O_WRONLY | O_CREAT);
        if (!f.IsOpen())
            return false;
        off_t end = ::lseek(f.Fd(), 0, SEEK_END);
        if (end < 0 || static_cast<uint64_t>(end) + length > kMaxFileSize)
            return false;
        offset = static_cast<uint32_t>(end);
        bool ok = WriteAll(f.Fd(), &wave, kWaveHeaderBytes);
        for (int c = 0; ok && c < channels; ++c)
            ok = WriteAll(f.Fd(), wave.Channel[c], 4 * n);
        if (!f.Close() || !ok) {
            // Leave the data file as it was, so no stray bytes precede the
            // next wave's offset.
            if (::truncate(dataPath.c_str(), static_cast<off_t>(offset)) != 0) {
                // Nothing more to do: the entry is not written either way.
            }
            return false;
        }
    }

    WaveIndexRecord entry{};
    std::memcpy(&entry.Result, &wave.Result, sizeof entry.Result);
    entry.Count = n;
    entry.Offset = offset;
    entry.Length = length;
    entry.Mode = static_cast<uint32_t>(mode);

    if (collection && CsvSave[1])
        SaveWaveCsv(wave);
    return WriteDataBlock(indexPath, &entry, sizeof entry, kAppend);
}

bool TDBase::ReadWave(const std::string& name, WaveRecord* out, uint32_t entryIndex) {
    WaveIndexRecord entry{};
    if (!ReadRecordAt(ChangeExtension(name, ".ggi"), &entry, sizeof entry, entryIndex))
        return false;
    FileHandle f(ChangeExtension(name, ".ggd"), O_RDONLY);
    if (!f.IsOpen())
        return false;
    std::memset(out, 0, sizeof *out);
    struct stat st {};
    const uint32_t n = entry.Count;
    const int channels = entry.Mode == 1 ? 2 : 4;
    // An entry that claims more samples than a channel holds, or a wave that
    // lies beyond the data file, is refused.
    if (n > kWaveSamples || ::fstat(f.Fd(), &st) != 0 ||
        uint64_t{entry.Offset} + kWaveHeaderBytes + uint64_t{4} * n * channels >
            static_cast<uint64_t>(st.st_size))
        return false;
    if (::lseek(f.Fd(), static_cast<off_t>(entry.Offset), SEEK_SET) < 0)
        return false;
    bool ok = ReadUpTo(f.Fd(), out, kWaveHeaderBytes) == kWaveHeaderBytes;
    for (int c = 0; ok && c < channels; ++c)
        ok = ReadUpTo(f.Fd(), out->Channel[c], 4 * n) == static_cast<ssize_t>(4 * n);
    // The header's own count may disagree with its entry; keep it in range.
    if (out->Count > kWaveSamples)
        out->Count = static_cast<uint16_t>(n);
    return f.Close() && ok;
}

bool TDBase::FindWaveForResult(const std::string& name, WaveRecord* out, const void* key) {
    const std::string indexPath = ChangeExtension(name, ".ggi");
    ReadRecord(indexPath, 0, sizeof(WaveIndexRecord));
    bool found = false;
    uint32_t i = 0;
    int op = 1;
    while (void* p = ReadRecord({}, op, 0)) {
        op = 4;
        const auto* entry = static_cast<const uint8_t*>(p);
        const auto* k = static_cast<const uint8_t*>(key);
        if (std::memcmp(entry, k, 4) == 0 && std::memcmp(entry + 4, k + 4, 6) == 0) {
            found = ReadWave(name, out, i);
            break;
        }
        ++i;
    }
    ReadRecord({}, 7, 0);
    return found;
}

void* TDBase::ReadRecord(const std::string& path, int operation, int argument) {
    auto readOne = [this]() -> void* {
        ssize_t n = ReadUpTo(ReaderHandle, ReaderBuffer.get(), static_cast<size_t>(ReaderSize));
        if (n != ReaderSize)
            return nullptr;
        ++ReaderCount;
        return ReaderBuffer.get();
    };
    auto seek = [this](off_t pos, int whence) { return ::lseek(ReaderHandle, pos, whence) >= 0; };
    switch (operation) {
    case 0:
        if (ReaderHandle >= 0 || argument <= 0 || argument > (1 << 24))
            return nullptr;
        ReaderHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (ReaderHandle < 0)
            return nullptr;
        ReaderBuffer = std::make_unique<uint8_t[]>(static_cast<size_t>(argument));
        ReaderSize = argument;
        ReaderCount = 0;
        return nullptr;
    case 7:
        if (ReaderHandle >= 0)
            ::close(ReaderHandle);
        ReaderHandle = -1;
        ReaderBuffer.reset();
        ReaderSize = 0;
        return nullptr;
    default:
        break;
    }
    if (ReaderHandle < 0 || !ReaderBuffer)
        return nullptr;
    switch (operation) {
    case 1:
        return seek(0, SEEK_SET) ? readOne() : nullptr;
    case 2:
        return seek(-static_cast<off_t>(ReaderSize), SEEK_END) ? readOne() : nullptr;
    case 3:
        return seek(-2 * static_cast<off_t>(ReaderSize), SEEK_CUR) ? readOne() : nullptr;
    case 4:
        return readOne();
    case 5:
        if (ReaderCount == 0)
            return seek(-static_cast<off_t>(ReaderSize), SEEK_END) ? readOne() : nullptr;
        return seek(-2 * static_cast<off_t>(ReaderSize), SEEK_CUR) ? readOne() : nullptr;
    case 6:
        if (argument < 0)
            return nullptr;
        return seek(static_cast<off_t>(argument) * ReaderSize, SEEK_SET) ? readOne() : nullptr;
    default:
        return nullptr;
    }
}

bool TDBase::AppendRecordsOfFile(const std::string& destination, const std::string& source,
                                 uint32_t size) {
    if (size == 0 || size > (1u << 24))
        return false;
    FileHandle dst(destination, O_RDWR | O_CREAT);
    if (!dst.IsOpen())
        return false;
    off_t end = ::lseek(dst.Fd(), 0, SEEK_END);
    if (end < 0)
        return false;
    uint64_t total = static_cast<uint64_t>(end);
    ReadRecord(source, 0, static_cast<int>(size));
    bool ok = true;
    int op = 1;
    while (void* p = ReadRecord({}, op, 0)) {
        op = 4;
        if (total + size > kMaxFileSize || !WriteAll(dst.Fd(), p, size)) {
            ok = false;
            break;
        }
        total += size;
    }
    ReadRecord({}, 7, 0);
    return dst.Close() && ok;
}

void TDBase::AppendResultCsv(const std::string& name, ResultRecord record) {
    std::string path = name;
    if (path.empty()) {
        std::string day = DayText(record.DateTime);
        if (day.empty())
            return;
        path = FolderWithSlash() + "NUM_" + day + ".csv";
    }
    std::string text;
    if (DataFileSize(path) == 0)
        text = CsvHeaderLine(ListSeparator);
    std::string line;
    FormatResult(&record, line, kCsvMaskLow, kCsvMaskHigh);
    text += line;
    text += "\r\n";
    AppendText(path, text);
}

bool TDBase::SaveWaveCsv(WaveRecord wave) {
    std::string day = DayText(wave.Result.DateTime);
    if (day.empty())
        return false;
    std::string dayFolder = FolderWithSlash() + day;
    std::error_code ec;
    if (!std::filesystem::is_directory(dayFolder, ec) &&
        !std::filesystem::create_directory(dayFolder, ec))
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "/WAV_%s_%02d_%05d.csv", day.c_str(), wave.Result.Spindle,
                  wave.Result.Index);
    std::string path = dayFolder + name;

    const std::string& sep = ListSeparator;
    std::string names[2];
    LookupWaveChannelName((wave.Channels >> 8) & 0xFF, &names[0]);
    LookupWaveChannelName(wave.Channels & 0xFF, &names[1]);
    std::string text =
        "Time" + sep + "Load" + sep + "Stroke" + sep + names[0] + sep + names[1] + "\r\n";
    const int n = wave.SampleCount();
    char buf[64];
    for (int i = 0; i < n; ++i) {
        text += std::to_string(i * static_cast<int>(wave.Interval));
        text += sep;
        text += ValueText(LoadFormat, wave.Channel[0][i]);
        text += sep;
        text += ValueText(StrokeFormat, wave.Channel[1][i]);
        std::snprintf(buf, sizeof buf, "%1.3f", static_cast<double>(wave.Channel[2][i]));
        text += sep;
        text += buf;
        std::snprintf(buf, sizeof buf, "%1.3f", static_cast<double>(wave.Channel[3][i]));
        text += sep;
        text += buf;
        text += "\r\n";
    }
    AppendResultCsv(path, wave.Result);
    AppendText(path, text);
    return true;
}
