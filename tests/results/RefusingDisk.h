// A disk played through the file calls' seam that refuses every change from
// some moment on, as a disk that fills up, fails or is pulled does: the
// first `taken` renames (or links) are the system's, every later one answers
// EIO. Played with the no-replace rename of the system (tmpfs, ext4), or
// without it and without hard links (FUSE mounts of exFAT), where the
// answers that say "this file system has none" are no change and count for
// nothing.
#pragma once

#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace results_test {

class RefusingDisk {
public:
    enum class Kind { NoReplaceRename, NoHardLinks };

    RefusingDisk(Kind kind, int taken) {
        kind_ = kind;
        left_ = taken;
        SetSaveFileCalls(Link, Rename, nullptr, NoReplace);
    }
    ~RefusingDisk() { SetSaveFileCalls(nullptr, nullptr); }
    RefusingDisk(const RefusingDisk&) = delete;
    RefusingDisk& operator=(const RefusingDisk&) = delete;

    static const char* Name(Kind kind) {
        return kind == Kind::NoHardLinks ? "no hard links" : "no-replace rename";
    }

private:
    // Whether this change is refused; a refusal sets errno as a failing disk.
    static bool Refused() {
        if (left_ > 0) {
            --left_;
            return false;
        }
        errno = EIO;
        return true;
    }
    static int NoReplace(const char* from, const char* to) {
        if (kind_ == Kind::NoHardLinks) {
            errno = EINVAL;
            return -1;
        }
        if (Refused())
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
        if (kind_ == Kind::NoHardLinks) {
            errno = ENOSYS;
            return -1;
        }
        return Refused() ? -1 : ::link(from, to);
    }
    static int Rename(const char* from, const char* to) {
        return Refused() ? -1 : ::rename(from, to);
    }

    static inline Kind kind_ = Kind::NoReplaceRename;
    static inline int left_ = 0;
};

} // namespace results_test
