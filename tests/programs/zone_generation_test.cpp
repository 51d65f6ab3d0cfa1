// Zone lines from reference waves, the controller zone block conversions and
// the zone file, without any window.
#include "platform/Files.h"
#include "programs/ZoneGeneration.h"
#include "tests/programs/ZoneTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using zone_test::Operation;
using zone_test::RisingWave;
using zone_test::SetOf;
using zone_test::WaveOf;

namespace {

std::vector<float> Column(const ZonePolyline& line, int v) {
    std::vector<float> out;
    for (int i = 0; i < line.Count; ++i)
        out.push_back(line.Point[i][v]);
    return out;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4) << "point " << i;
}

// Each case gives the waves, an Operation(dots, range start, range end, lower margin, upper
// margin) and the expected points; both lines share the strokes, the upper line adds the upper
// margin to the highest load and the lower line subtracts the lower margin from the lowest.
TEST(ZoneGeneration, LinesFromReferenceWaves) {
    struct Case {
        const char* name;
        std::vector<WaveRecord> waves;
        ZoneOperation op;
        bool built;
        std::vector<float> strokes, upper, lower;
    };
    const WaveRecord line = RisingWave(0, 100, 101, 0.1f); // load = stroke / 10
    // Worked for the first case: 5 dots over 0..100 fall 25 apart, and at stroke 25 the load is
    // 2.5, so upper 3.5 and lower 1.5. In the second, dots fall 40 apart up to 160, but the wave
    // ends at 100, so only 0, 40 and 80 remain, with upper margin 2 and lower margin 1. In the
    // third, the upper line follows the 0.2 wave (20 + 0.5 at 100) and the lower line the 0.1 wave
    // (10 - 0.5). Zero margins, 1 or 14 dots, an empty range and no waves are refused.
    const Case cases[] = {
        {"one rising wave",
         {line},
         Operation(5, 0, 100, 1, 1),
         true,
         {0, 25, 50, 75, 100},
         {1, 3.5f, 6, 8.5f, 11},
         {-1, 1.5f, 4, 6.5f, 9}},
        {"a range beyond every wave cuts both lines",
         {line},
         Operation(5, 0, 160, 1, 2),
         true,
         {0, 40, 80},
         {2, 6, 10},
         {-1, 3, 7}},
        {"highest and lowest of two waves",
         {line, RisingWave(0, 100, 101, 0.2f)},
         Operation(3, 0, 100, 0.5f, 0.5f),
         true,
         {0, 50, 100},
         {0.5f, 10.5f, 20.5f},
         {-0.5f, 4.5f, 9.5f}},
        {"a wave without samples is skipped",
         {WaveOf({}), line},
         Operation(2, 0, 100, 1, 1),
         true,
         {0, 100},
         {1, 11},
         {-1, 9}},
        {"upper margin 0", {line}, Operation(5, 0, 100, 1, 0), false, {}, {}, {}},
        {"lower margin 0", {line}, Operation(5, 0, 100, 0, 1), false, {}, {}, {}},
        {"one dot", {line}, Operation(1, 0, 100, 1, 1), false, {}, {}, {}},
        {"14 dots", {line}, Operation(14, 0, 100, 1, 1), false, {}, {}, {}},
        {"range start at its end", {line}, Operation(5, 50, 50, 1, 1), false, {}, {}, {}},
        {"no waves", {}, Operation(5, 0, 100, 1, 1), false, {}, {}, {}},
    };
    // A refused build must leave the output untouched; a built one must give the expected strokes
    // and loads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = SetOf(c.waves);
        ZoneLines lines;
        // The 0x5A fill makes any write visible, so the memcmp below can tell a refused build that
        // left the output alone from one that wrote part of it.
        std::memset(&lines, 0x5A, sizeof lines);
        const ZoneLines before = lines;
        // ASSERT ends the whole test on a wrong answer, since the later checks only mean something
        // when the lines were built.
        ASSERT_EQ(BuildZoneLines(c.op, *set, &lines), c.built);
        if (!c.built) {
            EXPECT_EQ(std::memcmp(&lines, &before, sizeof lines), 0);
            continue;
        }
        ExpectNear(Column(lines.Line[0], 1), c.strokes);
        ExpectNear(Column(lines.Line[1], 1), c.strokes);
        ExpectNear(Column(lines.Line[0], 0), c.upper);
        ExpectNear(Column(lines.Line[1], 0), c.lower);
        // Past the count nothing but the strokes of the dots not reached.
        const int n = lines.Line[0].Count;
        // The 0x5A fill would leave non-zero bytes here, so these checks demand that the loads of
        // every unused point and the stroke of the first unused point are written as zero.
        for (int k = n; k < kZonePoints; ++k)
            EXPECT_EQ(lines.Line[0].Point[k][0], 0.0f) << k;
        EXPECT_EQ(lines.Line[0].Point[n][1], 0.0f);
    }
}

// LookupEnvelope gives, at one stroke, the lowest, highest and average load over the set's waves.
// Found is false only in the case with no waves; a wave that never reaches the stroke gives
// kNoLoad with an average of 0.
TEST(ZoneGeneration, EnvelopeLookup) {
    struct Case {
        const char* name;
        std::vector<WaveRecord> waves;
        float stroke;
        bool found;
        float lowest, highest, average;
    };
    // Worked: at stroke 4 the slopes 1 and 3 give 4 and 12, and the third wave starts at 20 and
    // gives nothing, yet the sum is divided by all three waves, 16 / 3. Falling from (10, 10) to
    // (2, 20), stroke 6 lies halfway, so the load is 15. Where two samples share the stroke, the
    // expected load is that of the later one when rising (7) and of the earlier one when falling
    // (8).
    const Case cases[] = {
        {"no waves", {}, 5, false, kNoLoad, kNoLoad, 0},
        {"two equal strokes give the second load",
         {WaveOf({{5, 1}, {5, 7}, {9, 9}})},
         5,
         true,
         7,
         7,
         7},
        {"average over three waves, one missing",
         {RisingWave(0, 10, 11, 1), RisingWave(0, 10, 11, 3), RisingWave(20, 30, 11, 1)},
         4,
         true,
         4,
         12,
         (4.0f + 12.0f) / 3},
        {"a wave falling back through the stroke",
         {WaveOf({{8, 0}, {10, 10}, {2, 20}})},
         6,
         true,
         15,
         15,
         15},
        {"falling through two equal strokes",
         {WaveOf({{12, 0}, {10, 8}, {10, 4}, {2, 2}})},
         10,
         true,
         8,
         8,
         8},
        {"a stroke beyond every sample", {RisingWave(0, 10, 11, 1)}, 12, true, kNoLoad, kNoLoad, 0},
        {"a rising wave starting beyond",
         {RisingWave(10, 20, 11, 1)},
         5,
         true,
         kNoLoad,
         kNoLoad,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoneEnvelope e = LookupEnvelope(*SetOf(c.waves), c.stroke);
        EXPECT_EQ(e.Found, c.found);
        EXPECT_NEAR(e.Lowest, c.lowest, 1e-4);
        EXPECT_NEAR(e.Highest, c.highest, 1e-4);
        EXPECT_NEAR(e.Average, c.average, 1e-4);
    }
}

// Dot k of 13 sits at smoothed point 5k, so its stroke 5k + 1 and its load 10l + k match the
// 61-point line built above.
TEST(ZoneBlocks, EveryFifthPointComesBackAsADot) {
    // 61 smoothed points a line whose every fifth point is dot k of 13.
    ZoneLines smoothed{};
    for (int l = 0; l < 2; ++l) {
        smoothed.Line[l].Count = 61;
        for (int i = 0; i < 61; ++i) {
            smoothed.Line[l].Point[i][0] =
                10.0f * static_cast<float>(l) + static_cast<float>(i) / 5.0f;
            smoothed.Line[l].Point[i][1] = static_cast<float>(i) + 1.0f;
        }
    }
    ZoneLines lines{};
    for (int l = 0; l < 2; ++l) {
        lines.Line[l].Count = 13;
        for (int k = 0; k < 13; ++k) {
            lines.Line[l].Point[k][0] = 10.0f * static_cast<float>(l) + static_cast<float>(k);
            lines.Line[l].Point[k][1] = 5.0f * static_cast<float>(k) + 1.0f;
        }
    }
    // The range 1..61 matches the strokes of the first and last smoothed points; it travels in the
    // block as Line1Value and Line2Value and comes back as RangeStart and RangeEnd.
    ZoneOperation op = Operation(13, 1, 61, 1, 1);
    const ZoneBlock block = ZoneBlockFromLines(smoothed, op);
    EXPECT_EQ(block.Line1Count, 61);
    EXPECT_EQ(block.Line2Count, 61);
    // Point 5 holds stroke 6 and load 5 / 5 = 1, so X carries the stroke and Y the load.
    EXPECT_FLOAT_EQ(block.Line1[5].X, 6.0f); // stroke first
    EXPECT_FLOAT_EQ(block.Line1[5].Y, 1.0f);
    EXPECT_FLOAT_EQ(block.Line1Value, 1.0f);
    EXPECT_FLOAT_EQ(block.Line2Value, 61.0f);

    ZoneLines back;
    ZoneOperation got{};
    // Reading back must give the 13 dots and the dot count from the 61 points of each line.
    ASSERT_TRUE(ZoneLinesFromBlock(block, &back, &got));
    for (int l = 0; l < 2; ++l) {
        ASSERT_EQ(back.Line[l].Count, 13);
        for (int k = 0; k < 13; ++k) {
            EXPECT_NEAR(back.Line[l].Point[k][0], lines.Line[l].Point[k][0], 1e-4);
            EXPECT_NEAR(back.Line[l].Point[k][1], lines.Line[l].Point[k][1], 1e-4);
        }
    }
    EXPECT_EQ(got.Dots, 13);
    EXPECT_FLOAT_EQ(got.RangeStart, 1.0f);
    EXPECT_FLOAT_EQ(got.RangeEnd, 61.0f);

    // An empty line is no zone; counts beyond a line hold at most 13 dots.
    ZoneBlock empty = block;
    // Line1Count 0 refuses the block. A negative Line2Count refuses it even when the other count
    // is too large, while two oversized counts are accepted and cut to 13 dots per line.
    empty.Line1Count = 0;
    EXPECT_FALSE(ZoneLinesFromBlock(empty, &back, &got));
    ZoneBlock big = block;
    big.Line1Count = 500;
    big.Line2Count = -3;
    EXPECT_FALSE(ZoneLinesFromBlock(big, &back, &got));
    big.Line2Count = 500;
    ASSERT_TRUE(ZoneLinesFromBlock(big, &back, &got));
    EXPECT_EQ(back.Line[0].Count, 13);
    EXPECT_EQ(back.Line[1].Count, 13);
}

// The fixture owns a temporary folder; ValidBytes writes a zone file through WriteZoneFile and
// returns its bytes, so each test can damage a copy at known offsets.
class ZoneFileTest : public ::testing::Test {
protected:
    // EXPECT_TRUE reports a failed write but still returns the path, so the following read sees no
    // such file.
    std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = dir_ / name;
        EXPECT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        return path;
    }
    // A valid file with a trailer, as bytes.
    std::vector<unsigned char> ValidBytes() {
        // The upper line has 3 points, loads 5, 6 and 7 at strokes 10, 20 and 30; the lower line
        // stays empty.
        ZoneLines lines{};
        lines.Line[0].Count = 3;
        for (int k = 0; k < 3; ++k) {
            lines.Line[0].Point[k][0] = 5.0f + static_cast<float>(k);
            lines.Line[0].Point[k][1] = 10.0f * static_cast<float>(k + 1);
        }
        auto waves = SetOf({RisingWave(0, 100, 101, 0.1f), RisingWave(0, 100, 101, 0.3f)});
        // Dots 7, range 2..90, lower margin 1.5 and upper margin 2.5; ScaleMode and Manual are set
        // so their copies in the trailer can be checked.
        ZoneOperation op = Operation(7, 2, 90, 1.5f, 2.5f);
        op.ScaleMode = 2;
        op.Manual[0] = -1;
        op.Manual[3] = 120;
        const std::string path = dir_ / "valid.ggz";
        EXPECT_TRUE(WriteZoneFile(path, lines, *waves, op));
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(ReadFileBytes(path, bytes));
        return bytes;
    }
    // Writes v's bytes at any offset through memcpy, so unaligned fields can be overwritten
    // without an unaligned store.
    template <typename T> static void Put(std::vector<unsigned char>& b, size_t at, T v) {
        std::memcpy(b.data() + at, &v, sizeof v);
    }
    TempDir dir_;
};

TEST_F(ZoneFileTest, RoundTripKeepsEveryBlock) {
    const std::vector<unsigned char> bytes = ValidBytes();
    // The 167396 bytes hold the two-line block of 1224 bytes (612 per line, its count at 608 in
    // the line), ten wave slots of 16612 bytes from 1224, a slot count at 167344 and a 48-byte
    // trailer from 167348.
    ASSERT_EQ(bytes.size(), 167396u);
    auto file = ReadZoneFile(dir_ / "valid.ggz");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->HasTrailer);
    EXPECT_EQ(std::memcmp(&file->Lines, bytes.data(), sizeof file->Lines), 0);
    EXPECT_EQ(std::memcmp(&file->Waves, bytes.data() + 1224, sizeof file->Waves), 0);
    // A written file carries mark 100; a mark of 99 makes the read refuse the file.
    EXPECT_EQ(+file->Trailer.Mark, 100);
    EXPECT_EQ(+file->Trailer.ScaleMode, 2);
    EXPECT_EQ(+file->Trailer.Dots, 7);
    EXPECT_EQ(+file->Trailer.Zero, 0);
    EXPECT_FLOAT_EQ(file->Trailer.LowerMargin, 1.5f);
    EXPECT_FLOAT_EQ(file->Trailer.UpperMargin, 2.5f);
    EXPECT_FLOAT_EQ(file->Trailer.Manual[3], 120.0f);

    ZoneOperation current = Operation(3, 0, 1, 9, 9);
    current.ScaleMode = 1;
    current.Manual[0] = 42;
    // Dots, range and margins come from the trailer, replacing the current 3, 0..1 and 9s.
    const ZoneOperation op = OperationFromFile(*file, current);
    EXPECT_EQ(op.Dots, 7);
    EXPECT_FLOAT_EQ(op.RangeStart, 2);
    EXPECT_FLOAT_EQ(op.RangeEnd, 90);
    EXPECT_FLOAT_EQ(op.LowerMargin, 1.5f);
    EXPECT_FLOAT_EQ(op.UpperMargin, 2.5f);
    EXPECT_EQ(op.ScaleMode, 1); // scale mode and manual scale stay
    EXPECT_FLOAT_EQ(op.Manual[0], 42);
}

TEST_F(ZoneFileTest, FileWithoutTrailerDerivesDotsRangeAndMargins) {
    std::vector<unsigned char> bytes = ValidBytes();
    // Cut to 167348 bytes, the file ends at the slot count, so no trailer is read.
    bytes.resize(167348);
    auto file = ReadZoneFile(WriteBytes("old.ggz", bytes));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->HasTrailer);
    const ZoneOperation op = OperationFromFile(*file, Operation(9, 0, 1, 9, 9));
    // With no trailer, the dots are the upper line's 3 points and the range runs from its first
    // stroke, 10, to its last, 30.
    EXPECT_EQ(op.Dots, 3);
    EXPECT_FLOAT_EQ(op.RangeStart, 10);
    EXPECT_FLOAT_EQ(op.RangeEnd, 30);
    // The average of loads 1 and 3 at stroke 10.
    EXPECT_NEAR(op.LowerMargin, 2.0f, 1e-4);
    EXPECT_NEAR(op.UpperMargin, 2.0f, 1e-4);

    // An empty upper line: 5 dots; no waves: the margins stay.
    Put<int32_t>(bytes, 608, 0);
    Put<uint32_t>(bytes, 1224 + 166120, 0);
    auto bare = ReadZoneFile(WriteBytes("bare.ggz", bytes));
    ASSERT_NE(bare, nullptr);
    const ZoneOperation op2 = OperationFromFile(*bare, Operation(9, 0, 1, 9, 8));
    EXPECT_EQ(op2.Dots, 5);
    EXPECT_FLOAT_EQ(op2.LowerMargin, 9);
    EXPECT_FLOAT_EQ(op2.UpperMargin, 8);
}

// Each case damages a fresh copy of the valid bytes by overwriting one field or by cutting the
// file; every case but the cut by one byte must be refused with nullptr.
TEST_F(ZoneFileTest, DamagedFilesAreRefused) {
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
        size_t size; // 0: the whole file
    };
    // A line's count sits at 608 in its 612-byte record, the slot count after the ten 16612-byte
    // slots, a wave's sample count at 316 in its slot and the trailer's dot count 8 bytes in.
    const size_t trailer = 167348, waves = 1224;
    const Case cases[] = {
        {"mark 99", trailer, 99, 0},
        {"upper count 14", 608, 14, 0},
        {"lower count -1", 612 + 608, -1, 0},
        {"overlay count 11", waves + 166120, 11, 0},
        {"a wave of 1001 samples", waves + 16612 + 316, 1001, 0},
        {"trailer dots 14", trailer + 8, 14, 0},
        {"trailer dots 1", trailer + 8, 1, 0},
        {"a short wave block", 0, 0, 100000},
        {"a short line block", 0, 0, 1000},
        {"a trailer cut short", 0, 0, 167396 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = ValidBytes();
        if (c.size) {
            bytes.resize(c.size);
        } else if (std::string(c.name).find("1001") != std::string::npos) {
            Put<uint16_t>(bytes, c.at, static_cast<uint16_t>(c.value));
        } else {
            Put<int32_t>(bytes, c.at, c.value);
        }
        auto file = ReadZoneFile(WriteBytes("bad.ggz", bytes));
        if (c.size == 167396 - 1) {
            // Not the size of a file with trailer: read as one without.
            ASSERT_NE(file, nullptr);
            EXPECT_FALSE(file->HasTrailer);
        } else {
            EXPECT_EQ(file, nullptr);
        }
    }
    // A file that does not exist also gives nullptr.
    EXPECT_EQ(ReadZoneFile(dir_ / "missing.ggz"), nullptr);
}

// Dots 2 and 13 are kept, next to 1 and 14 refused in DamagedFilesAreRefused, and pass through
// OperationFromFile unchanged.
TEST_F(ZoneFileTest, TrailerDotCountsAtBothBoundsAreKept) {
    const size_t trailerDots = 167348 + 8;
    for (int32_t dots : {2, 13}) {
        SCOPED_TRACE(dots);
        std::vector<unsigned char> bytes = ValidBytes();
        Put<int32_t>(bytes, trailerDots, dots);
        auto file = ReadZoneFile(WriteBytes("edge.ggz", bytes));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->HasTrailer);
        EXPECT_EQ(OperationFromFile(*file, Operation(9, 0, 1, 9, 9)).Dots, dots);
    }
}

TEST_F(ZoneFileTest, WaveFileNamesAreCutToTheirField) {
    std::vector<unsigned char> bytes = ValidBytes();
    // The 256-byte path field at offset 16352 of each of the ten slots is filled with 'a' and has
    // no terminator; the reader must cut each name to 255 characters.
    for (int i = 0; i < 10; ++i)
        std::memset(bytes.data() + 1224 + 16612 * i + 16352, 'a', 256);
    auto file = ReadZoneFile(WriteBytes("names.ggz", bytes));
    ASSERT_NE(file, nullptr);
    for (const ReferenceWaveSlot& slot : file->Waves.Slot)
        EXPECT_EQ(std::strlen(slot.Path), 255u);
}

TEST_F(ZoneFileTest, ASaveThatCannotBeWrittenAnswersFalse) {
    ZoneLines lines{};
    auto waves = SetOf({});
    // The folder does not exist, so the write fails and WriteZoneFile answers false.
    EXPECT_FALSE(WriteZoneFile(dir_ / "no/such/folder/x.ggz", lines, *waves, ZoneOperation{}));
}

} // namespace
