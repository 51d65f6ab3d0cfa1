#include "tools/ZTQMasterCMoto.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterCSpos.h"
#include "core/shell/CollectionPoll.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/ZTQMasterCMotoS.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

FormRef<TCMoto> CMoto;

namespace {

constexpr const char* kMotoSection = "CMoto";
constexpr int kMotoDefaultInterval = 300;
constexpr int kSpeedPageSize = 15000;
constexpr int kNoSpeed = 40;         // the instruction speed is 0
constexpr int kNoTool = 7;           // no tool registered on the spindle
constexpr int kBusy = 146;           // in action or in origin return: the window closes
constexpr int kNotStopped = 120;     // a stop did not arrive
constexpr int kToolUnusable = 121;   // lead, gear rate or pulse count 0
constexpr int kOriginState = 6;      // `ReadSpindleState`: origin return
constexpr int kStateUnread = 3;      // `ReadSpindleState`: the read failed
constexpr double kToolSpeedCap = 30; // mm/s: the speed bars' top without the debug menu

// How long an origin return the window asked for may take to show at the
// controller before Origin counts as released, in ms (as ticks of the timer).
constexpr int kOriginWaitMs = 2000;

// Motion commands of `SendMotionCommand`.
constexpr int kStop = 0;
constexpr int kPosition = 1;
constexpr int kJogCw = 2;
constexpr int kJogCcw = 3;
constexpr int kPositionStop = 6;

// Motion states that end a positioning (monitor word 0).
constexpr int kMotionIdle = 0;
constexpr int kMotionArrived = 11;

// The driver status code the error panel shows.
int16_t lastDriverCode = 0;

// Bar value to shown value, and its format, by `Standard` and then the bar's
// Tag (0 instruction speed, 1 restriction speed, 2 load, 3 current).
constexpr double kDivisor[2][4] = {{1, 1, 100, 100}, {100, 100, 100, 100}};
constexpr const char* kFormat[2][4] = {{"%1.0f", "%1.0f", "%1.2f", "%1.2f"},
                                       {"%1.2f", "%1.2f", "%1.2f", "%1.2f"}};

// a / b, or 0 when b is 0 or the quotient is no finite number.
double SafeDivide(double a, double b) {
    if (b == 0.0)
        return 0.0;
    const double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

// Cut toward zero into the int32 range; 0 for a value that is no finite
// number.
int32_t Truncate(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// A keypad number in bar units, cut as scaled controller values are.
int32_t Scaled(double v, double scale) {
    return Truncate((v + (v < 0 ? -0.0001 : 0.0001)) * scale);
}

std::string MotoShown(const std::string TDBase::*format, double value) {
    return kit::FormatValue(DBase ? DBase->*format : std::string("%1.2f"), value);
}

std::string Translated(const char* key, const char* def) {
    return Language ? Language->GetText(kMotoSection, key, def) : std::string(def);
}

void Enable(TControl* c, bool enabled) {
    if (c->Enabled() != enabled)
        c->SetEnabled(enabled);
}

void Enable(std::initializer_list<TControl*> controls, bool enabled) {
    for (TControl* c : controls)
        Enable(c, enabled);
}

} // namespace

TCMoto::TCMoto(TComponent* Owner) : TForm(Owner) {
    BuildCMoto(this);
    kit::AddNumberItems(SNo, true);
    if (Language)
        Language->TranslateForm(this);
    // The program losing the focus ends a JOG as the window's own
    // deactivation does.
    Application->OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    SetFormStyle(fsMDIChild);
    Show();
}

void TCMoto::FormShow(TObject*) {
    RestorePlacement(this, kMotoSection);
    LoadSettings();
    SSpd->SetPageSize(kSpeedPageSize);
    RSpd->SetPageSize(kSpeedPageSize);
    ClearValueDisplays();
    BringToFront();
    SetBarValue(SSpd, 0);
    SetBarValue(RSpd, restrictionSpeed_);
    SetBarValue(RTrq, 0);
    motorActive_ = false;
    positioning_ = false;
    Timer1->SetEnabled(true);
    ShowControlStates();
}

void TCMoto::LoadSettings() {
    TIniFile ini(FormsFile());
    Timer1->SetInterval(
        kit::ReadTimerInterval(kMotoSection, "Timer1Interval", kMotoDefaultInterval));
    Can->SetText(ini.ReadString(kMotoSection, "TargetAngle", "0"));
    restrictionSpeed_ = ini.ReadInteger(kMotoSection, "RestrictionSpeed", 0);
    CheckBox1->SetChecked(ini.ReadBool(kMotoSection, "TorqueCheck", false));
    CheckBox2->SetChecked(ini.ReadBool(kMotoSection, "CurrentCheck", false));
    Standard = ini.ReadInteger(kMotoSection, "Standard", 0) == 1 ? 1 : 0;
    debugMenu_ = ini.ReadBool("Main", "MainMenu_Debug", false);
}

void TCMoto::SaveSettings() {
    SavePlacement(this, kMotoSection);
    TIniFile ini(FormsFile());
    ini.WriteInteger(kMotoSection, "Timer1Interval", Timer1->Interval());
    ini.WriteString(kMotoSection, "TargetAngle", Can->Text());
    ini.WriteInteger(kMotoSection, "RestrictionSpeed", BarValue(RSpd));
    ini.WriteBool(kMotoSection, "TorqueCheck", CheckBox1->Checked());
    ini.WriteBool(kMotoSection, "CurrentCheck", CheckBox2->Checked());
    ini.WriteInteger(kMotoSection, "Standard", Standard);
    if (SNo->ItemIndex() >= 0)
        ini.WriteInteger(kMotoSection, "SpindleNumber", SNo->ItemIndex());
}

void TCMoto::FormCloseQuery(TObject*, bool& CanClose) {
    SaveSettings();
    LeaveManualOperation();
    // Should another window keep the program open, this one shows that it
    // has no spindle any more.
    SNo->SetItemIndex(-1);
    ShowControlStates();
    CanClose = true;
}

void TCMoto::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCMoto::FormDestroy(TObject*) {
    Application->OnDeactivate = nullptr;
}

void TCMoto::FormDeactivate(TObject*) {
    if (jogButton_)
        jogButton_->EndPress(); // its release stops the motor
}

// In 64 bits: a tool's range may reach the ends of the int32 range, and a
// value from the settings may lie anywhere.
int TCMoto::BarValue(const TTrackBar* bar) {
    return static_cast<int>(int64_t{bar->Max()} + bar->Min() - bar->Position());
}

int TCMoto::ClampedPosition(const TTrackBar* bar, int value) {
    const int64_t position = int64_t{bar->Max()} + bar->Min() - value;
    return static_cast<int>(std::clamp<int64_t>(position, bar->Min(), bar->Max()));
}

void TCMoto::SetBarValue(TTrackBar* bar, int value) {
    bar->SetPosition(ClampedPosition(bar, value));
    TrackBarChange(bar); // also when the position stayed
}

void TCMoto::ClearValueDisplays() {
    for (TPanel* p : {Ran, SSpdM, RTrqM, RVolM, Err})
        p->SetCaption("");
    for (int i : {1, 3, 5, 6})
        StatusBar->Panels(i)->SetText("");
}

void TCMoto::ShowControlStates() {
    const bool manual = currentSpindle_ > 0;
    const bool ready = manual && toolRead_;
    const bool usable = ready && toolUsable_;
    const bool jog = jogButton_ != nullptr;
    const bool origin = SpeedButton7->Down();
    // A positioning or an origin return leaves only its own button, Stop and
    // Servo OFF (the boxes stay enabled, what is in them not).
    const bool action = positioning_ || origin;

    Enable({SNo, Label1, Label2}, !jog && !action);
    Enable(BitBtn2, !action);
    Enable({SpeedButton2, BitBtn1}, manual);
    Enable({Label3, Acc, Label5, SpeedButton5, SpeedButton6, BitBtn4, BitBtn3},
           ready && !jog && !action);
    Enable(SpeedButton7, ready && !jog && (!action || origin));

    Enable(GroupBox1, usable && !jog);
    Enable({Label4, Label7, Label8, Can, Label9, Gsz}, !action);
    // A speed button is greyed by its own Enabled only.
    Enable(SpeedButton1, usable && !jog && !origin);
    Enable(GroupBox2, usable);
    Enable({SpeedButton3, SpeedButton4}, usable && !action);
    Enable(GroupBox3, usable && !jog);
    Enable({Panel4, SSpdLmax, SSpd, SSpdLmin, SSpdC}, !action);
    Enable(GroupBox4, ready && !jog);
    Enable({Panel6, RSpdLmax, RSpd, RSpdLmin, RSpdC}, usable && !action);
    Enable({Panel8, RTrqLmax, RTrq, RTrqLmin, RTrqC, CheckBox1}, !action);
}

// --- spindle ---------------------------------------------------------------

void TCMoto::SNoChange(TObject*) {
    const int spindle = StrToIntDef(SNo->Text(), 0);
    if (spindle < 1 || spindle > 32)
        return;
    // The old spindle is stopped and out of manual operation before anything
    // goes to the new one.
    LeaveManualOperation();
    if (WinComms && WinComms->CheckSpindleBusy(spindle) == 1) {
        Timer1->SetEnabled(false);
        kit::ShowWarning(kBusy);
        Close();
        return;
    }
    if (WinComms)
        WinComms->WriteManualOperation(spindle, 1);
    currentSpindle_ = spindle;
    SetupScales(spindle);
    ReadTool(spindle);
}

void TCMoto::LeaveManualOperation() {
    const int spindle = currentSpindle_;
    if (spindle < 1)
        return;
    bool stopped = false;
    if (jogButton_) {
        jogButton_->EndPress(); // sends the stop
        stopped = !stopOutstanding_;
    }
    // Also a running motor, a positioning, or a stop still outstanding (tried
    // once more).
    if (!stopped)
        SendStop();
    if (stopOutstanding_ && SystemEndUnderWay() && DBase && Msge) {
        // At the system's end (also one that came at the message loop, with
        // no work to stop) the history says, under this window, that the
        // close's stop did not arrive either: nobody reads a notice then.
        std::string text = Msge->FormattedText(kNotStopped, spindle);
        std::replace(text.begin(), text.end(), '\n', ' ');
        DBase->LogOperationText(Caption(), spindle, text);
    }
    if (WinComms)
        WinComms->WriteManualOperation(spindle, 0);
    currentSpindle_ = -1;
    positioning_ = false;
    if (SpeedButton1->Down())
        SpeedButton1->SetDown(false);
    stopOutstanding_ = false;
    stopWarned_ = false;
    motorActive_ = false;
    toolRead_ = false;
    toolUsable_ = false;
    ShowControlStates();
}

void TCMoto::ReadTool(int spindle) {
    ToolRecord record{};
    const int result = WinComms ? WinComms->TransferToolRecord(spindle, 1, 0, &record) : 2;
    toolRead_ = result == 0;
    toolUsable_ = false;
    if (result != 0) {
        tool_ = {};
        Tty->SetCaption("");
        ShowControlStates();
        kit::ShowWarning(result == 1 ? kNoTool : kit::kCommError);
        return;
    }
    tool_ = record;
    Tty->SetCaption(std::string(tool_.Tool_type_name,
                                strnlen(tool_.Tool_type_name, sizeof tool_.Tool_type_name)));
    Acc->SetItemIndex(5);
    // Every conversion of the window divides by these.
    toolUsable_ = tool_.Lead != 0 && tool_.Gear_rate != 0 && std::isfinite(tool_.Gear_rate) &&
                  tool_.Encoder_Pulse != 0 && PulsesPerMillimetre() != 0 &&
                  RpmToMillimetresPerSecond(1) != 0;
    ShowControlStates();
    SetBarValue(RTrq, RTrq->Min() + 1);
    SetBarValue(RTrq, RTrq->Min());
    CheckBox1->SetChecked(true);
    CheckBox2->SetChecked(false);
    if (!toolUsable_)
        kit::ShowWarning(kToolUnusable);
}

bool TCMoto::SetupScales(int spindle) {
    AdMonitorRecord tool{};
    if (!WinComms || !WinComms->ReadAdMonitor(spindle, &tool, 1))
        return false;
    const int oldInstruction = BarValue(SSpd), oldInstructionMax = SSpd->Max();
    const int oldRestriction = BarValue(RSpd), oldRestrictionMax = RSpd->Max();
    const double toolSpeed = tool.MaxSpeed; // mm/s at the motor's top speed
    const bool toolAxis = Standard == 1;
    double top;
    if (!toolAxis) {
        // The motor speed that moves the tool at 30 mm/s.
        top = debugMenu_ ? tool.MaxMotorSpeed
                         : SafeDivide(tool.MaxMotorSpeed * kToolSpeedCap, toolSpeed);
        Panel4->SetCaption(Translated("SpeedMotorAxis", "Speed(rpm)"));
        Label7->SetCaption(Translated("UnitMotorAxis", "pls"));
        SSpd->SetMax(Truncate(top));
        for (TLabel* l : {SSpdLmax, RSpdLmax})
            l->SetCaption(Format("%1.0f", top));
        for (TLabel* l : {SSpdLmin, RSpdLmin})
            l->SetCaption(Format("%1.0f", 0.0));
    } else {
        top = debugMenu_ ? toolSpeed : kToolSpeedCap;
        Panel4->SetCaption(Translated("SpeedToolAxis", "Speed(mm/S)"));
        Label7->SetCaption(Translated("UnitToolAxis", "mm"));
        SSpd->SetMax(Truncate(top * 100));
        for (TLabel* l : {SSpdLmax, RSpdLmax})
            l->SetCaption(MotoShown(&TDBase::SpeedFormat, top));
        for (TLabel* l : {SSpdLmin, RSpdLmin})
            l->SetCaption(MotoShown(&TDBase::SpeedFormat, 0));
    }
    Panel6->SetCaption(Panel4->Caption());
    Label9->SetCaption(Label7->Caption());
    RSpd->SetMax(SSpd->Max());

    // The load bar stops at 5 % of the tool's maximum load.
    const int32_t loadMax = Truncate(tool.TrqInpMax * 100.0);
    const int32_t loadMin = Truncate(tool.TrqInpMax * 0.05 * 100.0);
    RTrq->SetParams(RTrq->Position(), loadMin, loadMax);
    RTrqLmax->SetCaption(MotoShown(&TDBase::LoadFormat, tool.TrqInpMax));
    RTrqLmin->SetCaption(MotoShown(&TDBase::LoadFormat, loadMin * 0.01));
    const int32_t currentMax = Truncate(tool.MaxRatedCurrent * 100.0);
    const int32_t currentMin = Truncate(tool.MaxRatedCurrent * 100.0 * 0.05);
    RVol->SetParams(RVol->Position(), currentMin, currentMax);
    RVolLmax->SetCaption(Format("%1.2f", currentMax * 0.01));
    RVolLmin->SetCaption(Format("%1.2f", currentMin * 0.01));
    for (TTrackBar* bar : {SSpd, RSpd, RTrq, RVol})
        bar->SetFrequency(
            static_cast<int>(std::max<int64_t>(1, (int64_t{bar->Max()} - bar->Min()) / 10)));

    const double target = ShownNumber(Can->Text()).value_or(0.0);
    Can->SetText(toolAxis ? MotoShown(&TDBase::StrokeFormat, target) : Format("%1.0f", target));

    // The speed bars keep their place in the new range; every edit shows its
    // value in the new units. The first range the window has is a tool's:
    // the restriction speed kept in the settings is taken as it is then,
    // not as a share of the form's range (which made it shrink each time
    // the window was opened).
    for (int& last : lastBar_)
        last = -1;
    const int restriction =
        toolRangeShown_ ? Truncate(SafeDivide(static_cast<double>(RSpd->Max()) * oldRestriction,
                                              oldRestrictionMax))
                        : restrictionSpeed_;
    toolRangeShown_ = true;
    SetBarValue(RSpd, restriction);
    SetBarValue(SSpd, Truncate(SafeDivide(static_cast<double>(SSpd->Max()) * oldInstruction,
                                          oldInstructionMax)));
    TrackBarChange(RTrq);
    TrackBarChange(RVol);
    return true;
}

// --- bars and edits --------------------------------------------------------

void TCMoto::TrackBarChange(TObject* Sender) {
    auto* bar = dynamic_cast<TTrackBar*>(Sender);
    if (!bar || bar->Tag < 0 || bar->Tag > 3)
        return;
    const int tag = bar->Tag;
    // The instruction speed never exceeds the restriction speed.
    if (bar == SSpd && BarValue(SSpd) > BarValue(RSpd))
        SSpd->SetPosition(ClampedPosition(SSpd, BarValue(RSpd)));
    const int v = BarValue(bar);
    if (v == lastBar_[tag])
        return;
    if (bar == RSpd) {
        // The allowed band of the instruction speed.
        SSpd->SetSelStart(SSpd->Max() - v);
        SSpd->SetSelEnd(SSpd->Max());
        if (BarValue(SSpd) > v)
            SSpd->SetPosition(ClampedPosition(SSpd, v));
    }
    if (bar == RVol && v == 0)
        CheckBox2->SetChecked(false);
    lastBar_[tag] = v;
    const int standard = Standard == 1 ? 1 : 0;
    TEdit* edits[4] = {SSpdC, RSpdC, RTrqC, RVolC};
    edits[tag]->SetText(Format(kFormat[standard][tag], std::fabs(v / kDivisor[standard][tag])));
}

void TCMoto::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit || edit->Tag < 0 || edit->Tag > 4)
        return;
    const bool toolAxis = Standard == 1;
    const double speedScale = toolAxis ? 100 : 1;
    const char* speedUnit = toolAxis ? "mm/S" : "rpm";
    const int speedDecimals = toolAxis ? 2 : 0;
    ValueRange range{};
    switch (edit->Tag) {
    case 0:
        range = toolAxis ? kit::KeypadRange(-999.99, 999.99, 2, Label8->Caption().c_str(), "mm")
                         : kit::KeypadRange(-999999, 999999, 0, Label8->Caption().c_str(), "pls");
        break;
    case 1:
        range = kit::KeypadRange(0, BarValue(RSpd) / speedScale, speedDecimals,
                                 Panel4->Caption().c_str(), speedUnit);
        break;
    case 2:
        range = kit::KeypadRange(0, RSpd->Max() / speedScale, speedDecimals,
                                 Panel6->Caption().c_str(), speedUnit);
        break;
    case 3:
        range = kit::KeypadRange(RTrq->Min() * 0.01, RTrq->Max() * 0.01, 2,
                                 Panel8->Caption().c_str(), "kN");
        break;
    default:
        range = kit::KeypadRange(RVol->Min() * 0.01, RVol->Max() * 0.01, 2,
                                 Panel10->Caption().c_str(), "A");
        break;
    }
    const std::string result = RunKeypad(this, &range, edit->Text());
    if (result.empty())
        return;
    edit->SetText(result);
    const double number = StrToFloatDef(result, 0.0);
    switch (edit->Tag) {
    case 1:
        SetBarValue(SSpd, Scaled(number, speedScale));
        break;
    case 2:
        SetBarValue(RSpd, Scaled(number, speedScale));
        break;
    case 3:
        SetBarValue(RTrq, Scaled(number, 100));
        break;
    case 4:
        SetBarValue(RVol, Scaled(number, 100));
        break;
    default:
        break; // the target keeps its text
    }
}

void TCMoto::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    Key = 0;
    EditClick(Sender);
}

// --- motion ----------------------------------------------------------------

double TCMoto::PulsesPerMillimetre() const {
    return SafeDivide(static_cast<double>(tool_.Gear_rate) * tool_.Encoder_Pulse,
                      tool_.Lead * 0.01);
}

double TCMoto::MillimetresPerSecondToRpm(double mmps) const {
    return SafeDivide(mmps * tool_.Gear_rate * 60.0, tool_.Lead * 0.01);
}

double TCMoto::RpmToMillimetresPerSecond(double rpm) const {
    return SafeDivide(rpm * tool_.Lead * 0.01, static_cast<double>(tool_.Gear_rate) * 60.0);
}

bool TCMoto::SendMotionCommand(int command, bool wordsOnly) {
    if (currentSpindle_ < 1 || !WinComms)
        return false;
    const bool toolAxis = Standard == 1;
    double instruction = BarValue(SSpd);
    double restriction = BarValue(RSpd);
    if (toolAxis) {
        instruction = MillimetresPerSecondToRpm(instruction * 0.01);
        restriction = MillimetresPerSecondToRpm(restriction * 0.01);
    }
    MotorCommandRecord r{};
    r.D = static_cast<float>(restriction);
    r.F = CheckBox1->Checked() ? static_cast<float>(BarValue(RTrq) * 0.01) : 0.0f;
    r.G = static_cast<int16_t>(std::clamp(Acc->ItemIndex(), 0, 5));
    r.J = Gsz->Checked() ? 1 : 0;
    r.I = 1; // the window does not wait for the controller to clear it
    switch (command) {
    case kStop:
        r.H = 4;
        break;
    case kPosition: {
        // The target shown is the one sent (a unit after it is no part of
        // it); a target that shows no number sends nothing.
        const auto number = ShownNumber(Can->Text());
        if (!number)
            return false;
        r.A = static_cast<float>(instruction);
        if (!toolAxis)
            r.B = Truncate(std::trunc(*number) + static_cast<double>(zeroOffset_));
        else
            r.B = Truncate((*number + standardPosition_) * PulsesPerMillimetre());
        r.H = 3;
        break;
    }
    case kJogCw:
        r.A = static_cast<float>(instruction);
        r.H = 4;
        break;
    case kJogCcw:
        r.A = static_cast<float>(-instruction);
        r.H = 4;
        break;
    case kPositionStop:
        r.H = 0;
        break;
    default:
        return false;
    }
    return wordsOnly ? WinComms->WriteMotorCommandWords(currentSpindle_, &r)
                     : WinComms->WriteMotorCommand(currentSpindle_, &r);
}

bool TCMoto::SendStop(bool wordsOnly) {
    bool sent = false;
    {
        // A stop ends what a run began (the release of a held JOG press
        // sends it): it goes out also while the end holds other exchanges.
        const FinishingExchange finishing;
        sent = SendMotionCommand(kStop, wordsOnly);
    }
    if (sent) {
        stopOutstanding_ = false;
        stopWarned_ = false;
        return true;
    }
    if (currentSpindle_ < 1)
        return false;
    stopOutstanding_ = true;
    // The system ends the program: nobody reads a notice now, and the end
    // would note it under the window at work, not this one. This window's
    // close sends the stop once more and says what that left undone.
    if (Application && Application->EndRequested())
        return false;
    if (!stopWarned_) {
        stopWarned_ = true;
        // A notice: the ticks go on sending the stop while it is up.
        if (Msge)
            Msge->ShowWarningNoticeFmt(kNotStopped, currentSpindle_);
    }
    return false;
}

void TCMoto::StartPressed() {
    if (BarValue(SSpd) == 0) {
        kit::ShowWarning(kNoSpeed);
        SpeedButton1->SetDown(false);
        return;
    }
    if (!kit::FieldNumber(Can->Text(), Label8->Caption())) {
        SpeedButton1->SetDown(false);
        return;
    }
    positioning_ = true;
    ShowControlStates();
    if (!SendMotionCommand(kPosition))
        kit::ShowWarning(kit::kCommError);
}

void TCMoto::StartReleased() {
    positioning_ = false;
    const bool sent = SendMotionCommand(kPositionStop);
    ShowControlStates();
    if (!sent)
        kit::ShowWarning(kit::kCommError);
}

void TCMoto::OriginPressed(bool reported) {
    originReported_ = reported;
    originWaitTicks_ = reported ? 0 : OriginWaitTicks();
    ShowControlStates();
    if (WinComms && WinComms->RequestOriginReturn(currentSpindle_, 1))
        return;
    kit::ShowWarning(kit::kCommError);
    SpeedButton7->SetDown(false);
    ShowControlStates();
}

// The tick that ends the wait comes about kOriginWaitMs after the request;
// with a longer interval the first tick does, as it always did.
int TCMoto::OriginWaitTicks() const {
    const int interval = std::max(1, Timer1->Interval());
    return std::max(0, (kOriginWaitMs + interval - 1) / interval - 1);
}

void TCMoto::OriginReleased(bool byTick) {
    originWaitTicks_ = 0;
    if (!WinComms || WinComms->RequestOriginReturn(currentSpindle_, 0)) {
        originWarned_ = false;
        ShowControlStates();
        return;
    }
    // The release did not arrive: Origin stays down and the next tick tries
    // it again, with one warning for a run of failed ticks.
    SpeedButton7->SetDown(true);
    ShowControlStates();
    if (!byTick || !originWarned_) {
        originWarned_ = true;
        kit::ShowWarning(kit::kCommError);
    }
}

void TCMoto::SetZero(bool on) {
    const int spindle = currentSpindle_;
    bool sent = true;
    if (WinComms && (!on || !zeroOn_)) {
        // Both words go out whatever the first one did.
        const bool command = WinComms->WriteZeroCommand(spindle, on ? 1 : 3);
        const bool sw = WinComms->WriteToolSwitch(spindle, on ? 1 : 0, 1);
        sent = command && sw;
    }
    if (sent) {
        zeroOn_ = SpeedButton5->Down();
        zeroShownOn_ = zeroOn_;
        return;
    }
    // A ZERO ON that did not arrive shows OFF; an OFF that did not arrive
    // shows what the buttons showed before.
    const bool shownOn = on ? false : zeroShownOn_;
    (shownOn ? SpeedButton5 : SpeedButton6)->SetDown(true);
    zeroOn_ = on ? false : zeroOn_;
    zeroShownOn_ = shownOn;
    kit::ShowWarning(kit::kCommError);
}

void TCMoto::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 1:
        if (SpeedButton1->Down())
            StartPressed();
        else
            StartReleased();
        break;
    case 2:
        SendStop(); // whatever the monitor said last
        break;
    case 12:
        SetZero(true);
        break;
    case 13:
        SetZero(false);
        break;
    case 14:
        if (SpeedButton7->Down())
            OriginPressed(false);
        else
            OriginReleased(false);
        break;
    default:
        break; // CW and CCW act on press and release only
    }
}

void TCMoto::SpeedButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button || Button != mbLeft || jogButton_ || !toolUsable_ || currentSpindle_ < 1)
        return;
    jogButton_ = button;
    jogStarted_ = false;
    ShowControlStates();
    if (SendMotionCommand(button->Tag == 3 ? kJogCw : kJogCcw)) {
        jogStarted_ = true;
        return;
    }
    // The command may have arrived all the same: the JOG ends with its stop.
    button->EndPress();
    kit::ShowWarning(kit::kCommError);
}

void TCMoto::SpeedButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (!jogButton_ || Sender != jogButton_)
        return;
    jogButton_ = nullptr;
    // The JOG's own command left the relative and acceleration words as the
    // stop has them (the controls that change them are off meanwhile): its
    // stop is one frame. After a start that failed, the whole command goes.
    SendStop(jogStarted_);
    jogStarted_ = false;
    ShowControlStates();
}

void TCMoto::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0: { // Servo OFF
        positioning_ = false;
        if (SpeedButton1->Down())
            SpeedButton1->SetDown(false);
        ShowControlStates();
        if (!SendMotionCommand(kPositionStop))
            kit::ShowWarning(kit::kCommError);
        break;
    }
    case 1: { // Position
        TCSpos* dialog = TCSpos::CreateForSpindle(currentSpindle_, &standardSelection_,
                                                  &standardPosition_, this);
        CSpos = dialog;
        if (dialog->ShowModal() == mrOk)
            StatusBar->Panels(5)->SetText(MotoShown(&TDBase::StrokeFormat, standardPosition_) +
                                          "mm");
        dialog->Free();
        break;
    }
    case 2: { // Setting; the dialog frees itself
        TCMotoS* dialog = TCMotoS::CreateWithSetting(this, &Standard);
        CMotoS = dialog;
        if (dialog->ShowModal() == mrOk)
            SetupScales(currentSpindle_);
        break;
    }
    default:
        Close();
        break;
    }
}

// --- monitor ---------------------------------------------------------------

void TCMoto::Timer1Timer(TObject*) {
    Timer1->SetEnabled(false);
    Tick();
    Timer1->SetEnabled(true);
}

void TCMoto::Tick() {
    const int spindle = currentSpindle_;
    if (spindle < 1 || !WinComms) {
        motorActive_ = false;
        return;
    }
    if (stopOutstanding_)
        SendStop();
    // A release the program never heard of ends the JOG here.
    if (!EndEndedJog(spindle))
        return;
    MotorMonitorRecord m{};
    const bool monitored = WinComms->ReadMotorMonitor(spindle, &m);
    if (!EndEndedJog(spindle))
        return;
    if (!monitored) {
        motorActive_ = false;
        Err->SetCaption("");
        for (int i : {1, 3, 5, 6})
            StatusBar->Panels(i)->SetText("");
        // The link is failing: a JOG must not outlive it.
        if (jogButton_)
            jogButton_->EndPress();
        return;
    }
    // An origin return started or ended at the controller (a failed read
    // tells neither). One the window asked for may show a few ticks late:
    // until the controller has reported it, Origin waits that long before
    // it counts as ended.
    const int state = WinComms->ReadSpindleState(spindle, nullptr);
    if (!EndEndedJog(spindle))
        return;
    if (state == kOriginState && !SpeedButton7->Down()) {
        SpeedButton7->SetDown(true);
        OriginPressed(true); // returns at once: the spindle already returns
    } else if (state == kOriginState) {
        originReported_ = true;
    } else if (SpeedButton7->Down() && state != kStateUnread) {
        if (!originReported_ && originWaitTicks_ > 0) {
            --originWaitTicks_;
        } else {
            SpeedButton7->SetDown(false);
            OriginReleased(true);
        }
    }
    zeroOffset_ = m.Value14;
    motorActive_ = m.Word[3] != 0;
    ShowMonitor(m);
    const int16_t code = m.Word13;
    if (code != 0) {
        if (code != lastDriverCode || Err->Caption().empty()) {
            Err->SetCaption(GetErrorCodeText("Driver", code));
            lastDriverCode = code;
        }
    } else {
        Err->SetCaption("");
    }
    if (SpeedButton1->Down() && positioning_ &&
        (m.Word[0] == kMotionIdle || m.Word[0] == kMotionArrived)) {
        SpeedButton1->SetDown(false);
        StartReleased();
    }
}

// Each exchange blocks the message loop: a release or a deactivation that
// comes meanwhile would wait for the tick's remaining exchanges. Asked here,
// between two of them, its stop is the next frame, after the link's pause.
// The release as the window system sees it; the deactivation from the
// window state messages, let through alone (no input, no timers).
bool TCMoto::EndEndedJog(int spindle) {
    if (jogButton_ && !MouseButtonHeld(mbLeft))
        jogButton_->EndPress();
    else if (jogButton_ && Application)
        Application->ProcessStateMessages();
    return currentSpindle_ == spindle;
}

void TCMoto::ShowMonitor(const MotorMonitorRecord& m) {
    if (Standard != 1) {
        const int64_t standardPulses = Truncate(standardPosition_ * PulsesPerMillimetre());
        Ran->SetCaption(
            std::to_string(static_cast<int64_t>(m.EncoderCount) - zeroOffset_ - standardPulses));
        SSpdM->SetCaption(Format("%1.2f", static_cast<double>(m.Speed)));
    } else {
        const double millimetres = SafeDivide(m.EncoderCount, PulsesPerMillimetre());
        Ran->SetCaption(MotoShown(&TDBase::StrokeFormat, millimetres - standardPosition_));
        SSpdM->SetCaption(Format("%1.2f", RpmToMillimetresPerSecond(m.Speed)));
    }
    RTrqM->SetCaption(Format("%1.2f", static_cast<double>(m.Value10)));
    RVolM->SetCaption(Format("%1.2f", static_cast<double>(m.Value8)));
    StatusBar->Panels(1)->SetText(Format("%1.1fdeg", static_cast<double>(m.Value18)));
    StatusBar->Panels(3)->SetText(std::to_string(m.Word13));
}
