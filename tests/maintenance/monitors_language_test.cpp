// The shipped "Language.gls" against the alarm history, index, connected
// spindle, fieldbus, serial and origin sensor monitor windows and the debug
// windows: each has its section, every entry names a control of the window,
// and translating gives the controls the texts of the section.
#include "maintenance/ZTQMasterCAlar.h"
#include "maintenance/ZTQMasterCAnybusMoni.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "maintenance/ZTQMasterCDebu3.h"
#include "maintenance/ZTQMasterCDebu4.h"
#include "maintenance/ZTQMasterCDebu5.h"
#include "maintenance/ZTQMasterCDebu7.h"
#include "maintenance/ZTQMasterCInde.h"
#include "maintenance/ZTQMasterCOriginMoni.h"
#include "maintenance/ZTQMasterCSemo.h"
#include "maintenance/ZTQMasterCSemoS.h"
#include "maintenance/ZTQMasterCTcom.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/LanguageCheck.h"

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
        {"CAnybusMoni", [] { return new TCAnybusMoni(nullptr); }},
        {"CSemo", [] { return new TCSemo(nullptr); }},
        {"CSemoS", [] { return TCSemoS::CreateForCodes(nullptr, nullptr); }},
        {"COriginMoni", [] { return new TCOriginMoni(nullptr); }},
        {"CDebu3", [] { return new TCDebu3(nullptr); }},
        {"CDebu4", [] { return new TCDebu4(nullptr); }},
        {"CDebu5", [] { return new TCDebu5(nullptr); }},
        {"CDebu7", [] { return new TCDebu7(nullptr); }},
        {"CTcom", [] { return new TCTcom(nullptr); }},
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
