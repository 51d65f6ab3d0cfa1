// The backup window against the controller emulator over UDP on loopback: a
// fresh program folder with the shipped message, language and backup list
// files, the shared objects started, the link open, user level 1 (Transmit
// shown), an MDI main window that owns the windows, and empty view hooks.
// Tests seed and read the emulator's memory directly.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/shell/BackupViews.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterCBack.h"
#include "maintenance/ZTQMasterCBackL.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace backup_test {

// A word that differs per address and seed, never a version the link check
// refuses at R000010 (the fixture sets the version word itself).
inline int16_t Pattern(int seed, uint32_t address) {
    return static_cast<int16_t>((address * 7 + static_cast<uint32_t>(seed) * 131) & 0x7FFF);
}

// The controller address of image word `word`.
inline uint32_t AddressOfWord(int word) {
    return word < 48000 ? static_cast<uint32_t>(word)
                        : 503000u + static_cast<uint32_t>(word - 48000);
}

// The ring pointers a received image holds as 0.
inline bool IsRingPointer(int word) {
    return (word >= 47193 && word <= 47195) || (word >= 47210 && word <= 47215) || word == 47233;
}

// Stands in for the wait dialog: counts steps, cancels from a step on and
// runs a test's action whenever the transfer lets messages run.
struct ScriptedProgress : TransferProgress {
    int steps = 0;
    int cancelAt = -1;
    std::function<void(int step)> onMessages;
    void Begin(int) override {}
    void Step() override { ++steps; }
    void ProcessMessages() override {
        if (onMessages)
            onMessages(steps);
        Application->ProcessMessages();
    }
    bool Cancelled() const override { return cancelAt >= 0 && steps >= cancelAt; }
    void Close() override {}
};

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f :
             {"Message.gls", "Language.gls", "BackupCheck.gls", "BackupException.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        seam_ = std::make_unique<GTestSeam>(); // a box nobody expects fails the test
        folder_.Start();
        DBase->UserLevel = 1;
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
        savedViews_ = BackupViews();
        BackupViews() = BackupViewHooks{};
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Nutdesk");
        main_->SetBounds(0, 0, 900, 640);
        main_->Show();
    }
    void TearDown() override {
        WinComms->CreateProgress = nullptr;
        main_->Free();
        Application->ProcessMessages();
        BackupViews() = savedViews_;
        WinComms->Close();
        emulator_.Stop();
        seam_.reset();
    }

    // The spindle's whole backup memory (and the zone slot no backup reads)
    // holds Pattern(seed, address); its version word stays one the link
    // check accepts.
    void Fill(int spindle, int seed) {
        auto fill = [&](uint32_t first, uint32_t count) {
            std::vector<int16_t> w(count);
            for (uint32_t i = 0; i < count; ++i)
                w[i] = Pattern(seed, first + i);
            emulator_.SetWords(spindle, 'R', first, w);
        };
        fill(0, 48000);
        fill(503000, 32 * 518);
        emulator_.SetVersion(spindle, emu::kDefaultVersion);
    }
    // The image word as a spindle filled with `seed` holds it.
    static int16_t Expected(int seed, int word) {
        return word == 10 ? emu::kDefaultVersion : Pattern(seed, AddressOfWord(word));
    }

    TCBack* Open(int receiveSpindle = 1) {
        auto* w = new TCBack(main_);
        CBack = w;
        w->RSNo->SetItemIndex(receiveSpindle - 1);
        return w;
    }
    using Boxes = std::initializer_list<std::pair<int, const char*>>;
    // Clicks `b` with `path` chosen in the file dialog (when not empty) and
    // the boxes answered in order; true when every scripted box came.
    static bool ClickAnswering(TBitBtn* b, const std::string& path, Boxes boxes) {
        GTestSeam seam;
        if (!path.empty())
            seam.File(path);
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        b->Click();
        return seam.Done();
    }
    // Clicks `b` with the boxes answered in order.
    void Click(TBitBtn* b, Boxes boxes = {}) { EXPECT_TRUE(ClickAnswering(b, "", boxes)); }
    // Saves the window's image to `path` (Save) with the boxes answered in
    // order; true when every scripted box came.
    bool Save(TCBack* w, const std::string& path, Boxes boxes = {}) {
        return ClickAnswering(w->BitBtn2, path, boxes);
    }
    // Opens `path` into the window (Open) with the boxes answered in order.
    void OpenFile(TCBack* w, const std::string& path, Boxes boxes = {}) {
        EXPECT_TRUE(ClickAnswering(w->BitBtn1, path, boxes));
    }
    // The progress stand-in for the next transfers (reset first).
    ScriptedProgress& Script() {
        progress_ = ScriptedProgress{};
        WinComms->CreateProgress = [this](TComponent*) { return &progress_; };
        return progress_;
    }

    std::vector<emu::Request> Writes() { return emulator_.Writes(); }
    std::string Path(const std::string& name) const { return (folder_.Dir() / name).string(); }
    std::string Read(const std::string& name) const { return folder_.Read(name); }

    ndtest::ProgramFolder folder_{1};
    emu::Emulator emulator_;
    TForm* main_ = nullptr;
    ScriptedProgress progress_;
    BackupViewHooks savedViews_;
    std::unique_ptr<GTestSeam> seam_;
};

} // namespace backup_test
