// The shipped "Language.gls" against the I/O window, the A/D monitor and the
// motor operation window with its setting dialog: each has its section, every
// entry names a control of the window (or one of the texts the window sets
// itself), and translating gives the controls the texts of the section.
#include "core/services/Language.h"
#include "platform/Strings.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/BuildPaths.h"
#include "tests/tools/MonitorFixture.h"
#include "tools/ZTQMasterCADmo.h"
#include "tools/ZTQMasterCIOmo.h"
#include "tools/ZTQMasterCMoto.h"
#include "tools/ZTQMasterCMotoS.h"

#include <filesystem>
#include <functional>
#include <set>

using namespace monitor_test;

namespace {

// Built on MonitorTest, whose setup supplies what the tests use here: the Language texts, the
// Application message loop and the folder_ the windows read their files from.
class ToolsLanguage : public MonitorTest {};

TEST_F(ToolsLanguage, EveryEntryNamesAControlOfItsWindow) {
    // Pairs each section name with a factory, so that every window is built, checked and freed
    // before the next one is made.
    const std::pair<const char*, std::function<TForm*()>> windows[] = {
        {"CIOmo", [] { return new TCIOmo(nullptr); }}, // the plain constructor: the monitor
        {"CADmo", [] { return new TCADmo(nullptr); }},
        {"CMoto", [] { return new TCMoto(nullptr); }},
        {"CMotoS", [] { return new TCMotoS(nullptr); }},
    };
    // Texts a window sets itself at run time.
    const std::set<std::string> ownTexts = {"OperationCaption", "SpeedMotorAxis", "SpeedToolAxis",
                                            "UnitMotorAxis", "UnitToolAxis"};
    for (const auto& [section, make] : windows) {
        SCOPED_TRACE(section);
        TForm* form = make();
        // The section is looked up by this name, so the form's Name must match it exactly.
        EXPECT_EQ(form->Name(), section);
        TStringList lines;
        // An empty or missing section fails here, before any entry is checked.
        ASSERT_GT(Language->ReadSection(section, &lines), 0);
        std::string name, value;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            // Blank lines are skipped above, and every other line must split into a name and a
            // value.
            ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
            // Either key must equal the caption that the constructor used here gives the form, so
            // a section holding both needs them to agree.
            if (name == "Caption" || name == "MonitorCaption") {
                EXPECT_EQ(form->Caption(), value);
                continue;
            }
            // No control carries these names, so FindComponent would fail on them.
            if (ownTexts.count(name) != 0)
                continue;
            TComponent* c = form->FindComponent(name);
            ASSERT_NE(c, nullptr) << line;
            if (auto* bar = dynamic_cast<TStatusBar*>(c)) {
                // The value is "panel index,text". For example, "1,Ready" splits into
                // {"1","Ready"}, and panel 1 must then read "Ready".
                const auto items = SplitCommaText(value);
                ASSERT_EQ(items.size(), 2u) << line;
                EXPECT_EQ(bar->Panels(std::stoi(items[0]))->Text(), items[1]);
                continue;
            }
            if (auto* group = dynamic_cast<TRadioGroup*>(c)) {
                // A radio group's value lists its caption first and then each item in order.
                std::vector<std::string> texts{group->Caption()};
                for (int i = 0; i < group->Items()->Count(); ++i)
                    texts.push_back(group->Items()->Strings(i));
                EXPECT_EQ(texts, SplitCommaText(value));
                continue;
            }
            if (auto* box = dynamic_cast<TComboBox*>(c)) {
                // A combo box's value lists only its items; the box has no caption in it.
                std::vector<std::string> items;
                for (int i = 0; i < box->Items()->Count(); ++i)
                    items.push_back(box->Items()->Strings(i));
                EXPECT_EQ(items, SplitCommaText(value));
                continue;
            }
            // Any other component must be a control whose caption is the whole value.
            EXPECT_EQ(c->AsControl()->Caption(), value) << line;
        }
        form->Free();
        // Lets pending messages from the freed form run before the next window is built.
        Application->ProcessMessages();
    }
}

TEST_F(ToolsLanguage, TheOperationWindowTakesItsCaptionFromTheSection) {
    // The second argument 1 builds the operation window rather than the monitor, and its caption
    // comes from "OperationCaption".
    auto* w = new TCIOmo(nullptr, 1);
    EXPECT_EQ(w->Caption(), Language->GetText("CIOmo", "OperationCaption", ""));
    EXPECT_EQ(w->Caption(), "I/O operation");
    w->Free();
}

TEST_F(ToolsLanguage, TheShippedBitListNamesTheSignalsAndKeepsTheAcknowledgementDisplayOnly) {
    // The list must be in the window's folder before construction, because the constructor names
    // the buttons. The copy replaces any list already there.
    std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / "IOlist.gls",
                               folder_.Dir() / "IOlist.gls",
                               std::filesystem::copy_options::overwrite_existing);
    auto* w = new TCIOmo(nullptr, 1);
    EXPECT_EQ(w->Inp[0]->Caption(), "Stop");
    EXPECT_EQ(w->Inp[2]->Caption(), "Origin return");
    EXPECT_EQ(w->Inp[3]->Caption(), "Start");
    EXPECT_EQ(w->Inp[8]->Caption(), "Program No. bit 0");
    EXPECT_EQ(w->Inp[13]->Caption(), "Error reset");
    EXPECT_EQ(w->Out[4]->Caption(), "Start acknowledgement");
    EXPECT_EQ(w->Out[17]->Caption(), "Output 18");
    std::set<int> groups;
    // Each input button needs its own group index.
    for (TSpeedButton* b : w->Inp)
        EXPECT_TRUE(groups.insert(b->GroupIndex()).second) << b->Name();
    groups.clear();
    for (TSpeedButton* b : w->Out) {
        // Out[4] is left out of the uniqueness check and is checked separately below.
        if (b != w->Out[4]) {
            EXPECT_TRUE(groups.insert(b->GroupIndex()).second) << b->Name();
        }
    }
    // No output except Out[4] may use group 0.
    EXPECT_EQ(groups.count(0), 0u);
    // Group 0 is the one the test name calls display-only for the acknowledgement.
    EXPECT_EQ(w->Out[4]->GroupIndex(), 0);
    w->Free();
}

} // namespace
