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
};

class TWinComms : public Linkwire {
public:
    static constexpr int kDefaultNumeCount = 3600;
    static constexpr int kDefaultWaveCount = 25;
    static constexpr int kMaxNumeCount = 3600; // the result ring ends before R266000
    static constexpr int kMaxWaveCount = 34;   // the wave ring ends before R544200
    static constexpr int kNgWaveCount = 15;

    TWinComms();
    ~TWinComms();

    // --- word transfers ---
    bool WriteWords(int spindle, int block, const short* data, const char* device, int count);
    bool ReadWords(int spindle, int block, short* data, const char* device, int count);

    // --- link check ---
    bool CheckSpindle(int spindle);
    int ReadVersionClass(int spindle);

    bool FindWaveSelect(int code, int* scale, std::string* name) const;

    // --- converters (direction 0 words to value, 1 value to words) ---
    static short* ConvertQ16(float* value, short* words, int direction);
    static short* ConvertInt32(int* value, short* words, int direction);
    static short* ConvertScaled(float* value, short* words, int direction, int scale);
    static short* ConvertWord(short* value, short* words, int direction);
    static short* CopyBlock(void* field, short* words, int direction, int bytes);

    // --- status, clock, I/O ---
    bool TransferClock(int spindle, TDateTime* value, int direction);
    static bool ConvertClock(TDateTime* value, uint16_t words[3], int direction);
    bool TransferIoBits(int spindle, uint32_t bits[2], int direction, int selector);
    bool TransferRemoteInputFlag(int spindle, uint16_t* value, int direction);
    int ReadSpindleState(int spindle, uint32_t* extra);
    int ReadExecutionState(int spindle, uint32_t* extra);
    int CheckSpindleBusy(int spindle);

    // --- rings ---
    bool ResetRings(int spindle);
    int ReceiveResult(int spindle, ResultRecord* out);
    static bool DecodeResult(ResultRecord* record);
    static bool FilterResult(const ResultRecord* record, int kind);
    int ReceiveStoredResults(int spindle, ResultRecord* out, TComponent* owner, int newestCount);
    int ReceiveWave(int spindle, WaveRecord* out);
    bool DecodeWave(WaveRecord* record) const;
    bool TransferWaveExtraChannels(int spindle, int* exp1, int direction, int* exp2);
    bool ReceiveStoredWaves(int spindle, WaveRecord* out, int ring, const uint8_t* select,
                            TComponent* owner);
    void FakeResult(ResultRecord* out, WaveRecord* wave);

    // --- programs, tables and zones (direction 0 read, 1 write) ---
    bool ReadProgramDirectory(int spindle, ProgramDirectory* out);
    static void SwapWordBytes(void* buffer, int bytes);
    bool TransferProgramDate(int spindle, int program, int direction, TDateTime* value);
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

    // Reloads the three settings of section "TWinComms" (and writes them back).
    void LoadSettings(const std::string& iniPath);

    // --- fields ---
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

    // The wait dialog of a bulk download; null without windows (refused
    // false) or while another wait-dialog transfer runs (refused true).
    static std::unique_ptr<TransferProgress> OpenWaitDialog(TComponent* owner, bool& refused);

private:
    void Warn(int message);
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
