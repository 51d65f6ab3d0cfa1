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

} // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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

bool RenameFileNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    long r = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                       1 /* RENAME_NOREPLACE */);
    if (r == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // File systems without renameat2: a hard link fails when `to` exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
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

int SaveLink(const char* from, const char* to) {
    const FileLinkCall call = gSaveLink.load();
    return call ? call(from, to) : ::link(from, to);
}

int SaveRename(const char* from, const char* to) {
    const FileLinkCall call = gSaveRename.load();
    return call ? call(from, to) : ::rename(from, to);
}

// How a file system that has no hard links answers link(); any other
// failure fails the save.
bool HardLinksRefused(int error) {
    static constexpr int kRefusals[] = {EPERM, ENOTSUP, EOPNOTSUPP, EXDEV, EMLINK};
    return std::find(std::begin(kRefusals), std::end(kRefusals), error) != std::end(kRefusals);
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
// nothing left behind).
std::string WriteTemporary(const std::string& path, const struct stat& old, const void* data,
                           std::size_t size) {
    std::string tmpl = DirOf(path) + "." + ExtractFileName(path) + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    // Keep the permissions of the file being replaced.
    if (old.st_mode != 0)
        (void)::fchmod(fd, old.st_mode & 07777);
    else
        (void)::fchmod(fd, 0644);
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return {};
    }
    return tmpl;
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

void SetSaveFileCalls(FileLinkCall link, FileLinkCall rename) {
    gSaveLink.store(link);
    gSaveRename.store(rename);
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

bool WriteFilesAtomic(const std::vector<FileText>& files) {
    struct Step {
        std::string target; // the file written: the path, or where its link points
        std::string tmp;
        // The old file under a second name while the others go in: a hard
        // link, or (aside) a place held for the old file itself.
        std::string kept;
        bool existed = false;
        bool aside = false;
    };
    std::vector<Step> steps(files.size());
    std::vector<std::string> leftAside;
    auto discard = [&] {
        for (const Step& s : steps) {
            if (!s.tmp.empty())
                ::unlink(s.tmp.c_str());
            if (!s.kept.empty())
                ::unlink(s.kept.c_str());
        }
    };
    // The old file back in place of the new one (or the new one taken away
    // where there was none). An old file that cannot be moved back stays
    // under its second name: it may be the only copy.
    auto putBack = [&](Step& s) {
        if (!s.existed) {
            ::unlink(s.target.c_str());
        } else if (SaveRename(s.kept.c_str(), s.target.c_str()) != 0) {
            leftAside.push_back(s.kept);
        }
        s.kept.clear();
    };
    auto fail = [&] {
        discard();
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
        s.tmp = WriteTemporary(s.target, old, files[i].data.data(), files[i].data.size());
        if (s.tmp.empty())
            return fail();
        // The file as it is, under a second name: it comes back if a later
        // file cannot be put in place (a link takes no room on the disk).
        if (s.existed) {
            const std::string kept = s.tmp + ".old";
            if (SaveLink(s.target.c_str(), kept.c_str()) == 0) {
                s.kept = kept;
            } else {
                if (!HardLinksRefused(errno))
                    return fail();
                // No hard links here: hold the name for the old file itself.
                const int fd = OpenFd(kept, O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (fd < 0)
                    return fail();
                ::close(fd);
                s.kept = kept;
                s.aside = true;
            }
        }
    }
    std::size_t done = 0;
    for (; done < files.size(); ++done) {
        Step& s = steps[done];
        if (s.aside && SaveRename(s.target.c_str(), s.kept.c_str()) != 0)
            break;
        if (SaveRename(s.tmp.c_str(), s.target.c_str()) != 0) {
            if (s.aside)
                putBack(s);
            break;
        }
        s.tmp.clear();
    }
    if (done < files.size()) {
        // Back to front: a file named twice gets its first old content back.
        while (done > 0)
            putBack(steps[--done]);
        return fail();
    }
    discard();
    NoteLeftAside(files, {});
    for (const Step& s : steps)
        FsyncDir(DirOf(s.target));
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
