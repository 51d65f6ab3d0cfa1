// The program editor's "Transmit" and "Rec/Del": the editor's program goes
// to one spindle or a chosen set; a spindle's program is received into the
// editor or compared with it.
#include "programs/ZTQMasterCProg.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/store/DBase.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ui/UI.h"
#include "programs/ProgramFiles.h"
#include "programs/ZTQMasterCProgR.h"

#include <cstring>
#include <memory>

namespace {

constexpr int kAskTransmitChosen = 2;
constexpr int kWarnComms = 6;
constexpr int kWarnNotStored = 7;
constexpr int kWarnNoToolType = 26;
constexpr int kWarnOtherToolType = 38;
constexpr int kAskTransmitOne = 91;
constexpr int kWarnSpindleComms = 105;
constexpr int kAskCommentFile = 155;

void WarnTransfer(int message) {
    if (Msge)
        Msge->ShowWarningMessage(message);
}

void WarnFor(int message, int spindle) {
    if (Msge)
        Msge->ShowWarningMessageFmt(message, spindle);
}

bool Ask(int message) {
    return Msge && Msge->AskMessage(message) == IDYES;
}

bool AskFor(int message, int spindle) {
    return Msge && Msge->AskMessageFmt(message, spindle) == IDYES;
}

// At most the 16 bytes a program block holds of a tool type name.
std::string BlockName(const std::string& name) {
    // The name goes through a block and is read back, so the spindle's tool name is compared with
    // the shown name cut the same way the block cuts it.
    ProgramBlock block{};
    SetProgramToolType(block, name);
    return ProgramToolType(block);
}

// Tool 1 of the spindle must be of the shown tool type: false (after its
// warning) when the spindle holds no tool, does not answer or holds another.
bool ToolTypeAccepted(int spindle, const std::string& toolType) {
    ToolRecord tool{};
    // A result of 1 means nothing is stored. Any other nonzero result, including 2 when there is
    // no communication service, is reported as a communication failure of that spindle.
    const int result = WinComms ? WinComms->TransferToolRecord(spindle, 1, 0, &tool) : 2;
    if (result == 1) {
        WarnTransfer(kWarnNotStored);
        return false;
    }
    if (result != 0) {
        WarnFor(kWarnSpindleComms, spindle);
        return false;
    }
    // The name is read up to kProgramNameLength bytes, so a name that fills the field needs no
    // terminator.
    const std::string name(tool.Tool_type_name, strnlen(tool.Tool_type_name, kProgramNameLength));
    if (name != BlockName(toolType)) {
        WarnFor(kWarnOtherToolType, spindle);
        return false;
    }
    return true;
}

} // namespace

// Returns false, with the grid scrolled to the failing row, when the check rejects the program.
// The tool type is set again after the check.
bool TCProg::EncodeForController(ProgramBlock& block) {
    block = ProgramBlock{};
    SetProgramToolType(block, ToolType());
    if (ProgramCode->CheckProgram(block, false) != 0) {
        ScrollToRow(ProgramCode->ErrorRow());
        return false;
    }
    // The check clears the whole block, the name included.
    SetProgramToolType(block, ToolType());
    Application->ProcessMessages();
    // The program ends: nothing is sent.
    return !Application->EndRequested();
}

// Spindle 0 means the chosen set of spindles. That case is refused while another transfer is
// running, and it asks a different confirmation than a single spindle.
void TCProg::Transmit() {
    if (ToolType().empty()) {
        WarnTransfer(kWarnNoToolType);
        return;
    }
    ClearSelection();
    const int spindle = SpindleIndex();
    if (spindle == 0 && kit::WarnIfTransferRunning())
        return;
    if (spindle == 0 ? !Ask(kAskTransmitChosen) : !AskFor(kAskTransmitOne, spindle))
        return;
    auto block = std::make_unique<ProgramBlock>();
    if (!EncodeForController(*block))
        return;
    // The encoded block must also pass the warnings check before anything is sent; on failure the
    // grid shows the row concerned.
    if (!ProgramCode->CheckWarnings(*block, 1)) {
        ScrollToRow(ProgramCode->ErrorRow());
        return;
    }
    const int program = ProgramIndex() + 1;
    if (spindle != 0) {
        if (!ToolTypeAccepted(spindle, ToolType()))
            return;
        const int result =
            WinComms ? WinComms->TransferProgram(spindle, program, 1, block.get()) : 2;
        // After a successful send, the comments are saved as "<exe>Program\SS-PP.gpc". For
        // example, spindle 3 and program 12 give "03-12.gpc".
        if (result == 0) {
            // The controller keeps no comments: they stay beside the program.
            const std::string folder = ExeDir() + "Program";
            const std::string path = IncludeTrailingPathDelimiter(folder) +
                                     Format("%2.2d-%2.2d.%s", spindle, program, "gpc");
            if (!ForceDirectories(folder) || !ProgramFileSave(*this, path))
                kit::ShowFileWarning(path);
        } else {
            WarnTransfer(kWarnComms);
        }
        // The operation is logged whether or not the send succeeded.
        if (DBase)
            DBase->LogOperation(Caption(), spindle, "WOH_TRANSMIT");
        return;
    }
    // A refused spindle counts as a failure of the run: it got nothing.
    kit::SendToChosenSpindles(this, SpindleFlags, [&](int s) {
        // A spindle whose tool type is refused is not sent to and not logged.
        if (!ToolTypeAccepted(s, ToolType()))
            return false;
        const bool ok = WinComms && WinComms->TransferProgram(s, program, 1, block.get()) == 0;
        if (DBase)
            DBase->LogOperation(Caption(), s, "WOH_TRANSMIT");
        return ok;
    });
}

void TCProg::ReceiveOrCompare() {
    const int spindle = SpindleIndex();
    if (spindle < 1 || spindle > 32)
        return;
    int program = 0;
    auto* list = new TCProgR(this, spindle, &program);
    CProgR = list;
    // The list dialog fills `program`. Any other result than receive or compare, or a program
    // outside 1..kProgramCount, ends here with the editor unchanged.
    const int choice = list->ShowModal();
    if ((choice != TCProgR::kReceive && choice != TCProgR::kCompare) || program < 1 ||
        program > kProgramCount)
        return;
    ClearSelection();
    auto received = std::make_unique<ProgramBlock>();
    const int result =
        WinComms ? WinComms->TransferProgram(spindle, program, 0, received.get()) : 2;
    // A result of 1 means the spindle holds no such program; any other failure is a communication
    // warning.
    if (result != 0) {
        WarnTransfer(result == 1 ? kWarnNotStored : kWarnComms);
        return;
    }
    if (choice == TCProgR::kCompare) {
        // Compare encodes the shown program and passes both blocks to the collation, which fills
        // DifferenceList; the grid is left unchanged.
        auto shown = std::make_unique<ProgramBlock>();
        if (!EncodeForController(*shown))
            return;
        VerifyAgainstController(this, "ProgramCheck.gls", shown.get(), received.get(),
                                sizeof(ProgramBlock) / 2, &DifferenceList);
        return;
    }
    // TakeUndo is called before the received steps are decoded into the grid.
    TakeUndo();
    ProgramCode->DecodeProgram(received->Steps);
    if (Ask(kAskCommentFile)) {
        // Filter index 2 is used only for this optional comment file and is set back to 1
        // afterwards.
        OpenDialog->FilterIndex = 2;
        if (OpenDialog->Execute())
            ProgramFileLoad(*this, OpenDialog->FileName);
        OpenDialog->FilterIndex = 1;
    }
    // The program choice and tool type come from the received program. The caption names it, for
    // example "ReceivePrg07" for program 7, and the editor starts unmodified.
    SetProgramIndex(program - 1);
    SetToolType(ProgramToolType(*received));
    StringGrid->Invalidate();
    SetCaption(Format("ReceivePrg%2.2d", program));
    SetModified(false);
}
