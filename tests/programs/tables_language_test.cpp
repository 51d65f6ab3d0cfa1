// The shipped "Language.gls" against the table windows: each has its
// section, every entry names a control of the window, and translating gives
// the controls the texts of the section.
#include "core/services/ZTQMasterCSpos.h"
#include "programs/ZTQMasterCHome.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCJudgB.h"
#include "programs/ZTQMasterCTabl.h"
#include "tests/programs/TablesFixture.h"
#include "tests/support/LanguageCheck.h"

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
        TForm* form = make();
        EXPECT_EQ(form->Name(), section);
        ExpectTranslatedAsShipped(form, section);
        form->Free();
        Application->ProcessMessages();
    }
}

} // namespace
