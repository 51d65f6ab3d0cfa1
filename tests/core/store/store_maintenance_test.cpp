/*
 * Tests TDBase's maintenance members on a store started inside a temporary program folder. The
 * members covered are operation logging, file-kind text that follows DataFolder,
 * RunFileMaintenance and FileManage. RunFileMaintenance deletes old wave pairs according to
 * Maintenance and prunes the wave memo list only after a deletion, while FileManage prunes the
 * list of one chosen kind. The static pad and trim helpers are checked to ignore bad lengths.
 */
#include "core/store/DBase.h"
#include "core/store/DBaseMaintenance.h"
#include "platform/Paths.h"
#include "tests/support/ProgramFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A store in the program folder of the test, so nothing outside the test is
// read or written.
class StoreInTempDir : public ::testing::Test {
protected:
    void SetUp() override { store = &folder.Start(ndtest::ProgramFolder::Shared::Store); }

    ndtest::ProgramFolder folder;
    // Members are initialized in declaration order, so folder must stay above this reference to
    // its temp folder.
    const TempDir& dir = folder.Temp();
    TDBase* store = nullptr;
};

TEST_F(StoreInTempDir, LogOperationWritesBesideTheExecutable) {
    store->LogOperation("Backup", 255, "WOH_TRANSMIT");
    std::string text = dir.Read("OperationHistory.txt");
    // Only the end of the line is matched; the fields before "Backup" are not checked.
    EXPECT_NE(text.find("\",\"Backup\",\"255\",\"WOH_TRANSMIT\"\r\n"), std::string::npos) << text;
}

TEST_F(StoreInTempDir, FileKindTextFollowsTheDataFolderInForce) {
    std::string text;
    store->GetFileKindText(3, 1, text);
    EXPECT_EQ(text, dir.Dir() + "Data/*.ggi");
    // After DataFolder is changed, mode 1 returns the new folder with a trailing "/".
    store->DataFolder = dir.Dir() + "Other";
    store->GetFileKindText(1, 4, text);
    EXPECT_EQ(text, dir.Dir() + "Other/");
    store->GetFileKindText(2, 256, text);
    EXPECT_EQ(text, "gtl");
    store->GetFileKindText(0, 1, text);
    EXPECT_EQ(text, "");
}

TEST_F(StoreInTempDir, RunPrunesTheWaveMemoListOnlyWhenAPairWent) {
    // The age is taken from the real clock, 30 days back, so a 40-day limit keeps the pair and a
    // 20-day limit removes it.
    const auto old = std::chrono::system_clock::now() - std::chrono::hours(24 * 30);
    dir.Write("Data/old.ggd", "d");
    dir.Write("Data/old.ggi", "i");
    fs::last_write_time(dir.Path("Data/old.ggd"), std::chrono::file_clock::from_sys(old));
    dir.Write("Data/new.ggd", "d");
    dir.Write("Data/new.ggi", "i");
    const std::string memo = "\"" + dir.Path("Data/old.ggi").string() + "\",\"memo\"\r\n" + "\"" +
                             dir.Path("Data/new.ggi").string() + "\",\"memo\"\r\n";
    dir.Write("FileManage/ggi.gls", memo);

    // Age limit 40 days: nothing goes, the memo list is left alone.
    store->Maintenance[kMaintFlg1] = 1;
    store->Maintenance[kMaintSpecifiedDays] = 40;
    RunFileMaintenance(store);
    EXPECT_TRUE(fs::exists(dir.Path("Data/old.ggd")));
    // No pair was deleted, so the memo list is byte for byte as written.
    EXPECT_EQ(dir.Read("FileManage/ggi.gls"), memo);

    store->Maintenance[kMaintSpecifiedDays] = 20;
    RunFileMaintenance(store);
    EXPECT_FALSE(fs::exists(dir.Path("Data/old.ggd")));
    EXPECT_FALSE(fs::exists(dir.Path("Data/old.ggi")));
    EXPECT_TRUE(fs::exists(dir.Path("Data/new.ggd")));
    // Only the deleted pair's entry leaves ggi.gls; the entry for the remaining "new" pair stays.
    EXPECT_EQ(dir.Read("FileManage/ggi.gls"),
              "\"" + dir.Path("Data/new.ggi").string() + "\",\"memo\"\r\n");
}

TEST_F(StoreInTempDir, FileManagePrunesTheChosenKind) {
    dir.Write("Tool/a.gtl", "t");
    // a.gtl exists, but its memo is empty, so pruning leaves an empty list.
    dir.Write("FileManage/gtl.gls", "\"" + dir.Path("Tool/a.gtl").string() + "\",\"\"\r\n");
    store->FileManage(256);
    EXPECT_EQ(dir.Read("FileManage/gtl.gls"), "");
    // A kind bit that names no list leaves even a list named ".gls" alone.
    dir.Write("FileManage/.gls", "\"/nonexistent/x.ggi\",\"memo\"\r\n");
    store->FileManage(3);
    EXPECT_EQ(dir.Read("FileManage/.gls"), "\"/nonexistent/x.ggi\",\"memo\"\r\n");
}

TEST(StoreFields, PadAndTrimIgnoreBadLengths) {
    char f[4] = {'a', 0, 'b', 'c'};
    // Lengths -1 and 0 leave the array as it is; length 4 then fills everything after the first
    // terminator with '*'.
    TDBase::PadAfterTerminator(f, ' ', -1);
    TDBase::TrimTrailingBlanks(f, 0);
    EXPECT_EQ(std::string(f, 4), std::string("a\0bc", 4));
    TDBase::PadAfterTerminator(f, '*', 4);
    EXPECT_EQ(std::string(f, 4), "a***");
}

} // namespace
