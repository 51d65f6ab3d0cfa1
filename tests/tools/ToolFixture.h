// The tool window against the controller emulator over UDP on loopback: a
// fresh program folder with the shipped message, language and check files
// and tool tables, the shared objects started, the link open, user level 1
// (Transmit shown). Tests seed and read the emulator's memory directly.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Strings.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/Shell.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ZTQMasterCTool.h"

#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tool_test {

using Words = std::vector<int16_t>;
using Boxes = std::vector<std::pair<int, std::string>>;

inline int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The two words of a 32-bit value, high word first.
inline Words Pair(int32_t v) {
    return {W(static_cast<int>(static_cast<uint32_t>(v) >> 16)), W(v)};
}

// The record a spindle of the emulator holds when it has the tool `name`.
inline ToolRecord EmulatorTool(const std::string& name = "SP-50KN-A") {
    Words words = emu::ToolModel::ToolWords(name);
    const Words motor = emu::ToolModel::MotorWords();
    words.insert(words.end(), motor.begin(), motor.end());
    ToolRecord r{};
    TWinComms::ConvertToolRecord(&r, words.data(), 0, 0);
    return r;
}

class ToolTest : public ::testing::Test {
protected:
    static constexpr uint32_t kToolBlock = 200;  // R000200, 140 words
    static constexpr uint32_t kMotorBlock = 660; // R000660, 20 words

    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        for (const char* f : {"Message.gls", "Language.gls", "ToolCheck.gls"})
            fs::copy_file(data / f, folder_.Dir() / f);
        fs::copy(data / "ToolTable", folder_.Dir() / "ToolTable", fs::copy_options::recursive);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
        folder_.Start();
        DBase->UserLevel = 1;
        WinComms->ShowWarning = [this](int m) { linkWarnings_.push_back(m); };
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    }
    void TearDown() override {
        if (CTool)
            CTool->Free();
        Application->ProcessMessages();
        if (WinComms)
            WinComms->Close();
        emulator_.Stop();
    }

    // A new window with the spindle list at `index` (0 "Select").
    TCTool* Open(int index = 1) {
        auto* w = new TCTool(nullptr);
        CTool = w;
        w->Sp->SetItemIndex(index);
        // "Select" would open the number selection: tests set the flags.
        if (index > 0)
            w->ComboBoxChange(w->Sp);
        return w;
    }
    // The window shows `record` as if it had been opened from a file.
    static void Show(TCTool* w, const ToolRecord& record) {
        w->Record = record;
        w->ExchangeRecord(&w->Record, 0);
    }
    // Clicks `button` with the boxes answered in order.
    static void Click(TControl* button, const Boxes& boxes) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        button->Click();
        EXPECT_TRUE(seam.Done());
    }
    // Lets messages run until the dialog's first idle moment is over, with
    // the boxes it shows answered in order.
    template <class Dialog> static void RunFirstIdle(Dialog* w, const Boxes& boxes) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (w->IdlePending() && std::chrono::steady_clock::now() < deadline) {
            Application->ProcessMessages();
            QThread::msleep(1);
        }
        EXPECT_FALSE(w->IdlePending());
        EXPECT_TRUE(seam.Done());
    }
    // The word of the tool block, or of the motor block from 140 on.
    Words ToolMem(int spindle, int word, int count) {
        return word < 140 ? emulator_.GetWords(spindle, 'R', kToolBlock + word, count)
                          : emulator_.GetWords(spindle, 'R', kMotorBlock + word - 140, count);
    }
    // The write requests the emulator received, in order.
    std::vector<emu::Request> Writes() { return emulator_.Writes(); }
    std::string Path(const std::string& name) const { return (folder_.Dir() / name).string(); }
    // The lines of the operation history.
    std::vector<std::string> History() const {
        std::istringstream text(folder_.Read("OperationHistory.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            if (!Trim(line).empty())
                lines.push_back(line);
        return lines;
    }
    // Prints with the print dialog confirmed; the text of the PDF.
    std::string PrintedText(TControl* print) const {
        const std::string pdf = Path("printed.pdf");
        Printer()->SetOutputFileName(pdf);
        GTestSeam seam;
        seam.Print(true);
        print->Click();
        EXPECT_TRUE(seam.Done());
        Printer()->SetOutputFileName("");
        return Shell("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    }

    ndtest::ProgramFolder folder_{1};
    emu::Emulator emulator_;
    emu::ToolModel tools_{emulator_};
    std::vector<int> linkWarnings_;
};

} // namespace tool_test
