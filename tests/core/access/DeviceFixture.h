// The access fixture with the device models of the command register, tool
// and motor, and of the maintenance side (EEPROM, alarms, amplifier, tool
// memory, serial monitor), and a progress recorder for the bulk transfers.
#pragma once

#include "tests/core/access/AccessFixture.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/ToolModel.h"

#include <cstdio>

// A progress window that records what the transfer did with it.
struct FakeProgress : TransferProgress {
    int max = -1, steps = 0, subMax = -1, subSteps = 0, closed = 0, cancelAfter = -1;
    int cancelAfterSub = -1; // second-bar steps before Cancel
    void Begin(int m) override { max = m; }
    void Step() override { ++steps; }
    void BeginSubProgress(int m) override {
        subMax = m;
        subSteps = 0;
    }
    void StepSubProgress() override { ++subSteps; }
    void ProcessMessages() override {}
    bool Cancelled() const override {
        return (cancelAfter >= 0 && steps >= cancelAfter) ||
               (cancelAfterSub >= 0 && subSteps >= cancelAfterSub);
    }
    void Close() override { ++closed; }
};

class DeviceTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        tool_ = std::make_unique<emu::ToolModel>(emulator_);
        maint_ = std::make_unique<emu::MaintenanceModel>(emulator_, press_.get());
        Comms().CreateProgress = [this](TComponent*) { return &progress_; };
    }
    void TearDown() override {
        comms_.reset();
        maint_.reset();
        tool_.reset();
        AccessTest::TearDown();
    }

    // The words of every write starting at `area` `address`, in order.
    std::vector<std::vector<int16_t>> WritesTo(char area, uint32_t address, int spindle = 0) {
        std::vector<std::vector<int16_t>> out;
        for (const auto& r : Writes())
            if (r.area == area && r.address == address && (spindle == 0 || r.spindle == spindle))
                out.push_back(r.words);
        return out;
    }
    // How many reads of `area` `address` the emulator answered or dropped.
    int ReadsOf(char area, uint32_t address) {
        int n = 0;
        for (const auto& e : emulator_.Log())
            n += e.valid && e.request.command == 'R' && e.request.area == area &&
                 e.request.address == address;
        return n;
    }
    // Where every write started ("C000324"), in order.
    std::vector<std::string> WriteAddresses() {
        std::vector<std::string> out;
        for (const auto& r : Writes()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%c%6.6u", r.area, r.address);
            out.push_back(buf);
        }
        return out;
    }

    std::unique_ptr<emu::ToolModel> tool_;
    std::unique_ptr<emu::MaintenanceModel> maint_;
    FakeProgress progress_;
};
