// The records the controller keeps in its rings and that the program stores,
// shows and files. Every record is an exact byte image (little-endian); the
// sizes are pinned below so a change of layout cannot slip through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

// Six BCD bytes of a controller date and time. As words: word 0 =
// (year - 2000) x 256 + month, word 1 = day x 256 + hour, word 2 = minute x
// 256 + second. The hour is in 12-hour form: 0x12 midnight, 0x01..0x11 a.m.,
// 0x32 noon, 0x21..0x31 p.m.
struct BcdDateTime {
    uint8_t Month;
    uint8_t Year; // year - 2000
    uint8_t Hour;
    uint8_t Day;
    uint8_t Second;
    uint8_t Minute;
};
static_assert(sizeof(BcdDateTime) == 6);

// One pressing result: 60 controller words as read from the ring, then decoded
// in place (the 32-bit values become floats or native integers).
struct ResultRecord {
    uint8_t Program; // 1..31
    uint8_t Spindle; // 1..32
    uint16_t Index;  // the controller's running number
    BcdDateTime DateTime;
    uint16_t LastStep;
    float PLoad;
    float PStroke;
    float PLoadrate;
    float FLoad;
    float FStroke;
    float FLoadrate;
    float BLoad;
    float CycleTime;
    float R1Speed;
    float R1Stroke;
    float R1Load;
    float R1Loadrate;
    int32_t R1Pio;
    int32_t JudgeCode;    // NG item bits, two 16-bit halves
    uint16_t JudgeEnable; // bit i enables judge item i; 0: nothing was judged
    uint16_t Word35;
    float UserHome;
    float SysHome;
    float ZNgLoad;
    float ZNgStroke;
    float R2Stroke;
    float R2Load;
    float R1Timer;    // carried as read
    uint16_t Word50;  // low byte: status byte; the whole word: WorkPos
    int16_t Word51;   // ZeroValue x 100
    uint16_t Tail[8]; // words 52..59

    uint8_t StatusByte() const { return static_cast<uint8_t>(Word50 & 0xFF); }
};
static_assert(sizeof(ResultRecord) == 120);
static_assert(offsetof(ResultRecord, DateTime) == 4);
static_assert(offsetof(ResultRecord, PLoad) == 12);
static_assert(offsetof(ResultRecord, CycleTime) == 40);
static_assert(offsetof(ResultRecord, R1Pio) == 60);
static_assert(offsetof(ResultRecord, JudgeCode) == 64);
static_assert(offsetof(ResultRecord, JudgeEnable) == 68);
static_assert(offsetof(ResultRecord, UserHome) == 72);
static_assert(offsetof(ResultRecord, R2Load) == 92);
static_assert(offsetof(ResultRecord, R1Timer) == 96);
static_assert(offsetof(ResultRecord, Word50) == 100);
static_assert(offsetof(ResultRecord, Word51) == 102);

constexpr int kResultWords = 60;
constexpr int kWaveWords = 8176;
constexpr int kWaveWordsTwoChannels = 4176;
constexpr int kWaveSamples = 1000;
constexpr int kWaveHeaderBytes = 352;

// One waveform: a 352-byte header that begins with the result of the cycle,
// then four channels of 1000 samples.
struct WaveRecord {
    ResultRecord Result;
    uint16_t Header1[96]; // bytes 120..311, carried as read
    uint16_t Word312;
    uint16_t Interval;              // sampling interval
    uint16_t Count;                 // sample count n, at most 1000
    uint16_t Channels;              // high byte: code of Exp1, low byte: code of Exp2
    uint16_t Header2[8];            // bytes 320..335, carried as read
    float JudgeBox[4];              // load limits, then stroke limits
    float Channel[4][kWaveSamples]; // load, stroke, Exp1, Exp2

    // The sample count bounded to what a channel holds.
    int SampleCount() const { return Count > kWaveSamples ? kWaveSamples : Count; }
};
static_assert(sizeof(WaveRecord) == 16352);
static_assert(offsetof(WaveRecord, Word312) == 312);
static_assert(offsetof(WaveRecord, Interval) == 314);
static_assert(offsetof(WaveRecord, Count) == 316);
static_assert(offsetof(WaveRecord, Channels) == 318);
static_assert(offsetof(WaveRecord, JudgeBox) == 336);
static_assert(offsetof(WaveRecord, Channel) == kWaveHeaderBytes);
static_assert(sizeof(WaveRecord) == kWaveWords * 2);

// One entry of a wave index file (".ggi").
struct WaveIndexRecord {
    ResultRecord Result;
    uint32_t Count;  // sample count N
    uint32_t Offset; // byte offset of the wave in the data file
    uint32_t Length; // bytes the wave occupies in the data file
    uint32_t Mode;   // 1 two channels, 2 four channels
};
static_assert(sizeof(WaveIndexRecord) == 136);
static_assert(offsetof(WaveIndexRecord, Count) == 120);

// Per-spindle collection switches ("ReceiveSetting.gdt").
struct CollectionEntry {
    int32_t NumReceive;    // 0 off, 1 on
    int32_t NumFilter;     // 0 all, 1 OK only, 2 NG only
    int32_t WaveReceive;   // 0 off, 1 two channels, 2 four channels
    int32_t WaveFilter;    // 0 all, 1 OK only, 2 NG only
    int32_t AnyCollection; // NumReceive + WaveReceive
};
static_assert(sizeof(CollectionEntry) == 20);

struct ReceiveSetting {
    CollectionEntry Entry[32]; // entry s - 1 for spindle s
};
static_assert(sizeof(ReceiveSetting) == 640);

#pragma pack(pop)

// Byte and word views of a record, for the in-place conversions.
template <typename T> inline uint16_t RecordWordAt(const T& record, size_t byteOffset) {
    uint16_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(&record) + byteOffset, 2);
    return w;
}
