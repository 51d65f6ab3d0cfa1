// The collected data files: day result files (".gnd"), wave data and index
// files (".ggd", ".ggi"), their CSV copies and the readers the viewers use.
#include "core/access/WaveChannels.h"
#include "core/store/DBase.h"

#include "core/access/ControllerDate.h"
#include "platform/Files.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The same limit caps growth in WriteDataBlock, SaveWave and AppendRecordsOfFile, where any write
// that would end past it is refused, and DataFileSize clamps larger sizes down to it.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull; // positions are 32-bit

// Appends the text whole or not at all: a file the append created is
// removed again when the text did not go in.
bool AppendWhole(const std::string& path, std::string_view text) {
    const TAppendUndo undo({path});
    if (AppendBytes(path, text))
        return true;
    undo.Restore();
    return false;
}

} // namespace

// The list is kept newest first: every entry moves down one slot, the entry in the last of
// kResultSlots slots is dropped, and the new record lands in slot 0. memmove is needed because
// source and destination overlap.
void TDBase::InsertResult(const ResultRecord& record) {
    std::memmove(&Results[1], &Results[0], sizeof(ResultRecord) * (kResultSlots - 1));
    std::memcpy(&Results[0], &record, sizeof record);
}

// Each spindle owns one row of kWaveSlots waves, newest first, shifted like the result list. A
// spindle number outside 1..kSpindles is dropped silently rather than written outside the table.
void TDBase::InsertWave(const WaveRecord& wave) {
    int spindle = wave.Result.Spindle;
    if (spindle < 1 || spindle > kSpindles)
        return;
    WaveRecord* row = Waves[spindle - 1];
    std::memmove(&row[1], &row[0], sizeof(WaveRecord) * (kWaveSlots - 1));
    std::memcpy(&row[0], &wave, sizeof wave);
}

// An empty DataFolder yields "/" alone, so paths built on it start at the root; "D:/data" becomes
// "D:/data/", and "D:/data/" is returned as it is.
std::string TDBase::FolderWithSlash() const {
    std::string f = DataFolder;
    if (f.empty() || f.back() != '/')
        f += '/';
    return f;
}

// An empty string means the controller's BCD date did not decode; CollectionDay relies on that to
// fall back to the PC clock.
std::string TDBase::DayText(const BcdDateTime& dt) const {
    TDateTime value = 0;
    if (!DecodeBcdDateTime(dt, value))
        return {};
    return FormatDateTime(FileDateFormat, value, FileDateFormat);
}

// The column count is clamped to 0..29. For example, columns 3 with sep ";" gives
// "Spindle;Program;Index\r\n", while 0 or a negative count gives a bare "\r\n".
std::string TDBase::CsvHeaderLine(const std::string& sep, int columns) {
    static const char* const kNames[] = {
        "Spindle",    "Program",   "Index",    "Date",       "P.Load",   "P.Stroke",
        "P.Loadrate", "F.Load",    "F.Stroke", "F.Loadrate", "B.Load",   "Cycle_time",
        "Judge",      "JudgeCode", "R1.Speed", "R1.Stroke",  "R1.Load",  "R1.Loadrate",
        "R1.PIO",     "LastStep",  "UserHome", "SysHome",    "Z.NGLoad", "Z.NGStroke",
        "R2.Stroke",  "R2.Load",   "R1.Timer", "WorkPos",    "ZeroValue"};
    static_assert(sizeof kNames / sizeof kNames[0] == 29);
    std::string line;
    const size_t count = static_cast<size_t>(std::clamp(columns, 0, 29));
    for (size_t i = 0; i < count; ++i) {
        if (i)
            line += sep;
        line += kNames[i];
    }
    return line + "\r\n";
}

// With kAppend the position is the file's end. Otherwise it is index*size, worked out in 64 bits
// and refused above the 32-bit limit before any seek; for example, size 100 and index 3 write at
// byte 300. Only a failed append is truncated: a failed overwrite at an index is left as it
// stands. A write that succeeded still reports false if closing fails.
bool TDBase::WriteDataBlock(const std::string& path, const void* data, uint32_t size,
                            uint32_t index) {
    TFileHandle f(path, FileMode::ReadWriteCreate);
    if (!f.IsOpen())
        return false;
    const std::int64_t pos = index == kAppend
                                 ? FileSeek(f.Handle(), 0, 2)
                                 : (uint64_t{index} * size > kMaxFileSize
                                        ? -1
                                        : FileSeek(f.Handle(), int64_t{index} * size, 0));
    // A file may not grow past the 32-bit positions of its index entries.
    bool ok = pos >= 0 && static_cast<uint64_t>(pos) + size <= kMaxFileSize &&
              FileWrite(f.Handle(), data, size);
    // A short append is cut back off, so the next record starts where it should.
    if (!ok && pos >= 0 && index == kAppend)
        FileTruncate(f.Handle(), pos);
    return f.Close() && ok;
}

// The offset is index*size in 64 bits, so a large index cannot wrap; record 3 of size 100 is read
// from byte 300.
bool TDBase::ReadRecordAt(const std::string& path, void* buffer, uint32_t size, uint32_t index) {
    return ReadFileAt(path, uint64_t{index} * size, buffer, size);
}

// A missing or unreadable file counts as 0 bytes, which ResultCsvLines takes to mean a header is
// still needed; sizes above the 32-bit limit are clamped to it.
uint32_t TDBase::DataFileSize(const std::string& path) {
    const std::int64_t size = FileSize(path);
    if (size < 0)
        return 0;
    return static_cast<uint64_t>(size) > kMaxFileSize ? static_cast<uint32_t>(kMaxFileSize)
                                                      : static_cast<uint32_t>(size);
}

// FiledUnderPcDate is only ever set here, never cleared; AddResult and SaveWave reset it before
// filing.
std::string TDBase::CollectionDay(const BcdDateTime& dt) {
    std::string day = DayText(dt);
    if (!day.empty())
        return day;
    // A controller whose clock was never set: the record is filed under the
    // day it was collected on rather than not at all.
    FiledUnderPcDate = true;
    return FormatDateTime(FileDateFormat, Now(), FileDateFormat);
}

// The bytes past boundary are appended to path + ".partial", then the file is cut back to
// boundary. Nothing moves, and the result is true, when the file is missing, holds nothing past
// boundary, or holds more than largest bytes past it. For example, size 250, boundary 200 and
// largest 100 move 50 bytes. If the read or the append fails, the file is not truncated.
bool TDBase::MoveTailAside(const std::string& path, uint64_t boundary, uint64_t largest) {
    const std::int64_t size = FileSize(path);
    if (size < 0 || static_cast<uint64_t>(size) <= boundary ||
        static_cast<uint64_t>(size) - boundary > largest)
        return true;
    std::vector<uint8_t> tail(static_cast<size_t>(static_cast<uint64_t>(size) - boundary));
    if (!ReadFileAt(path, boundary, tail.data(), tail.size()) ||
        !AppendBytes(path + ".partial", tail.data(), tail.size()))
        return false;
    TFileHandle f(path, FileMode::ReadWriteCreate);
    const bool ok = f.IsOpen() && FileTruncate(f.Handle(), static_cast<std::int64_t>(boundary));
    return f.Close() && ok;
}

// The boundary is the last whole record. For recordSize 64 and size 200 it is 192, and the 8
// trailing bytes go aside. The remainder is always below recordSize, so MoveTailAside never
// refuses it for size. The path is noted only when bytes were actually moved.
bool TDBase::AlignForAppend(const std::string& path, uint32_t recordSize) {
    const std::int64_t size = FileSize(path);
    if (size <= 0 || size % recordSize == 0)
        return true;
    if (!MoveTailAside(path, static_cast<uint64_t>(size) - size % recordSize, recordSize))
        return false;
    NoteMovedTail(path);
    return true;
}

// The index is aligned first so that its last entry is whole before it is read. If that entry
// cannot be read, the data file is left untouched and alignment still counts as done.
bool TDBase::AlignWaveFiles(const std::string& dataPath, const std::string& indexPath) {
    if (!AlignForAppend(indexPath, sizeof(WaveIndexRecord)))
        return false;
    // The data file ends where its last index entry says (at 0 without
    // entries); more bytes than one wave beyond that are left alone.
    uint64_t boundary = 0;
    const std::int64_t entries = FileSize(indexPath);
    if (entries >= static_cast<std::int64_t>(sizeof(WaveIndexRecord))) {
        WaveIndexRecord last{};
        if (!ReadFileAt(indexPath, static_cast<uint64_t>(entries) - sizeof last, &last,
                        sizeof last))
            return true;
        boundary = uint64_t{last.Offset} + last.Length;
    }
    const std::int64_t size = FileSize(dataPath);
    if (size <= 0 || static_cast<uint64_t>(size) <= boundary)
        return true;
    if (static_cast<uint64_t>(size) - boundary > sizeof(WaveRecord))
        return true;
    if (!MoveTailAside(dataPath, boundary, sizeof(WaveRecord)))
        return false;
    NoteMovedTail(dataPath);
    return true;
}

// Paths are joined by newlines so that ReportMovedTail can raise them all in one warning.
void TDBase::NoteMovedTail(const std::string& path) {
    if (!tailMoved_.empty())
        tailMoved_ += '\n';
    tailMoved_ += path;
}

// Each caller reports right after aligning, so the warning is raised even when the write that
// follows fails. The list is emptied either way.
void TDBase::ReportMovedTail() {
    if (!tailMoved_.empty())
        Warn(9, tailMoved_);
    tailMoved_.clear();
}

// The order matters here. The day is chosen first, which may set FiledUnderPcDate, then the day
// file is aligned and written, then the memory list is updated, and the CSV copy comes last. A
// failed CSV copy only sets CsvCopyFailed; the call still succeeds because the record is already
// filed.
bool TDBase::AddResult(const ResultRecord& record) {
    FiledUnderPcDate = false;
    CsvCopyFailed = false;
    const std::string path = FolderWithSlash() + CollectionDay(record.DateTime) + ".gnd";
    const bool aligned = AlignForAppend(path, sizeof record);
    ReportMovedTail();
    // The list and the CSV copy take the record only once it is in its day
    // file: a record that could not be filed is offered again later, and
    // nothing may hold it twice then.
    if (!aligned || !WriteDataBlock(path, &record, sizeof record, kAppend))
        return false;
    InsertResult(record);
    if (CsvSave[0] && !AppendResultCsv({}, record))
        CsvCopyFailed = true;
    return true;
}

// The record goes to the fixed kUnconfirmedResults file in the data folder. It is aligned and
// appended like a day file, but it touches neither the list, the CSV copy nor the status flags.
bool TDBase::KeepUnconfirmed(const ResultRecord& record) {
    const std::string path = FolderWithSlash() + kUnconfirmedResults;
    const bool aligned = AlignForAppend(path, sizeof record);
    ReportMovedTail();
    return aligned && WriteDataBlock(path, &record, sizeof record, kAppend);
}

// The wave is stored whole, at sizeof(WaveRecord), not in the packed day-file layout.
bool TDBase::KeepUnconfirmed(const WaveRecord& wave) {
    const std::string path = FolderWithSlash() + kUnconfirmedWaves;
    const bool aligned = AlignForAppend(path, sizeof wave);
    ReportMovedTail();
    return aligned && WriteDataBlock(path, &wave, sizeof wave, kAppend);
}

// The layout is the kWaveHeaderBytes header followed by each channel's n samples of 4 bytes,
// channel after channel. For example, mode 1 with n 500 gives the header plus 2*2000 bytes, while
// mode 2 gives the header plus 4*2000. The entry records where these bytes will start (offset),
// their length and the mode, so that ReadWave can find and size them.
bool TDBase::WaveFileBytes(const WaveRecord& wave, int mode, uint32_t offset, std::string& data,
                           WaveIndexRecord& entry) {
    const uint32_t n = wave.Count;
    if (n > kWaveSamples)
        return false;
    // Mode 1 is two channels; every other mode is filed as four (mode 2).
    mode = mode == 1 ? 1 : 2;
    const int channels = mode == 1 ? 2 : 4;
    data.assign(reinterpret_cast<const char*>(&wave), kWaveHeaderBytes);
    for (int c = 0; c < channels; ++c)
        data.append(reinterpret_cast<const char*>(wave.Channel[c]), 4 * n);
    entry = {};
    std::memcpy(&entry.Result, &wave.Result, sizeof entry.Result);
    entry.Count = n;
    entry.Offset = offset;
    entry.Length = static_cast<uint32_t>(data.size());
    entry.Mode = static_cast<uint32_t>(mode);
    return true;
}

bool TDBase::SaveWave(const std::string& name, const WaveRecord& wave, int mode) {
    const uint32_t n = wave.Count;
    if (n > kWaveSamples)
        return false; // a channel holds at most 1000 samples
    // An empty name means a collected wave: it is filed under its day, shown in the list and
    // copied to CSV. A named file only gets the wave appended.
    const bool collection = name.empty();
    FiledUnderPcDate = false;
    CsvCopyFailed = false;
    std::string dataPath;
    std::string indexPath;
    if (collection) {
        const std::string day = CollectionDay(wave.Result.DateTime);
        dataPath = FolderWithSlash() + day + ".ggd";
        indexPath = ChangeFileExt(dataPath, ".ggi");
        // The day is recorded in the main settings before the wave is written, so it stays
        // recorded even when the save then fails.
        WritePrivateProfileString("UpdatingFile", "Name", day, MainSettingsFile());
    } else {
        indexPath = ChangeFileExt(name, ".ggi");
        dataPath = ChangeFileExt(name, ".ggd");
    }

    const bool aligned = AlignWaveFiles(dataPath, indexPath);
    ReportMovedTail();
    if (!aligned)
        return false;

    std::string bytes;
    WaveIndexRecord entry{};
    {
        TFileHandle f(dataPath, FileMode::ReadWriteCreate);
        if (!f.IsOpen())
            return false;
        // The data file's current end becomes the entry's offset. It is checked against the 32-bit
        // limit both before and after adding the wave's length.
        const std::int64_t end = FileSeek(f.Handle(), 0, 2);
        if (end < 0 || static_cast<uint64_t>(end) > kMaxFileSize ||
            !WaveFileBytes(wave, mode, static_cast<uint32_t>(end), bytes, entry) ||
            static_cast<uint64_t>(end) + bytes.size() > kMaxFileSize)
            return false;
        const bool ok = FileWrite(f.Handle(), bytes.data(), bytes.size());
        // A wave that was not written whole is taken back off, so no stray
        // bytes precede the next wave's offset.
        if (!ok)
            FileTruncate(f.Handle(), end);
        if (!f.Close() || !ok)
            return false;
    }
    // These are kept for the check below: the data file is cut only while it still ends exactly at
    // this wave's end, so any bytes appended after it are never lost.
    const uint32_t offset = entry.Offset;
    const uint32_t length = entry.Length;

    if (!WriteDataBlock(indexPath, &entry, sizeof entry, kAppend)) {
        // A wave without its index entry is taken back off the data file as
        // well: the wave may be offered again, and the files stay aligned.
        TFileHandle f(dataPath, FileMode::ReadWriteCreate);
        if (f.IsOpen() && FileHandleSize(f.Handle()) == std::int64_t{offset} + length)
            FileTruncate(f.Handle(), offset);
        return false;
    }
    if (collection) {
        InsertWave(wave);
        if (CsvSave[1] && !SaveWaveCsv(wave))
            CsvCopyFailed = true;
    }
    return true;
}

// Out is zeroed first, so channels a mode-1 wave does not store (2 and 3) and samples past n read
// as zero. The size check for offset 0, n 1000 and four channels needs the header plus 16000 bytes
// inside the file.
bool TDBase::ReadWave(const std::string& name, WaveRecord* out, uint32_t entryIndex) {
    WaveIndexRecord entry{};
    if (!ReadRecordAt(ChangeFileExt(name, ".ggi"), &entry, sizeof entry, entryIndex))
        return false;
    TFileHandle f(ChangeFileExt(name, ".ggd"), FileMode::Read);
    if (!f.IsOpen())
        return false;
    std::memset(out, 0, sizeof *out);
    const uint32_t n = entry.Count;
    const int channels = entry.Mode == 1 ? 2 : 4;
    const std::int64_t fileSize = FileHandleSize(f.Handle());
    // An entry that claims more samples than a channel holds, or a wave that
    // lies beyond the data file, is refused.
    if (n > kWaveSamples || fileSize < 0 ||
        uint64_t{entry.Offset} + kWaveHeaderBytes + uint64_t{4} * n * channels >
            static_cast<uint64_t>(fileSize))
        return false;
    if (FileSeek(f.Handle(), entry.Offset, 0) < 0)
        return false;
    // The header read overwrites out's leading fields, including its own Count, which is why it is
    // checked next.
    bool ok = FileRead(f.Handle(), out, kWaveHeaderBytes) == kWaveHeaderBytes;
    for (int c = 0; ok && c < channels; ++c)
        ok = FileRead(f.Handle(), out->Channel[c], 4 * n) == static_cast<std::int64_t>(4 * n);
    // The header's own count may disagree with its entry; keep it in range.
    if (out->Count > kWaveSamples)
        out->Count = static_cast<uint16_t>(n);
    return f.Close() && ok;
}

// The shared reader walks the index entry by entry: first op 1, then op 4. Each entry's first ten
// bytes are compared with the first ten of key, and the number i of the first match goes to
// ReadWave, which opens files of its own. Op 7 closes the reader whether or not anything matched.
bool TDBase::FindWaveForResult(const std::string& name, WaveRecord* out, const void* key) {
    const std::string indexPath = ChangeFileExt(name, ".ggi");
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

// A single sequential reader is shared by its callers, with its state held in ReaderHandle,
// ReaderBuffer, ReaderSize and ReaderCount. Op 0 opens path with a record size in 1..16777216 and
// refuses while a file is already open. Ops 1 to 6 return a pointer into the shared buffer, valid
// until the next read, or null after a failed seek or a short read. Op 7 closes and frees.
void* TDBase::ReadRecord(const std::string& path, int operation, int argument) {
    auto readOne = [this]() -> void* {
        if (FileRead(ReaderHandle, ReaderBuffer.get(), static_cast<size_t>(ReaderSize)) !=
            ReaderSize)
            return nullptr;
        ++ReaderCount;
        return ReaderBuffer.get();
    };
    auto seek = [this](std::int64_t pos, int origin) {
        return FileSeek(ReaderHandle, pos, origin) >= 0;
    };
    switch (operation) {
    case 0:
        if (ReaderHandle >= 0 || argument <= 0 || argument > (1 << 24))
            return nullptr;
        ReaderHandle = FileOpen(path, FileMode::Read);
        if (ReaderHandle < 0)
            return nullptr;
        ReaderBuffer = std::make_unique<uint8_t[]>(static_cast<size_t>(argument));
        ReaderSize = argument;
        ReaderCount = 0;
        return nullptr;
    case 7:
        if (ReaderHandle >= 0)
            FileClose(ReaderHandle);
        ReaderHandle = -1;
        ReaderBuffer.reset();
        ReaderSize = 0;
        return nullptr;
    default:
        break;
    }
    // Reading ops on a reader that is not open yield null, which ends the callers' loops at once.
    if (ReaderHandle < 0 || !ReaderBuffer)
        return nullptr;
    switch (operation) {
    case 1:
        return seek(0, 0) ? readOne() : nullptr;
    case 2:
        return seek(-std::int64_t{ReaderSize}, 2) ? readOne() : nullptr;
    case 3:
        // The position sits just past the record last read, so stepping back two records reaches
        // the one before it. With size 32, after record 5 the position is 192; seeking back 64
        // reaches 128, where record 4 is read.
        return seek(-2 * std::int64_t{ReaderSize}, 1) ? readOne() : nullptr;
    case 4:
        return readOne();
    case 5:
        // Before any read, "previous" means the last record in the file.
        if (ReaderCount == 0)
            return seek(-std::int64_t{ReaderSize}, 2) ? readOne() : nullptr;
        return seek(-2 * std::int64_t{ReaderSize}, 1) ? readOne() : nullptr;
    case 6:
        if (argument < 0)
            return nullptr;
        return seek(std::int64_t{argument} * ReaderSize, 0) ? readOne() : nullptr;
    default:
        return nullptr;
    }
}

// The source is copied record by record through the shared reader, and a short trailing record is
// not copied. Records written before a failure stay in the destination. An empty or unopenable
// source leaves the destination as it was and returns true.
bool TDBase::AppendRecordsOfFile(const std::string& destination, const std::string& source,
                                 uint32_t size) {
    if (size == 0 || size > (1u << 24))
        return false;
    TFileHandle dst(destination, FileMode::ReadWriteCreate);
    if (!dst.IsOpen())
        return false;
    const std::int64_t end = FileSeek(dst.Handle(), 0, 2);
    if (end < 0)
        return false;
    uint64_t total = static_cast<uint64_t>(end);
    ReadRecord(source, 0, static_cast<int>(size));
    bool ok = true;
    int op = 1;
    while (void* p = ReadRecord({}, op, 0)) {
        op = 4;
        if (total + size > kMaxFileSize || !FileWrite(dst.Handle(), p, size)) {
            ok = false;
            break;
        }
        total += size;
    }
    ReadRecord({}, 7, 0);
    return dst.Close() && ok;
}

std::string TDBase::ResultCsvLines(const std::string& path, const ResultRecord& record) {
    std::string text;
    // The header is written only when the CSV file is absent or empty.
    if (DataFileSize(path) == 0)
        text = CsvHeaderLine(ListSeparator);
    std::string line;
    FormatResult(&record, line, kCsvMaskLow, kCsvMaskHigh);
    text += line;
    text += "\r\n";
    return text;
}

bool TDBase::AppendResultCsv(const std::string& name, ResultRecord record) {
    std::string path = name;
    if (path.empty())
        path = FolderWithSlash() + "NUM_" + CollectionDay(record.DateTime) + ".csv";
    return AppendWhole(path, ResultCsvLines(path, record));
}

std::string TDBase::WaveCsvText(const WaveRecord& wave) const {
    const std::string& sep = ListSeparator;
    std::string names[2];
    // The names of channels 2 and 3 come from the high and low bytes of Channels; 0x0305 looks up
    // 3 for the first and 5 for the second.
    LookupWaveChannelName((wave.Channels >> 8) & 0xFF, &names[0]);
    LookupWaveChannelName(wave.Channels & 0xFF, &names[1]);
    std::string text =
        "Time" + sep + "Load" + sep + "Stroke" + sep + names[0] + sep + names[1] + "\r\n";
    const int n = wave.SampleCount();
    char buf[64];
    for (int i = 0; i < n; ++i) {
        // The time column is the sample number times Interval, so an Interval of 2 gives 0, 2, 4
        // and so on.
        text += std::to_string(i * static_cast<int>(wave.Interval));
        text += sep;
        text += ValueText(LoadFormat, wave.Channel[0][i]);
        text += sep;
        text += ValueText(StrokeFormat, wave.Channel[1][i]);
        // Channels 2 and 3 are printed with three decimals, while channels 0 and 1 follow the load
        // and stroke formats.
        std::snprintf(buf, sizeof buf, "%1.3f", static_cast<double>(wave.Channel[2][i]));
        text += sep;
        text += buf;
        std::snprintf(buf, sizeof buf, "%1.3f", static_cast<double>(wave.Channel[3][i]));
        text += sep;
        text += buf;
        text += "\r\n";
    }
    return text;
}

bool TDBase::SaveWaveCsv(WaveRecord wave) {
    const std::string day = CollectionDay(wave.Result.DateTime);
    std::string dayFolder = FolderWithSlash() + day;
    // One level only: a data folder that is gone is not made up here.
    const bool made = !DirectoryExists(dayFolder);
    if (made && (!DirectoryExists(FolderWithSlash()) || !ForceDirectories(dayFolder)))
        return false;
    char name[64];
    // For example, spindle 3 and index 42 give WAV_<day>_03_00042.csv inside the day folder.
    std::snprintf(name, sizeof name, "/WAV_%s_%02d_%05d.csv", day.c_str(), wave.Result.Spindle,
                  wave.Result.Index);
    std::string path = dayFolder + name;

    // The result and its samples go in together: a copy the disk cannot
    // take whole is not left as a file without its samples.
    if (AppendWhole(path, ResultCsvLines(path, wave.Result) + WaveCsvText(wave)))
        return true;
    // A day folder made for this copy alone is not left behind empty (a
    // folder that holds anything stays).
    if (made) {
        std::error_code ignored;
        // Removal fails on a non-empty folder, and that error is ignored on purpose.
        std::filesystem::remove(dayFolder, ignored);
    }
    return false;
}
