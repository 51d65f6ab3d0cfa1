/*
 * Polls the A/D monitor values of one chosen spindle on a timer and shows them in five panels,
 * with the spindle state in the status bar. The poll interval and the chosen list index come from
 * the forms file on show and are written back on close; FormCloseQuery stops the timer before
 * saving. Each tick reads the state first and reads the monitor record only when the spindle
 * answers. The panels use the store's display formats. The position button opens the standard
 * position dialog modally.
 */
#include "tools/ZTQMasterCADmo.h"

#include "core/access/ControllerRecords.h"
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterCSpos.h"
#include "core/shell/CollectionPoll.h"
#include "core/store/DBase.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCADmo> CADmo;

namespace {

constexpr const char* kADmoSection = "CADmo";
constexpr int kDefaultInterval = 300;
constexpr int kNoAnswer = 3; // the state of a spindle that does not answer

// A value in the store's display format `format` (two decimals without a store).
std::string InFormat(const std::string TDBase::*format, double value) {
    return kit::FormatValue(DBase ? DBase->*format : std::string("%1.2f"), value);
}

} // namespace

TCADmo::TCADmo(TComponent* Owner) : TForm(Owner) {
    BuildCADmo(this);
    kit::AddNumberItems(SNo, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCADmo::FormShow(TObject*) {
    RestorePlacement(this, kADmoSection);
    // The defaults, interval 300 and list index 0, are passed for when the file holds no value.
    Timer->SetInterval(kit::ReadTimerInterval(kADmoSection, "TimerInterval", kDefaultInterval));
    SNo->SetItemIndex(kit::ReadListIndex(kADmoSection, "SpindleIndex", SNo->Items()->Count(), 0));
    Timer->SetEnabled(true);
}

void TCADmo::FormCloseQuery(TObject*, bool&) {
    Timer->SetEnabled(false);
    SaveSettings();
}

void TCADmo::SaveSettings() {
    SavePlacement(this, kADmoSection);
    TIniFile ini(FormsFile());
    ini.WriteInteger(kADmoSection, "TimerInterval", Timer->Interval());
    // With no item chosen, the stored index stays as it was.
    if (SNo->ItemIndex() >= 0)
        ini.WriteInteger(kADmoSection, "SpindleIndex", SNo->ItemIndex());
}

void TCADmo::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCADmo::FormKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        Key = 0;
        Close();
    }
}

void TCADmo::TimerTimer(TObject*) {
    // The previous state is restored rather than forced on, so a tick after FormCloseQuery leaves
    // the timer off.
    const bool running = Timer->Enabled();
    Timer->SetEnabled(false);
    ShowValues();
    Timer->SetEnabled(running);
}

// The state comes from its own read: the monitor record carries none.
void TCADmo::ShowValues() {
    const int spindle = GetSelectedNumber(SNo);
    // Only the low 16 bits carry the state. Without WinComms the state is kNoAnswer, so the next
    // condition never dereferences it.
    int state = WinComms ? WinComms->ReadSpindleState(spindle, nullptr) & 0xFFFF : kNoAnswer;
    AdMonitorRecord values{};
    if (state != kNoAnswer && WinComms->ReadAdMonitor(spindle, &values, 0)) {
        Loa->SetCaption(InFormat(&TDBase::LoadFormat, values.Motor.Value10));
        Spd->SetCaption(InFormat(&TDBase::SpeedFormat, values.Speed));
        Str->SetCaption(InFormat(&TDBase::StrokeFormat, values.Position));
        Kai->SetCaption(Format("%d", values.Value722[0]));
        Zik->SetCaption(Format("%d", values.Value722[1]));
    } else {
        // A failed record read also shows as not answering, even when the state read succeeded.
        state = kNoAnswer;
        for (TPanel* p : {Str, Loa, Spd, Zik, Kai})
            p->SetCaption("");
    }
    StatusBar->Panels(0)->SetText(SpindleStateName(state));
}

void TCADmo::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    if (button->Tag != 1) {
        Close();
        return;
    }
    TCSpos* dialog =
        TCSpos::CreateForSpindle(GetSelectedNumber(SNo), &selection_, &position_, this);
    CSpos = dialog;
    dialog->ShowModal();
    dialog->Free();
}
