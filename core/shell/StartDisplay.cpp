/*
 * Reads and writes the four start display switches as integer keys of the "StartDisplay" section
 * in the given file. Loading turns any nonzero value into true; saving writes "1" or "0" for each
 * key.
 */
#include "core/shell/StartDisplay.h"

#include "platform/Profile.h"

namespace {

constexpr const char* kStartDisplaySection = "StartDisplay";

bool ReadFlag(const char* key, const std::string& file) {
    return GetPrivateProfileInt(kStartDisplaySection, key, 0, file) != 0;
}

bool WriteFlag(const char* key, bool value, const std::string& file) {
    return WritePrivateProfileString(kStartDisplaySection, key, value ? "1" : "0", file);
}

} // namespace

StartDisplayFlags LoadStartDisplay(const std::string& formsFile) {
    StartDisplayFlags flags;
    flags.collect = ReadFlag("Collect", formsFile);
    flags.numerical = ReadFlag("Numerical", formsFile);
    flags.wave = ReadFlag("Wave", formsFile);
    flags.multiWave = ReadFlag("MultiWave", formsFile);
    return flags;
}

bool SaveStartDisplay(const std::string& formsFile, const StartDisplayFlags& flags) {
    bool ok = WriteFlag("Collect", flags.collect, formsFile);
    // Every write is tried even after an earlier one failed, because the call comes before `&&
    // ok`. The result is false if any one of the four writes failed.
    ok = WriteFlag("Numerical", flags.numerical, formsFile) && ok;
    ok = WriteFlag("Wave", flags.wave, formsFile) && ok;
    ok = WriteFlag("MultiWave", flags.multiWave, formsFile) && ok;
    return ok;
}
