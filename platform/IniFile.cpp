/*
 * Gives an object interface over one settings file whose name is fixed at construction. Each read
 * and write is handed straight to the profile functions, which load the file anew on every call,
 * so no content is cached here. The typed reads go through ReadString with an empty default, and
 * then a conversion applies the caller's default. Writes turn the value into text first and report
 * the profile write's result.
 */
#include "platform/IniFile.h"

#include "platform/Convert.h"
#include "platform/Profile.h"

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    // An empty default makes a missing key and a present but empty value alike, since both fail
    // the conversion and yield `def`.
    return StrToIntDef(ReadString(section, key, ""), def);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    return GetPrivateProfileString(section, key, def, fileName_);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // The default goes in as 1 or 0, so any nonzero number read, "2" for example, gives true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    return StrToFloatDef(ReadString(section, key, ""), def);
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, IntToStr(value));
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return WritePrivateProfileString(section, key, value, fileName_);
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    return WriteString(section, key, FloatToStr(value));
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    return GetPrivateProfileKeys(section, fileName_);
}

std::vector<std::string> TIniFile::ReadSections() const {
    return GetPrivateProfileSectionNames(fileName_);
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> out;
    // The profile keeps only the first of keys that differ only in case, so each key appears once
    // here. Key and value are already trimmed, so "a = b" comes out as "a=b".
    for (const auto& e : GetPrivateProfileSection(section, fileName_))
        out.push_back(e.key + "=" + e.value);
    return out;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return ProfileSectionExists(section, fileName_);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return ProfileKeyExists(section, key, fileName_);
}

bool TIniFile::EraseSection(std::string_view section) {
    return DeletePrivateProfileSection(section, fileName_);
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    return DeletePrivateProfileKey(section, key, fileName_);
}
