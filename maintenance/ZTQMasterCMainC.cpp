/*
 * Edits the four amplifier channels of the spindle and capacity chosen in the lists and sends each
 * change to the amplifier at once. Each panel is driven by an up-down whose integer position is
 * the value times 10^decimals; range panels are also shifted by kRangeOffset. LoadCalibration
 * fills the panels with SendSwitch off, so moving the up-downs sends nothing, and then sends all
 * four channels once. After that, each up-down change sends the channel named by its group box's
 * Tag. LoadedSpindle and LoadedCapacity record whose values are shown, and sends and Write go
 * there. The timer polls the measured values while Monitor is down.
 */
#include "maintenance/ZTQMasterCMainC.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterCMainC2.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>
#include <cstdint>
#include <string>

FormRef<TCMainC> CMainC;

namespace {

constexpr const char* kMainCSection = "CMainC";
constexpr int kStoreFailed = 24;
constexpr int kBelowReference = 27;
constexpr int kNothingLoaded = 126;

// Indexed by a panel's Tag. The captions also name the field in PanelsCanGo's input warning.
const std::array<ValueRange, 4> kRanges = {
    kit::KeypadRange(0, 500, 2, "Range", ""),
    kit::KeypadRange(0, 4095, 0, "Hard offset", ""),
    kit::KeypadRange(-300, 300, 2, "Soft offset", ""),
    kit::KeypadRange(0, 255, 0, "Gain", ""),
};

// A HelpContext outside 0 .. 3 counts as 0 decimals, so Scale is always 1, 10, 100 or 1000.
int Decimals(const TPanel* panel) {
    return panel->HelpContext >= 0 && panel->HelpContext <= 3 ? panel->HelpContext : 0;
}

// A range of 0 .. 500.00 is 0 .. 50000 hundredths, and subtracting 30000 fits it to the up-down's
// -30000 .. 20000.
int PositionOffset(const TPanel* panel) {
    return panel->Tag == TCMainC::kRangeTag ? TCMainC::kRangeOffset : 0;
}

double Scale(const TPanel* panel) {
    return std::pow(10.0, Decimals(panel));
}

// The position of a value on the panel's up-down; 0 when the up-down cannot
// take it. The ten-thousandth toward the value's sign before the cut keeps a
// stored 123.45 (a 16.16 value a hair below it) from losing its hundredth.
int PositionOf(const TUpDown* upDown, const TPanel* panel, double value) {
    // The up-down's bounds are shifted into value steps, and std::min/max accept an up-down with
    // Min above Max. Example for a range panel: the bounds are 0 .. 50000, and 123.45 gives 12345
    // steps, which becomes position -17655.
    const int offset = PositionOffset(panel);
    const auto steps =
        kit::ScaledInteger(value, Scale(panel), std::min(upDown->Min(), upDown->Max()) + offset,
                           std::max(upDown->Min(), upDown->Max()) + offset);
    return steps ? static_cast<int>(*steps) - offset : 0;
}

// Channel 1's range and the reference are compared at the two decimals the range panel shows. A
// value beyond the int32 range counts as 0.
int64_t Hundredths(float value) {
    return kit::ScaledInteger(value, 100, INT32_MIN, INT32_MAX).value_or(0);
}

// This inverts PositionOf. For example, range position -17655 gives (-17655 + 30000) / 100, which
// is shown as "123.45".
std::string PanelText(const TPanel* panel, int position) {
    const double value = (position + PositionOffset(panel)) / Scale(panel);
    return Format("%1." + std::to_string(Decimals(panel)) + "f", value);
}

std::string Measured(float value) {
    return Format("%1.2f", static_cast<double>(value));
}

} // namespace

TCMainC::TCMainC(TComponent* Owner) : TForm(Owner) {
    BuildCMainC(this);
    kit::AddNumberItems(SNo, true);
    if (Language)
        Language->TranslateForm(this);
}

// With nothing chosen, spindle 1 is used.
int TCMainC::Spindle() const {
    const int index = SNo->ItemIndex();
    return index >= 0 && index < 32 ? index + 1 : 1;
}

// With nothing chosen, capacity index 0 (the first capacity) is used.
int TCMainC::Capacity() const {
    const int index = Cur->ItemIndex();
    return index >= 0 && index < 4 ? index : 0;
}

void TCMainC::FormShow(TObject*) {
    SendSwitch = false;
    RestorePlacement(this, kMainCSection);
    SNo->SetItemIndex(kit::ReadListIndex(kMainCSection, "SpindleNo", 32, 0));
    BringToFront();
    // With no spindle loaded, LoadCalibration leaves none. A failed first load therefore keeps the
    // lists as they were just set, and PanelsCanGo keeps refusing.
    LoadedSpindle = -1;
    LoadedCapacity = -1;
    Cur->SetItemIndex(0);
    LoadCalibration(true);
    SendSwitch = true;
    // The ZERO toggle is released before Zero, so the command starts out as the released-state
    // value 3.
    SpeedButton2->SetDown(false);
    Zero();
    BitBtn2->SetVisible(DBase && DBase->IsUserLevel1());
}

void TCMainC::FormCloseQuery(TObject*, bool&) {
    // The timer stops first so that no monitor poll reaches the spindle after it has been left.
    Timer->SetEnabled(false);
    SaveSettings();
    LeaveSpindle(Spindle());
}

void TCMainC::SaveSettings() {
    SavePlacement(this, kMainCSection);
    // The index is stored 0-based, matching what FormShow reads back with ReadListIndex over 32
    // items.
    WritePrivateProfileString(kMainCSection, "SpindleNo", IntToStr(Spindle() - 1), FormsFile());
}

void TCMainC::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCMainC::ComboBoxChange(TObject* Sender) {
    // Only a spindle change re-reads the reference; a capacity change reloads with the reference
    // kept.
    LoadCalibration(Sender == SNo);
}

TPanel* TCMainC::PanelOf(const TUpDown* upDown) const {
    // An up-down's name is its panel's name plus "s", so the first four characters name the panel
    // ("Ran1s" gives "Ran1"). This relies on four-character panel names.
    return dynamic_cast<TPanel*>(FindComponent(upDown->Name().substr(0, 4)));
}

TUpDown* TCMainC::UpDownOf(const TPanel* panel) const {
    return dynamic_cast<TUpDown*>(FindComponent(panel->Name() + "s"));
}

void TCMainC::UpDownChangingEx(TObject* Sender, bool&, short NewValue, TUpDownDirection) {
    auto* upDown = dynamic_cast<TUpDown*>(Sender);
    TPanel* panel = upDown ? PanelOf(upDown) : nullptr;
    if (!panel)
        return;
    // NewValue is the position about to be taken, so the caption is updated before the change
    // completes. The send goes to the channel in the parent group box's Tag (1 .. 4), and only
    // when SendSwitch is set.
    panel->SetCaption(PanelText(panel, NewValue));
    if (SendSwitch && upDown->Parent())
        SendCalibration(upDown->Parent()->Tag);
}

void TCMainC::ShowValue(TUpDown* upDown, double value) {
    TPanel* panel = PanelOf(upDown);
    if (!panel)
        return;
    upDown->SetPosition(PositionOf(upDown, panel, value));
    // The same position runs no change: the panel is shown all the same.
    panel->SetCaption(PanelText(panel, upDown->Position()));
}

void TCMainC::PanelClick(TObject* Sender) {
    auto* panel = dynamic_cast<TPanel*>(Sender);
    TUpDown* upDown = panel ? UpDownOf(panel) : nullptr;
    if (!upDown || panel->Tag < 0 || panel->Tag >= static_cast<int>(kRanges.size()))
        return;
    const std::string entry =
        RunKeypad(this, &kRanges[static_cast<size_t>(panel->Tag)], panel->Caption());
    // An empty entry means the keypad gave nothing, and the panel is left unchanged.
    if (entry.empty())
        return;
    panel->SetCaption(entry);
    // The entry is rounded to an up-down position. A new position runs the change handler, which
    // reformats the caption and sends. For example, "1.5" on a range panel becomes "1.50" at
    // position -29850.
    const int position = PositionOf(upDown, panel, StrToFloatDef(entry, 0.0));
    if (position == upDown->Position())
        panel->SetCaption(PanelText(panel, position));
    else
        upDown->SetPosition(position);
}

AmpCalibrationRecord TCMainC::PanelRecord() const {
    // Text that is not a number becomes 0. R carries the hard offset in its low 16 bits and the
    // gain in its top byte: hard 2048 with gain 128 gives 0x80000800.
    AmpCalibrationRecord r{};
    for (int n = 0; n < kChannels; ++n) {
        AmpCalibrationGroup& g = r.Group[n];
        g.A = static_cast<float>(StrToFloatDef(Ran[n]->Caption(), 0.0));
        const auto hard = static_cast<uint32_t>(StrToIntDef(Dac[n]->Caption(), 0)) & 0xFFFFu;
        const auto gain = static_cast<uint32_t>(StrToIntDef(Gai[n]->Caption(), 0)) & 0xFFu;
        g.R = static_cast<int32_t>(hard | (gain << 24));
        g.B = static_cast<float>(StrToFloatDef(Das[n]->Caption(), 0.0));
    }
    return r;
}

bool TCMainC::SendCalibration(int channel) {
    if (!PanelsCanGo())
        return false;
    AmpCalibrationRecord r = PanelRecord();
    // Without a channel the settings are applied to all four.
    return WinComms &&
           WinComms->TransferAmpCalibration(LoadedSpindle, &r, 2, channel > 0 ? channel : -1);
}

bool TCMainC::LoadCalibration(bool spindleChanged) {
    // The previous spindle is left even when it is the one being loaded again.
    if (LoadedSpindle != -1)
        LeaveSpindle(LoadedSpindle);
    const int spindle = Spindle();
    const int capacity = Capacity();
    // A reference read belongs to its spindle, also when the load after it
    // fails; a failed read leaves the one read from that spindle before.
    std::optional<float>& reference = References[static_cast<size_t>(spindle - 1)];
    if (spindleChanged && WinComms) {
        float read = 0.0f;
        if (WinComms->ReadAmpReference(spindle, &read))
            reference = read;
    }
    // The measured soft offsets are not stored: they stay as shown.
    AmpCalibrationRecord r = PanelRecord();
    if (!WinComms || !WinComms->TransferAmpCalibration(spindle, &r, 3, capacity)) {
        // The panels still hold the values loaded before: the lists show
        // again whose they are, and every send and Write goes there.
        if (LoadedSpindle != -1) {
            SNo->SetItemIndex(LoadedSpindle - 1);
            Cur->SetItemIndex(LoadedCapacity);
        }
        kit::ShowWarning(kit::kCommError);
        return false;
    }
    // ReferenceValue is 0 while no reference has ever been read from this spindle.
    ReferenceValue = reference.value_or(0.0f);
    LoadedSpindle = spindle;
    LoadedCapacity = capacity;
    // SendSwitch stays off while ShowValue moves the up-downs, so loading sends no per-channel
    // trials. A single all-channel send follows at the end.
    SendSwitch = false;
    for (int n = 0; n < kChannels; ++n) {
        const AmpCalibrationGroup& g = r.Group[n];
        // Only channel 1 (U phase) is checked. A range of 12.34 against a reference of 12.35
        // compares 1234 with 1235 and warns, but the values are still shown.
        if (n == 0 && reference && Hundredths(g.A) < Hundredths(*reference))
            kit::ShowWarning(kBelowReference);
        ShowValue(Rans[n], g.A);
        // This unpacks R the same way PanelRecord packs it.
        ShowValue(Dacs[n], static_cast<uint32_t>(g.R) & 0xFFFFu);
        ShowValue(Dass[n], g.B);
        ShowValue(Gais[n], (static_cast<uint32_t>(g.R) >> 24) & 0xFFu);
    }
    SendSwitch = true;
    SendCalibration(0);
    return true;
}

void TCMainC::LeaveSpindle(int spindle) {
    if (WinComms)
        WinComms->LeaveAmpCalibration(spindle);
}

void TCMainC::SpeedButtonClick(TObject* Sender) {
    if (Sender == SpeedButton2) {
        Zero();
        return;
    }
    // Down() already holds the new state, because a click toggles the button first.
    const bool monitoring = SpeedButton1->Down();
    // A monitor starts with the panels applied: none that cannot go.
    if (monitoring && !PanelsCanGo()) {
        SpeedButton1->SetDown(false);
        return;
    }
    // The lists are locked while monitoring, so the timer's Spindle() and Capacity() stay those of
    // the loaded values.
    SNo->SetEnabled(!monitoring);
    Cur->SetEnabled(!monitoring);
    // Lets the lists repaint before the blocking send.
    Application->ProcessMessages();
    if (Application->EndRequested())
        return; // the program ends: the monitor does not start
    // The panels are applied to all four channels both when the monitor starts and when it stops.
    SendCalibration(0);
    Timer->SetEnabled(monitoring);
}

void TCMainC::TimerTimer(TObject*) {
    // The timer is paused during the blocking read so that ticks cannot queue up. It restarts only
    // if Monitor is still down.
    Timer->SetEnabled(false);
    AmpCalibrationRecord r{};
    const bool ok = WinComms && WinComms->TransferAmpCalibration(Spindle(), &r, 0, Capacity());
    // Values 0 .. 3 are the measured channel values. A failed read empties every field.
    for (int n = 0; n < kChannels; ++n)
        Mon[n]->SetCaption(ok ? Measured(r.Value[n]) : "");
    // Values 4 .. 6 are channels 1 .. 3's measured soft offsets. Emptied, they are skipped by
    // PanelsCanGo and sent as 0 by PanelRecord.
    for (int n = 0; n < 3; ++n)
        Das[n]->SetCaption(ok ? Measured(r.Value[kChannels + n]) : "");
    Timer->SetEnabled(SpeedButton1->Down());
}

void TCMainC::Zero() {
    if (WinComms)
        WinComms->WriteZeroCommand(Spindle(), SpeedButton2->Down() ? 1 : 3);
}

bool TCMainC::PanelsCanGo() const {
    // Panels are checked per channel in the order range, hard offset, soft offset, gain, and the
    // first bad one is named, for example "DC current Gain". Only whether the text parses is
    // checked here; the keypad keeps the ranges.
    for (int n = 0; n < kChannels; ++n) {
        for (const TPanel* p : {Ran[n], Dac[n], Das[n], Gai[n]}) {
            // Channels 1 .. 3 show a measured soft offset, not a setting.
            if (p->Tag == kSoftOffsetTag && n < kChannels - 1)
                continue;
            const std::string& text = p->Caption();
            const bool whole = p->Tag == kHardOffsetTag || p->Tag == kGainTag;
            if (whole ? TryStrToInt(text).has_value() : TryStrToFloat(text).has_value())
                continue;
            const ValueRange& range = kRanges[static_cast<size_t>(p->Tag)];
            kit::ShowFieldWarning(kit::kInputError, GroupBox[static_cast<size_t>(n)]->Caption() +
                                                        " " + range.caption);
            return false;
        }
    }
    // This is checked after the panels, so an input error is reported before the load warning.
    if (LoadedSpindle == -1) {
        kit::ShowWarning(kNothingLoaded);
        return false;
    }
    return true;
}

void TCMainC::Write() {
    if (!PanelsCanGo() || !kit::AskTransmit())
        return;
    // The store goes to the loaded spindle and capacity, which are the ones the panels show.
    const int spindle = LoadedSpindle;
    AmpCalibrationRecord r = PanelRecord();
    if (WinComms && WinComms->TransferAmpCalibration(spindle, &r, 4, LoadedCapacity))
        kit::ShowInfo(kit::kDone);
    else
        kit::ShowWarning(kStoreFailed);
    // The history line is written even when the store fails.
    kit::LogTransmit(this, spindle);
}

void TCMainC::Receive() {
    // A failed load has shown its warning: no notice follows it.
    if (LoadCalibration(true))
        kit::ShowInfo(kit::kDone);
}

void TCMainC::Preset() {
    // The dialog starts on the spindle chosen here, but it writes to whichever spindle its own
    // list holds.
    auto* preset = new TCMainC2(Spindle() - 1, this);
    CMainC2 = preset;
    if (preset->ShowModal() == mrOk)
        LoadCalibration(false);
}

void TCMainC::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 0 (the Monitor toggle) has no action here.
    switch (button->Tag) {
    case 1:
        Zero();
        break;
    case 2:
        Write();
        break;
    case 3:
        Receive();
        break;
    case 4:
        Close();
        break;
    case 5:
        Preset();
        break;
    default:
        break;
    }
}
