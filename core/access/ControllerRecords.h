// Records of controller memory that the accessors move as whole blocks:
// programs, tables, zones and settings blocks; tools, backups, alarms and the
// servo amplifier. Every record is an exact byte image (little-endian) of the
// words the controller holds; sizes and offsets are pinned below each record.
#pragma once

#include <cstddef>
#include <cstdint>

// --- Programs, tables, zones and settings blocks ---------------------------

// One step of a program in the program's form. An operand whose kind is 0 is
// a plain 32-bit code; any other kind makes it the bits of a float.
struct ProgramStep {
    uint16_t Tag;  // tag number, bit 15 the remark flag
    uint16_t Code; // operation code, 0 = empty step
    int32_t Operand1;
    int32_t Operand2;
    uint16_t Jump; // tag number of the jump target
    uint8_t Operand2Kind;
    uint8_t Operand1Kind;
};
static_assert(sizeof(ProgramStep) == 16);
static_assert(offsetof(ProgramStep, Operand1) == 4 && offsetof(ProgramStep, Operand2) == 8);
static_assert(offsetof(ProgramStep, Jump) == 12 && offsetof(ProgramStep, Operand2Kind) == 14 &&
              offsetof(ProgramStep, Operand1Kind) == 15);

inline constexpr int kProgramSteps = 128;
inline constexpr int kProgramCount = 31;
inline constexpr int kProgramNameLength = 16;

// One program: 1056 controller words, program n at R000700 + 1056 x (n - 1).
struct ProgramBlock {
    ProgramStep Steps[kProgramSteps];
    char Name[kProgramNameLength]; // tool type name, NUL-filled when shorter
    uint8_t Rest[48];              // carried as it is
};
static_assert(sizeof(ProgramBlock) == 2112);
static_assert(offsetof(ProgramBlock, Name) == 2048 && offsetof(ProgramBlock, Rest) == 2064);

struct ProgramDirectoryEntry {
    int32_t Program;
    char Name[kProgramNameLength + 1]; // as stored, trailing spaces kept
    double Date;                       // date-time value, 0 when it does not decode
};
static_assert(sizeof(ProgramDirectoryEntry) == 32);
static_assert(offsetof(ProgramDirectoryEntry, Name) == 4 &&
              offsetof(ProgramDirectoryEntry, Date) == 24);

// The programs a spindle holds, in ascending order.
struct ProgramDirectory {
    ProgramDirectoryEntry Entry[kProgramCount];
    int32_t Count;
};
static_assert(sizeof(ProgramDirectory) == 1000);
static_assert(offsetof(ProgramDirectory, Count) == 992);

// The four value tables of a spindle in the order position, speed, load,
// home (32 values each).
inline constexpr int kValueTableEntries = 32;
using ValueTables = float[4 * kValueTableEntries];
static_assert(sizeof(ValueTables) == 512);

// One judgement item: NG output bits, use flag and the two limits.
struct JudgeItem {
    uint8_t LowerNgBit;
    uint8_t Use;
    uint8_t Zero;
    uint8_t UpperNgBit;
    float Lower;
    float Upper;
};
static_assert(sizeof(JudgeItem) == 12);
static_assert(offsetof(JudgeItem, Lower) == 4 && offsetof(JudgeItem, Upper) == 8);

inline constexpr int kJudgeItems = 16;
inline constexpr int kJudgeTables = 32;

// One judge table: 96 words, table t at R034492 + 96 x (t - 1).
struct JudgeTableBlock {
    JudgeItem Item[kJudgeItems];
};
static_assert(sizeof(JudgeTableBlock) == 192);

// Where the spindle's standard position comes from.
struct StandardPositionRecord {
    int16_t Kind; // 0 sensor, 1 system home position, 2 position table
    int16_t Reserved;
    float SystemHome;   // mm
    float TableValue;   // mm
    int32_t TableIndex; // 0-based
};
static_assert(sizeof(StandardPositionRecord) == 16);
static_assert(offsetof(StandardPositionRecord, SystemHome) == 4 &&
              offsetof(StandardPositionRecord, TableValue) == 8 &&
              offsetof(StandardPositionRecord, TableIndex) == 12);

inline constexpr int kZonePoints = 64;
inline constexpr int kZoneCount = 31;

struct ZonePoint {
    float X;
    float Y;
};
static_assert(sizeof(ZonePoint) == 8);

// One zone as the controller holds it (518 words, zone z at
// R503000 + 518 x (z - 1)), with floats in place of the hundredths.
struct ZoneBlock {
    ZonePoint Line1[kZonePoints]; // upper zone line
    ZonePoint Line2[kZonePoints]; // lower zone line
    int16_t Line1Count;
    int16_t Line2Count;
    float Line1Value;
    float Line2Value;
};
static_assert(sizeof(ZoneBlock) == 1036);
static_assert(offsetof(ZoneBlock, Line2) == 512 && offsetof(ZoneBlock, Line1Count) == 1024 &&
              offsetof(ZoneBlock, Line2Count) == 1026 && offsetof(ZoneBlock, Line1Value) == 1028 &&
              offsetof(ZoneBlock, Line2Value) == 1032);

struct ZoneDirectoryEntry {
    int32_t Zone;
    int32_t Line2Count;
    int32_t Line1Count;
};
static_assert(sizeof(ZoneDirectoryEntry) == 12);

// The zones of a spindle that hold points.
struct ZoneDirectory {
    ZoneDirectoryEntry Entry[kZoneCount];
    int32_t Count;
};
static_assert(sizeof(ZoneDirectory) == 376);

// The stroke range check of a spindle (R047216, 5 words).
struct StrokeRangeRecord {
    float Upper; // mm
    float Lower; // mm
    int16_t OutputBit;
    uint8_t Enable;
    uint8_t Reserved;
};
static_assert(sizeof(StrokeRangeRecord) == 12);
static_assert(offsetof(StrokeRangeRecord, OutputBit) == 8 &&
              offsetof(StrokeRangeRecord, Enable) == 10);

struct PortSettings {
    int32_t Value; // high word first on the controller
    int16_t Word2;
    int16_t Word3;
};
static_assert(sizeof(PortSettings) == 8);

// The three serial ports (R000100, 4 words each) and the word R000685.
struct PortSettingsRecord {
    PortSettings Port[3];
    int16_t Word685;
    int16_t Reserved;
};
static_assert(sizeof(PortSettingsRecord) == 28);
static_assert(offsetof(PortSettingsRecord, Word685) == 24);

// JOG speeds and what the JOG window shows of the connected tool.
struct JogSettingsRecord {
    int16_t Speeds[4];                     // R047128
    char ToolName[kProgramNameLength + 1]; // R000218, tool type name
    float SpeedInputMax;                   // R000253
    int16_t Word690;                       // R000690
};
static_assert(sizeof(JogSettingsRecord) == 36);
static_assert(offsetof(JogSettingsRecord, ToolName) == 8 &&
              offsetof(JogSettingsRecord, SpeedInputMax) == 28 &&
              offsetof(JogSettingsRecord, Word690) == 32);

// The fieldbus interface settings; every 16-bit word in a 32-bit field.
struct FieldbusSettingsRecord {
    int32_t DeviceType; // R000013 word 0
    int32_t Word13_1;
    int32_t Word13_2;
    int32_t Word22_0;
    uint8_t IpAddress[4];  // R000016
    uint8_t SubnetMask[4]; // R000018
    uint8_t Gateway[4];    // R000020
    int32_t Word22_1;
    int32_t Word28_0;
    int32_t Word28_1;
    char StationName[17]; // R000030, 16 characters
};
static_assert(sizeof(FieldbusSettingsRecord) == 60);
static_assert(offsetof(FieldbusSettingsRecord, IpAddress) == 16 &&
              offsetof(FieldbusSettingsRecord, Word22_1) == 28 &&
              offsetof(FieldbusSettingsRecord, StationName) == 40);

// --- Tools, motors, backups, alarms and the servo amplifier ----------------
