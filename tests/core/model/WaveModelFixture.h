// A wave model whose settings files live in a fresh folder, and helpers that
// fill its slots.
#pragma once

#include "core/model/WaveUtil.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

class WaveModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetExeDirOverride(dir.path());
        TWaveUtil::ResetRememberedRanges();
    }
    void TearDown() override { SetExeDirOverride(""); }

    std::unique_ptr<TWaveUtil> Model(int mode, int referenceSlots = 0) {
        return std::make_unique<TWaveUtil>(mode, referenceSlots);
    }

    // Fills a slot with n samples: load(i), stroke(i); the other channels 0.
    static void Fill(TWaveUtil& m, int slot, int n, const std::function<float(int)>& load,
                     const std::function<float(int)>& stroke, int interval = 1) {
        WaveRecord& w = m.Buffer[slot];
        std::memset(&w, 0, sizeof w);
        w.Count = static_cast<uint16_t>(n);
        w.Interval = static_cast<uint16_t>(interval);
        for (int i = 0; i < n && i < kWaveSamples; ++i) {
            w.Channel[0][i] = load(i);
            w.Channel[1][i] = stroke(i);
        }
        m.WaveSetting.Slot[slot].Shown = 1;
    }

    // A polyline of the model's zone from (load, stroke) pairs.
    static void SetLine(ZonePolyline& line, std::initializer_list<std::pair<float, float>> points) {
        std::memset(&line, 0, sizeof line);
        int i = 0;
        for (auto [load, stroke] : points) {
            line.Point[i][0] = load;
            line.Point[i][1] = stroke;
            ++i;
        }
        line.Count = i;
    }

    TempDir dir;
};
