// The I/O window and the A/D monitor against the controller emulator over UDP
// on loopback: a fresh program folder with the shipped message and language
// files and the test's own "IOlist.gls", the link open, the emulator's
// execution model behind the remote inputs. Tests seed and read the
// emulator's memory directly and drive the windows' timers themselves.
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace monitor_test {

using Words = std::vector<int16_t>;

inline int16_t W(uint32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The two words of a 32-bit value, high word first.
inline Words Pair(uint32_t v) {
    return {W(v >> 16), W(v)};
}

// Inputs 5 and 6 share group 3, input 7 and output 5 are in group 0, every
// other bit has a group of its own.
inline std::string TestIoList() {
    std::string text = "[Input]\r\n";
    for (int n = 1; n <= 16; ++n) {
        const int group = n == 5 || n == 6 ? 3 : (n == 7 ? 0 : 100 + n);
        text += (n < 10 ? "0" : "") + std::to_string(n) + "=" + std::to_string(group) + ",\"In " +
                std::to_string(n) + "\"\r\n";
    }
    text += "[Output]\r\n";
    for (int n = 1; n <= 18; ++n) {
        const int group = n == 5 ? 0 : 100 + n;
        text += (n < 10 ? "0" : "") + std::to_string(n) + "=" + std::to_string(group) + ",\"Out " +
                std::to_string(n) + "\"\r\n";
    }
    return text;
}

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Message.gls", "Language.gls"})
            std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / name,
                                       folder_.Dir() / name);
        folder_.Write("IOlist.gls", TestIoList());
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        press_ = std::make_unique<emu::PressModel>(emulator_);
        execution_ = std::make_unique<emu::ExecutionModel>(emulator_, *press_);
        folder_.Start(ndtest::ProgramFolder::Shared::Utils);
        WinComms->ShowWarning = [](int) {};
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    }
    void TearDown() override {
        Application->ProcessMessages();
        if (WinComms)
            WinComms->Close();
        execution_.reset();
        press_.reset();
        emulator_.Stop();
    }
    void WriteForms(const std::string& text) const {
        std::ofstream(folder_.Dir() / "Forms.gin") << text;
    }
    // The requests the emulator received, in order ('R' or 'W'; 0 both).
    std::vector<emu::Request> Requests(char command = 0) {
        std::vector<emu::Request> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && (command == 0 || e.request.command == command))
                out.push_back(e.request);
        return out;
    }
    std::vector<emu::Request> Writes() { return Requests('W'); }
    // The 32-bit value that a two-word write carried, high word first.
    static uint32_t Value32(const emu::Request& r) {
        return static_cast<uint32_t>(static_cast<uint16_t>(r.words.at(0))) << 16 |
               static_cast<uint16_t>(r.words.at(1));
    }

    ndtest::ProgramFolder folder_;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> press_;
    std::unique_ptr<emu::ExecutionModel> execution_;
};

} // namespace monitor_test
