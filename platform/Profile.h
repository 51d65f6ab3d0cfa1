// Profile (INI) files with the semantics of the Windows profile calls:
// case-insensitive section and key names, the first of two equal keys wins,
// a write keeps every other line of the file, and nothing is cached: each
// call reads (and each write rewrites) the file on disk.
//
// File syntax: a section starts at a line "[name]" (blanks around the line
// and the name are ignored); an entry is "key=value" with blanks around key
// and value ignored; lines starting with ';' and lines without '=' are kept
// but are no entries. Files are read as UTF-8 (Windows-1252 when not valid
// UTF-8, see Encoding.h) and rewritten as UTF-8 with the file's own line
// ends (CR LF for a new file). A rewrite goes through a temporary file that
// is renamed over the original, so a failed write never leaves half a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A missing key or a value that does not start with a number gives `def`;
// leading digits count ("12abc" reads 12), as the Windows call does. A
// number outside the 32-bit range gives `def`.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& file);
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& file);
// Creates the file, the section or the key when missing. Returns false when
// the file cannot be written, and refuses (false, file unchanged) an empty
// section name or one holding ']' or a line break, an empty key, a key holding '=' or a
// line break or starting with '[' or ';', and a value holding a line break:
// each would change what the file says elsewhere.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& file);

struct ProfileWrite {
    std::string section;
    std::string key;
    std::string value;
};
// The writes of WritePrivateProfileString, in order, in one rewrite of the
// file: all of them or none. False (file unchanged) when any one would be
// refused or the file cannot be written.
bool WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, const std::string& file);
// The text (UTF-8, the file's own line ends) that WritePrivateProfileStrings
// would write, for a caller that writes the file itself; false when it would
// refuse the writes.
bool PrivateProfileTextWith(const std::vector<ProfileWrite>& writes, const std::string& file,
                            std::string& text);

struct ProfileEntry {
    std::string key;
    std::string value;
};

// Section names in file order (the first spelling of each).
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);
// Keys of the section in file order, each once (the first spelling).
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, const std::string& file);
// The entries of the section in file order; of two equal keys the first.
std::vector<ProfileEntry> GetPrivateProfileSection(std::string_view section,
                                                   const std::string& file);
bool ProfileSectionExists(std::string_view section, const std::string& file);

struct ProfileSection {
    std::string name;
    std::vector<ProfileEntry> entries;
};
// The whole file in one read: the sections in file order as the calls above
// see them (the first of two equal section names, the first of two equal
// keys, each in its first spelling). False when the file cannot be read.
bool ReadPrivateProfileFile(const std::string& file, std::vector<ProfileSection>& out);
bool ProfileKeyExists(std::string_view section, std::string_view key, const std::string& file);
// Remove every line of the key in the section / the whole section. True when
// the file holds no such key or section afterwards.
bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                             const std::string& file);
bool DeletePrivateProfileSection(std::string_view section, const std::string& file);
