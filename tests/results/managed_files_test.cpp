// The file manager's work on files without its windows: memo lists, the
// files of a kind with their hidden ones, companions, rename and delete.
#include "platform/Files.h"
#include "platform/Locale.h"
#include "results/ManagedFiles.h"
#include "tests/results/NoHardLinks.h"
#include "tests/results/RefusingDisk.h"
#include "tests/support/FolderState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::vector<ManagedFile>& files) {
    std::vector<std::string> r;
    for (const ManagedFile& f : files)
        r.push_back(f.name + (f.hidden ? "(h)" : ""));
    return r;
}

TEST(MemoList, QuotesAndCommasSurviveASaveAndAReload) {
    TempDir dir;
    TMemoList list;
    list.SetMemo("/d/A.ggi", "say \"hi\", then go");
    list.SetMemo("/d/B.ggi", "");
    list.SetMemo("/d/A.ggi", "second \"take\"");
    ASSERT_TRUE(list.Save(dir / "ggi.gls"));
    EXPECT_EQ(dir.Read("ggi.gls"), "\"/d/A.ggi\",\"second \"\"take\"\"\"\r\n\"/d/B.ggi\",\"\"\r\n");

    TMemoList again;
    ASSERT_TRUE(again.Load(dir / "ggi.gls"));
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Memo("/d/A.ggi"), "second \"take\"");
    EXPECT_EQ(again.Find("/d/B.ggi"), 1);
    EXPECT_EQ(again.Memo("/d/B.ggi"), "");
}

TEST(MemoList, LookUpPrefersTheExactPathThenIgnoresCase) {
    TempDir dir;
    dir.Write("m.gls", "\"/d/a.ggi\",\"lower\"\r\n\"/d/A.ggi\",\"upper\"\r\n\"/d/C.GGI\",\"c\"\n");
    TMemoList list;
    ASSERT_TRUE(list.Load(dir / "m.gls"));
    EXPECT_EQ(list.Memo("/d/A.ggi"), "upper");
    EXPECT_EQ(list.Memo("/d/a.ggi"), "lower");
    EXPECT_EQ(list.Memo("/d/c.ggi"), "c");
    EXPECT_EQ(list.Find("/d/x.ggi"), -1);

    list.MoveLine("/d/c.ggi", "/d/D.ggi");
    EXPECT_EQ(list.Memo("/d/D.ggi"), "c");
    EXPECT_EQ(list.Find("/d/C.GGI"), -1);
    list.MoveLine("/d/D.ggi", ""); // an empty new path does nothing
    EXPECT_EQ(list.Memo("/d/D.ggi"), "c");
    list.DeleteLine("/d/a.ggi");
    EXPECT_EQ(list.Memo("/d/a.ggi"), "upper"); // the other spelling is left
    EXPECT_EQ(list.Count(), 2);
}

TEST(MemoList, AMissingFileStartsEmpty) {
    TempDir dir;
    TMemoList list;
    list.SetMemo("/x", "y");
    EXPECT_FALSE(list.Load(dir / "none.gls"));
    EXPECT_EQ(list.Count(), 0);
    // A folder that is not there cannot take the list: false, nothing made.
    EXPECT_FALSE(list.Save(dir / "no/such/folder/ggi.gls"));
}

TEST(KindFiles, ListsTheKindAndItsHiddenFilesWithoutRegardToCase) {
    TempDir dir;
    dir.Write("b.ggi", "12345");
    dir.Write("A.GGI", "");
    dir.Write("c.ggi_", "");
    dir.Write("c.ggd_", "");
    dir.Write("d.ggd", "");
    dir.Write("e.ggix", "");
    fs::create_directories(dir.Path("f.ggi"));
    const auto files = ListKindFiles(dir.path(), "ggi");
    EXPECT_EQ(Names(files), (std::vector<std::string>{"A.GGI", "b.ggi", "c.ggi_(h)"}));
    EXPECT_EQ(files[1].size, 5u);
    EXPECT_EQ(files[1].path, dir / "b.ggi");
    EXPECT_TRUE(ListKindFiles(dir / "missing", "ggi").empty());
}

TEST(Companion, FollowsTheFirstThreeLettersOfTheExtension) {
    struct Case {
        const char* path;
        const char* companion;
    };
    const Case cases[] = {
        {"/d/W1.ggi", "/d/W1.ggd"}, {"/d/W1.ggi_", "/d/W1.ggd_"},
        {"/d/W1.GGI", "/d/W1.GGD"}, {"/d/P.gpg", "/d/P.gpc"},
        {"/d/P.GPG_", "/d/P.GPC_"}, {"/d/N.gnd", ""},
        {"/d/S.ggs", ""},           {"/d/noext", ""},
        {"/d.ggi/x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionPath(c.path), c.companion) << c.path;
}

TEST(RenameTitle, RefusesWhatWouldLeaveTheFolder) {
    for (const char* bad : {"", ".", "..", "a/b", "x\\y", "tab\there", "del\x7f"})
        EXPECT_FALSE(IsAcceptableFileTitle(bad)) << bad;
    EXPECT_FALSE(IsAcceptableFileTitle(std::string("nul\0x", 5)));
    for (const char* good : {"P2", "a.b", "...", "name with blanks", "Ä"})
        EXPECT_TRUE(IsAcceptableFileTitle(good)) << good;
}

class RenameTest : public ::testing::Test {
protected:
    TempDir dir;
    TMemoList memos;
};

TEST_F(RenameTest, TheCompanionAndTheMemoFollow) {
    dir.Write("P1.gpg", "prog");
    dir.Write("P1.gpc", "comment");
    memos.SetMemo(dir / "P1.gpg", "first");
    ASSERT_TRUE(RenameWithCompanion(dir / "P1.gpg", dir / "P2.gpg", &memos));
    EXPECT_EQ(dir.Read("P2.gpg"), "prog");
    EXPECT_EQ(dir.Read("P2.gpc"), "comment");
    EXPECT_FALSE(FileExists(dir / "P1.gpg"));
    EXPECT_FALSE(FileExists(dir / "P1.gpc"));
    EXPECT_EQ(memos.Memo(dir / "P2.gpg"), "first");
    EXPECT_EQ(memos.Find(dir / "P1.gpg"), -1);
}

TEST_F(RenameTest, NeverReplacesAFileAndLeavesNoSplitPair) {
    dir.Write("W1.ggi", "index");
    dir.Write("W1.ggd", "data");
    dir.Write("W2.ggi", "other index");
    dir.Write("W3.ggd", "other data");
    memos.SetMemo(dir / "W1.ggi", "m");

    // The file's target exists.
    EXPECT_FALSE(RenameWithCompanion(dir / "W1.ggi", dir / "W2.ggi", &memos));
    // The companion's target exists: the file comes back.
    EXPECT_FALSE(RenameWithCompanion(dir / "W1.ggi", dir / "W3.ggi", &memos));
    // Equal paths.
    EXPECT_FALSE(RenameWithCompanion(dir / "W1.ggi", dir / "W1.ggi", &memos));

    EXPECT_EQ(dir.Read("W1.ggi"), "index");
    EXPECT_EQ(dir.Read("W1.ggd"), "data");
    EXPECT_EQ(dir.Read("W2.ggi"), "other index");
    EXPECT_EQ(dir.Read("W3.ggd"), "other data");
    EXPECT_FALSE(FileExists(dir / "W3.ggi"));
    EXPECT_EQ(memos.Memo(dir / "W1.ggi"), "m");
    EXPECT_EQ(memos.Count(), 1);
}

TEST_F(RenameTest, ALetterCaseChangeIsARename) {
    dir.Write("w1.ggi", "index");
    dir.Write("w1.ggd", "data");
    ASSERT_TRUE(RenameWithCompanion(dir / "w1.ggi", dir / "W1.ggi", &memos));
    EXPECT_TRUE(FileExists(dir / "W1.ggi"));
    EXPECT_TRUE(FileExists(dir / "W1.ggd"));
    EXPECT_FALSE(FileExists(dir / "w1.ggd"));
}

TEST_F(RenameTest, AFileWithoutItsCompanionIsRenamedAlone) {
    dir.Write("P5.gpg", "prog");
    ASSERT_TRUE(RenameWithCompanion(dir / "P5.gpg", dir / "P5.gpg_", &memos));
    EXPECT_TRUE(FileExists(dir / "P5.gpg_"));
    EXPECT_FALSE(FileExists(dir / "P5.gpc_"));
}

TEST_F(RenameTest, DeleteTakesTheCompanionAndTheMemoOnlyWhenTheFileWent) {
    dir.Write("W2.ggi", "");
    dir.Write("W2.ggd", "");
    memos.SetMemo(dir / "W2.ggi", "gone");
    memos.SetMemo(dir / "W9.ggi", "missing");
    ASSERT_TRUE(DeleteWithCompanion(dir / "W2.ggi", &memos));
    EXPECT_FALSE(FileExists(dir / "W2.ggi"));
    EXPECT_FALSE(FileExists(dir / "W2.ggd"));
    EXPECT_EQ(memos.Find(dir / "W2.ggi"), -1);

    EXPECT_FALSE(DeleteWithCompanion(dir / "W9.ggi", &memos));
    EXPECT_EQ(memos.Memo(dir / "W9.ggi"), "missing");
}

// Deleting a name whose memo line is spelt in other letters deletes the
// line only when nothing is found under those letters: where case is told
// apart, a file there is another file with a memo of its own. A disk that
// refuses look-ups cannot tell that nothing is there, so the line stays.
TEST_F(RenameTest, DeleteKeepsAMemoInOtherLettersUnlessNothingIsUnderThem) {
    struct Case {
        const char* what;
        bool otherFile;      // a file under the memo line's letters
        bool lookUpsRefused; // from the delete on
        bool memoKept;
    };
    const Case cases[] = {
        {"another file there", true, false, true},
        {"another file there, look-ups refused", true, true, true},
        {"nothing there", false, false, false},
        {"nothing there, look-ups refused", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        folder.Write("w1.ggi", "index");
        folder.Write("w1.ggd", "data");
        if (c.otherFile) {
            folder.Write("W1.ggi", "other index");
            folder.Write("W1.ggd", "other data");
        }
        TMemoList list;
        list.SetMemo(folder / "W1.ggi", "memo");
        results_test::RefusingDisk disk(results_test::RefusingDisk::Kind::NoReplaceRename, INT_MAX);
        if (c.lookUpsRefused)
            disk.RefusesLookUps(0);
        EXPECT_TRUE(DeleteWithCompanion(folder / "w1.ggi", &list));
        disk.TakesChanges();
        EXPECT_FALSE(FileExists(folder / "w1.ggi"));
        EXPECT_FALSE(FileExists(folder / "w1.ggd"));
        EXPECT_EQ(FileExists(folder / "W1.ggi"), c.otherFile);
        EXPECT_EQ(list.Count(), c.memoKept ? 1 : 0);
        if (list.Count() == 1) {
            EXPECT_EQ(list.Lines()[0].path, folder / "W1.ggi");
            EXPECT_EQ(list.Lines()[0].memo, "memo");
        }
    }
}

// On a file system without hard links and without a rename that refuses to
// replace, a file and its companion go to free names together with the
// memo; a taken name, for the file or for its companion, or a companion that
// the file system does not rename, changes nothing: the file comes back.
TEST_F(RenameTest, WithoutHardLinksAPairGoesWholeOrNotAtAll) {
    using State = std::map<std::string, std::string>;
    const State before = {{"W1.ggi", "index"},
                          {"W1.ggd", "data"},
                          {"W2.ggi", "other index"},
                          {"W3.ggd", "other data"},
                          {"P1.gpg", "prog"}};
    auto with = [&](std::initializer_list<std::pair<const char*, const char*>> moves) {
        State s = before;
        for (const auto& [from, to] : moves) {
            s[to] = s[from];
            s.erase(from);
        }
        return s;
    };
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* refusedRename; // the file system refuses a rename to it
        bool renamed;
        State after;
    };
    const Case cases[] = {
        {"free name", "W1.ggi", "W5.ggi", nullptr, true,
         with({{"W1.ggi", "W5.ggi"}, {"W1.ggd", "W5.ggd"}})},
        {"hide", "W1.ggi", "W1.ggi_", nullptr, true,
         with({{"W1.ggi", "W1.ggi_"}, {"W1.ggd", "W1.ggd_"}})},
        {"new spelling", "W1.ggi", "w1.ggi", nullptr, true,
         with({{"W1.ggi", "w1.ggi"}, {"W1.ggd", "w1.ggd"}})},
        {"no companion", "P1.gpg", "P2.gpg", nullptr, true, with({{"P1.gpg", "P2.gpg"}})},
        {"file's name taken", "W1.ggi", "W2.ggi", nullptr, false, before},
        {"companion's name taken", "W1.ggi", "W3.ggi", nullptr, false, before},
        {"companion refused", "W1.ggi", "W5.ggi", "W5.ggd", false, before},
        {"file refused", "W1.ggi", "W5.ggi", "W5.ggi", false, before},
    };
    for (const int linkRefusal : {ENOSYS, EPERM, EACCES}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", link errno " << linkRefusal);
            TempDir folder;
            for (const auto& [name, bytes] : before)
                folder.Write(name, bytes);
            TMemoList list;
            list.SetMemo(folder / c.from, "memo");
            std::set<std::string> refused;
            if (c.refusedRename)
                refused.insert(folder / c.refusedRename);
            const results_test::NoHardLinks noLinks(linkRefusal, refused);

            EXPECT_EQ(RenameWithCompanion(folder / c.from, folder / c.to, &list), c.renamed);
            EXPECT_EQ(ndtest::FolderState(folder.path()), c.after);
            EXPECT_EQ(list.Count(), 1);
            EXPECT_EQ(list.Lines()[0].path, folder / (c.renamed ? c.to : c.from));
            EXPECT_EQ(list.Lines()[0].memo, "memo");
        }
    }
}

// A disk that refuses every change from some call on: before the file
// moves nothing changes; between the file and its companion the two stay
// apart, since the file cannot go back either, and the answer names where
// each is while the memo goes with the file; after both, the rename is whole.
// No file is lost or changed in any case.
TEST_F(RenameTest, ADiskRefusingFromSomeCallOnLeavesEveryFileAndSaysWhereItIs) {
    struct Op {
        const char* what;
        const char* from;
        const char* to;
        const char* companion;    // of `from`
        const char* newCompanion; // of `to`
    };
    const Op ops[] = {
        {"hide", "W1.ggi", "W1.ggi_", "W1.ggd", "W1.ggd_"},
        {"show", "W1.ggi_", "W1.ggi", "W1.ggd_", "W1.ggd"},
        {"rename", "P1.gpg", "P2.gpg", "P1.gpc", "P2.gpc"},
    };
    using Kind = results_test::RefusingDisk::Kind;
    for (const Kind kind : {Kind::NoReplaceRename, Kind::NoHardLinks}) {
        for (const Op& op : ops) {
            for (int taken = 0; taken <= 3; ++taken) {
                SCOPED_TRACE(testing::Message()
                             << op.what << ", " << results_test::RefusingDisk::Name(kind)
                             << ", changes taken " << taken);
                TempDir folder;
                folder.Write(op.from, "file");
                folder.Write(op.companion, "companion");
                folder.Write("other.ggi", "other");
                TMemoList list;
                list.SetMemo(folder / op.from, "memo");
                std::optional<SplitPair> split =
                    SplitPair{SplitPair::State::Apart, "stale", "stale", "stale", "stale"};
                bool renamed = false;
                {
                    const results_test::RefusingDisk disk(kind, taken);
                    renamed = RenameWithCompanion(folder / op.from, folder / op.to, &list, &split);
                }
                const char* file = taken == 0 ? op.from : op.to;
                const char* companion = taken < 2 ? op.companion : op.newCompanion;
                EXPECT_EQ(renamed, taken >= 2);
                EXPECT_EQ(ndtest::FolderState(folder.path()),
                          (std::map<std::string, std::string>{
                              {file, "file"}, {companion, "companion"}, {"other.ggi", "other"}}));
                if (taken == 1) {
                    ASSERT_TRUE(split.has_value());
                    EXPECT_EQ(split->file, folder / op.to);
                    EXPECT_EQ(split->companion, folder / op.companion);
                } else {
                    EXPECT_FALSE(split.has_value());
                }
                ASSERT_EQ(list.Count(), 1);
                EXPECT_EQ(list.Lines()[0].path, folder / file);
                EXPECT_EQ(list.Lines()[0].memo, "memo");
            }
        }
    }
}

// A disk that refuses from some call on, where a rename can leave more than
// a file apart from its companion: with hard links but without the
// no-replace rename a name that cannot be removed keeps its file under both
// names, and FUSE exFAT finds a name under any spelling; a disk without
// hard links may refuse the look-ups as well. The answer says what is where,
// never a pair apart that is not nor another file that is not there, no file
// is lost, and what the warning advises, done once the disk takes changes
// (for a pair under both names, deleting either), leaves one whole pair with
// its memo.
TEST_F(RenameTest, WhatARefusingDiskLeavesIsNamedAndTheAdviceMendsIt) {
    using Kind = results_test::RefusingDisk::Kind;
    using Refuses = results_test::RefusingDisk::Refuses;
    using Folder = std::map<std::string, std::string>;
    using State = SplitPair::State;
    const Folder before = {
        {"W1.ggi", "index"}, {"W1.ggd", "data"}, {"P1.gpg", "prog"}, {"other.ggi", "other"}};
    auto with = [&](std::initializer_list<std::pair<std::string, std::string>> moves,
                    std::initializer_list<std::pair<std::string, std::string>> added = {}) {
        Folder f = before;
        for (const auto& [from, to] : moves) {
            f[to] = f[from];
            f.erase(from);
        }
        for (const auto& [name, bytes] : added)
            f[name] = bytes;
        return f;
    };
    enum class Left { Nothing, Renamed, Apart, BothNames, SecondName };
    struct Case {
        const char* what;
        Kind kind;
        Refuses refuses;
        int taken;
        int refused; // then the disk takes changes again
        const char* from;
        const char* to;
        Left left;
        const char* file;   // where the answer says the file is
        const char* second; // the companion apart, or the second name
        Folder after;
        bool mendedRenamed = false; // the advice leaves the pair under the new name
        int lookUps = INT_MAX;      // then every look-up is refused
    };
    const Kind links = Kind::HardLinks, exfat = Kind::CaseBlind, noLinks = Kind::NoHardLinks;
    const Refuses every = Refuses::EveryChange, unlinks = Refuses::Unlink;
    const int all = INT_MAX;
    const Folder renamed = with({{"W1.ggi", "W7.ggi"}, {"W1.ggd", "W7.ggd"}});
    const Case cases[] = {
        {"nothing taken", links, every, 0, all, "W1.ggi", "W7.ggi", Left::Nothing, "", "", before},
        {"file linked, its old name kept", links, every, 1, all, "W1.ggi", "W7.ggi",
         Left::SecondName, "W1.ggi", "W7.ggi", with({}, {{"W7.ggi", "index"}})},
        {"file moved, companion refused", links, every, 2, all, "W1.ggi", "W7.ggi", Left::Apart,
         "W7.ggi", "W1.ggd", with({{"W1.ggi", "W7.ggi"}})},
        {"companion linked, its old name kept", links, every, 3, all, "W1.ggi", "W7.ggi",
         Left::SecondName, "W7.ggi", "W1.ggd", with({{"W1.ggi", "W7.ggi"}}, {{"W7.ggd", "data"}}),
         true},
        {"everything taken", links, every, 4, all, "W1.ggi", "W7.ggi", Left::Renamed, "", "",
         renamed},
        {"file without companion linked", links, every, 1, all, "P1.gpg", "P2.gpg",
         Left::SecondName, "P1.gpg", "P2.gpg", with({}, {{"P2.gpg", "prog"}})},
        {"no unlink", links, unlinks, 0, all, "W1.ggi", "W7.ggi", Left::SecondName, "W1.ggi",
         "W7.ggi", with({}, {{"W7.ggi", "index"}})},
        {"unlink refused from the companion's on", links, unlinks, 1, all, "W1.ggi", "W7.ggi",
         Left::BothNames, "W7.ggi", "W1.ggi", with({}, {{"W7.ggi", "index"}, {"W7.ggd", "data"}})},
        {"hide, unlink refused from the companion's on", links, unlinks, 1, all, "W1.ggi",
         "W1.ggi_", Left::BothNames, "W1.ggi_", "W1.ggi",
         with({}, {{"W1.ggi_", "index"}, {"W1.ggd_", "data"}})},
        {"the companion's unlinks refused, then the file's taken", links, unlinks, 1, 2, "W1.ggi",
         "W7.ggi", Left::SecondName, "W1.ggi", "W7.ggd", with({}, {{"W7.ggd", "data"}})},
        {"unlinks taken", links, unlinks, 2, all, "W1.ggi", "W7.ggi", Left::Renamed, "", "",
         renamed},
        {"new spelling refused", exfat, every, 0, all, "W1.ggi", "w1.ggi", Left::Nothing, "", "",
         before},
        {"new spelling, companion refused", exfat, every, 1, all, "W1.ggi", "w1.ggi", Left::Apart,
         "w1.ggi", "W1.ggd", with({{"W1.ggi", "w1.ggi"}})},
        {"new spelling taken", exfat, every, 2, all, "W1.ggi", "w1.ggi", Left::Renamed, "", "",
         with({{"W1.ggi", "w1.ggi"}, {"W1.ggd", "w1.ggd"}})},
        {"new name, companion refused", exfat, every, 1, all, "W1.ggi", "W7.ggi", Left::Apart,
         "W7.ggi", "W1.ggd", with({{"W1.ggi", "W7.ggi"}})},
        {"hide, companion refused", exfat, every, 1, all, "W1.ggi", "W1.ggi_", Left::Apart,
         "W1.ggi_", "W1.ggd", with({{"W1.ggi", "W1.ggi_"}})},
        // A name that cannot be looked up is never free to move to, and never
        // another file in the way either.
        {"look-ups refused from the file's move on", noLinks, every, all, all, "W1.ggi", "W7.ggi",
         Left::Nothing, "", "", before, false, 3},
        {"look-ups refused from the companion's move on", noLinks, every, all, all, "W1.ggi",
         "W7.ggi", Left::Apart, "W7.ggi", "W1.ggd", with({{"W1.ggi", "W7.ggi"}}), false, 4},
        {"new name, look-ups refused from the companion's move on", exfat, every, all, all,
         "W1.ggi", "W7.ggi", Left::Apart, "W7.ggi", "W1.ggd", with({{"W1.ggi", "W7.ggi"}}), false,
         4},
        {"new spelling, look-ups refused from the companion's move on", exfat, every, all, all,
         "W1.ggi", "w1.ggi", Left::Apart, "w1.ggi", "W1.ggd", with({{"W1.ggi", "w1.ggi"}}), false,
         4},
        // The file's link taken, its old name's unlink refused once, then the
        // disk takes changes: the link goes, the file stays where it was.
        {"one unlink refused, then taken", links, unlinks, 0, 1, "W1.ggi", "W7.ggi", Left::Nothing,
         "", "", before},
        // A new spelling where case is told apart: each name has a memo of
        // its own, so deleting either keeps the other's.
        {"new spelling, no unlink", links, unlinks, 0, all, "W1.ggi", "w1.ggi", Left::SecondName,
         "W1.ggi", "w1.ggi", with({}, {{"w1.ggi", "index"}})},
        {"new spelling, unlink refused from the companion's on", links, unlinks, 1, all, "W1.ggi",
         "w1.ggi", Left::BothNames, "w1.ggi", "W1.ggi",
         with({}, {{"w1.ggi", "index"}, {"w1.ggd", "data"}})},
    };
    // One case, where the advice for a pair under both names deletes the new
    // name or the old; a failed assertion ends it alone.
    auto check = [&](const Case& c, bool deleteOld) {
        TempDir folder;
        for (const auto& [name, bytes] : before)
            folder.Write(name, bytes);
        TMemoList list;
        list.SetMemo(folder / c.from, "memo");
        std::optional<SplitPair> split;
        results_test::RefusingDisk disk(c.kind, c.taken, c.refuses, c.refused);
        disk.RefusesLookUps(c.lookUps);
        const bool answer = RenameWithCompanion(folder / c.from, folder / c.to, &list, &split);
        disk.TakesChanges();

        EXPECT_EQ(answer, c.left == Left::Renamed);
        EXPECT_EQ(ndtest::FolderState(folder.path()), c.after);
        // Two names of one file where the answer says so, never two files.
        for (const auto& [name, bytes] : c.after)
            for (const auto& [other, otherBytes] : c.after)
                if (name < other && bytes == otherBytes) {
                    EXPECT_TRUE(SameFile(folder / name, folder / other)) << name << " " << other;
                }
        std::vector<std::string> memoPaths;
        for (const TMemoList::Line& line : list.Lines()) {
            EXPECT_EQ(line.memo, "memo");
            memoPaths.push_back(line.path);
        }
        std::vector<std::string> memoAt;
        switch (c.left) {
        case Left::Nothing:
            EXPECT_FALSE(split.has_value());
            memoAt = {folder / c.from};
            break;
        case Left::Renamed:
            EXPECT_FALSE(split.has_value());
            memoAt = {folder / c.to};
            break;
        case Left::Apart:
            ASSERT_TRUE(split.has_value());
            EXPECT_EQ(split->state, State::Apart);
            EXPECT_EQ(split->file, folder / c.file);
            EXPECT_EQ(split->companion, folder / c.second);
            EXPECT_EQ(split->other, "");
            memoAt = {folder / c.file};
            break;
        case Left::BothNames:
            ASSERT_TRUE(split.has_value());
            EXPECT_EQ(split->state, State::BothNames);
            EXPECT_EQ(split->file, folder / c.file);
            EXPECT_EQ(split->second, folder / c.second);
            memoAt = {folder / c.from, folder / c.to};
            break;
        case Left::SecondName:
            ASSERT_TRUE(split.has_value());
            EXPECT_EQ(split->state, State::SecondName);
            EXPECT_EQ(split->file, folder / c.file);
            EXPECT_EQ(split->second, folder / c.second);
            memoAt = {folder / c.file};
            break;
        }
        EXPECT_EQ(memoPaths, memoAt);
        if (!split)
            return;

        // What the warning says to do, with the disk taking changes again,
        // a delete as the file manager deletes.
        bool toNew = c.mendedRenamed;
        switch (split->state) {
        case State::Apart:
            EXPECT_TRUE(RenameWithCompanion(split->file, folder / c.from, &list));
            break;
        case State::BothNames:
            // The name not wanted.
            EXPECT_TRUE(DeleteWithCompanion(deleteOld ? split->second : split->file, &list));
            toNew = deleteOld;
            break;
        case State::SecondName:
            EXPECT_TRUE(DeleteWithCompanion(split->second, &list));
            break;
        }
        const Folder mended =
            !toNew ? before : with({{"W1.ggi", c.to}, {"W1.ggd", CompanionPath(c.to)}});
        EXPECT_EQ(ndtest::FolderState(folder.path()), mended);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Lines()[0].path, folder / (toNew ? c.to : c.from));
        EXPECT_EQ(list.Lines()[0].memo, "memo");
    };
    for (const Case& c : cases) {
        for (const bool deleteOld : {false, true}) {
            if (deleteOld && c.left != Left::BothNames)
                continue;
            SCOPED_TRACE(testing::Message()
                         << c.what << ", " << results_test::RefusingDisk::Name(c.kind) << ", "
                         << c.taken << " taken" << (deleteOld ? ", the old name deleted" : ""));
            check(c, deleteOld);
        }
    }
}

// Another file under the companion's new name would pair with the file, and
// a second name the file has already is no free name: on every file system,
// whatever the disk refuses, nothing moves and nothing is said. A file that
// appears under the companion's new name while the file moves is named with
// the two apart, also where the disk then refuses the look-ups and only the
// folder's list shows it; once it is moved away the file goes back.
TEST_F(RenameTest, AnotherFileUnderANewNameKeepsThePairWhole) {
    using Kind = results_test::RefusingDisk::Kind;
    using Folder = std::map<std::string, std::string>;
    const Folder pair = {{"W1.ggi", "index"}, {"W1.ggd", "data"}};
    const std::vector<Kind> everyKind = {Kind::NoReplaceRename, Kind::NoHardLinks, Kind::HardLinks,
                                         Kind::CaseBlind};
    struct Taken {
        const char* what;
        const char* from; // with its companion
        const char* to;
        const char* name; // taken before the rename
        bool link;        // by a second name of the file, else by a file of its own
        std::vector<Kind> kinds;
    };
    const Taken takenNames[] = {
        {"another companion", "W1.ggi", "W7.ggi", "W7.ggd", false, everyKind},
        // Other letters name another file only where case is ignored, and a
        // companion of the new spelling only where it is told apart; a
        // second name needs hard links.
        {"another companion in other letters",
         "W1.ggi",
         "W7.ggi",
         "w7.GGD",
         false,
         {Kind::CaseBlind}},
        {"another companion of the new spelling",
         "w1.ggi",
         "W1.ggi",
         "W1.ggd",
         false,
         {Kind::NoReplaceRename, Kind::NoHardLinks, Kind::HardLinks}},
        {"a second name of the file",
         "W1.ggi",
         "W7.ggi",
         "W7.ggi",
         true,
         {Kind::NoReplaceRename, Kind::HardLinks}},
    };
    for (const Taken& t : takenNames) {
        for (const Kind kind : t.kinds) {
            for (int taken = 0; taken <= 4; ++taken) {
                SCOPED_TRACE(testing::Message()
                             << t.what << ", " << results_test::RefusingDisk::Name(kind) << ", "
                             << taken << " taken");
                TempDir folder;
                Folder was = {{t.from, "index"}, {ExtractFileName(CompanionPath(t.from)), "data"}};
                for (const auto& [name, bytes] : was)
                    folder.Write(name, bytes);
                if (t.link) {
                    ASSERT_EQ(::link((folder / t.from).c_str(), (folder / t.name).c_str()), 0);
                    was[t.name] = "index";
                } else {
                    folder.Write(t.name, "stray");
                    was[t.name] = "stray";
                }
                TMemoList list;
                list.SetMemo(folder / t.from, "memo");
                std::optional<SplitPair> split;
                const results_test::RefusingDisk disk(kind, taken);
                EXPECT_FALSE(RenameWithCompanion(folder / t.from, folder / t.to, &list, &split));
                EXPECT_FALSE(split.has_value());
                EXPECT_EQ(ndtest::FolderState(folder.path()), was);
                ASSERT_EQ(list.Count(), 1);
                EXPECT_EQ(list.Lines()[0].path, folder / t.from);
            }
        }
    }

    struct Appearing {
        Kind kind;
        int taken;   // changes: the file's move, a link and an unlink where that is how it goes
        int lookUps; // then every look-up is refused
    };
    const Appearing appearings[] = {
        {Kind::NoReplaceRename, 1, INT_MAX},
        {Kind::NoHardLinks, 1, INT_MAX},
        {Kind::HardLinks, 2, INT_MAX},
        {Kind::CaseBlind, 1, INT_MAX},
        // Every change taken; refused from the look-up of the companion's
        // new name as it moves on.
        {Kind::NoHardLinks, INT_MAX, 4},
        {Kind::CaseBlind, INT_MAX, 4},
    };
    for (const auto& [kind, taken, lookUps] : appearings) {
        SCOPED_TRACE(testing::Message() << "appearing, " << results_test::RefusingDisk::Name(kind)
                                        << ", look-ups answered " << lookUps);
        TempDir folder, aside;
        for (const auto& [name, bytes] : pair)
            folder.Write(name, bytes);
        TMemoList list;
        list.SetMemo(folder / "W1.ggi", "memo");
        std::optional<SplitPair> split;
        results_test::RefusingDisk disk(kind, taken);
        disk.RefusesLookUps(lookUps);
        disk.Appears(folder / "W7.ggd", "stray");
        EXPECT_FALSE(RenameWithCompanion(folder / "W1.ggi", folder / "W7.ggi", &list, &split));
        disk.TakesChanges();
        ASSERT_TRUE(split.has_value());
        EXPECT_EQ(split->state, SplitPair::State::Apart);
        EXPECT_EQ(split->file, folder / "W7.ggi");
        EXPECT_EQ(split->companion, folder / "W1.ggd");
        EXPECT_EQ(split->other, folder / "W7.ggd");
        EXPECT_EQ(ndtest::FolderState(folder.path()),
                  (Folder{{"W7.ggi", "index"}, {"W1.ggd", "data"}, {"W7.ggd", "stray"}}));
        // The other file in the way, the file cannot go back.
        EXPECT_FALSE(RenameWithCompanion(split->file, folder / "W1.ggi", &list));
        ASSERT_EQ(::rename(split->other.c_str(), (aside / "W7.ggd").c_str()), 0);
        EXPECT_TRUE(RenameWithCompanion(split->file, folder / "W1.ggi", &list));
        EXPECT_EQ(ndtest::FolderState(folder.path()), pair);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Lines()[0].path, folder / "W1.ggi");
    }
}

// Where the file system finds a name under any spelling (FUSE exFAT), the
// companion is the one found in any letters and goes with the file, also
// when it is spelt otherwise than the file; one that has the new spelling
// already (left so when it could not follow a new spelling of the file)
// stays as it is, so that the file can take its old name again. Where case
// is told apart, a companion of the new spelling is another file.
TEST_F(RenameTest, WhereCaseIsIgnoredTheCompanionIsFoundInAnyLetters) {
    using Kind = results_test::RefusingDisk::Kind;
    using Folder = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Kind kind;
        Folder was;
        const char* from;
        const char* to;
        bool renamed;
        Folder after;
    };
    const Kind exfat = Kind::CaseBlind, tmpfs = Kind::NoReplaceRename, fuse = Kind::NoHardLinks;
    const Case cases[] = {
        {"companion in other letters",
         exfat,
         {{"W1.ggi", "i"}, {"W1.GGD", "d"}},
         "W1.ggi",
         "W7.ggi",
         true,
         {{"W7.ggi", "i"}, {"W7.ggd", "d"}}},
        {"new spelling",
         exfat,
         {{"W1.ggi", "i"}, {"W1.ggd", "d"}},
         "W1.ggi",
         "w1.ggi",
         true,
         {{"w1.ggi", "i"}, {"w1.ggd", "d"}}},
        {"companion left with the old spelling",
         exfat,
         {{"w1.ggi", "i"}, {"W1.ggd", "d"}},
         "w1.ggi",
         "W1.ggi",
         true,
         {{"W1.ggi", "i"}, {"W1.ggd", "d"}}},
        {"companion with a spelling of its own",
         exfat,
         {{"w1.ggi", "i"}, {"w1.GGD", "d"}},
         "w1.ggi",
         "W1.ggi",
         true,
         {{"W1.ggi", "i"}, {"w1.GGD", "d"}}},
        {"companion in other letters is another file",
         tmpfs,
         {{"w1.ggi", "i"}, {"w1.ggd", "d"}, {"W1.ggd", "other"}},
         "w1.ggi",
         "W1.ggi",
         false,
         {{"w1.ggi", "i"}, {"w1.ggd", "d"}, {"W1.ggd", "other"}}},
        {"companion in other letters is another file, no hard links",
         fuse,
         {{"w1.ggi", "i"}, {"w1.ggd", "d"}, {"W1.ggd", "other"}},
         "w1.ggi",
         "W1.ggi",
         false,
         {{"w1.ggi", "i"}, {"w1.ggd", "d"}, {"W1.ggd", "other"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        for (const auto& [name, bytes] : c.was)
            folder.Write(name, bytes);
        TMemoList list;
        list.SetMemo(folder / c.from, "memo");
        results_test::RefusingDisk disk(c.kind, 0);
        disk.TakesChanges();
        std::optional<SplitPair> split;
        EXPECT_EQ(RenameWithCompanion(folder / c.from, folder / c.to, &list, &split), c.renamed);
        EXPECT_FALSE(split.has_value());
        EXPECT_EQ(ndtest::FolderState(folder.path()), c.after);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Lines()[0].path, folder / (c.renamed ? c.to : c.from));
    }
}

TEST(Collation, CaseIsToldApartAndEqualMeansEqual) {
    EXPECT_LT(AnsiCompareStr("10.ggi", "9.ggi"), 0);
    EXPECT_GT(AnsiCompareStr("9.ggi", "10.ggi"), 0);
    EXPECT_EQ(AnsiCompareStr("same", "same"), 0);
    EXPECT_NE(AnsiCompareStr("a", "A"), 0);
    EXPECT_EQ(AnsiCompareStr("a", "A") < 0, AnsiCompareStr("A", "a") > 0);
    EXPECT_NE(AnsiCompareStr(std::string("a\0b", 3), std::string("a\0c", 3)), 0);
}

} // namespace
