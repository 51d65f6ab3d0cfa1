// A profile (INI) file read once and looked up in memory: for the code that
// asks one file many questions in a row. Lookups follow the profile calls
// (Profile.h): section and key names without regard to case, the first of
// two equal names wins, and every section and key keeps its file order.
#pragma once

#include "platform/Profile.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TProfileTable {
public:
    TProfileTable() = default;
    // A file that cannot be read gives an empty table.
    explicit TProfileTable(const std::string& file);

    bool Loaded() const { return loaded_; }
    const std::vector<ProfileSection>& Sections() const { return sections_; }
    // Null when the file has no such section.
    const ProfileSection* FindSection(std::string_view section) const;
    bool SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }
    // The value of the key; nothing when the section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // As TIniFile: a value that is not a whole number gives `def`.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

private:
    bool loaded_ = false;
    std::vector<ProfileSection> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    std::vector<std::unordered_map<std::string, std::size_t>> keyIndex_;
};
