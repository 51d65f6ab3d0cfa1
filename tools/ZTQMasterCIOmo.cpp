#include "tools/ZTQMasterCIOmo.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <string>

FormRef<TCIOmo> CIOmo;

namespace {

constexpr const char* kIOmoSection = "CIOmo";
constexpr int kIOmoDefaultInterval = 300;
constexpr int kInterlockMessage = 82;

} // namespace

TCIOmo::TCIOmo(TComponent* Owner, int mode) : TForm(Owner) {
    BuildCIOmo(this);
    Tag = mode;
    Label2->SetVisible(mode != 0);
    Cm->SetVisible(mode != 0);
    kit::AddNumberItems(Sp, true);
    if (Language) {
        Language->TranslateForm(this);
        SetCaption(mode != 0 ? Language->GetText(kIOmoSection, "OperationCaption", "I/O operation")
                             : Language->GetText(kIOmoSection, "MonitorCaption", "I/O monitor"));
    }
    SetFormStyle(fsMDIChild);
    Show();
}

TCIOmo::TCIOmo(TComponent* Owner) : TCIOmo(Owner, 0) {}

void TCIOmo::FormShow(TObject*) {
    LoadSaveSettings(0);
    firstRefresh_ = true;
    LoadIoBitCaptions();
    Timer->SetEnabled(true);
}

void TCIOmo::FormCloseQuery(TObject*, bool&) {
    Timer->SetEnabled(false);
    ReleaseModes();
    LoadSaveSettings(1);
}

void TCIOmo::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCIOmo::LoadSaveSettings(int direction) {
    if (direction == 0) {
        RestorePlacement(this, kIOmoSection);
        Timer->SetInterval(
            kit::ReadTimerInterval(kIOmoSection, "TimerInterval", kIOmoDefaultInterval));
        Sp->SetItemIndex(kit::ReadListIndex(kIOmoSection, "SpindleIndex", Sp->Items()->Count(), 0));
        chCount_ = GetPrivateProfileInt(kIOmoSection, "ChCount", 1, FormsFile());
        return;
    }
    SavePlacement(this, kIOmoSection);
    TIniFile ini(FormsFile());
    ini.WriteInteger(kIOmoSection, "TimerInterval", Timer->Interval());
    if (Sp->ItemIndex() >= 0)
        ini.WriteInteger(kIOmoSection, "SpindleIndex", Sp->ItemIndex());
    ini.WriteInteger(kIOmoSection, "ChCount", chCount_);
}

// Each key of "IOlist.gls" is "group,caption". A button whose key is
// missing, or has no caption, shows its key in group 0, so it only
// displays.
void TCIOmo::LoadIoBitCaptions() {
    const std::string file = ShippedFile("IOlist.gls");
    auto load = [&file](TSpeedButton* b, const char* section, int n) {
        const std::string key = Format("%2.2d", n);
        const std::string value = GetPrivateProfileString(section, key, "", file);
        std::string caption = CommaItem(value, 1);
        int group = StrToIntDef(Trim(CommaItem(value, 0)), 0);
        if (caption.empty()) {
            caption = key;
            group = 0;
        }
        b->SetGroupIndex(group < 0 ? 0 : group);
        b->SetCaption(caption);
    };
    for (int n = 1; n <= kInputs; ++n)
        load(Inp[n - 1], "Input", n);
    for (int n = 1; n <= kOutputs; ++n)
        load(Out[n - 1], "Output", n);
    // Every group may be all up: set once the groups are known.
    for (int box : {0, 1}) {
        for (TSpeedButton* b : Buttons(box))
            b->SetAllowAllUp(true);
        ShowBits(box, 0);
    }
}

void TCIOmo::UpdateBitButtonFont(TSpeedButton* button) {
    button->Font()->SetColor(button->Down() ? clRed : clBlack);
    button->Font()->SetStyle(button->Down() ? fsBold : 0);
}

void TCIOmo::EnableOperationGroups(int mode) {
    GroupBox1->SetEnabled(Operating() && mode == kInputMode);
    GroupBox2->SetEnabled(Operating() && mode == kOutputMode);
}

bool TCIOmo::CheckBitInterlock(TSpeedButton* button) {
    if (!button->Down())
        return true;
    const int tag = button->Tag;
    const bool refused = (Inp[0]->Down() && (tag == 4 || tag == 8)) ||
                         (Inp[7]->Down() && Inp[8]->Down() && tag == 512) ||
                         (Inp[7]->Down() && Inp[9]->Down() && tag == 256);
    if (!refused)
        return true;
    button->SetDown(false);
    kit::ShowWarning(kInterlockMessage);
    return false;
}

int TCIOmo::ShownSpindle() const {
    return Sp->ItemIndex() < 0 ? 0 : StrToIntDef(Sp->Text(), 0);
}

std::span<TSpeedButton* const> TCIOmo::Buttons(int box) const {
    if (box == 0)
        return Inp;
    return Out;
}

uint32_t TCIOmo::DownBits(int box) const {
    uint32_t bits = 0;
    const auto buttons = Buttons(box);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->Down())
            bits |= 1u << i;
    return bits;
}

// Later bits of one group win, as when the buttons are pressed in order.
void TCIOmo::ShowBits(int box, uint32_t bits) {
    const auto buttons = Buttons(box);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->SetDown((bits >> i & 1u) != 0);
    for (TSpeedButton* b : buttons)
        UpdateBitButtonFont(b);
    shownBits_[box] = DownBits(box);
}

void TCIOmo::TimerTimer(TObject*) {
    Refresh();
}

void TCIOmo::Refresh() {
    const bool wasRunning = Timer->Enabled();
    Timer->SetEnabled(false);
    const int spindle = ShownSpindle();
    if (!Cm->DroppedDown()) {
        uint16_t mode = 0;
        if (WinComms && WinComms->TransferRemoteInputFlag(spindle, &mode, 0)) {
            if (static_cast<int>(mode) != Cm->ItemIndex())
                Cm->SetItemIndex(mode <= kOutputMode ? mode : -1);
        } else {
            Cm->SetItemIndex(-1);
        }
    }
    const int selection = Cm->ItemIndex();
    EnableOperationGroups(selection);
    Cm->SetEnabled(selection >= 0);
    uint32_t bits[2] = {0, 0};
    if (selection >= 0 && WinComms && WinComms->TransferIoBits(spindle, bits, 0, 0)) {
        if (selection != kInputMode || firstRefresh_)
            ShowBits(0, bits[0]);
        if (selection != kOutputMode || firstRefresh_)
            ShowBits(1, bits[1]);
        firstRefresh_ = false;
    } else {
        ShowBits(0, 0);
        ShowBits(1, 0);
        // The operated group now shows nothing: the next good read loads it
        // from the controller again, or the next click would clear there what
        // the PC set before.
        firstRefresh_ = true;
    }
    Timer->SetEnabled(wasRunning);
}

bool TCIOmo::WriteMode(int spindle, int mode) {
    uint16_t value = static_cast<uint16_t>(mode);
    return WinComms && WinComms->TransferRemoteInputFlag(spindle, &value, 1);
}

void TCIOmo::ShowFailedWrite() {
    kit::ShowWarning(kit::kCommError);
    firstRefresh_ = true;
    Refresh();
}

// A spindle that could not be set back may still take its inputs or outputs
// from the PC: the user is told, and the next change or the close tries again.
// At the system's end no one reads the box and nothing tries again: the
// history says so, under this window, once for each such spindle, and the
// window lets go of it.
void TCIOmo::ReleaseModes() {
    bool failed = false;
    const bool systemEnd = SystemEndUnderWay();
    for (int spindle = 1; spindle <= 32; ++spindle) {
        const uint32_t bit = 1u << (spindle - 1);
        if ((modeSpindles_ & bit) == 0)
            continue;
        if (WriteMode(spindle, kNoMode)) {
            modeSpindles_ &= ~bit;
            continue;
        }
        failed = true;
        if (!systemEnd)
            continue;
        modeSpindles_ &= ~bit;
        if (DBase && Msge) {
            std::string text = Msge->Text(kit::kCommError);
            std::replace(text.begin(), text.end(), '\n', ' ');
            DBase->LogOperationText(Caption(), spindle, text);
        }
    }
    if (failed)
        kit::ShowWarning(kit::kCommError);
}

void TCIOmo::ComboBoxChange(TObject* Sender) {
    if (Sender == Sp) {
        ReleaseModes();
        // The group the PC operates loads from the new spindle once.
        firstRefresh_ = true;
        Refresh();
        return;
    }
    const int mode = Cm->ItemIndex();
    const int spindle = ShownSpindle();
    if (Sender != Cm || !Operating() || mode < 0 || spindle < 1 || spindle > 32)
        return;
    const uint32_t bit = 1u << (spindle - 1);
    // A mode may have arrived even when its answer did not.
    if (mode != kNoMode)
        modeSpindles_ |= bit;
    const bool written = WriteMode(spindle, mode);
    if (written && mode == kNoMode)
        modeSpindles_ &= ~bit;
    if (mode != kNoMode)
        firstRefresh_ = true;
    EnableOperationGroups(mode);
    if (!written)
        ShowFailedWrite();
}

void TCIOmo::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button || Cm->ItemIndex() <= kNoMode)
        return;
    const int box = button->Parent() == GroupBox2 ? 1 : 0;
    if (!CheckBitInterlock(button)) {
        // A refused click changes nothing, not even a released group partner.
        ShowBits(box, shownBits_[box]);
        return;
    }
    for (TSpeedButton* b : Buttons(box))
        if (b == button || b->GroupIndex() == button->GroupIndex())
            UpdateBitButtonFont(b);
    shownBits_[box] = DownBits(box);
    uint32_t mask[2] = {shownBits_[box], 0};
    if (!WinComms || !WinComms->TransferIoBits(ShownSpindle(), mask, 1, box + 1))
        ShowFailedWrite();
}

void TCIOmo::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (button && button->Tag == 1)
        Close();
}
