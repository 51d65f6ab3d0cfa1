// The execution windows against the emulator's execution model over UDP on
// loopback (one fixed address, so broadcasts to spindle 255 arrive), with
// the program's message and language files, the dialog seam and a sound
// player that only records what it was asked to do.
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/ui/Sound.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace execute_test {

using namespace std::chrono_literals;

class ExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Message.gls", "Language.gls"})
            std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / name,
                                       folder_.Dir() / name);
        folder_.Start(ndtest::ProgramFolder::Shared::Utils);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        press_ = std::make_unique<emu::PressModel>(emulator_);
        execution_ = std::make_unique<emu::ExecutionModel>(emulator_, *press_);
        execution_->SetRun(2, 100ms);
        WinComms->ShowWarning = [](int) {};
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
        SetSoundHooks({[this](const std::string& path) { sounds_.push_back("play " + path); },
                       [this] { sounds_.push_back("stop"); }});
    }
    void TearDown() override {
        Application->ProcessMessages();
        SetSoundHooks({});
        if (WinComms)
            WinComms->Close();
        execution_.reset();
        press_.reset();
        emulator_.Stop();
    }
    void WriteForms(const std::string& text) const {
        std::ofstream(folder_.Dir() / "Forms.gin") << text;
    }
    // Lets the window's timers run until `done` holds; false on time-out.
    static bool RunUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = 60s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            Application->ProcessMessages();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    // The programs started on the spindle, in order.
    std::vector<int> Starts(int spindle) {
        std::vector<int> out;
        for (const emu::ExecutionEvent& e : execution_->Events())
            if (e.start && e.spindle == spindle)
                out.push_back(e.program);
        return out;
    }

    ndtest::ProgramFolder folder_;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> press_;
    std::unique_ptr<emu::ExecutionModel> execution_;
    std::vector<std::string> sounds_;
};

} // namespace execute_test
