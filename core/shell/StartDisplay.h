// The start display switches: which monitors open, and whether collection
// starts, when the program starts. Kept in "Forms.gin", section
// "StartDisplay", as "1" and "0".
#pragma once

#include <string>

struct StartDisplayFlags {
    bool collect = false;
    bool numerical = false;
    bool wave = false;
    bool multiWave = false; // only kept
};

// Missing keys read as false.
StartDisplayFlags LoadStartDisplay(const std::string& formsFile);
// Writes all four keys; false when the file cannot be written.
bool SaveStartDisplay(const std::string& formsFile, const StartDisplayFlags& flags);
