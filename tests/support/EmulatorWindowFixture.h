// Feature windows against the controller emulator over UDP on loopback: a
// fresh program folder with the shipped data files a test names, the shared
// objects started, the link open and user level 1 (Transmit shown). Tests
// seed and read the emulator's memory directly and look at the frames it
// received and at the operation history.
//
// A test file must define ND_SOURCE_DIR (the folder of data/).
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace ndtest {

using Words = std::vector<int16_t>;

inline int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The two words of a 32-bit value, high word first.
inline Words Pair(int32_t v) {
    return {W(static_cast<int>(static_cast<uint32_t>(v) >> 16)), W(v)};
}

class EmulatorWindowTest : public ::testing::Test {
protected:
    // `readTimeoutMs` is the link's answer time. Keep the generous default
    // wherever a spindle is meant to answer, even in a test that also
    // silences another: a loaded machine holds the emulator back that long.
    explicit EmulatorWindowTest(int readTimeoutMs = kLoopbackTimeoutMs)
        : folder_{1, readTimeoutMs} {}
    // Copies the data files, starts the emulator, the shared objects and the
    // link; the link's warnings are recorded in linkWarnings_.
    void StartWith(std::initializer_list<const char*> dataFiles) {
        namespace fs = std::filesystem;
        for (const char* f : dataFiles)
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), kEmulatorAddress));
        folder_.Start();
        DBase->UserLevel = 1;
        WinComms->ShowWarning = [this](int m) { linkWarnings_.push_back(m); };
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    }
    void TearDown() override {
        Application->ProcessMessages();
        if (WinComms)
            WinComms->Close();
        emulator_.Stop();
    }
    std::vector<int16_t> Mem(int spindle, char area, uint32_t address, int count) {
        return emulator_.GetWords(spindle, area, address, count);
    }
    // The write requests the emulator received, in order.
    std::vector<emu::Request> Writes() { return emulator_.Writes(); }
    std::string Path(const std::string& name) const { return (folder_.Dir() / name).string(); }
    std::string ReadText(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string History() const { return ReadText("OperationHistory.txt"); }

    ProgramFolder folder_;
    emu::Emulator emulator_;
    std::vector<int> linkWarnings_;
};

} // namespace ndtest
