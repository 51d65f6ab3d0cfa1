#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/FolderState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Slurp(const std::string& path) {
    std::string s;
    EXPECT_TRUE(ReadFileText(path, s)) << path;
    return s;
}

std::vector<std::string> Names(const std::vector<FileEntry>& v) {
    std::vector<std::string> r;
    for (const auto& e : v)
        r.push_back(e.name);
    return r;
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool match;
};

TEST(Files, MaskMatchesTheWholeName) {
    const MaskCase cases[] = {
        {"a.ggi", "*.ggi", true},
        {"a.ggi_", "*.ggi", false},
        {"a.ggi_", "*.ggi_", true},
        {"a.ggi", "*.ggi_", false},
        {"A.GGI", "*.ggi", true},
        {"x.ggi.bak", "*.ggi", false},
        {"2026-12-12.gnd",
         "????"
         "-??"
         "-??.gnd",
         true},
        {"2026-1-12.gnd",
         "????"
         "-??"
         "-??.gnd",
         false},
        {"anything", "*", true},
        {"", "*", true},
        {"abc", "a*c", true},
        {"abbbc", "a*b*c", true},
        {"ab", "a*c", false},
        {".hidden", "*", true},
        {"CommLog_2026.txt", "CommLog_*.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(Files, ListingWithSizesTimesAndMasks) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "b.ggi", "12345"));
    ASSERT_TRUE(WriteFileBytes(dir / "a.ggi", ""));
    ASSERT_TRUE(WriteFileBytes(dir / "c.ggi_", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "a.ggd", "x"));
    ASSERT_TRUE(ForceDirectories(dir / "sub.ggi"));

    auto plain = FindFiles(dir.path(), "*.ggi");
    EXPECT_EQ(Names(plain), (std::vector<std::string>{"a.ggi", "b.ggi", "sub.ggi"}));
    EXPECT_EQ(plain[1].size, 5u);
    EXPECT_FALSE(plain[1].isDir);
    EXPECT_TRUE(plain[2].isDir);
    EXPECT_NEAR(plain[1].mtime, Now(), 1.0 / 24); // local time, within the hour
    EXPECT_EQ(Names(FindFiles(dir.path(), "*.ggi_")), (std::vector<std::string>{"c.ggi_"}));
    EXPECT_TRUE(FindFiles(dir / "missing", "*").empty());
}

TEST(Files, SizesBeyondFourGigabytes) {
    TempDir dir;
    const std::string f = dir / "big.ggd";
    int fd = ::open(f.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const off_t size = (off_t{5} << 30) + 3; // sparse: takes no disk space
    const bool sparse = ::ftruncate(fd, size) == 0;
    ::close(fd);
    if (!sparse)
        GTEST_SKIP() << "file system refuses sparse files";
    EXPECT_EQ(FileSize(f), static_cast<std::int64_t>(size));
    auto v = FindFiles(dir.path(), "*.ggd");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].size, static_cast<std::uint64_t>(size));
    char tail[3] = {1, 1, 1};
    EXPECT_TRUE(ReadFileAt(f, static_cast<std::uint64_t>(size) - 3, tail, 3));
    EXPECT_EQ(tail[0] | tail[1] | tail[2], 0);
}

TEST(Files, RenameNeverReplaces) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "a.ggi", "A"));
    ASSERT_TRUE(WriteFileBytes(dir / "b.ggi", "B"));
    EXPECT_FALSE(RenameFileNoReplace(dir / "a.ggi", dir / "b.ggi"));
    EXPECT_EQ(Slurp(dir / "a.ggi"), "A");
    EXPECT_EQ(Slurp(dir / "b.ggi"), "B");
    EXPECT_TRUE(RenameFileNoReplace(dir / "a.ggi", dir / "a.ggi_"));
    EXPECT_FALSE(FileExists(dir / "a.ggi"));
    EXPECT_EQ(Slurp(dir / "a.ggi_"), "A");
    EXPECT_FALSE(RenameFileNoReplace(dir / "missing", dir / "c"));
}

TEST(Files, FoldersExistenceAndDelete) {
    TempDir dir;
    EXPECT_TRUE(ForceDirectories(dir / "Data\\2026/12"));
    EXPECT_TRUE(DirectoryExists(dir / "Data/2026/12"));
    EXPECT_TRUE(ForceDirectories(dir / "Data/2026/12/")); // already there
    EXPECT_FALSE(FileExists(dir / "Data"));
    ASSERT_TRUE(WriteFileBytes(dir / "f", "x"));
    EXPECT_FALSE(ForceDirectories(dir / "f/sub")); // a file in the way
    EXPECT_FALSE(DirectoryExists(dir / "f"));
    EXPECT_TRUE(FileExists(dir / "f"));
    EXPECT_TRUE(DeleteFile(dir / "f"));
    EXPECT_FALSE(DeleteFile(dir / "f"));
    EXPECT_FALSE(DeleteFile(dir / "Data")); // never a folder
}

TEST(Files, ExactSizeReadWriteAndAppend) {
    TempDir dir;
    const std::string f = dir / "rec.bin";
    const unsigned char rec[4] = {0, 0xFF, 0x10, 0};
    ASSERT_TRUE(WriteFileBytes(f, rec, sizeof rec));
    ASSERT_TRUE(AppendBytes(f, rec, 2));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadFileBytes(f, back));
    EXPECT_EQ(back, (std::vector<std::uint8_t>{0, 0xFF, 0x10, 0, 0, 0xFF}));
    unsigned char two[2];
    EXPECT_TRUE(ReadFileAt(f, 4, two, 2));
    EXPECT_FALSE(ReadFileAt(f, 5, two, 2)); // past the end
    EXPECT_FALSE(ReadFileBytes(dir / "missing", back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(ReadFileBytes(dir.path(), back)); // a folder is no file
    EXPECT_TRUE(AppendBytes(dir / "new.bin", "abc"));
    EXPECT_EQ(FileSize(dir / "new.bin"), 3);
}

TEST(Files, HandlesReadWriteSeekAndCutBack) {
    TempDir dir;
    const std::string f = dir / "rec.bin";
    EXPECT_EQ(FileOpen(f, FileMode::Read), -1); // a read never creates
    {
        TFileHandle h(f, FileMode::ReadWriteCreate);
        ASSERT_TRUE(h.IsOpen());
        ASSERT_TRUE(FileWrite(h.Handle(), "abcdef", 6));
        EXPECT_EQ(FileHandleSize(h.Handle()), 6);
        EXPECT_EQ(FileSeek(h.Handle(), -2, 2), 4);
        char buf[8] = {};
        EXPECT_EQ(FileRead(h.Handle(), buf, sizeof buf), 2); // bounded by the end
        EXPECT_EQ(std::string(buf, 2), "ef");
        EXPECT_EQ(FileSeek(h.Handle(), -3, 1), 3);
        EXPECT_EQ(FileSeek(h.Handle(), -1, 0), -1);
        EXPECT_TRUE(FileTruncate(h.Handle(), 3));
        EXPECT_TRUE(h.Close());
        EXPECT_FALSE(h.Close());
    }
    EXPECT_EQ(Slurp(f), "abc");
    EXPECT_EQ(FileRead(-1, nullptr, 0), -1);
    EXPECT_FALSE(FileWrite(-1, "x", 1));
    EXPECT_EQ(ExtractFilePath(ExePath()), ExeDir());
}

TEST(Files, FailedWritesAreReported) {
    TempDir dir;
    // A device that is always full: every write fails.
    if (::access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(AppendBytes("/dev/full", "x"));
        EXPECT_FALSE(WriteFileBytes("/dev/full", "x"));
    }
    EXPECT_FALSE(AppendBytes(dir / "no/such/file", "x"));
    EXPECT_FALSE(WriteFileBytes(dir.path(), "x"));
    EXPECT_FALSE(WriteFileAtomic(dir / "no/such/file", "x"));
}

TEST(Files, AtomicRewriteReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    const std::string f = dir / "OperationHistory.txt";
    ASSERT_TRUE(WriteFileBytes(f, "old old old old"));
    ::chmod(f.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomic(f, "new"));
    EXPECT_EQ(Slurp(f), "new");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Names(FindFiles(dir.path(), "*")),
              (std::vector<std::string>{"OperationHistory.txt"}));
    ::chmod(f.c_str(), 0444); // read-only: left alone
    EXPECT_FALSE(WriteFileAtomic(f, "newer"));
    EXPECT_EQ(Slurp(f), "new");
    EXPECT_FALSE(WriteFileAtomic(dir.path(), "x")); // a folder is no file
}

// A file and its companion: both replaced, or both as they were.
TEST(Files, FilesThatBelongTogetherAreReplacedTogether) {
    TempDir dir;
    const std::string a = dir / "p.gpg", b = dir / "p.gpc";
    ASSERT_TRUE(WriteFileBytes(a, "old program"));
    ASSERT_TRUE(WriteFilesAtomic({{a, "new program"}, {b, "new comment"}}));
    EXPECT_EQ(Slurp(a), "new program");
    EXPECT_EQ(Slurp(b), "new comment");
    EXPECT_EQ(Names(FindFiles(dir.path(), "*")), (std::vector<std::string>{"p.gpc", "p.gpg"}));

    // The second cannot be replaced (read-only), or the second has no
    // folder: the first stays as it was, nothing else appears.
    ::chmod(b.c_str(), 0444);
    EXPECT_FALSE(WriteFilesAtomic({{a, "newer program"}, {b, "newer comment"}}));
    ::chmod(b.c_str(), 0644);
    EXPECT_FALSE(WriteFilesAtomic({{a, "newer program"}, {dir / "no/c.gpc", "x"}}));
    EXPECT_FALSE(WriteFilesAtomic({{dir / "q.gpg", "new"}, {dir / "q.gpc/", "x"}}));
    EXPECT_EQ(Slurp(a), "new program");
    EXPECT_EQ(Slurp(b), "new comment");
    EXPECT_EQ(Names(FindFiles(dir.path(), "*")), (std::vector<std::string>{"p.gpc", "p.gpg"}));

    // A folder where the second file should be.
    ASSERT_TRUE(ForceDirectories(dir / "r.gpc"));
    ASSERT_TRUE(WriteFileBytes(dir / "r.gpc/inside", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "r.gpg", "old r"));
    EXPECT_FALSE(WriteFilesAtomic({{dir / "r.gpg", "new r"}, {dir / "r.gpc", "x"}}));
    EXPECT_EQ(Slurp(dir / "r.gpg"), "old r");
    EXPECT_EQ(Names(FindFiles(dir.path(), "*")),
              (std::vector<std::string>{"p.gpc", "p.gpg", "r.gpc", "r.gpg"}));
}

// A file system that refuses hard links or some renames, played through the
// calls the saves make. The renames of a set save come in three kinds: an old
// file moved aside (to a name ending ".old"), a new file moved in, and an old
// file moved back (from a name ending ".old").
namespace files_refusing {

enum class Move { Aside, In, Back };

int linkErrno = 0; // 0: the system's link
std::vector<std::pair<Move, std::string>> failing;

bool EndsWithOld(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0;
}

int Link(const char* from, const char* to) {
    if (linkErrno == 0)
        return ::link(from, to);
    errno = linkErrno;
    return -1;
}

int Rename(const char* from, const char* to) {
    const Move kind = EndsWithOld(to) ? Move::Aside : EndsWithOld(from) ? Move::Back : Move::In;
    const std::string file = kind == Move::Aside ? from : to;
    for (const auto& [k, f] : failing)
        if (k == kind && f == file) {
            errno = EIO;
            return -1;
        }
    return ::rename(from, to);
}

// Installs the calls for one test and takes them away after.
struct Scope {
    explicit Scope(int errorOfLink, std::vector<std::pair<Move, std::string>> fail = {}) {
        linkErrno = errorOfLink;
        failing = std::move(fail);
        SetSaveFileCalls(Link, Rename);
    }
    ~Scope() {
        SetSaveFileCalls(nullptr, nullptr);
        linkErrno = 0;
        failing.clear();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace files_refusing

// Where link() is refused as FAT, exFAT and network shares refuse it, a pair
// saved over an existing pair is still replaced whole; any other failure of
// link() fails the save and leaves the folder as it was.
TEST(Files, APairIsReplacedWhereTheFileSystemRefusesHardLinks) {
    struct Case {
        int linkErrno; // 0: the system's link
        bool saved;
    };
    const Case cases[] = {
        {0, true},      {EPERM, true}, {ENOTSUP, true}, {EOPNOTSUPP, true}, {EXDEV, true},
        {EMLINK, true}, {EIO, false},  {ENOSPC, false}, {EACCES, false},    {EEXIST, false},
    };
    const std::string envelopeOld("old\0index", 9), envelopeNew("new\0\x01index", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "link errno " << c.linkErrno);
        TempDir dir;
        const std::string pg = dir / "p.gpg", pc = dir / "p.gpc";
        const std::string wi = dir / "w.ggi", wd = dir / "w.ggd";
        ASSERT_TRUE(WriteFileBytes(pg, "old program"));
        ASSERT_TRUE(WriteFileBytes(pc, "old comments"));
        ASSERT_TRUE(WriteFileBytes(wi, envelopeOld));
        ASSERT_TRUE(WriteFileBytes(wd, "old data"));
        ::chmod(pc.c_str(), 0600);
        const auto before = ndtest::FolderState(dir.path());
        const files_refusing::Scope refusing(c.linkErrno);
        EXPECT_EQ(WriteFilesAtomic({{pg, "new program"}, {pc, "new comments"}}), c.saved);
        EXPECT_EQ(WriteFilesAtomic({{wi, envelopeNew}, {wd, "new data"}}), c.saved);
        if (!c.saved) {
            EXPECT_EQ(ndtest::FolderState(dir.path()), before);
            continue;
        }
        const std::map<std::string, std::string> after = {{"p.gpg", "new program"},
                                                          {"p.gpc", "new comments"},
                                                          {"w.ggi", envelopeNew},
                                                          {"w.ggd", "new data"}};
        EXPECT_EQ(ndtest::FolderState(dir.path()), after);
        struct stat st {};
        ASSERT_EQ(::stat(pc.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(FilesLeftAside(pg).empty());
    }
}

// A set save that fails after some old files went aside moves them back; one
// that cannot be moved back stays whole under its second name, which the
// save reports, and nothing else is left behind.
TEST(Files, AnOldFileThatCannotBeMovedBackStaysUnderItsSecondName) {
    using files_refusing::Move;
    struct Case {
        const char* what;
        int linkErrno;
        std::vector<std::pair<Move, const char*>> failing;
        const char* a; // what a.gpg holds after; nullptr: missing
        const char* b;
        const char* leftAside; // whose old file stays aside; nullptr: none
    };
    const Case cases[] = {
        {"b cannot go in", EPERM, {{Move::In, "b"}}, "A0", "B0", nullptr},
        {"b cannot go aside", EPERM, {{Move::Aside, "b"}}, "A0", "B0", nullptr},
        {"a cannot go back", EPERM, {{Move::In, "b"}, {Move::Back, "a"}}, "A1", "B0", "a"},
        {"b cannot go back", EPERM, {{Move::In, "b"}, {Move::Back, "b"}}, "A0", nullptr, "b"},
        {"linked, b cannot go in", 0, {{Move::In, "b"}}, "A0", "B0", nullptr},
        {"linked, a cannot go back", 0, {{Move::In, "b"}, {Move::Back, "a"}}, "A1", "B0", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string a = dir / "a.gpg", b = dir / "a.gpc";
        ASSERT_TRUE(WriteFileBytes(a, "A0"));
        ASSERT_TRUE(WriteFileBytes(b, "B0"));
        std::vector<std::pair<Move, std::string>> failing;
        for (const auto& [kind, who] : c.failing)
            failing.emplace_back(kind, std::string(who) == "a" ? a : b);
        {
            const files_refusing::Scope refusing(c.linkErrno, failing);
            EXPECT_FALSE(WriteFilesAtomic({{a, "A1"}, {b, "B1"}}));
        }
        std::map<std::string, std::string> expected;
        if (c.a)
            expected["a.gpg"] = c.a;
        if (c.b)
            expected["a.gpc"] = c.b;
        const std::vector<std::string> aside = FilesLeftAside(a);
        EXPECT_EQ(FilesLeftAside(b), aside);
        if (c.leftAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(ExtractFilePath(aside[0]), dir.path());
            expected[ExtractFileName(aside[0])] = std::string(c.leftAside) == "a" ? "A0" : "B0";
        } else {
            EXPECT_TRUE(aside.empty());
        }
        EXPECT_EQ(ndtest::FolderState(dir.path()), expected);
        EXPECT_TRUE(FilesLeftAside(dir / "other.gpg").empty());
    }
}

// A save over a symbolic link writes the file it points to, beside that file,
// and the link stays a link: one file, a pair (also where hard links are
// refused), a chain of links, a link to no file (which creates that file); a
// circle of links is refused.
TEST(Files, ASaveOverASymbolicLinkWritesTheFileItPointsTo) {
    TempDir dir;
    ASSERT_TRUE(ForceDirectories(dir / "real"));
    const std::string rg = dir / "real/p.gpg", rc = dir / "real/p.gpc";
    ASSERT_TRUE(WriteFileBytes(rg, "old program"));
    ASSERT_TRUE(WriteFileBytes(rc, "old comments"));
    ASSERT_EQ(::symlink("real/p.gpg", (dir / "p.gpg").c_str()), 0);
    ASSERT_EQ(::symlink(rc.c_str(), (dir / "p.gpc").c_str()), 0);
    ASSERT_EQ(::symlink("p.gpg", (dir / "chain.gpg").c_str()), 0);
    ASSERT_EQ(::symlink("real/d.gpg", (dir / "d.gpg").c_str()), 0);
    ASSERT_EQ(::symlink("l2", (dir / "l1").c_str()), 0);
    ASSERT_EQ(::symlink("l1", (dir / "l2").c_str()), 0);
    auto pointsTo = [&](const std::string& name) {
        struct stat st {};
        if (::lstat((dir / name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return std::string("(no link)");
        char to[256] = {};
        const ssize_t n = ::readlink((dir / name).c_str(), to, sizeof to - 1);
        return std::string(to, n > 0 ? static_cast<std::size_t>(n) : 0);
    };
    auto expectLinksAndFiles = [&](const std::string& program, const std::string& comments) {
        EXPECT_EQ(pointsTo("p.gpg"), "real/p.gpg");
        EXPECT_EQ(pointsTo("p.gpc"), rc);
        EXPECT_EQ(pointsTo("chain.gpg"), "p.gpg");
        EXPECT_EQ(Names(FindFiles(dir / "real", "*")),
                  (std::vector<std::string>{"p.gpc", "p.gpg"}));
        EXPECT_EQ(Slurp(rg), program);
        EXPECT_EQ(Slurp(rc), comments);
    };

    ASSERT_TRUE(WriteFileAtomic(dir / "p.gpg", "program 1"));
    expectLinksAndFiles("program 1", "old comments");
    ASSERT_TRUE(WriteFilesAtomic({{dir / "p.gpg", "program 2"}, {dir / "p.gpc", "comments 2"}}));
    expectLinksAndFiles("program 2", "comments 2");
    {
        const files_refusing::Scope refusing(EPERM);
        ASSERT_TRUE(
            WriteFilesAtomic({{dir / "chain.gpg", "program 3"}, {dir / "p.gpc", "comments 3"}}));
    }
    expectLinksAndFiles("program 3", "comments 3");
    ASSERT_TRUE(WriteFileAtomic(dir / "chain.gpg", "program 4"));
    expectLinksAndFiles("program 4", "comments 3");

    ASSERT_TRUE(WriteFileAtomic(dir / "d.gpg", "new d"));
    EXPECT_EQ(pointsTo("d.gpg"), "real/d.gpg");
    EXPECT_EQ(Slurp(dir / "real/d.gpg"), "new d");

    EXPECT_FALSE(WriteFileAtomic(dir / "l1", "x"));
    EXPECT_FALSE(WriteFilesAtomic({{dir / "a.gpg", "x"}, {dir / "l2", "x"}}));
    EXPECT_EQ(pointsTo("l1"), "l2");
    EXPECT_EQ(pointsTo("l2"), "l1");
    EXPECT_FALSE(FileExists(dir / "a.gpg"));
}

TEST(Files, AppendsAreTakenBackTogether) {
    TempDir dir;
    const std::string index = dir / "w.ggi", data = dir / "w.ggd";
    ASSERT_TRUE(WriteFileBytes(index, "1234"));
    const TAppendUndo undo({index, data});
    ASSERT_TRUE(AppendBytes(index, "5678"));
    ASSERT_TRUE(AppendBytes(data, "new"));
    undo.Restore();
    EXPECT_EQ(Slurp(index), "1234");
    EXPECT_FALSE(FileExists(data));
}

struct PathCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
};

TEST(Paths, SplitIntoFolderNameAndExtension) {
    const PathCase cases[] = {
        {"/a/b/2026-12-12.ggi", "/a/b/", "2026-12-12.ggi", ".ggi"},
        {"C:\\Data\\x.ggi_", "C:\\Data\\", "x.ggi_", ".ggi_"},
        {"noext", "", "noext", ""},
        {"/dir.d/file", "/dir.d/", "file", ""},
        {"Icons\\", "Icons\\", "", ""},
        {"a.b.c", "", "a.b.c", ".c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("/d/x.ggi", ".ggd"), "/d/x.ggd");
    EXPECT_EQ(ChangeFileExt("/d.x/name", ".gin"), "/d.x/name.gin");
    EXPECT_EQ(NormalizePath("Help\\help.html"), "Help/help.html");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
}

TEST(Paths, ShippedFilesAreFoundWithoutRegardToCase) {
    TempDir dir;
    ASSERT_TRUE(ForceDirectories(dir / "help"));
    ASSERT_TRUE(WriteFileBytes(dir / "help/Help.HTML", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "Language.gls", "x"));
    EXPECT_EQ(FindFileNoCase(dir.path(), "language.GLS"), dir / "Language.gls");
    EXPECT_EQ(FindFileNoCase(dir.path(), "Language.gls"), dir / "Language.gls");
    EXPECT_EQ(FindFileNoCase(dir.path(), "Help\\help.html"), dir / "help/Help.HTML");
    EXPECT_EQ(FindFileNoCase(dir.path(), "Icons\\x.bmp"), "");
    EXPECT_EQ(FindFileNoCase(dir.path(), "Help\\"), "");
}

TEST(Paths, ShippedFilesAreFoundBesideTheProgramWithoutRegardToCase) {
    TempDir dir;
    ASSERT_TRUE(ForceDirectories(dir / "icons"));
    ASSERT_TRUE(WriteFileBytes(dir / "icons/Collect.PNG", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "language.GLS", "x"));
    SetExeDirOverride(dir.path());
    EXPECT_EQ(ShippedFile("Language.gls"), dir / "language.GLS");
    EXPECT_EQ(ShippedFile("Icons/collect.png"), dir / "icons/Collect.PNG");
    // Missing: the plain path, separators mapped, so the caller reports it.
    EXPECT_EQ(ShippedFile("Help\\help.html"), dir / "Help/help.html");
    SetExeDirOverride("");
}

TEST(Paths, ExeDirEndsWithSeparator) {
    const std::string d = ExeDir();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back(), '/');
    EXPECT_TRUE(DirectoryExists(d));
    SetExeDirOverride("/tmp/x");
    EXPECT_EQ(ExeDir(), "/tmp/x/");
    SetExeDirOverride("");
    EXPECT_EQ(ExeDir(), d);
}

} // namespace
