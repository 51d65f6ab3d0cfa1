// The shipped "Language.gls" against the table windows: each has its
// section, every entry names a control of the window, and translating gives
// the controls the texts of the section.
#include "core/services/ZTQMasterCSpos.h"
#include "platform/Strings.h"
#include "platform/ui/ExtCtrls.h"
#include "programs/ZTQMasterCHome.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCJudgB.h"
#include "programs/ZTQMasterCTabl.h"
#include "tests/programs/TablesFixture.h"

#include <functional>

using namespace tables_test;

namespace {

class TableLanguage : public TablesTest {};

TEST_F(TableLanguage, EveryEntryNamesAControlOfItsWindow) {
    int value = 0, selection = 0;
    float position = 0;
    const std::pair<const char*, std::function<TForm*()>> windows[] = {
        {"CTabl", [] { return new TCTabl(nullptr); }},
        {"CJudg", [] { return TCJudg::CreateForTable(0, nullptr); }},
        {"CJudgB", [&value] { return new TCJudgB(&value, nullptr); }},
        {"CSpos", [&] { return TCSpos::CreateForSpindle(1, &selection, &position, nullptr); }},
        {"CHome", [] { return new TCHome(nullptr); }},
    };
    for (const auto& [section, make] : windows) {
        SCOPED_TRACE(section);
        TForm* form = make();
        EXPECT_EQ(form->Name(), section);
        TStringList lines;
        ASSERT_GT(Language->ReadSection(section, &lines), 0);
        std::string name, value;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
            if (name == "Caption") {
                EXPECT_EQ(form->Caption(), value);
                continue;
            }
            TComponent* c = form->FindComponent(name);
            ASSERT_NE(c, nullptr) << line;
            if (auto* g = dynamic_cast<TRadioGroup*>(c)) {
                EXPECT_EQ(g->Items()->Count() + 1, static_cast<int>(SplitCommaText(value).size()));
                continue;
            }
            if (dynamic_cast<TStringGrid*>(c))
                continue;
            EXPECT_EQ(c->AsControl()->Caption(), value) << line;
        }
        form->Free();
        Application->ProcessMessages();
    }
}

} // namespace
