/*
 * Runs the multi-spindle sequence. Start validates the grid, copies the ticked spindles' programs
 * into two arrays and calls StartStep. StartStep broadcasts one phase's programs and arms the poll
 * timer. PollStep re-arms itself while any involved spindle is busy and applies the NG policy;
 * then it either ends the run through RunStop or arms Timer1 and flips the phase. The phase, both
 * program arrays, cycleCounter and stopRequest are the state the two timers share, and the
 * settings dialog writes ngAlarmFlg through a pointer.
 */
#include "programs/ZTQMasterCMopeM.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ExecutionKit.h"

#include <cstring>

FormRef<TCMopeM> CMopeM;
FormRef<TCMopeMs> CMopeMs;

namespace {

constexpr const char* kMopeMSection = "CMopeM";
// Program cells must hold 0..31; 0 means the spindle runs nothing in that phase.
constexpr int kMopeMMaxProgram = 31;
constexpr int kMaxFrequency = 99999;
constexpr int kLastInterval = 20;      // item indexes of the interval lists
constexpr uint32_t kNgBits = 0x18;     // D000008 bits 3 and 4: the program ended NG
constexpr TColor kSelected = 0xFFC1C3; // red 195, green 193, blue 255
// Two column triplets: columns 0..2 hold spindles 1..16 and columns 3..5 hold spindles 17..31.
constexpr const char* kHeader =
    "\"SP No.\",\"Prg No.1\",\"Prg No.2\",\"SP No.\",\"Prg No.1\",\"Prg No.2\"";

// Message numbers.
constexpr int kMopeMMsgInput = 12;
constexpr int kMopeMMsgNoSpindle = 25;
constexpr int kMsgNothingToRun = 136;
constexpr int kMopeMMsgNotStopped = 157;

// States of TWinComms::ReadExecutionState (low 16 bits).
constexpr int kIdle = 0, kBusy = 1, kAlarm = 2;

using execution::BoundedOr;
using kit::ShowWarning;

} // namespace

TCMopeM::TCMopeM(TComponent* Owner) : TForm(Owner) {
    BuildCMopeM(this);
    // Row 0 is the fixed header; the rows 1..16 loaded later never overwrite it.
    StringGrid->SetRowCommaText(0, kHeader);
    stopRequest = false;
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCMopeM::FormShow(TObject*) {
    LoadSaveSettings(0);
    ErCnt->SetCaption("");
}

void TCMopeM::FormCloseQuery(TObject*, bool& CanClose) {
    LoadSaveSettings(1);
    CanClose = true;
}

void TCMopeM::FormClose(TObject*, TCloseAction& Action) {
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    Action = caFree;
}

void TCMopeM::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kMopeMSection);
        // Each grid row is stored as one comma text, so ticks and both program numbers come back
        // together.
        for (int row = 1; row <= 16; ++row) {
            const std::string text = ini.ReadString(kMopeMSection, Format("GridRows%d", row), "");
            StringGrid->SetRowCommaText(row, text);
        }
        // Non-numeric or out-of-range stored values are replaced by the given fallbacks, so the
        // form always starts with usable values.
        const int frequency =
            StrToIntDef(ini.ReadString(kMopeMSection, "ExecutionFrequency", "1"), 1);
        EfCnt->SetText(IntToStr(BoundedOr(frequency, 1, kMaxFrequency, 1)));
        PiVal->SetItemIndex(
            BoundedOr(ini.ReadInteger(kMopeMSection, "ProgramInterval", 1), 0, kLastInterval, 1));
        SiVal->SetItemIndex(
            BoundedOr(ini.ReadInteger(kMopeMSection, "SequenceInterval", 1), 0, kLastInterval, 1));
        ngAlarmFlg = BoundedOr(ini.ReadInteger(kMopeMSection, "NGAlarmFlg", 0), 0, 2, 0);
        return;
    }
    SavePlacement(this, kMopeMSection);
    for (int row = 1; row <= 16; ++row)
        ini.WriteString(kMopeMSection, Format("GridRows%d", row), StringGrid->RowCommaText(row));
    // Saved unchecked; the bounds are applied only when loading.
    ini.WriteInteger(kMopeMSection, "ExecutionFrequency", StrToIntDef(EfCnt->Text(), 1));
    ini.WriteInteger(kMopeMSection, "ProgramInterval", PiVal->ItemIndex());
    ini.WriteInteger(kMopeMSection, "SequenceInterval", SiVal->ItemIndex());
    ini.WriteInteger(kMopeMSection, "NGAlarmFlg", ngAlarmFlg);
}

int TCMopeM::SpindleAt(int col, int row) {
    if (row < 1 || row > 16 || col < 0 || col > 5)
        return 0;
    // Columns 3..5 add 16, so row 16 of column 3 would be spindle 32, which lies beyond
    // kShownSpindles and yields 0.
    const int spindle = row + (col >= 3 ? 16 : 0);
    return spindle <= kShownSpindles ? spindle : 0;
}

bool TCMopeM::Running() const {
    return Timer1->Enabled() || Timer2->Enabled();
}

// Checks both program cells of every shown spindle, ticked or not, so an out-of-range value in an
// unticked row also blocks Start.
bool TCMopeM::ProgramCellsInRange() const {
    for (int s = 1; s <= kShownSpindles; ++s)
        for (int k = 1; k <= 2; ++k) {
            // Empty or non-numeric cells read as 0 and pass.
            const int p = StrToIntDef(StringGrid->Cells(ColumnOf(s) + k, RowOf(s)), 0);
            if (p < 0 || p > kMopeMMaxProgram)
                return false;
        }
    return true;
}

bool TCMopeM::ReadMultiExecutionGrid() {
    firstPrograms.fill(0);
    secondPrograms.fill(0);
    cycleCounter = 0;
    phase = 0;
    bool any = false;
    for (int s = 1; s <= kShownSpindles; ++s) {
        const int col = ColumnOf(s), row = RowOf(s);
        // Unticked spindles keep 0 in both arrays and take no part in the run; spindle 32 always
        // stays 0.
        if (StrToIntDef(StringGrid->Cells(col, row), 0) == 0)
            continue;
        const auto i = static_cast<size_t>(s - 1);
        firstPrograms[i] = StrToIntDef(StringGrid->Cells(col + 1, row), 0);
        secondPrograms[i] = StrToIntDef(StringGrid->Cells(col + 2, row), 0);
        // Only a first program counts; a run with second programs alone is refused as nothing to
        // run.
        any = any || firstPrograms[i] != 0;
    }
    return any;
}

// Any mode other than 0, 1 or 2 returns false.
bool TCMopeM::ProgramsPresent(int mode) const {
    for (size_t i = 0; i < kSpindles; ++i) {
        if ((mode == 0 || mode == 2) && firstPrograms[i] != 0)
            return true;
        if ((mode == 1 || mode == 2) && secondPrograms[i] != 0)
            return true;
    }
    return false;
}

// Both speed buttons and the Emergency button are left out, so Stop and emergency stop stay usable
// during a run.
void TCMopeM::LockControls(bool enabled) {
    for (TControl* c : std::initializer_list<TControl*>{
             StringGrid, BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn6, BitBtn7, EfCnt, PiVal, SiVal})
        c->SetEnabled(enabled);
}

void TCMopeM::RunStop() {
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    LockControls(true);
    SpeedButton2->SetDown(true);
}

// A list showing "5" gives 5000 ms. Non-numeric text counts as 1 second, and 0 or less gives 100
// ms.
int TCMopeM::IntervalMs(const TComboBox* list) const {
    const int seconds = StrToIntDef(list->Text(), 1);
    return seconds <= 0 ? 100 : seconds * 1000;
}

void TCMopeM::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // The request is only honoured by PollStep after the second phase has finished, so a cycle is
    // never cut between its two programs.
    if (button->Tag == 1) { // Stop: the cycle ends after its second phase
        stopRequest = true;
        return;
    }
    if (Running())
        return;
    if (!ProgramCellsInRange()) {
        ShowWarning(kMopeMMsgInput);
        SpeedButton2->SetDown(true);
        return;
    }
    // Resets phase to 0 and cycleCounter to 0 before the first StartStep.
    if (!ReadMultiExecutionGrid()) {
        ShowWarning(kMsgNothingToRun);
        SpeedButton2->SetDown(true);
        return;
    }
    ErCnt->SetCaption("");
    stopRequest = false;
    LockControls(false);
    StartStep();
}

void TCMopeM::Timer1Timer(TObject*) {
    StartStep();
}

void TCMopeM::Timer2Timer(TObject*) {
    PollStep();
}

// Timer1 is used one-shot; StartStep disables it and PollStep re-enables it.
void TCMopeM::StartStep() {
    Timer1->SetEnabled(false);
    // Sets the wait before the next start. Starting phase 0 arms the program interval used before
    // phase 1; starting phase 1 arms the sequence interval used before the next cycle.
    Timer1->SetInterval(IntervalMs(phase == 1 ? SiVal : PiVal));
    // A phase with no programs sends nothing but still goes through polling, which then finds no
    // busy spindle.
    if (ProgramsPresent(phase)) {
        const auto& programs = phase == 0 ? firstPrograms : secondPrograms;
        if (!WinComms || !WinComms->BroadcastStart(programs.data(), false)) {
            RunStop();
            return;
        }
    }
    // The counter rises when a cycle's second phase starts, so it shows the cycle now in progress.
    if (phase == 1)
        ++cycleCounter;
    ErCnt->SetCaption(IntToStr(cycleCounter));
    Timer2->SetEnabled(true);
}

// Polls only the spindles holding a program for the current phase.
void TCMopeM::PollStep() {
    Timer2->SetEnabled(false);
    int running = 0;
    for (int s = 1; s <= kSpindles; ++s) {
        const auto i = static_cast<size_t>(s - 1);
        if ((phase == 0 ? firstPrograms[i] : secondPrograms[i]) == 0)
            continue;
        uint32_t flags = 0;
        // A missing WinComms yields state 3, which is neither busy nor NG, so that spindle counts
        // as finished.
        const int state = (WinComms ? WinComms->ReadExecutionState(s, &flags) : 3) & 0xFFFF;
        if (state == kBusy) {
            ++running;
            continue;
        }
        // NG is either an alarm state, or an idle state whose flags carry bit 3 or 4.
        const bool ng = state == kAlarm || (state == kIdle && (flags & kNgBits));
        if (!ng)
            continue;
        // Policy 1 drops the spindle from both phases and lets the others continue. Policy 2 ends
        // the whole run. Policy 0 ignores the NG.
        if (ngAlarmFlg == 1) {
            firstPrograms[i] = 0;
            secondPrograms[i] = 0;
        } else if (ngAlarmFlg == 2) {
            RunStop();
            return;
        }
    }
    // Any busy spindle re-arms the poll, and the phase ends only when none is busy.
    if (running > 0) {
        Timer2->SetEnabled(true);
        return;
    }
    // With a frequency of 2, the second cycle's phase 1 sets the counter to 2 and the next poll
    // stops. An empty or non-numeric count reads as 0, which ends the run after the first poll.
    if (!ProgramsPresent(2) || (stopRequest && phase == 1) ||
        StrToIntDef(EfCnt->Text(), 0) <= cycleCounter) {
        RunStop();
        return;
    }
    // Timer1 fires only after this handler returns, so StartStep sees the already flipped phase.
    Timer1->SetEnabled(true);
    phase = phase == 0 ? 1 : 0;
}

// Stopping the timers first keeps a pending start from following the emergency stop.
void TCMopeM::EmergencyStop() {
    RunStop();
    // Every spindle that is ticked or holds a program of this run is
    // stopped, whatever the run did with it.
    int32_t flags[kSpindles] = {};
    // The arrays still hold the last run's programs, so spindles of a finished run are included.
    bool any = false;
    for (int s = 1; s <= kSpindles; ++s) {
        const auto i = static_cast<size_t>(s - 1);
        const bool ticked =
            s <= kShownSpindles && StrToIntDef(StringGrid->Cells(ColumnOf(s), RowOf(s)), 0) != 0;
        flags[i] = ticked || firstPrograms[i] != 0 || secondPrograms[i] != 0;
        any = any || flags[i];
    }
    if (!any) {
        ShowWarning(kMopeMMsgNoSpindle);
        return;
    }
    // Spindle s is bit s-1 of notStopped; 0x6 reports spindle 2, since only the lowest set bit
    // gets a message.
    uint32_t notStopped = 0;
    if (WinComms)
        WinComms->BroadcastEmergencyStop(flags, &notStopped);
    for (int s = 1; s <= kSpindles; ++s)
        if (notStopped & (1u << (s - 1))) {
            if (Msge)
                Msge->ShowWarningMessageFmt(kMopeMMsgNotStopped, s);
            break;
        }
}

void TCMopeM::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    const int tag = button->Tag;
    // Tags 0 and 1 set every tick cell to "1" or "0". Tag 2 clears the first program column (col +
    // 1) and tag 3 the second (col + 2).
    if (tag >= 0 && tag <= 3) {
        for (int s = 1; s <= kShownSpindles; ++s) {
            const int col = ColumnOf(s), row = RowOf(s);
            if (tag <= 1)
                StringGrid->SetCells(col, row, tag == 0 ? "1" : "0");
            else
                StringGrid->SetCells(col + tag - 1, row, "");
        }
        StringGrid->Invalidate();
        return;
    }
    switch (tag) {
    case 4:
        EmergencyStop();
        break;
    case 5: {
        // The dialog edits ngAlarmFlg in place. The Setting button is disabled during a run, so
        // the policy cannot change mid-run.
        auto* dlg = new TCMopeMs(this, &ngAlarmFlg);
        CMopeMs = dlg;
        dlg->ShowModal();
        break;
    }
    case 6:
        Close();
        break;
    default:
        break;
    }
}

// XOR with 1 turns "1" into 0, and "0" or non-numeric text into 1.
void TCMopeM::ToggleCell(int col, int row) {
    const int v = StrToIntDef(StringGrid->Cells(col, row), 0) ^ 1;
    StringGrid->SetCells(col, row, IntToStr(v));
}

void TCMopeM::EditCell(int col, int row) {
    if (SpindleAt(col, row) == 0)
        return;
    // Columns 0 and 3 are the tick cells; the others hold program numbers entered through the
    // keypad.
    if (col % 3 == 0) {
        ToggleCell(col, row);
    } else {
        // Built once on first use, with bounds matching ProgramCellsInRange.
        static const ValueRange range =
            execution::IntegerRange(0, kMopeMMaxProgram, "Program number");
        const std::string result = RunKeypad(this, &range, StringGrid->Cells(col, row));
        if (!result.empty())
            StringGrid->SetCells(col, row, result);
    }
    StringGrid->Invalidate();
}

void TCMopeM::StringGridKeyPress(TObject*, char& Key) {
    if (Key == '\r')
        EditCell(StringGrid->Col(), StringGrid->Row());
}

void TCMopeM::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    // The hit test only decides whether to edit; the edit goes to the grid's current cell.
    if (row >= StringGrid->FixedRows() && col >= 0)
        EditCell(StringGrid->Col(), StringGrid->Row());
}

// Drawn text differs from stored text: tick cells show the two-digit spindle number, so row 3 of
// column 3 shows "19".
void TCMopeM::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    const bool fixed = ARow < StringGrid->FixedRows();
    TColor back = fixed ? StringGrid->FixedColor() : StringGrid->Color();
    std::string text = StringGrid->Cells(ACol, ARow);
    if (!fixed) {
        const int spindle = SpindleAt(ACol, ARow);
        if (spindle == 0) {
            text.clear();
        } else if (ACol % 3 == 0) {
            if (StrToIntDef(text, 0) != 0)
                back = kSelected;
            text = Format("%2.2d", spindle);
        } else if (StrToIntDef(text, 0) == 0) {
            text.clear();
        }
    }
    execution::DrawCell(StringGrid, Rect, back, clWindowText, text);
}

// Entry is limited to 1..kMaxFrequency, and an empty keypad result leaves the field unchanged.
void TCMopeM::EfCntClick(TObject*) {
    // The keypad's caption is the field's label.
    const ValueRange range = execution::IntegerRange(1, kMaxFrequency, Label1->Caption());
    const std::string result = RunKeypad(this, &range, EfCnt->Text());
    if (!result.empty())
        EfCnt->SetText(result);
}

void TCMopeM::EfCntKeyPress(TObject* Sender, char& Key) {
    if (Key == '\r')
        EfCntClick(Sender);
}

// --- "NG/Alarm setting" ------------------------------------------------------------

TCMopeMs::TCMopeMs(TComponent* Owner, int32_t* policy) : TForm(Owner), policy_(policy) {
    BuildCMopeMs(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCMopeMs::FormShow(TObject*) {
    // A stored value outside 0..2 shows as policy 0.
    RadioGroup1->SetItemIndex(BoundedOr(*policy_, 0, 2, 0));
}

void TCMopeMs::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

// Only this handler writes through policy_, so closing the dialog any other way leaves the run's
// policy unchanged.
void TCMopeMs::BitBtn1Click(TObject*) {
    *policy_ = BoundedOr(RadioGroup1->ItemIndex(), 0, 2, 0);
    SetModalResult(mrOk);
}
