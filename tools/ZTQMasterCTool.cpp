/*
 * Edits one tool record, Record, and moves it between the controls, .gtl files, the tool table and
 * tool 1 of a spindle's controller. ExchangeRecord direction 0 fills the controls from a record.
 * Direction 1 builds one from Record plus the edited controls, and each transmit, save, print and
 * check runs it first. TakeRecord sets Record and whether its reserved words came from the
 * controller; if they did not, TransmitTo copies them from a fresh receive before sending. Sp's
 * item 0, "Select", sends to spindles chosen in a dialog; other items name one spindle.
 */
#include "tools/ZTQMasterCTool.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/ZTQMasterCToolC.h"
#include "tools/ZTQMasterCToolI.h"
#include "tools/ZTQMasterCToolM.h"
#include "tools/ZTQMasterCToolN.h"

#include <cstring>

FormRef<TCTool> CTool;

namespace {

constexpr const char* kToolSection = "CTool";
constexpr int kToolNumber = 1;

constexpr int kNotRegistered = 7;
constexpr int kCommandRefused = 24;
constexpr int kNoToolType = 26;
constexpr int kAskSpindle = 91;
constexpr int kToolChanged = 138;
constexpr int kMotionChanged = 139;
constexpr int kSpindleBusy = 145;

// Keypad fields by the edit's Tag; field 0's maximum is the stroke limit.
const ValueRange kToolRanges[4] = {
    kit::KeypadRange(0, 0, 2, "Maximum stroke", "mm"),
    kit::KeypadRange(100, 3000, 0, "ACC-", "ms"),
    kit::KeypadRange(100, 3000, 0, "ACC+", "ms"),
    kit::KeypadRange(20, 200, 0, "Electronic thermal", ""),
};

// A 16-character field up to its first NUL.
std::string FieldText(const char* field) {
    // A field filled to all 16 characters has no NUL and still ends at 16.
    return std::string(field, strnlen(field, 16));
}

// The maximum stroke as the controller holds it (hundredths of a mm).
int32_t StrokeWords(float stroke) {
    short words[2] = {};
    TWinComms::ConvertScaled(&stroke, words, 1, 100);
    // words[0] is the high half: words 1 and 0 give 65536.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(words[0])) << 16) |
                                static_cast<uint16_t>(words[1]));
}

// The words the record keeps for the controller without knowing them.
void CopyReservedWords(const ToolRecord& from, ToolRecord& to) {
    // Each block is copied from the controller's current record, so a record from a file or the
    // tool table does not overwrite words it never held.
    std::memcpy(to.Reserved64, from.Reserved64, sizeof to.Reserved64);
    to.Reserved83 = from.Reserved83;
    std::memcpy(to.Reserved90, from.Reserved90, sizeof to.Reserved90);
    to.Reserved123 = from.Reserved123;
    std::memcpy(to.Reserved132, from.Reserved132, sizeof to.Reserved132);
    to.Reserved143 = from.Reserved143;
}

int ReceiveTool(int spindle, ToolRecord* record) {
    // Without WinComms the result is 2, the same code TransmitTo treats as a failed receive that
    // stops the send.
    return WinComms ? WinComms->TransferToolRecord(spindle, kToolNumber, 0, record) : 2;
}

void ShowWarningFor(int message, int spindle) {
    if (Msge)
        Msge->ShowWarningMessageFmt(message, spindle);
}

} // namespace

TCTool::TCTool(TComponent* Owner) : TForm(Owner) {
    BuildCTool(this);
    if (Language)
        Language->TranslateForm(this);
    // Item 0 is "Select" and the numbered spindles follow it, so an item index above 0 is a single
    // spindle.
    Sp->Items()->Add(Language ? Language->GetText(kToolSection, "SpSelect", "Select") : "Select");
    kit::AddNumberItems(Sp, true);
    SetFormStyle(fsMDIChild);
    Show();
}

TCTool* TCTool::CreateBackupView(const ToolRecord* record, TComponent* Owner) {
    auto* w = new TCTool(Owner);
    w->Tag = kit::kBackupViewTag;
    w->SetCaption(w->Caption() + kit::kBackupViewSuffix);
    // A given record counts as received from the controller, so its reserved words are sent as
    // they are.
    if (record)
        w->TakeRecord(*record, true);
    return w;
}

void TCTool::FormShow(TObject*) {
    LoadSaveSettings(0);
    kit::PrepareFileDialogs(OpenDialog, SaveDialog, kit::RecordFolder("Tool"), "gtl",
                            Format("Tool file (*.%s)|*.%s", "gtl", "gtl"));
    ExchangeRecord(&Record, 0);
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
}

void TCTool::FormCloseQuery(TObject*, bool&) {
    LoadSaveSettings(1);
}

void TCTool::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCTool::LoadSaveSettings(int mode) {
    TIniFile forms(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kToolSection);
        Sp->SetItemIndex(kit::ReadListIndex(kToolSection, "SpindleIndex", 33, 1));
        EnableSpindleButtons();
        BitBtn7->SetVisible(forms.ReadBool(kToolSection, "ParameterButtonVisible", false));
        const bool debug = forms.ReadBool("Main", "MainMenu_Debug", false);
        // The load correction and electronic thermal controls show only when the main debug menu
        // is on.
        for (TControl* c : {static_cast<TControl*>(Label14), static_cast<TControl*>(Lcc),
                            static_cast<TControl*>(Label15), static_cast<TControl*>(Tit)})
            c->SetVisible(debug);
        return;
    }
    SavePlacement(this, kToolSection);
    // Only a single spindle is stored, so the window never reopens with "Select" chosen.
    if (Sp->ItemIndex() > 0)
        forms.WriteInteger(kToolSection, "SpindleIndex", Sp->ItemIndex());
    forms.WriteBool(kToolSection, "ParameterButtonVisible", BitBtn7->Visible());
}

void TCTool::ExchangeRecord(ToolRecord* record, int direction) {
    if (!record)
        return;
    if (direction == 0) {
        const std::string type = FieldText(record->Tool_type_name);
        Tty->SetCaption(type);
        Mty->SetCaption(FieldText(record->Motor_type_name));
        Trq->SetCaption(
            kit::FormatValue(DBase ? DBase->LoadFormat : std::string(), record->TrqInpMax));
        Str->SetText(
            kit::FormatValue(DBase ? DBase->StrokeFormat : std::string(), record->Maxmum_stroke));
        // A freshly shown stroke counts as unedited, so direction 1 keeps the record's full value
        // instead of the rounded text.
        strokeEdited_ = false;
        // Origin mode 0 shows as item 0 and mode 2 as item 1; any other mode leaves no selection.
        Gmo->SetItemIndex(record->Origin_mode == 0 ? 0 : record->Origin_mode == 2 ? 1 : -1);
        Off->SetItemIndex(record->Offset_gear);
        Lcc->SetItemIndex(record->LoadCorrectionFlg);
        Acm->SetText(IntToStr(record->acc_time));
        Acp->SetText(IntToStr(record->acc_time_pls));
        Tit->SetText(IntToStr(record->E_thrmal_snstv));
        // The tool type's table entry supplies the keypad's maximum stroke; a type missing from
        // the table keeps the previous limit.
        LoadStrokeLimit(type);
        return;
    }
    // Only the fields the window edits are taken from the controls: the
    // Tool MAX load panel and an unedited stroke show rounded values.
    ToolRecord r = Record;
    if (strokeEdited_)
        r.Maxmum_stroke = static_cast<float>(StrToFloatDef(Str->Text(), 0.0));
    // A list without a selection leaves its field as the record holds it:
    // an origin mode the list does not know goes back to the controller.
    if (Gmo->ItemIndex() >= 0)
        r.Origin_mode = Gmo->ItemIndex() == 1 ? 2 : 0;
    if (Off->ItemIndex() >= 0)
        r.Offset_gear = static_cast<uint16_t>(Off->ItemIndex());
    if (Lcc->ItemIndex() >= 0)
        r.LoadCorrectionFlg = static_cast<uint16_t>(Lcc->ItemIndex());
    r.acc_time = kit::WordOrZero(Acm->Text());
    r.acc_time_pls = kit::WordOrZero(Acp->Text());
    r.E_thrmal_snstv = kit::WordOrZero(Tit->Text());
    *record = r;
}

bool TCTool::CheckInput() const {
    // Gmo and Lcc may be unselected; those fields then keep Record's values.
    return !Tty->Caption().empty() && !Mty->Caption().empty() && Off->ItemIndex() >= 0 &&
           !Acm->Text().empty() && !Acp->Text().empty();
}

bool TCTool::HasMotionChange(const ToolRecord& current, const ToolRecord& record) {
    // A different tool type is never reported as a motion change. Only the stroke and the two
    // acceleration times of the same type count.
    if (std::strncmp(current.Tool_type_name, record.Tool_type_name, 16) != 0)
        return false;
    // The stroke is compared as the words that are sent, so two floats that scale to the same
    // words count as equal.
    return StrokeWords(current.Maxmum_stroke) != StrokeWords(record.Maxmum_stroke) ||
           current.acc_time != record.acc_time || current.acc_time_pls != record.acc_time_pls;
}

void TCTool::LoadStrokeLimit(const std::string& toolType) {
    ToolRecord entry{};
    if (TDBase::LoadToolTableEntry(toolType, &entry))
        StrokeLimit = entry.Maxmum_stroke;
}

void TCTool::ComboBoxChange(TObject* Sender) {
    if (Sender != Sp)
        return;
    EnableSpindleButtons();
    // Choosing a single spindle only updates the buttons; item 0 opens the spindle dialog.
    if (Sp->ItemIndex() != 0)
        return;
    // The dialog frees itself when it closes.
    TASele* dlg = TASele::CreateMultiChoice(this, SpindleFlags, 1, 32, true);
    ASele = dlg;
    dlg->ShowModal();
}

void TCTool::EnableSpindleButtons() {
    const bool one = Sp->ItemIndex() > 0;
    // These buttons need one spindle and are disabled while "Select" is chosen.
    BitBtn4->SetEnabled(one);
    BitBtn6->SetEnabled(one);
    BitBtn8->SetEnabled(one);
}

void TCTool::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit || edit->Tag < 0 || edit->Tag > 3)
        return;
    // The Tag indexes kToolRanges; only the stroke field's maximum comes from the tool table.
    ValueRange range = kToolRanges[edit->Tag];
    if (edit->Tag == 0)
        range.max = StrokeLimit;
    const std::string result = RunKeypad(this, &range, edit->Text());
    // An empty keypad result leaves the edit as it was.
    if (result.empty())
        return;
    edit->SetText(result);
    if (edit == Str)
        strokeEdited_ = true;
}

void TCTool::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Enter is swallowed and opens the keypad as a click does; other keys pass untouched.
    Key = 0;
    EditClick(Sender);
}

void TCTool::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Buttons are routed by their Tag, 0 to 9; any other tag does nothing.
    switch (button->Tag) {
    case 0:
        OpenFile();
        break;
    case 1:
        SaveFile();
        break;
    case 2:
        Transmit();
        break;
    case 3:
        Receive();
        break;
    case 4:
        Print();
        break;
    case 5:
        Check();
        break;
    case 6:
        Close();
        break;
    case 7:
        ShowMotorParameters();
        break;
    case 8:
        Proofread();
        break;
    case 9:
        ChooseToolTable();
        break;
    default:
        break;
    }
}

void TCTool::TakeRecord(const ToolRecord& record, bool fromController) {
    Record = record;
    reservedFromController_ = fromController;
    ExchangeRecord(&Record, 0);
}

void TCTool::OpenFile() {
    OpenDialog->FileName.clear();
    if (!OpenDialog->Execute())
        return;
    ToolRecord read{};
    if (!ReadToolFile(OpenDialog->FileName, &read)) {
        kit::ShowWarning(kit::kFileError);
        return;
    }
    // A file record holds no controller words, so they are taken from the spindle at transmit.
    TakeRecord(read, false);
}

void TCTool::SaveFile() {
    SaveDialog->FileName.clear();
    if (!SaveDialog->Execute())
        return;
    // The file gets the edited controls, not only the last record taken.
    ExchangeRecord(&Record, 1);
    if (!WriteToolFile(SaveDialog->FileName, &Record))
        kit::ShowWarning(kit::kFileError);
}

int TCTool::TransmitTo(int spindle, const ToolRecord& record, bool& motion) {
    motion = false;
    // The receive tells whether the motion changes and gives the words the
    // record does not know; a spindle without a tool has them zero.
    ToolRecord current{};
    const int received = ReceiveTool(spindle, &current);
    // Result 2 stops the send; any other failed receive still sends, with no motion check.
    if (received == 2)
        return 2;
    if (received != 0)
        current = ToolRecord{};
    motion = received == 0 && HasMotionChange(current, record);
    ToolRecord sent = record;
    if (!reservedFromController_)
        CopyReservedWords(current, sent);
    return WinComms ? WinComms->TransferToolRecord(spindle, kToolNumber, 1, &sent) : 2;
}

void TCTool::Transmit() {
    if (!CheckInput()) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    const int index = Sp->ItemIndex();
    if (index < 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    // A set of spindles is refused while another transfer runs.
    if (index == 0 && kit::WarnIfTransferRunning())
        return;
    const int spindle = GetSelectedNumber(Sp);
    const bool yes = index == 0 ? kit::AskTransmit()
                                : Msge && Msge->AskMessageFmt(kAskSpindle, spindle) == IDYES;
    if (!yes)
        return;
    // Record takes the controls' values only after the user agrees, so a No leaves it unchanged.
    ExchangeRecord(&Record, 1);
    if (index == 0) {
        TransmitToChosen();
        return;
    }
    bool motion = false;
    // 0 is done, 3 is refused, and 4 is done with a tool change; every other result is reported as
    // a communication error.
    switch (TransmitTo(spindle, Record, motion)) {
    case 0:
        kit::ShowInfo(kit::kDone);
        if (motion)
            ShowWarningFor(kMotionChanged, spindle);
        break;
    case 3:
        kit::ShowWarning(kCommandRefused);
        break;
    case 4:
        kit::ShowInfo(kit::kDone);
        ShowWarningFor(kToolChanged, spindle);
        break;
    default:
        kit::ShowWarning(kit::kCommError);
        break;
    }
    // The transmit is logged whatever its result, as each spindle in a set is.
    kit::LogTransmit(this, spindle);
}

// No completion box after the set: only the warnings of single spindles,
// then 14 after a Cancel and 83 when any spindle failed.
void TCTool::TransmitToChosen() {
    kit::SendToChosenSpindles(
        this, SpindleFlags,
        [this](int spindle) {
            bool motion = false;
            const int result = TransmitTo(spindle, Record, motion);
            if (result == 0 && motion)
                ShowWarningFor(kMotionChanged, spindle);
            if (result == 4)
                ShowWarningFor(kToolChanged, spindle);
            kit::LogTransmit(this, spindle);
            // Result 4 counts as success for the set: the record was sent, and the tool change is
            // warned about.
            return result == 0 || result == 4;
        },
        true);
}

void TCTool::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    // With "Select" chosen there is no single spindle to receive from.
    if (spindle < 1)
        return;
    ToolRecord received{};
    const int result = ReceiveTool(spindle, &received);
    if (result != 0) {
        // Result 1 shows the not-registered warning; every other failure shows a communication
        // error.
        kit::ShowWarning(result == 1 ? kNotRegistered : kit::kCommError);
        return;
    }
    TakeRecord(received, true);
    kit::ShowInfo(kit::kDone);
}

void TCTool::Print() {
    ToolRecord copy{};
    // Direction 1 overwrites copy with Record plus the edits, so printing never changes Record.
    ExchangeRecord(&copy, 1);
    PrintTool(this, copy);
}

void TCTool::Check() {
    const int spindle = GetSelectedNumber(Sp);
    if (spindle < 1)
        return;
    ToolRecord controller{};
    const int result = ReceiveTool(spindle, &controller);
    if (result != 0) {
        kit::ShowWarning(result == 1 ? kNotRegistered : kit::kCommError);
        return;
    }
    ToolRecord shown{};
    ExchangeRecord(&shown, 1);
    // The comparison runs over the record's size in 16-bit words.
    VerifyAgainstController(this, "ToolCheck.gls", &shown, &controller,
                            static_cast<int>(sizeof shown / 2), &CompareList);
}

void TCTool::ChooseToolTable() {
    ToolRecord chosen{};
    switch (TDBase::ChooseToolTable(nullptr, &chosen)) {
    case 0:
        // A table entry holds no controller words, so they come from the spindle at transmit. Any
        // result other than 0 or 2 changes nothing.
        TakeRecord(chosen, false);
        break;
    case 2:
        kit::ShowWarning(kit::kFileError);
        break;
    default:
        break;
    }
}

void TCTool::Proofread() {
    if (Tty->Caption().empty()) {
        kit::ShowWarning(kNoToolType);
        return;
    }
    const int spindle = GetSelectedNumber(Sp);
    // A busy spindle (result 1) opens no dialog.
    if (WinComms && WinComms->CheckSpindleBusy(spindle) == 1) {
        kit::ShowWarning(kSpindleBusy);
        return;
    }
    // Each dialog frees itself when it closes.
    switch (Record.TDKind) {
    case 0:
    case 3: { // a tool with a memory chip
        auto* dialog = new TCToolC(this, spindle, Record.TDKind);
        CToolC = dialog;
        dialog->ShowModal();
        break;
    }
    case 1: { // calibrated through the tool block
        auto* dialog = new TCToolI(this, spindle);
        CToolI = dialog;
        dialog->ShowModal();
        break;
    }
    case 2: { // a current tool
        auto* dialog = new TCToolN(this, spindle);
        CToolN = dialog;
        dialog->ShowModal();
        break;
    }
    default:
        break;
    }
}

void TCTool::ShowMotorParameters() {
    // One motor parameter window is reused; it gets Record's address, not a copy.
    if (!CToolM)
        CToolM = new TCToolM(this, &Record);
    CToolM->SetWindowState(wsNormal);
    CToolM->Show();
}
