// Whole-file text lists as the store's history, memo and tool bar files use
// them: lines ended by CR LF, rewritten through a temporary file in the same
// folder and a rename.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reads a text file as lines (LF or CR LF endings; a last line without an
// ending counts). False when the file cannot be opened or read.
bool LoadTextLines(const std::string& path, std::vector<std::string>& lines);

// Writes `lines`, each ended by CR LF, to a temporary file beside `path`,
// flushes it to disk and renames it over `path`. On any failure the old file
// is left as it was, the temporary file is removed and the answer is false.
bool SaveTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines);
