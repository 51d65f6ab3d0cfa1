/*
 * Checks the start display flags kept in the StartDisplay section of the forms settings file.
 * Loading gives four false flags when either the section or the whole file is missing. Saving
 * writes every key as 1 or 0, whatever the file held before, and leaves the other sections as they
 * were. A load after a save gives back the same flags.
 */
#include "core/shell/StartDisplay.h"
#include "platform/Profile.h"
#include "platform/ui/FormKit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(StartDisplaySettings, MissingSectionReadsAllClear) {
    TempDir dir;
    dir.Write("Forms.gin", "[Main]\r\nFormTop=3\r\n");
    // FormsFile names the existing file, which has only a Main section, and the second path names
    // a file that was never written. Both must read as all clear.
    for (const std::string& file : {FormsFile(dir.Dir()), dir.Dir() + "missing.gin"}) {
        StartDisplayFlags f = LoadStartDisplay(file);
        EXPECT_FALSE(f.collect || f.numerical || f.wave || f.multiWave);
    }
}

TEST(StartDisplaySettings, SaveWritesAllFourKeysAsOneAndZero) {
    TempDir dir;
    const std::string file = FormsFile(dir.Dir());
    dir.Write("Forms.gin", "[StartDisplay]\r\nMultiWave=1\r\n[Main]\r\nFormTop=3\r\n");
    StartDisplayFlags f = LoadStartDisplay(file);
    EXPECT_TRUE(f.multiWave);
    f.collect = true;
    f.wave = true;
    ASSERT_TRUE(SaveStartDisplay(file, f));
    EXPECT_EQ(GetPrivateProfileString("StartDisplay", "Collect", "", file), "1");
    EXPECT_EQ(GetPrivateProfileString("StartDisplay", "Numerical", "", file), "0");
    EXPECT_EQ(GetPrivateProfileString("StartDisplay", "Wave", "", file), "1");
    EXPECT_EQ(GetPrivateProfileString("StartDisplay", "MultiWave", "", file), "1");
    // The Main key that was already in the file must survive, which shows the save rewrites only
    // its own section.
    EXPECT_EQ(GetPrivateProfileString("Main", "FormTop", "", file), "3");
    StartDisplayFlags back = LoadStartDisplay(file);
    EXPECT_TRUE(back.collect && back.wave && back.multiWave);
    EXPECT_FALSE(back.numerical);
}
