// The table windows against the controller emulator over UDP on loopback: a
// fresh program folder with the shipped message, language and check files,
// the shared objects started, the link open, user level 1 (Transmit shown).
// Tests seed and read the emulator's memory directly.
#pragma once

#include "core/services/Language.h"
#include "platform/Strings.h"
#include "tests/support/EmulatorWindowFixture.h"
#include "tests/support/Shell.h"
#include "tests/ui/UiTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

namespace tables_test {

using ndtest::Pair;
using ndtest::W;
using ndtest::Words;

inline std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

class TablesTest : public ndtest::EmulatorWindowTest {
protected:
    void SetUp() override {
        StartWith({"Message.gls", "Language.gls", "TableCheck.gls", "JudgeTableCheck.gls"});
    }
    void WriteBytes(const std::string& name, const void* data, size_t size) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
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
};

} // namespace tables_test
