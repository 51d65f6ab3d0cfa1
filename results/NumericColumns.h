// The 29 result columns that every result grid shows, with the formatter
// mask of each column, the per-window column widths and visibility flags,
// and the display filter of the numerical monitor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kNumericColumns = 29;

// The grid's header row as one comma text.
inline constexpr const char* kNumericHeader =
    "Spindle,Program,Index,Date,P.Load,P.Stroke,P.Loadrate,F.Load,F.Stroke,F.Loadrate,B.Load,"
    "Cycle_time,Judge,JudgeCode,R1.Speed,R1.Stroke,R1.Load,R1.Loadrate,R1.PIO,LastStep,UserHome,"
    "SysHome,Z.NGLoad,Z.NGStroke,R2.Stroke,R2.Load,R1.Timer,WorkPos,ZeroValue";

// Grid columns whose meaning the windows test by number.
constexpr int kColumnSpindle = 0;
constexpr int kColumnJudge = 12;
constexpr int kColumnJudgeCode = 13;

// The 64-bit formatter mask of each column. Columns 0 to 25 take bits 1 to
// 26; R1.Timer, WorkPos and ZeroValue take bits 30, 29 and 31. The upper 32
// bits are always 0.
struct NumericColumnMasks {
    std::array<std::uint64_t, kNumericColumns> Mask{};

    NumericColumnMasks() {
        for (int i = 0; i <= 25; ++i)
            Mask[static_cast<std::size_t>(i)] = std::uint64_t{1} << (i + 1);
        Mask[26] = 0x40000000u;
        Mask[27] = 0x20000000u;
        Mask[28] = 0x80000000u;
    }
    std::uint32_t Low(int column) const {
        return static_cast<std::uint32_t>(Mask[static_cast<std::size_t>(column)] & 0xFFFFFFFFu);
    }
    std::uint32_t High(int column) const {
        return static_cast<std::uint32_t>(Mask[static_cast<std::size_t>(column)] >> 32);
    }
};

// Column widths in pixels followed by the visibility flags (0 hidden,
// non-zero shown). The column chooser reads and writes only the flags.
struct NumericColumnSet {
    std::int32_t Width[kNumericColumns];
    std::int32_t Visible[kNumericColumns];
};
static_assert(sizeof(NumericColumnSet) == 2 * 29 * 4);
static_assert(offsetof(NumericColumnSet, Visible) == 29 * 4);

// The display filter: words 0..31 spindles 1..32 shown, words 32..62
// programs 1..31 shown, word 63 the judgement (0 all, 1 OK only, 2 NG only).
struct NumericFilter {
    std::int32_t Word[64];

    static constexpr int kProgramBase = 32;
    static constexpr int kJudge = 63;
    std::int32_t& Spindle(int n) { return Word[n - 1]; }
    std::int32_t& Program(int n) { return Word[kProgramBase + n - 1]; }
    std::int32_t& Judge() { return Word[kJudge]; }
    // The filter word of spindle n (1..32) or program n (1..31); 0 (hidden)
    // for a number outside those ranges.
    std::int32_t SpindleShown(int n) const { return n >= 1 && n <= 32 ? Word[n - 1] : 0; }
    std::int32_t ProgramShown(int n) const {
        return n >= 1 && n <= 31 ? Word[kProgramBase + n - 1] : 0;
    }
};
static_assert(sizeof(NumericFilter) == 64 * 4);
