// Files and folders. Paths use '/'; NormalizePath turns the backslash paths
// of settings and list files ("Icons\", "Help\help.html") into ours.
#pragma once

#include "platform/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// Never replaces an existing `to`: false when `to` exists or on any failure.
bool RenameFileNoReplace(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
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
// without any write permission (read-only) is not replaced: false.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size);
bool WriteFileAtomic(const std::string& path, std::string_view data);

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
