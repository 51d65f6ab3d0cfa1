// The maintenance information and EEPROM map windows against the controller
// emulator over UDP on loopback: the command register, the EEPROM page
// mailbox and the memory chip of the tool, a fresh program folder with the
// shipped message and language files, the link open, user level 1.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/ToolChipModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace maint_test {

using Page = emu::MaintenanceModel::Page;
using Boxes = std::initializer_list<std::pair<int, const char*>>;

// 16 page bytes as the page's words: byte 2k in the low byte of word k.
inline Page PageOf(const std::vector<uint8_t>& bytes) {
    Page p{};
    for (size_t i = 0; i < 16 && i < bytes.size(); ++i)
        p[i / 2] =
            static_cast<int16_t>(static_cast<uint16_t>(p[i / 2]) | (bytes[i] << (8 * (i % 2))));
    return p;
}

// A 32-bit value into page bytes at `at`, high word first.
inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    const uint16_t words[2] = {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)};
    for (int w = 0; w < 2; ++w) {
        bytes[at + 2 * w] = static_cast<uint8_t>(words[w] & 0xFF);
        bytes[at + 2 * w + 1] = static_cast<uint8_t>(words[w] >> 8);
    }
}

class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f : {"Message.gls", "Language.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        tool_ = std::make_unique<emu::ToolModel>(emulator_);
        maint_ = std::make_unique<emu::MaintenanceModel>(emulator_);
        chip_ = std::make_unique<emu::ToolChipModel>(emulator_, maint_.get());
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
        chip_.reset();
        maint_.reset();
        tool_.reset();
    }
    // Clicks `button` with the boxes answered in order.
    void Click(TControl* button, Boxes boxes) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        button->Click();
        EXPECT_TRUE(seam.Done());
    }
    // The write requests the emulator received, in order.
    std::vector<emu::Request> Writes() { return emulator_.Writes(); }
    // The words of every write to `area` `address`, in order.
    std::vector<std::vector<int16_t>> WritesTo(char area, uint32_t address) {
        std::vector<std::vector<int16_t>> out;
        for (const auto& r : Writes())
            if (r.area == area && r.address == address)
                out.push_back(r.words);
        return out;
    }
    // The page's bytes as the emulator holds them.
    std::vector<uint8_t> PageBytes(int spindle, int page) {
        const Page p = maint_->GetPage(spindle, page);
        std::vector<uint8_t> bytes;
        for (int16_t w : p) {
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) & 0xFF));
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8));
        }
        return bytes;
    }
    std::string History() const {
        std::ifstream in(folder_.Dir() / "OperationHistory.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int HistoryLines() const {
        const std::string h = History();
        return static_cast<int>(std::count(h.begin(), h.end(), '\n'));
    }

    ndtest::ProgramFolder folder_{1};
    emu::Emulator emulator_;
    std::unique_ptr<emu::ToolModel> tool_;
    std::unique_ptr<emu::MaintenanceModel> maint_;
    std::unique_ptr<emu::ToolChipModel> chip_;
    std::vector<int> linkWarnings_;
};

} // namespace maint_test
