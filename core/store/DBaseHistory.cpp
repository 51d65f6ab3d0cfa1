/*
 * Keeps the operation history beside the executable as a list of at most 500 quoted comma lines,
 * and holds two helpers for fixed-width character fields. AppendOperationHistory looks up the
 * operation text in the language file and hands it to AppendOperationHistoryText. That function
 * reads the whole file, drops the oldest lines, appends one line and rewrites the file through
 * SaveTextLinesAtomic. Both functions catch every std::exception, so a logging call does not throw
 * into its caller. The TDBase members pass on the store's executable folder, and for the field
 * helpers they ignore lengths of zero or less.
 */
#include "core/store/DBaseHistory.h"

#include "core/store/DBase.h"
#include "core/store/DBaseTextFiles.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"

#include <exception>
#include <fmt/format.h>

namespace {

std::string NowText() {
    return FormatDateTime("ddddd hh:nn:ss", Now());
}

} // namespace

std::string OperationHistoryPath(const std::string& exeDir) {
    return exeDir + "OperationHistory.txt";
}

std::string HistorySpindleText(int spindle) {
    if (spindle == 0)
        return "--";
    // Spindle 7 gives "07", while 123 gives "123", because {:02d} only pads and never cuts.
    return fmt::format("{:02d}", spindle);
}

void AppendOperationHistory(const std::string& exeDir, std::string_view caption, int spindle,
                            std::string_view key, std::string_view dateText) {
    try {
        std::string operation = GetPrivateProfileString("DBase", key, "", exeDir + "Language.gls");
        // A missing key also yields the empty default, so both cases fall back to the raw key and
        // the line still names the operation.
        if (operation.empty())
            operation.assign(key);
        AppendOperationHistoryText(exeDir, caption, spindle, operation, dateText);
    } catch (const std::exception&) {
        // The controller has already taken the write; the history only misses
        // this line.
    }
}

void AppendOperationHistoryText(const std::string& exeDir, std::string_view caption, int spindle,
                                std::string_view operation, std::string_view dateText) {
    try {
        const std::string path = OperationHistoryPath(exeDir);
        std::vector<std::string> lines;
        // A missing or unreadable file starts a fresh history instead of failing the append. With
        // 500 old lines the trim below drops 500 - 500 + 1 = 1 line, the oldest, so the file holds
        // 500 lines again after the push.
        if (!LoadTextLines(path, lines))
            lines.clear();
        // Keep room for the new line: at most 499 old lines stay.
        if (lines.size() >= kOperationHistoryMaxLines)
            lines.erase(lines.begin(),
                        lines.begin() + static_cast<std::ptrdiff_t>(lines.size() -
                                                                    kOperationHistoryMaxLines + 1));

        // A caller can pass its own text to stamp the line with another time; empty means the
        // current time in the "ddddd hh:nn:ss" pattern.
        std::string date = dateText.empty() ? NowText() : std::string(dateText);
        lines.push_back(QuotedField(date) + "," + QuotedField(caption) + "," +
                        QuotedField(HistorySpindleText(spindle)) + "," + QuotedField(operation));
        SaveTextLinesAtomic(path, lines);
    } catch (const std::exception&) {
        // The history only misses this line.
    }
}

void PadFieldAfterTerminator(char* field, char fill, std::size_t length) {
    if (!field)
        return;
    // Only the first `length` bytes are looked at, so the field need not hold a terminator. For
    // example "AB\0x" with fill ' ' and length 4 becomes "AB  ".
    for (std::size_t i = 0; i < length; ++i) {
        if (field[i] == '\0') {
            for (std::size_t j = i; j < length; ++j)
                field[j] = fill;
            return;
        }
    }
}

void TrimFieldTrailingBlanks(char* field, std::size_t length) {
    if (!field)
        return;
    // "AB  " of length 4 becomes "AB" followed by two zero bytes. An all-blank field becomes all
    // zero bytes.
    for (std::size_t i = length; i > 0; --i) {
        if (field[i - 1] != ' ')
            return;
        field[i - 1] = '\0';
    }
}

// ---- The store's forwarding members ----

void TDBase::LogOperation(const std::string& caption, int spindle, const std::string& key) {
    AppendOperationHistory(ExeDir(), caption, spindle, key);
}

void TDBase::LogOperationText(const std::string& caption, int spindle, const std::string& text) {
    AppendOperationHistoryText(ExeDir(), caption, spindle, text);
}

void TDBase::PadAfterTerminator(char* field, char fill, int length) {
    // The cast would turn a negative length into a huge size_t, so zero and negative lengths do
    // nothing.
    if (length > 0)
        PadFieldAfterTerminator(field, fill, static_cast<std::size_t>(length));
}

void TDBase::TrimTrailingBlanks(char* field, int length) {
    if (length > 0)
        TrimFieldTrailingBlanks(field, static_cast<std::size_t>(length));
}
