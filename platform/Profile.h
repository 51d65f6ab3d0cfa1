// Profile (INI) files with the semantics of the Windows profile calls:
// case-insensitive section and key names, the first of two equal keys wins,
// a write keeps every other line of the file, and nothing is cached: each
// call reads (and each write rewrites) the file on disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A missing key or a value that does not start with a number gives `def`;
// leading digits count ("12abc" reads 12), as the Windows call does.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& file);
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& file);
// Creates the file, the section or the key when missing. Returns false when
// the file cannot be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& file);
