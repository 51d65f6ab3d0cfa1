/*
 * Shows the controller clock of a chosen spindle beside the PC clock, and sends the PC time to one
 * spindle or to all of them. A timer refreshes the PC panels from PcClock. The controller panels
 * change only on Receive, on a new spindle choice, or after a transmit that succeeded. Both sets
 * of panels go through ShowDateTime, which splits a TDateTime into six panel captions. Receive and
 * Transmit both stop at spindle 0, and a transmit reads back the clock it has just set.
 */
#include "tools/ZTQMasterADate.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

FormRef<TADate> ADate;
std::function<TDateTime()> TADate::PcClock = [] { return Now(); };

namespace {

constexpr const char* kDateSection = "ADate";
constexpr int kInvalidClock = 122;
constexpr int kSentToAll = 123;

} // namespace

TADate::TADate(TComponent* Owner) : TForm(Owner) {
    BuildADate(this);
    settings::BecomeSettingsWindow(this, Sp, true);
}

void TADate::FormShow(TObject*) {
    RestorePlacement(this, kDateSection);
    Sp->SetItemIndex(0);
    if (BitBtn2->CanFocus())
        BitBtn2->SetFocus();
    Receive();
    // Fills the PC panels at once instead of waiting up to one timer interval for the first tick.
    TimerTimer(Timer);
}

void TADate::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TADate::SaveSettings() {
    SavePlacement(this, kDateSection);
}

void TADate::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TADate::ComboBoxClick(TObject*) {
    Receive();
}

void TADate::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        Receive();
        break;
    case 1:
        Transmit();
        break;
    default:
        Close();
        break;
    }
}

void TADate::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    ShowDateTime(PcPanels(), PcClock());
    Timer->SetEnabled(true);
}

void TADate::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    // Spindle number 0 reads nothing; the user only gets a warning.
    if (spindle == 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    RefreshControllerPanels(spindle);
}

void TADate::Transmit() {
    const int spindle = GetSelectedNumber(Sp);
    if (spindle == 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    // Nothing answers a broadcast, so "ALL" cannot claim that the clocks
    // took the time; its notice says what was done and what to check.
    const bool all = spindle == settings::kAllSpindles;
    settings::RunTransmit(
        this, spindle, settings::Ask::Nothing,
        [&] {
            TDateTime now = PcClock();
            if (!WinComms || !WinComms->TransferClock(spindle, &now, 1))
                return false;
            // Reading back shows what the controller now holds; for "ALL" no read is tried, and
            // the panels are only blanked.
            RefreshControllerPanels(spindle);
            return true;
        },
        all ? kSentToAll : settings::kSettingsStored);
}

void TADate::RefreshControllerPanels(int spindle) {
    TDateTime value = 0;
    bool invalid = false;
    // For "ALL" no read is tried, so invalid stays false and no warning appears.
    if (spindle != settings::kAllSpindles && WinComms &&
        WinComms->TransferClock(spindle, &value, 0, &invalid)) {
        ShowDateTime(ControllerPanels(), value);
        return;
    }
    for (TPanel* p : ControllerPanels())
        p->SetCaption("");
    if (invalid && Msge)
        Msge->ShowWarningMessageFmt(kInvalidClock, spindle);
}

void TADate::ShowDateTime(const std::array<TPanel*, 6>& panels, TDateTime value) {
    // Captions carry no zero padding: 14:05:09 shows as 14, 5 and 9, and the milliseconds are
    // dropped.
    int parts[6] = {};
    int msec = 0;
    DecodeDate(value, parts[0], parts[1], parts[2]);
    DecodeTime(value, parts[3], parts[4], parts[5], msec);
    for (int i = 0; i < 6; ++i)
        panels[static_cast<std::size_t>(i)]->SetCaption(IntToStr(parts[i]));
}
