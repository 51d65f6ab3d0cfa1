// The settings windows as the menu opens them: one window per command,
// translated from the shipped "Language.gls", Transmit by user level, and
// the spindle kept in "Forms.gin".
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/Register.h"
#include "tools/ZTQMasterADate.h"
#include "tools/ZTQMasterCAnyb.h"
#include "tools/ZTQMasterCDFmt.h"
#include "tools/ZTQMasterCJogs.h"
#include "tools/ZTQMasterCOFmt.h"
#include "tools/ZTQMasterCOthe.h"
#include "tools/ZTQMasterCSRng.h"

using namespace settings_test;

namespace {

// One row per settings window: the command that opens it and the names the checks look up on the
// window and in the language and forms files.
struct Window {
    int command;
    const char* section;
    const char* className;
    const char* caption;
    const char* spindleBox; // null: the date window, which always starts on "ALL"
    // The key in the window's Forms.gin section that holds the spindle index. It is null together
    // with spindleBox.
    const char* indexKey;
    // The component name of the Transmit button. It is BitBtn2 on the date window and BitBtn1 on
    // the others.
    const char* transmit;
    bool gated; // Transmit only at user level 1
};

const Window kWindows[] = {
    {cmd::DateWatch, "ADate", "TADate", "Date setting", nullptr, nullptr, "BitBtn2", false},
    {cmd::DateFormat, "CDFmt", "TCDFmt", "Format", "Sp", "SpindleIndex", "BitBtn1", true},
    {cmd::SettingPort, "COFmt", "TCOFmt", "Port setting", "SNo", "SpindleNo", "BitBtn1", true},
    {cmd::SettingOthers, "COthe", "TCOthe", "Others setting", "Sp", "SpindleIndex", "BitBtn1",
     true},
    {cmd::SettingStrokeRange, "CSRng", "TCSRng", "Stroke range", "Sp", "SpindleIndex", "BitBtn1",
     true},
    {cmd::SettingJogSpeed, "CJogs", "TCJogs", "JOG speed", "Sp", "SpindleIndex", "BitBtn1", true},
    {cmd::SettingAnyBus, "CAnyb", "TCAnyb", "Anybus", "Sp", "SpindleIndex", "BitBtn1", true},
};

// SetUp clears the dispatcher and registers the tools windows so that every command in kWindows is
// known. TearDown frees any window a failed check left open.
class SettingsWindows : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        MainDispatcher().Clear();
        RegisterToolsWindows();
    }
    void TearDown() override {
        for (const Window& w : kWindows)
            if (TForm* f = MainDispatcher().OpenWindow(w.command))
                f->Free();
        MainDispatcher().Clear();
        SettingsTest::TearDown();
    }
    // Opens the window through its command; the port window receives on
    // show and finds no box to show.
    TForm* Open(const Window& w) {
        OpenContext context;
        GTestSeam seam;
        // A first dispatch must create the window. A second dispatch of the same command only
        // brings it to the front, as the next test checks.
        EXPECT_EQ(MainDispatcher().Dispatch(w.command, context, [](int) {}),
                  DispatchOutcome::Created);
        EXPECT_TRUE(seam.Done());
        return MainDispatcher().OpenWindow(w.command);
    }
    // Closing is followed by ProcessMessages so that the close completes. Afterwards the
    // dispatcher reports no open window for the command.
    void CloseAndRun(TForm* f) {
        f->Close();
        Application->ProcessMessages();
    }
};

TEST_F(SettingsWindows, EachCommandOpensOneTranslatedWindow) {
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.section);
        TForm* f = Open(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ClassName(), w.className);
        EXPECT_EQ(f->Name(), w.section);
        EXPECT_EQ(f->Caption(), w.caption);
        EXPECT_EQ(f->FormStyle(), fsMDIChild);
        OpenContext context;
        EXPECT_EQ(MainDispatcher().Dispatch(w.command, context, [](int) {}),
                  DispatchOutcome::BroughtToFront);

        TStringList lines;
        // Each section line is "name=value". The Caption line is skipped here because the form
        // caption was compared above.
        ASSERT_GT(Language->ReadSection(w.section, &lines), 0);
        std::string name, value;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
            if (name == "Caption")
                continue;
            TComponent* c = f->FindComponent(name);
            ASSERT_NE(c, nullptr) << line;
            const auto items = SplitCommaText(value);
            // For a radio group, the first comma item is the group caption and the rest are its
            // items, hence the count plus 1. A combo box must match every item in order. Any other
            // control takes the whole value as its caption.
            if (auto* g = dynamic_cast<TRadioGroup*>(c)) {
                EXPECT_EQ(g->Caption(), items[0]) << line;
                EXPECT_EQ(g->Items()->Count() + 1, static_cast<int>(items.size())) << line;
            } else if (auto* box = dynamic_cast<TComboBox*>(c)) {
                ASSERT_EQ(box->Items()->Count(), static_cast<int>(items.size())) << line;
                for (int i = 0; i < box->Items()->Count(); ++i)
                    EXPECT_EQ((*box->Items())[i], items[static_cast<size_t>(i)]) << line;
            } else {
                EXPECT_EQ(c->AsControl()->Caption(), value) << line;
            }
        }
        CloseAndRun(f);
        EXPECT_EQ(MainDispatcher().OpenWindow(w.command), nullptr);
    }
}

TEST_F(SettingsWindows, TransmitIsShownByUserLevelExceptOnTheDateWindow) {
    for (int level : {0, 1}) {
        DBase->UserLevel = level;
        for (const Window& w : kWindows) {
            SCOPED_TRACE(std::string(w.section) + " level " + std::to_string(level));
            TForm* f = Open(w);
            ASSERT_NE(f, nullptr);
            TControl* transmit = f->Find<TControl>(w.transmit);
            ASSERT_NE(transmit, nullptr);
            EXPECT_EQ(transmit->Caption(), "Transmit");
            // At level 1 every Transmit is visible. At level 0 only the ungated date window shows
            // it.
            EXPECT_EQ(transmit->Visible(), level == 1 || !w.gated);
            CloseAndRun(f);
        }
    }
}

TEST_F(SettingsWindows, TheSpindleIsKeptAndAnIndexOutsideTheListGivesTheFirst) {
    for (const Window& w : kWindows) {
        if (!w.spindleBox)
            continue;
        SCOPED_TRACE(w.section);
        TForm* f = Open(w);
        // Index 11 is stored as 11 in Forms.gin and comes back showing "12", the index plus 1 in
        // two digits.
        f->Find<TComboBox>(w.spindleBox)->SetItemIndex(11);
        CloseAndRun(f);
        EXPECT_EQ(GetPrivateProfileInt(w.section, w.indexKey, -1, FormsFile()), 11);
        f = Open(w);
        EXPECT_EQ(f->Find<TComboBox>(w.spindleBox)->Text(), "12");
        CloseAndRun(f);

        // The stored values 32, -1 and x give no usable item, so the window falls back to its
        // first spindle, "01".
        for (const char* stored : {"32", "-1", "x"}) {
            WritePrivateProfileString(w.section, w.indexKey, stored, FormsFile());
            f = Open(w);
            EXPECT_EQ(f->Find<TComboBox>(w.spindleBox)->Text(), "01") << stored;
            CloseAndRun(f);
        }
    }
}

} // namespace
