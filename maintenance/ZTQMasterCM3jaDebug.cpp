/*
 * A child window that sends one relay request, composed by hand, to the servo amplifier of a
 * spindle and appends each answer to the memo. The spindle is decimal; the station, command and
 * data number are hexadecimal bytes read by HexByte. The five field texts and the placement are
 * kept in the forms file between sessions.
 */
#include "maintenance/ZTQMasterCM3jaDebug.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCM3jaDebug> CM3jaDebug;

namespace {

constexpr const char* kM3jaDebugSection = "CM3jaDebug";
constexpr int kM3jaDebugSpindles = 32;

} // namespace

TCM3jaDebug::TCM3jaDebug(TComponent* Owner) : TForm(Owner) {
    BuildCM3jaDebug(this);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCM3jaDebug::FormSettings(int mode) {
    const std::string file = FormsFile();
    // One key table serves both loading and saving, so the two always use the same keys.
    const std::pair<const char*, TEdit*> fields[] = {
        {"SNo", SNo}, {"ENo", ENo}, {"Cmd", Cmd}, {"DNo", DNo}, {"Dat", Dat}};
    if (mode == 0) {
        RestorePlacement(this, kM3jaDebugSection, Placement::PositionAndSize);
        for (const auto& [key, edit] : fields)
            edit->SetText(GetPrivateProfileString(kM3jaDebugSection, key, "", file));
        // Text the program sets is not held to the edit's limit.
        Dat->SetText(Dat->Text().substr(0, kDataChars));
        return;
    }
    SavePlacement(this, kM3jaDebugSection, Placement::PositionAndSize);
    for (const auto& [key, edit] : fields)
        WritePrivateProfileString(kM3jaDebugSection, key, edit->Text(), file);
}

void TCM3jaDebug::FormShow(TObject*) {
    FormSettings(0);
    Memo->Clear();
}

void TCM3jaDebug::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCM3jaDebug::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

int TCM3jaDebug::HexByte(const std::string& text) {
    // For example, "1A" reads as 26, "1FF" as 511 and keeps 255, and text that is not a number
    // gives 0.
    return StrToIntDef("0x" + text, 0) & 0xFF;
}

void TCM3jaDebug::BitBtnClick(TObject*) {
    // Spindle 255 would send the request to every amplifier at once.
    const int spindle = StrToIntDef(SNo->Text(), 0);
    // For example, "33" is rejected, and so is "abc", because it reads as 0.
    if (spindle < 1 || spindle > kM3jaDebugSpindles) {
        kit::ShowWarning(kit::kOutOfRange);
        return;
    }
    // The text goes out cut to the mailbox size and comes back holding the answer.
    std::string text = Dat->Text().substr(0, kDataChars);
    // The accessor takes the station, the text, the data number and then the command, which is not
    // the order of the fields on screen.
    if (!WinComms || !WinComms->AmpRelayCommand(spindle, HexByte(ENo->Text()), &text,
                                                HexByte(DNo->Text()), HexByte(Cmd->Text()))) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    Memo->Lines()->Add(text.empty() ? kNoData : text);
}
