// Files and folders. Paths use '/'; NormalizePath turns the backslash paths
// of settings and list files ("Icons\", "Help\help.html") into ours.
#pragma once

#include "platform/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct stat;

struct FileEntry {
    std::string name; // name only, no folder
    std::uint64_t size = 0;
    TDateTime mtime = 0; // last write, local time
    bool isDir = false;
};

bool FileExists(const std::string& path); // a file that is not a folder
bool DirectoryExists(const std::string& path);
// Creates the folder and every missing parent; true when it exists after.
bool ForceDirectories(const std::string& path);
// Never replaces an existing `to`: false, with nothing changed, when `to`
// exists or on any failure. Where the file system has neither a rename that
// refuses to replace nor hard links (FUSE mounts, many shares), `to` is
// checked to be free right before a plain rename. A new spelling of the
// file's own name (a.ggi to A.ggi) is a rename too, also where the file
// system finds the file under both.
bool RenameFileNoReplace(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
// Whether anything is found under the name: a file, a folder, a link (also
// one that leads nowhere); where the file system ignores case, under any
// spelling. A name that cannot be looked up counts as taken.
bool NameTaken(const std::string& path);
// Whether the look-up finds anything under the name, as NameTaken, but a
// name that cannot be looked up counts as holding nothing: for what is told
// as being there.
bool NameFound(const std::string& path);
// Whether the folder lists an entry of exactly this name (letter case told
// apart, also where the file system ignores it); false when the folder
// cannot be read.
bool NameListed(const std::string& path);
// Whether both names hold the one same file (two names of it where the file
// system has hard links). False where either holds no file.
bool SameFile(const std::string& a, const std::string& b);
// Entries of `dir` whose names match `mask` ('*' any run, '?' one character,
// case-insensitive), sorted by name; "." and ".." are never listed. The mask
// matches the whole name, so "*.ggi" does not match "a.ggi_" and "*.ggi_"
// does not match "a.ggi". An unreadable folder gives an empty list.
std::vector<FileEntry> FindFiles(const std::string& dir, std::string_view mask);
bool MatchesMask(std::string_view name, std::string_view mask);
// Size in bytes; -1 when the file cannot be read.
std::int64_t FileSize(const std::string& path);
bool FileAge(const std::string& path, TDateTime& mtime);

// Whole file into `out`; false (and `out` empty) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out);
bool ReadFileText(const std::string& path, std::string& out); // raw bytes
// Exactly `size` bytes at `offset`; false when the file is shorter.
bool ReadFileAt(const std::string& path, std::uint64_t offset, void* buf, std::size_t size);
// Creates or truncates the file and writes exactly `size` bytes; false on any
// failed or short write.
bool WriteFileBytes(const std::string& path, const void* data, std::size_t size);
bool WriteFileBytes(const std::string& path, std::string_view data);
// Appends exactly `size` bytes (creating the file); false on any failed or
// short write. A short write is cut back off the file, so a failed append
// leaves the file as it was whenever the system lets us.
bool AppendBytes(const std::string& path, const void* data, std::size_t size);
bool AppendBytes(const std::string& path, std::string_view data);
// Whole-file rewrite: a temporary file in the same folder, flushed to disk,
// then renamed over `path`. On failure the original is untouched. A file
// without any write permission (read-only) is not replaced: false. When
// `path` is a symbolic link (or a chain of them), the file it points to is
// rewritten beside itself and the link stays; a link that points to no file
// creates the file it names. Links that go round in a circle: false.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size);
bool WriteFileAtomic(const std::string& path, std::string_view data);
// Several whole-file rewrites that belong together (a file and its
// companion): every temporary file is written first, then each is put in
// place of its file (symbolic links as WriteFileAtomic takes them). False,
// with every file as it was, when any one cannot be written or replaced.
// Each file's name holds its old file or its new one at every moment, also
// when the program ends or the power goes in the middle. Until all are in
// place each old file is kept under a second name: a hard link; or where the
// file system refuses those (FAT, exFAT, FUSE mounts, many network shares),
// the temporary name the old file goes to as it changes places with the new
// one in one step, or where that cannot be done either, a copy of its bytes.
// Those go only once every name is known to hold its new file.
struct FileText {
    std::string path;
    std::string_view data;
};
bool WriteFilesAtomic(const std::vector<FileText>& files);
// The old files that the last WriteFilesAtomic, when it failed and its set
// held `path`, could not put back: each stays whole under the name answered
// here (".<name>.XXXXXX.old"), beside the file it belongs to, which then
// holds the new data. Empty when every old file went back, or the last such
// save was of other files.
std::vector<std::string> FilesLeftAside(const std::string& path);

// The link, rename and exchange calls of the whole-file saves above and the
// link, rename, no-replace rename and unlink of RenameFileNoReplace, for
// tests that play a file system refusing them: each answers 0, or -1 with
// errno set, as the system calls do (the exchange is renameat2 with
// RENAME_EXCHANGE, the no-replace rename renameat2 with RENAME_NOREPLACE).
// Null puts the system's call back; but while a rename is played and no
// exchange or no-replace rename is given, the file system played has none
// (EINVAL), so that every move goes through the rename played.
using FileLinkCall = int (*)(const char* from, const char* to);
using FileNameCall = int (*)(const char* path);
void SetSaveFileCalls(FileLinkCall link, FileLinkCall rename, FileLinkCall exchange = nullptr,
                      FileLinkCall noReplace = nullptr, FileNameCall unlink = nullptr);
// The look-ups of FileExists (stat) and of RenameFileNoReplace and the name
// checks above (lstat), for tests that play a file system that finds a name
// under any spelling (FAT, exFAT): each answers as the system call does. Null
// puts the system's call back.
using FileLookupCall = int (*)(const char* path, struct stat* st);
void SetFileLookupCalls(FileLookupCall stat, FileLookupCall lstat);
// Called by WriteFilesAtomic after each of its steps that changes the folder,
// with the step's name and the file it is for (where its link points): when
// it answers true the save ends right there, as a crash or a power cut would
// end it, and answers false with every file as that step left it. Null: no
// hook.
using FileSaveStepHook = bool (*)(const char* step, const char* file);
void SetSaveStepHook(FileSaveStepHook hook);

// Appends to files that must be taken back together when a later one fails:
// notes each file's size (or that it is missing) when created; Restore cuts
// each file back to its size and removes those that were missing.
class TAppendUndo {
public:
    explicit TAppendUndo(std::vector<std::string> paths);
    void Restore() const;

private:
    std::vector<std::string> paths_;
    std::vector<std::int64_t> sizes_; // -1: the file was missing
};

// Record files through handles, as the collected-data files use them: a
// handle is a non-negative number, -1 when the open failed. Files are opened
// for shared reading and writing and nothing is buffered.
enum class FileMode { Read, ReadWriteCreate };
int FileOpen(const std::string& path, FileMode mode);
// False when the close reports an error (or the handle is not open).
bool FileClose(int handle);
// Moves to offset from the start (origin 0), the position (1) or the end (2);
// the new position, -1 on failure (before the start, a bad handle).
std::int64_t FileSeek(int handle, std::int64_t offset, int origin);
// Reads until `size` bytes are in or the file ends: the count read, -1 on an
// error.
std::int64_t FileRead(int handle, void* buffer, std::size_t size);
// Writes all `size` bytes at the position; false on a failed or short write.
bool FileWrite(int handle, const void* data, std::size_t size);
bool FileTruncate(int handle, std::int64_t size);
// Size in bytes of the open file; -1 when it cannot be read.
std::int64_t FileHandleSize(int handle);

// A handle that is closed on every way out; Close reports the outcome.
class TFileHandle {
public:
    TFileHandle(const std::string& path, FileMode mode) : handle_(FileOpen(path, mode)) {}
    ~TFileHandle() {
        if (handle_ >= 0)
            FileClose(handle_);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }
    bool Close() {
        const int h = handle_;
        handle_ = -1;
        return h >= 0 && FileClose(h);
    }

private:
    int handle_ = -1;
};

// Backslashes become '/'.
std::string NormalizePath(std::string_view path);
// The path of the file in `dir` whose name equals `name` without regard to
// case (the exact name first); empty when there is none. `name` may hold
// folders ("Help\help.html"); each part is looked up the same way.
std::string FindFileNoCase(const std::string& dir, std::string_view name);
// Up to and including the last separator ('/' or '\').
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
// From the last '.' of the name on (".ggi"); empty when the name has none.
std::string ExtractFileExt(std::string_view path);
// `ext` includes its dot: ChangeFileExt("a/b.ggi", ".ggd") is "a/b.ggd".
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Adds '/' unless the path ends in a separator or is empty.
std::string IncludeTrailingPathDelimiter(std::string_view path);
