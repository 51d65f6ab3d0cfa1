/*
 * Reads a profile file once and builds lowercase hash indexes over its sections and keys, so each
 * later lookup is two map finds instead of a file read. Lookups trim and lowercase the asked name
 * the same way the index keys were lowercased. Because emplace keeps the first entry for a key
 * already present, a repeated name points at its first occurrence, as the profile calls read it.
 */
#include "platform/ProfileTable.h"

#include "platform/Convert.h"

TProfileTable::TProfileTable(const std::string& file) {
    loaded_ = ReadPrivateProfileFile(file, sections_);
    // keyIndex_ holds one key map per section, matched to sections_ by position, so sections_[s]
    // and keyIndex_[s] describe the same section.
    keyIndex_.resize(sections_.size());
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        sectionIndex_.emplace(LowerCase(sections_[s].name), s);
        const auto& entries = sections_[s].entries;
        for (std::size_t k = 0; k < entries.size(); ++k)
            keyIndex_[s].emplace(LowerCase(entries[k].key), k);
    }
}

const ProfileSection* TProfileTable::FindSection(std::string_view section) const {
    // The asked name is trimmed as well as lowercased, so " Main " finds a section stored as
    // "main".
    auto it = sectionIndex_.find(LowerCase(Trim(section)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string> TProfileTable::Value(std::string_view section,
                                                std::string_view key) const {
    auto s = sectionIndex_.find(LowerCase(Trim(section)));
    if (s == sectionIndex_.end())
        return std::nullopt;
    const auto& keys = keyIndex_[s->second];
    auto k = keys.find(LowerCase(Trim(key)));
    if (k == keys.end())
        return std::nullopt;
    return sections_[s->second].entries[k->second].value;
}

std::string TProfileTable::ReadString(std::string_view section, std::string_view key,
                                      std::string_view def) const {
    auto v = Value(section, key);
    return v ? *v : std::string(def);
}

int TProfileTable::ReadInteger(std::string_view section, std::string_view key, int def) const {
    // A missing key reaches StrToIntDef as an empty text, so `def` comes back through the same
    // path as a value that is not a number.
    return StrToIntDef(ReadString(section, key, ""), def);
}

double TProfileTable::ReadFloat(std::string_view section, std::string_view key, double def) const {
    return StrToFloatDef(ReadString(section, key, ""), def);
}
