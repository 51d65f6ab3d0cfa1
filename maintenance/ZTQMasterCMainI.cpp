/*
 * Reads and writes a spindle's maintenance information on two pages: the general record and a
 * free-text memo. Transmit and Receive act on whichever page is active. On the general page,
 * BuildRecord checks the fields and packs them into a record, with dates as BCD bytes. WriteRecord
 * then transfers it, first writing the operation and distance totals to the tool's memory chip for
 * tool kinds 0 and 3. ReadRecord unpacks a received record into the fields. The window is created
 * as an MDI child and shows itself.
 */
#include "maintenance/ZTQMasterCMainI.h"

#include "core/access/ControllerDate.h"
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>

FormRef<TCMainI> CMainI;

namespace {

constexpr const char* kMainISection = "CMainI";
constexpr int kRequiredMissing = 79;
constexpr int kMemoTooLong = 111;
// These are the warnings for an unreadable date, in the order production, correction, battery.
constexpr int kInvalidDate[3] = {33, 34, 35}; // production, correction, battery
constexpr std::size_t kSerialBytes = 10;
constexpr std::size_t kMemoBytes = 304;
// The serial number's place in EEPROM page 0, after the hardware version.
constexpr int kSerialAt = 2;

// The keypad fields by Tag: the range and the label whose text becomes the
// keypad's caption.
struct KeypadField {
    double min;
    double max;
    int decimals;
    const char* label;
};
// Indexed by the edit's Tag (0 .. 5). Each label's text becomes the keypad's caption.
constexpr KeypadField kKeypadFields[] = {
    {0, 99, 0, "HVerL"},  {0, 9999, 0, "SeriL"},    {0, 99999, 0, "ClokL"},
    {0, 100, 2, "LTrqL"}, {0, 9999999, 0, "RuubL"}, {0, 999999, 3, "MstrL"},
};

// A date of the pickers as three BCD bytes (year - 2000, month, day); false
// for a year the bytes cannot hold.
bool BcdDate(const TDateTimePicker* picker, uint8_t bytes[3]) {
    int year = 0, month = 0, day = 0;
    if (!DecodeDate(picker->Date(), year, month, day) || year < 2000 || year > 2099)
        return false;
    // IntToBcd writes two decimal digits per byte, so a year offset of 24 becomes 0x24.
    bytes[0] = IntToBcd(year - 2000);
    bytes[1] = IntToBcd(month);
    bytes[2] = IntToBcd(day);
    return true;
}

} // namespace

TCMainI::TCMainI(bool debug, TComponent* Owner) : TForm(Owner) {
    BuildCMainI(this);
    kit::AddNumberItems(Sp, false);
    // Without debug, the prohibition panel is disabled, and GroupBox2 follows it.
    ProhibitionPanel->SetEnabled(debug);
    GroupBox2->SetEnabled(ProhibitionPanel->Enabled());
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    // Show runs in the constructor, so FormShow happens before the caller gets the form.
    Show();
}

void TCMainI::FormShow(TObject*) {
    RestorePlacement(this, kMainISection);
    Sp->SetItemIndex(kit::ReadListIndex(kMainISection, "SpindleIndex", Sp->Items()->Count(), 0));
    // The production and correction pickers start at today's date; the battery picker does not.
    SDat->SetDateTime(Now());
    KDat->SetDateTime(Now());
    BitBtn1->SetVisible(DBase && DBase->IsUserLevel1());
    if (BitBtn2->CanFocus())
        BitBtn2->SetFocus();
}

void TCMainI::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCMainI::SaveSettings() {
    SavePlacement(this, kMainISection);
    // With no spindle selected, the stored index is kept.
    if (Sp->ItemIndex() >= 0)
        WritePrivateProfileString(kMainISection, "SpindleIndex", IntToStr(Sp->ItemIndex()),
                                  FormsFile());
}

void TCMainI::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCMainI::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit || edit->Tag < 0 || edit->Tag >= static_cast<int>(std::size(kKeypadFields)))
        return;
    const KeypadField& field = kKeypadFields[edit->Tag];
    TComponent* label = FindComponent(field.label);
    // A label that is missing gives the keypad an empty caption.
    const std::string caption = label ? label->AsControl()->Caption() : std::string();
    const ValueRange range =
        kit::KeypadRange(field.min, field.max, field.decimals, caption.c_str(), "");
    const std::string result = RunKeypad(this, &range, edit->Text());
    if (!result.empty())
        edit->SetText(result);
}

void TCMainI::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // The Enter key is consumed and opens the keypad instead.
    Key = 0;
    EditClick(Sender);
}

bool TCMainI::GeneralPage() const {
    return PageControl->ActivePage() == TabSheet1;
}

int TCMainI::SpindleNumber() const {
    // A non-numeric list text gives spindle 0.
    return StrToIntDef(Sp->Text(), 0);
}

int TCMainI::BuildRecord(MaintenanceInfoRecord& r) const {
    // The result is 0 when the record is built, otherwise a warning number. Empty required fields
    // are refused with 79 before any parsing. The total and the distance have no empty check, but
    // they must parse.
    if (HVer1->Text().empty() || HVer2->Text().empty() || Seri1->Text().empty() ||
        Clok1->Text().empty())
        return kRequiredMissing;
    // The zeroed record pads a serial shorter than 10 bytes with zero bytes.
    r = {};
    const auto hardware1 = TryStrToInt(HVer1->Text());
    const auto hardware2 = TryStrToInt(HVer2->Text());
    const auto backupTime = TryStrToInt(Clok1->Text());
    const auto total = TryStrToInt(Ruub1->Text());
    const auto moved = TryStrToFloat(Mstr->Text());
    const std::string serial = Seri1->Text();
    // The dates are packed into r during this check; on refusal the record is discarded.
    if (!hardware1 || !hardware2 || !backupTime || !total || !moved ||
        serial.size() > kSerialBytes || DFmt->ItemIndex() < 0 ||
        !BcdDate(SDat, r.Page1.ProductionDate) || !BcdDate(KDat, r.Page1.CorrectionDate) ||
        !BcdDate(BDat, r.Page2.BatteryDate))
        return kit::kInputError;
    // Only the low byte is kept, so 300 becomes 44.
    r.Page0[0] = static_cast<uint8_t>(*hardware1 & 0xFF);
    r.Page0[1] = static_cast<uint8_t>(*hardware2 & 0xFF);
    std::memcpy(r.Page0 + kSerialAt, serial.data(), serial.size());
    r.Page1.TotalOperations = *total;
    r.Page2.BackupTime = *backupTime;
    r.Page2.MovedDistance = static_cast<float>(*moved);
    r.DateFormat = DFmt->ItemIndex();
    return 0;
}

bool TCMainI::WriteChipTotals(int spindle, const MaintenanceInfoRecord& record) {
    int32_t total = record.Page1.TotalOperations;
    float moved = record.Page2.MovedDistance;
    // If opening the session fails, the transfers are skipped, but the close below is still
    // attempted.
    bool ok = WinComms->WriteToolMcuCommand(spindle, 2) && WinComms->WriteToolMcuMode(spindle, 1);
    toolMemory_.SetSpindle(spindle);
    ok = ok && toolMemory_.TransferTotalOperations(total, 1) &&
         toolMemory_.TransferTotalMoved(moved, 1) && toolMemory_.FinishTransfer();
    // The session is closed whatever happened inside it.
    const bool commandOff = WinComms->WriteToolMcuCommand(spindle, 0);
    const bool modeOff = WinComms->WriteToolMcuMode(spindle, 0);
    return ok && commandOff && modeOff;
}

bool TCMainI::WriteRecord(int spindle, MaintenanceInfoRecord& record) {
    if (!WinComms)
        return false;
    // The tool kind: kinds 0 and 3 carry the memory chip. A failed read
    // counts as a tool without one.
    short kind = 1;
    // Kind 1 (no chip) is the value both before and after a failed read.
    if (!WinComms->ReadWords(spindle, 1, &kind, "R000249", 1))
        kind = 1;
    // The chip is written before the record, and the record is written even when the chip write
    // failed.
    const bool chip = kind == 0 || kind == 3 ? WriteChipTotals(spindle, record) : true;
    const bool written = WinComms->TransferMaintenanceInfo(spindle, &record, 1);
    return chip && written;
}

void TCMainI::Transmit() {
    const int spindle = SpindleNumber();
    MaintenanceInfoRecord record{};
    std::string memo;
    if (GeneralPage()) {
        // The page is checked before the question, so a refused entry never asks.
        if (const int refused = BuildRecord(record)) {
            kit::ShowWarning(refused);
            return;
        }
    } else {
        memo = Memo->Lines()->Text();
        // Line breaks and characters of several bytes can pass the field's
        // limit; the controller would keep a cut text.
        if (memo.size() > kMemoBytes) {
            kit::ShowWarning(kMemoTooLong);
            return;
        }
    }
    if (!kit::AskTransmit())
        return;
    const bool ok = GeneralPage()
                        ? WriteRecord(spindle, record)
                        : WinComms && WinComms->TransferMaintenanceMemo(spindle, &memo, 1);
    kit::ShowOutcome(ok);
    // The history line is written whether or not the transfer succeeded.
    kit::LogTransmit(this, spindle);
}

void TCMainI::ShowDate(TDateTimePicker* picker, const uint8_t bcd[3], int message) {
    const auto date =
        DBase ? DBase->FormatControllerDate(bcd[0], bcd[1], bcd[2], 0, 0, 0, true) : std::nullopt;
    if (date) {
        picker->SetDateTime(*date);
        return;
    }
    // An unreadable date shows a fixed fallback date with its warning. A later Transmit would send
    // that fallback.
    picker->SetDateTime(EncodeDate(2000, 1, 1));
    kit::ShowWarning(message);
}

bool TCMainI::ReadRecord(int spindle) {
    MaintenanceInfoRecord r{};
    if (!WinComms || !WinComms->TransferMaintenanceInfo(spindle, &r, 0))
        return false;
    const int version = r.SoftwareVersion;
    // For example, version 10203 is shown as "1.02.03".
    SVer->SetCaption(
        Format("%d.%2.2d.%2.2d", version / 10000, (version % 10000) / 100, version % 100));
    const auto fpga = static_cast<uint16_t>(r.Version2);
    // The low 16 bits are split into bytes: 0x0112 is shown as "1.12".
    FVer->SetCaption(Format("%1.1X.%2.2X", fpga >> 8, fpga & 0xFF));
    HVer1->SetText(IntToStr(r.Page0[0]));
    HVer2->SetText(IntToStr(r.Page0[1]));
    ShowDate(SDat, r.Page1.ProductionDate, kInvalidDate[0]);
    const char* serial = reinterpret_cast<const char*>(r.Page0 + kSerialAt);
    // The serial ends at its first zero byte or after 10 bytes.
    Seri1->SetText(DecodeText(std::string(serial, strnlen(serial, kSerialBytes))));
    ShowDate(KDat, r.Page1.CorrectionDate, kInvalidDate[1]);
    Ruub1->SetText(IntToStr(r.Page1.TotalOperations));
    ShowDate(BDat, r.Page2.BatteryDate, kInvalidDate[2]);
    Clok1->SetText(IntToStr(r.Page2.BackupTime));
    // A date format out of range leaves no selection, which BuildRecord then refuses.
    DFmt->SetItemIndex(r.DateFormat >= 0 && r.DateFormat < DFmt->Items()->Count() ? r.DateFormat
                                                                                  : -1);
    Mstr->SetText(Format("%1.3f", static_cast<double>(r.Page2.MovedDistance)));
    return true;
}

void TCMainI::Receive() {
    bool refused = false;
    auto wait = TWinComms::OpenWaitDialog(this, 1, refused);
    // A refused wait dialog cancels the read. The dialog itself may be absent.
    if (refused)
        return;
    if (wait)
        wait->Begin(1);
    const int spindle = SpindleNumber();
    bool ok = false;
    if (GeneralPage()) {
        ok = ReadRecord(spindle);
    } else {
        std::string text;
        ok = WinComms && WinComms->TransferMaintenanceMemo(spindle, &text, 0);
        if (ok)
            Memo->Lines()->SetText(DecodeText(std::string(text.c_str())));
    }
    kit::ShowOutcome(ok);
}

void TCMainI::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        Transmit();
        break;
    case 1:
        Receive();
        break;
    case 3:
        Close();
        break;
    case 4:
        Memo->Clear();
        break;
    default: // Print offers nothing
        break;
    }
}
