// The operation history "OperationHistory.txt" beside the executable and the
// small text helpers that go with it. The store (TDBase) forwards to these;
// they take everything they need as arguments so that they can be used and
// tested without a store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The history never holds more lines than this.
inline constexpr std::size_t kOperationHistoryMaxLines = 500;

// "OperationHistory.txt" in `exeDir` (which ends with a separator).
std::string OperationHistoryPath(const std::string& exeDir);

// Appends one line "date","window","spindle","operation" to the history in
// `exeDir`, keeping at most 500 lines (the oldest go first). The operation
// text is the value of `key` in section "DBase" of "Language.gls" in `exeDir`,
// or the key itself. The file is rewritten through a temporary file and a
// rename, so an interrupted write leaves the old history in place. Never
// throws; a failure only loses this one line. `dateText` empty means "now".
void AppendOperationHistory(const std::string& exeDir, std::string_view caption, int spindle,
                            std::string_view key, std::string_view dateText = {});
// The same with the operation text as given (nothing looked up).
void AppendOperationHistoryText(const std::string& exeDir, std::string_view caption, int spindle,
                                std::string_view operation, std::string_view dateText = {});

// The spindle field of a history line: "--" for 0, else "%02d".
std::string HistorySpindleText(int spindle);

// Fixed-width text fields of controller records.
// From the first zero byte to the end of the field every byte becomes `fill`;
// a field without a zero byte is left unchanged.
void PadFieldAfterTerminator(char* field, char fill, std::size_t length);
// From the last byte backwards each blank becomes a zero byte, up to the
// first byte that is not a blank.
void TrimFieldTrailingBlanks(char* field, std::size_t length);
