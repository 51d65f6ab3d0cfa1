// A disk played through the file calls' seam that refuses every change from
// some moment on, as a disk that fills up, fails or is pulled does: the
// first `taken` renames, links and unlinks are the system's, every later one
// answers EIO (or, played so, only unlinks count and are refused). Played
// with the no-replace rename of the system (tmpfs, ext4); without it and
// without hard links (FUSE mounts); with hard links but without the
// no-replace rename (it answers EINVAL), where a file whose old name cannot
// be removed stays under both; or as FUSE exFAT, without either and finding
// a name under any spelling. The answers that say "this file system has
// none" are no change and count for nothing. Played so, the look-ups (stat,
// lstat) are refused too from some look-up on.
#pragma once

#include "platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdio.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace results_test {

class RefusingDisk {
public:
    enum class Kind { NoReplaceRename, NoHardLinks, HardLinks, CaseBlind };
    // What the disk refuses once `taken` such calls went through.
    enum class Refuses { EveryChange, Unlink };

    // `refused` such calls refused, the disk takes changes again (a share
    // that stops answering for a moment).
    RefusingDisk(Kind kind, int taken, Refuses refuses = Refuses::EveryChange,
                 int refused = INT_MAX) {
        kind_ = kind;
        refuses_ = refuses;
        left_ = taken;
        refusals_ = refused;
        lookUpsLeft_ = INT_MAX;
        strayPath_.clear();
        SetSaveFileCalls(Link, Rename, nullptr, NoReplace, Unlink);
        SetFileLookupCalls(Stat, Lstat);
    }
    ~RefusingDisk() {
        SetSaveFileCalls(nullptr, nullptr);
        SetFileLookupCalls(nullptr, nullptr);
    }
    RefusingDisk(const RefusingDisk&) = delete;
    RefusingDisk& operator=(const RefusingDisk&) = delete;

    // From now on every change and every look-up is taken again; the file
    // system stays as played.
    void TakesChanges() {
        left_ = INT_MAX;
        lookUpsLeft_ = INT_MAX;
    }
    // Once `answered` more look-ups went through, every later one answers
    // EIO (until TakesChanges).
    void RefusesLookUps(int answered) { lookUpsLeft_ = answered; }
    // Another program puts a file of these bytes under `path` right before
    // the first change or look-up refused.
    void Appears(const std::string& path, const std::string& bytes) {
        strayPath_ = path;
        strayBytes_ = bytes;
    }

    static const char* Name(Kind kind) {
        switch (kind) {
        case Kind::NoHardLinks:
            return "no hard links";
        case Kind::HardLinks:
            return "hard links without no-replace rename";
        case Kind::CaseBlind:
            return "FUSE exFAT";
        default:
            return "no-replace rename";
        }
    }

private:
    // Whether a call of this sort is refused; a refusal sets errno as a
    // failing disk.
    static bool Refused(bool unlink) {
        if (refuses_ == Refuses::Unlink && !unlink)
            return false;
        if (left_ > 0) {
            --left_;
            return false;
        }
        if (refusals_ == 0)
            return false;
        --refusals_;
        return Refuse();
    }
    static bool LookUpRefused() {
        if (lookUpsLeft_ > 0) {
            if (lookUpsLeft_ != INT_MAX)
                --lookUpsLeft_;
            return false;
        }
        return Refuse();
    }
    static bool Refuse() {
        if (!strayPath_.empty()) {
            std::ofstream(strayPath_, std::ios::binary) << strayBytes_;
            strayPath_.clear();
        }
        errno = EIO;
        return true;
    }
    // Where the file system finds the path: exFAT takes a name in any
    // letters for the entry the folder lists.
    static std::string Found(const char* path) {
        const std::string p(path);
        if (kind_ != Kind::CaseBlind)
            return p;
        const std::size_t slash = p.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
        const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
        std::string found;
        if (DIR* h = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(h)) {
                if (name == e->d_name) {
                    found = e->d_name;
                    break;
                }
                if (found.empty() && ::strcasecmp(name.c_str(), e->d_name) == 0)
                    found = e->d_name;
            }
            ::closedir(h);
        }
        return found.empty() ? p : dir + "/" + found;
    }
    static int Stat(const char* path, struct stat* st) {
        return LookUpRefused() ? -1 : ::stat(Found(path).c_str(), st);
    }
    static int Lstat(const char* path, struct stat* st) {
        return LookUpRefused() ? -1 : ::lstat(Found(path).c_str(), st);
    }
    static int NoReplace(const char* from, const char* to) {
        if (kind_ != Kind::NoReplaceRename) {
            errno = EINVAL;
            return -1;
        }
        if (Refused(false))
            return -1;
#ifdef SYS_renameat2
        return static_cast<int>(
            ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */));
#else
        (void)from;
        (void)to;
        errno = ENOSYS;
        return -1;
#endif
    }
    static int Link(const char* from, const char* to) {
        if (kind_ == Kind::NoHardLinks || kind_ == Kind::CaseBlind) {
            errno = kind_ == Kind::CaseBlind ? EPERM : ENOSYS;
            return -1;
        }
        return Refused(false) ? -1 : ::link(from, to);
    }
    static int Rename(const char* from, const char* to) {
        if (Refused(false))
            return -1;
        const std::string was = Found(from), now = Found(to);
        // Another entry found under the new name in other letters is
        // replaced; the name is spelt as given.
        if (now != to && now != was && ::unlink(now.c_str()) != 0)
            return -1;
        return ::rename(was.c_str(), to);
    }
    static int Unlink(const char* path) {
        return Refused(true) ? -1 : ::unlink(Found(path).c_str());
    }

    static inline Kind kind_ = Kind::NoReplaceRename;
    static inline Refuses refuses_ = Refuses::EveryChange;
    static inline int left_ = 0;
    static inline int refusals_ = 0;
    static inline int lookUpsLeft_ = INT_MAX;
    static inline std::string strayPath_;
    static inline std::string strayBytes_;
};

} // namespace results_test
