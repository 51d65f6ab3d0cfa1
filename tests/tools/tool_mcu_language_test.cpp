// The shipped "Language.gls" against the tool memory calibration dialog:
// every entry of the section "CToolC" names a control of the dialog, and
// translating gives the controls the texts of the section.
#include "core/services/Language.h"
#include "tests/tools/ToolChipFixture.h"

using namespace tool_test;

namespace {

class ToolChipLanguage : public ToolChipTest {};

TEST_F(ToolChipLanguage, EveryEntryNamesAControlOfTheDialog) {
    auto* w = new TCToolC(nullptr, 1, 0);
    CToolC = w;
    EXPECT_EQ(w->Name(), "CToolC");
    TStringList lines;
    ASSERT_GT(Language->ReadSection("CToolC", &lines), 0);
    int entries = 0;
    std::string name, value;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
        ++entries;
        if (name == "Caption") {
            EXPECT_EQ(w->Caption(), value);
            continue;
        }
        TComponent* c = w->FindComponent(name);
        ASSERT_NE(c, nullptr) << line;
        EXPECT_EQ(c->AsControl()->Caption(), value) << line;
    }
    EXPECT_EQ(entries, 54);
}

TEST_F(ToolChipLanguage, TheSectionTranslatesTheDialog) {
    folder_.Write("Language.gls", "[CToolC]\r\nCaption=Werkzeugchip\r\nLabel4=Nennwert\r\n"
                                  "SpeedButton3=EIN\r\n");
    *Language = TLanguage(Path("Language.gls"));
    auto* w = new TCToolC(nullptr, 1, 0);
    CToolC = w;
    EXPECT_EQ(w->Caption(), "Werkzeugchip");
    EXPECT_EQ(w->Label4->Caption(), "Nennwert");
    EXPECT_EQ(w->SpeedButton3->Caption(), "EIN");
}

} // namespace
