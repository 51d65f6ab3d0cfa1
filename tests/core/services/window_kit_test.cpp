// The window kit's readers of "Forms.gin": a list index bounded to its list
// and a timer interval that never polls faster than 50 ms.
#include "core/services/WindowKit.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/FormKit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class WindowKitForms : public ::testing::Test {
protected:
    void SetUp() override { SetExeDirOverride(dir_.Dir()); }
    void TearDown() override { SetExeDirOverride(""); }
    void Keep(const char* key, const char* value) {
        WritePrivateProfileString("CTest", key, value, FormsFile());
    }
    TempDir dir_;
};

TEST_F(WindowKitForms, AListIndexOutsideItsListFallsBack) {
    struct Case {
        const char* value; // nullptr: the key is missing
        int expected;
    };
    const Case cases[] = {{nullptr, 3}, {"0", 0}, {"31", 31}, {"32", 3}, {"-1", 3}, {"x", 3}};
    for (const Case& c : cases) {
        WritePrivateProfileString("CTest", "SpindleIndex", c.value ? c.value : "", FormsFile());
        if (!c.value)
            DeletePrivateProfileKey("CTest", "SpindleIndex", FormsFile());
        EXPECT_EQ(kit::ReadListIndex("CTest", "SpindleIndex", 32, 3), c.expected)
            << (c.value ? c.value : "(missing)");
    }
}

TEST_F(WindowKitForms, ATimerIntervalBelowFiftyMillisecondsTakesTheDefault) {
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 300);
    Keep("Interval", "50");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 50);
    Keep("Interval", "49");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 300);
    Keep("Interval", "0");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 300);
    Keep("Interval", "1000");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 1000);
}

} // namespace
