// The servo amplifier windows against the controller emulator over UDP on
// loopback: the monitors' program folder (shipped message and language
// files, user level 1) with the shipped amplifier alarm and I/O lists, and
// the emulator's maintenance model, which holds the amplifier behind the
// relay. Tests seed the amplifier and the controller words directly; the
// frame log is the witness of what was sent.
#pragma once

#include "tests/emulator/MaintenanceModel.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/BuildPaths.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <utility>

namespace amp_test {

using monitors_test::W;
using monitors_test::Words;

class AmpTest : public monitors_test::MonitorsTest {
protected:
    void SetUp() override {
        MonitorsTest::SetUp();
        namespace fs = std::filesystem;
        for (const char* f : {"M3jaAlarmList.gls", "M3jaIOlist.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        maint_ = std::make_unique<emu::MaintenanceModel>(emulator_);
    }
    void TearDown() override {
        Application->ProcessMessages();
        maint_.reset();
        MonitorsTest::TearDown();
    }
    // Runs `act` with the message boxes a user answers, in order.
    template <class F>
    void WithBoxes(std::initializer_list<std::pair<int, const char*>> boxes, F act) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        act();
        EXPECT_TRUE(seam.Done());
    }
    // The words of every write starting at `area` `address` to `spindle`.
    std::vector<Words> WritesTo(char area, uint32_t address, int spindle) {
        std::vector<Words> out;
        for (const auto& r : Writes())
            if (r.area == area && r.address == address && r.spindle == spindle)
                out.push_back(r.words);
        return out;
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
    void RemoveFile(const char* name) { std::filesystem::remove(folder_.Dir() / name); }
    void WriteForms(const std::string& section, const std::string& key, const std::string& value) {
        WritePrivateProfileString(section, key, value, FormsFile());
    }

    std::unique_ptr<emu::MaintenanceModel> maint_;
};

} // namespace amp_test
