// A program folder whose link points at the emulator on loopback, with the
// store and the controller access object of the running program.
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "tests/core/shell/PollFixture.h"

#include <memory>

namespace results_test {

class EmulatorLinkTest : public ::testing::Test {
protected:
    EmulatorLinkTest() = default;
    // The link's receive time-out in ms (ndtest::kLoopbackTimeoutMs unless
    // given).
    explicit EmulatorLinkTest(int readTimeoutMs) : folder_(1, readTimeoutMs) {}
    void SetUp() override {
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), "127.0.0.2"));
        store_ = std::make_unique<TDBase>();
        DBase = store_.get();
        comms_ = std::make_unique<TWinComms>();
        comms_->ShowWarning = [](int) {};
        ASSERT_TRUE(comms_->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
        WinComms = comms_.get();
    }
    void TearDown() override {
        WinComms = nullptr;
        comms_.reset();
        emulator_.Stop();
        DBase = nullptr;
    }

    mainwin::ExeFolder folder_;
    emu::Emulator emulator_;
    std::unique_ptr<TDBase> store_;
    std::unique_ptr<TWinComms> comms_;
};

} // namespace results_test
