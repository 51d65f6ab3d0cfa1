// The table windows against the controller emulator over UDP on loopback: a
// fresh program folder with the shipped message, language and check files,
// the shared objects started, the link open, user level 1 (Transmit shown).
// Tests seed and read the emulator's memory directly.
#pragma once

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Strings.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/Shell.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tables_test {

using Words = std::vector<int16_t>;

inline int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The two words of a 32-bit value, high word first.
inline Words Pair(int32_t v) {
    return {W(static_cast<int>(static_cast<uint32_t>(v) >> 16)), W(v)};
}

inline std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f :
             {"Message.gls", "Language.gls", "TableCheck.gls", "JudgeTableCheck.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), ndtest::kEmulatorAddress));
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
    std::vector<emu::Request> Writes() {
        std::vector<emu::Request> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'W')
                out.push_back(e.request);
        return out;
    }
    std::string Path(const std::string& name) const { return (folder_.Dir() / name).string(); }
    void WriteBytes(const std::string& name, const void* data, size_t size) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string ReadText(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string History() const { return ReadText("OperationHistory.txt"); }
    // Clicks `print` with the print dialog confirmed and answers the text of
    // the PDF printed.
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
    std::vector<int> linkWarnings_;
};

} // namespace tables_test
