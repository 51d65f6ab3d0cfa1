// A file system played through the file calls' seam that has neither a
// rename refusing to replace nor hard links, as FUSE mounts of exFAT or NTFS
// and shares without their link extension: the no-replace rename answers
// EINVAL, link() the refusal given; plain renames are the system's, except
// those to a name listed as refused, which fail as a failing disk fails them.
#pragma once

#include "platform/Files.h"

#include <cerrno>
#include <set>
#include <stdio.h>
#include <string>
#include <utility>

namespace results_test {

class NoHardLinks {
public:
    explicit NoHardLinks(int linkRefusal, std::set<std::string> refusedRenames = {}) {
        linkRefusal_ = linkRefusal;
        refusedRenames_ = std::move(refusedRenames);
        SetSaveFileCalls(Link, Rename, nullptr, NoReplace);
    }
    ~NoHardLinks() {
        SetSaveFileCalls(nullptr, nullptr);
        refusedRenames_.clear();
    }
    NoHardLinks(const NoHardLinks&) = delete;
    NoHardLinks& operator=(const NoHardLinks&) = delete;

private:
    static int NoReplace(const char*, const char*) {
        errno = EINVAL;
        return -1;
    }
    static int Link(const char*, const char*) {
        errno = linkRefusal_;
        return -1;
    }
    static int Rename(const char* from, const char* to) {
        if (refusedRenames_.count(to) != 0) {
            errno = EIO;
            return -1;
        }
        return ::rename(from, to);
    }

    static inline int linkRefusal_ = ENOSYS;
    static inline std::set<std::string> refusedRenames_;
};

} // namespace results_test
