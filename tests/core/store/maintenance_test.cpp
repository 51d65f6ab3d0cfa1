/*
 * Tests the wave-file deletion pass, the file-kind text lookup and memo-list pruning in temporary
 * folders. Each WaveFolder test builds ".ggd"/".ggi" pairs with chosen sizes and write times, runs
 * RunWaveFileDeletion against the fixed kNow, and checks which pairs survive. The age pass removes
 * pairs strictly older than the day limit. The size pass removes only the oldest pair per run
 * while the ".ggd" total is above the megabyte limit. The FileKinds and MemoList tests check the
 * text for each mode and kind bit, and check that pruning rewrites a list only when it drops an
 * entry.
 */
#include "core/store/DBaseMaintenance.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A fixed "now" so that file ages are exact.
const system_clock::time_point kNow = sys_days{2026y / 12 / 12} + hours(12);

// last_write_time takes a file_clock time, so the system time is converted to make file ages exact
// against kNow.
void SetWritten(const fs::path& path, system_clock::time_point written) {
    fs::last_write_time(path, file_clock::from_sys(written));
}

class WaveFolder : public ::testing::Test {
protected:
    // A ".ggd" of `size` bytes (sparse) written at `written`, with its ".ggi".
    void AddPair(const std::string& name, std::uintmax_t size, system_clock::time_point written) {
        dir.Write(name + ".ggi", "index");
        dir.Write(name + ".ggd", "");
        fs::resize_file(dir.Path(name + ".ggd"), size);
        // Only the ".ggd" gets the chosen write time and size; the ".ggi" keeps the time it was
        // written and a few bytes.
        SetWritten(dir.Path(name + ".ggd"), written);
    }
    // True if either file of the pair is left, so a false result means both files are gone.
    bool Has(const std::string& name) const {
        return fs::exists(dir.Path(name + ".ggd")) || fs::exists(dir.Path(name + ".ggi"));
    }
    bool HasBoth(const std::string& name) const {
        return fs::exists(dir.Path(name + ".ggd")) && fs::exists(dir.Path(name + ".ggi"));
    }
    bool Run(int flg1, int days, int flg2, int megabytes) {
        // Slots 2 and 3 switch the age and size passes on, slot 4 holds the day limit and slot 5
        // the megabyte limit.
        int32_t settings[8] = {0, 0, flg1, flg2, days, megabytes, 0, 1};
        return RunWaveFileDeletion(settings, dir.Path("").string(), kNow);
    }

    TempDir dir;
};

// "exact" is 100 days old to the nanosecond and stays, while 1 s or 1000 ns older goes: the
// comparison is strict and finer than seconds.
TEST_F(WaveFolder, AgePassDeletesOnlyPairsStrictlyOlderThanTheLimit) {
    AddPair("exact", 10, kNow - days(100));
    AddPair("older", 10, kNow - days(100) - seconds(1));
    AddPair("older_ns", 10, kNow - days(100) - nanoseconds(1000));
    AddPair("fresh", 10, kNow - days(1));
    EXPECT_TRUE(Run(1, 100, 0, 10000));
    EXPECT_TRUE(HasBoth("exact"));
    EXPECT_TRUE(HasBoth("fresh"));
    EXPECT_FALSE(Has("older"));
    EXPECT_FALSE(Has("older_ns"));
}

TEST_F(WaveFolder, ZeroOrNegativeLimitsAndSwitchedOffPassesDeleteNothing) {
    // Sparse 20 GB files, so any active size pass with a positive limit would have something to
    // delete.
    AddPair("today", 20'000'000'000ull, kNow - minutes(1));
    AddPair("old", 20'000'000'000ull, kNow - days(400));
    struct Case {
        int flg1, days, flg2, megabytes;
    };
    // Day limits 0 and -5, megabyte limits 0 and -1, and both passes off: each run must return
    // false and delete nothing.
    for (Case c : {Case{1, 0, 0, 10000}, Case{1, -5, 0, 10000}, Case{0, 100, 1, 0},
                   Case{0, 100, 1, -1}, Case{0, 1, 0, 1}}) {
        EXPECT_FALSE(Run(c.flg1, c.days, c.flg2, c.megabytes));
        EXPECT_TRUE(HasBoth("today"));
        EXPECT_TRUE(HasBoth("old"));
    }
}

TEST_F(WaveFolder, SizePassComparesWholeMegabytesIn64Bits) {
    // 10,000,999,999 bytes are 10000 megabytes: not more than the limit.
    AddPair("a", 5'000'000'000ull, kNow - days(3));
    // Each size is above 2^32 bytes, so the total only comes out right when summed in 64 bits.
    AddPair("b", 5'000'999'999ull, kNow - days(2));
    EXPECT_FALSE(Run(0, 100, 1, 10000));
    EXPECT_TRUE(HasBoth("a"));
    // One byte more: 10,001,000,000 bytes, the oldest pair goes.
    fs::resize_file(dir.Path("b.ggd"), 5'001'000'000ull);
    // resize_file may update the write time; resetting it keeps "a" the oldest pair.
    SetWritten(dir.Path("b.ggd"), kNow - days(2));
    EXPECT_TRUE(Run(0, 100, 1, 10000));
    EXPECT_FALSE(Has("a"));
    EXPECT_TRUE(HasBoth("b"));
}

TEST_F(WaveFolder, SizePassDeletesOnePairPerRunAndKeepsALastFile) {
    AddPair("first", 3'000'000, kNow - days(3));
    AddPair("second", 3'000'000, kNow - days(2));
    AddPair("third", 3'000'000, kNow - days(1));
    dir.Write("huge.ggi", std::string(10, 'x')); // index files are not counted
    // 9,000,000 bytes are 9 megabytes against a limit of 1, yet only "first", the oldest pair,
    // goes in this run.
    EXPECT_TRUE(Run(0, 100, 1, 1));
    EXPECT_FALSE(Has("first"));
    EXPECT_TRUE(HasBoth("second"));
    EXPECT_TRUE(Run(0, 100, 1, 1));
    EXPECT_FALSE(Has("second"));
    // A single file larger than the limit stays.
    EXPECT_FALSE(Run(0, 100, 1, 1));
    EXPECT_TRUE(HasBoth("third"));
}

TEST_F(WaveFolder, SizePassTieGoesToTheFileTheSearchReturnsFirst) {
    AddPair("p", 2'000'000, kNow - days(5));
    AddPair("q", 2'000'000, kNow - days(5));
    // The test finds which ".ggd" the directory listing yields first and expects the pass to pick
    // the same one when write times are equal.
    std::string first;
    for (auto& e : fs::directory_iterator(dir.Path("")))
        if (e.path().extension() == ".ggd") {
            first = e.path().stem().string();
            break;
        }
    // 4,000,000 bytes are 4 megabytes, above the limit of 3, so exactly one of the two pairs goes.
    EXPECT_TRUE(Run(0, 100, 1, 3));
    EXPECT_FALSE(Has(first));
    EXPECT_TRUE(HasBoth(first == "p" ? "q" : "p"));
}

TEST_F(WaveFolder, OnlyWaveDataFilesAreLookedAt) {
    AddPair("old", 10, kNow - days(400));
    dir.Write("old.gnd", "results");
    dir.Write("other.ggs", "single");
    // The ".gnd" is as old as the deleted pair, so only its extension keeps it.
    SetWritten(dir.Path("old.gnd"), kNow - days(400));
    EXPECT_TRUE(Run(1, 100, 0, 10000));
    EXPECT_FALSE(Has("old"));
    EXPECT_TRUE(fs::exists(dir.Path("old.gnd")));
    EXPECT_TRUE(fs::exists(dir.Path("other.ggs")));
}

TEST(WaveFileDeletion, EmptyOrMissingFolderDoesNothing) {
    int32_t settings[8] = {1, 1, 1, 1, 1, 1, 0, 1};
    // All passes are on with limits of 1, yet an empty path and a missing folder both return
    // false.
    EXPECT_FALSE(RunWaveFileDeletion(settings, "", kNow));
    EXPECT_FALSE(RunWaveFileDeletion(settings, "/nonexistent/nd_maint/", kNow));
}

TEST(FileKinds, FoldersExtensionsAndMasks) {
    const std::string data = "/d/Data", exe = "/p/";
    struct Case {
        int mode;
        unsigned kind;
        const char* text;
    };
    // Mode 1 gives a folder, mode 2 an extension and mode 3 a mask. Data kinds sit under the data
    // folder and the others under subfolders of the executable folder. Kind 0, several bits, an
    // unknown bit, and modes 0 or 4 all give "".
    const Case cases[] = {
        {1, 1, "/d/Data/"},
        {2, 1, "ggi"},
        {3, 1, "/d/Data/*.ggi"},
        {3, 4, "/d/Data/*.gnd"},
        {1, 8, "/p/Program/"},
        {3, 32, "/p/ZoneTable/*.ggz"},
        {3, 128, "/p/ProgramTable/*.dpt"},
        {3, 512, "/p/Tool/*.gtm"},
        {3, 1024, "/p/Tool/*.gti"},
        {1, 0, ""},
        {1, 3, ""},
        {2, 2048, ""},
        {0, 1, ""},
        {4, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKindText(c.mode, c.kind, data, exe), c.text) << c.mode << " " << c.kind;
    // A new data folder is followed at once.
    EXPECT_EQ(FileKindText(1, 2, "/e/New/", exe), "/e/New/");
    EXPECT_EQ(FileKindDisplayName(64), "Judge Table");
    EXPECT_EQ(FileKindDisplayName(5), "");
    EXPECT_EQ(MemoListPath(1, exe), "/p/FileManage/ggi.gls");
    // Kind 7 has several bits, so no extension is found and the name is just ".gls".
    EXPECT_EQ(MemoListPath(7, exe), "/p/FileManage/.gls");
}

TEST(MemoList, PruningDropsMissingFilesAndEmptyMemosOnly) {
    TempDir dir;
    dir.Write("Data/kept.ggi", "x");
    dir.Write("Data/nomemo.ggi", "x");
    const std::string kept = dir.Path("Data/kept.ggi").string();
    // Three CSV lines, each ending in CRLF: a kept memo with a comma and doubled quotes, an
    // existing file with an empty memo, and a missing file with a memo.
    const std::string list = "\"" + kept + "\",\"first, \"\"good\"\" run\"\r\n" + "\"" +
                             dir.Path("Data/nomemo.ggi").string() + "\",\"\"\r\n" + "\"" +
                             dir.Path("Data/gone.ggi").string() + "\",\"memo\"\r\n";
    dir.Write("FileManage/ggi.gls", list);
    const std::string path = dir.Path("FileManage/ggi.gls").string();
    EXPECT_TRUE(PruneMemoList(path));
    EXPECT_EQ(dir.Read("FileManage/ggi.gls"), "\"" + kept + "\",\"first, \"\"good\"\" run\"\r\n");

    // Nothing to drop: the file is not rewritten.
    fs::create_hard_link(dir.Path("FileManage/ggi.gls"), dir.Path("link.gls"));
    EXPECT_FALSE(PruneMemoList(path));
    EXPECT_EQ(fs::hard_link_count(dir.Path("link.gls")), 2u);
    EXPECT_FALSE(PruneMemoList(dir.Path("FileManage/missing.gls").string()));
}

} // namespace
