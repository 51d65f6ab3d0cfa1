// The shipped "Language.gls" against the zone editor and its dialogs: each
// has its section, every entry names a control of the window, and the
// window shows the section's texts.
#include "core/services/Language.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "programs/ZTQMasterCZoneOm.h"
#include "programs/ZTQMasterCZoneP.h"
#include "programs/ZTQMasterCZoneR.h"
#include "tests/programs/ZoneEditorFixture.h"
#include "tests/support/BuildPaths.h"

#include <filesystem>
#include <functional>

using namespace zone_test;

namespace {

TEST_F(ZoneEditorTest, EveryLanguageEntryNamesAControlOfItsWindow) {
    namespace fs = std::filesystem;
    const std::string shipped = (fs::path(ND_SOURCE_DIR) / "data" / "Language.gls").string();
    float limits[4] = {};
    int32_t colours[12] = {};
    int zone = 0;
    struct Case {
        const char* section;
        std::function<TForm*()> make;
    };
    const Case cases[] = {
        {"CZone",
         [] {
             CZone = new TCZone(nullptr);
             return static_cast<TForm*>(CZone);
         }},
        {"CZoneO", [] { return new TCZoneO(CZone, &CZone->Operation()); }},
        {"CZoneOm", [&] { return new TCZoneOm(nullptr, &limits); }},
        {"CZoneR", [&] { return new TCZoneR(nullptr, 1, &zone); }},
        {"CZoneP", [&] { return new TCZoneP(nullptr, &colours); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const std::vector<std::string> keys = TIniFile(shipped).ReadSection(c.section);
        ASSERT_FALSE(keys.empty());
        TForm* f = c.make();
        for (const std::string& key : keys) {
            if (key != "Caption") {
                EXPECT_NE(f->FindComponent(key), nullptr) << key;
            }
        }
        if (f != CZone)
            f->Free();
    }
    EXPECT_EQ(CZone->BitBtn[6]->Caption(), "Rec/Del");
}

TEST_F(ZoneEditorTest, StatusBarPanelCaptionsComeFromTheLanguageFile) {
    // One entry per panel, its text quoted when it holds a blank; an index
    // outside the bar or no number changes nothing, and the value panels
    // keep what the editor shows.
    const std::string file = folder_->Write("Other.gls", "[CZone]\n"
                                                         "StatusBar=0,\"Marge haute\"\n"
                                                         "StatusBar=2,\"Marge basse\"\n"
                                                         "StatusBar=4,Course_min\n"
                                                         "StatusBar=6,\"Course max\"\n"
                                                         "StatusBar=8,none\n"
                                                         "StatusBar=x,none\n");
    TCZone* z = Open();
    TLanguage(file).TranslateForm(z);
    const std::vector<std::string> expected = {"Marge haute", "Marge basse", "Course_min",
                                               "Course max"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z->StatusBar->Panels(2 * i)->Text(), expected[static_cast<size_t>(i)]) << i;
    const std::string upperValue = z->StatusBar->Panels(1)->Text();
    EXPECT_NE(upperValue.find("kN"), std::string::npos) << upperValue;

    // The shipped file names the four captions.
    const std::string shipped =
        (std::filesystem::path(ND_SOURCE_DIR) / "data" / "Language.gls").string();
    TLanguage(shipped).TranslateForm(z);
    EXPECT_EQ(z->StatusBar->Panels(0)->Text(), "Upper margin");
    EXPECT_EQ(z->StatusBar->Panels(6)->Text(), "Stroke max");
}

} // namespace
