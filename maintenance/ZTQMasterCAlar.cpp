/*
 * Shows a spindle's alarm history in a list and lets the user clear it. Receive reads up to 100
 * rows from WinComms for the number chosen in Sp, skips rows with DateFlag 0, and turns each
 * remaining row into five column texts through TextsOf. Clear asks first, sends mode 2 to the
 * controller, and empties the list only on success. ExportCsv writes the list's captions and rows
 * through WriteCsv. FormSettings restores the placement, column widths and spindle on show and
 * stores them on close query.
 */
#include "maintenance/ZTQMasterCAlar.h"

#include "core/access/ControllerRecords.h"
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/shell/CollectionPoll.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>

FormRef<TCAlar> CAlar;

namespace {

constexpr const char* kAlarSection = "CAlar";
constexpr int kRows = 100;
constexpr const char* kColumnWidthKey = "ListViewColumnWidth";
// Codes whose detail says more than a driver alarm number.
constexpr int kAmplifierAlarm = 38;
constexpr int kProgramError = 6;
constexpr int kStepError = 14;

// Each field goes through QuotedField; the fields are joined by commas and the line ends in CR LF.
std::string CsvLine(const TCAlar::RowTexts& fields) {
    std::string line;
    for (const std::string& f : fields) {
        if (!line.empty())
            line += ',';
        line += QuotedField(f);
    }
    return line + "\r\n";
}

} // namespace

TCAlar::TCAlar(TComponent* Owner) : TForm(Owner) {
    BuildCAlar(this);
    kit::AddNumberItems(Sp, true);
    columnWidths_.Remember(ListView);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCAlar::FormSettings(int mode) {
    if (mode == 0) {
        RestorePlacement(this, kAlarSection, Placement::PositionAndSize);
        Sp->SetItemIndex(kit::ReadListIndex(kAlarSection, "SpindleIndex", Sp->Items()->Count(), 0));
        columnWidths_.Load(kAlarSection, kColumnWidthKey);
        return;
    }
    SavePlacement(this, kAlarSection, Placement::PositionAndSize);
    // Column widths are stored only from a normal window, so a maximized or minimized one leaves
    // the stored widths as they were.
    if (WindowState() == wsNormal)
        columnWidths_.Save(kAlarSection, kColumnWidthKey);
    WritePrivateProfileString(kAlarSection, "SpindleIndex", IntToStr(Sp->ItemIndex()), FormsFile());
}

void TCAlar::FormShow(TObject*) {
    FormSettings(0);
    ListView->Items()->Clear();
    // The Clear button shows only when there is a database and the user is at level 1.
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
    BitBtn2->SetFocus();
}

void TCAlar::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCAlar::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

TCAlar::RowTexts TCAlar::TextsOf(const AlarmRow& row) {
    RowTexts t;
    // The date stays empty unless DateFlag is 1.
    if (row.DateFlag == 1)
        t[0] = FormatDateTime("ddddd hh:nn:ss", row.DateTime);
    // The code is zero-padded to three digits: 6 gives "006".
    t[1] = Format("%3.3d", row.Code);
    t[2] = GetErrorCodeText("Application", row.Code);
    // A zero detail leaves both the detail code and its text empty.
    if (row.Detail == 0)
        return t;
    if (row.Code == kAmplifierAlarm) {
        // Amplifier alarms show the detail as two hex digits, 26 giving "1A", and look its text up
        // among the MR-J3Alarm texts.
        t[3] = Format("%2.2X", static_cast<uint32_t>(row.Detail));
        t[4] = GetErrorCodeText("MR-J3Alarm", row.Detail);
        return t;
    }
    t[3] = IntToStr(row.Detail);
    // Program and step errors show the detail as a number, 5 giving "Error Prg No.:05"; other
    // codes look the detail up as a driver alarm.
    if (row.Code == kProgramError)
        t[4] = Format("Error Prg No.:%2.2d", row.Detail);
    else if (row.Code == kStepError)
        t[4] = Format("Error Step No.:%2.2d", row.Detail);
    else
        t[4] = GetErrorCodeText("Driver", row.Detail);
    return t;
}

void TCAlar::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    AlarmRow rows[kRows];
    // Mode 0 reads the history; on failure the list keeps its old rows and a warning shows.
    if (!WinComms || !WinComms->TransferAlarmHistory(spindle, rows, 0)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    TListItems* items = ListView->Items();
    items->BeginUpdate();
    items->Clear();
    for (const AlarmRow& row : rows) {
        if (row.DateFlag == 0)
            continue;
        const RowTexts texts = TextsOf(row);
        TListItem* item = items->Add();
        item->SetCaption(texts[0]);
        // Text 0 becomes the item's caption, and texts 1 .. 4 become its sub-items.
        for (int c = 1; c < kColumns; ++c)
            item->SubItems()->Add(texts[static_cast<size_t>(c)]);
    }
    items->EndUpdate();
    kit::ShowInfo(kit::kDone);
}

void TCAlar::Clear() {
    if (!kit::AskClear())
        return;
    const int spindle = GetSelectedNumber(Sp);
    AlarmRow rows[kRows];
    // Mode 2 asks the controller to clear its record.
    const bool ok = WinComms && WinComms->TransferAlarmHistory(spindle, rows, 2);
    if (ok)
        ListView->Items()->Clear();
    kit::ShowOutcome(ok);
    // The clear is logged whether or not it succeeded.
    kit::LogClear(this, spindle);
}

bool TCAlar::WriteCsv(const std::string& path) const {
    RowTexts fields;
    for (int c = 0; c < kColumns; ++c)
        fields[static_cast<size_t>(c)] = ListView->Columns()->Items(c)->Caption();
    std::string text = CsvLine(fields);
    const TListItems* items = ListView->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const TListItem* item = items->Item(i);
        for (int c = 0; c < kColumns; ++c)
            fields[static_cast<size_t>(c)] = item->ColumnText(c);
        text += CsvLine(fields);
    }
    return WriteFileAtomic(path, text);
}

void TCAlar::ExportCsv() {
    if (!SaveDialog->Execute())
        return;
    // A list that could not be written must not look exported.
    if (!WriteCsv(SaveDialog->FileName))
        kit::ShowWarning(kit::kFileError);
}

void TCAlar::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Any tag other than 0, 1 or 2 closes the form.
    switch (button->Tag) {
    case 0:
        ExportCsv();
        break;
    case 1:
        Receive();
        break;
    case 2:
        Clear();
        break;
    default:
        Close();
        break;
    }
}
