/*
 * Runs a sequence of up to kSteps programs on one spindle as a state machine driven by Timer1.
 * BuildExecuteSequence turns the grid's program and interval rows into programs and intervals.
 * ExecuteTick polls the controller state and decides whether to wait, pause, halt or call StartDue
 * for the next program. A nonzero runSpindle marks a run; Halt and EndRun clear it and stop the
 * timer, and EndRun also resets the buttons and status. TCMopeS edits NG handling and the alarm
 * sound, which TCMopeA plays while it is shown. LoadSaveSettings keeps the grid, cycle count and
 * settings in the forms ini.
 */
#include "programs/ZTQMasterCMope.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ExecutionKit.h"

#include <chrono>
#include <cstring>

FormRef<TCMope> CMope;
FormRef<TCMopeS> CMopeS;
FormRef<TCMopeA> CMopeA;

namespace {

constexpr const char* kMopeSection = "CMope";
// Row 1 holds program numbers, row 2 intervals in seconds; columns 1..kSteps are the steps.
constexpr int kProgramRow = 1;
constexpr int kIntervalRow = 2;
constexpr int kMaxProgram = 31;
constexpr int kMaxInterval = 999;
constexpr int kMaxCycles = 99999;
constexpr uint32_t kNgBit = 0x40;        // D000008: the last program ended NG
constexpr uint32_t kStopAsked = 0x10000; // D000009 bit 0: the controller asks for a stop
constexpr const char* kAlarmFormat = "Alarm (%4.4X)";

// Message numbers.
constexpr int kMsgInput = 12;
constexpr int kMsgNoSpindle = 25;
constexpr int kMsgStartFailed = 156;
constexpr int kMsgNotStopped = 157;

// Indexed by the kStatus constants. Entries before kStatusEmpty may be replaced by translations,
// and the empty entry clears the status bar.
const char* const kStatusDefaults[TCMope::kStatusCount] = {
    "Start", "Execution", "Execution waiting", kAlarmFormat,
    "Error", "Pause",     "NG stop",           "It doesn't start",
    ""};

using execution::BoundedOr;

const ValueRange kProgramRange = execution::IntegerRange(0, kMaxProgram, "Program number");
const ValueRange kIntervalRange = execution::IntegerRange(0, kMaxInterval, "Interval");
const ValueRange kCycleRange = execution::IntegerRange(1, kMaxCycles, "Cycle count");

// A steady clock keeps interval deadlines unaffected by changes to the wall clock.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using kit::ShowWarning;

// Does nothing when there is no Msge.
void WarnFmt(int n, int value) {
    if (Msge)
        Msge->ShowWarningMessageFmt(n, value);
}

} // namespace

// --- the execution window ----------------------------------------------------

TCMope::TCMope(TComponent* Owner) : TForm(Owner), NowMs(SteadyMs) {
    BuildCMope(this);
    if (Language)
        Language->TranslateForm(this);
    for (int i = 0; i < kStatusCount; ++i)
        statusTexts[i] = kStatusDefaults[i];
    if (Language)
        for (int i = 0; i < kStatusEmpty; ++i)
            statusTexts[i] = Language->GetText(kMopeSection, Format("StatusMessage%d", i + 1),
                                               kStatusDefaults[i]);
    // A translated alarm text must take the alarm code and nothing else.
    statusTexts[kStatusAlarm] = ValidFormatOr(statusTexts[kStatusAlarm], "d", kAlarmFormat);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCMope::FormShow(TObject*) {
    LoadSaveSettings(0);
    ShowStatusText("");
}

void TCMope::FormCloseQuery(TObject*, bool& CanClose) {
    LoadSaveSettings(1);
    // Settings are saved, then the close always goes ahead.
    CanClose = true;
}

void TCMope::FormClose(TObject*, TCloseAction& Action) {
    // The timer is stopped before the form is freed, so no tick reaches it afterward.
    Timer1->SetEnabled(false);
    Action = caFree;
}

// mode 0 loads the grid and settings, mode 1 saves them.
void TCMope::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kMopeSection);
        for (int n = 1; n <= kSteps; ++n) {
            StringGrid->SetCells(n, kProgramRow,
                                 ini.ReadString(kMopeSection, Format("StringGridProg%d", n), ""));
            StringGrid->SetCells(n, kIntervalRow,
                                 ini.ReadString(kMopeSection, Format("StringGridVal%d", n), "0"));
        }
        Acn->SetText(ini.ReadString(kMopeSection, "ActionCount", "10"));
        // Out-of-range stored values fall back to defaults: NGProcessing outside 0..2 gives 0, and
        // ComErrorRetryCount outside 0..100 gives 3.
        ngProcessing = BoundedOr(ini.ReadInteger(kMopeSection, "NGProcessing", 0), 0, 2, 0);
        soundFile = ini.ReadString(kMopeSection, "SoundFile", "");
        // Milliseconds, 0..10000, slept after each successful start.
        waitAfterStart = BoundedOr(ini.ReadInteger(kMopeSection, "WaitAfterStart", 0), 0, 10000, 0);
        comErrorRetryCount =
            BoundedOr(ini.ReadInteger(kMopeSection, "ComErrorRetryCount", 3), 0, 100, 3);
        startErrorMessage = ini.ReadBool(kMopeSection, "StartErrorMessage", true);
        return;
    }
    SavePlacement(this, kMopeSection);
    for (int n = 1; n <= kSteps; ++n) {
        ini.WriteString(kMopeSection, Format("StringGridProg%d", n),
                        StringGrid->Cells(n, kProgramRow));
        ini.WriteString(kMopeSection, Format("StringGridVal%d", n),
                        StringGrid->Cells(n, kIntervalRow));
    }
    ini.WriteString(kMopeSection, "ActionCount", Acn->Text());
    ini.WriteInteger(kMopeSection, "NGProcessing", ngProcessing);
    ini.WriteString(kMopeSection, "SoundFile", soundFile);
    ini.WriteInteger(kMopeSection, "WaitAfterStart", waitAfterStart);
    ini.WriteInteger(kMopeSection, "ComErrorRetryCount", comErrorRetryCount);
    ini.WriteBool(kMopeSection, "StartErrorMessage", startErrorMessage);
    ini.WriteInteger(kMopeSection, "SpindleNo", SNo->ItemIndex());
}

int TCMope::ChosenSpindle() const {
    // Text that is no number, or is outside 1..32, gives 0, which callers read as no spindle.
    return BoundedOr(StrToIntDef(SNo->Text(), 0), 1, 32, 0);
}

bool TCMope::Running() const {
    return runSpindle != 0;
}

std::string TCMope::StatusText() const {
    return StatusBar->Panels(0)->Text();
}

void TCMope::ShowStatusText(const std::string& text) {
    StatusBar->Panels(0)->SetText(text);
}

void TCMope::ShowStatus(int index) {
    ShowStatusText(statusTexts[index]);
}

void TCMope::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0: { // Start
        // A running sequence keeps its spindle even if SNo now shows another.
        const int spindle = Running() ? runSpindle : ChosenSpindle();
        if (spindle == 0) {
            ShowWarning(kMsgNoSpindle);
            return;
        }
        // While the timer runs, pressing Start only refreshes SNo and the focus.
        if (!Timer1->Enabled()) {
            // Pause leaves the timer off with runSpindle still set, which marks a paused run here.
            if (SpeedButton1->Down() && Running()) {
                // A paused run goes on.
                SpeedButton1->SetDown(false);
                ExecuteTick();
            } else {
                SpeedButton1->SetDown(false);
                // A new run clears any earlier stop request before the sequence is built.
                stopRequested = false;
                runSpindle = spindle;
                SNo->SetEnabled(false);
                // A refused sequence leaves no run, so SNo is enabled again below.
                if (!BuildExecuteSequence())
                    runSpindle = 0;
            }
        }
        SNo->SetEnabled(!Running());
        BitBtn3->SetFocus();
        break;
    }
    case 1: // Stop
        // Without Pause, Stop only asks, and StartDue ends the run when a cycle is complete
        // (nextStep 0). With Pause held, the run ends at once.
        if (!SpeedButton1->Down())
            stopRequested = true;
        else
            EndRun();
        break;
    case 2:
        EmergencyStop();
        break;
    case 3: {
        // On OK the dialog writes ngProcessing and soundFile in place.
        auto* dlg = new TCMopeS(&ngProcessing, this, &soundFile);
        CMopeS = dlg;
        dlg->ShowModal();
        break;
    }
    case 4:
        Close();
        break;
    default:
        break;
    }
}

void TCMope::SpeedButton1Click(TObject*) {
    // Pressing only marks Pause: the next idle tick holds the run. Releasing
    // it goes on at once.
    if (!SpeedButton1->Down() && Running() && !Timer1->Enabled())
        ExecuteTick();
}

bool TCMope::BuildExecuteSequence() {
    // Every counter is reset so a new run starts at step 0, cycle 0.
    programs.fill(0);
    intervals.fill(0);
    stepCount = nextStep = cycleCount = executedCycles = lastStartedStep = 0;
    // Every program cell must name a program the controller can hold, and
    // step 01 must name one: a run of program 0 starts nothing.
    for (int n = 1; n <= kSteps; ++n) {
        const int program = StrToIntDef(StringGrid->Cells(n, kProgramRow), 0);
        const int interval = StrToIntDef(StringGrid->Cells(n, kIntervalRow), 0);
        if (program < 0 || program > kMaxProgram || interval < 0 || interval > kMaxInterval) {
            ShowWarning(kMsgInput);
            return false;
        }
    }
    // Steps are taken in order up to the first program 0, and later cells are ignored: programs 3,
    // 5, 0, 7 give stepCount 2.
    for (int n = 1; n <= kSteps; ++n) {
        const int program = StrToIntDef(StringGrid->Cells(n, kProgramRow), 0);
        if (program == 0)
            break;
        programs[stepCount] = program;
        intervals[stepCount] = StrToIntDef(StringGrid->Cells(n, kIntervalRow), 0);
        ++stepCount;
    }
    if (stepCount == 0) {
        ShowWarning(kMsgInput);
        return false;
    }
    // An empty or out-of-range count gives 0.
    cycleCount = BoundedOr(StrToIntDef(Acn->Text(), 0), 0, kMaxCycles, 0);
    Cnt->SetCaption("0");
    // -1 makes the first tick start step 0 at once, without an interval.
    previousState = -1;
    comFailures = 0;
    // The first tick runs here rather than waiting for the timer.
    ExecuteTick();
    return true;
}

void TCMope::Timer1Timer(TObject*) {
    ExecuteTick();
}

void TCMope::Halt() {
    // Unlike EndRun, this keeps the status text and the Start and Pause buttons as they are.
    Timer1->SetEnabled(false);
    runSpindle = 0;
    SNo->SetEnabled(true);
}

void TCMope::EndRun() {
    Timer1->SetEnabled(false);
    BitBtn1->SetEnabled(true);
    SpeedButton1->SetDown(false);
    ShowStatus(kStatusEmpty);
    runSpindle = 0;
    SNo->SetEnabled(true);
}

void TCMope::ShowAlarmDialog() {
    auto* dlg = new TCMopeA(this, soundFile);
    CMopeA = dlg;
    dlg->ShowModal();
}

void TCMope::StartDue(int spindle) {
    // A requested stop takes effect only at a cycle boundary, where nextStep has wrapped to 0.
    if (stopRequested && nextStep == 0) {
        EndRun();
        return;
    }
    ShowStatus(kStatusStart);
    const int program = programs[static_cast<size_t>(nextStep)];
    PNo->SetCaption(Format("%2.2d", program));
    int code = 0;
    // Without WinComms the result counts as 2, a failed start.
    const int result = WinComms ? WinComms->StartProgram(spindle, program, &code) : 2;
    if (result == 0) {
        if (waitAfterStart > 0)
            SleepMs(waitAfterStart);
        Stp->SetCaption(IntToStr(nextStep + 1));
        Cnt->SetCaption(IntToStr(executedCycles + 1));
        // lastStartedStep remembers whose interval follows the program, since nextStep has already
        // moved on.
        lastStartedStep = nextStep;
        // Wrapping to step 0 counts a finished cycle: with 3 steps, starting index 2 sets nextStep
        // 0 and adds 1 to executedCycles.
        if (nextStep + 1 < stepCount) {
            ++nextStep;
        } else {
            nextStep = 0;
            ++executedCycles;
        }
        previousState = kIdle;
        Timer1->SetEnabled(true);
        return;
    }
    // Result 4 shows the "It doesn't start" status. Other failures warn with the returned code
    // only when startErrorMessage is set.
    if (result == 4)
        ShowStatus(kStatusNoStart);
    else if (startErrorMessage)
        WarnFmt(kMsgStartFailed, code);
    Halt();
}

void TCMope::ExecuteTick() {
    // The timer stays off while a tick runs. Each path that goes on turns it back on, so halting
    // simply leaves it off.
    Timer1->SetEnabled(false);
    const int spindle = runSpindle;
    if (spindle == 0)
        return;
    uint32_t flags = 0;
    const int state = WinComms ? WinComms->ReadExecutionState(spindle, &flags) : kNoAnswer;
    // The low 16 bits are the state; kAlarm shows the high 16 as its code.
    const int low = state & 0xFFFF;
    // The flags count only when the controller answered.
    if (low != kNoAnswer && (flags & kStopAsked)) {
        // The controller asks the PC to stop: as if Stop were pressed, and
        // the run rests here.
        if (SpeedButton1->Down()) {
            EndRun();
        } else {
            stopRequested = true;
            Halt();
        }
        return;
    }
    // Any answer resets the failure count, so only consecutive failures halt.
    if (low != kNoAnswer)
        comFailures = 0;
    switch (low) {
    case kIdle: {
        bool due = false;
        if (previousState == -1) {
            due = true;
        } else if (previousState == kBusy) {
            // ngProcessing 0 ignores NG. 1 stops, and 2 also shows the alarm dialog when a sound
            // file is set.
            if (ngProcessing != 0 && (flags & kNgBit)) {
                if (ngProcessing == 2 && !soundFile.empty())
                    ShowAlarmDialog();
                ShowStatus(kStatusNgStop);
                Halt();
                return;
            }
            ShowStatus(kStatusWaiting);
            // An interval of 5 gives a deadline 5000 ms after this tick.
            deadline = NowMs() + 1000LL * intervals[static_cast<size_t>(lastStartedStep)];
        } else if (executedCycles < cycleCount) {
            due = NowMs() >= deadline;
        } else {
            ShowStatus(kStatusEmpty);
            Halt();
            return;
        }
        // Pause is honoured only on idle ticks and returns with the timer off. Releasing it runs a
        // tick at once through SpeedButton1Click.
        if (SpeedButton1->Down()) {
            ShowStatus(kStatusPause);
            return;
        }
        if (due) {
            StartDue(spindle);
            return;
        }
        break;
    }
    case kBusy:
        ShowStatus(kStatusExecution);
        break;
    case kAlarm:
        ShowAlarmDialog();
        // A state whose high word is 0x12 shows "Alarm (0012)" with the default format.
        ShowStatusText(Format(statusTexts[kStatusAlarm], static_cast<unsigned>(state) >> 16));
        Halt();
        return;
    default: // no answer: the previous state stays
        // With a retry count of 3, the fourth failed read in a row halts the run.
        if (++comFailures > comErrorRetryCount) {
            ShowStatus(kStatusError);
            Halt();
            return;
        }
        Timer1->SetEnabled(true);
        return;
    }
    // Only answered busy or idle ticks that started nothing update the previous state.
    previousState = low;
    Timer1->SetEnabled(true);
}

void TCMope::EmergencyStop() {
    int spindle = Running() ? runSpindle : ChosenSpindle();
    if (spindle == 0) {
        ShowWarning(kMsgNoSpindle);
        return;
    }
    // The run ends before the reset is sent, so no tick starts another program afterward.
    EndRun();
    bool stopped = WinComms && WinComms->PulseErrorResetInputs(spindle);
    if (stopped) {
        const int state = WinComms->ReadExecutionState(spindle, nullptr) & 0xFFFF;
        // After the reset pulse, the spindle counts as stopped only if it answers and is not busy.
        stopped = state != kBusy && state != kNoAnswer;
    }
    if (!stopped)
        WarnFmt(kMsgNotStopped, spindle);
}

void TCMope::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    const bool fixed = ACol < StringGrid->FixedCols() || ARow < StringGrid->FixedRows();
    execution::DrawCell(StringGrid, Rect, fixed ? StringGrid->FixedColor() : StringGrid->Color(),
                        StringGrid->Font()->Color(), StringGrid->Cells(ACol, ARow));
}

void TCMope::EditCell(int col, int row) {
    // Only the program and interval cells of step columns 1..kSteps are editable.
    if (col < StringGrid->FixedCols() || row < StringGrid->FixedRows() || col > kSteps ||
        row > kIntervalRow)
        return;
    const ValueRange& range = row == kProgramRow ? kProgramRange : kIntervalRange;
    const std::string result = RunKeypad(this, &range, StringGrid->Cells(col, row));
    if (!result.empty())
        StringGrid->SetCells(col, row, result);
}

void TCMope::StringGridKeyPress(TObject*, char& Key) {
    if (Key == '\r')
        EditCell(StringGrid->Col(), StringGrid->Row());
}

void TCMope::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    if (col >= StringGrid->FixedCols() && row >= StringGrid->FixedRows())
        EditCell(StringGrid->Col(), StringGrid->Row());
}

void TCMope::EditCycleCount() {
    const std::string result = RunKeypad(this, &kCycleRange, Acn->Text());
    if (result.empty())
        return;
    // A zero result empties the field, and AcnExit then makes it 1.
    Acn->SetText(StrToIntDef(result, 0) == 0 ? "" : result);
}

void TCMope::AcnClick(TObject*) {
    EditCycleCount();
}

void TCMope::AcnKeyPress(TObject*, char& Key) {
    if (Key == '\r')
        EditCycleCount();
}

void TCMope::AcnExit(TObject*) {
    int n = StrToIntDef(Acn->Text(), 0);
    // Clamped to 1..kMaxCycles: 0 gives 1, and 123456 gives 99999.
    n = n < 1 ? 1 : (n > kMaxCycles ? kMaxCycles : n);
    Acn->SetText(IntToStr(n));
}

// --- "Setting" -----------------------------------------------------------------

TCMopeS::TCMopeS(int32_t* ngProcessing, TComponent* Owner, std::string* soundFile)
    : TForm(Owner), ngProcessing_(ngProcessing), soundFile_(soundFile) {
    BuildCMopeS(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCMopeS::FormShow(TObject*) {
    // A stored mode outside 0..2 shows as 0.
    Rg->SetItemIndex(BoundedOr(*ngProcessing_, 0, 2, 0));
    Sf->SetText(*soundFile_);
}

void TCMopeS::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCMopeS::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    if (button->Tag == 0) {
        TOpenDialog dialog(this);
        dialog.DefaultExt = "wav";
        dialog.Filter = "wave file (*.wav)|*.wav";
        dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
        dialog.FileName = Sf->Text();
        if (dialog.Execute())
            Sf->SetText(dialog.FileName);
        return;
    }
    // OK writes both settings back; closing any other way leaves the caller's values untouched.
    if (button->Tag == 1) {
        *ngProcessing_ = BoundedOr(Rg->ItemIndex(), 0, 2, 0);
        *soundFile_ = Sf->Text();
        SetModalResult(mrOk);
    }
}

// --- the alarm dialog ------------------------------------------------------------

TCMopeA::TCMopeA(TComponent* Owner, std::string soundFile) : TForm(Owner) {
    BuildCMopeA(this);
    // The sound loops for as long as the dialog exists, and the destructor stops it.
    PlaySoundLoop(soundFile);
    if (Language)
        Language->TranslateForm(this);
}

TCMopeA::~TCMopeA() {
    StopSound();
}

void TCMopeA::FormClose(TObject*, TCloseAction& Action) {
    // The dialog frees itself on close.
    Action = caFree;
}
