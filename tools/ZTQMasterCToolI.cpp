/*
 * A dialog that keeps one spindle number and passes it to every controller call. The constructor
 * selects that spindle in SNo. FormShow arms a one-shot idle timer, and FormIdle then turns auto
 * zero off and reads the spindle's values. The speed buttons write the auto zero and CAL switches,
 * restoring the other button when a write fails; the 1000 ms timer polls live values. Fields
 * convert to and from the record's scaled words through ScreenToRecord and RecordToScreen, and
 * Transmit and Save check the text first, because a field that does not parse would otherwise go
 * out as 0.
 */
#include "tools/ZTQMasterCToolI.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <cstdint>
#include <limits>

FormRef<TCToolI> CToolI;

namespace {

// Section under which RestorePlacement and SavePlacement keep the window's place.
constexpr const char* kToolISection = "CToolI";
// Message number shown with the spindle after a confirmed transmit.
constexpr int kToolIToolChanged = 138;

using Int16 = std::numeric_limits<int16_t>;
using Int32 = std::numeric_limits<int32_t>;

// A field in hundredths of a signed word (full-scale output), of an unsigned
// word (CAL voltage) and in tenths of a signed word (override).
std::optional<int64_t> OutputHundredths(const std::string& text) {
    // Hundredths, so "1.25" becomes 125, the inverse of RecordToScreen's multiplication by 0.01,
    // bounded to the range of int16_t.
    return kit::ScaledText(text, 100, Int16::min(), Int16::max());
}
std::optional<int64_t> VoltageHundredths(const std::string& text) {
    // Unsigned because CAL_voltage is a uint16_t: 0 to 655.35 V in hundredths.
    return kit::ScaledText(text, 100, 0, 0xFFFF);
}
std::optional<int64_t> OverrideTenths(const std::string& text) {
    // Tenths, so "100.0" becomes 1000, which RecordToScreen shows again as "100.0".
    return kit::ScaledText(text, 10, Int16::min(), Int16::max());
}

// A whole number that fits an unsigned 16-bit word: "100" passes, while "-1" and "70000" do not.
bool IsWord(const std::string& text) {
    const auto v = TryStrToInt(text);
    return v && *v >= 0 && *v <= 0xFFFF;
}

} // namespace

TCToolI::TCToolI(TComponent* Owner, int spindle) : TForm(Owner) {
    BuildCToolI(this);
    // The timer runs FormIdle and is enabled only in FormShow, so the first Receive happens after
    // the window is on screen rather than during construction.
    idleTimer_ = kit::MakeFirstIdleTimer(this, [this](TObject* s) { FormIdle(s); });
    kit::AddNumberItems(SNo, true);
    if (Language)
        Language->TranslateForm(this);
    // Items are "01".."32", so spindle 5 is index 4; any other number selects no item.
    SNo->SetItemIndex(spindle >= 1 && spindle <= 32 ? spindle - 1 : -1);
    spindle_ = GetSelectedNumber(SNo);
}

// --- lifetime --------------------------------------------------------------------

void TCToolI::FormShow(TObject*) {
    RestorePlacement(this, kToolISection);
    // Both dialogs start in the "Tool" record folder and filter on ".gti".
    kit::PrepareFileDialogs(OpenDialog, SaveDialog, kit::RecordFolder("Tool"), "gti",
                            Format("HDX tool proofread file (*.%s)|*.%s", "gti", "gti"));
    // Transmit is offered only when the store exists and reports user level 1.
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
    idleTimer_->SetEnabled(true);
}

// Presses OFF and writes OFF without checking the buttons' state first, since the form starts with
// auto zero's ON button down and the spindle's real switch state is not known.
void TCToolI::FormIdle(TObject*) {
    // Once: no offset left from before, then the spindle's values.
    if (spindle_ < 1)
        return;
    SpeedButton6->SetDown(true);
    SetAutoZero(false);
    Receive();
}

bool TCToolI::IdlePending() const {
    return idleTimer_->Enabled();
}

// Both timers stop before the switches are written, so no monitor read or idle Receive runs
// between them. CanClose is left as it is, so the close always goes ahead.
void TCToolI::FormCloseQuery(TObject*, bool&) {
    idleTimer_->SetEnabled(false);
    Timer->SetEnabled(false);
    SwitchesOff();
    SaveSettings();
}

void TCToolI::SaveSettings() {
    SavePlacement(this, kToolISection);
}

void TCToolI::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

// SwitchesOff must run before spindle_ changes, because SetAutoZero and SetCal write to spindle_;
// in the other order the newly chosen spindle would be switched. No Receive follows the change.
void TCToolI::SNoChange(TObject*) {
    // The tool left behind keeps neither its zero offset nor its CAL signal.
    SwitchesOff();
    spindle_ = GetSelectedNumber(SNo);
}

// --- switches ----------------------------------------------------------------------

void TCToolI::SwitchesOff() {
    // Acts only on switches whose ON button is down. OFF is pressed first, and SetAutoZero or
    // SetCal presses ON again if the write fails.
    if (SpeedButton5->Down()) {
        SpeedButton6->SetDown(true);
        SetAutoZero(false);
    }
    if (SpeedButton7->Down()) {
        SpeedButton8->SetDown(true);
        SetCal(false);
    }
}

// Returns quietly when no spindle is chosen. On a failed write the opposite button is pressed
// back: asking for ON leaves OFF (SpeedButton6) down and shows the comm error.
void TCToolI::SetAutoZero(bool on) {
    if (spindle_ < 1 || (WinComms && WinComms->WriteToolSwitch(spindle_, on ? 1 : 0, 1)))
        return;
    (on ? SpeedButton6 : SpeedButton5)->SetDown(true);
    kit::ShowWarning(kit::kCommError);
}

void TCToolI::SetCal(bool on) {
    if (spindle_ < 1 || (WinComms && WinComms->WriteCalSwitch(spindle_, on ? 1 : 0, 1)))
        return;
    (on ? SpeedButton8 : SpeedButton7)->SetDown(true);
    kit::ShowWarning(kit::kCommError);
}

void TCToolI::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tags 0 and 1 are the monitor buttons, 2 and 3 auto zero, 4 and 5 CAL, each even tag meaning
    // ON; the override buttons, tags 6 and 7, fall to default.
    switch (button->Tag) {
    case 0: // Monitor ON / OFF
    case 1:
        Timer->SetEnabled(SpeedButton3->Down());
        break;
    case 2:
    case 3:
        SetAutoZero(button->Tag == 2);
        break;
    case 4:
    case 5:
        SetCal(button->Tag == 4);
        break;
    default: // Override ON / OFF only change the monitor's factor.
        break;
    }
}

// --- monitor -----------------------------------------------------------------------

void TCToolI::TimerTimer(TObject*) {
    // Off during the read so a slow transfer cannot overlap the next tick. It runs again only
    // while the monitor's ON button is still down.
    Timer->SetEnabled(false);
    Monitor();
    Timer->SetEnabled(SpeedButton3->Down());
}

// Mode 0 is a read into a zeroed record; a failed read leaves both panels as they were. With
// override ON and Ove showing "105.0", a LiveB of 10.00 shows as 10.50; override OFF or text that
// is not a number gives a factor of 1.
void TCToolI::Monitor() {
    ToolProofreadRecord values{};
    if (spindle_ < 1 || !WinComms ||
        !WinComms->TransferToolProofreadValues(spindle_, &values, 0, false))
        return;
    const auto percent = TryStrToFloat(Ove->Text());
    const double factor = SpeedButton1->Down() && percent ? *percent / 100 : 1.0;
    Vol->SetCaption(Format("%1.3f", values.LiveA));
    Trq->SetCaption(Format("%1.2f", values.LiveB * factor));
}

// --- fields ------------------------------------------------------------------------

void TCToolI::EditClick(TObject* Sender) {
    // Each entry pairs an edit's Tag with the range given in the header, a count that matches the
    // decimals RecordToScreen shows, and the control whose caption names the field.
    kit::RunKeypadField(this, dynamic_cast<TEdit*>(Sender),
                        {
                            {0, 0, 999.99, 2, Label2},
                            {1, 0, 3.999, 2, Label4},
                            {2, 0, 3.999, 2, Label6},
                            {3, 0, 100, 0, Label8},
                            {4, 0, 100, 0, Label10},
                            {5, 90, 110, 1, GroupBox2},
                        });
}

void TCToolI::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Clearing the key keeps the Enter from reaching the edit; it only opens the keypad.
    Key = 0;
    EditClick(Sender);
}

void TCToolI::ScreenToRecord(ToolProofreadRecord& record) const {
    // Reset first, so LiveA, LiveB and any field that does not parse go out as 0. Transmit and
    // SaveFile check the text beforehand for that reason.
    record = ToolProofreadRecord{};
    record.Full_scale = static_cast<float>(StrToFloatDef(Fsc->Text(), 0.0));
    record.Full_scale_out = static_cast<int16_t>(OutputHundredths(Fso->Text()).value_or(0));
    record.CAL_voltage = static_cast<uint16_t>(VoltageHundredths(Cvo->Text()).value_or(0));
    record.ZERO_alowance = kit::WordOrZero(Zer->Text());
    record.CAL_alowance = kit::WordOrZero(Cal->Text());
    record.Override_rate = static_cast<int16_t>(OverrideTenths(Ove->Text()).value_or(0));
    record.OverrideUuseFlag = SpeedButton1->Down() ? 1 : 0;
}

void TCToolI::RecordToScreen(const ToolProofreadRecord& record) {
    Fsc->SetText(Format("%1.2f", record.Full_scale));
    Fso->SetText(Format("%1.2f", record.Full_scale_out * 0.01));
    Cvo->SetText(Format("%1.2f", record.CAL_voltage * 0.01));
    Zer->SetText(IntToStr(record.ZERO_alowance));
    Cal->SetText(IntToStr(record.CAL_alowance));
    Ove->SetText(Format("%1.1f", record.Override_rate * 0.1));
    (record.OverrideUuseFlag != 0 ? SpeedButton1 : SpeedButton2)->SetDown(true);
}

// ZERO, CAL and override are always written, so they are always checked. Full scale, its output
// and the CAL voltage are checked only with the permission, because without it Transmit asks the
// spindle to keep them. Full scale is checked in hundredths against int32 although the record
// stores a float.
bool TCToolI::CheckFields() const {
    bool ok = IsWord(Zer->Text()) && IsWord(Cal->Text()) && OverrideTenths(Ove->Text());
    // The calibration itself is written only with the permission.
    if (ok && Pw->Checked())
        ok = kit::ScaledText(Fsc->Text(), 100, Int32::min(), Int32::max()) &&
             OutputHundredths(Fso->Text()) && VoltageHundredths(Cvo->Text());
    if (!ok)
        kit::ShowWarning(kit::kInputError);
    return ok;
}

// --- buttons -----------------------------------------------------------------------

void TCToolI::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        OpenFile();
        break;
    case 1:
        SaveFile();
        break;
    case 2:
        Transmit();
        break;
    case 3:
        Receive();
        break;
    case 4:
        Close();
        break;
    default:
        break;
    }
}

// Runs the same transfer as Receive and Monitor with mode 2; its last argument is true when the
// permission box is clear.
void TCToolI::Transmit() {
    if (spindle_ < 1 || !CheckFields())
        return;
    ToolProofreadRecord record;
    ScreenToRecord(record);
    // Without the permission the spindle keeps its full scale, full-scale
    // output and CAL voltage.
    const bool ok = settings::RunTransmit(this, spindle_, settings::Ask::Question, [&] {
        return WinComms &&
               WinComms->TransferToolProofreadValues(spindle_, &record, 2, !Pw->Checked());
    });
    if (ok && Msge)
        Msge->ShowWarningMessageFmt(kToolIToolChanged, spindle_);
}

void TCToolI::Receive() {
    if (spindle_ < 1)
        return;
    ToolProofreadRecord record{};
    // On failure the screen keeps its previous text, and ShowOutcome reports either result.
    const bool ok = WinComms && WinComms->TransferToolProofreadValues(spindle_, &record, 1, false);
    if (ok)
        RecordToScreen(record);
    kit::ShowOutcome(ok);
}

void TCToolI::OpenFile() {
    if (!OpenDialog->Execute())
        return;
    ToolProofreadRecord record;
    // Reads exactly one record's size; on failure the screen is left unchanged.
    if (!kit::ReadRecordFile(OpenDialog->FileName, &record, sizeof record)) {
        kit::ShowFileWarning(OpenDialog->FileName);
        return;
    }
    RecordToScreen(record);
}

// Checks every field, whatever the permission box says, because the file keeps them all. Checks
// run in array order and only the first failure is named; for example, a ZERO allowance of "70000"
// names that field's caption.
bool TCToolI::FieldsFitFile() const {
    const struct {
        const TEdit* edit;
        const TControl* label;
        bool fits;
    } fields[] = {
        {Fsc, Label2, kit::ScaledText(Fsc->Text(), 100, Int32::min(), Int32::max()).has_value()},
        {Fso, Label4, OutputHundredths(Fso->Text()).has_value()},
        {Cvo, Label6, VoltageHundredths(Cvo->Text()).has_value()},
        {Zer, Label8, IsWord(Zer->Text())},
        {Cal, Label10, IsWord(Cal->Text())},
        {Ove, GroupBox2, OverrideTenths(Ove->Text()).has_value()},
    };
    for (const auto& f : fields) {
        if (!f.fits) {
            kit::ShowFieldWarning(kit::kInputError, kit::FieldName(f.label->Caption()));
            return false;
        }
    }
    return true;
}

void TCToolI::SaveFile() {
    // The fields are checked before the dialog, so a bad value is reported before a file name is
    // chosen.
    if (!FieldsFitFile() || !SaveDialog->Execute())
        return;
    ToolProofreadRecord record;
    // The raw record bytes are saved, with the monitor values as 0.
    ScreenToRecord(record);
    if (!WriteFileAtomic(SaveDialog->FileName, &record, sizeof record))
        kit::ShowFileWarning(SaveDialog->FileName);
}
