/*
 * Drives the communication test window. Start fixes the spindle and direction and sends the start;
 * a timer then reads the loop and error counters. Stop sends the stop to that same spindle and
 * direction, and closing while the test runs stops it first. "Setting" goes through the main
 * window's command dispatcher.
 */
#include "maintenance/ZTQMasterCTcom.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>

FormRef<TCTcom> CTcom;

namespace {

constexpr const char* kTcomSection = "CTcom";
// Operations of TWinComms::CommTestControl.
constexpr int kStart = 0;
constexpr int kTcomStop = 1;
constexpr int kReadCounters = 2;
constexpr int kResetCounters = 3;

short ChosenDirection(const TRadioGroup* directions) {
    // No chosen item (-1) counts as direction 0.
    return static_cast<short>(directions->ItemIndex() < 0 ? 0 : directions->ItemIndex());
}

} // namespace

TCTcom::TCTcom(TComponent* Owner) : TForm(Owner) {
    BuildCTcom(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    // A translation fills the directions anew; the first is the default.
    Rg1->SetItemIndex(0);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCTcom::FormSettings(int mode) {
    kit::KeepPlaceAndSpindle(this, kTcomSection, Sp, mode);
}

void TCTcom::FormShow(TObject*) {
    FormSettings(0);
    ShowRunning(running_);
}

void TCTcom::FormCloseQuery(TObject*, bool&) {
    if (running_) {
        // The Stop button is pressed down first so the pair shows the stopped state.
        SpeedButton2->SetDown(true);
        StopTest();
    }
    FormSettings(1);
}

void TCTcom::FormClose(TObject*, TCloseAction& Action) {
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCTcom::ShowRunning(bool running) {
    running_ = running;
    // Counters are polled only while running, and spindle and direction cannot be changed then.
    Timer->SetEnabled(running);
    Sp->SetEnabled(!running);
    Rg1->SetEnabled(!running);
    // The port setting belongs to the main window's commands.
    BitBtn2->SetEnabled(!running && MainDispatcher().Has(cmd::SettingPort));
}

void TCTcom::SpeedButtonClick(TObject* Sender) {
    if (Sender == SpeedButton1)
        StartTest();
    else
        StopTest();
}

void TCTcom::StartTest() {
    // While it runs, a second press sends the start of the running test again.
    const int spindle = running_ ? runSpindle_ : GetSelectedNumber(Sp);
    // A spindle number of 0 keeps the test stopped: the Stop button goes back down and a warning
    // shows.
    if (spindle == 0) {
        SpeedButton2->SetDown(true);
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    if (!running_) {
        runSpindle_ = spindle;
        runDirection_ = ChosenDirection(Rg1);
    }
    ShowRunning(true);
    // Not reported: the counters show whether the test runs.
    short direction = runDirection_;
    if (WinComms)
        WinComms->CommTestControl(runSpindle_, &direction, kStart);
}

void TCTcom::StopTest() {
    // A running test is stopped on the spindle and direction it started with.
    int spindle = runSpindle_;
    short direction = runDirection_;
    if (!running_) {
        // A second press of "Stop" sends the stop of what is chosen now.
        spindle = GetSelectedNumber(Sp);
        direction = ChosenDirection(Rg1);
    }
    ShowRunning(false);
    // Nothing is sent for spindle 0, but the window still shows stopped.
    if (spindle != 0 && WinComms)
        WinComms->CommTestControl(spindle, &direction, kTcomStop);
}

void TCTcom::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    ShowCounters();
    // Re-enabled only while the test still runs.
    Timer->SetEnabled(running_);
}

void TCTcom::ShowCounters() {
    if (runSpindle_ == 0)
        return;
    short counters[2] = {};
    // A failed read or no comms object blanks both panels.
    if (!WinComms || !WinComms->CommTestControl(runSpindle_, counters, kReadCounters)) {
        LCnt->SetCaption("");
        ECnt->SetCaption("");
        return;
    }
    // Counters are shown unsigned, so a raw -1 reads as 65535.
    LCnt->SetCaption(IntToStr(static_cast<std::uint16_t>(counters[0])));
    ECnt->SetCaption(IntToStr(static_cast<std::uint16_t>(counters[1])));
}

void TCTcom::BitBtnClick(TObject* Sender) {
    if (Sender == BitBtn1) {
        // The panels show 0 whatever the write gave.
        short zeros[2] = {};
        const int spindle = GetSelectedNumber(Sp);
        // The reset goes to the spindle selected now, not the running one.
        if (spindle != 0 && WinComms)
            WinComms->CommTestControl(spindle, zeros, kResetCounters);
        LCnt->SetCaption("0");
        ECnt->SetCaption("0");
    } else if (Sender == BitBtn2) {
        OpenContext context;
        context.owner = Application->MainForm();
        MainDispatcher().Dispatch(cmd::SettingPort, context, kit::ShowWarning);
    } else {
        // The timer stops and pending messages are handled before the window closes.
        Timer->SetEnabled(false);
        Application->ProcessMessages();
        Close();
    }
}
