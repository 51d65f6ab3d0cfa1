// The program list, program clear and program transfer against the
// controller emulator: the table windows' fixture plus the program check
// file and the step-code dictionary, and helpers that seed programs, their
// flags, dates and tool type names and a spindle's tool in the emulator.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/DateTime.h"
#include "tests/emulator/ToolModel.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/programs/TablesFixture.h"
#include "tests/support/BuildPaths.h"

#include <filesystem>
#include <string>

namespace progxfer_test {

using tables_test::Words;

constexpr uint32_t kBlocks = 700;  // R000700 + 1056 x (p - 1)
constexpr uint32_t kDates = 47000; // R047000 + 2 x (p - 1)
constexpr uint32_t kFlags = 47068; // R047068 + (p - 1)
constexpr int kBlockWords = 1056;

inline uint32_t BlockOf(int program) {
    return kBlocks + static_cast<uint32_t>(kBlockWords * (program - 1));
}

// The tool type name as the controller holds it: 8 words, the first
// character of each pair in the high byte, padded with spaces.
inline Words NameWords(const std::string& name) {
    std::string padded = name.substr(0, 16);
    padded.resize(16, ' ');
    Words w;
    for (int i = 0; i < 16; i += 2)
        w.push_back(tables_test::W(static_cast<uint8_t>(padded[i]) << 8 |
                                   static_cast<uint8_t>(padded[i + 1])));
    return w;
}

// The two date words of a program date (A then B).
inline Words DateWords(int year, int month, int day, int hour, int minute, int second) {
    const uint32_t v = static_cast<uint32_t>(year - 2000) | static_cast<uint32_t>(month) << 6 |
                       static_cast<uint32_t>(day) << 10 | static_cast<uint32_t>(hour) << 15 |
                       static_cast<uint32_t>(minute) << 20 | static_cast<uint32_t>(second) << 26;
    return {tables_test::W(static_cast<int>(v & 0xFFFF)),
            tables_test::W(static_cast<int>(v >> 16))};
}

class ProgramTransferTest : public tables_test::TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        namespace fs = std::filesystem;
        for (const char* f : progtest::kDictionaryFiles)
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / "ProgramCheck.gls",
                      folder_.Dir() / "ProgramCheck.gls");
    }
    // Program `p` of `spindle`: flag 1, a block of marked words with the tool
    // type name, and a date.
    void StoreProgram(int spindle, int p, const std::string& tool, const Words& date) {
        Words block(kBlockWords, 0);
        for (int s = 0; s < kProgramSteps; ++s)
            block[static_cast<size_t>(8 * s)] = tables_test::W(s + 1); // tags
        const Words name = NameWords(tool);
        std::copy(name.begin(), name.end(), block.begin() + 1024);
        emulator_.SetWords(spindle, 'R', BlockOf(p), block);
        emulator_.Set(spindle, 'R', kFlags + static_cast<uint32_t>(p - 1), 1);
        emulator_.SetWords(spindle, 'R', kDates + 2 * static_cast<uint32_t>(p - 1), date);
    }
    // Tool 1 of `spindle` with the tool type `name`.
    void StoreTool(int spindle, const std::string& name) {
        emulator_.Set(spindle, 'R', 680, 1);
        emulator_.SetWords(spindle, 'R', 200, emu::ToolModel::ToolWords(name));
        emulator_.SetWords(spindle, 'R', 660, emu::ToolModel::MotorWords());
    }
    int HistoryLines(const std::string& key) const {
        const std::string h = History();
        int n = 0;
        for (size_t at = h.find(key); at != std::string::npos; at = h.find(key, at + 1))
            ++n;
        return n;
    }
};

} // namespace progxfer_test
