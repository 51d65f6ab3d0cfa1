// The settings and collected-data store: application settings, data folder,
// per-spindle collection switches, value formats, the newest results and
// waves, the collected data files and the result formatter.
//
// One class, its members grouped by concern, each group in its own file:
//   DBaseSettings.cpp    construction, the three settings files
//   DataFiles.cpp        collection into the lists and the day files, the
//                        record and wave readers, the CSV copies
//   ResultFormat.cpp     value formats, result texts, judgement, dates
//   DBaseHistory.cpp     operation history and fixed-width text fields
//   DBaseMaintenance.cpp file kinds, memo lists and file maintenance
//   DBaseToolTable.cpp   tool table and motor files
//   DBaseCollate.cpp     record comparison by check file
#pragma once

#include "core/access/Records.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ToolRecord;
class TStringList;

class TDBase {
public:
    static constexpr int kResultSlots = 100;
    static constexpr int kWaveSlots = 30;
    static constexpr int kSpindles = 32;
    static constexpr uint32_t kAppend = 0xFFFFFFFFu;
    // The collection CSV line: Spindle .. ZeroValue, long date, CSV mode.
    static constexpr uint32_t kCsvMaskLow = 0xE7FFFFEEu;
    static constexpr uint32_t kCsvMaskHigh = 0x80000001u;

    // Loads the settings. The object is large (the wave store is inline):
    // create it on the heap.
    TDBase();
    ~TDBase();
    TDBase(const TDBase&) = delete;
    TDBase& operator=(const TDBase&) = delete;

    // ---- Settings (DBaseSettings.cpp) ----
    void LoadSaveSettings(int mode);
    // Writes what the store keeps in its settings files, as its deletion
    // does: the collection table (unless it was refused at load), the data
    // folder and the main settings.
    void SaveSettings();
    bool LoadSaveFolderSetting(std::string& folder, int mode);
    bool LoadSaveReceiveSetting(ReceiveSetting* table, int mode);
    bool IsUserLevel1() const { return UserLevel == 1; }

    // Paths of the settings files beside the executable.
    static std::string MainSettingsFile();
    static std::string FolderSettingFile();
    static std::string ReceiveSettingFile();

    // ---- Collection and the collected files (DataFiles.cpp) ----
    bool AddResult(const ResultRecord& record);
    bool SaveWave(const std::string& name, const WaveRecord& wave, int mode);
    // A wave as SaveWave files it when the data file ends at `offset`: its
    // bytes in the data file (the header and the samples of two channels for
    // mode 1, of four for any other mode) and its index entry. False for a
    // sample count a channel cannot hold.
    static bool WaveFileBytes(const WaveRecord& wave, int mode, uint32_t offset, std::string& data,
                              WaveIndexRecord& entry);
    bool WriteDataBlock(const std::string& path, const void* data, uint32_t size, uint32_t index);
    bool ReadRecordAt(const std::string& path, void* buffer, uint32_t size, uint32_t index);
    uint32_t DataFileSize(const std::string& path);
    bool ReadWave(const std::string& name, WaveRecord* out, uint32_t entry);
    bool FindWaveForResult(const std::string& name, WaveRecord* out, const void* key);
    void* ReadRecord(const std::string& path, int operation, int argument);
    bool AppendRecordsOfFile(const std::string& destination, const std::string& source,
                             uint32_t size);
    // The CSV copy of a result (empty name: the day's "NUM_" file of the data
    // folder); false when it could not be written (nothing of it is left).
    bool AppendResultCsv(const std::string& name, ResultRecord record);
    // The CSV copy of a wave in its day folder; false when it could not be
    // written (nothing of it is left, nor a day folder made for it alone).
    bool SaveWaveCsv(WaveRecord wave);

    // A collected record whose fate the link could not learn as the program
    // ended: the controller may hand it over again (at the next start, when
    // its read index is still on the record and nothing newer was pressed),
    // so it is not filed with the day's records, where that would file it
    // twice, but appended whole to a file of its own kind in the data
    // folder, which no reader of the day's files opens and no file kind of
    // the file manager or its maintenance lists: results as a day's result
    // file holds them, waves as whole WaveRecord images. False when the data
    // folder refuses it: nothing of it is left in the file then.
    static constexpr const char* kUnconfirmedResults = "UnconfirmedResults.dat";
    static constexpr const char* kUnconfirmedWaves = "UnconfirmedWaves.dat";
    bool KeepUnconfirmed(const ResultRecord& record);
    bool KeepUnconfirmed(const WaveRecord& wave);

    // The collected-file name parts.
    std::string FolderWithSlash() const;
    // The record's day ("2013-01-24" under yyyy/MM/dd); empty when its date
    // cannot be decoded.
    std::string DayText(const BcdDateTime& dt) const;
    // The names of the first `columns` (at most 29) result columns, joined
    // by the separator, ending in CR LF.
    static std::string CsvHeaderLine(const std::string& separator, int columns = 29);
    // The channel names line and one line per sample (time, load and stroke
    // in the store's formats, the extra channels with three decimals), each
    // ending in CR LF.
    std::string WaveCsvText(const WaveRecord& wave) const;
    // The day a collected record is filed under: its own, or the PC's date
    // when the controller's date does not decode (FiledUnderPcDate is set).
    std::string CollectionDay(const BcdDateTime& dt);
    // Set by AddResult and SaveWave when the record went under the PC's date.
    bool FiledUnderPcDate = false;
    // Set by AddResult and SaveWave when the record was filed but its CSV
    // copy could not be written.
    bool CsvCopyFailed = false;

    // ---- Formatting and judgement (ResultFormat.cpp) ----
    void FormatResult(const ResultRecord* record, std::string& out, uint32_t maskLow,
                      uint32_t maskHigh) const;
    static int JudgeResult(const ResultRecord* record);
    // The filters of the wave pick lists: spindle and program 0 take any,
    // judge 0 any, 1 OK only, 2 everything but OK.
    static bool PassesFilter(const ResultRecord& record, int spindle, int program, int judge);
    static uint64_t ResultNgMask(ResultRecord record);
    // The date-time of controller date parts, or no value when they do not
    // form a valid date and time (0 when the short date format has no known
    // order).
    std::optional<TDateTime> FormatControllerDate(int year, int month, int day, int hour,
                                                  int minute, int second, bool bcd) const;
    // The text that FormatControllerDate converts; empty when the short date
    // format begins with none of d, m, y.
    std::string ControllerDateText(int year, int month, int day, int hour, int minute, int second,
                                   bool bcd) const;
    // Sets the short date format and rebuilds the file-name date format.
    void SetDateFormat(const std::string& shortDate);
    // A value format is used only when it takes exactly one floating-point
    // conversion (width and precision of at most two digits); anything else
    // is replaced by "%1.2f" while the user's text stays in the file.
    static bool IsValueFormat(const std::string& format);

    // ---- Operation history and fixed-width text fields (DBaseHistory.cpp) ----
    // Appends one line to "OperationHistory.txt"; never fails the caller.
    void LogOperation(const std::string& caption, int spindle, const std::string& key);
    // The same with the operation's own text rather than a key (a line the
    // program writes by itself, such as a ring overrun found by collection).
    void LogOperationText(const std::string& caption, int spindle, const std::string& text);
    static void PadAfterTerminator(char* field, char fill, int length);
    static void TrimTrailingBlanks(char* field, int length);

    // ---- File kinds and file maintenance (DBaseMaintenance.cpp) ----
    // Mode 1 folder, 2 extension, 3 search mask of a kind bit (0 does
    // nothing); always built from the data folder in force.
    void GetFileKindText(int mode, unsigned kind, std::string& text) const;
    // Prunes the memo list of one file kind.
    void FileManage(unsigned kind);

    // ---- Tool table files (DBaseToolTable.cpp) ----
    // The folder "ToolTable" beside the executable, with a trailing '/'.
    static std::string ToolTableFolder();
    // Looks for "<toolType>.tlst" (letter case ignored) in `folder`, then in
    // its sub-folders depth first in name order (names beginning with "."
    // skipped). `relative` gets the path behind `folder` with backslashes
    // ("sub\Type.tlst"). False when there is none.
    static bool FindToolTableFile(const std::string& folder, const std::string& toolType,
                                  std::string& relative);
    // The open dialog on "ToolTable"; on OK loads the chosen file. 0 loaded
    // (`name` the path behind "ToolTable", empty for a file outside it), 1
    // cancelled (nothing changed), 2 not loaded (the record is all zero).
    // Either argument may be null.
    static int ChooseToolTable(std::string* name, ToolRecord* record);
    // Finds the tool type's file under "ToolTable" and loads it. False when
    // not found (record untouched), when the name is no plain file name, or
    // when the load fails.
    static bool LoadToolTableEntry(const std::string& toolType, ToolRecord* record);
    // Reads a tool table file and the motor file it names. False when the
    // file cannot be read or holds a value out of its field's range (record
    // all zero), or when the motor file cannot be read (motor block zero,
    // tool part kept).
    static bool LoadToolTableFile(const std::string& path, ToolRecord* record);
    // Reads a motor file (a name relative to "ToolTable") into the 20 motor
    // words of a tool record (`motorBlock` points at its Encoder_type);
    // "EEPROM_position" goes to `eepromPos`. False when the file cannot be
    // read, lies outside "ToolTable" or holds a value out of range (block
    // zero).
    static bool LoadMotorFile(const std::string& name, void* motorBlock, uint16_t* eepromPos);

    // ---- Record comparison (DBaseCollate.cpp) ----
    // Compares two records of `words` 16-bit words item by item as the check
    // file describes them; `list` is cleared and gets one line
    // "name",first,second (name quoted) per difference. True when no line was added.
    // A check file that cannot be read, or that describes more words than
    // the records hold, gives one line naming the file and false.
    static bool CollateRecords(const std::string& checkFile, const void* record1,
                               const void* record2, TStringList* list, int words);

    // ---- Warnings ----
    // Shows a numbered warning about a file (9: a file error), naming the
    // file. Unset, the message table's box is shown; before the message
    // table exists the warning waits in PendingWarnings (once per message
    // and file) until the main window shows it.
    struct FileWarning {
        int message = 0;
        std::string file;
        bool operator==(const FileWarning&) const = default;
    };
    std::function<void(int message, const std::string& file)> ShowWarning;
    std::vector<FileWarning> PendingWarnings;
    void Warn(int message, const std::string& file);

    // ---- Data ----
    // Sequential record reader.
    int ReaderHandle = -1;
    std::unique_ptr<uint8_t[]> ReaderBuffer;
    int32_t ReaderSize = 0;
    int32_t ReaderCount = 0;

    std::string DataFolder;
    ResultRecord Results[kResultSlots];
    WaveRecord Waves[kSpindles][kWaveSlots];
    ReceiveSetting Receive;
    int32_t UserLevel = 0;
    int32_t StartLevel = 0;
    float ScaleTable[4] = {1, 10, 100, 1000};
    int32_t TargetHDX = 0;
    // AtStart, RegularTime, Flg1, Flg2, SpecifiedDays, TotalFileSize,
    // OptimizationStarting, OptimizationFileType.
    int32_t Maintenance[8] = {};
    std::string DateFormat;
    std::string FileDateFormat;
    std::string SpeedFormat;
    std::string LoadFormat;
    std::string StrokeFormat;
    std::string TimeFormat;
    std::string LoadrateFormat;
    std::string ListSeparator;
    int32_t CsvSave[2] = {}; // "Numerical", "Wave"

    // Set when the last save of "ReceiveSetting.gdt" failed.
    bool ReceiveSaveFailed = false;

private:
    // Moves a file's bytes beyond `boundary` (at most `largest` of them) to
    // "<path>.partial"; false when they could not be moved.
    bool MoveTailAside(const std::string& path, uint64_t boundary, uint64_t largest);
    // Before an append: a file that ends in part of a record has that part
    // moved aside, so the append starts on a record boundary.
    bool AlignForAppend(const std::string& path, uint32_t recordSize);
    bool AlignWaveFiles(const std::string& dataPath, const std::string& indexPath);
    void NoteMovedTail(const std::string& path);
    void ReportMovedTail();
    // The result's CSV line for the file at `path`, after the header line
    // when the file is empty or missing.
    std::string ResultCsvLines(const std::string& path, const ResultRecord& record);
    // The files whose tails were moved aside since the last report, one a
    // line.
    std::string tailMoved_;
    // "ReceiveSetting.gdt" was refused at load: it is written again only
    // when the table is saved on purpose.
    bool keepReceiveFile_ = false;
    // Value format texts of the settings file that were refused; written
    // back as they were unless the format was changed since.
    std::string refusedFormats_[5];

    void InsertResult(const ResultRecord& record);
    void InsertWave(const WaveRecord& wave);
    std::string ValueText(const std::string& format, double value) const;
};

extern TDBase* DBase;

// A coefficient held as a digits word and a decimals word (value = digits /
// 10^decimals). Direction 0 reads `text`: the first "." is taken out, the
// rest read as an integer (0 when it is no number), decimals = the number of
// characters after the point (0 without one). Direction 1 writes `text` with
// exactly `decimals` decimals. False (value and decimals 0 when reading, an
// empty text when writing) when the digits do not fit 16 bits or the
// decimals are outside 0..9.
bool ConvertScaledValue(std::string& text, int16_t& value, int direction, int16_t& decimals);
