// GoogleTest entry for tests that need a QApplication. Widget tests run on the
// offscreen platform unless the environment names another (the Xvfb tests do).
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (CTest does it before running) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No session bus of its own under a virtual display: where dbus-x11 is
    // installed the toolkit would start one that outlives the test.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    QApplication app(argc, argv);
    // Under every test's own script: a box, dialog or modal window that no
    // test expects fails the running test at once and is answered No or
    // Cancel, instead of waiting for a click that never comes.
    TScriptedSeam unscripted;
    unscripted.OnFailure = [](const std::string& m) { ADD_FAILURE() << "dialog script: " << m; };
    return RUN_ALL_TESTS();
}
