/*
 * A child window that shows the eight input and eight output bits of a spindle's servo amplifier
 * on a timer and, when the operation choice is shown, forces one side bit by bit. Each tick reads
 * the operation mode into RadioGroup and the two bit words into the buttons, leaving the forced
 * side as the user set it. A RadioGroup choice writes the mode. A button press rebuilds its side's
 * word and writes it while that side is forced. remembered_ keeps the spindle whose mode the
 * window last set, so switching spindles or closing writes mode 0 back to it. Bit captions and
 * button groups come from the shipped list file.
 */
#include "maintenance/ZTQMasterCM3jaI.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>

FormRef<TCM3jaI> CM3jaI;

namespace {

constexpr const char* kM3jaISection = "CM3jaI";
constexpr const char* kBitList = "M3jaIOlist.gls";
constexpr int kM3jaIDefaultInterval = 300;

// Items of the I/O accessor.
constexpr int kModeItem = 0;
constexpr int kBitWordsItem = 4;
constexpr int kInputWordItem = 5;
constexpr int kOutputWordItem = 6;
constexpr int kRead = 0;
constexpr int kM3jaIWrite = 1;

// This returns false without trying when there is no link.
bool AmpIo(int spindle, int32_t* values, int direction, int item) {
    return WinComms && WinComms->TransferAmpIo(spindle, values, direction, item);
}

} // namespace

TCM3jaI::TCM3jaI(TComponent* Owner) : TForm(Owner) {
    BuildCM3jaI(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCM3jaI::FormSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kM3jaISection);
        Timer->SetInterval(
            kit::ReadTimerInterval(kM3jaISection, "TimerInterval", kM3jaIDefaultInterval));
        Sp->SetItemIndex(
            kit::ReadListIndex(kM3jaISection, "SpindleIndex", Sp->Items()->Count(), 0));
        // The operation choice stays hidden unless the setting turns it on, so by default the
        // window only displays.
        RadioGroup->SetVisible(ini.ReadBool(kM3jaISection, "I/OoperationShow", false));
        return;
    }
    SavePlacement(this, kM3jaISection);
    ini.WriteInteger(kM3jaISection, "TimerInterval", Timer->Interval());
    ini.WriteInteger(kM3jaISection, "SpindleIndex", Sp->ItemIndex());
    ini.WriteBool(kM3jaISection, "I/OoperationShow", RadioGroup->Visible());
}

void TCM3jaI::FormShow(TObject*) {
    FormSettings(0);
    // The spindle shown first becomes the one a later spindle change releases.
    remembered_ = GetSelectedNumber(Sp);
    LoadAmpIoCaptions();
    // The timer starts only after the captions are loaded.
    Timer->SetEnabled(true);
}

void TCM3jaI::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCM3jaI::FormClose(TObject*, TCloseAction& Action) {
    // No tick may choose a mode again once the window has let go of it.
    Timer->SetEnabled(false);
    // Mode 0 is written back only when the window had chosen a mode, so the amplifier is not left
    // forced.
    if (RadioGroup->ItemIndex() != kNoOperation)
        WriteMode(GetSelectedNumber(Sp), kNoOperation);
    Action = caFree;
}

void TCM3jaI::StyleBitButton(TSpeedButton* button) {
    button->Font()->SetColor(button->Down() ? clRed : clBlack);
    button->Font()->SetStyle(button->Down() ? fsBold : 0);
}

// Each key of the list is "group,caption" (items split as a comma text). A
// missing key reads "bit nn": group 0 and the bit number as the caption. A
// value without a caption leaves the button in group 0 too, so it only
// displays.
void TCM3jaI::LoadAmpIoCaptions() {
    const std::string file = ShippedFile(kBitList);
    TUtils items;
    auto load = [&](TSpeedButton* b, const char* section, int bit) {
        // Keys count from "01" for bit 0. For example, the value "2,caption" gives group 2, while
        // "x,caption" or "-1,caption" gives group 0.
        const std::string value = GetPrivateProfileString(section, Format("%2.2d", bit + 1),
                                                          Format("bit %2.2d", bit), file);
        const std::string caption = items.Item(value, 1);
        const int group = caption.empty() ? 0 : StrToIntDef(Trim(items.Item(value, 0)), 0);
        b->SetGroupIndex(group > 0 ? group : 0);
        b->SetCaption(caption);
    };
    for (int bit = 0; bit < kBits; ++bit) {
        load(Inp[bit], "Input", bit);
        load(Out[bit], "Output", bit);
    }
    // A forced bit can be released again.
    for (auto* side : {&Inp, &Out}) {
        for (TSpeedButton* b : *side)
            b->SetAllowAllUp(true);
        ShowBits(*side, 0);
    }
}

void TCM3jaI::ShowBits(std::array<TSpeedButton*, kBits>& buttons, int word) {
    for (int bit = 0; bit < kBits; ++bit) {
        // For example, word 0x05 puts bits 0 and 2 down.
        buttons[bit]->SetDown((word >> bit & 1) != 0);
        StyleBitButton(buttons[bit]);
    }
}

void TCM3jaI::WriteMode(int spindle, int mode) {
    // The mode travels in the item argument, and the value word only fills the slot.
    int32_t unused = 0;
    AmpIo(spindle, &unused, kM3jaIWrite, mode);
}

void TCM3jaI::TimerTimer(TObject*) {
    // The timer pauses while the transfers run and restarts at the end.
    Timer->SetEnabled(false);
    const int spindle = GetSelectedNumber(Sp);
    int32_t mode = 0;
    // A choice made here runs as the user's would (RadioGroupClick).
    if (!AmpIo(spindle, &mode, kRead, kModeItem))
        RadioGroup->SetItemIndex(-1);
    else if (mode != RadioGroup->ItemIndex())
        RadioGroup->SetItemIndex(mode > kOutputs ? kOutputs : (mode < 0 ? -1 : mode));
    const int choice = RadioGroup->ItemIndex();
    RadioGroup->SetEnabled(choice >= 0);
    int32_t words[2] = {0, 0};
    // words[0] holds the input bits and words[1] the output bits.
    if (choice >= 0 && AmpIo(spindle, words, kRead, kBitWordsItem)) {
        // The forced side keeps the user's buttons.
        if (choice != kInputs)
            ShowBits(Inp, words[0]);
        if (choice != kOutputs)
            ShowBits(Out, words[1]);
    } else {
        ShowBits(Inp, 0);
        ShowBits(Out, 0);
    }
    Timer->SetEnabled(true);
}

void TCM3jaI::RadioGroupClick(TObject*) {
    const int choice = RadioGroup->ItemIndex();
    if (choice < 0)
        return;
    WriteMode(GetSelectedNumber(Sp), choice);
    // Only the group box of the forced side accepts presses.
    GroupBox1->SetEnabled(choice == kInputs);
    GroupBox2->SetEnabled(choice == kOutputs);
}

void TCM3jaI::SpeedButtonClick(TObject* Sender) {
    auto* pressed = dynamic_cast<TSpeedButton*>(Sender);
    if (!pressed)
        return;
    StyleBitButton(pressed);
    // Pressing a button may have released others of its group.
    const bool outputs = pressed->Parent() && pressed->Parent()->Tag == 1;
    int32_t word = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        TSpeedButton* b = outputs ? Out[bit] : Inp[bit];
        if (b->Down())
            word |= 1 << bit;
        if (b->GroupIndex() == pressed->GroupIndex())
            StyleBitButton(b);
    }
    const int choice = RadioGroup->ItemIndex();
    // With mode 0 (no operation) nothing is written.
    if (choice == kInputs)
        AmpIo(GetSelectedNumber(Sp), &word, kM3jaIWrite, kInputWordItem);
    else if (choice == kOutputs)
        AmpIo(GetSelectedNumber(Sp), &word, kM3jaIWrite, kOutputWordItem);
}

void TCM3jaI::ComboBoxChange(TObject*) {
    if (RadioGroup->ItemIndex() != kNoOperation) {
        // The spindle that was left is released, and an immediate tick reads the new one's mode
        // and bits.
        WriteMode(remembered_, kNoOperation);
        TimerTimer(Timer);
    }
    remembered_ = GetSelectedNumber(Sp);
}

void TCM3jaI::BitBtnClick(TObject*) {
    Close();
}
