// A controller access object talking over UDP on loopback to an emulator that
// runs the press, execution and settings models, with a store of its own in
// a fresh folder. Tests seed and read the emulator's memory directly and look
// at the frames it logged.
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/emulator/SettingsModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini_ = TDBase::MainSettingsFile();
        port_ = folder_.Port();
        ASSERT_TRUE(emulator_.ListenUdp(port_, ndtest::kEmulatorAddress));
        press_ = std::make_unique<emu::PressModel>(emulator_);
        execution_ = std::make_unique<emu::ExecutionModel>(emulator_, *press_);
        settings_ = std::make_unique<emu::SettingsModel>(emulator_);
        db_ = std::make_unique<TDBase>();
        DBase = db_.get();
    }
    void TearDown() override {
        comms_.reset();
        settings_.reset();
        execution_.reset();
        press_.reset();
        emulator_.Stop();
        DBase = nullptr;
        db_.reset();
    }
    TWinComms& Comms() {
        if (!comms_) {
            comms_ = std::make_unique<TWinComms>();
            comms_->ShowWarning = [this](int m) { warnings_.push_back(m); };
            EXPECT_TRUE(comms_->Open(5008, 10, ini_.c_str()));
        }
        return *comms_;
    }
    // The write requests the emulator received, in order.
    std::vector<emu::Request> Writes() { return emulator_.Writes(); }
    std::vector<int16_t> Mem(int spindle, char area, uint32_t address, int count) {
        return emulator_.GetWords(spindle, area, address, count);
    }

    // The link talks only to the emulator on loopback. A generous time-out
    // keeps a busy machine from turning answers into retries, which would
    // shift the frames the tests inject faults into.
    ndtest::ProgramFolder folder_{2};
    const TempDir& dir_ = folder_.Temp();
    std::string ini_;
    int port_ = 0;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> press_;
    std::unique_ptr<emu::ExecutionModel> execution_;
    std::unique_ptr<emu::SettingsModel> settings_;
    std::unique_ptr<TDBase> db_;
    std::unique_ptr<TWinComms> comms_;
    std::vector<int> warnings_;
};
