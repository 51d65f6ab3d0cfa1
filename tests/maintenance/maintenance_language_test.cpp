// The shipped "Language.gls" against the maintenance information window:
// every entry of its section names a control, and translating gives the
// controls the texts of the section. The EEPROM map is not translated.
#include "maintenance/ZTQMasterCDebu2.h"
#include "maintenance/ZTQMasterCMainI.h"
#include "platform/Strings.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/maintenance/MaintenanceInfoFixture.h"

using namespace maint_test;

namespace {

using MaintenanceLanguage = MaintenanceTest;

TEST_F(MaintenanceLanguage, EveryEntryNamesAControlOfTheWindow) {
    auto* form = new TCMainI(true, nullptr);
    TStringList lines;
    ASSERT_GT(Language->ReadSection("CMainI", &lines), 0);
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
        const auto items = SplitCommaText(value);
        if (auto* g = dynamic_cast<TRadioGroup*>(c)) {
            EXPECT_EQ(g->Caption(), items.at(0));
            EXPECT_EQ(g->Items()->Count() + 1, static_cast<int>(items.size()));
        } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
            ASSERT_EQ(pages->PageCount(), static_cast<int>(items.size()));
            for (int i = 0; i < pages->PageCount(); ++i)
                EXPECT_EQ(pages->Pages(i)->Caption(), items[static_cast<size_t>(i)]);
        } else {
            EXPECT_EQ(c->AsControl()->Caption(), value) << line;
        }
    }
    form->Free();
    EXPECT_EQ(Language->ReadSection("CDebu2", &lines), 0);
}

} // namespace
