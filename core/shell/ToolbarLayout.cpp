/*
 * Converts between the fixed-size tool bar layout and the lines of its text file. ParseToolbarLine
 * and ToolbarLine translate one entry in each direction. ToolbarLayoutFileIn either reads the file
 * line by line into the layout or writes the layout back through an atomic save. Every caption
 * passes through SetToolbarCaption, so the fixed 40-byte field always stays zero-terminated.
 */
#include "core/shell/ToolbarLayout.h"

#include "core/store/DBaseTextFiles.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <vector>

namespace {

// Accepts a leading '+' only when something follows it, and requires the whole text to be a
// number. So "+12" gives 12, while "12a", "" and "+" give nullopt.
std::optional<int32_t> ToInt(const std::string& text) {
    std::string_view s = text;
    if (s.size() > 1 && s.front() == '+')
        s.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string ToolbarFilePath(const std::string& exeDir) {
    return exeDir + "ToolBar.gls";
}

void SetToolbarCaption(ToolbarEntry* entry, const std::string& text) {
    // The text is cut to at most 39 bytes without splitting a multi-byte character. The memset
    // leaves every byte after the kept text zero, which includes the terminator.
    const std::string_view kept = Utf8Prefix(text, sizeof(entry->caption) - 1);
    std::memset(entry->caption, 0, sizeof(entry->caption));
    std::memcpy(entry->caption, kept.data(), kept.size());
}

std::string ToolbarLine(const ToolbarEntry& entry) {
    std::string caption(entry.caption, strnlen(entry.caption, sizeof(entry.caption)));
    return fmt::format("{},{:2d},{:4d},{}", entry.style, entry.imageIndex, entry.command,
                       QuotedField(caption));
}

bool ParseToolbarLine(const std::string& line, ToolbarEntry* entry) {
    // The entry is zeroed only after the style has passed. A skipped line therefore leaves
    // `*entry` untouched, so the reader can offer the same slot to the next line. A missing image
    // reads as -1, a missing command as 0 and a missing caption as empty.
    if (line.size() < 10 || line[0] == ';')
        return false;
    std::vector<std::string> items = SplitCommaText(line);
    auto item = [&](std::size_t i) { return i < items.size() ? items[i] : std::string(); };
    std::optional<int32_t> style = ToInt(item(0));
    if (!style || *style < 0 || *style > 4)
        return false;
    std::memset(entry, 0, sizeof(*entry));
    entry->style = *style;
    entry->imageIndex = ToInt(item(1)).value_or(-1);
    entry->command = ToInt(item(2)).value_or(0);
    SetToolbarCaption(entry, item(3));
    return true;
}

bool ToolbarLayoutFileIn(const std::string& exeDir, ToolbarLayout* layout, int mode) {
    if (!layout)
        return false;
    const std::string path = ToolbarFilePath(exeDir);
    if (mode == 0) {
        std::memset(layout, 0, sizeof(*layout));
        std::vector<std::string> lines;
        if (!LoadTextLines(path, lines))
            return false;
        for (const std::string& line : lines) {
            // Only the first 99 accepted lines are kept. Later lines are ignored, and the read
            // still succeeds.
            if (layout->count >= kToolbarMaxEntries)
                break;
            if (ParseToolbarLine(line, &layout->entries[layout->count]))
                ++layout->count;
        }
        return true;
    }
    if (mode == 1) {
        if (layout->count < 0 || layout->count > kToolbarMaxEntries)
            return false;
        // An empty layout removes the file. Removing a file that is already absent sets no error
        // code, so this still returns true.
        if (layout->count == 0) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return !ec;
        }
        std::vector<std::string> lines;
        for (int i = 0; i < layout->count; ++i)
            lines.push_back(ToolbarLine(layout->entries[i]));
        return SaveTextLinesAtomic(path, lines);
    }
    return false;
}

bool ToolbarLayoutFile(ToolbarLayout* layout, int mode) {
    return ToolbarLayoutFileIn(ExeDir(), layout, mode);
}
