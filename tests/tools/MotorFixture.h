// The motor operation window against the controller emulator over UDP on
// loopback: the tool model's motor behind the manual word, spindles 3 and 5
// ready with the emulator's 50 kN tool (gear 5.000, lead 5.00 mm, 8192
// pulses, 30 kN, 3000 rpm: 50 mm/s). Tests drive the window's tick
// themselves and read what reached the emulator from its frame log.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/MonitorFixture.h"
#include "tools/ZTQMasterCMoto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace motor_test {

using monitor_test::Words;

// A motor command as it reached the emulator (a write of C000310).
struct MotorWrite {
    size_t at = 0; // place in the frame log
    int spindle = 0;
    int mode = 0;
    double rpm = 0;
    int32_t target = 0;
    bool answered = false;
};

// A write of the manual operation word C000298.
struct ManualWrite {
    size_t at = 0;
    int spindle = 0;
    int value = 0;
};

inline int32_t Int32Of(const std::vector<int16_t>& w, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(w.at(at))) << 16 |
                                static_cast<uint16_t>(w.at(at + 1)));
}

inline std::vector<MotorWrite> MotorWrites(const std::vector<emu::LogEntry>& log) {
    std::vector<MotorWrite> out;
    for (size_t i = 0; i < log.size(); ++i) {
        const emu::Request& r = log[i].request;
        if (!log[i].valid || r.command != 'W' || r.area != 'C' || r.address != 310 ||
            r.words.size() != 15)
            continue;
        out.push_back({i, r.spindle, r.words[13], Int32Of(r.words, 0) / 65536.0,
                       Int32Of(r.words, 2), log[i].answered});
    }
    return out;
}

inline std::vector<ManualWrite> ManualWrites(const std::vector<emu::LogEntry>& log) {
    std::vector<ManualWrite> out;
    for (size_t i = 0; i < log.size(); ++i) {
        const emu::Request& r = log[i].request;
        if (log[i].valid && r.command == 'W' && r.area == 'C' && r.address == 298 &&
            !r.words.empty())
            out.push_back({i, r.spindle, r.words[0]});
    }
    return out;
}

inline bool IsStop(const MotorWrite& w) {
    return w.mode == 4 && w.rpm == 0.0;
}

// One tick of the window, its timer left off.
inline void Tick(TCMoto* w) {
    w->Timer1Timer(w->Timer1);
    w->Timer1->SetEnabled(false);
}

// The instruction speed bar's value (the restriction bar must allow it).
inline void SetInstructionSpeed(TCMoto* w, int value) {
    w->SSpd->SetPosition(w->SSpd->Max() + w->SSpd->Min() - value);
}

inline int BarValue(const TTrackBar* bar) {
    return bar->Max() + bar->Min() - bar->Position();
}

inline void SeedSpindles(emu::ToolModel& tool, emu::PressModel& press) {
    for (int s : {3, 5}) {
        tool.StoreTool(s);
        press.SetState(s, 0x4000);
    }
}

// The window on its own (no main window), opened with `forms` as its section
// of "Forms.gin".
class MotorTest : public monitor_test::MonitorTest {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / "ErrorCode.gls",
                                   folder_.Dir() / "ErrorCode.gls");
        MonitorTest::SetUp();
        tool_ = std::make_unique<emu::ToolModel>(emulator_);
        SeedSpindles(*tool_, *press_);
    }
    void TearDown() override {
        if (CMoto)
            CMoto->Free();
        MonitorTest::TearDown();
        tool_.reset();
    }
    // Restriction speed 3000 at the design range, so that the restriction
    // bar stands at its top once a spindle is chosen.
    TCMoto* Open(const std::string& forms = "RestrictionSpeed=3000\r\n",
                 const std::string& main = "") {
        WriteForms("[CMoto]\r\n" + forms + "[Main]\r\n" + main);
        auto* w = new TCMoto(nullptr);
        CMoto = w;
        w->Timer1->SetEnabled(false);
        return w;
    }
    static void Choose(TCMoto* w, int spindle) {
        w->SNo->SetItemIndex(spindle - 1);
        w->SNoChange(w->SNo);
    }
    std::vector<MotorWrite> Sent() { return MotorWrites(emulator_.Log()); }

    std::unique_ptr<emu::ToolModel> tool_;
};

} // namespace motor_test
