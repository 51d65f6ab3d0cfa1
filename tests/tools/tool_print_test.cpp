// The tool print-out read back from a PDF (pdftotext -layout): the heading,
// the header rows of the window, the formats of the rows, the right block
// beside the left one, and a left block that goes on to another page.
#include "core/store/DBase.h"
#include "platform/DateTime.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "tests/tools/ToolFixture.h"

#include <sstream>

using namespace tool_test;

namespace {

// The lines of the text that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos)
            out.push_back(line);
    return out;
}

// The one line that holds `part`, or "" when there is not exactly one.
std::string LineWith(const std::string& text, const std::string& part) {
    const auto lines = LinesWith(text, part);
    return lines.size() == 1 ? lines[0] : std::string();
}

class ToolPrint : public ToolTest {};

TEST_F(ToolPrint, HeadingHeaderRowsAndValuesInTheirFormats) {
    TCTool* w = Open(0);
    ToolRecord r = EmulatorTool("PRESS-16-CHARS-X");
    r.Full_scale = 12.5f;
    r.Gear_rate = 3.0f;
    r.CAL_voltage = 250;
    r.Override_rate = -5;
    r.kp_iq_Q16 = 0.625f;
    r.ki_iq_Q16 = 0.875f;
    Show(w, r);
    const std::string text = PrintedText(w->BitBtn5);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Tool"), std::string::npos);
    const std::string date = FormatDateTime(DBase->DateFormat, Now());
    EXPECT_NE(text.find("The printing date : " + date), std::string::npos) << text;
    EXPECT_NE(LineWith(text, "SP No.").find("Select"), std::string::npos) << text;

    const struct {
        const char* label;
        const char* value;
    } rows[] = {
        {"Tool MAX load", "12.50"},
        {"Gear rate", "3.000"},
        {"CAL voltage", "2.50"},
        {"Override rate", "-0.5"},
        {"Tool type name", "PRESS-16-CHARS-X"},
        {"Motor type name", "MTR-750W"},
        {"Model number", "PX-2013"},
        {"q current PI proportion gain", "0.625"},
        {"q current PI integration gain", "0.875"},
        {"Torque input limit", "30.00"},
        {"Encoder plus", "8192"},
        {"Pole logarithm", "8"},
        {"Encoder Z phase offset", "-120"},
        {"Self inductance", "0.1250"},
        {"Electromotive force number line", "2.75000"},
        {"Max turn motor limit", "-2.50"},
    };
    for (const auto& row : rows) {
        const std::string line = LineWith(text, row.label);
        EXPECT_NE(line.find(row.value), std::string::npos) << row.label << "\n" << text;
    }
    EXPECT_EQ(LineWith(text, "Override rate").find("-0.50"), std::string::npos);
    // The right block's first row stands beside the left block's first.
    EXPECT_NE(LineWith(text, "Tool MAX load").find("Motor type"), std::string::npos) << text;
    // A name of 16 characters and nothing of the field after it.
    EXPECT_EQ(LineWith(text, "Tool type name").find("MTR"), std::string::npos);
}

TEST_F(ToolPrint, ARightBlockNeverSharesALineWithALeftBlockThatWentOnToAnotherPage) {
    // A deep top margin leaves room for about 35 lines a page.
    WritePrivateProfileString("Printer", "TopMargin", "150", TDBase::MainSettingsFile());
    TCTool* w = Open(1);
    Show(w, EmulatorTool());
    const std::string text = PrintedText(w->BitBtn5);
    ASSERT_NE(text.find('\f'), std::string::npos) << "the left block stays on one page";
    for (const char* label :
         {"Pole logarithm", "Encoder Z phase offset", "Rating current", "Self inductance",
          "Electromotive force number line", "Encoder multiple", "Max turn motor limit"}) {
        const std::string line = LineWith(text, label);
        ASSERT_FALSE(line.empty()) << label << "\n" << text;
        EXPECT_EQ(Trim(line).rfind(label, 0), 0u) << line;
    }
    // The right block begins below the left block's last row.
    EXPECT_GT(text.find("Pole logarithm"), text.find("Soft servo off time"));
}

TEST_F(ToolPrint, ACancelledPrintDialogPrintsNothing) {
    TCTool* w = Open(1);
    Show(w, EmulatorTool());
    const std::string pdf = Path("cancelled.pdf");
    Printer()->SetOutputFileName(pdf);
    GTestSeam seam;
    seam.Print(false);
    w->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
    Printer()->SetOutputFileName("");
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

} // namespace
