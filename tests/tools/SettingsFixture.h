// The controller settings windows against the controller emulator over UDP
// on loopback: a fresh program folder with the shipped message and language
// files, the shared objects started, the link open, user level 1 (Transmit
// shown), and the emulator's press model for the clock. Tests seed and read
// the emulator's memory directly and script every box through the seam.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace settings_test {

using Words = std::vector<int16_t>;

inline int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The two words of a 32-bit value, high word first.
inline Words Pair(int32_t v) {
    return {W(static_cast<int>(static_cast<uint32_t>(v) >> 16)), W(v)};
}

// A box the user answers: the reply and a part of the text it shows.
using Box = std::pair<int, const char*>;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f : {"Message.gls", "Language.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        press_ = std::make_unique<emu::PressModel>(emulator_);
        folder_.Start();
        DBase->UserLevel = 1;
        WinComms->ShowWarning = [](int) {};
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    }
    void TearDown() override {
        Application->ProcessMessages();
        if (WinComms)
            WinComms->Close();
        press_.reset();
        emulator_.Stop();
    }

    // Runs `act` with exactly these boxes answered in order.
    template <class F> void Expect(std::initializer_list<Box> boxes, F act) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        act();
        EXPECT_TRUE(seam.Done());
    }
    // The write requests the emulator received, in order.
    std::vector<emu::Request> Writes() {
        std::vector<emu::Request> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'W')
                out.push_back(e.request);
        return out;
    }
    std::string History() const {
        std::ifstream in(folder_.Path("OperationHistory.txt"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The history lines that name `caption`.
    int HistoryLines(const std::string& caption) const {
        std::istringstream in(History());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(caption) != std::string::npos;
        return n;
    }

    ndtest::ProgramFolder folder_{1, 100};
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> press_;
};

} // namespace settings_test
