// The amplifier calibration dialogs against the controller emulator over
// loopback: the EEPROM pages, the calibration words and the command register
// (which clears at once) modelled; helpers to seed a channel's page words
// and to read back what the dialogs sent.
#pragma once

#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/maintenance/MonitorsFixture.h"

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace calibration_test {

using monitors_test::W;
using monitors_test::Words;

// A value as the controller holds 16.16 fixed point: high word first.
inline Words Q16(double value) {
    const auto v = static_cast<int32_t>(std::lround(value * 65536.0));
    return {W(v >> 16), W(v)};
}

// A channel as 4 page words: range, hard offset, check byte + gain x 256.
inline Words Channel(double range, int hardOffset, int gain, int check = 0) {
    Words w = Q16(range);
    w.push_back(W(hardOffset));
    w.push_back(W(check | (gain << 8)));
    return w;
}

inline emu::MaintenanceModel::Page PageOf(const Words& first, const Words& second = {}) {
    emu::MaintenanceModel::Page p{};
    for (size_t i = 0; i < first.size() && i < 8; ++i)
        p[i] = first[i];
    for (size_t i = 0; i < second.size() && i + 4 < 8; ++i)
        p[i + 4] = second[i];
    return p;
}

class CalibrationTest : public monitors_test::MonitorsTest {
protected:
    void SetUp() override {
        MonitorsTest::SetUp();
        tools_.SetCommandBehaviour(emu::ToolModel::Command::Clears, 0,
                                   std::chrono::milliseconds(0));
    }
    // The words of every write to `area` `address` of `spindle` (0: any).
    std::vector<Words> WritesTo(char area, uint32_t address, int spindle = 0) {
        std::vector<Words> out;
        for (const auto& r : Writes())
            if (r.area == area && r.address == address && (spindle == 0 || r.spindle == spindle))
                out.push_back(r.words);
        return out;
    }
    // The EEPROM pages written (2 = write) or asked for (1 = read), in order.
    std::vector<int> Pages(int command) {
        std::vector<int> out;
        for (const Words& w : WritesTo('C', 214))
            if (w.size() >= 2 && w[0] == command)
                out.push_back(w[1]);
        return out;
    }

    // A capacity's stored calibration of spindle 1: the U, W and DC current
    // channels on pages 2c + 5 and 2c + 6, the DC voltage channel and its
    // soft offset on page 4.
    void StoreCalibration(int capacity, const Words& u, const Words& w, const Words& dc,
                          const Words& voltage, double softOffset) {
        maint_.SetPage(1, 2 * capacity + 5, PageOf(u, w));
        maint_.SetPage(1, 2 * capacity + 6, PageOf(dc));
        Words page4 = voltage;
        for (int16_t x : Q16(softOffset))
            page4.push_back(x);
        maint_.SetPage(1, 4, PageOf(page4));
    }
    // What spindle 1's monitor reads: the seven measured values (the
    // channel blocks after them zero).
    void SetMeasured(std::initializer_list<double> values) {
        Words block;
        for (double v : values)
            for (int16_t x : Q16(v))
                block.push_back(x);
        block.resize(38, 0);
        maint_.SetCalibrationWords(1, block);
    }

    emu::MaintenanceModel maint_{emulator_};
    emu::ToolModel tools_{emulator_};
};

} // namespace calibration_test
