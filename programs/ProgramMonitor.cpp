// The program editor's step monitor and trace display: "Step" marks the step
// the spindle runs and records the steps it goes through, "Trace" and
// "TAG Trace" open the trace dialog on the recorded sequence or on the
// controller's own record of its last run.
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgT.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Shows warning message `n` only when the message service exists; without it the warning is
// dropped.
void Warn(int n) {
    if (Msge)
        Msge->ShowWarningMessage(n);
}

// The longest the monitor records while the record flag is held; the step
// read when the flag falls may make one more.
constexpr int kRecordLimit = TraceSequence::kCapacity - 1;

} // namespace

// Locking stores each control with its enabled state before disabling it, and unlocking restores
// exactly those states and empties the list. The early return keeps a second lock from replacing
// the saved states with the already disabled ones.
void TCProg::LockForMonitor(bool lock) {
    if (lock) {
        if (!locked_.empty())
            return;
        std::vector<TControl*> controls = {Sp, Pr, Han, Tty, StringGrid};
        for (TBitBtn* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8,
                           BitBtn9, BitBtn10, BitBtn11, BitBtn12, BitBtn13})
            controls.push_back(b);
        // A speed button that is down is left out of the lock, so it keeps its state and can still
        // be released to end its mode.
        for (TSpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
            if (!b->Down())
                controls.push_back(b);
        for (TControl* c : controls) {
            locked_.emplace_back(c, c->Enabled());
            c->SetEnabled(false);
        }
        return;
    }
    for (auto& [control, enabled] : locked_)
        control->SetEnabled(enabled);
    locked_.clear();
}

// SpeedButton1 starts or stops the step monitor. The other two open the trace dialog: SpeedButton2
// in mode 0, and SpeedButton3 in mode 1 after reading the tag trace. Releasing either of them
// closes this editor's dialog and unlocks through ShowTraceStep(-1).
void TCProg::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button)
        return;
    const int spindle = Sp->ItemIndex();
    const int program = ProgramIndex() + 1;
    if (button == SpeedButton1) {
        if (!button->Down()) {
            Timer->SetEnabled(false);
            CurrentStep = 0;
            LockForMonitor(false);
            StringGrid->Invalidate();
            return;
        }
        // With no valid spindle or program the button pops back up, and nothing is locked or
        // started.
        if (spindle < 1 || spindle > 32 || program < 1 || program > kProgramCount) {
            button->SetDown(false);
            return;
        }
        // The call with 1 is made once before polling starts; the timer's polls use 0.
        if (WinComms)
            WinComms->TransferStepTrace(spindle, 1);
        MonitorTrace.Clear();
        ShownTrace.Clear();
        LockForMonitor(true);
        Timer->SetEnabled(true);
        return;
    }
    if (!button->Down()) {
        if (TCProgT* dialog = CProgT; dialog && dialog->Editor() == this)
            dialog->Close();
        ShowTraceStep(-1);
        return;
    }
    LockForMonitor(true);
    if (button == SpeedButton3)
        TagTraceDown();
    OpenTraceDialog(button == SpeedButton2 ? 0 : 1);
}

void TCProg::TagTraceDown() {
    char title[128] = {};
    const int spindle = Sp->ItemIndex();
    // "Select" names no spindle to read from.
    const int result =
        WinComms && spindle >= 1 && spindle <= 32 ? WinComms->ReadProgramTitle(spindle, title) : -1;
    // A reply other than -1 carries the program number in its high 16 bits and the step count in
    // its low 16. For example, 0x00030005 means program 3 and 5 steps. The count is clamped to the
    // 128 steps a TagSequence holds.
    if (result == -1) {
        Warn(6);
    } else {
        if ((result >> 16) != ProgramIndex() + 1)
            Warn(140);
        TagTrace.Count = std::clamp(result & 0xFFFF, 0, TagSequence::kCapacity);
        std::copy_n(title, TagTrace.Count, TagTrace.Steps.begin());
    }
    // Even after a failed read, ShownTrace takes TagTrace, so the dialog shows the tag trace kept
    // from before.
    ShownTrace.Assign(TagTrace);
}

void TCProg::OpenTraceDialog(int mode) {
    if (TCProgT* open = CProgT)
        open->Close();
    // Messages are processed so the old dialog's close completes before the end check and before a
    // new dialog takes CProgT.
    Application->ProcessMessages();
    if (Application->EndRequested())
        return; // the program ends: no new dialog
    auto* dialog = new TCProgT(this, mode, ShownTrace.Count);
    CProgT = dialog;
    dialog->Show();
    LoadTraceForDialog(mode);
}

// The timer is stopped during the poll and restarted at the end, so a slow reply cannot start a
// second poll. In the reply, the low byte is the step, bits 8-15 are the record flag and bits
// 16-23 are the program. For example, 0x02010A means program 2, flag set, step 10.
void TCProg::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    const int spindle = Sp->ItemIndex();
    const int result =
        WinComms && spindle >= 1 && spindle <= 32 ? WinComms->TransferStepTrace(spindle, 0) : -1;
    const int step = result & 0xFF;
    if (result == -1 || step == 0) {
        CurrentStep = 0;
    } else {
        const int program = (result >> 16) & 0xFF;
        const bool flag = ((result >> 8) & 0xFF) != 0;
        // Program 0 is accepted. Any other program than the editor's stops the monitor by
        // releasing SpeedButton1 and running its click handler.
        if (program != 0 && program != ProgramIndex() + 1) {
            Warn(140);
            SpeedButton1->SetDown(false);
            SpeedButtonClick(SpeedButton1);
            return;
        }
        // This centres the step in the grid. For example, step 40 with 20 visible rows gives top
        // row 30.
        if (step < kProgramRows)
            StringGrid->SetTopRow(std::max(1, step - StringGrid->VisibleRowCount() / 2));
        CurrentStep = step;
        // A rising flag clears both traces. While the flag is held, steps are appended up to
        // kRecordLimit. The step read when the flag falls is appended once more, which is why the
        // limit is one below capacity.
        if (flag) {
            if (!PreviousRecordFlag) {
                MonitorTrace.Clear();
                ShownTrace.Clear();
            }
            if (ShownTrace.Count < kRecordLimit) {
                MonitorTrace.Append(step);
                ShownTrace.Append(step);
            }
        } else if (PreviousRecordFlag) {
            MonitorTrace.Append(step);
            ShownTrace.Append(step);
        }
        PreviousRecordFlag = flag;
    }
    StringGrid->Invalidate();
    Timer->SetEnabled(true);
}

// Index -1 ends the trace display and unlocks the controls. An index at or past Count is ignored.
void TCProg::ShowTraceStep(int index) {
    if (index < 0) {
        CurrentStep = 0;
        LockForMonitor(false);
        StringGrid->Invalidate();
        return;
    }
    if (index >= ShownTrace.Count)
        return;
    const int step = ShownTrace.Steps[static_cast<std::size_t>(index)];
    ScrollToRow(step);
    CurrentStep = step;
    StringGrid->Invalidate();
}

void TCProg::LoadTraceForDialog(int mode) {
    TCProgT* dialog = CProgT;
    // A dialog that belongs to another editor is neither used for the file choice nor updated.
    if (dialog && dialog->Editor() != this)
        dialog = nullptr;
    const bool file = dialog && dialog->CheckBox_File->Checked();
    if (mode == 1)
        ShownTrace.Assign(file ? FileTagTrace : TagTrace);
    else
        ShownTrace.Assign(file ? FileTrace : MonitorTrace);
    if (dialog)
        dialog->SetSequence(ShownTrace.Count);
}
