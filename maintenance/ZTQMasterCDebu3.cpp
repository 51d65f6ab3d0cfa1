/*
 * Maintenance window that starts a program on one spindle, pulses that spindle's inputs through
 * PulseErrorResetInputs and writes an error reset code to a controller register. BitBtnClick
 * routes every button by its Tag. Each of the four start buttons names, in its Hint, the edit that
 * holds its program number. ChosenSpindle checks the list's text before any command is sent.
 * FormShow loads the window's place, spindle and four program numbers, and FormCloseQuery saves
 * them.
 */
#include "maintenance/ZTQMasterCDebu3.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <optional>

FormRef<TCDebu3> CDebu3;

namespace {

constexpr const char* kDebu3Section = "CDebu3";
constexpr int kMsgBusy = 145;
constexpr int kMsgStartFailed = 156;
constexpr int kAskStart = 110;
constexpr int kStartBusy = 3; // TWinComms::StartProgram: the spindle is busy
// Start takes program numbers 1 .. 31 only; any other number returns without a message.
constexpr int kMaxProgram = 31;
constexpr int kMaxSpindle = 32;
constexpr short kErrorResetCode = 4;
constexpr const char* kCommandRegister = "C000324";

} // namespace

TCDebu3::TCDebu3(TComponent* Owner) : TForm(Owner) {
    BuildCDebu3(this);
    kit::AddNumberItems(Sp, false);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCDebu3::FormSettings(int mode) {
    kit::KeepPlaceAndSpindle(this, kDebu3Section, Sp, mode);
    TIniFile ini(FormsFile());
    // Each edit's text is kept under its own component name, and a missing key loads as an empty
    // field.
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4}) {
        if (mode == 0)
            e->SetCaption(ini.ReadString(kDebu3Section, e->Name(), ""));
        else
            ini.WriteString(kDebu3Section, e->Name(), e->Caption());
    }
}

void TCDebu3::FormShow(TObject*) {
    FormSettings(0);
}

// Saving happens here, before FormClose frees the window; CanClose is left as it is, so closing
// goes on.
void TCDebu3::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCDebu3::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCDebu3::FormKeyPress(TObject*, char& Key) {
    // Only Escape (27) closes the window; the key is cleared so it goes no further.
    if (Key != 27)
        return;
    Key = 0;
    Close();
}

void TCDebu3::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TBitBtn*>(Sender);
    if (!button)
        return;
    // Tags 0 to 2 pick the command; any other tag, such as the Close button's 3, closes the
    // window.
    switch (button->Tag) {
    case 0:
        Start(button);
        break;
    case 1:
        Stop();
        break;
    case 2:
        ErrorReset();
        break;
    default:
        Close();
        break;
    }
}

int TCDebu3::ChosenSpindle() {
    // The list text "07" gives spindle 7, while "" or "33" gives a warning and 0.
    const std::optional<int> spindle = TryStrToInt(Sp->Caption());
    if (spindle && *spindle >= 1 && *spindle <= kMaxSpindle)
        return *spindle;
    kit::ShowWarning(kit::kNoSpindle);
    return 0;
}

void TCDebu3::Start(const TBitBtn* button) {
    // A hint that names no edit (a translation changed it) starts nothing.
    const auto* edit = dynamic_cast<const TEdit*>(FindComponent(button->Hint()));
    if (!edit)
        return;
    const std::optional<int> program = TryStrToInt(edit->Caption());
    if (!program || *program < 1 || *program > kMaxProgram)
        return;
    const int spindle = ChosenSpindle();
    // The spindle is checked first, so a bad one warns and asks nothing. The question shows the
    // program number, and only Yes goes on.
    if (spindle == 0 || !Msge || Msge->AskMessageFmt(kAskStart, *program) != IDYES)
        return;
    // Msge was checked above; without WinComms the result 2 is reported as a start failure.
    const int result = WinComms ? WinComms->StartProgram(spindle, *program, nullptr) : 2;
    if (result == kStartBusy)
        kit::ShowWarning(kMsgBusy);
    else if (result != 0)
        Msge->ShowWarningMessageFmt(kMsgStartFailed, result);
}

void TCDebu3::Stop() {
    const int spindle = ChosenSpindle();
    // A bad spindle has already warned in ChosenSpindle, so only a failed pulse, or no WinComms,
    // adds the communication warning.
    if (spindle != 0 && !(WinComms && WinComms->PulseErrorResetInputs(spindle)))
        kit::ShowWarning(kit::kCommError);
}

void TCDebu3::ErrorReset() {
    const int spindle = ChosenSpindle();
    // Sent without waiting for the controller to clear the register.
    short code = kErrorResetCode;
    // One word, the code 4, goes to the command register; a spindle of 0 sends nothing.
    if (spindle != 0 && !(WinComms && WinComms->WriteWords(spindle, 1, &code, kCommandRegister, 1)))
        kit::ShowWarning(kit::kCommError);
}
