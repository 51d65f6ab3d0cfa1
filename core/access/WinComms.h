// The controller access object: the program's one door to the controller.
// It derives from the link's exported class and adds the ring sizes, the test
// switch, the wave channel list, the per-spindle link check, the converters
// between controller words and program values, and the accessors of the
// controller's state words, clock, I/O images and result and wave rings.
#pragma once

#include "core/access/ControllerRecords.h"
#include "core/access/Records.h"
#include "core/access/WaveChannels.h"
#include "link/Linkwire.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TComponent;
class TControl;

// The progress window of the bulk downloads, as the accessors see it.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    virtual void Begin(int max) = 0;
    virtual void Step() = 0;
    // Lets pending window messages run.
    virtual void ProcessMessages() = 0;
    virtual bool Cancelled() const = 0;
    virtual void Close() = 0;
    // The second bar (backup transmit: the blocks of one spindle).
    virtual void BeginSubProgress(int /*max*/) {}
    virtual void StepSubProgress() {}
};

// A transfer is under way for as long as this mark lives: the loop that
// exchanges its frames step after step holds it, and lets it go before the
// boxes that tell how the transfer went (a wait dialog that stays up through
// them marks nothing). The end the system asks for tells by it whether it
// stopped a transfer, and a transfer under way when the end was asked goes
// on exchanging until it stops where its Cancel stops it (see
// TWinComms::HoldExchanges).
class TransferUnderWay {
public:
    TransferUnderWay();
    ~TransferUnderWay();
    TransferUnderWay(const TransferUnderWay&) = delete;
    TransferUnderWay& operator=(const TransferUnderWay&) = delete;
    static bool Any() { return !live_.empty(); }
    // The number of the newest mark made so far (0: none yet).
    static std::uint64_t Newest() { return newest_; }
    // True while a mark numbered `newest` or lower lives: a transfer under
    // way when Newest answered `newest` still is.
    static bool AnyFrom(std::uint64_t newest);

private:
    std::uint64_t number_;
    static inline std::uint64_t newest_ = 0;
    static inline std::vector<std::uint64_t> live_;
};

// While this mark lives, an exchange goes out whatever the hold on exchanges
// says (TWinComms::HoldExchanges): it finishes what an exchange before the
// hold began. The stop that ends a run (the release of a held JOG press) and
// the settling, at the end, of a record whose read-index write lost its
// answer hold it.
class FinishingExchange {
public:
    FinishingExchange() { ++live_; }
    ~FinishingExchange() { --live_; }
    FinishingExchange(const FinishingExchange&) = delete;
    FinishingExchange& operator=(const FinishingExchange&) = delete;
    static bool Any() { return live_ > 0; }

private:
    static inline int live_ = 0;
};

// Where a transmit of a backup image left the flagged spindles, each list in
// ascending order, and what stopped it.
struct BackupRestoreOutcome {
    std::vector<int> restored;   // every write went through
    std::vector<int> partly;     // writing began but did not all go through
    std::vector<int> notReached; // nothing was written: the old memory stays
    // The spindle at which a failure stopped the restore (0: no failure, or
    // one before any spindle), and whether its controller software was
    // refused there rather than an exchange failing.
    int failedAt = 0;
    bool unsupported = false;
};

class TWinComms : public Linkwire {
public:
    static constexpr int kDefaultNumeCount = 3600;
    static constexpr int kDefaultWaveCount = 25;
    static constexpr int kMaxNumeCount = 3600; // the result ring ends before R266000
    static constexpr int kMaxWaveCount = 34;   // the wave ring ends before R544200
    static constexpr int kNgWaveCount = 15;
    // ReceiveStoredResults: another wait-dialog transfer runs.
    static constexpr int kDownloadRefused = -2;

    TWinComms();
    ~TWinComms();

    // --- word transfers ---
    // Both answer false without a frame while exchanges are held.
    bool WriteWords(int spindle, int block, const short* data, const char* device, int count);
    bool ReadWords(int spindle, int block, short* data, const char* device, int count);

    // From the moment the system asks the program to end, no window starts
    // an exchange: only a transfer under way at the moment of the hold (a
    // TransferUnderWay then alive) goes on exchanging, until it stops where
    // its Cancel stops it, and a window's close (its OnCloseQuery or
    // OnClose: a modal window that leaves a mode as the end cancels it, the
    // windows the program's close closes) sends what it sends, and so does
    // an exchange that finishes what one before began (a FinishingExchange
    // then alive). Any other exchange is refused without a frame.
    void HoldExchanges();
    void ReleaseExchanges() { held_ = false; }

    // --- link check ---
    bool CheckSpindle(int spindle);
    // The link check without its warning: 1 the spindle's software is
    // supported, 2 it is not, 0 the spindle did not answer (asked again next
    // time) or there is no such spindle.
    int SpindleClass(int spindle);
    int ReadVersionClass(int spindle);

    bool FindWaveSelect(int code, int* scale, std::string* name) const;

    // --- converters (direction 0 words to value, 1 value to words) ---
    static short* ConvertQ16(float* value, short* words, int direction);
    static short* ConvertInt32(int* value, short* words, int direction);
    static short* ConvertScaled(float* value, short* words, int direction, int scale);
    static short* ConvertWord(short* value, short* words, int direction);
    static short* CopyBlock(void* field, short* words, int direction, int bytes);

    // --- status, clock, I/O ---
    // Direction 0 reads the clock (C000013), 1 sets it (C000010, then a 1 to
    // C000009). With `invalid`, a read sets it when the words arrived but
    // form no valid date and time, and clears it otherwise.
    bool TransferClock(int spindle, TDateTime* value, int direction, bool* invalid = nullptr);
    static bool ConvertClock(TDateTime* value, uint16_t words[3], int direction);
    bool TransferIoBits(int spindle, uint32_t bits[2], int direction, int selector);
    bool TransferRemoteInputFlag(int spindle, uint16_t* value, int direction);
    int ReadSpindleState(int spindle, uint32_t* extra);
    int ReadExecutionState(int spindle, uint32_t* extra);
    int CheckSpindleBusy(int spindle);

    // --- rings ---
    bool ResetRings(int spindle);
    // The write and read index of a spindle's result ring (ring 0) or normal
    // wave ring (ring 1), and with `wrapped` its wrapped word; false when the
    // words cannot be read or an index lies outside the ring.
    bool ReadRingIndexes(int spindle, int ring, int* write, int* read, int* wrapped = nullptr);
    // The ring words a ring accessor read on its way (before it moved the
    // read index): `seen` is false when it read none. The indexes are as the
    // controller holds them, possibly outside the ring. `moved` tells whether
    // the accessor then moved the read index, to `next`: 0 not moved, 1
    // moved, or -1 when the answer to its write was lost and the controller
    // may hold either index. `during`: the records the controller wrote while
    // the record was read, as a second look at the indexes told (-1: no
    // second look was taken, or it could not tell).
    struct RingSeen {
        bool seen = false;
        int write = 0;
        int read = 0;
        int wrapped = 0;
        int moved = 0;
        int next = -1;
        int during = -1;
    };
    // Asked by a receive once the ring's words are read and lie within the
    // ring (and no record the accessor holds is to be settled first): the
    // slot to read, or -1 for the one at the read index. For a ring that went
    // round past its read index, whose indexes tell only part of what it
    // holds, or one whose controller writes faster than the link reads. The
    // read index then follows the slot read.
    //
    // Every record read from a ring, wherever it lies, is taken only when
    // the controller cannot have written into its slot while it was read:
    // the controller writes the slot at its write index, in parts for all
    // the link can tell, and moves the index once the record is whole. So
    // the slot at the write index is never read (the receive answers 3), and
    // a slot that lies d records on from the write index seen before the
    // read is taken only when a second look at the indexes after it finds
    // fewer than d records written meanwhile (otherwise the receive answers
    // 1 and nothing moves). The record at the read index, more than half
    // the ring on, needs no second look: the controller would have to write
    // half its ring while one record is read. One the look picked always
    // does (even where it is the one at the read index): the controller was
    // writing faster than the link read.
    using RingLook = std::function<int(const RingSeen&)>;
    int ReceiveResult(int spindle, ResultRecord* out, RingSeen* seen = nullptr,
                      const RingLook& look = {});
    static bool DecodeResult(ResultRecord* record);
    static bool FilterResult(const ResultRecord* record, int kind);
    int ReceiveStoredResults(int spindle, ResultRecord* out, TComponent* owner, int newestCount);
    int ReceiveWave(int spindle, WaveRecord* out, RingSeen* seen = nullptr,
                    const RingLook& look = {});
    bool DecodeWave(WaveRecord* record) const;
    bool TransferWaveExtraChannels(int spindle, int* exp1, int direction, int* exp2);
    bool ReceiveStoredWaves(int spindle, WaveRecord* out, int ring, const uint8_t* select,
                            TComponent* owner);
    // A result (ring 0) or wave (ring 1) read from the spindle's ring whose
    // read-index write and its read-back both failed waits here for that
    // spindle's next receive to settle it. At the program's end no receive
    // comes: SettleHeld settles it at once, as that receive would, and a
    // read index still on the record is moved past it. Answers as that
    // receive would: 0 the controller has taken it (now or before) and the
    // record is in `out`, to be filed once; 2 or 4 taken, but no record to
    // file (it does not decode, or its filter leaves it out); 1 the link
    // could not tell whether the controller took it, and it stays held.
    bool HoldsRecord(int spindle, int ring) const;
    int SettleHeld(int spindle, ResultRecord* out);
    int SettleHeld(int spindle, WaveRecord* out);
    // For a close that goes on with a record SettleHeld could not settle:
    // the hold ends without an exchange, and the record is handed out as
    // its receive would hand it. 0 the record is in `out`: the controller
    // may or may not have handed it over, so it is no record to file with
    // the day's; 2 or 4 it is no record to file at all (it does not decode,
    // or its filter leaves it out); 1 nothing is held.
    int GiveUpHeld(int spindle, ResultRecord* out);
    int GiveUpHeld(int spindle, WaveRecord* out);
    void FakeResult(ResultRecord* out, WaveRecord* wave);
    // True when the last bulk download (results or waves) was refused because
    // another wait-dialog transfer runs; nothing was read then.
    bool LastDownloadRefused() const { return downloadRefused_; }

    // --- programs, tables and zones (direction 0 read, 1 write) ---
    bool ReadProgramDirectory(int spindle, ProgramDirectory* out);
    static void SwapWordBytes(void* buffer, int bytes);
    bool TransferProgramDate(int spindle, int program, int direction, TDateTime* value);
    // The two date words of a program (R047000 + 2 x (program - 1)); 0 when
    // they hold no valid date and time.
    static TDateTime DecodeProgramDate(const short words[2]);
    // 0 done, 1 not stored (receive), 2 failure; direction 2 deletes.
    int TransferProgram(int spindle, int program, int direction, ProgramBlock* block);
    static void ConvertProgramBlock(ProgramBlock* block, int direction);
    bool ClearAllPrograms(int spindle);
    bool TransferValueTables(int spindle, float* tables, int direction);
    bool TransferJudgeTable(int spindle, int table, int direction, JudgeTableBlock* block);
    static void ConvertJudgeTable(JudgeTableBlock* block, int direction);
    bool TransferStandardPosition(int spindle, StandardPositionRecord* record, int direction);
    bool TransferHomePosition(int spindle, float* systemHome, int direction, float* userHome,
                              int* tableNo);
    // Operation 0 read, 1 write, 2 clear.
    bool TransferZone(int spindle, int zone, int operation, ZoneBlock* block);
    // The points and the two values of a zone between controller words and
    // floats, in place; point counts outside 0..64 are cut to the block.
    static void ConvertZoneBlock(ZoneBlock* block, int direction);
    bool ListZones(int spindle, ZoneDirectory* out);
    bool TransferCollectionForgetting(int32_t values[32], int direction, const TControl* window);
    bool TransferStrokeRange(int spindle, StrokeRangeRecord* record, int direction);
    int TransferStepTrace(int spindle, int direction);
    int ReadProgramTitle(int spindle, char buffer[128]);

    // --- remote inputs, execution and settings blocks ---
    // 0 acknowledged, 2 access failed, 3 busy, 4 no acknowledgement; status
    // names the step that failed (1..5).
    int StartProgram(int spindle, int program, int* status);
    bool PulseErrorResetInputs(int spindle);
    bool WriteRemoteStartFlag(int spindle, int value);
    bool BroadcastStart(const int32_t programs[32], bool check);
    bool BroadcastEmergencyStop(const int32_t flags[32], uint32_t* notStopped = nullptr);
    bool TransferDateFormat(int spindle, int* value, int direction);
    bool TransferPortSettings(int spindle, PortSettingsRecord* record, int direction);
    bool TransferJogSpeeds(int spindle, JogSettingsRecord* record, int direction);
    bool TransferOtherSettings(int spindle, short words[5], int direction);
    bool TransferIndex(int spindle, int* value, int direction);
    bool TransferAnybusSettings(int spindle, FieldbusSettingsRecord* record, int direction);
    bool TransferWaveSampling(int spindle, short words[4], int direction);
    bool TransferWaveJudgeChannels(int spindle, int codes[2], int direction);
    // Operation 0 start (value[0] + 1), 1 stop (value[0] + 21), 2 read the
    // two counter words into value, 3 reset them.
    bool CommTestControl(int spindle, short* value, int operation);
    bool ReadRotarySwitches(int spindle, int out[3]);

    // --- tools and motors (WinCommsTools.cpp) ---
    // Every spindle holds one tool: tool numbers other than 1 answer failure.
    int TransferToolRecord(int spindle, int tool, int direction, ToolRecord* record);
    // Groups by bits 0-3 of the mask (0 = all): words 0-81, 82-97, 98-139,
    // 140-159.
    static void ConvertToolRecord(ToolRecord* record, short* words, int groupMask, int direction);
    // The command register C000324: 0 done, 1 failed or timed out, 2 another
    // code showed.
    int ExecuteCommand(int spindle, int code);
    bool WriteMotorCommand(int spindle, const MotorCommandRecord* record);
    // The 15 words from C000310 alone: for a command whose relative and
    // acceleration words (D008557, D008561) the controller already holds.
    bool WriteMotorCommandWords(int spindle, const MotorCommandRecord* record);
    bool WriteCalSwitch(int spindle, int flag, int direction);
    bool ReadMotorMonitor(int spindle, MotorMonitorRecord* record);
    bool ReadAdMonitor(int spindle, AdMonitorRecord* record, int mode);
    bool RequestOriginReturn(int spindle, int mode);
    bool WriteZeroCommand(int spindle, int mode);
    // The writes (operations 2 and 4, and direction 1 below) end with
    // command 3 and answer false when it does not finish (ExecuteCommand not
    // 0), as when a read or write fails.
    bool TransferToolProofreadValues(int spindle, ToolProofreadRecord* record, int operation,
                                     bool keep);
    // words: [0] word 48, [1] word 10, [2] ZERO_alowance, [3] CAL_alowance.
    bool TransferToolAllowanceWords(int spindle, short words[4], int direction);
    bool WriteToolSwitch(int spindle, int value, int which);
    bool WriteManualOperation(int spindle, int value);
    // The connected tool's type name (16 characters, not trimmed) and the
    // version words: version[0] C000007, version[1] R000010.
    bool ReadConnectedSpindle(int spindle, std::string* name, short version[2]);
    bool ReadVersionWords(int spindle, short* a, short* b);
    // 0 same, 1 different, 2 read failed.
    int CompareConnectedTool(int spindle, int tool, const char* toolTypeName);

    // --- backups, alarms and maintenance (WinCommsBackup.cpp) ---
    // Receive from `spindle`, or transmit to every flagged spindle: 0 done,
    // 1 cancelled, 2 failure. A transmit goes from spindle 1 up and stops at
    // the first failure or Cancel, so the flagged spindles after that get
    // nothing. With `outcome` it tells where each flagged spindle was left,
    // and the spindle check does not show its own warning: the caller
    // reports the whole stop.
    int TransferBackupImage(int spindle, const uint8_t flags[32], int direction, BackupImage* image,
                            TComponent* owner, BackupRestoreOutcome* outcome = nullptr);
    // Mode 0 reads the areas of "BackupException.gls" into `keep`, mode 1
    // writes them back.
    bool PreserveBackupExceptions(int spindle, BackupImage* keep, int mode);
    bool TransferAlarmHistory(int spindle, AlarmRow rows[100], int operation);
    static bool DecodeAlarmDate(const uint8_t bcd[6], double* dateTime);
    // EEPROM pages 0 .. kLastEepromPage of 16 bytes (8 words) each.
    static constexpr int kLastEepromPage = 32;
    bool TransferEepromPage(int spindle, int page, int direction, short words[8]);
    bool TransferMaintenanceMemo(int spindle, std::string* text, int direction);
    // 1 battery reset, 2 error reset, to every spindle.
    bool ResetAlarms(int value);
    bool TransferMaintenanceInfo(int spindle, MaintenanceInfoRecord* record, int direction);
    static uint8_t Checksum6(const uint8_t bytes[6]);

    // --- servo amplifier, calibration and tool memory (WinCommsAmp.cpp) ---
    bool SetAmpRelay(int spindle, bool on);
    // text: up to 18 characters out, the answer's text back (empty when the
    // answer carries none).
    // The request word carries the command in its high byte and the data
    // number in its low byte.
    bool AmpRelayExchange(int spindle, int station, std::string* text, int dataNumber, int command);
    bool AmpRelayCommand(int spindle, int station, std::string* text, int dataNumber, int command);
    bool TransferAmpAlarmHistory(int spindle, int32_t values[6][2], int operation);
    bool TransferAmpIo(int spindle, int32_t* data, int direction, int item);
    bool TransferAmpTorque(int spindle, int32_t* value, int operation);
    bool ResetAmpPulse(int spindle);
    bool TransferAmpCalibration(int spindle, AmpCalibrationRecord* record, int operation,
                                int channel);
    // R000024: the spindle's reference value (16.16), the lowest range the
    // calibration accepts for the U phase channel.
    bool ReadAmpReference(int spindle, float* value);
    // Command 14 to C000324 when the calibration leaves a spindle: the word
    // is read back 50 ms after each write and the word read is written again
    // until it reads 0 or it was read three times. False when a write or a
    // read fails.
    bool LeaveAmpCalibration(int spindle);
    bool WriteToolMcuMode(int spindle, int value);
    bool WriteToolMcuCommand(int spindle, int value);
    // frame: up to 12 bytes, byte 2k in the low byte of word k (so the
    // command letter, byte 1, is the high byte of word 0); answer: the 6
    // words of the answer frame, packed the same way.
    bool ToolMcuExchange(int spindle, const short frame[6], int parameter, short answer[6]);
    bool TransferOriginSensor(int spindle, int values[3], int operation);
    bool ReadStrokeMonitor(int spindle, float values[5], int operation);
    // buffer: at least 257 bytes.
    int ReadSerialMonitor(int spindle, int operation, uint8_t* buffer, int* newIndex,
                          int fromIndex);
    bool ReadAnybusAreas(int spindle, FieldbusMonitorRecord* record);

    // Reloads the three settings of section "TWinComms" (and writes them back).
    void LoadSettings(const std::string& iniPath);

    // --- fields ---
    // Tool memory link counters, by these indexes.
    enum ToolMemoryCounter {
        kFramesSent,
        kWriteFailures,
        kReadFailures,
        kRetryRequests,
        kRetriedExchanges,
        kBusyAnswers
    };
    int32_t ToolMemoryCounters[6] = {};
    WaveChannelList WaveChannels;
    int32_t NumeCount = kDefaultNumeCount;
    int32_t WaveCount = kDefaultWaveCount;
    bool DebugReceiveFlg = false;
    int32_t LinkCheck[32] = {};

    // Shows a numbered warning message (6: the spindle does not answer, 137:
    // the controller is not supported). When not set, the message table's
    // warning box is shown.
    std::function<void(int message)> ShowWarning;
    // Replaces the wait dialog of the bulk downloads (tests): answers a
    // progress window that stays the caller's.
    std::function<TransferProgress*(TComponent* owner)> CreateProgress;

    // The wait dialog of a bulk transfer, or of other long work, with the
    // panels of `parts` (kReceiveParts, kTransmitParts); null without windows
    // (refused false) or while another wait dialog is up (refused true). It
    // does not mark a transfer under way: the loop that exchanges does.
    static constexpr int kReceiveParts = 0x0B;  // message, first bar, Cancel
    static constexpr int kTransmitParts = 0x0F; // and the second bar
    static std::unique_ptr<TransferProgress> OpenWaitDialog(TComponent* owner, int parts,
                                                            bool& refused);

private:
    void Warn(int message);
    // After a read-index write without a good answer: reads the ring's words
    // back. 1: the controller holds the new index; 0: it does not; -1: the
    // read-back failed too.
    int ReadBackIndex(int spindle, const char* pointer, int next);
    // The slot a receive reads (see RingLook), or -1 when there is none;
    // `picked`: the look picked it.
    static int SlotToRead(const short words[3], int capacity, const RingLook& look, bool* picked);
    // After slot `slot` of a ring was read: whether the record read is whole
    // and still there, as RingLook tells (the second look, where one is
    // needed, goes into `seen`).
    bool StillThere(int spindle, const char* pointer, const short before[3], int capacity, int slot,
                    bool picked, RingSeen* seen);
    // SettleHeld's exchanges for ring 0 or 1; the record is the caller's.
    bool SettleHeldIndex(int spindle, int ring);
    int FinishResult(ResultRecord* out);

    // A record read from a ring whose read-index write and read-back both
    // failed: kept here and settled by the read index before anything new is
    // read from that ring, so it is neither lost nor filed twice.
    struct HeldRecord {
        bool held = false;
        short next = 0; // the read index that says the controller took it
    };
    HeldRecord heldResult_[32];
    ResultRecord heldResults_[32] = {};
    HeldRecord heldWave_[32];
    std::unique_ptr<WaveRecord> heldWaves_[32];
    bool downloadRefused_ = false;
    // See HoldExchanges: the hold, and the newest transfer mark made before
    // it.
    bool held_ = false;
    std::uint64_t heldFrom_ = 0;
    bool Refused() const;
    static bool ValidSpindle(int spindle) { return spindle >= 1 && spindle <= 32; }

    int fakeCounter_ = 0;
    ResultRecord lastFake_{};
    uint32_t fakeSeed_ = 1;
    int RandomBelow(int m);
};

// Decimal places of a step-program operand kind: 2 for the kinds 0x10, 0x20,
// 0x30 and 0x60 (low byte), else 0.
int OperandDecimals(int kind);
void StoreIntAsDouble(double* out, int value);
void AddDouble(double* sum, const double* add);

extern TWinComms* WinComms;
