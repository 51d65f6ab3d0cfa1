// An INI file object in the manner of the form library's: every call goes to
// the file on disk through the profile functions (Profile.h), so several
// objects on one file never overwrite each other's keys with stale copies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // A missing key, an empty value or a value that is not a whole number
    // ("12abc") gives `def`; decimal, or hexadecimal after "$" or "0x".
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // An integer: 0 is false, anything else true; not a number gives `def`.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

    // False when the file cannot be written (see WritePrivateProfileString).
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteBool(std::string_view section, std::string_view key, bool value); // "1" / "0"
    bool WriteFloat(std::string_view section, std::string_view key, double value);

    // Keys of a section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    // "key=value" lines of a section, in file order.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    bool EraseSection(std::string_view section);
    bool DeleteKey(std::string_view section, std::string_view key);

private:
    std::string fileName_;
};
