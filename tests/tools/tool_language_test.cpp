// The shipped "Language.gls" against the tool window: every entry of the
// section "CTool" names a control, the "Select" item or a label of the
// print-out, and translating gives the controls the texts of the section.
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/tools/ToolFixture.h"

#include <fstream>

using namespace tool_test;

namespace {

class ToolLanguage : public ToolTest {};

// Sorts each "name=value" line into one of four cases: the window caption, the first item of Sp, a
// "Print_" label that is only counted and must not be empty, or a component found by that name.
// For a combo box the value is split at commas and compared item by item; any other component
// compares its control caption.
TEST_F(ToolLanguage, EveryEntryNamesAControlTheSelectItemOrAPrintLabel) {
    TCTool* w = Open(1);
    EXPECT_EQ(w->Name(), "CTool");
    TStringList lines;
    ASSERT_GT(Language->ReadSection("CTool", &lines), 0);
    int printLabels = 0;
    std::string name, value;
    for (const std::string& line : lines) {
        // Blank lines in the section are skipped so that SplitNameValue only sees real entries.
        if (line.empty())
            continue;
        ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
        if (name == "Caption") {
            EXPECT_EQ(w->Caption(), value);
        } else if (name == "SpSelect") {
            EXPECT_EQ(w->Sp->Items()->Strings(0), value);
        } else if (name.rfind("Print_", 0) == 0) {
            EXPECT_FALSE(value.empty()) << line;
            ++printLabels;
        } else {
            TComponent* c = w->FindComponent(name);
            ASSERT_NE(c, nullptr) << line;
            if (auto* list = dynamic_cast<TComboBox*>(c)) {
                const auto items = SplitCommaText(value);
                ASSERT_EQ(list->Items()->Count(), static_cast<int>(items.size())) << line;
                for (int i = 0; i < list->Items()->Count(); ++i)
                    EXPECT_EQ(list->Items()->Strings(i), items[static_cast<size_t>(i)]);
                continue;
            }
            EXPECT_EQ(c->AsControl()->Caption(), value) << line;
        }
    }
    // Adding or removing a "Print_" entry in the shipped file changes this count.
    EXPECT_EQ(printLabels, 65);
}

TEST_F(ToolLanguage, PrintLabelsAndListItemsComeFromTheSection) {
    {
        // The inner block closes the stream, so the file is complete before TLanguage reads it.
        std::ofstream(Path("Language.gls"), std::ios::binary)
            << "[CTool]\r\nCaption=Werkzeug\r\nSpSelect=Auswahl\r\nGmo=Alt,Kontakt\r\n"
               "Print_Ger=Untersetzung\r\nPrint_Trq=\r\n";
    }
    *Language = TLanguage(Path("Language.gls"));
    TCTool* w = Open(0);
    EXPECT_EQ(w->Caption(), "Werkzeug");
    EXPECT_EQ(w->Sp->Text(), "Auswahl");
    EXPECT_EQ(w->Gmo->Items()->Strings(1), "Kontakt");
    Show(w, EmulatorTool());
    const std::string text = PrintedText(w->BitBtn5);
    EXPECT_NE(text.find("Untersetzung"), std::string::npos) << text;
    // "Gear rate" is missing from the print-out, so the "Print_Ger" entry replaced that default
    // label.
    EXPECT_EQ(text.find("Gear rate"), std::string::npos);
    // An empty label prints the default.
    EXPECT_NE(text.find("Tool MAX load"), std::string::npos);
    // The print-out contains the translated text of Sp as well.
    EXPECT_NE(text.find("Auswahl"), std::string::npos);
}

} // namespace
