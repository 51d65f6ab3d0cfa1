// The wave model without drawing: scale, zone smoothing, the stroke-to-load
// lookup, presence and the two settings files.
#include "tests/core/model/WaveModelFixture.h"
#include "tests/support/BuildPaths.h"

#include "core/services/Language.h"
#include "platform/Files.h"
#include "tests/ui/UiTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each step must satisfy (ticks − 1) × step ≥ span with the smallest step that does. For example,
// span 6 with 5 ticks: 4 × 1 = 4 falls short, 4 × 2 = 8 covers it. Zero and negative spans, and
// spans already covered by step 1, give 1. The two largest spans both get 800000000, even where
// one step of it is less than 2147483647.
TEST(WaveScaleRounding, NiceStepTakesTheFirstStepThatCoversTheSpan) {
    struct Case {
        int span, ticks, step;
    } cases[] = {
        {6, 5, 2},
        {9, 5, 4},
        {33, 5, 10},
        {200, 5, 50},
        {0, 5, 1},
        {-3, 5, 1},
        {1, 2, 1},
        {17, 3, 10},
        {5, 6, 1},
        {2000000000, 5, 500000000},
        {2100000000, 5, 800000000},
        {2147483647, 2, 800000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWaveUtil::NiceStep(c.span, c.ticks), c.step) << c.span << " " << c.ticks;
}

TEST(WaveScaleRounding, NiceRangeRoundsToAGridOfIntegers) {
    struct Case {
        double lo, hi;
        int ticks;
        double outLo, outHi;
    } cases[] = {
        {0.3, 7.9, 5, 0, 8},      // step 2
        {-3.2, 7.5, 5, -4, 12},   // crosses zero: span 9, step 4
        {1, 5, 1, 0, 0},          // one tick accepts nothing
        {1, 5, 0, 0, 0},          //
        {0, 200, 5, 0, 200},      // step 50
        {1, 9, 5, 0, 16},         // 0..8 does not reach 9: widened to step 4
        {-4.5, 0, 5, -5, 3},      // the lower bound stays below the data
        {-4, 0, 5, -4, 0},        // a lower bound on the grid is kept
        {-0.5, 0, 5, -1, 3},      //
        {NAN, 5, 5, 0, 0},        // no bound from undefined values
        {0, INFINITY, 5, 0, 0},   //
        {-2e9, 5, 5, 0, 0},       // nor from absurd ones
        {0, 1e10, 5, 0, 0},       //
        {-9e8, 9e8, 5, -1e9, 1e9} // steps of 5 x 10^8
    };
    for (const Case& c : cases) {
        // Both outputs start at 99. The cases expecting 0..0 therefore prove that a rejected range
        // writes zeros instead of leaving the outputs untouched.
        double lo = 99, hi = 99;
        TWaveUtil::NiceRange(c.lo, c.hi, &lo, &hi, c.ticks);
        EXPECT_EQ(lo, c.outLo) << c.lo << ".." << c.hi;
        EXPECT_EQ(hi, c.outHi) << c.lo << ".." << c.hi;
    }
}

// One table for the whole scale: each case prepares a model and calls
// ComputeScale with its arguments.
TEST_F(WaveModelTest, ComputeScaleCases) {
    // mode selects the model kind: 1 is the zone editor and 0 the wave window, as the case names
    // use them. scaleMode 0, 1 and 2 are auto, keep and manual. graphIndex picks which remembered
    // range is read or written.
    struct Case {
        const char* name;
        int mode;
        std::function<void(TWaveUtil&)> prepare;
        int scaleMode, yChannel, graphIndex, ticks, xKind;
        bool ok;
        double yMin, yMax, xMin, xMax;
        std::vector<double> yTicks;
    };
    // Ten loads spread evenly from lo at i = 0 to hi at i = 9.
    auto loads = [](float lo, float hi) {
        return [=](int i) { return lo + (hi - lo) * i / 9.0f; };
    };
    // Strokes 1..9 round to 0..16 with step 4 in every stroke-axis case, matching NiceRange's {1,
    // 9, 5} case.
    auto strokes = [](int i) { return 1.0f + i * (8.0f / 9.0f); }; // 1..9
    const Case cases[] = {
        {"auto 0.3..7.9",
         0,
         [&](TWaveUtil& m) { Fill(m, 0, 10, loads(0.3f, 7.9f), strokes); },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         true,
         0,
         8,
         0,
         16,
         {0, 2, 4, 6, 8}},
        {"auto -3.2..7.5",
         0,
         [&](TWaveUtil& m) { Fill(m, 3, 10, loads(-3.2f, 7.5f), strokes); },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         true,
         -4,
         12,
         0,
         16,
         {-4, 0, 4, 8, 12}},
        {"negative loads scale up to 0",
         0,
         [&](TWaveUtil& m) { Fill(m, 0, 10, loads(-4.5f, -1.0f), strokes); },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         true,
         -5,
         3,
         0,
         16,
         {-5, -3, -1, 1, 3}},
        {"one tick",
         0,
         [&](TWaveUtil& m) { Fill(m, 0, 10, loads(0.3f, 7.9f), strokes); },
         0,
         kChannelLoad,
         0,
         1,
         kXStroke,
         false,
         0,
         0,
         0,
         16,
         {}},
        {"time axis",
         0,
         [&](TWaveUtil& m) {
             Fill(
                 m, 0, 100, [](int i) { return 1.0f + i % 3; }, strokes, 2);
         },
         0,
         kChannelLoad,
         0,
         5,
         kXTime,
         true,
         1,
         5,
         0,
         200,
         {1, 2, 3, 4, 5}},
        {"stroke channel over time",
         0,
         [&](TWaveUtil& m) { Fill(m, 0, 10, loads(1, 3), strokes, 2); },
         0,
         kChannelStroke,
         0,
         3,
         kXTime,
         true,
         0,
         16,
         0,
         20,
         {0, 8, 16}},
        {"keep: remembered (0, 0) rounds the stroke, loads unrounded",
         0,
         [&](TWaveUtil& m) { Fill(m, 0, 10, loads(0.3f, 7.9f), strokes); },
         1,
         kChannelLoad,
         2,
         5,
         kXStroke,
         true,
         loads(0.3f, 7.9f)(0),
         loads(0.3f, 7.9f)(9),
         0,
         16,
         {}},
        {"keep: only samples inside the remembered range count",
         0,
         [&](TWaveUtil& m) {
             Fill(m, 0, 10, loads(0.3f, 7.9f), strokes);
             // A manual scale on graph 4 remembers x 3..5. The keep case then counts only samples
             // whose stroke lies inside that range: strokes 3.67 and 4.56 (i = 3 and 4). Strokes
             // 2.78 and 5.44 fall outside.
             m.ZoneSetting.Manual[2] = 3; // remember 3..5 through a manual scale
             m.ZoneSetting.Manual[3] = 5;
             m.ZoneSetting.Manual[1] = 1;
             ASSERT_TRUE(m.ComputeScale(2, kChannelLoad, 4, 5, kXStroke));
         },
         1,
         kChannelLoad,
         4,
         5,
         kXStroke,
         true,
         loads(0.3f, 7.9f)(3),
         loads(0.3f, 7.9f)(4),
         3,
         5,
         {}},
        {"manual",
         1,
         [&](TWaveUtil& m) {
             // The four manual values are yMin, yMax, xMin and xMax. With 4 ticks the y span of 6
             // splits into steps of 2: −1, 1, 3, 5.
             float manual[4] = {-1, 5, 2, 12};
             std::memcpy(m.ZoneSetting.Manual, manual, sizeof manual);
         },
         2,
         kChannelLoad,
         0,
         4,
         kXStroke,
         true,
         -1,
         5,
         2,
         12,
         {-1, 1, 3, 5}},
        {"manual with a zero span",
         1,
         [&](TWaveUtil& m) {
             // A zero y span makes ComputeScale fail, yet the manual values are still written into
             // the scale fields.
             float manual[4] = {3, 3, 0, 10};
             std::memcpy(m.ZoneSetting.Manual, manual, sizeof manual);
         },
         2,
         kChannelLoad,
         0,
         5,
         kXStroke,
         false,
         3,
         3,
         0,
         10,
         {}},
        {"zone alone in the zone editor",
         1,
         [&](TWaveUtil& m) {
             // With no waves, the zone alone sets the scale. Loads 2.5..6.5 round to 2..10 with
             // step 2, and strokes 1..7 round to 0..8.
             SetLine(m.Zone.Line[kZoneUpper], {{2.5f, 1.0f}, {6.5f, 7.0f}});
         },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         true,
         2,
         10,
         0,
         8,
         {2, 4, 6, 8, 10}},
        {"a hidden wave in the wave window",
         0,
         [&](TWaveUtil& m) {
             Fill(m, 0, 10, loads(0.3f, 7.9f), strokes);
             // In the wave window a hidden slot counts as empty, so nothing is left to scale and
             // every field stays zero.
             m.WaveSetting.Slot[0].Shown = 0;
         },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         false,
         0,
         0,
         0,
         0,
         {}},
        {"all loads undefined",
         0,
         [&](TWaveUtil& m) {
             Fill(
                 m, 0, 10, [](int) { return NAN; }, strokes);
         },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         false,
         0,
         0,
         0,
         0,
         {}},
        {"absurd loads",
         0,
         [&](TWaveUtil& m) { Fill(m, 0, 10, loads(0, 5e9f), strokes); },
         0,
         kChannelLoad,
         0,
         5,
         kXStroke,
         false,
         0,
         0,
         0,
         16,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembered ranges outlive a model, as the next test shows with a second model. They are
        // cleared here so that no case sees an earlier case's range.
        TWaveUtil::ResetRememberedRanges();
        auto m = Model(c.mode);
        c.prepare(*m);
        EXPECT_EQ(m->ComputeScale(c.scaleMode, c.yChannel, c.graphIndex, c.ticks, c.xKind), c.ok);
        EXPECT_DOUBLE_EQ(m->YMin, c.yMin);
        EXPECT_DOUBLE_EQ(m->YMax, c.yMax);
        EXPECT_DOUBLE_EQ(m->XMin, c.xMin);
        EXPECT_DOUBLE_EQ(m->XMax, c.xMax);
        // Spans and ticks are checked only for successful cases. X always gets five evenly spaced
        // ticks, whatever the ticks argument; with 3 ticks the x ticks are still 0, 5, 10, 15, 20.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(m->XSpan, c.xMax - c.xMin);
            EXPECT_DOUBLE_EQ(m->YSpan, c.yMax - c.yMin);
            for (size_t i = 0; i < c.yTicks.size(); ++i)
                EXPECT_NEAR(m->YTicks[i], c.yTicks[i], 1e-9) << i;
            for (int i = 0; i < 5; ++i)
                EXPECT_DOUBLE_EQ(m->XTicks[i], c.xMin + i * (c.xMax - c.xMin) / 4);
        }
    }
}

TEST_F(WaveModelTest, KeepingTheRangeRemembersIt) {
    auto m = Model(0);
    Fill(
        *m, 0, 10, [](int i) { return 1.0f + i; }, [](int i) { return 1.0f + i; }); // 1..10
    // An auto scale on graph 5 stores its x range 0..16 as graph 5's remembered range.
    ASSERT_TRUE(m->ComputeScale(0, kChannelLoad, 5, 5, kXStroke));
    double lo, hi;
    TWaveUtil::RememberedRange(5, &lo, &hi);
    EXPECT_EQ(lo, m->XMin);
    EXPECT_EQ(hi, m->XMax);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 16);

    // Another model of the run keeps the range and takes its loads from it.
    auto other = Model(0);
    // The second model has strokes 0..39 and loads half of each stroke. Keep mode on graph 5 takes
    // x 0..16, and only samples with stroke 0..16 count, giving loads 0..8.
    Fill(
        *other, 1, 40, [](int i) { return i * 0.5f; }, [](int i) { return i * 1.0f; });
    ASSERT_TRUE(other->ComputeScale(1, kChannelLoad, 5, 5, kXStroke));
    EXPECT_EQ(other->XMin, 0);
    EXPECT_EQ(other->XMax, 16);
    EXPECT_EQ(other->YMin, 0);
    EXPECT_EQ(other->YMax, 8);

    // No sample inside the kept range: false, and the range stays as it was.
    TWaveUtil::ResetRememberedRanges();
    // A manual x range of 100..200 on graph 6 lies beyond every stroke (1..10). Keep mode then
    // finds no sample, fails, and leaves XMin and XMax as they were with a zero span.
    m->ZoneSetting.Manual[1] = 1;
    m->ZoneSetting.Manual[2] = 100;
    m->ZoneSetting.Manual[3] = 200;
    ASSERT_TRUE(m->ComputeScale(2, kChannelLoad, 6, 5, kXStroke));
    EXPECT_FALSE(m->ComputeScale(1, kChannelLoad, 6, 5, kXStroke));
    EXPECT_EQ(m->XMin, 100);
    EXPECT_EQ(m->XMax, 200);
    EXPECT_EQ(m->XSpan, 0);
    TWaveUtil::RememberedRange(6, &lo, &hi);
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 200);
}

TEST_F(WaveModelTest, NothingToScaleLeavesEveryScaleFieldZero) {
    auto m = Model(0);
    // Values seeded at 5 prove that a failed scale actively zeroes the fields and graph 0's
    // remembered range.
    m->XMin = m->YTicks[2] = 5;
    EXPECT_FALSE(m->ComputeScale(0, kChannelLoad, 0, 5, kXStroke));
    EXPECT_EQ(m->XMin, 0);
    EXPECT_EQ(m->YTicks[2], 0);
    double lo, hi;
    TWaveUtil::RememberedRange(0, &lo, &hi);
    EXPECT_EQ(hi, 0);
}

TEST_F(WaveModelTest, ValueToPixel) {
    auto m = Model(0);
    m->XMin = 0, m->XMax = 10, m->XSpan = 10;
    m->YMin = 0, m->YMax = 10, m->YSpan = 10;
    const TRect r(0, 0, 101, 101);
    // x = left + (v − XMin) / XSpan × width, truncated toward zero. Worked: 3 / 10 × 101 = 30.3 →
    // 30. Y counts up from the bottom: 101 − 60.6 = 40.4 → 40.
    EXPECT_EQ(m->ValueToX(3.0f, r), 30); // 30.3
    EXPECT_EQ(m->ValueToX(10.0f, r), 101);
    EXPECT_EQ(m->ValueToX(-0.5f, r), -5); // toward zero
    EXPECT_EQ(m->ValueToY(6.0f, r), 40);  // 40.4
    EXPECT_EQ(m->ValueToY(0.0f, r), 101);
    // Finite but huge results are clamped to ±1000000. NaN, infinity, or a zero or NaN span give
    // the left or bottom edge instead.
    EXPECT_EQ(m->ValueToX(1e30f, r), 1000000);
    EXPECT_EQ(m->ValueToY(1e30f, r), -1000000);
    EXPECT_EQ(m->ValueToX(NAN, TRect(7, 8, 50, 60)), 7);
    EXPECT_EQ(m->ValueToY(INFINITY, TRect(7, 8, 50, 60)), 60);
    m->XSpan = 0;
    m->YSpan = NAN;
    EXPECT_EQ(m->ValueToX(3.0f, TRect(7, 8, 50, 60)), 7);
    EXPECT_EQ(m->ValueToY(3.0f, TRect(7, 8, 50, 60)), 60);
}

// ---- zone smoothing ---------------------------------------------------------

TEST_F(WaveModelTest, ExpandZoneThroughThreePointsGivesElevenPoints) {
    auto m = Model(1);
    ZoneLines zone{}, out;
    SetLine(zone.Line[kZoneUpper], {{1, 10}, {2, 20}, {4, 30}});
    SetLine(zone.Line[kZoneLower], {{5, 7}});
    // Filling the output with 0x55 bytes lets the test prove that ExpandZone zeroes every point
    // past the ones it writes.
    std::memset(&out, 0x55, sizeof out);
    EXPECT_TRUE(m->ExpandZone(&zone, &out));

    const ZonePolyline& up = out.Line[kZoneUpper];
    // Each segment between two input points yields five steps, plus the final point: 2 × 5 + 1 =
    // 11. Input points reappear at indices 0, 5 and 10.
    ASSERT_EQ(up.Count, 11);
    EXPECT_EQ(up.Point[0][0], 1);
    EXPECT_EQ(up.Point[0][1], 10);
    EXPECT_EQ(up.Point[10][0], 4);
    EXPECT_EQ(up.Point[10][1], 30);
    EXPECT_EQ(up.Point[5][0], 2); // the middle point is passed through
    EXPECT_EQ(up.Point[5][1], 20);
    // t = 0.2 of the first segment: -0.048 P0 + 0.864 P0 + 0.216 P1 - 0.032 P2.
    EXPECT_NEAR(up.Point[1][0], 1.12, 1e-5);
    EXPECT_NEAR(up.Point[1][1], 11.52, 1e-5);
    EXPECT_EQ(up.Point[11][0], 0); // the rest of the output is cleared
    EXPECT_EQ(up.Point[75][1], 0);

    ASSERT_EQ(out.Line[kZoneLower].Count, 1); // one point gives itself
    EXPECT_EQ(out.Line[kZoneLower].Point[0][0], 5);
    EXPECT_EQ(out.Line[kZoneLower].Point[0][1], 7);
}

TEST_F(WaveModelTest, ExpandZoneDropsZeroPointsFromTheCallersZoneToo) {
    auto m = Model(1);
    ZoneLines zone{}, out{};
    // Zero points are removed from the input in place, and the survivors move up: 1/10, 2/20 and
    // 4/30 end at indices 0..2, and index 3 is cleared.
    SetLine(zone.Line[kZoneUpper], {{0, 0}, {1, 10}, {0, 0}, {2, 20}, {4, 30}, {0, 0}});
    SetLine(zone.Line[kZoneLower], {{0, 0}, {0, 0}});
    m->ExpandZone(&zone, &out);
    ASSERT_EQ(zone.Line[kZoneUpper].Count, 3);
    EXPECT_EQ(zone.Line[kZoneUpper].Point[1][1], 20);
    EXPECT_EQ(zone.Line[kZoneUpper].Point[3][0], 0);
    EXPECT_EQ(zone.Line[kZoneLower].Count, 0);
    EXPECT_EQ(out.Line[kZoneUpper].Count, 11);
    EXPECT_EQ(out.Line[kZoneLower].Count, 0);

    // Points with undefined or infinite values go the same way.
    SetLine(zone.Line[kZoneLower], {{1, NAN}, {1, 10}, {INFINITY, 3}, {2, 20}, {4, 30}, {NAN, 0}});
    m->ExpandZone(&zone, &out);
    EXPECT_EQ(zone.Line[kZoneLower].Count, 3);
    EXPECT_EQ(out.Line[kZoneLower].Count, 11);

    // The zone of the model itself when drawn smoothed.
    m->Zone = ZoneLines{};
    // Dropping the zero point leaves two points: one segment gives 5 + 1 = 6 output points.
    SetLine(m->Zone.Line[kZoneLower], {{3, 4}, {0, 0}, {5, 6}});
    ZoneLines copy;
    m->ExpandZone(&m->Zone, &copy);
    EXPECT_EQ(m->Zone.Line[kZoneLower].Count, 2);
    EXPECT_EQ(copy.Line[kZoneLower].Count, 6);
}

TEST_F(WaveModelTest, ExpandZoneOfCorruptCountsStaysWithinThePolyline) {
    auto m = Model(1);
    struct Case {
        int32_t count;
        int keptCount, outCount;
    } cases[] = {{76, 76, 61}, {10000, 76, 61}, {-5, 0, 0}, {13, 13, 61}, {12, 12, 56}};
    for (const Case& c : cases) {
        ZoneLines zone, out;
        for (ZonePolyline& line : zone.Line) {
            for (int i = 0; i < kZonePoints; ++i) {
                line.Point[i][0] = 1.0f + i;
                line.Point[i][1] = 100.0f + 3 * i;
            }
            line.Count = c.count;
        }
        m->ExpandZone(&zone, &out);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(zone.Line[p].Count, c.keptCount) << c.count;
            EXPECT_EQ(out.Line[p].Count, c.outCount) << c.count;
        }
        if (c.outCount > 0) {
            EXPECT_EQ(out.Line[kZoneUpper].Point[c.outCount - 1][0], std::min(c.keptCount, 13));
        }
    }
}

// ---- stroke to load ---------------------------------------------------------

TEST_F(WaveModelTest, LoadAtStroke) {
    auto m = Model(0);
    Fill(
        *m, 2, 4, [](int i) { return 10.0f * (i + 1); }, [](int i) { return 1.0f * i; });
    EXPECT_EQ(m->LoadAtStroke(2, 2.0f), 30.0f); // on a sample, the next one rising
    // Halfway between stroke 2 (load 30) and stroke 3 (load 40): 30 + 0.5 × 10 = 35.
    EXPECT_EQ(m->LoadAtStroke(2, 2.5f), 35.0f); // between two samples
    EXPECT_EQ(m->LoadAtStroke(2, 0.0f), 10.0f);
    EXPECT_EQ(m->LoadAtStroke(2, 3.0f), kNoLoad); // the last stroke begins no segment
    EXPECT_EQ(m->LoadAtStroke(2, 7.0f), kNoLoad); // never reached
    EXPECT_EQ(m->LoadAtStroke(2, -1.0f), kNoLoad);
    EXPECT_EQ(m->LoadAtStroke(5, 1.0f), kNoLoad); // empty slot
    EXPECT_EQ(m->LoadAtStroke(32, 1.0f), kNoLoad);
    EXPECT_EQ(m->LoadAtStroke(-1, 1.0f), kNoLoad);

    // Falling stroke (the return of the press).
    Fill(
        *m, 3, 3, [](int i) { return 1.0f + i; }, [](int i) { return 3.0f - i; });
    EXPECT_EQ(m->LoadAtStroke(3, 1.5f), 2.5f);
    EXPECT_EQ(m->LoadAtStroke(3, 3.0f), 1.0f);
}

TEST_F(WaveModelTest, AHeaderClaimingMoreSamplesThanASlotHoldsReadsOnlyTheSlot) {
    auto m = Model(0);
    Fill(
        *m, 31, 1000, [](int i) { return 1.0f * i; }, [](int i) { return 1.0f * i; });
    WaveRecord& w = m->Buffer[31];
    // The count is raised past the 1000 samples the slot holds. Lookups and scaling must still
    // stop at sample 999: stroke 998.5 interpolates to 998.5, and stroke 1500 finds nothing.
    w.Count = 1200;
    w.Channel[2][0] = 2000; // would be stroke sample 1000 if the count were believed
    EXPECT_EQ(m->LoadAtStroke(31, 998.5f), 998.5f);
    EXPECT_EQ(m->LoadAtStroke(31, 1500.0f), kNoLoad);
    EXPECT_TRUE(m->HasWave(31));
    ASSERT_TRUE(m->ComputeScale(0, kChannelLoad, 0, 5, kXStroke));
    EXPECT_EQ(m->XMax, 1600); // strokes 0..999 (step 400); 2000 would give steps of 500
}

// ---- presence, slots and settings ------------------------------------------

TEST_F(WaveModelTest, HasWaveFollowsTheModeAndTheShownFlag) {
    auto viewer = Model(0);
    auto editor = Model(1);
    // A filled slot with Shown = 0 is hidden in the wave window (mode 0) but present in the zone
    // editor (mode 1). Empty slots and indices outside 0..31 are absent in both.
    for (TWaveUtil* m : {viewer.get(), editor.get()}) {
        m->Buffer[4].Count = 10; // filled, but no slot is shown by default
        m->Buffer[30].Count = 1;
    }
    EXPECT_FALSE(viewer->HasWave(4));
    EXPECT_TRUE(editor->HasWave(4));
    viewer->WaveSetting.Slot[4].Shown = 7;
    EXPECT_TRUE(viewer->HasWave(4));
    EXPECT_FALSE(viewer->HasWave(5));
    EXPECT_FALSE(editor->HasWave(5));
    EXPECT_TRUE(editor->HasWave(30));
    EXPECT_FALSE(editor->HasWave(32));
    EXPECT_FALSE(editor->HasWave(-1));

    // Clear keeps the two reference slots.
    editor->Clear();
    EXPECT_FALSE(editor->HasWave(4));
    EXPECT_TRUE(editor->HasWave(30));
}

TEST_F(WaveModelTest, DefaultsOfBothBlocks) {
    const WaveSetting w = DefaultWaveSetting();
    EXPECT_EQ(w.Slot[0].Colour, RGB(255, 128, 128));
    EXPECT_EQ(w.Slot[7].Colour, RGB(255, 128, 255));
    EXPECT_EQ(w.Slot[12].Colour, RGB(0, 255, 255));
    EXPECT_EQ(w.Slot[18].Colour, RGB(0, 255, 0));
    EXPECT_EQ(w.Slot[29].Colour, RGB(0, 0, 160));
    EXPECT_EQ(w.Slot[31].Colour, RGB(128, 0, 255));
    for (const WaveSlotSetting& s : w.Slot) {
        EXPECT_EQ(s.LineWidth, 0);
        EXPECT_EQ(s.Shown, 0);
    }
    EXPECT_EQ(w.ZoneTable, 1);
    EXPECT_EQ(w.ZoneShown, 0);
    EXPECT_EQ(w.UpperColour, 0);
    EXPECT_EQ(w.BackColour, 0);
    EXPECT_EQ(w.Scale[6].XMax, 0);

    const ZoneSetting z = DefaultZoneSetting();
    for (int32_t c : z.WaveColour)
        EXPECT_EQ(c, RGB(255, 255, 255));
    EXPECT_EQ(z.UpperColour, RGB(0, 255, 0));
    EXPECT_EQ(z.LowerColour, RGB(0, 255, 255));
    EXPECT_EQ(z.ScaleMode, 0);
    EXPECT_EQ(z.Margin[0], 0.5f);
    EXPECT_EQ(z.Margin[1], 0.5f);
    EXPECT_EQ(z.StrokeLine[1], 0);
    EXPECT_EQ(z.ZonePoints, 5);
}

TEST_F(WaveModelTest, AShortWaveSettingFileGivesDefaultsAndTheZoneFileIsStillRead) {
    // The block is one byte short of the 808-byte file size saved below. The whole wave block
    // falls back to defaults, while the separate zone file is still read.
    std::string wave(807, '\x11');
    ZoneSetting zone = DefaultZoneSetting();
    zone.ScaleMode = 2;
    zone.ZonePoints = 9;
    ASSERT_TRUE(WriteFileBytes(dir / "WaveSetting.gdt", wave.data(), wave.size()));
    ASSERT_TRUE(WriteFileBytes(dir / "ZoneSetting.gdt", &zone, sizeof zone));
    auto m = Model(0);
    const WaveSetting defaults = DefaultWaveSetting();
    EXPECT_EQ(std::memcmp(&m->WaveSetting, &defaults, sizeof defaults), 0);
    EXPECT_EQ(m->ZoneSetting.ScaleMode, 2);
    EXPECT_EQ(m->ZoneSetting.ZonePoints, 9);
}

// A "WaveSetting.gdt" of another size is no wave window's settings block: the
// model runs on the defaults, the user is told once a run which file it is,
// and the file stays as it is until the settings are chosen on purpose.
TEST_F(WaveModelTest, AWaveSettingFileOfTheWrongSizeIsNamedOnceAndLeftUntilChosen) {
    const std::string path = dir / "WaveSetting.gdt";
    // Msge must point at loaded messages so the warning can take text 9. It is reset to nullptr at
    // the end because `messages` dies with the test.
    TMsge messages(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
    Msge = &messages;
    // The warning flag is reset once, before both sizes, so only the 404-byte pass may show a
    // notice.
    TWaveUtil::ResetSettingWarning();
    const WaveSetting defaults = DefaultWaveSetting();
    for (const size_t size : {404u, 908u}) {
        SCOPED_TRACE(size);
        const std::string bytes(size, '\x22');
        ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        {
            GTestSeam seam;
            if (size == 404u) // once a run
                seam.Notice(path);
            auto m = Model(0);
            EXPECT_EQ(std::memcmp(&m->WaveSetting, &defaults, sizeof defaults), 0);
            // The colour is changed before the model is destroyed, to show that destruction does
            // not write over a file of the wrong size.
            m->WaveSetting.BackColour = RGB(1, 2, 3); // as the window changes it in use
            m.reset();
            EXPECT_TRUE(seam.Done());
            if (size == 404u) {
                ASSERT_EQ(seam.Log.size(), 1u);
                EXPECT_EQ(seam.Log[0].text, messages.Text(9) + "\n" + path);
            }
        }
        // The file must come back byte for byte as written.
        std::vector<std::uint8_t> kept;
        ASSERT_TRUE(ReadFileBytes(path, kept));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), bytes);
    }
    {
        auto m = Model(0);
        m->WaveSetting.BackColour = RGB(4, 5, 6);
        // WaveSettingChosen writes the block, so the file becomes 808 bytes and the next model
        // reads the chosen colour back.
        m->WaveSettingChosen();
    }
    Msge = nullptr;
    EXPECT_EQ(FileSize(path), 808);
    EXPECT_EQ(Model(0)->WaveSetting.BackColour, RGB(4, 5, 6));
}

TEST_F(WaveModelTest, AnUnterminatedZonePathIsCutAtItsLastByte) {
    WaveSetting w = DefaultWaveSetting();
    // ZonePath is filled with no terminator. Loading sets byte 255 to zero, leaving 255 'A's, and
    // still reads the rest of the block.
    std::memset(w.ZonePath, 'A', sizeof w.ZonePath);
    w.BackColour = RGB(1, 2, 3);
    ASSERT_TRUE(WriteFileBytes(dir / "WaveSetting.gdt", &w, sizeof w));
    auto m = Model(0);
    EXPECT_EQ(m->WaveSetting.ZonePath[255], 0);
    EXPECT_EQ(std::string(m->WaveSetting.ZonePath), std::string(255, 'A'));
    EXPECT_EQ(m->WaveSetting.BackColour, RGB(1, 2, 3));
}

TEST_F(WaveModelTest, BothFilesAreSavedWholeWhenTheModelIsDeletedAndTheLastOneWins) {
    auto first = Model(0);
    auto second = Model(1);
    first->WaveSetting.Slot[3].Shown = 1;
    first->ZoneSetting.ZonePoints = 7;
    second->WaveSetting.BackColour = RGB(9, 9, 9);
    // Destroying a model writes both files whole: 808 and 88 bytes. The second model is destroyed
    // last, so its settings overwrite the first's, including the default ZonePoints of 5.
    first.reset();
    EXPECT_EQ(FileSize(dir / "WaveSetting.gdt"), 808);
    EXPECT_EQ(FileSize(dir / "ZoneSetting.gdt"), 88);
    second.reset();

    auto m = Model(0);
    EXPECT_EQ(m->WaveSetting.Slot[3].Shown, 0);         // the second model's settings
    EXPECT_EQ(m->WaveSetting.BackColour, RGB(9, 9, 9)); //
    EXPECT_EQ(m->ZoneSetting.ZonePoints, 5);
}

TEST_F(WaveModelTest, AFailedSaveIsSilent) {
    // The settings folder points at a folder that does not exist. With no seam expectations set,
    // saving fails without any box or notice, and it creates no folder.
    SetExeDirOverride(dir / "missing/folder");
    {
        auto m = Model(0);
        m->WaveSetting.Slot[0].Shown = 1;
        m->Settings(1);
        EXPECT_EQ(m->WaveSetting.Slot[0].Shown, 1);
    }
    EXPECT_FALSE(DirectoryExists(dir / "missing"));
}

TEST_F(WaveModelTest, TheDemoWaveSettingsShowEveryWave) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(std::string(ND_SOURCE_DIR) + "/scripts/demo/WaveSetting.gdt", bytes));
    ASSERT_EQ(bytes.size(), 808u);
    ASSERT_TRUE(WriteFileBytes(dir / "WaveSetting.gdt", bytes.data(), bytes.size()));
    auto m = Model(0);
    const WaveSetting defaults = DefaultWaveSetting();
    const WaveSetting& w = m->WaveSetting;
    // The demo file shows every slot with width 1. That is why HasWave(0) below is true even in
    // the wave window, where hidden slots count as empty.
    for (int s = 0; s < kWaveSlots; ++s) {
        EXPECT_EQ(w.Slot[s].LineWidth, 1) << s;
        EXPECT_EQ(w.Slot[s].Colour, defaults.Slot[s].Colour) << s;
        EXPECT_EQ(w.Slot[s].Shown, 1) << s;
    }
    for (const ChartScale& c : w.Scale) {
        EXPECT_EQ(c.YMin, 0);
        EXPECT_EQ(c.YMax, 0);
        EXPECT_EQ(c.XMin, 0);
        EXPECT_EQ(c.XMax, 0);
        EXPECT_EQ(c.XScaleMode, 0);
        EXPECT_EQ(c.XAllCh, 0);
    }
    EXPECT_EQ(w.ZoneShown, 0);
    EXPECT_EQ(w.ZoneSource, 0);
    EXPECT_EQ(w.ZoneTable, 1);
    EXPECT_EQ(std::string(w.ZonePath), "");
    EXPECT_EQ(w.UpperColour, RGB(0, 255, 0));
    EXPECT_EQ(w.LowerColour, RGB(0, 255, 255));
    EXPECT_EQ(w.BackColour, RGB(0, 0, 0));
    EXPECT_EQ(w.Reserved, 0);

    m->Buffer[0].Count = 5;
    EXPECT_TRUE(m->HasWave(0));
}

} // namespace
