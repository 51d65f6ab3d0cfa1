// The shipped "Language.gls" against "HDX tool proofread", "Current tool" and
// "Motor parametor": every entry of each section names a control of its
// window and gives it the text the window already has (the grid rows'
// captions as "CellString" lines), and a translated section changes them.
#include "core/services/Language.h"
#include "platform/Strings.h"
#include "platform/ui/ComCtrls.h"
#include "tests/tools/ToolCalFixture.h"
#include "tools/ZTQMasterCToolM.h"

#include <functional>

using namespace tool_test;

namespace {

// Adds nothing to ToolCalTest; the separate name only groups these tests under their own heading.
class ToolCalLanguage : public ToolCalTest {};

TEST_F(ToolCalLanguage, EveryEntryNamesAControlAndHoldsItsText) {
    ToolRecord record{};
    // Each row holds a section of the shipped file, a maker of the window it belongs to, and the
    // number of non-blank entries that section must hold. Adding or removing an entry in the file
    // means changing this count. The CToolM maker captures record by reference, so record must
    // outlive that window.
    const std::tuple<const char*, std::function<TForm*()>, int> windows[] = {
        {"CToolI", [] { return new TCToolI(nullptr, 1); }, 36},
        {"CToolN", [] { return new TCToolN(nullptr, 1); }, 14},
        {"CToolM", [&] { return new TCToolM(nullptr, &record); }, 69},
    };
    for (const auto& [section, make, count] : windows) {
        SCOPED_TRACE(section);
        TForm* form = make();
        // Renaming a form or its section makes this check fail.
        EXPECT_EQ(form->Name(), section);
        TStringList lines;
        ASSERT_GT(Language->ReadSection(section, &lines), 0);
        int entries = 0;
        std::string name, value;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
            ++entries;
            // Caption stands for the form's own caption, not a component, so it is checked here
            // and kept out of the component lookup below.
            if (name == "Caption") {
                EXPECT_EQ(form->Caption(), value);
                continue;
            }
            TComponent* c = form->FindComponent(name);
            ASSERT_NE(c, nullptr) << line;
            const std::vector<std::string> items = SplitCommaText(value);
            // A grid entry is four comma-separated items, for example CellString,0,1,text: the two
            // numbers index the cell whose text must equal the last item.
            if (auto* grid = dynamic_cast<TStringGrid*>(c)) {
                ASSERT_EQ(items.size(), 4u) << line;
                EXPECT_EQ(items[0], "CellString");
                EXPECT_EQ(grid->Cells(StrToInt(items[1]), StrToInt(items[2])), items[3]) << line;
            } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
                // A page control's value lists one caption per page, in page order.
                ASSERT_EQ(static_cast<int>(items.size()), pages->PageCount());
                for (int i = 0; i < pages->PageCount(); ++i)
                    EXPECT_EQ(pages->Pages(i)->Caption(), items[static_cast<size_t>(i)]);
            } else {
                EXPECT_EQ(c->AsControl()->Caption(), value) << line;
            }
        }
        EXPECT_EQ(entries, count);
        form->Free();
        // Lets the messages left by the freed window run before the next window is made.
        Application->ProcessMessages();
    }
}

TEST_F(ToolCalLanguage, ATranslatedSectionChangesCaptionsAndRows) {
    folder_.Write("Language.gls", "[CToolI]\r\nCaption=Werkzeug\r\nLabel2=Nennwert\r\n"
                                  "[CToolN]\r\nSpeedButton3=EIN\r\n"
                                  "[CToolM]\r\nPageControl1=Umgebung\r\n"
                                  "StringGrid4=CellString,0,1,\"Polpaare\"\r\n");
    *Language = TLanguage(Path("Language.gls"));
    auto* i = new TCToolI(nullptr, 1);
    CToolI = i;
    EXPECT_EQ(i->Caption(), "Werkzeug");
    EXPECT_EQ(i->Label2->Caption(), "Nennwert");
    auto* n = new TCToolN(nullptr, 1);
    CToolN = n;
    EXPECT_EQ(n->SpeedButton3->Caption(), "EIN");
    ToolRecord record{};
    auto* m = new TCToolM(nullptr, &record);
    EXPECT_EQ(m->TabSheet1->Caption(), "Umgebung");
    // The PageControl1 entry holds only one caption, so only the first tab changes and the second
    // keeps its shipped text.
    EXPECT_EQ(m->TabSheet2->Caption(), "Tool/Basic");
    EXPECT_EQ(m->StringGrid4->Cells(0, 1), "Polpaare");
    // Row 2 has no entry in the translated file, so it keeps its shipped caption.
    EXPECT_EQ(m->StringGrid4->Cells(0, 2), "Encoder Z phase offset");
    m->Free();
}

} // namespace
