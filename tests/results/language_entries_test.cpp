// The shipped "Language.gls" against every window built so far: each window
// has its section, every entry of it names a control the window has (or one
// of the entries the translator or the window reads by key), and applying
// the section gives the controls the texts it holds.
#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/services/ZTQMasterCZoneF.h"
#include "core/shell/ToolbarLayout.h"
#include "core/shell/ZTQMasterCCust.h"
#include "core/shell/ZTQMasterCStartDisp.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Bars.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgM.h"
#include "programs/ZTQMasterCProgO.h"
#include "results/NumericColumns.h"
#include "results/ZTQMasterCCofo.h"
#include "results/ZTQMasterCCsvs.h"
#include "results/ZTQMasterCFMana.h"
#include "results/ZTQMasterCFManaI.h"
#include "results/ZTQMasterCFManaM.h"
#include "results/ZTQMasterCFManaO.h"
#include "results/ZTQMasterCFold.h"
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCNumeF.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCNumeL.h"
#include "results/ZTQMasterCNumeRs.h"
#include "results/ZTQMasterCNumeS.h"
#include "results/ZTQMasterCOLog.h"
#include "results/ZTQMasterCRese.h"
#include "results/ZTQMasterCWave.h"
#include "results/ZTQMasterCWaveDb.h"
#include "results/ZTQMasterCWaveDc.h"
#include "results/ZTQMasterCWaveF.h"
#include "results/ZTQMasterCWaveM.h"
#include "results/ZTQMasterCWaveN.h"
#include "results/ZTQMasterCWaveP.h"
#include "results/ZTQMasterCWaveR.h"
#include "results/ZTQMasterCWaveS.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One window to check. section names its part of Language.gls, make builds the window (given the
// main window), and keys lists entries the code reads by key rather than as control names. The
// test skips those keys.
struct WindowCase {
    const char* section;
    std::function<TForm*(TMain*)> make;
    std::set<std::string> keys; // entries read with GetText
};

// Classes whose entry is a single text, compared whole against the control's caption.
const char* const kCaptionClasses[] = {"TPanel",    "TLabel",       "TButton",
                                       "TBitBtn",   "TSpeedButton", "TGroupBox",
                                       "TCheckBox", "TRadioButton", "TMenuItem"};
// Classes the translator fills in other ways. Radio groups, list views and status bars are checked
// in detail below. Any other class named by an entry, outside these lists, fails the test.
const char* const kListClasses[] = {"TRadioGroup", "TStringGrid", "TListView", "TPageControl",
                                    "TTabControl", "TComboBox",   "TMemo",     "TStatusBar"};

bool IsCaptionClass(const std::string& cls) {
    for (const char* c : kCaptionClasses)
        if (cls == c)
            return true;
    return false;
}

bool IsListClass(const std::string& cls) {
    for (const char* c : kListClasses)
        if (cls == c)
            return true;
    return false;
}

// Menu items are not controls, so they are tried first. A component that is neither gives an empty
// text, which only matches an empty entry.
std::string CaptionOf(TComponent* c) {
    if (auto* item = dynamic_cast<TMenuItem*>(c))
        return item->Caption();
    if (TControl* control = c->AsControl())
        return control->Caption();
    return {};
}

class ShippedLanguage : public ::testing::Test {
protected:
    // The shipped language file is copied into the program folder before TMain is built. Building
    // TMain must set the global Language, as the assertion checks.
    void SetUp() override {
        // The link points at loopback; the main window is never shown, so
        // it is never opened.
        folder_ = std::make_unique<ndtest::ProgramFolder>();
        dir_ = folder_->Dir();
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / "Language.gls", dir_ / "Language.gls");
        main_ = new TMain(nullptr);
        ASSERT_NE(Language, nullptr);
    }
    // Messages are processed after freeing the main window so deferred frees finish before the
    // program folder is removed.
    void TearDown() override {
        if (main_)
            main_->Free();
        Application->ProcessMessages();
        folder_.reset();
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    fs::path dir_;
    TMain* main_ = nullptr;
};

TEST_F(ShippedLanguage, EveryEntryNamesAControlOfItsWindow) {
    // Windows that take pointers to settings get zeroed data. These objects live for the whole
    // test, outliving every window, since each window is freed within its loop pass.
    NumericFilter filter;
    std::memset(&filter, 0, sizeof filter);
    NumericColumnSet columns;
    std::memset(&columns, 0, sizeof columns);
    std::int32_t spindle = 0, count = 0;
    ChartScale scale{};
    WaveSetting waveSetting = DefaultWaveSetting();
    std::vector<WaveRecord> pickedWaves(TCWaveF::kMaxWaves);
    int pickedEntry = 0, pickedOption = 0;
    TStringList comment;
    ToolbarLayout layout;
    std::string memo;
    std::memset(&layout, 0, sizeof layout);
    std::string folder = "/tmp/";
    int zoneSpindle = 1;
    int loadCheck = 1;
    auto referenceWaves = std::make_unique<ReferenceWaveSet>();
    std::memset(referenceWaves.get(), 0, sizeof(ReferenceWaveSet));

    // Windows built with main as owner or parent use it. The rest get no owner and are freed in
    // the loop.
    const WindowCase windows[] = {
        {"Main",
         [](TMain* m) -> TForm* { return m; },
         {"ProgramMenu_New", "StatusSaveError", "StatusPcDate", "StatusRingOverrun"}},
        {"AKeyN", [](TMain*) -> TForm* { return new TAKeyN(nullptr); }, {}},
        {"ASele",
         [](TMain*) -> TForm* {
             // The value is static, so the pointer the choice window keeps stays valid after the
             // lambda returns.
             static std::uint16_t value = 1;
             return TASele::CreateSingleChoice(nullptr, &value, 1, 32, false);
         },
         {}},
        {"AWait", [](TMain*) -> TForm* { return new TAWait(nullptr, 0x0F); }, {}},
        {"CCust",
         [&layout](TMain* m) -> TForm* { return new TCCust(m, m->MainMenu, &layout); },
         {}},
        {"CStartDisp", [](TMain* m) -> TForm* { return new TCStartDisp(m); }, {}},
        {"CNume", [](TMain*) -> TForm* { return new TCNume(nullptr); }, {"BitBtn1_1", "BitBtn1_2"}},
        {"CNumeL", [&filter](TMain*) -> TForm* { return new TCNumeL(nullptr, &filter); }, {}},
        {"CNumeS", [&columns](TMain*) -> TForm* { return new TCNumeS(nullptr, &columns); }, {}},
        {"CNumeRs",
         [&spindle, &count](TMain*) -> TForm* { return new TCNumeRs(nullptr, &spindle, &count); },
         {}},
        {"CNumeJ", [](TMain*) -> TForm* { return new TCNumeJ(nullptr, ResultRecord{}); }, {}},
        {"CWave",
         [](TMain*) -> TForm* { return new TCWave(nullptr, 0); },
         {"Captionoff", "BitBtn5off"}},
        {"CWaveM", [&scale](TMain*) -> TForm* { return new TCWaveM(nullptr, &scale); }, {}},
        {"CWaveDc", [&comment](TMain*) -> TForm* { return new TCWaveDc(nullptr, &comment); }, {}},
        {"CWaveN", [](TMain*) -> TForm* { return new TCWaveN(nullptr); }, {}},
        {"CWaveDb", [](TMain*) -> TForm* { return new TCWaveDb(nullptr); }, {}},
        {"CWaveR", [](TMain*) -> TForm* { return new TCWaveR(1, nullptr, nullptr); }, {}},
        {"CWaveP",
         [&waveSetting](TMain*) -> TForm* { return new TCWaveP(0, &waveSetting, 1, nullptr); },
         {}},
        {"CWaveF",
         [&pickedWaves, &pickedEntry, &pickedOption](TMain*) -> TForm* {
             return new TCWaveF("", pickedWaves.data(), &pickedEntry, &pickedOption, nullptr);
         },
         {}},
        {"CWaveS", [](TMain*) -> TForm* { return new TCWaveS("", nullptr, -1); }, {}},
        {"CFMana", [](TMain*) -> TForm* { return new TCFMana(nullptr); }, {}},
        {"CFManaI", [&memo](TMain*) -> TForm* { return new TCFManaI(nullptr, &memo); }, {}},
        {"CFManaM", [](TMain*) -> TForm* { return new TCFManaM(nullptr); }, {}},
        {"CFManaO", [](TMain*) -> TForm* { return new TCFManaO(nullptr, nullptr, {}); }, {}},
        {"CRese", [](TMain*) -> TForm* { return new TCRese(nullptr); }, {}},
        {"CFold", [&folder](TMain*) -> TForm* { return new TCFold(nullptr, folder); }, {}},
        {"CCofo", [](TMain*) -> TForm* { return new TCCofo(nullptr); }, {}},
        {"CCsvs", [](TMain*) -> TForm* { return new TCCsvs(nullptr); }, {}},
        {"COLog", [](TMain*) -> TForm* { return new TCOLog(nullptr); }, {}},
        {"CCollationList",
         [](TMain* m) -> TForm* { return TCCollationList::CreateForList(m, nullptr); },
         {}},
        {"CZoneF",
         [&zoneSpindle, &referenceWaves](TMain*) -> TForm* {
             return TCZoneF::CreateForZone(&zoneSpindle, referenceWaves.get(), nullptr);
         },
         {}},
        {"CNumeF", [](TMain*) -> TForm* { return new TCNumeF(nullptr, 0, 0); }, {}},
        {"CProg",
         [](TMain*) -> TForm* { return TCProg::CreateForWizard(1, nullptr); },
         {"SpSelect"}},
        {"CProgO", [&loadCheck](TMain*) -> TForm* { return new TCProgO(nullptr, &loadCheck); }, {}},
        {"CProgM", [](TMain*) -> TForm* { return new TCProgM(1, nullptr, "", nullptr); }, {}},
    };
    // Form-level entries that name no control. Caption is compared with the form's caption,
    // ControlFont's first item must name a component, and the rest are skipped.
    const std::set<std::string> special = {"Caption",       "Instruction", "ClassFont",
                                           "ClassFontSize", "DefaultFont", "ControlFont"};

    for (const WindowCase& w : windows) {
        SCOPED_TRACE(w.section);
        TForm* form = w.make(main_);
        ASSERT_NE(form, nullptr);
        // The section name the translator derives from the form name must be the one listed, or
        // TranslateForm would read the wrong section.
        EXPECT_EQ(TLanguage::SectionName(form->Name()), w.section);
        TStringList lines;
        // ReadSection returns the number of lines read, so 0 means the section is missing.
        ASSERT_GT(Language->ReadSection(w.section, &lines), 0) << "no section";
        // Translates first, so the checks below see the texts the section applied.
        Language->TranslateForm(form);

        std::string name, value;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            // Each non-empty line must split into a name and a value.
            ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
            if (name == "Caption") {
                EXPECT_EQ(form->Caption(), value);
                continue;
            }
            if (name == "ControlFont") {
                const auto items = SplitCommaText(value);
                // An empty value gives an empty target name, which the lookup is expected to
                // reject.
                const std::string target = items.empty() ? std::string() : items[0];
                EXPECT_NE(form->FindComponent(target), nullptr) << line;
                continue;
            }
            // Entries read by key are not control names, so no component is looked up for them.
            if (special.count(name) || w.keys.count(name))
                continue;
            TComponent* c = form->FindComponent(name);
            if (!c) {
                ADD_FAILURE() << "no control named by: " << line;
                continue;
            }
            const std::string cls = c->ClassName();
            if (IsCaptionClass(cls)) {
                EXPECT_EQ(CaptionOf(c), value) << line;
            } else if (cls == "TRadioGroup") {
                // The first comma item is the group's caption and the rest are its items in order.
                // A group of three items needs four items, for example "Title,a,b,c".
                auto* g = static_cast<TRadioGroup*>(c);
                const auto items = SplitCommaText(value);
                ASSERT_FALSE(items.empty()) << line;
                EXPECT_EQ(g->Caption(), items[0]) << line;
                ASSERT_EQ(g->Items()->Count() + 1, static_cast<int>(items.size())) << line;
                for (int i = 0; i < g->Items()->Count(); ++i)
                    EXPECT_EQ(g->Items()->Strings(i), items[i + 1]) << line;
            } else if (cls == "TListView") {
                auto* v = static_cast<TListView*>(c);
                const auto items = SplitCommaText(value);
                // The entry may caption fewer columns than the list has, but never more. Captions
                // are matched from column 0.
                ASSERT_LE(static_cast<int>(items.size()), v->Columns()->Count()) << line;
                for (size_t i = 0; i < items.size(); ++i)
                    EXPECT_EQ(v->Columns()->Items(static_cast<int>(i))->Caption(), items[i])
                        << line;
            } else if (cls == "TStatusBar") {
                // One entry per panel: its index and its text.
                const auto items = SplitCommaText(value);
                ASSERT_EQ(items.size(), 2u) << line;
                // An index that is not a number becomes -1 and must not find a panel.
                const TStatusPanel* panel =
                    static_cast<TStatusBar*>(c)->Panels(StrToIntDef(items[0], -1));
                ASSERT_NE(panel, nullptr) << line;
                EXPECT_EQ(panel->Text(), items[1]) << line;
            } else {
                EXPECT_TRUE(IsListClass(cls)) << line << ": class " << cls << " is not translated";
            }
        }
        // The main window is kept for later windows and freed in TearDown.
        if (form != main_)
            form->Free();
        // Lets deferred frees finish before the next window is built.
        Application->ProcessMessages();
    }
}

} // namespace
