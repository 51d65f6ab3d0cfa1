// The alarm history, index and connected spindle windows against the
// controller emulator over UDP on loopback: a fresh program folder with the
// shipped message, language and error code files, the shared objects
// started, the link open, user level 1. Tests seed and read the emulator's
// memory directly.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace monitors_test {

using Words = std::vector<int16_t>;

inline int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// How often `text` occurs in `in`.
inline int Occurrences(const std::string& in, const std::string& text) {
    int n = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        ++n;
    return n;
}

class MonitorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f : {"Message.gls", "Language.gls", "ErrorCode.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        folder_.Start();
        DBase->UserLevel = 1;
        WinComms->ShowWarning = [](int) {};
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    }
    void TearDown() override {
        Application->ProcessMessages();
        if (WinComms)
            WinComms->Close();
        emulator_.Stop();
    }
    // The write requests the emulator received, in order.
    std::vector<emu::Request> Writes() {
        std::vector<emu::Request> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'W')
                out.push_back(e.request);
        return out;
    }
    std::string Path(const std::string& name) const { return (folder_.Dir() / name).string(); }
    std::string ReadText(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string History() const { return ReadText("OperationHistory.txt"); }

    ndtest::ProgramFolder folder_{1, 100};
    emu::Emulator emulator_;
};

} // namespace monitors_test
