// What the feature windows (tables, tools, settings, maintenance) share: the
// spindle and table lists, the folders and file dialogs of their record
// files, reading a raw record file, the keypad range of a field, numbers of
// fields as controller words, the transfer question and outcome boxes, the
// history line of a transmit, sending to a chosen set of spindles, the
// heading of a print-out, the first idle moment of a dialog and the controls
// that the calibration dialogs' form descriptions share.
#pragma once

#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/FormKit.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TBitBtn;
class TComboBox;
class TControl;
class TComponent;
class TEdit;
class TForm;
class TLabel;
class TListView;
class TObject;
class TOpenDialog;
class TPanel;
class TPrint;
class TSaveDialog;
class TSpeedButton;
class TTimer;
class TWinControl;

namespace kit {

constexpr int kAskClear = 1;
constexpr int kAskTransmit = 2;
constexpr int kCommError = 6;
constexpr int kDone = 8;
constexpr int kFileError = 9;
constexpr int kInputError = 12;
constexpr int kOutOfRange = 13;
constexpr int kCancelled = 14;
constexpr int kNoSpindle = 25;
constexpr int kSomeFailed = 83;
constexpr int kNoDifference = 92;
constexpr int kTransferRunning = 125;

// The window Tag of a view on a backup image.
constexpr int kBackupViewTag = 1000;
constexpr const char* kBackupViewSuffix = " (Backup view)";

// The open window of a kind goes through its own close (pending messages
// run, so it is gone before its successor comes); false, with the window
// shown, when it stays open. False too, with nothing shown, once the system
// has asked the program to end, before the close or while it ran: no
// successor comes and nothing is exchanged for it.
template <class T> bool CloseForReplace(FormRef<T>& window) {
    if (Application->EndRequested())
        return false;
    if (!window)
        return true;
    window->Close();
    Application->ProcessMessages();
    if (Application->EndRequested())
        return false;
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

// The column widths of a report list kept in a window's section of
// "Forms.gin", one key a column: `keyPrefix` and the column index (from 0).
class ColumnWidths {
public:
    // Takes the list's present widths (those of its form description) as
    // the widths a column falls back to.
    void Remember(TListView* list);
    // A missing width, or one outside 0..10000, gives the remembered width.
    void Load(const std::string& section, const std::string& keyPrefix) const;
    void Save(const std::string& section, const std::string& keyPrefix) const;

private:
    TListView* list_ = nullptr;
    std::vector<int> design_;
};

// A list index kept in "Forms.gin" (section, key): `fallback` when the key
// is missing or its value lies outside 0..count-1.
int ReadListIndex(const std::string& section, const char* key, int count, int fallback);

// The chosen item of `list` kept in "Forms.gin" under (section, key):
// restored through ReadListIndex, saved only while an item is chosen.
void RestoreListIndex(TComboBox* list, const std::string& section, const char* key,
                      int fallback = 0);
void SaveListIndex(const TComboBox* list, const std::string& section, const char* key);
// A window's place and the index of its spindle list ("SpindleIndex") in
// its section of "Forms.gin": mode 0 restores them, 1 saves them.
void KeepPlaceAndSpindle(TForm* form, const std::string& section, TComboBox* list, int mode);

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

// A field of a window's keypad table: the edit's Tag, its range and decimal
// places; the keypad's caption is the label's text when it opens, its unit
// empty.
struct KeypadField {
    int tag;
    double min, max;
    int decimals;
    const TControl* label;
};
// Opens the keypad of `edit`'s field in `fields` with the edit's text; a
// non-empty result replaces the text. Nothing for a Tag outside the table.
void RunKeypadField(TForm* window, TEdit* edit, std::initializer_list<KeypadField> fields);

// trunc(value x scale), moved 0.0001 away from zero first, as the controller
// takes a scaled value; none when that is no number or lies outside lo .. hi.
std::optional<std::int64_t> ScaledInteger(double value, double scale, std::int64_t lo,
                                          std::int64_t hi);
// The same of a field's text; none when the text is no number.
std::optional<std::int64_t> ScaledText(const std::string& text, double scale, std::int64_t lo,
                                       std::int64_t hi);
// A field edited as a whole number that goes into one unsigned word: 0 when
// it is no number or does not fit.
std::uint16_t WordOrZero(const std::string& text);

// What a Transmit, Regist, Save or Check takes from a field it shows: the
// number the text shows (ShownNumber: a unit or words that a display format
// adds after it are ignored). A field that shows none, junk or empty because
// nothing was received or opened, refuses the whole operation: these answer
// none after warning 12 naming the field, before anything is sent or written,
// so that nothing goes out as 0.
std::optional<double> FieldNumber(const std::string& text, const std::string& field);
// A value cell of a grid typed by hand: an empty cell stands for 0, as a
// table that was never filled is sent; any other cell as FieldNumber.
std::optional<double> CellNumber(const std::string& text, const std::string& cell);
// The field's number as ScaledInteger takes it into an item that holds lo
// .. hi: none after warning 12 (no number) or 13 (a number the item cannot
// hold) naming the field.
std::optional<std::int64_t> FieldScaled(const std::string& text, double scale, std::int64_t lo,
                                        std::int64_t hi, const std::string& field);
// A label's caption as the name of its field in a warning: without the colon
// and blanks it ends with ("Upper stroke:" names "Upper stroke").
std::string FieldName(const std::string& caption);

// A keypad field is a read-only edit whose Tag picks its range in `ranges`:
// a click opens the keypad owned by `owner` with the edit's text, and a
// non-empty result replaces the text. A Tag outside the table opens nothing.
void OpenFieldKeypad(TComponent* owner, TObject* sender, std::span<const ValueRange> ranges);
// Enter in a keypad field opens the keypad as a click does; the key is used
// up. Other keys pass.
void FieldKeyPress(TComponent* owner, TObject* sender, char& key,
                   std::span<const ValueRange> ranges);

// A display format of the settings ("%1.2f" when it is no value format).
std::string FormatValue(const std::string& format, double value);

// Question 2; true on Yes.
bool AskTransmit();
// Question 1 (before records on the controller are cleared); true on Yes.
bool AskClear();
// Information 8 or warning 6.
void ShowOutcome(bool ok);
void ShowWarning(int message);
// Warning 9 (the file could not be read or written), naming the file, and
// below it every old file that a failed save of it left under another name.
void ShowFileWarning(const std::string& file);
// Warning `message` naming the field it is about (its label's caption) on a
// line of its own, as a file warning names its file.
void ShowFieldWarning(int message, const std::string& field);
void ShowInfo(int message);
// The operation-history line of a transmit from `window` to `spindle`.
void LogTransmit(const TForm* window, int spindle);
// The operation-history line of a clear of `spindle`'s records from `window`.
void LogClear(const TForm* window, int spindle);
// The operation-history line of a write that `window` registers in a
// device of `spindle` (a tool's memory chip).
void LogRegist(const TForm* window, int spindle);

// True, after warning 125, while another window's transfer holds the wait
// dialog. A window calls it before asking to transmit to the chosen
// spindles, so the user is not asked for a transfer that cannot run.
bool WarnIfTransferRunning();

// Runs `send` for every spindle whose flag is set (flags[0] is spindle 1)
// inside the wait dialog of `window`: pending messages run after each one,
// Cancel ends the run before the next. With `warnCancelled` a Cancel shows
// warning 14 before the dialog closes. Warning 83 at the end when any send
// answered false. While another transfer holds the wait dialog nothing is
// sent and warning 125 says so.
void SendToChosenSpindles(TForm* window, const std::uint32_t flags[32],
                          const std::function<bool(int spindle)>& send, bool warnCancelled = false);

// The caption in large type, then the printing date, as every table
// print-out begins.
void PrintHeading(TPrint& print, const std::string& caption);
// Ends a row of columns: the next line, on a new page when the row filled
// this one; true when a new page was started.
bool EndPrintRow(TPrint& print);

// The first idle moment of a dialog: the application's idle handler does not
// run inside a modal window's loop, so a timer of the shortest interval
// stands for it, once the loop has taken the window's first messages. The
// timer is made disabled; enabling it (in FormShow) arms it, and it turns
// itself off before `handler` runs.
TTimer* MakeFirstIdleTimer(TForm* window, const std::function<void(TObject*)>& handler);

// --- controls that form descriptions share --------------------------------------

// "SP No.:" ("Label1") and the spindle drop-down list ("SNo") at the top
// left of a dialog.
void MakeSpindleChoice(TForm* f, TLabel*& label, TComboBox*& list);
// A label whose text lines up with a 24-pixel field at `top`.
TLabel* MakeLabel(TForm* f, TWinControl* parent, const char* name, const char* caption, int left,
                  int top, int width = 130);
// A sunken panel that shows a value, right-aligned and empty.
TPanel* MakeValuePanel(TForm* f, TWinControl* parent, const char* name, int left, int top,
                       int width = 90);
TEdit* MakeKeypadEdit(TForm* f, TWinControl* parent, const char* name, int tag, int left, int top,
                      int width, const std::function<void(TObject*)>& click,
                      const std::function<void(TObject*, char&)>& keyPress);
void MakeSwitch(TForm* f, TWinControl* parent, TSpeedButton*& on, const char* onName, int onTag,
                TSpeedButton*& off, const char* offName, int offTag, int group, int left, int top,
                const std::function<void(TObject*)>& click);
TBitBtn* MakeButton(TForm* f, TWinControl* parent, const char* name, const char* caption, int tag,
                    int left, int top, int width, const std::function<void(TObject*)>& click);

// A named timer of `interval` ms, made disabled.
TTimer* MakeTimer(TForm* f, const char* name, int interval,
                  const std::function<void(TObject*)>& onTimer);

// The same for a window `F` with the handlers EditClick and EditKeyPress
// (keypad fields), SpeedButtonClick (switches) and BitBtnClick (buttons).
//
// A read-only edit that opens the keypad of its Tag on a click or Enter.
template <class F>
TEdit* MakeKeypadEdit(F* f, TWinControl* parent, const char* name, int tag, int left, int top,
                      int width = 90) {
    return MakeKeypadEdit(
        f, parent, name, tag, left, top, width, [f](TObject* s) { f->EditClick(s); },
        [f](TObject* s, char& k) { f->EditKeyPress(s, k); });
}
// An ON/OFF pair of speed buttons in one group, OFF down.
template <class F>
void MakeSwitch(F* f, TWinControl* parent, TSpeedButton*& on, const char* onName, int onTag,
                TSpeedButton*& off, const char* offName, int offTag, int group, int left, int top) {
    MakeSwitch(f, parent, on, onName, onTag, off, offName, offTag, group, left, top,
               [f](TObject* s) { f->SpeedButtonClick(s); });
}
template <class F>
TBitBtn* MakeButton(F* f, TWinControl* parent, const char* name, const char* caption, int tag,
                    int left, int top, int width = 112) {
    return MakeButton(f, parent, name, caption, tag, left, top, width,
                      [f](TObject* s) { f->BitBtnClick(s); });
}

} // namespace kit
