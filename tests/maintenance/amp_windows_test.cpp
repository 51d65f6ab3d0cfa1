// The five servo amplifier windows in the program: the main window's commands
// open them (the torque window's Transmit follows the Debug menu), and the
// shipped "Language.gls" holds a section for each that fits its controls.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCM3ja.h"
#include "maintenance/ZTQMasterCM3jaDebug.h"
#include "maintenance/ZTQMasterCM3jaI.h"
#include "maintenance/ZTQMasterCM3jaPr.h"
#include "maintenance/ZTQMasterCM3jaT.h"
#include "platform/ui/Buttons.h"
#include "tests/maintenance/AmpFixture.h"
#include "tests/support/LanguageCheck.h"

#include <functional>
#include <utility>

using namespace amp_test;

namespace {

class AmpWindows : public AmpTest {
protected:
    // Clearing the dispatcher after each test drops the registered commands and their windows, so
    // none of them reaches the next test.
    void TearDown() override {
        MainDispatcher().Clear();
        AmpTest::TearDown();
    }
};

TEST_F(AmpWindows, EachCommandOpensItsWindowOnce) {
    // The dispatcher is cleared before registering so that each command is registered once, on an
    // empty dispatcher.
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    const struct Case {
        int command;
        const char* name;
    } cases[] = {{cmd::MaintenanceMrj3aAlarmHistory, "CM3ja"},
                 {cmd::MaintenanceMrj3aTorque, "CM3jaT"},
                 {cmd::MonitorMrj3aIo, "CM3jaI"},
                 {cmd::DebugMrj3aTest, "CM3jaDebug"},
                 {cmd::DebugMrj3aPulseReset, "CM3jaPr"}};
    // The debug menu is visible for the first pass, so the torque window is opened with Transmit
    // shown.
    OpenContext context;
    context.debugMenuVisible = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first dispatch creates the window, OpenWindow then finds it by its command, and a
        // second dispatch only brings it to the front.
        EXPECT_EQ(MainDispatcher().Dispatch(c.command, context, [](int) {}),
                  DispatchOutcome::Created);
        TForm* w = MainDispatcher().OpenWindow(c.command);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Name(), c.name);
        EXPECT_EQ(MainDispatcher().Dispatch(c.command, context, [](int) {}),
                  DispatchOutcome::BroughtToFront);
    }
    EXPECT_TRUE(CM3jaT->BitBtn1->Visible());
    // Close and ProcessMessages drop the torque window, so the next dispatch builds a new one,
    // this time with the debug menu hidden and Transmit not shown.
    CM3jaT->Close();
    Application->ProcessMessages();
    context.debugMenuVisible = false;
    MainDispatcher().Dispatch(cmd::MaintenanceMrj3aTorque, context, [](int) {});
    ASSERT_NE(CM3jaT, nullptr);
    EXPECT_FALSE(CM3jaT->BitBtn1->Visible());
    // The remaining windows are closed through the dispatcher so that none of them outlives the
    // test.
    for (const Case& c : cases)
        if (TForm* w = MainDispatcher().OpenWindow(c.command))
            w->Close();
    Application->ProcessMessages();
}

TEST_F(AmpWindows, EveryLanguageEntryNamesAControlOfItsWindow) {
    const std::pair<const char*, std::function<TForm*()>> windows[] = {
        {"CM3ja", [] { return new TCM3ja(nullptr); }},
        {"CM3jaT", [] { return new TCM3jaT(nullptr, true); }},
        {"CM3jaI", [] { return new TCM3jaI(nullptr); }},
        {"CM3jaDebug", [] { return new TCM3jaDebug(nullptr); }},
        {"CM3jaPr", [] { return new TCM3jaPr(nullptr); }},
    };
    for (const auto& [section, make] : windows) {
        // Each window is built without an owner, its Name must equal its section in the shipped
        // language file, and it is freed before the next one is built.
        TForm* form = make();
        EXPECT_EQ(form->Name(), section);
        ExpectTranslatedAsShipped(form, section);
        form->Free();
        Application->ProcessMessages();
    }
}

} // namespace
