// The program folder of the main window and poll tests (the shared
// ProgramFolder) and reading a file whole.
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mainwin {

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test's own folder as the executable's folder, with the link settings
// written first (loopback only).
using ExeFolder = ndtest::ProgramFolder;

} // namespace mainwin
