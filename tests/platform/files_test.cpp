#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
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

// The no-replace rename, the link and the rename of RenameFileNoReplace as
// a file system plays them: each refuses with its errno, 0 gives the
// system's call; a plain rename to a name in `refusedRenames` fails (EIO).
namespace renames_refusing {

int noReplaceErrno = 0;
int linkErrno = 0;
std::set<std::string> refusedRenames;

int NoReplace(const char* from, const char* to) {
    if (noReplaceErrno != 0) {
        errno = noReplaceErrno;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int Link(const char* from, const char* to) {
    if (linkErrno != 0) {
        errno = linkErrno;
        return -1;
    }
    return ::link(from, to);
}

int Rename(const char* from, const char* to) {
    if (refusedRenames.count(to) != 0) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}

struct Scope {
    Scope(int errorOfNoReplace, int errorOfLink, std::set<std::string> refused = {}) {
        noReplaceErrno = errorOfNoReplace;
        linkErrno = errorOfLink;
        refusedRenames = std::move(refused);
        SetSaveFileCalls(Link, Rename, nullptr, NoReplace);
    }
    ~Scope() {
        SetSaveFileCalls(nullptr, nullptr);
        noReplaceErrno = 0;
        linkErrno = 0;
        refusedRenames.clear();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace renames_refusing

// Where the file system has no rename that refuses to replace (EINVAL,
// ENOSYS, EOPNOTSUPP) and refuses hard links as FUSE mounts, FAT and shares
// do, a file still goes to a free name; a taken name is refused whatever the
// file system has, and a fault of the disk refuses the rename and changes
// nothing.
TEST(Files, RenameToAFreeNameWorksWhereTheFileSystemRefusesHardLinks) {
    struct Case {
        int noReplaceErrno; // 0: the system's
        int linkErrno;      // 0: the system's
        bool renameRefused; // the plain rename fails
        bool renamed;       // a free name is taken
    };
    const Case cases[] = {
        {0, 0, false, true},
        {EINVAL, 0, false, true},
        {ENOSYS, 0, false, true},
        {EOPNOTSUPP, 0, false, true},
        {EINVAL, ENOSYS, false, true},
        {EINVAL, EPERM, false, true},
        {EINVAL, EACCES, false, true},
        {ENOSYS, EOPNOTSUPP, false, true},
        {EOPNOTSUPP, EXDEV, false, true},
        {EINVAL, EMLINK, false, true},
        {EINVAL, ENOSYS, true, false},
        {EINVAL, EIO, false, false},
        {EINVAL, ENOSPC, false, false},
        {EINVAL, EROFS, false, false},
        {EINVAL, EDQUOT, false, false},
        {EINVAL, ENOTCONN, false, false},
        {EINVAL, ESTALE, false, false},
        {EIO, 0, false, false},
        {EROFS, ENOSYS, false, false},
        {EACCES, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "no-replace errno " << c.noReplaceErrno << ", link errno " << c.linkErrno
                     << ", rename refused " << c.renameRefused);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir / "a.ggi", "A"));
        ASSERT_TRUE(WriteFileBytes(dir / "b.ggi", "B"));
        const auto before = ndtest::FolderState(dir.path());
        const renames_refusing::Scope refusing(
            c.noReplaceErrno, c.linkErrno,
            c.renameRefused ? std::set<std::string>{dir / "c.ggi"} : std::set<std::string>{});

        EXPECT_FALSE(RenameFileNoReplace(dir / "a.ggi", dir / "b.ggi"));
        EXPECT_EQ(ndtest::FolderState(dir.path()), before);
        EXPECT_FALSE(RenameFileNoReplace(dir / "missing.ggi", dir / "d.ggi"));
        EXPECT_EQ(ndtest::FolderState(dir.path()), before);

        EXPECT_EQ(RenameFileNoReplace(dir / "a.ggi", dir / "c.ggi"), c.renamed);
        if (!c.renamed) {
            EXPECT_EQ(ndtest::FolderState(dir.path()), before);
            continue;
        }
        const std::map<std::string, std::string> after = {{"b.ggi", "B"}, {"c.ggi", "A"}};
        EXPECT_EQ(ndtest::FolderState(dir.path()), after);
    }
}

// A new spelling of the file's own name is a rename; a file of that name in
// other letters, or a second name of the same file (a hard link), is a
// taken name like any other.
TEST(Files, OnlyTheFilesOwnNameTakesANewSpelling) {
    struct Case {
        int noReplaceErrno;
        int linkErrno;
    };
    const Case cases[] = {{0, 0}, {EINVAL, 0}, {EINVAL, ENOSYS}, {ENOSYS, EPERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "no-replace errno " << c.noReplaceErrno << ", link errno " << c.linkErrno);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir / "w1.ggi", "index"));
        ASSERT_TRUE(WriteFileBytes(dir / "w2.ggi", "two"));
        ASSERT_EQ(::link((dir / "w2.ggi").c_str(), (dir / "W2.ggi").c_str()), 0);
        ASSERT_TRUE(WriteFileBytes(dir / "w3.ggi", "three"));
        ASSERT_TRUE(WriteFileBytes(dir / "W3.ggi", "THREE"));
        const renames_refusing::Scope refusing(c.noReplaceErrno, c.linkErrno);

        EXPECT_TRUE(RenameFileNoReplace(dir / "w1.ggi", dir / "W1.ggi"));
        EXPECT_FALSE(RenameFileNoReplace(dir / "w2.ggi", dir / "W2.ggi"));
        EXPECT_FALSE(RenameFileNoReplace(dir / "W2.ggi", dir / "W2.ggi"));
        EXPECT_FALSE(RenameFileNoReplace(dir / "w3.ggi", dir / "W3.ggi"));
        const std::map<std::string, std::string> after = {{"W1.ggi", "index"},
                                                          {"w2.ggi", "two"},
                                                          {"W2.ggi", "two"},
                                                          {"w3.ggi", "three"},
                                                          {"W3.ggi", "THREE"}};
        EXPECT_EQ(ndtest::FolderState(dir.path()), after);
    }
}

int RefusedLookUp(const char*, struct stat*) {
    errno = EIO;
    return -1;
}

// What a folder has under a name: anything at all, an entry of exactly that
// spelling, and one file under two names. A name that cannot be looked up
// is taken, so that nothing goes to it, but nothing is found there.
TEST(Files, NamesAreTakenListedAndSharedAsTheFolderHasThem) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "a.ggi", "same"));
    ASSERT_EQ(::link((dir / "a.ggi").c_str(), (dir / "b.ggi").c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(dir / "c.ggi", "same"));
    ASSERT_EQ(::symlink("nowhere", (dir / "d.ggi").c_str()), 0);
    ASSERT_TRUE(ForceDirectories(dir / "e.ggi"));
    for (const char* name : {"a.ggi", "b.ggi", "c.ggi", "d.ggi", "e.ggi"}) {
        EXPECT_TRUE(NameTaken(dir / name)) << name;
        EXPECT_TRUE(NameFound(dir / name)) << name;
    }
    EXPECT_FALSE(NameTaken(dir / "x.ggi"));
    EXPECT_FALSE(NameTaken(dir / "A.ggi"));
    EXPECT_FALSE(NameFound(dir / "x.ggi"));
    SetFileLookupCalls(nullptr, RefusedLookUp);
    const bool takenUnknown = NameTaken(dir / "x.ggi");
    const bool foundUnknown = NameFound(dir / "a.ggi");
    SetFileLookupCalls(nullptr, nullptr);
    EXPECT_TRUE(takenUnknown);
    EXPECT_FALSE(foundUnknown);

    EXPECT_TRUE(NameListed(dir / "a.ggi"));
    EXPECT_TRUE(NameListed(dir / "d.ggi"));
    EXPECT_FALSE(NameListed(dir / "A.ggi"));
    EXPECT_FALSE(NameListed(dir / "x.ggi"));
    EXPECT_FALSE(NameListed(dir / "no/a.ggi"));

    EXPECT_TRUE(SameFile(dir / "a.ggi", dir / "b.ggi"));
    EXPECT_TRUE(SameFile(dir / "a.ggi", dir / "a.ggi"));
    EXPECT_FALSE(SameFile(dir / "a.ggi", dir / "c.ggi")); // the same bytes only
    EXPECT_FALSE(SameFile(dir / "a.ggi", dir / "x.ggi"));
    EXPECT_FALSE(SameFile(dir / "x.ggi", dir / "x.ggi"));
    EXPECT_FALSE(SameFile(dir / "e.ggi", dir / "e.ggi")); // a folder holds no file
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

// A file system that refuses hard links, exchanges or some renames, played
// through the calls the saves make. A set save makes these moves: an old
// file linked to a second name (Link), a new file and an old one changing
// places (Exchange), a new file moved in over its name (In), an old file
// moved back over its name (Back, from a name ending ".old" or the name an
// exchange gave it); an old file left aside taking a ".old" name is let be.
// A move fails by being refused; or it goes otherwise than it is reported,
// as on a network share: made but reported as failed, or reported as made
// but not made.
namespace files_refusing {

enum class Move { Link, Exchange, In, Back };
enum class Fault { Refused, MadeButReported, ReportedButNotMade };
struct Failing {
    Move kind;
    std::string file; // the real name the move is for
    Fault fault = Fault::Refused;
    int error = EIO;
};

int linkErrno = 0;     // 0: links are made
int exchangeErrno = 0; // 0: exchanges are made
std::vector<Failing> failing;
std::set<std::string> holdingOld;  // names an exchange gave an old file
std::vector<std::string> movedOff; // names a rename took a file away from

bool EndsWithOld(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0;
}

// What the move answers as played (-1 with errno set, or 0); `made` says
// whether it is made.
int Played(Move kind, const std::string& file, bool& made) {
    made = true;
    for (const Failing& f : failing)
        if (f.kind == kind && f.file == file) {
            made = f.fault == Fault::MadeButReported;
            if (f.fault == Fault::ReportedButNotMade)
                return 0;
            errno = f.error;
            return -1;
        }
    return 0;
}

int Link(const char* from, const char* to) {
    if (linkErrno != 0) {
        errno = linkErrno;
        return -1;
    }
    bool made;
    const int r = Played(Move::Link, from, made);
    const int error = errno;
    if (made && ::link(from, to) != 0)
        return -1;
    errno = error;
    return r;
}

int Exchange(const char* a, const char* b) {
    if (exchangeErrno != 0) {
        errno = exchangeErrno;
        return -1;
    }
    bool made;
    const int r = Played(Move::Exchange, b, made);
    const int error = errno;
    if (made) {
        if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0)
            return -1;
        holdingOld.insert(a);
    }
    errno = error;
    return r;
}

int Rename(const char* from, const char* to) {
    const Move kind = EndsWithOld(from) || holdingOld.count(from) != 0 ? Move::Back : Move::In;
    bool made = true;
    const int r = EndsWithOld(to) ? 0 : Played(kind, to, made);
    const int error = errno;
    if (made) {
        if (::rename(from, to) != 0)
            return -1;
        movedOff.emplace_back(from);
    }
    errno = error;
    return r;
}

// Installs the calls for one test and takes them away after.
struct Scope {
    explicit Scope(int errorOfLink, std::vector<Failing> fail = {}, int errorOfExchange = 0) {
        linkErrno = errorOfLink;
        exchangeErrno = errorOfExchange;
        failing = std::move(fail);
        holdingOld.clear();
        movedOff.clear();
        SetSaveFileCalls(Link, Rename, Exchange);
    }
    ~Scope() {
        SetSaveFileCalls(nullptr, nullptr);
        linkErrno = 0;
        exchangeErrno = 0;
        failing.clear();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// True when no rename took a file away from one of `names`.
bool NoneMovedOff(const std::vector<std::string>& names) {
    for (const std::string& from : movedOff)
        if (std::find(names.begin(), names.end(), from) != names.end())
            return false;
    return true;
}

} // namespace files_refusing

// Where link() is refused as FAT, exFAT, FUSE mounts and network shares
// refuse it, a pair saved over an existing pair is still replaced whole, by
// exchanges where the file system has them and by copies where it has not,
// and no old file leaves its name on the way; a link() that fails for a
// fault of the disk itself fails the save and leaves the folder as it was.
TEST(Files, APairIsReplacedWhereTheFileSystemRefusesHardLinks) {
    struct Case {
        int linkErrno;     // 0: links are made
        int exchangeErrno; // 0: exchanges are made
        bool saved;
    };
    const Case cases[] = {
        {0, 0, true},           {EPERM, 0, true},          {EACCES, 0, true},
        {ENOTSUP, 0, true},     {EOPNOTSUPP, 0, true},     {EXDEV, 0, true},
        {EMLINK, 0, true},      {ENOSYS, 0, true},         {EINVAL, 0, true},
        {EIO, 0, false},        {ENOSPC, 0, false},        {EROFS, 0, false},
        {EDQUOT, 0, false},     {ENOTCONN, 0, false},      {ESTALE, 0, false},
        {EEXIST, 0, false},     {ENOENT, 0, false},        {EPERM, EINVAL, true},
        {ENOSYS, EINVAL, true}, {EACCES, EINVAL, true},    {EPERM, ENOSYS, true},
        {EPERM, ENOTSUP, true}, {EPERM, EOPNOTSUPP, true}, {EPERM, EIO, false},
        {EPERM, ENOSPC, false}, {EPERM, EROFS, false},
    };
    const std::string envelopeOld("old\0index", 9), envelopeNew("new\0\x01index", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "link errno " << c.linkErrno << ", exchange errno " << c.exchangeErrno);
        TempDir dir;
        const std::string pg = dir / "p.gpg", pc = dir / "p.gpc";
        const std::string wi = dir / "w.ggi", wd = dir / "w.ggd";
        ASSERT_TRUE(WriteFileBytes(pg, "old program"));
        ASSERT_TRUE(WriteFileBytes(pc, "old comments"));
        ASSERT_TRUE(WriteFileBytes(wi, envelopeOld));
        ASSERT_TRUE(WriteFileBytes(wd, "old data"));
        ::chmod(pc.c_str(), 0600);
        const auto before = ndtest::FolderState(dir.path());
        const files_refusing::Scope refusing(c.linkErrno, {}, c.exchangeErrno);
        EXPECT_EQ(WriteFilesAtomic({{pg, "new program"}, {pc, "new comments"}}), c.saved);
        EXPECT_EQ(WriteFilesAtomic({{wi, envelopeNew}, {wd, "new data"}}), c.saved);
        EXPECT_TRUE(files_refusing::NoneMovedOff({pg, pc, wi, wd}));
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

// A set save that fails after some new files went in puts their old files
// back; one that cannot be put back stays whole under its second name (named
// ".old"), which the save reports, and nothing else is left behind. A file
// whose new one did not go in never left its name, so it is as it was.
TEST(Files, AnOldFileThatCannotBeMovedBackStaysUnderItsSecondName) {
    using files_refusing::Fault;
    using files_refusing::Move;
    constexpr int kNoExchange = EINVAL;
    struct Failing {
        Move kind;
        const char* who;
        Fault fault = Fault::Refused;
    };
    struct Case {
        const char* what;
        int linkErrno;
        int exchangeErrno;
        std::vector<Failing> failing;
        const char* a; // what a.gpg holds after
        const char* b;
        const char* leftAside; // whose old file stays aside; nullptr: none
        bool diskFull = false; // b's old file does not fit on the disk once more
    };
    const Case cases[] = {
        {"copied, b cannot go in", EPERM, kNoExchange, {{Move::In, "b"}}, "A0", "B0", nullptr},
        {"copied, a cannot go back",
         EPERM,
         kNoExchange,
         {{Move::In, "b"}, {Move::Back, "a"}},
         "A1",
         "B0",
         "a"},
        {"copied, b cannot go in nor back",
         EPERM,
         kNoExchange,
         {{Move::In, "b"}, {Move::Back, "b"}},
         "A0",
         "B0",
         nullptr},
        {"b cannot be copied aside", EPERM, kNoExchange, {}, "A0", "B0", nullptr, true},
        {"b cannot be exchanged", EPERM, 0, {{Move::Exchange, "b"}}, "A0", "B0", nullptr},
        {"exchanged, a cannot go back",
         EPERM,
         0,
         {{Move::Exchange, "b"}, {Move::Back, "a"}},
         "A1",
         "B0",
         "a"},
        {"linked, b cannot go in", 0, 0, {{Move::In, "b"}}, "A0", "B0", nullptr},
        {"linked, a cannot go back", 0, 0, {{Move::In, "b"}, {Move::Back, "a"}}, "A1", "B0", "a"},
        {"copied, a's move back reported but not made",
         EPERM,
         kNoExchange,
         {{Move::In, "b"}, {Move::Back, "a", Fault::ReportedButNotMade}},
         "A1",
         "B0",
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string a = dir / "a.gpg", b = dir / "a.gpc";
        const std::string b0 = c.diskFull ? std::string(4096, 'b') : std::string("B0");
        ASSERT_TRUE(WriteFileBytes(a, "A0"));
        ASSERT_TRUE(WriteFileBytes(b, b0));
        ::chmod(a.c_str(), 0640);
        std::vector<files_refusing::Failing> failing;
        for (const Failing& f : c.failing)
            failing.push_back({f.kind, std::string(f.who) == "a" ? a : b, f.fault});
        {
            const files_refusing::Scope refusing(c.linkErrno, failing, c.exchangeErrno);
            if (c.diskFull) {
                const ndtest::FileSizeLimit full(1024);
                EXPECT_FALSE(WriteFilesAtomic({{a, "A1"}, {b, "B1"}}));
            } else {
                EXPECT_FALSE(WriteFilesAtomic({{a, "A1"}, {b, "B1"}}));
            }
            EXPECT_TRUE(files_refusing::NoneMovedOff({a, b}));
        }
        std::map<std::string, std::string> expected;
        expected["a.gpg"] = c.a;
        expected["a.gpc"] = std::string(c.b) == "B0" ? b0 : c.b;
        const std::vector<std::string> aside = FilesLeftAside(a);
        EXPECT_EQ(FilesLeftAside(b), aside);
        if (c.leftAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(ExtractFilePath(aside[0]), dir.path());
            const std::string name = ExtractFileName(aside[0]);
            const std::string real = std::string(c.leftAside) == "a" ? "a.gpg" : "a.gpc";
            EXPECT_EQ(name.rfind("." + real + ".", 0), 0u) << name;
            EXPECT_EQ(ExtractFileExt(name), ".old");
            expected[name] = std::string(c.leftAside) == "a" ? "A0" : b0;
        } else {
            EXPECT_TRUE(aside.empty());
        }
        EXPECT_EQ(ndtest::FolderState(dir.path()), expected);
        struct stat st {};
        ASSERT_EQ(::stat(a.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u); // also where a copy went back
        EXPECT_TRUE(FilesLeftAside(dir / "other.gpg").empty());
    }
}

// A link, exchange or move that a share reports as failed but made all the
// same is taken as made, and one reported as made that was not is taken as
// not made: the save goes on, or puts the old files back, and no old file is
// deleted while its name does not hold the file that replaces it.
TEST(Files, AMoveIsTakenAsItWentNotAsItWasReported) {
    using files_refusing::Fault;
    using files_refusing::Move;
    constexpr int kNoExchange = EINVAL;
    struct Failing {
        Move kind;
        const char* who;
        Fault fault;
    };
    struct Case {
        const char* what;
        int linkErrno;
        int exchangeErrno;
        std::vector<Failing> failing;
        bool saved;
    };
    const Fault made = Fault::MadeButReported, refused = Fault::Refused,
                notMade = Fault::ReportedButNotMade;
    const Case cases[] = {
        {"a's link", 0, 0, {{Move::Link, "a", made}}, true},
        {"linked, b's move in", 0, 0, {{Move::In, "b", made}}, true},
        {"linked, b refused, a's move back",
         0,
         0,
         {{Move::In, "b", refused}, {Move::Back, "a", made}},
         false},
        {"copied, a's move in", EPERM, kNoExchange, {{Move::In, "a", made}}, true},
        {"copied, b's move in, then verified", ENOSYS, kNoExchange, {{Move::In, "b", made}}, true},
        {"copied, b refused, a's move back",
         EPERM,
         kNoExchange,
         {{Move::In, "b", refused}, {Move::Back, "a", made}},
         false},
        {"a's exchange", EPERM, 0, {{Move::Exchange, "a", made}}, true},
        {"a's exchange, b's exchange refused",
         EPERM,
         0,
         {{Move::Exchange, "a", made}, {Move::Exchange, "b", refused}},
         false},
        {"exchanged, b refused, a's move back",
         EPERM,
         0,
         {{Move::Exchange, "b", refused}, {Move::Back, "a", made}},
         false},
        {"linked, b's move in not made", 0, 0, {{Move::In, "b", notMade}}, false},
        {"copied, b's move in not made", EPERM, kNoExchange, {{Move::In, "b", notMade}}, false},
        {"b's exchange not made", EPERM, 0, {{Move::Exchange, "b", notMade}}, false},
        {"a's exchange not made, b refused",
         EPERM,
         0,
         {{Move::Exchange, "a", notMade}, {Move::Exchange, "b", refused}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string a = dir / "a.gpg", b = dir / "a.gpc";
        ASSERT_TRUE(WriteFileBytes(a, "A0"));
        ASSERT_TRUE(WriteFileBytes(b, "B0"));
        std::vector<files_refusing::Failing> failing;
        for (const Failing& f : c.failing)
            failing.push_back({f.kind, std::string(f.who) == "a" ? a : b, f.fault});
        {
            const files_refusing::Scope refusing(c.linkErrno, failing, c.exchangeErrno);
            EXPECT_EQ(WriteFilesAtomic({{a, "A1"}, {b, "B1"}}), c.saved);
        }
        const std::map<std::string, std::string> expected = {{"a.gpg", c.saved ? "A1" : "A0"},
                                                             {"a.gpc", c.saved ? "B1" : "B0"}};
        EXPECT_EQ(ndtest::FolderState(dir.path()), expected);
        EXPECT_TRUE(FilesLeftAside(a).empty());
    }
}

// Played ends of a save: the hook counts the steps and ends the save after
// the one asked for.
namespace files_stopping {

int stopAfter = 0;
int taken = 0;
std::vector<std::string> steps;

bool Step(const char* step, const char*) {
    steps.emplace_back(step);
    return ++taken == stopAfter;
}

} // namespace files_stopping

// A save that ends after any one of its steps, as in a crash or a power cut,
// leaves under each name the whole old file or the whole new one, never
// nothing: with hard links, where the old and new files change places, and
// where the old file's bytes are copied aside; over a pair, over a program
// whose comments are new, and in a save that fails and puts the old files
// back.
TEST(Files, ASaveStoppedAfterAnyStepLeavesEachFileWholeUnderItsName) {
    using files_refusing::Move;
    struct Way {
        const char* what;
        int linkErrno;
        int exchangeErrno;
        const char* keptBy; // the step that keeps the old file
    };
    const Way ways[] = {
        {"linked", 0, 0, "old file linked"},
        {"exchanged", EPERM, 0, "exchanged"},
        {"copied", ENOSYS, EINVAL, "old file copied"},
    };
    struct Set {
        const char* what;
        bool commentsExist;
        bool commentsRefused; // the comments cannot go in: the save fails
    };
    const Set sets[] = {
        {"a pair", true, false},
        {"new comments", false, false},
        {"comments refused", true, true},
    };
    for (const Way& w : ways)
        for (const Set& set : sets) {
            int stepsOfSave = 0;
            for (int stop = 1; stop < 40; ++stop) {
                SCOPED_TRACE(testing::Message()
                             << w.what << ", " << set.what << ", stopped after " << stop);
                TempDir dir;
                const std::string a = dir / "a.gpg", b = dir / "a.gpc";
                ASSERT_TRUE(WriteFileBytes(a, "A0"));
                if (set.commentsExist) {
                    ASSERT_TRUE(WriteFileBytes(b, "B0"));
                }
                std::vector<files_refusing::Failing> failing;
                if (set.commentsRefused)
                    failing.push_back({set.commentsExist && w.linkErrno != 0 && w.exchangeErrno == 0
                                           ? Move::Exchange
                                           : Move::In,
                                       b});
                files_stopping::stopAfter = stop;
                files_stopping::taken = 0;
                files_stopping::steps.clear();
                bool saved;
                {
                    const files_refusing::Scope refusing(w.linkErrno, failing, w.exchangeErrno);
                    SetSaveStepHook(files_stopping::Step);
                    saved = WriteFilesAtomic({{a, "A1"}, {b, "B1"}});
                    SetSaveStepHook(nullptr);
                    EXPECT_TRUE(files_refusing::NoneMovedOff({a, b}));
                }
                std::map<std::string, std::string> state = ndtest::FolderState(dir.path());
                const std::string underA = state.count("a.gpg") ? state["a.gpg"] : "(nothing)";
                const std::string underB = state.count("a.gpc") ? state["a.gpc"] : "(nothing)";
                EXPECT_TRUE(underA == "A0" || underA == "A1") << underA;
                EXPECT_TRUE(underB == (set.commentsExist ? "B0" : "(nothing)") || underB == "B1")
                    << underB;
                if (files_stopping::taken < stop) {
                    // Not stopped: the save ran to its end.
                    EXPECT_EQ(saved, !set.commentsRefused);
                    std::map<std::string, std::string> expected;
                    expected["a.gpg"] = saved ? "A1" : "A0";
                    if (saved || set.commentsExist)
                        expected["a.gpc"] = saved ? "B1" : "B0";
                    EXPECT_EQ(state, expected);
                    EXPECT_NE(std::find(files_stopping::steps.begin(), files_stopping::steps.end(),
                                        std::string(w.keptBy)),
                              files_stopping::steps.end());
                    stepsOfSave = files_stopping::taken;
                    break;
                }
                EXPECT_FALSE(saved);
            }
            SCOPED_TRACE(testing::Message() << w.what << ", " << set.what);
            EXPECT_GE(stepsOfSave, 4); // it ran to its end within the stops tried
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

// A relative link is followed from its own folder, also the second link of
// a chain that lies in another folder: "p.gpg" points to "sub/q.gpg", which
// points to "real/p.gpg" beside itself, so the file written is
// "sub/real/p.gpg" and never the "real/p.gpg" beside the first link.
TEST(Files, ASaveFollowsEachRelativeLinkFromItsOwnFolder) {
    TempDir dir;
    for (const char* ext : {"gpg", "gpc"}) {
        const std::string name = std::string("p.") + ext;
        dir.Write("sub/real/" + name, "old " + name);
        dir.Write("real/" + name, "beside the first link");
        ASSERT_EQ(::symlink(("sub/q." + std::string(ext)).c_str(), (dir / name).c_str()), 0);
        ASSERT_EQ(::symlink(("real/" + name).c_str(), (dir / "sub/q." + ext).c_str()), 0);
    }
    const std::string pg = dir / "p.gpg", pc = dir / "p.gpc";
    auto expectFiles = [&](const std::string& program, const std::string& comments) {
        const std::map<std::string, std::string> expected = {
            {"sub/real/p.gpg", program},
            {"sub/real/p.gpc", comments},
            {"real/p.gpg", "beside the first link"},
            {"real/p.gpc", "beside the first link"}};
        EXPECT_EQ(ndtest::FolderState(dir.path()), expected);
        for (const char* link : {"p.gpg", "p.gpc", "sub/q.gpg", "sub/q.gpc"}) {
            struct stat st {};
            EXPECT_TRUE(::lstat((dir / link).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << link;
        }
    };
    ASSERT_TRUE(WriteFileAtomic(pg, "program 1"));
    expectFiles("program 1", "old p.gpc");
    ASSERT_TRUE(WriteFilesAtomic({{pg, "program 2"}, {pc, "comments 2"}}));
    expectFiles("program 2", "comments 2");
    for (const int exchangeErrno : {0, EINVAL}) {
        const files_refusing::Scope refusing(ENOSYS, {}, exchangeErrno);
        ASSERT_TRUE(WriteFilesAtomic({{pg, "program 3"}, {pc, "comments 3"}}));
    }
    expectFiles("program 3", "comments 3");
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
