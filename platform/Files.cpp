#include "platform/Files.h"

#include "platform/Convert.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// open() that retries on EINTR and always sets O_CLOEXEC.
int OpenFd(const std::string& path, int flags, mode_t mode = 0644) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        if (n == 0)
            return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

std::string DirOf(const std::string& path) {
    std::string d = ExtractFilePath(path);
    return d.empty() ? std::string("./") : d;
}

bool FsyncDir(const std::string& dir) {
    int fd = OpenFd(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool IsSep(char c) {
    return c == '/' || c == '\\';
}

std::atomic<FileLookupCall> gLookupStat{nullptr};
std::atomic<FileLookupCall> gLookupLstat{nullptr};

int LookUp(const std::string& path, struct stat* st) {
    const FileLookupCall call = gLookupStat.load();
    return call ? call(path.c_str(), st) : ::stat(path.c_str(), st);
}

// The look-up that does not follow a symbolic link.
int LookUpName(const std::string& path, struct stat* st) {
    const FileLookupCall call = gLookupLstat.load();
    return call ? call(path.c_str(), st) : ::lstat(path.c_str(), st);
}

} // namespace

void SetFileLookupCalls(FileLookupCall stat, FileLookupCall lstat) {
    gLookupStat.store(stat);
    gLookupLstat.store(lstat);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return LookUp(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    std::string p = NormalizePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return false;
    if (DirectoryExists(p))
        return true;
    std::size_t pos = 0;
    while (true) {
        pos = p.find('/', pos + 1);
        std::string part = p.substr(0, pos);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    return DirectoryExists(p);
}

bool DeleteFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with one backtrack point.
    std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    auto eq = [](char a, char b) { return SameText(std::string_view(&a, 1), {&b, 1}); };
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == '?' || eq(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<FileEntry> FindFiles(const std::string& dir, std::string_view mask) {
    std::vector<FileEntry> out;
    std::string d = IncludeTrailingPathDelimiter(NormalizePath(dir.empty() ? "." : dir));
    DIR* h = ::opendir(d.c_str());
    if (!h)
        return out;
    while (dirent* e = ::readdir(h)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !MatchesMask(name, mask))
            continue;
        struct stat st {};
        if (::stat((d + name).c_str(), &st) != 0)
            continue;
        FileEntry fe;
        fe.name = name;
        fe.isDir = S_ISDIR(st.st_mode);
        fe.size = fe.isDir ? 0 : static_cast<std::uint64_t>(st.st_size);
        fe.mtime = UnixToDateTime(st.st_mtim.tv_sec, static_cast<int>(st.st_mtim.tv_nsec));
        out.push_back(std::move(fe));
    }
    ::closedir(h);
    std::sort(out.begin(), out.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    return out;
}

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool FileAge(const std::string& path, TDateTime& mtime) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    mtime = UnixToDateTime(st.st_mtim.tv_sec, static_cast<int>(st.st_mtim.tv_nsec));
    return true;
}

bool ReadFileText(const std::string& path, std::string& out) {
    out.clear();
    int fd = OpenFd(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (ok) {
        if (st.st_size > 0)
            out.reserve(static_cast<std::size_t>(st.st_size));
        ok = ReadAll(fd, out);
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    std::string s;
    out.clear();
    if (!ReadFileText(path, s))
        return false;
    out.assign(s.begin(), s.end());
    return true;
}

bool ReadFileAt(const std::string& path, std::uint64_t offset, void* buf, std::size_t size) {
    int fd = OpenFd(path, O_RDONLY);
    if (fd < 0)
        return false;
    char* p = static_cast<char*>(buf);
    bool ok = true;
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

bool WriteFileBytes(const std::string& path, const void* data, std::size_t size) {
    int fd = OpenFd(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, data, size);
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool WriteFileBytes(const std::string& path, std::string_view data) {
    return WriteFileBytes(path, data.data(), data.size());
}

bool AppendBytes(const std::string& path, const void* data, std::size_t size) {
    int fd = OpenFd(path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    bool ok = known && WriteAll(fd, data, size);
    if (!ok && known)
        (void)::ftruncate(fd, st.st_size); // take a partial record back off
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool AppendBytes(const std::string& path, std::string_view data) {
    return AppendBytes(path, data.data(), data.size());
}

namespace {

std::atomic<FileLinkCall> gSaveLink{nullptr};
std::atomic<FileLinkCall> gSaveRename{nullptr};
std::atomic<FileLinkCall> gSaveExchange{nullptr};
std::atomic<FileLinkCall> gSaveNoReplace{nullptr};
std::atomic<FileNameCall> gSaveUnlink{nullptr};
std::atomic<FileSaveStepHook> gSaveStep{nullptr};

int SaveLink(const char* from, const char* to) {
    const FileLinkCall call = gSaveLink.load();
    return call ? call(from, to) : ::link(from, to);
}

int SaveRename(const char* from, const char* to) {
    const FileLinkCall call = gSaveRename.load();
    return call ? call(from, to) : ::rename(from, to);
}

int SaveUnlink(const char* path) {
    const FileNameCall call = gSaveUnlink.load();
    return call ? call(path) : ::unlink(path);
}

// The two files change places in one step (renameat2 with RENAME_EXCHANGE).
// Where a test plays the renames and gives no exchange, the file system it
// plays has none, so that every move goes through the renames it plays.
int SaveExchange(const char* a, const char* b) {
    if (const FileLinkCall call = gSaveExchange.load())
        return call(a, b);
    if (gSaveRename.load()) {
        errno = EINVAL;
        return -1;
    }
#ifdef SYS_renameat2
    return static_cast<int>(
        ::syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, 2 /* RENAME_EXCHANGE */));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// A rename that fails where `to` exists (renameat2 with RENAME_NOREPLACE);
// where a test plays the renames and gives none, the file system it plays
// has none, as with the exchange.
int NoReplaceRename(const char* from, const char* to) {
    if (const FileLinkCall call = gSaveNoReplace.load())
        return call(from, to);
    if (gSaveRename.load()) {
        errno = EINVAL;
        return -1;
    }
#ifdef SYS_renameat2
    return static_cast<int>(
        ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The failures of that rename that say the system or the file system has no
// such rename (ENOTSUP is EOPNOTSUPP here).
bool NoReplaceUnknown(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// True when the save is to end after this step (see SetSaveStepHook).
bool StopsAfter(const char* step, const std::string& file) {
    const FileSaveStepHook hook = gSaveStep.load();
    return hook && hook(step, file.c_str());
}

// The failures of link() or of an exchange that are faults of the disk or
// the share itself, or of the folder changing under the save: the save fails
// on them and leaves the folder as it was, as anything else it wrote there
// would fail too. Any other failure (EPERM or EACCES from FAT, exFAT and many
// shares, ENOTSUP, EXDEV, EMLINK, ENOSYS from FUSE mounts, EINVAL where an
// exchange is not known, or whatever a FUSE daemon answers) says that this
// file system cannot do it, and the save goes on the other way, which keeps
// each file under its name just as well. RenameFileNoReplace takes the
// failures of its link() the same way.
bool DiskFault(int error) {
    static constexpr int kFaults[] = {
        // Full, over its quota, read-only, failing, or no memory left.
        ENOSPC, EDQUOT, EROFS, EIO, ENOMEM,
        // A share, or the daemon behind a FUSE mount, gone, out of reach or stale.
        ESTALE, ENOTCONN, ETIMEDOUT, ECONNRESET, ECONNABORTED, EHOSTDOWN, EHOSTUNREACH, ENETDOWN,
        ENETUNREACH, ENOLINK, ECOMM, EREMOTEIO,
        // The old file went, or a name the save made is taken: something else
        // is at work in the folder.
        ENOENT, ENOTDIR, EEXIST, ELOOP, ENAMETOOLONG};
    return std::find(std::begin(kFaults), std::end(kFaults), error) != std::end(kFaults);
}

// Which file a name holds.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool known = false;
};

FileId IdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, true};
}

FileId IdOf(const std::string& path) {
    struct stat st {};
    return LookUpName(path, &st) == 0 && S_ISREG(st.st_mode) ? IdOf(st) : FileId{};
}

bool SameId(const FileId& a, const FileId& b) {
    return a.known && b.known && a.dev == b.dev && a.ino == b.ino;
}

// Known to hold nothing: a name that another may still hold (the system
// cannot tell) is not gone.
bool Gone(const std::string& path) {
    struct stat st {};
    return LookUpName(path, &st) != 0 && errno == ENOENT;
}

bool HoldsBytes(const std::string& path, std::string_view data) {
    std::string s;
    return ReadFileText(path, s) && s == data;
}

// The same file under both names, or files of the same bytes (a share may
// give a file another number each time it is looked up).
bool SameContent(const std::string& a, const std::string& b) {
    if (SameId(IdOf(a), IdOf(b)))
        return true;
    std::string x, y;
    return ReadFileText(a, x) && ReadFileText(b, y) && x == y;
}

// Whether the folder lists an entry of exactly this name; false also when
// the folder cannot be read.
bool Listed(const std::string& dir, const std::string& name) {
    DIR* h = ::opendir(dir.c_str());
    if (!h)
        return false;
    bool found = false;
    while (dirent* e = ::readdir(h))
        if (name == e->d_name) {
            found = true;
            break;
        }
    ::closedir(h);
    return found;
}

// A rename that only changes the letter case of the file's own name, where
// the file system finds the file under the new spelling too (FAT, exFAT, and
// shares of systems that ignore case): it replaces nothing, as long as the
// folder has no entry of exactly the new name nor another of that name in
// other letters. Taken as made only when the folder then lists the new
// spelling and not the old one, since some file systems answer such a
// rename with success and change nothing.
bool RenameOwnName(const std::string& from, const std::string& to) {
    const std::string dir = DirOf(from);
    const std::string oldName = ExtractFileName(from), newName = ExtractFileName(to);
    if (DirOf(to) != dir || oldName == newName || !SameText(oldName, newName))
        return false;
    DIR* h = ::opendir(dir.c_str());
    if (!h)
        return false;
    bool alone = false; // the old name is the one entry of the new name in any letters
    bool other = false;
    while (dirent* e = ::readdir(h)) {
        if (!SameText(e->d_name, newName))
            continue;
        if (oldName == e->d_name)
            alone = true;
        else
            other = true;
    }
    ::closedir(h);
    if (!alone || other)
        return false;
    return SaveRename(from.c_str(), to.c_str()) == 0 && Listed(dir, newName) &&
           !Listed(dir, oldName);
}

// Where the file system has neither a rename that refuses to replace nor
// hard links: the new name is checked to be free right before the rename,
// with nothing of ours in between. Another program that takes the name in
// that moment is not seen; the file system offers no closer check.
bool RenameCheckedFree(const std::string& from, const std::string& to) {
    struct stat st {};
    if (LookUpName(to, &st) == 0)
        return RenameOwnName(from, to);
    if (errno != ENOENT)
        return false;
    return SaveRename(from.c_str(), to.c_str()) == 0;
}

// The file a save to `path` writes: `path` itself, or the file its symbolic
// link points to (following a chain of links, each relative to its own
// folder), so that the link stays a link. A link to no file gives the path it
// names. Empty when the links go round or cannot be read.
std::string SaveTarget(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string to(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256, '\0');
        ssize_t n;
        while ((n = ::readlink(p.c_str(), to.data(), to.size())) >= 0 &&
               static_cast<std::size_t>(n) == to.size() && to.size() < 65536)
            to.resize(to.size() * 2);
        if (n <= 0 || static_cast<std::size_t>(n) == to.size())
            return {};
        to.resize(static_cast<std::size_t>(n));
        p = to.front() == '/' ? to : ExtractFilePath(p) + to;
    }
    return {};
}

// A file marked read-only is not replaced, whoever runs the program.
bool MayReplace(const std::string& path, struct stat& old) {
    old = {};
    return !(
        ::stat(path.c_str(), &old) == 0 &&
        (S_ISDIR(old.st_mode) || (old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0));
}

// The data in a temporary file beside `path`, flushed to disk, with the
// permissions of the file it will replace; its name, empty on failure (and
// nothing left behind). `id`, when given, receives which file it is.
std::string WriteTemporary(const std::string& path, const struct stat& old, const void* data,
                           std::size_t size, FileId* id = nullptr) {
    std::string tmpl = DirOf(path) + "." + ExtractFileName(path) + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    // Keep the permissions of the file being replaced.
    if (old.st_mode != 0)
        (void)::fchmod(fd, old.st_mode & 07777);
    else
        (void)::fchmod(fd, 0644);
    struct stat st {};
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return {};
    }
    if (id)
        *id = IdOf(st);
    return tmpl;
}

// The bytes of the file `from` in a new file `kept` (never over another),
// flushed to disk, with the permissions and times of `from`, so that it can
// take the place of `from` whole. False, and nothing left behind, on any
// failure.
bool CopyAside(const std::string& from, const std::string& kept) {
    const int in = OpenFd(from, O_RDONLY);
    if (in < 0)
        return false;
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(in, &st) == 0 && ReadAll(in, bytes);
    ::close(in);
    if (!ok)
        return false;
    const int out = OpenFd(kept, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (out < 0)
        return false;
    ok = WriteAll(out, bytes.data(), bytes.size());
    if (ok) {
        // A file system that keeps neither (FAT) takes the bytes all the same.
        (void)::fchmod(out, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(out, times);
    }
    ok = ok && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    if (!ok) {
        ::unlink(kept.c_str());
        return false;
    }
    return true;
}

// What the last WriteFilesAtomic could not move back (see FilesLeftAside).
struct LeftAsideRecord {
    std::mutex lock;
    std::vector<std::string> paths; // the set as the caller named it
    std::vector<std::string> kept;
};

LeftAsideRecord& LeftAside() {
    static LeftAsideRecord record;
    return record;
}

void NoteLeftAside(const std::vector<FileText>& files, std::vector<std::string> kept) {
    LeftAsideRecord& r = LeftAside();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.paths.clear();
    for (const FileText& f : files)
        r.paths.push_back(f.path);
    r.kept = std::move(kept);
}

} // namespace

void SetSaveFileCalls(FileLinkCall link, FileLinkCall rename, FileLinkCall exchange,
                      FileLinkCall noReplace, FileNameCall unlink) {
    gSaveLink.store(link);
    gSaveRename.store(rename);
    gSaveExchange.store(exchange);
    gSaveNoReplace.store(noReplace);
    gSaveUnlink.store(unlink);
}

bool NameTaken(const std::string& path) {
    return !Gone(path);
}

bool NameFound(const std::string& path) {
    struct stat st {};
    return LookUpName(path, &st) == 0;
}

bool NameListed(const std::string& path) {
    return Listed(DirOf(path), ExtractFileName(path));
}

bool SameFile(const std::string& a, const std::string& b) {
    return SameId(IdOf(a), IdOf(b));
}

bool RenameFileNoReplace(const std::string& from, const std::string& to) {
    if (NoReplaceRename(from.c_str(), to.c_str()) == 0)
        return true;
    int error = errno;
    if (NoReplaceUnknown(error)) {
        // A hard link is refused where `to` exists.
        if (SaveLink(from.c_str(), to.c_str()) == 0) {
            if (SaveUnlink(from.c_str()) == 0)
                return true;
            // Where this is refused too, the file stays under both names.
            (void)SaveUnlink(to.c_str());
            return false;
        }
        error = errno;
        // Refused as FAT, exFAT, FUSE mounts and many shares refuse hard links
        // (the failures the two-file save takes the same way).
        if (!DiskFault(error))
            return RenameCheckedFree(from, to);
    }
    return error == EEXIST && RenameOwnName(from, to);
}

void SetSaveStepHook(FileSaveStepHook hook) {
    gSaveStep.store(hook);
}

std::vector<std::string> FilesLeftAside(const std::string& path) {
    LeftAsideRecord& r = LeftAside();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (std::find(r.paths.begin(), r.paths.end(), path) == r.paths.end())
        return {};
    return r.kept;
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size) {
    const std::string target = SaveTarget(path);
    struct stat old {};
    if (target.empty() || !MayReplace(target, old))
        return false;
    const std::string tmp = WriteTemporary(target, old, data, size);
    if (tmp.empty())
        return false;
    if (SaveRename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    FsyncDir(DirOf(target));
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
    return WriteFileAtomic(path, data.data(), data.size());
}

// Every real name holds its old file or its new one at each moment, also
// after a crash or a power cut: no old file is ever moved away from its
// name. Until the whole set is in, each old file is also kept under a second
// name, and that one goes only once every real name is known to hold its new
// file (a share may report a move as failed that it made all the same).
bool WriteFilesAtomic(const std::vector<FileText>& files) {
    struct Step {
        std::string target; // the file written: the path, or where its link points
        std::string tmp;    // where the new file was written
        // The old file under a second name, while it has one: a hard link, a
        // copy of its bytes, or the temporary name it went to when it
        // changed places with the new file.
        std::string old;
        FileId newId; // the new file
        FileId oldId; // the old file as it was found
        bool existed = false;
        bool linked = false;
        bool exchanged = false;
    };
    std::vector<Step> steps(files.size());
    std::size_t in = 0; // the steps before this one have put their new file in
    auto holdsNew = [&](std::size_t i) {
        const Step& s = steps[i];
        return SameId(IdOf(s.target), s.newId) || HoldsBytes(s.target, files[i].data);
    };
    // The set did not go in. Back to front (a file named twice gets its
    // first old content back), each old file goes back over its new one, or
    // a new file that had no old one goes. Then the second names that are no
    // longer needed go; an old file that could not go back stays under its
    // second name, as the only copy, and is reported.
    auto fail = [&]() -> bool {
        while (in > 0) {
            Step& s = steps[--in];
            if (!s.existed) {
                if (holdsNew(in))
                    ::unlink(s.target.c_str());
                if (StopsAfter("new file taken away", s.target))
                    return false;
                continue;
            }
            if ((s.linked || s.exchanged) && SameId(IdOf(s.target), s.oldId)) {
                // The old file never left its name (a move reported as made
                // that was not; its number cannot have gone to another file,
                // as the second name holds it): what the second name holds
                // is not needed. A copy just goes back over it.
                ::unlink(s.old.c_str());
                s.old.clear();
            } else {
                // Whether it went back is seen below, not taken from the report.
                (void)SaveRename(s.old.c_str(), s.target.c_str());
            }
            if (StopsAfter("old file moved back", s.target))
                return false;
        }
        std::vector<std::string> leftAside;
        for (Step& s : steps) {
            if (!s.tmp.empty() && !s.exchanged)
                ::unlink(s.tmp.c_str()); // it never holds an old file
            if (s.old.empty() || Gone(s.old))
                continue;
            if (SameContent(s.target, s.old)) {
                ::unlink(s.old.c_str());
                continue;
            }
            if (s.exchanged) {
                // Under the name an old file kept aside has.
                const std::string named = s.old + ".old";
                (void)SaveRename(s.old.c_str(), named.c_str());
                if (Gone(s.old))
                    s.old = named;
            }
            leftAside.push_back(s.old);
        }
        NoteLeftAside(files, std::move(leftAside));
        return false;
    };

    for (std::size_t i = 0; i < files.size(); ++i) {
        Step& s = steps[i];
        s.target = SaveTarget(files[i].path);
        struct stat old {};
        if (s.target.empty() || !MayReplace(s.target, old))
            return fail();
        s.existed = old.st_mode != 0;
        s.tmp = WriteTemporary(s.target, old, files[i].data.data(), files[i].data.size(), &s.newId);
        if (s.tmp.empty())
            return fail();
        if (StopsAfter("new file written", s.target))
            return false;
        if (!s.existed)
            continue;
        s.oldId = IdOf(old);
        // The old file under a second name that takes no room on the disk:
        // a hard link (also one that was reported as failed but is there).
        const std::string kept = s.tmp + ".old";
        const int linked = SaveLink(s.target.c_str(), kept.c_str());
        const int error = errno;
        if (linked == 0 || SameId(IdOf(kept), s.oldId)) {
            s.old = kept;
            s.linked = true;
            if (StopsAfter("old file linked", s.target))
                return false;
        } else if (DiskFault(error)) {
            return fail();
        }
    }
    for (; in < files.size(); ++in) {
        Step& s = steps[in];
        if (s.existed && !s.linked) {
            // No hard links: the new file and the old one change places in
            // one step, and the old one is under the temporary name.
            const int exchanged = SaveExchange(s.tmp.c_str(), s.target.c_str());
            const int error = errno;
            if (exchanged == 0 || SameId(IdOf(s.target), s.newId)) {
                s.old = s.tmp;
                s.exchanged = true;
                if (StopsAfter("exchanged", s.target))
                    return false;
                continue;
            }
            if (DiskFault(error))
                return fail();
            // Where the file system cannot, the old file's bytes are copied
            // aside and the new file goes over the old one.
            const std::string kept = s.tmp + ".old";
            if (!CopyAside(s.target, kept))
                return fail();
            s.old = kept;
            if (StopsAfter("old file copied", s.target))
                return false;
        }
        if (SaveRename(s.tmp.c_str(), s.target.c_str()) != 0 && !holdsNew(in))
            return fail();
        if (StopsAfter("new file moved in", s.target))
            return false;
    }
    // Each real name holds its new file (a file named twice, its last one)
    // before any old file goes.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool namedAgain =
            std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(i) + 1, steps.end(),
                        [&](const Step& later) { return later.target == steps[i].target; });
        if (!namedAgain && !holdsNew(i))
            return fail();
    }
    for (const Step& s : steps)
        FsyncDir(DirOf(s.target));
    for (Step& s : steps) {
        if (!s.exchanged)
            ::unlink(s.tmp.c_str()); // left only by a move that went otherwise than reported
        if (s.old.empty())
            continue;
        ::unlink(s.old.c_str());
        s.old.clear();
        if (StopsAfter("old file deleted", s.target))
            return false;
    }
    NoteLeftAside(files, {});
    return true;
}

TAppendUndo::TAppendUndo(std::vector<std::string> paths) : paths_(std::move(paths)) {
    for (const std::string& p : paths_)
        sizes_.push_back(FileSize(p));
}

void TAppendUndo::Restore() const {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (sizes_[i] < 0) {
            DeleteFile(paths_[i]);
            continue;
        }
        if (FileSize(paths_[i]) == sizes_[i])
            continue;
        const int fd = OpenFd(paths_[i], O_WRONLY);
        if (fd >= 0) {
            (void)::ftruncate(fd, static_cast<off_t>(sizes_[i]));
            ::close(fd);
        }
    }
}

int FileOpen(const std::string& path, FileMode mode) {
    return mode == FileMode::Read ? OpenFd(path, O_RDONLY) : OpenFd(path, O_RDWR | O_CREAT);
}

bool FileClose(int handle) {
    return handle >= 0 && ::close(handle) == 0;
}

std::int64_t FileSeek(int handle, std::int64_t offset, int origin) {
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (handle < 0 || origin < 0 || origin > 2)
        return -1;
    const off_t pos = ::lseek(handle, static_cast<off_t>(offset), kWhence[origin]);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

std::int64_t FileRead(int handle, void* buffer, std::size_t size) {
    if (handle < 0)
        return -1;
    char* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(handle, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool FileWrite(int handle, const void* data, std::size_t size) {
    return handle >= 0 && WriteAll(handle, data, size);
}

bool FileTruncate(int handle, std::int64_t size) {
    return handle >= 0 && size >= 0 && ::ftruncate(handle, static_cast<off_t>(size)) == 0;
}

std::int64_t FileHandleSize(int handle) {
    struct stat st {};
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::string NormalizePath(std::string_view path) {
    std::string r(path);
    std::replace(r.begin(), r.end(), '\\', '/');
    return r;
}

std::string FindFileNoCase(const std::string& dir, std::string_view name) {
    std::string cur = IncludeTrailingPathDelimiter(NormalizePath(dir.empty() ? "." : dir));
    std::string rel = NormalizePath(name);
    std::size_t pos = 0;
    while (pos <= rel.size()) {
        std::size_t end = rel.find('/', pos);
        const bool last = end == std::string::npos;
        std::string part = rel.substr(pos, last ? std::string::npos : end - pos);
        pos = last ? rel.size() + 1 : end + 1;
        if (part.empty()) {
            if (last)
                return {};
            continue;
        }
        std::string found;
        struct stat st {};
        if (::stat((cur + part).c_str(), &st) == 0) {
            found = part;
        } else if (DIR* h = ::opendir(cur.c_str())) {
            std::vector<std::string> names;
            while (dirent* e = ::readdir(h))
                if (SameText(e->d_name, part))
                    names.emplace_back(e->d_name);
            ::closedir(h);
            if (!names.empty()) {
                std::sort(names.begin(), names.end());
                found = names.front();
            }
        }
        if (found.empty())
            return {};
        cur += found;
        if (last)
            return cur;
        cur += '/';
    }
    return {};
}

std::string ExtractFilePath(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSep(path[i - 1]))
            return std::string(path.substr(0, i));
    return {};
}

std::string ExtractFileName(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSep(path[i - 1]))
            return std::string(path.substr(i));
    return std::string(path);
}

std::string ExtractFileExt(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSep(path[i - 1]))
            break;
        if (path[i - 1] == '.')
            return std::string(path.substr(i - 1));
    }
    return {};
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::string old = ExtractFileExt(path);
    std::string r(path.substr(0, path.size() - old.size()));
    r += ext;
    return r;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    if (!r.empty() && !IsSep(r.back()))
        r += '/';
    return r;
}
