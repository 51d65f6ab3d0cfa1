// The shipped "Language.gls" against the alarm history, index and connected
// spindle windows: each has its section, every entry names a control of the
// window, and translating gives the controls the texts of the section.
#include "maintenance/ZTQMasterCAlar.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "maintenance/ZTQMasterCInde.h"
#include "platform/Strings.h"
#include "tests/maintenance/MonitorsFixture.h"

#include <functional>
#include <utility>

using namespace monitors_test;

namespace {

class MonitorsLanguage : public MonitorsTest {};

TEST_F(MonitorsLanguage, EveryEntryNamesAControlOfItsWindow) {
    const std::pair<const char*, std::function<TForm*()>> windows[] = {
        {"CAlar", [] { return new TCAlar(nullptr); }},
        {"CInde", [] { return new TCInde(nullptr); }},
        {"CCSmo", [] { return new TCCSmo(nullptr); }},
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
            const std::vector<std::string> items = SplitCommaText(value);
            if (auto* list = dynamic_cast<TListView*>(c)) {
                ASSERT_EQ(list->Columns()->Count(), static_cast<int>(items.size())) << line;
                for (int i = 0; i < list->Columns()->Count(); ++i)
                    EXPECT_EQ(list->Columns()->Items(i)->Caption(), items[static_cast<size_t>(i)]);
            } else if (auto* grid = dynamic_cast<TStringGrid*>(c)) {
                EXPECT_EQ(grid->RowItems(0), items) << line;
            } else {
                EXPECT_EQ(c->AsControl()->Caption(), value) << line;
            }
        }
        form->Free();
        Application->ProcessMessages();
    }
}

} // namespace
