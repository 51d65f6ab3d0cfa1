/*
 * Shared helpers for the feature windows. They keep list column widths, list indexes, timer
 * intervals and window placement in the forms profile file, create record folders and set up their
 * file dialogs, and turn field text into scaled controller integers with warnings that name the
 * field. They also wrap the keypad, message boxes, history log and print headings. Message and log
 * helpers do nothing when the global message or database object is absent, and questions then
 * answer no. SendToChosenSpindles drives a wait dialog across 32 spindle slots while a
 * TransferUnderWay guard lives, and the Make* builders create the controls of form descriptions
 * with handlers passed through.
 */
#include "core/services/WindowKit.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>
#include <cstring>

namespace kit {

// Texts are zero-padded to two digits, so 7 gives "07"; the object slot holds the number only with
// carryNumbers and is 0 otherwise.
void AddNumberItems(TComboBox* box, bool carryNumbers) {
    for (int n = 1; n <= 32; ++n)
        box->Items()->AddObject(Format("%2.2d", n), carryNumbers ? n : 0);
}

// Each column is appended in the order of the initializer list, so the first entry becomes column
// 0.
void AddListColumns(TListView* list, std::initializer_list<ListColumn> columns) {
    for (const ListColumn& c : columns) {
        TListColumn* column = list->Columns()->Add();
        column->SetCaption(c.caption);
        column->SetWidth(c.width);
        column->SetAlignment(c.alignment);
    }
}

// Must run before Load or Save, which use list_ and loop over design_; clearing first makes a
// second call replace the earlier widths instead of adding to them.
void ColumnWidths::Remember(TListView* list) {
    list_ = list;
    design_.clear();
    for (int i = 0; i < list->Columns()->Count(); ++i)
        design_.push_back(list->Columns()->Items(i)->Width());
}

// Each key is keyPrefix plus the column index, so prefix "W" reads "W0", "W1" and so on, with the
// design width as the default; a stored -5 or 20000 falls back to the design width.
void ColumnWidths::Load(const std::string& section, const std::string& keyPrefix) const {
    constexpr int kMaxWidth = 10000;
    const std::string file = FormsFile();
    for (int i = 0; i < static_cast<int>(design_.size()); ++i) {
        const int design = design_[static_cast<size_t>(i)];
        const int w = GetPrivateProfileInt(section, keyPrefix + std::to_string(i), design, file);
        list_->Columns()->Items(i)->SetWidth(w >= 0 && w <= kMaxWidth ? w : design);
    }
}

// Writes as many columns as Remember counted, not the list's present column count, each as the
// column's current width in decimal text.
void ColumnWidths::Save(const std::string& section, const std::string& keyPrefix) const {
    const std::string file = FormsFile();
    for (int i = 0; i < static_cast<int>(design_.size()); ++i)
        WritePrivateProfileString(section, keyPrefix + std::to_string(i),
                                  std::to_string(list_->Columns()->Items(i)->Width()), file);
}

// The default -1 lies outside any range, so a missing key also yields fallback; with count 3, a
// stored 3 gives fallback and a stored 2 gives 2.
int ReadListIndex(const std::string& section, const char* key, int count, int fallback) {
    const int index = GetPrivateProfileInt(section, key, -1, FormsFile());
    return index >= 0 && index < count ? index : fallback;
}

void RestoreListIndex(TComboBox* list, const std::string& section, const char* key, int fallback) {
    list->SetItemIndex(ReadListIndex(section, key, list->Items()->Count(), fallback));
}

// With no item chosen (index -1) nothing is written, so the stored index survives.
void SaveListIndex(const TComboBox* list, const std::string& section, const char* key) {
    if (list->ItemIndex() >= 0)
        WritePrivateProfileString(section, key, IntToStr(list->ItemIndex()), FormsFile());
}

// Any mode other than 0 saves.
void KeepPlaceAndSpindle(TForm* form, const std::string& section, TComboBox* list, int mode) {
    if (mode == 0) {
        RestorePlacement(form, section);
        RestoreListIndex(list, section, "SpindleIndex");
    } else {
        SavePlacement(form, section);
        SaveListIndex(list, section, "SpindleIndex");
    }
}

// A missing key already gives def; a stored 20 with def 500 also gives 500, while 50 itself is
// kept.
int ReadTimerInterval(const std::string& section, const char* key, int def) {
    const int interval = GetPrivateProfileInt(section, key, def, FormsFile());
    return interval >= 50 ? interval : def;
}

// The folder is created on every call before it is returned, so the caller can hand it straight to
// dialogs or file writes.
std::string RecordFolder(const char* name) {
    const std::string folder = ExeDir() + name + "/";
    ForceDirectories(folder);
    return folder;
}

void PrepareFileDialogs(TOpenDialog* open, TSaveDialog* save, const std::string& folder,
                        const char* extension, const std::string& filter) {
    // The save dialog is set through its TOpenDialog base, so both dialogs get the same extension,
    // folder and filter in one loop.
    for (TOpenDialog* d : {open, static_cast<TOpenDialog*>(save)}) {
        d->DefaultExt = extension;
        d->InitialDir = folder;
        d->Filter = filter;
    }
    open->Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
    save->Options = ofHideReadOnly | ofOverwritePrompt;
}

bool ReadRecordFile(const std::string& path, void* record, std::size_t size) {
    return ReadFileAt(path, 0, record, size);
}

// r{} zeroes the struct and strncpy copies at most size-1 bytes, so the last byte stays '\0' and a
// longer caption or unit is cut short.
ValueRange KeypadRange(double min, double max, int decimals, const char* caption,
                       const char* unit) {
    ValueRange r{};
    r.min = min;
    r.max = max;
    r.decimals = decimals;
    std::strncpy(r.caption, caption, sizeof r.caption - 1);
    std::strncpy(r.unit, unit, sizeof r.unit - 1);
    return r;
}

ValueRange TwoDecimalRange(double min, double max, const char* caption, const char* unit) {
    return KeypadRange(min, max, 2, caption, unit);
}

// A null edit returns at once; the first field whose tag equals the edit's Tag is used, and a
// keypad result that is empty (cancel) leaves the text alone.
void RunKeypadField(TForm* window, TEdit* edit, std::initializer_list<KeypadField> fields) {
    if (!edit)
        return;
    for (const KeypadField& f : fields) {
        if (f.tag != edit->Tag)
            continue;
        const ValueRange range =
            KeypadRange(f.min, f.max, f.decimals, f.label->Caption().c_str(), "");
        const std::string result = RunKeypad(window, &range, edit->Text());
        if (!result.empty())
            edit->SetText(result);
        return;
    }
}

std::optional<std::int64_t> ScaledInteger(double value, double scale, std::int64_t lo,
                                          std::int64_t hi) {
    // The nudge happens before scaling: 1.23 with scale 100 becomes 123.01 and truncates to 123,
    // and -0.5 with scale 10 gives -5; infinity or NaN fails isfinite and gives none.
    const double v = std::trunc((value >= 0 ? value + 0.0001 : value - 0.0001) * scale);
    if (!std::isfinite(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi))
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::int64_t> ScaledText(const std::string& text, double scale, std::int64_t lo,
                                       std::int64_t hi) {
    // Text that does not parse gives none with no warning, unlike FieldScaled.
    const auto value = TryStrToFloat(text);
    return value ? ScaledInteger(*value, scale, lo, hi) : std::nullopt;
}

std::uint16_t WordOrZero(const std::string& text) {
    // Out-of-word values also give 0, so "70000" and "-1" both give 0.
    const int v = StrToIntDef(text, 0);
    return v >= 0 && v <= 0xFFFF ? static_cast<std::uint16_t>(v) : 0;
}

std::optional<double> FieldNumber(const std::string& text, const std::string& field) {
    // The warning is shown here, so callers only need to test the result before stopping.
    const auto value = ShownNumber(text);
    if (!value)
        ShowFieldWarning(kInputError, field);
    return value;
}

std::optional<double> CellNumber(const std::string& text, const std::string& cell) {
    // Whitespace-only cells count as empty after Trim.
    if (Trim(text).empty())
        return 0.0;
    return FieldNumber(text, cell);
}

std::optional<std::int64_t> FieldScaled(const std::string& text, double scale, std::int64_t lo,
                                        std::int64_t hi, const std::string& field) {
    // A text that is no number returns after warning 12 alone, so at most one warning is shown per
    // field.
    const auto value = FieldNumber(text, field);
    if (!value)
        return std::nullopt;
    const auto scaled = ScaledInteger(*value, scale, lo, hi);
    if (!scaled)
        ShowFieldWarning(kOutOfRange, field);
    return scaled;
}

std::string FieldName(const std::string& caption) {
    // Trailing blanks are trimmed both before and after the colon is dropped, so "Upper stroke :
    // " gives "Upper stroke".
    std::string name = TrimRight(caption);
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    return TrimRight(name);
}

void OpenFieldKeypad(TComponent* owner, TObject* sender, std::span<const ValueRange> ranges) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    // A sender that is not a TEdit, or a Tag below 0 or at least ranges.size(), opens nothing, so
    // the Tag can index ranges directly.
    if (!edit || edit->Tag < 0 || static_cast<std::size_t>(edit->Tag) >= ranges.size())
        return;
    const std::string entry =
        RunKeypad(owner, &ranges[static_cast<std::size_t>(edit->Tag)], edit->Text());
    if (!entry.empty())
        edit->SetText(entry);
}

void FieldKeyPress(TComponent* owner, TObject* sender, char& key,
                   std::span<const ValueRange> ranges) {
    if (key != '\r')
        return;
    // Clearing the key keeps the edit from handling Enter itself once the keypad has run.
    key = 0;
    OpenFieldKeypad(owner, sender, ranges);
}

std::string FormatValue(const std::string& format, double value) {
    return FormatOr(format, "%1.2f", value);
}

bool AskTransmit() {
    // Without a message object the answer is false, so nothing is transmitted.
    return Msge && Msge->AskMessage(kAskTransmit) == IDYES;
}

bool AskClear() {
    return Msge && Msge->AskMessage(kAskClear) == IDYES;
}

void ShowOutcome(bool ok) {
    if (ok)
        ShowInfo(kDone);
    else
        ShowWarning(kCommError);
}

void ShowWarning(int message) {
    if (Msge)
        Msge->ShowWarningMessage(message);
}

void ShowFileWarning(const std::string& file) {
    if (!Msge)
        return;
    // A failed save that could not move an old file back names where it is.
    std::string names = file;
    // Each file FilesLeftAside reports goes on its own line below the file's name.
    for (const std::string& kept : FilesLeftAside(file))
        names += "\n" + kept;
    Msge->ShowFileWarning(kFileError, names);
}

void ShowFieldWarning(int message, const std::string& field) {
    if (Msge)
        Msge->ShowFileWarning(message, field);
}

void ShowInfo(int message) {
    if (Msge)
        Msge->ShowInfoMessage(message);
}

// The window's caption names the source, and a null window logs an empty name.
static void LogOperation(const TForm* window, int spindle, const char* key) {
    if (DBase)
        DBase->LogOperation(window ? window->Caption() : std::string(), spindle, key);
}

void LogTransmit(const TForm* window, int spindle) {
    LogOperation(window, spindle, "WOH_TRANSMIT");
}

void LogClear(const TForm* window, int spindle) {
    LogOperation(window, spindle, "WOH_CLEAR");
}

void LogRegist(const TForm* window, int spindle) {
    LogOperation(window, spindle, "WOH_REGIST");
}

bool WarnIfTransferRunning() {
    // A live AWait means another transfer holds the wait dialog.
    if (!AWait)
        return false;
    ShowWarning(kTransferRunning);
    return true;
}

void SendToChosenSpindles(TForm* window, const std::uint32_t flags[32],
                          const std::function<bool(int spindle)>& send, bool warnCancelled) {
    bool refused = false;
    // OpenWaitDialog sets refused when another transfer already owns the dialog; progress may be
    // null, and the run then goes on with no progress display or cancel.
    auto progress = TWinComms::OpenWaitDialog(window, TWinComms::kReceiveParts, refused);
    if (refused) {
        ShowWarning(kTransferRunning);
        return;
    }
    if (progress)
        progress->Begin(32);
    int failed = 0;
    {
        // The transfer is under way while the spindles are sent to, not
        // while the boxes after it are up.
        const TransferUnderWay transfer;
        // Every one of the 32 slots steps the progress bar, flagged or not, so the bar reaches the
        // 32 set in Begin.
        for (int s = 1; s <= 32; ++s) {
            // Cancel is checked before each slot, so a send in progress always finishes.
            if (progress && progress->Cancelled())
                break;
            if (flags[s - 1] != 0) {
                if (!send(s))
                    ++failed;
                if (progress)
                    progress->ProcessMessages();
            }
            if (progress)
                progress->Step();
        }
    }
    // The cancel warning comes before Close while the dialog is still up; the failure warning
    // comes after it.
    if (warnCancelled && progress && progress->Cancelled())
        ShowWarning(kCancelled);
    if (progress)
        progress->Close();
    if (failed > 0)
        ShowWarning(kSomeFailed);
}

void PrintHeading(TPrint& print, const std::string& caption) {
    print.PrintText(caption, 14, 0, true);
    print.AdvanceLines(1);
    // Without the database the date falls back to year/month/day order, and the time is always
    // appended.
    const std::string date = DBase ? DBase->DateFormat : std::string("yyyy/mm/dd");
    print.PrintLineText("The printing date : " + FormatDateTime(date + " hh:nn:ss", Now()));
    print.AdvanceLines(2);
}

bool EndPrintRow(TPrint& print) {
    // A true result means a new page was started, which already put the next row at the page top,
    // so no line is advanced.
    if (print.PrintColumnText(0, "", 3))
        return true;
    print.AdvanceLines(1);
    return false;
}

TTimer* MakeFirstIdleTimer(TForm* window, const std::function<void(TObject*)>& handler) {
    // The timer belongs to the window; the lambda captures the timer pointer so it can disable
    // itself before calling handler, and each enabling then runs handler once.
    auto* timer = new TTimer(window);
    timer->SetEnabled(false);
    timer->SetInterval(1);
    timer->OnTimer = [timer, handler](TObject* sender) {
        timer->SetEnabled(false);
        handler(sender);
    };
    return timer;
}

void MakeSpindleChoice(TForm* f, TLabel*& label, TComboBox*& list) {
    // Positions are fixed, with the list 24 pixels high beside the label, at most 16 items showing
    // when dropped down.
    label = MakeLabel(f, f, "Label1", "SP No.:", 12, 10, 60);
    list = MakeControl<TComboBox>(f, f, "SNo", 80, 10, 70, 24);
    list->SetStyle(csDropDownList);
    list->SetDropDownCount(16);
}

TLabel* MakeLabel(TForm* f, TWinControl* parent, const char* name, const char* caption, int left,
                  int top, int width) {
    // Moving the label 4 pixels down at height 17 centres its text on a 24-pixel field at the same
    // top.
    auto* l = MakeControl<TLabel>(f, parent, name, left, top + 4, width, 17);
    l->SetCaption(caption);
    return l;
}

TPanel* MakeValuePanel(TForm* f, TWinControl* parent, const char* name, int left, int top,
                       int width) {
    auto* p = MakeControl<TPanel>(f, parent, name, left, top, width, 24);
    p->SetBevelOuter(bvLowered);
    p->SetAlignment(taRightJustify);
    p->SetCaption("");
    return p;
}

TEdit* MakeKeypadEdit(TForm* f, TWinControl* parent, const char* name, int tag, int left, int top,
                      int width, const std::function<void(TObject*)>& click,
                      const std::function<void(TObject*, char&)>& keyPress) {
    auto* e = MakeControl<TEdit>(f, parent, name, left, top, width, 24);
    // Read-only, so the text changes only through the keypad handlers passed in.
    e->SetReadOnly(true);
    e->SetAlignment(taRightJustify);
    e->Tag = tag;
    e->OnClick = click;
    e->OnKeyPress = keyPress;
    return e;
}

void MakeSwitch(TForm* f, TWinControl* parent, TSpeedButton*& on, const char* onName, int onTag,
                TSpeedButton*& off, const char* offName, int offTag, int group, int left, int top,
                const std::function<void(TObject*)>& click) {
    // OFF sits 60 pixels right of ON; both share the group index, so pressing one raises the
    // other.
    on = MakeControl<TSpeedButton>(f, parent, onName, left, top, 56, 25);
    off = MakeControl<TSpeedButton>(f, parent, offName, left + 60, top, 56, 25);
    on->SetCaption("ON");
    off->SetCaption("OFF");
    on->Tag = onTag;
    off->Tag = offTag;
    for (TSpeedButton* b : {on, off}) {
        b->SetGroupIndex(group);
        b->OnClick = click;
    }
    // OFF starts down, so a new switch reads as off until a value is loaded.
    off->SetDown(true);
}

TTimer* MakeTimer(TForm* f, const char* name, int interval,
                  const std::function<void(TObject*)>& onTimer) {
    // Made disabled, so nothing fires until the caller enables it.
    auto* t = new TTimer(f);
    t->SetName(name);
    t->SetEnabled(false);
    t->SetInterval(interval);
    t->OnTimer = onTimer;
    return t;
}

TBitBtn* MakeButton(TForm* f, TWinControl* parent, const char* name, const char* caption, int tag,
                    int left, int top, int width, const std::function<void(TObject*)>& click) {
    auto* b = MakeControl<TBitBtn>(f, parent, name, left, top, width, 27);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = click;
    return b;
}

} // namespace kit
