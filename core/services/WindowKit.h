// What the feature windows (tables, tools, settings, maintenance) share: the
// spindle and table lists, the folders and file dialogs of their record
// files, reading a raw record file, the keypad range of a field, the transfer
// question and outcome boxes, the history line of a transmit, sending to a
// chosen set of spindles and the heading of a print-out.
#pragma once

#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/FormKit.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class TComboBox;
class TForm;
class TListView;
class TOpenDialog;
class TPrint;
class TSaveDialog;

namespace kit {

constexpr int kAskClear = 1;
constexpr int kAskTransmit = 2;
constexpr int kCommError = 6;
constexpr int kDone = 8;
constexpr int kFileError = 9;
constexpr int kInputError = 12;
constexpr int kCancelled = 14;
constexpr int kNoSpindle = 25;
constexpr int kSomeFailed = 83;
constexpr int kNoDifference = 92;

// The window Tag of a view on a backup image.
constexpr int kBackupViewTag = 1000;
constexpr const char* kBackupViewSuffix = " (Backup view)";

// The open window of a kind goes through its own close (pending messages
// run, so it is gone before its successor comes); false, with the window
// shown, when it stays open.
template <class T> bool CloseForReplace(FormRef<T>& window) {
    if (!window)
        return true;
    window->Close();
    Application->ProcessMessages();
    if (!window)
        return true;
    window->Show();
    return false;
}

// Adds "01" .. "32"; with `carryNumbers` each item carries its number.
void AddNumberItems(TComboBox* box, bool carryNumbers);

// A column of a report list in a form description.
struct ListColumn {
    const char* caption;
    int width;
    TAlignment alignment;
};
// Appends the columns to the list, left to right.
void AddListColumns(TListView* list, std::initializer_list<ListColumn> columns);

// A list index kept in "Forms.gin" (section, key): `fallback` when the key
// is missing or its value lies outside 0..count-1.
int ReadListIndex(const std::string& section, const char* key, int count, int fallback);

// A timer interval kept in "Forms.gin" (section, key), in milliseconds:
// `def` when the key is missing or its value is below 50 ms, which would
// leave a window no time between its polls.
int ReadTimerInterval(const std::string& section, const char* key, int def);

// The folder `name` beside the executable, with a trailing '/', created with
// its parents when missing.
std::string RecordFolder(const char* name);

// Open and save dialogs of one record file kind: default extension, initial
// folder and filter; the open dialog wants an existing file, the save dialog
// asks before replacing one.
void PrepareFileDialogs(TOpenDialog* open, TSaveDialog* save, const std::string& folder,
                        const char* extension, const std::string& filter);

// Exactly `size` bytes from the start of the file (bytes beyond are
// ignored); false when the file is shorter or cannot be read, and then
// `record` is untouched.
bool ReadRecordFile(const std::string& path, void* record, std::size_t size);

// A keypad range with `decimals` decimal places.
ValueRange KeypadRange(double min, double max, int decimals, const char* caption, const char* unit);
// A keypad range with two decimal places.
ValueRange TwoDecimalRange(double min, double max, const char* caption, const char* unit);

// A display format of the settings ("%1.2f" when it is no value format).
std::string FormatValue(const std::string& format, double value);

// Question 2; true on Yes.
bool AskTransmit();
// Question 1 (before records on the controller are cleared); true on Yes.
bool AskClear();
// Information 8 or warning 6.
void ShowOutcome(bool ok);
void ShowWarning(int message);
// Warning 9 (the file could not be read or written), naming the file.
void ShowFileWarning(const std::string& file);
void ShowInfo(int message);
// The operation-history line of a transmit from `window` to `spindle`.
void LogTransmit(const TForm* window, int spindle);
// The operation-history line of a clear of `spindle`'s records from `window`.
void LogClear(const TForm* window, int spindle);
// The operation-history line of a write that `window` registers in a
// device of `spindle` (a tool's memory chip).
void LogRegist(const TForm* window, int spindle);

// Runs `send` for every spindle whose flag is set (flags[0] is spindle 1)
// inside the wait dialog of `window`: pending messages run after each one,
// Cancel ends the run before the next. With `warnCancelled` a Cancel shows
// warning 14 before the dialog closes. Warning 83 at the end when any send
// answered false. Nothing runs while another transfer holds the wait dialog.
void SendToChosenSpindles(TForm* window, const std::uint32_t flags[32],
                          const std::function<bool(int spindle)>& send, bool warnCancelled = false);

// The caption in large type, then the printing date, as every table
// print-out begins.
void PrintHeading(TPrint& print, const std::string& caption);
// Ends a row of columns: the next line, on a new page when the row filled
// this one; true when a new page was started.
bool EndPrintRow(TPrint& print);

} // namespace kit
