// The wave window's test folder: a store, the window's own display settings
// ("WaveSetting.gdt") and waves with a known shape.
#pragma once

#include "core/model/WaveUtil.h"
#include "results/ZTQMasterCWave.h"
#include "tests/results/ResultsFixture.h"

#include <cstdio>

namespace wave_test {

// A wave of the spindle: load = loadStep x i, stroke = 0.01 x (i + 1),
// Exp1 = i / 10, Exp2 = -i; interval 2 ms; judge box 1..5 kN over 0.1..0.5 mm.
inline WaveRecord MakeWave(int spindle, int samples, float loadStep = 0.5f, int program = 1) {
    WaveRecord w{};
    w.Result.Spindle = static_cast<uint8_t>(spindle);
    w.Result.Program = static_cast<uint8_t>(program);
    w.Interval = 2;
    w.Count = static_cast<uint16_t>(samples);
    w.Channels = 0x0102;
    w.JudgeBox[0] = 1.0f;
    w.JudgeBox[1] = 5.0f;
    w.JudgeBox[2] = 0.1f;
    w.JudgeBox[3] = 0.5f;
    const int n = w.SampleCount();
    for (int i = 0; i < n; ++i) {
        w.Channel[0][i] = loadStep * static_cast<float>(i);
        w.Channel[1][i] = 0.01f * static_cast<float>(i + 1);
        w.Channel[2][i] = static_cast<float>(i) / 10.0f;
        w.Channel[3][i] = -static_cast<float>(i);
    }
    return w;
}

class WaveTest : public results_test::ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        TWaveUtil::ResetRememberedRanges();
        setting_ = DefaultWaveSetting();
        for (WaveSlotSetting& s : setting_.Slot)
            s.Shown = 1;
        WriteSetting();
    }
    void TearDown() override {
        for (auto& w : CWave)
            if (TCWave* open = w) {
                delete open;
                w = nullptr;
            }
        ResultsTest::TearDown();
    }
    void WriteSetting() const {
        const std::string path = (dir_ / "WaveSetting.gdt").string();
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(&setting_, sizeof setting_, 1, f);
            std::fclose(f);
        }
    }
    // Opens a window of the mode with the section's entries in "Forms.gin".
    TCWave* Open(int mode, const std::string& entries = {}) {
        WriteForms(std::string("[") + (mode == 0 ? "Wave_Monitor" : "Wave_Viewer") + "]\n" +
                   entries);
        CWave[mode] = new TCWave(nullptr, mode);
        return CWave[mode];
    }

    WaveSetting setting_{};
};

} // namespace wave_test
