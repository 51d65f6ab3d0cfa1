/*
 * A dialog for one spindle's tool block, which watches its torque and reads and writes its
 * override. The constructor fills the spindle list and selects the spindle it is given. While
 * Monitor ON is down, the timer calls Monitor on each tick, which reads the proofread values in
 * mode 3 and shows LiveB, scaled by the override percent when Override ON is down. Transmit sends
 * the override in tenths with its on/off flag in mode 4, and Receive reads them back in mode 1.
 * Closing stops the timer, saves the window placement and frees the form.
 */
#include "tools/ZTQMasterCToolN.h"

#include "core/access/ControllerRecords.h"
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <cstdint>
#include <limits>

FormRef<TCToolN> CToolN;

namespace {

constexpr const char* kToolNSection = "CToolN";

} // namespace

TCToolN::TCToolN(TComponent* Owner, int spindle) : TForm(Owner) {
    BuildCToolN(this);
    kit::AddNumberItems(SNo, true);
    if (Language)
        Language->TranslateForm(this);
    // Spindle 5 selects index 4; a value outside 1-32 leaves no entry selected.
    SNo->SetItemIndex(spindle >= 1 && spindle <= 32 ? spindle - 1 : -1);
}

void TCToolN::FormShow(TObject*) {
    RestorePlacement(this, kToolNSection);
}

void TCToolN::FormCloseQuery(TObject*, bool&) {
    // The form is freed on close, so the timer is stopped first to keep a tick from running
    // against it.
    Timer->SetEnabled(false);
    SaveSettings();
}

void TCToolN::SaveSettings() {
    SavePlacement(this, kToolNSection);
}

void TCToolN::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCToolN::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    // Monitor ON / OFF run the timer; Override ON / OFF only change the
    // monitor's factor and the flag Transmit sends.
    if (button && (button->Tag == 0 || button->Tag == 1))
        Timer->SetEnabled(SpeedButton3->Down());
}

void TCToolN::TimerTimer(TObject*) {
    // The timer is off during the transfer so that a slow read cannot overlap the next tick; it
    // restarts only if Monitor ON is still down.
    Timer->SetEnabled(false);
    Monitor();
    Timer->SetEnabled(SpeedButton3->Down());
}

void TCToolN::Monitor() {
    const int spindle = GetSelectedNumber(SNo);
    ToolProofreadRecord values{};
    if (spindle < 1 || !WinComms ||
        !WinComms->TransferToolProofreadValues(spindle, &values, 3, false))
        return;
    const auto percent = TryStrToFloat(Ove->Text());
    // With Override ON down and the text "80", the factor is 0.8, so a LiveB of 10 shows "8.00".
    // Text that is not a number gives a factor of 1.0.
    const double factor = SpeedButton1->Down() && percent ? *percent / 100 : 1.0;
    Trq->SetCaption(Format("%1.2f", values.LiveB * factor));
}

void TCToolN::BitBtnClick(TObject* Sender) {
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
    case 2:
        Close();
        break;
    default:
        break;
    }
}

void TCToolN::Transmit() {
    const int spindle = GetSelectedNumber(SNo);
    if (spindle < 1)
        return;
    // An override that is no number would go out as 0 %.
    const auto tenths = kit::ScaledText(Ove->Text(), 10, std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max());
    // Text such as "12.5" becomes 125; text that is not a number, or that falls outside the int16
    // range, sends nothing.
    if (!tenths) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    ToolProofreadRecord record{};
    record.Override_rate = static_cast<int16_t>(*tenths);
    record.OverrideUuseFlag = SpeedButton1->Down() ? 1 : 0;
    settings::RunTransmit(this, spindle, settings::Ask::Question, [&] {
        return WinComms && WinComms->TransferToolProofreadValues(spindle, &record, 4, false);
    });
}

void TCToolN::Receive() {
    const int spindle = GetSelectedNumber(SNo);
    if (spindle < 1)
        return;
    ToolProofreadRecord record{};
    const bool ok = WinComms && WinComms->TransferToolProofreadValues(spindle, &record, 1, false);
    if (ok) {
        // The rate comes back in tenths, so 125 is shown as "12.5".
        Ove->SetText(Format("%1.1f", record.Override_rate * 0.1));
        (record.OverrideUuseFlag != 0 ? SpeedButton1 : SpeedButton2)->SetDown(true);
    }
    kit::ShowOutcome(ok);
}
