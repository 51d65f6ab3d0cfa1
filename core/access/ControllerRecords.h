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

inline constexpr int kZoneBlockPoints = 64;
inline constexpr int kZoneCount = 31;

struct ZonePoint {
    float X;
    float Y;
};
static_assert(sizeof(ZonePoint) == 8);

// One zone as the controller holds it (518 words, zone z at
// R503000 + 518 x (z - 1)), with floats in place of the hundredths.
struct ZoneBlock {
    ZonePoint Line1[kZoneBlockPoints]; // upper zone line
    ZonePoint Line2[kZoneBlockPoints]; // lower zone line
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

// One tool as the PC keeps it: 160 controller words (the tool block R000200,
// 140 words, then the motor block R000660, 20 words); every field lies at
// twice its controller word index. Words kept as they are (x100 marks a word
// in hundredths) and the reserved words travel unchanged both ways.
struct ToolRecord {
    float Full_scale;           // word 0, x100 on the controller
    float Gear_rate;            // word 2, x1000
    uint16_t CAL_voltage;       // word 4, hundredths
    uint16_t CAL_alowance;      // word 5
    uint16_t ZERO_alowance;     // word 6
    uint16_t Lead;              // word 7, hundredths of a mm
    float Maxmum_stroke;        // word 8, x100 (mm)
    int16_t Override_rate;      // word 10
    int16_t Full_scale_out;     // word 11, hundredths
    uint16_t Offset_gear;       // word 12
    uint16_t CAL_mode;          // word 13
    uint16_t ZERO_mode;         // word 14
    uint16_t Origin_mode;       // word 15
    uint16_t Motor_EEPROM_pos;  // word 16
    uint16_t acc_time;          // word 17
    char Tool_type_name[16];    // words 18-25, NUL-filled (spaces and bytes exchanged on the
                                // controller)
    char Motor_type_name[16];   // words 26-33, bytes as they are
    char Model_number[16];      // words 34-41, bytes as they are
    float Trq_Curnt_Gain;       // word 42, x100
    float Trq_Curnt_Offset;     // word 44, x100
    int32_t Encoder_Pulse;      // word 46 = enc_base_reso x enc_magnify
    uint16_t OverrideUuseFlag;  // word 48
    uint16_t TDKind;            // word 49
    float TrqInpMax;            // word 50, x100
    uint16_t TrqCoef;           // word 52, hundredths
    uint16_t SpdInpMax;         // word 53
    uint16_t Origin_Limit;      // word 54
    uint16_t enc_option;        // word 55
    uint16_t acc_time_pls;      // word 56
    uint16_t LoadCorrectionFlg; // word 57
    int16_t LoadCorrectionA[2]; // word 58: digits, decimals
    int16_t LoadCorrectionB[2]; // word 60
    int16_t LoadCorrectionC[2]; // word 62
    uint16_t Reserved64[18];
    int16_t orgn_drct; // word 82
    uint16_t Reserved83;
    float orgn_spd_Q16;      // word 84, 16.16
    float creep_spd_Q16;     // word 86
    uint16_t orgn_snsr_lgic; // word 88
    uint16_t target;         // word 89
    uint16_t Reserved90[8];
    float kp_id_Q16; // word 98
    float ki_id_Q16;
    float kp_iq_Q16;
    float ki_iq_Q16;
    uint16_t crnt_gain_dly; // word 106
    uint16_t spd_gain_dly;
    float kp_omega_Q16; // word 108
    float ki_omega_Q16;
    float stp_spd1_Q16;
    float stp_spd_rate_Q16;
    float acc_rps_stp1_Q16;
    float acc_rps_rate_Q16;
    float ki_pos_Q16;
    uint16_t pos_itg_time; // word 122
    uint16_t Reserved123;
    int32_t itg_pos_lmt;     // word 124
    int32_t in_position;     // word 126
    uint16_t E_thrmal_snstv; // word 128
    uint16_t thrs_rgn_thrm;
    uint16_t thrs_pb_thrm;
    uint16_t SoftServoOffTime;
    uint16_t Reserved132[8];
    uint16_t Encoder_type; // word 140: the motor block
    uint16_t mag_pole_N;
    int16_t enc_offset;
    uint16_t Reserved143;
    float ratd_crnt_Q16; // word 144
    float max_ratd_crnt_Q16;
    float max_spd_Q16;
    float Ke_Q16;
    float La_Q16;
    uint16_t enc_base_reso; // word 154
    uint16_t enc_magnify;
    float spd_Imax_Q16_if; // word 156
    float i_Smax_Q16_if;
};
static_assert(sizeof(ToolRecord) == 320);
static_assert(offsetof(ToolRecord, Gear_rate) == 4);
static_assert(offsetof(ToolRecord, Maxmum_stroke) == 16);
static_assert(offsetof(ToolRecord, Override_rate) == 20);
static_assert(offsetof(ToolRecord, acc_time) == 34);
static_assert(offsetof(ToolRecord, Tool_type_name) == 36);
static_assert(offsetof(ToolRecord, Motor_type_name) == 52);
static_assert(offsetof(ToolRecord, Model_number) == 68);
static_assert(offsetof(ToolRecord, Trq_Curnt_Gain) == 84);
static_assert(offsetof(ToolRecord, Encoder_Pulse) == 92);
static_assert(offsetof(ToolRecord, OverrideUuseFlag) == 96);
static_assert(offsetof(ToolRecord, TrqInpMax) == 100);
static_assert(offsetof(ToolRecord, LoadCorrectionFlg) == 114);
static_assert(offsetof(ToolRecord, LoadCorrectionA) == 116);
static_assert(offsetof(ToolRecord, Reserved64) == 128);
static_assert(offsetof(ToolRecord, orgn_drct) == 164);
static_assert(offsetof(ToolRecord, orgn_spd_Q16) == 168);
static_assert(offsetof(ToolRecord, orgn_snsr_lgic) == 176);
static_assert(offsetof(ToolRecord, kp_id_Q16) == 196);
static_assert(offsetof(ToolRecord, crnt_gain_dly) == 212);
static_assert(offsetof(ToolRecord, kp_omega_Q16) == 216);
static_assert(offsetof(ToolRecord, ki_pos_Q16) == 240);
static_assert(offsetof(ToolRecord, pos_itg_time) == 244);
static_assert(offsetof(ToolRecord, itg_pos_lmt) == 248);
static_assert(offsetof(ToolRecord, in_position) == 252);
static_assert(offsetof(ToolRecord, E_thrmal_snstv) == 256);
static_assert(offsetof(ToolRecord, Reserved132) == 264);
static_assert(offsetof(ToolRecord, Encoder_type) == 280);
static_assert(offsetof(ToolRecord, ratd_crnt_Q16) == 288);
static_assert(offsetof(ToolRecord, La_Q16) == 304);
static_assert(offsetof(ToolRecord, enc_base_reso) == 308);
static_assert(offsetof(ToolRecord, spd_Imax_Q16_if) == 312);
static_assert(offsetof(ToolRecord, i_Smax_Q16_if) == 316);

// The motor monitor C000326 (26 words) as the PC keeps it.
struct MotorMonitorRecord {
    int16_t Word[4];      // words 0-3 (word 0 = 11 positioned, word 3 non-zero moving)
    float Speed;          // rpm, 16.16 in words 4-5
    int32_t EncoderCount; // words 6-7
    float Value8;         // 16.16
    float Value10;        // / 100
    int16_t Word12;
    int16_t Word13;
    int32_t Value14;
    int16_t Word16;
    int16_t Word17;
    float Value18; // 16.16
    float Value20; // 16.16
    float Value22; // / 100
    int32_t Value24;
};
static_assert(sizeof(MotorMonitorRecord) == 52);

// The A/D monitor: live values (mode 0) or the tool's data (other modes).
struct AdMonitorRecord {
    int32_t Spare[2]; // always 0
    MotorMonitorRecord Motor;
    char ToolTypeName[20]; // up to 16 characters, NUL-terminated
    float MaxMotorSpeed;   // max_spd_Q16
    float TrqInpMax;
    float MaxRatedCurrent; // max_ratd_crnt_Q16
    float MaxSpeed;        // mm/s
    float Speed;           // mm/s
    float Position;        // mm
    float Value372;        // C000372, 16.16
    int32_t Value722[2];   // C000722
};
static_assert(sizeof(AdMonitorRecord) == 8 + 52 + 20 + 28 + 8);

// A manual motor command: 15 words at C000310 (a Q16, b, c, d Q16, e Q16,
// f x100, g, h, i); g and j also travel alone.
struct MotorCommandRecord {
    float A;   // motor speed (rpm)
    int32_t B; // target position (encoder pulses)
    int32_t C;
    float D;
    float E;
    float F;
    int16_t G;
    int16_t H;
    int16_t I;
    int16_t J;
};
static_assert(sizeof(MotorCommandRecord) == 32);

// The current tool window's values.
struct ToolProofreadRecord {
    float LiveA;
    float LiveB;
    float Full_scale;
    int16_t Full_scale_out;
    uint16_t CAL_voltage;
    uint16_t CAL_alowance;
    uint16_t ZERO_alowance;
    int16_t Override_rate;     // word 10
    uint16_t OverrideUuseFlag; // word 48
};
static_assert(sizeof(ToolProofreadRecord) == 24);

// The memory chip of a tool as the PC keeps it; the chip holds each field as
// one or more lettered items (ToolMCUCom.h). Texts are NUL-terminated when
// shorter than their field.
struct ToolMcuRecord {
    char ToolId[24];            // 'A'
    char ToolType[24];          // 'B', 'H', 'I'
    int32_t FullScale;          // 'C', x100 (Nm)
    uint16_t FullScaleOutput;   // 'D', 12-bit count of 2.5 V
    uint16_t CalVoltage;        // 'E', 12-bit count of 2.5 V
    char ProofreadDate[12];     // 'F', "yymmdd"
    uint16_t TorqueCoefficient; // 'G', x100 (%)
    uint16_t Reserved70;
    int32_t TotalOperations; // 'J', 'K'
    float TotalMoved;        // 'L', 'M', metres
    char CoefficientA[16];   // 'N', decimal text
    char CoefficientB[16];   // 'O'
    char CoefficientC[16];   // 'P'
};
static_assert(sizeof(ToolMcuRecord) == 128);
static_assert(offsetof(ToolMcuRecord, ToolType) == 24 && offsetof(ToolMcuRecord, FullScale) == 48);
static_assert(offsetof(ToolMcuRecord, FullScaleOutput) == 52 &&
              offsetof(ToolMcuRecord, CalVoltage) == 54);
static_assert(offsetof(ToolMcuRecord, ProofreadDate) == 56 &&
              offsetof(ToolMcuRecord, TorqueCoefficient) == 68);
static_assert(offsetof(ToolMcuRecord, TotalOperations) == 72 &&
              offsetof(ToolMcuRecord, TotalMoved) == 76);
static_assert(offsetof(ToolMcuRecord, CoefficientA) == 80 &&
              offsetof(ToolMcuRecord, CoefficientB) == 96 &&
              offsetof(ToolMcuRecord, CoefficientC) == 112);

// A tool memory proofread file (".gtm"): the chip record, then the
// allowances the controller keeps in the spindle's tool block.
struct ToolMcuProofreadFile {
    ToolMcuRecord Record;
    uint16_t Override;      // x10 (%)
    uint16_t Reserved130;   // always 0
    uint16_t ZeroAllowance; // %
    uint16_t CalAllowance;  // %
};
static_assert(sizeof(ToolMcuProofreadFile) == 136);
static_assert(offsetof(ToolMcuProofreadFile, Override) == 128 &&
              offsetof(ToolMcuProofreadFile, Reserved130) == 130);
static_assert(offsetof(ToolMcuProofreadFile, ZeroAllowance) == 132 &&
              offsetof(ToolMcuProofreadFile, CalAllowance) == 134);

// The memory a backup holds: 64,576 words of one spindle.
struct BackupImage {
    static constexpr int kWords = 64576;
    static constexpr int kHeadWords = 200; // R000000
    static constexpr int kBlocks = 100;    // R000200 + 469 k
    static constexpr int kBlockWords = 469;
    static constexpr int kTailAddress = 47100; // R047100, 900 words
    static constexpr int kTailWords = 900;
    static constexpr int kZoneStart = 48000; // image word of zone 1
    static constexpr int kZoneAddress = 503000;
    static constexpr int kZones = 31;
    static constexpr int kZoneWords = 518;
    int16_t Words[kWords];
};
static_assert(sizeof(BackupImage) == 129152);
static_assert(BackupImage::kHeadWords + BackupImage::kBlocks * BackupImage::kBlockWords ==
              BackupImage::kTailAddress);
static_assert(BackupImage::kTailAddress + BackupImage::kTailWords == BackupImage::kZoneStart);
static_assert(BackupImage::kZoneStart + 32 * BackupImage::kZoneWords == BackupImage::kWords);

// One record of the alarm ring R500000 (6 words).
struct AlarmRecord {
    int16_t Code;      // unsigned on the controller; 0 = empty
    uint8_t Date[6];   // BCD: month, year - 2000, hour, day, second, minute
    int16_t Detail[2]; // 32-bit, high word first
};
static_assert(sizeof(AlarmRecord) == 12);
static_assert(offsetof(AlarmRecord, Date) == 2);

// One row of the alarm history as the PC lists it.
struct AlarmRow {
    int32_t Code; // 0 .. 65535
    int32_t Detail;
    double DateTime;
    int32_t DateFlag; // 0 no alarm, 1 decoded, 2 not a valid date (1 January 2000)
};

// EEPROM page 1 (16 bytes, 32-bit fields in PC order on the PC).
struct EepromPage1 {
    uint8_t ProductionDate[3]; // BCD: year - 2000, month, day
    uint8_t Spare1;
    int32_t TotalOperations;
    uint8_t CorrectionDate[3]; // BCD
    uint8_t Spare2;
    int32_t Kept; // the controller's value survives a write
};
static_assert(sizeof(EepromPage1) == 16);
static_assert(offsetof(EepromPage1, TotalOperations) == 4);
static_assert(offsetof(EepromPage1, CorrectionDate) == 8);

// EEPROM page 2.
struct EepromPage2 {
    uint8_t BatteryDate[3]; // BCD: year - 2000, month, day
    uint8_t Spare;
    int32_t BackupTime;  // hours on the PC, minutes on the controller
    float MovedDistance; // x 1000 as 32-bit on the controller
    int32_t Field3;
};
static_assert(sizeof(EepromPage2) == 16);

struct MaintenanceInfoRecord {
    int16_t SoftwareVersion; // R000010
    int16_t Version2;        // C000007
    int32_t Work[2];
    int32_t DateFormat; // R000008
    // EEPROM page 0: the hardware version (two numbers), the serial number
    // (10 characters, unterminated when all are used) and, in bytes 12-15,
    // a field the controller's value survives a write.
    uint8_t Page0[16];
    EepromPage1 Page1;
    EepromPage2 Page2;
};
static_assert(sizeof(MaintenanceInfoRecord) == 64);
static_assert(offsetof(MaintenanceInfoRecord, Page0) == 16);
static_assert(offsetof(MaintenanceInfoRecord, Page1) == 32);
static_assert(offsetof(MaintenanceInfoRecord, Page2) == 48);

// Amplifier calibration: 20 fields of 32 bits. Fields 0-6 are 16.16
// values; fields 7-18 four channel groups {a 16.16, r (low half a word, third
// byte a page checksum), b 16.16}; field 19 the channel number.
struct AmpCalibrationGroup {
    float A;
    int32_t R;
    float B;
};
struct AmpCalibrationRecord {
    float Value[7];
    AmpCalibrationGroup Group[4];
    int32_t Channel;
};
static_assert(sizeof(AmpCalibrationRecord) == 80);
static_assert(offsetof(AmpCalibrationRecord, Group) == 28);

// The fieldbus monitor: C000026 and C000070, each 20 words and the same
// words as 40 bytes (low byte first), then the fieldbus type R000022.
struct FieldbusArea {
    int16_t Words[20];
    uint8_t Bytes[40];
};
struct FieldbusMonitorRecord {
    FieldbusArea Area[2];
    int16_t Type;
};
static_assert(sizeof(FieldbusMonitorRecord) == 162);
