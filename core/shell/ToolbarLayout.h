// The main window's tool bar as the customisation file "ToolBar.gls" beside
// the executable holds it, and the in-memory layout that carries it.
#pragma once

#include <cstdint>
#include <string>

struct ToolbarEntry {
    int32_t style;      // 0 push, 1 check, 2 drop-down, 3 separator, 4 divider
    int32_t imageIndex; // -1: none
    int32_t command;    // the menu command number (tag)
    char caption[40];   // zero-terminated, at most 39 characters
};
static_assert(sizeof(ToolbarEntry) == 52);

inline constexpr int kToolbarMaxEntries = 99;
inline constexpr int kToolbarStyleSeparator = 3;

struct ToolbarLayout {
    ToolbarEntry entries[kToolbarMaxEntries];
    int32_t count; // 0 to 99
};
static_assert(sizeof(ToolbarLayout) == 99 * 52 + 4);

// "ToolBar.gls" in `exeDir`.
std::string ToolbarFilePath(const std::string& exeDir);

// Mode 0 reads the file in the executable's folder into `*layout` (zeroed
// first); mode 1 writes `*layout` to it (a count of 0 deletes the file).
// False when the file cannot be read or written, or for a bad mode or count.
bool ToolbarLayoutFile(ToolbarLayout* layout, int mode);
// The same on the file in `exeDir`.
bool ToolbarLayoutFileIn(const std::string& exeDir, ToolbarLayout* layout, int mode);

// One line of the file for `entry`: style "%d", image "%2d", command "%4d",
// caption in double quotes (a quote inside it doubled).
std::string ToolbarLine(const ToolbarEntry& entry);
// Parses one line; false when it is skipped (comment, shorter than 10
// characters, style not a number from 0 to 4).
bool ParseToolbarLine(const std::string& line, ToolbarEntry* entry);

// Copies `text` into the caption field, cut to 39 bytes at a character
// boundary and zero-terminated.
void SetToolbarCaption(ToolbarEntry* entry, const std::string& text);
