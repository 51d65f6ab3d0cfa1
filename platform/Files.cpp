#include "platform/Files.h"

#include "platform/Convert.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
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

} // namespace

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size) {
    struct stat old {};
    if (!MayReplace(path, old))
        return false;
    const std::string tmp = WriteTemporary(path, old, data, size);
    if (tmp.empty())
        return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    FsyncDir(DirOf(path));
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
    return WriteFileAtomic(path, data.data(), data.size());
}

bool WriteFilesAtomic(const std::vector<FileText>& files) {
    struct Step {
        std::string tmp;
        std::string kept; // a second name of the file replaced, while the others go
        bool existed = false;
    };
    std::vector<Step> steps(files.size());
    auto discard = [&] {
        for (const Step& s : steps) {
            if (!s.tmp.empty())
                ::unlink(s.tmp.c_str());
            if (!s.kept.empty())
                ::unlink(s.kept.c_str());
        }
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat old {};
        if (!MayReplace(files[i].path, old)) {
            discard();
            return false;
        }
        steps[i].existed = old.st_mode != 0;
        steps[i].tmp =
            WriteTemporary(files[i].path, old, files[i].data.data(), files[i].data.size());
        if (steps[i].tmp.empty()) {
            discard();
            return false;
        }
        // The file as it is, under a second name: it comes back if a later
        // file cannot be put in place (a link takes no room on the disk).
        if (steps[i].existed) {
            steps[i].kept = steps[i].tmp + ".old";
            if (::link(files[i].path.c_str(), steps[i].kept.c_str()) != 0) {
                steps[i].kept.clear();
                discard();
                return false;
            }
        }
    }
    std::size_t done = 0;
    for (; done < files.size(); ++done)
        if (::rename(steps[done].tmp.c_str(), files[done].path.c_str()) != 0)
            break;
    if (done < files.size()) {
        for (std::size_t i = 0; i < done; ++i) {
            if (steps[i].existed)
                (void)::rename(steps[i].kept.c_str(), files[i].path.c_str());
            else
                ::unlink(files[i].path.c_str());
            steps[i].tmp.clear();
        }
        discard();
        return false;
    }
    for (Step& s : steps)
        s.tmp.clear();
    discard();
    for (const FileText& f : files)
        FsyncDir(DirOf(f.path));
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
