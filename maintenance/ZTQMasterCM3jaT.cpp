/*
 * A child window for the torque monitor of a spindle's servo amplifier. Pressing Monitor reads the
 * firmware version, the live torque words (kept in saved_) and the stored gain and offset, then
 * reads the voltage monitor on a timer. Each spin edit change computes a DAC value and writes it
 * in range. clean_ records whether live values may differ from what is stored. Releasing Monitor
 * or closing restores saved_ when not clean and turns the relay off. Transmit stores gain and
 * offset to EEPROM and marks the state clean.
 */
#include "maintenance/ZTQMasterCM3jaT.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>

FormRef<TCM3jaT> CM3jaT;

namespace {

constexpr const char* kM3jaTSection = "CM3jaT";
constexpr int kDefaultSpindleIndex = 1;

// Operations of the torque accessor.
enum TorqueOperation {
    kReadLive = 0,    // the torque words, then the relay on
    kReadVoltage = 1, // the amplifier's voltage monitor
    kRelayOff = 2,
    kWriteDac = 3,
    kStore = 4, // gain and offset into the EEPROM
    kReadStored = 6,
    kReadVersion = 7,
    kWriteLive = 8, // the torque words without the command
};

constexpr double kVoltsPerUnit = 0.01;

bool Torque(int spindle, int32_t* value, TorqueOperation operation) {
    return WinComms && WinComms->TransferAmpTorque(spindle, value, operation);
}

} // namespace

TCM3jaT::TCM3jaT(TComponent* Owner, bool transmitVisible) : TForm(Owner) {
    BuildCM3jaT(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    // The Transmit button appears only when the creator asks for it.
    BitBtn1->SetVisible(transmitVisible);
    // "Monitor" shows in bold while it is down.
    TFont bold = *SpeedButton1->Font();
    bold.SetStyle(fsBold);
    SpeedButton1->SetDownFont(bold);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCM3jaT::FormShow(TObject*) {
    RestorePlacement(this, kM3jaTSection);
    Sp->SetItemIndex(kit::ReadListIndex(kM3jaTSection, "SpindleIndex", Sp->Items()->Count(),
                                        kDefaultSpindleIndex));
    // Nothing has been changed yet, so a stop right after showing writes no live words back.
    clean_ = true;
}

void TCM3jaT::FormCloseQuery(TObject*, bool&) {
    // Closing while monitoring first runs the stop, so the relay is turned off.
    if (SpeedButton1->Down()) {
        SpeedButton1->SetDown(false);
        StopMonitor();
    }
    SaveSettings();
}

void TCM3jaT::SaveSettings() {
    SavePlacement(this, kM3jaTSection);
    WritePrivateProfileString(kM3jaTSection, "SpindleIndex", IntToStr(Sp->ItemIndex()),
                              FormsFile());
}

void TCM3jaT::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

int TCM3jaT::Spindle() const {
    return GetSelectedNumber(Sp);
}

bool TCM3jaT::OldLayout() const {
    const auto v = static_cast<uint32_t>(version_);
    // For example, 0x0001002C (1 and 44) is old, while 0x0001002D and 0x00020000 are not.
    return (v >> 16) == 1 && (v & 0xFFFF) < 45;
}

int TCM3jaT::DacValue() const {
    if (OldLayout())
        return CSpinEdit2->Value();
    // For example, offset 100, gain 20 and CSpinEdit1 at 5 give 100 + 2.0 * 5 = 110. trunc rounds
    // toward zero, so -12.7 becomes -12.
    const double d = CSpinEdit3->Value() + (CSpinEdit2->Value() * 0.1) * CSpinEdit1->Value();
    return static_cast<int>(std::trunc(d));
}

void TCM3jaT::SetMonitorControls(bool on) {
    Sp->SetEnabled(!on);
    // CSpinEdit1 and CSpinEdit3 are used only in the newer layout while monitoring; the spindle is
    // locked while monitoring.
    CSpinEdit1->SetEnabled(on && !OldLayout());
    CSpinEdit2->SetEnabled(on);
    CSpinEdit3->SetEnabled(CSpinEdit1->Enabled());
}

bool TCM3jaT::StartMonitor() {
    const int spindle = Spindle();
    int32_t stored = 0;
    // The reads run in order and stop at the first failure, so version_ and saved_ may already
    // hold new values when the warning shows.
    if (!Torque(spindle, &version_, kReadVersion) || !Torque(spindle, &saved_, kReadLive) ||
        !Torque(spindle, &stored, kReadStored)) {
        kit::ShowWarning(kit::kCommError);
        return false;
    }
    // Each field that changes writes its DAC value at once.
    const auto packed = static_cast<uint32_t>(stored);
    // The halves are sign-extended. For example, 0xFFFF0064 gives gain -1 and offset 100.
    CSpinEdit2->SetValue(static_cast<int16_t>(packed >> 16));
    CSpinEdit3->SetValue(static_cast<int16_t>(packed & 0xFFFF));
    SetMonitorControls(true);
    // An immediate tick shows the voltage, and it also starts the timer, since TimerTimer
    // re-enables it on exit.
    TimerTimer(Timer);
    return true;
}

void TCM3jaT::StopMonitor() {
    Timer->SetEnabled(false);
    SetMonitorControls(false);
    const int spindle = Spindle();
    int32_t value = saved_;
    // The live words from the start are written back only after a change that was not stored.
    if (!clean_)
        Torque(spindle, &value, kWriteLive);
    // The relay goes off in every case, and the result is ignored.
    Torque(spindle, &value, kRelayOff);
}

void TCM3jaT::SpeedButtonClick(TObject*) {
    if (!SpeedButton1->Down())
        StopMonitor();
    else if (!StartMonitor())
        SpeedButton1->SetDown(false);
}

void TCM3jaT::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    int32_t raw = 0;
    // For example, raw 1234 shows "12.34"; a failed read blanks the caption.
    VolM->SetCaption(Torque(Spindle(), &raw, kReadVoltage) ? Format("%1.2f", raw * kVoltsPerUnit)
                                                           : std::string());
    Timer->SetEnabled(true);
}

void TCM3jaT::CSpinEditChange(TObject*) {
    const int d = DacValue();
    DacM->SetCaption(IntToStr(d));
    // A value out of range shows in red and is not written, but it still marks the state as
    // changed.
    const bool writable = d >= kDacMin && d <= kDacMax;
    DacM->Font()->SetColor(writable ? clBlack : clRed);
    if (writable) {
        int32_t value = d;
        Torque(Spindle(), &value, kWriteDac);
    }
    clean_ = false;
}

void TCM3jaT::Transmit() {
    // Gain in the high half, offset in the low half.
    const uint32_t packed = (static_cast<uint32_t>(CSpinEdit2->Value()) << 16) |
                            (static_cast<uint32_t>(CSpinEdit3->Value()) & 0xFFFF);
    int32_t value = static_cast<int32_t>(packed);
    const bool ok = Torque(Spindle(), &value, kStore);
    if (ok)
        clean_ = true;
    kit::ShowOutcome(ok);
}

void TCM3jaT::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 0 is Transmit; any other tag closes the window.
    if (button->Tag == 0)
        Transmit();
    else
        Close();
}
