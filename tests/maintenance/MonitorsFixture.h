// The alarm history, index and connected spindle windows against the
// controller emulator over UDP on loopback: a fresh program folder with the
// shipped message, language and error code files, the shared objects
// started, the link open, user level 1. Tests seed and read the emulator's
// memory directly.
#pragma once

#include "core/services/Language.h"
#include "tests/support/EmulatorWindowFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace monitors_test {

using ndtest::W;
using ndtest::Words;

// How often `text` occurs in `in`.
inline int Occurrences(const std::string& in, const std::string& text) {
    int n = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        ++n;
    return n;
}

class MonitorsTest : public ndtest::EmulatorWindowTest {
protected:
    void SetUp() override { StartWith({"Message.gls", "Language.gls", "ErrorCode.gls"}); }
};

} // namespace monitors_test
