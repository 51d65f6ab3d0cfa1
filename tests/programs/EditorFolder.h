// The program folder of an editor test: the shared objects started, the
// shipped dictionary, messages, language file and macros beside the program,
// and a tool table entry for the tool type "Press".
#pragma once

#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramFolder.h"

#include <filesystem>
#include <memory>

namespace progtest {

inline std::unique_ptr<ndtest::ProgramFolder> MakeEditorFolder() {
    namespace fs = std::filesystem;
    auto folder = std::make_unique<ndtest::ProgramFolder>();
    const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
    for (const char* name : kDictionaryFiles)
        fs::copy_file(data / name, folder->Dir() / name);
    fs::copy_file(data / "Message.gls", folder->Dir() / "Message.gls");
    fs::copy_file(data / "Language.gls", folder->Dir() / "Language.gls");
    fs::copy(data / "Macro", folder->Dir() / "Macro");
    folder->Write("ToolTable/Test.mtr", fmt::format("{:<20},{}\r\n", "Encoder_type", "2"));
    std::string tool;
    for (const auto& [key, value] : {std::pair{"Motor_type_file", "Test.mtr"},
                                     {"Maxmum_stroke", "100"},
                                     {"TrqInpMax", "50"},
                                     {"SpdInpMax", "300"}})
        tool += fmt::format("{:<20},{}\r\n", key, value);
    folder->Write("ToolTable/Press.tlst", tool);
    folder->Start();
    return folder;
}

} // namespace progtest
