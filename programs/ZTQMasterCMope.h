// "Execute": a sequence of up to 8 controller programs run on one spindle
// from the PC for a number of cycles. Each program is started through the
// spindle's remote inputs; the window watches the execution state every
// 100 ms, waits each step's interval after its program has finished and stops
// on an NG result (by setting), an alarm, repeated link failures, a refused
// start or the user's Stop. "Setting" (TCMopeS) chooses the NG handling and
// the alarm sound; the alarm dialog (TCMopeA) plays the sound until Stop.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TStatusBar;
class TTimer;

class TCMope : public TForm {
public:
    static constexpr int kSteps = 8;

    // Execution states of TWinComms::ReadExecutionState (low 16 bits).
    enum State { kIdle = 0, kBusy = 1, kAlarm = 2, kNoAnswer = 3 };
    // The status texts by index.
    enum Status {
        kStatusStart,
        kStatusExecution,
        kStatusWaiting,
        kStatusAlarm,
        kStatusError,
        kStatusPause,
        kStatusNgStop,
        kStatusNoStart,
        kStatusEmpty,
        kStatusCount
    };

    explicit TCMope(TComponent* Owner);

    // Controls (form description in forms/CMope.cpp).
    TStringGrid* StringGrid = nullptr; // steps 01..08: program number, interval
    TLabel* Label1 = nullptr;          // "SP No."
    TComboBox* SNo = nullptr;          // spindle "01".."32"
    TLabel* Label2 = nullptr;          // "Cycle count:"
    TEdit* Acn = nullptr;              // cycle count
    TLabel* Label3 = nullptr;          // "Executing Program No.:"
    TPanel* PNo = nullptr;
    TLabel* Label4 = nullptr; // "Executing step No.:"
    TPanel* Stp = nullptr;
    TLabel* Label5 = nullptr; // "Executed cycle No.:"
    TPanel* Cnt = nullptr;
    TBitBtn* BitBtn1 = nullptr;           // Start (tag 0)
    TBitBtn* BitBtn2 = nullptr;           // Stop (tag 1)
    TBitBtn* BitBtn3 = nullptr;           // Emergency stop (tag 2)
    TBitBtn* BitBtn5 = nullptr;           // Setting (tag 3)
    TBitBtn* BitBtn4 = nullptr;           // Close (tag 4)
    TSpeedButton* SpeedButton1 = nullptr; // Pause
    TStatusBar* StatusBar = nullptr;
    TTimer* Timer1 = nullptr;

    // Handlers.
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridKeyPress(TObject* Sender, char& Key);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AcnClick(TObject* Sender);
    void AcnKeyPress(TObject* Sender, char& Key);
    void AcnExit(TObject* Sender);

    // Reads the grid and the cycle count and starts a run; false (warning 12,
    // nothing sent) when step 01 holds no program or a program cell lies
    // outside 0..31.
    bool BuildExecuteSequence();
    // One execution tick (the timer's work).
    void ExecuteTick();
    // Ends the run: timer off, Start enabled, Pause up, status empty, the
    // spindle list enabled again.
    void EndRun();
    // 0 loads, 1 saves the settings of section "CMope".
    void LoadSaveSettings(int mode);

    std::string StatusText() const;
    bool Running() const;

    // Execution sequence.
    std::array<int32_t, kSteps> programs{};
    std::array<int32_t, kSteps> intervals{};
    int32_t stepCount = 0;
    int32_t nextStep = 0;
    int32_t cycleCount = 0;
    int32_t executedCycles = 0;
    int32_t lastStartedStep = 0;

    // Run state.
    int32_t previousState = -1;
    bool stopRequested = false;
    int32_t ngProcessing = 0;
    std::string soundFile;
    int32_t waitAfterStart = 0;
    int32_t comErrorRetryCount = 3;
    int32_t comFailures = 0;
    bool startErrorMessage = true;
    std::array<std::string, kStatusCount> statusTexts;
    // The spindle of the run; 0 while none is going or paused.
    int runSpindle = 0;
    // Millisecond deadline of the interval wait (monotonic clock).
    int64_t deadline = 0;
    // The clock of the interval wait (tests may replace it).
    std::function<int64_t()> NowMs;

private:
    int ChosenSpindle() const;
    void ShowStatus(int index);
    void ShowStatusText(const std::string& text);
    void StartDue(int spindle);
    void Halt();
    void ShowAlarmDialog();
    void EmergencyStop();
    void EditCell(int col, int row);
    void EditCycleCount();
};

// "Setting": NG processing and the alarm's sound file, edited in place.
class TCMopeS : public TForm {
public:
    TCMopeS(int32_t* ngProcessing, TComponent* Owner, std::string* soundFile);

    TRadioGroup* Rg = nullptr; // "NG processing"
    TLabel* Label1 = nullptr;  // "Sound file:"
    TEdit* Sf = nullptr;
    TBitBtn* BitBtn3 = nullptr; // "..." (tag 0)
    TBitBtn* BitBtn1 = nullptr; // OK (tag 1)
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);

private:
    int32_t* ngProcessing_;
    std::string* soundFile_;
};

// The alarm dialog: plays the sound file in a loop until Stop.
class TCMopeA : public TForm {
public:
    TCMopeA(TComponent* Owner, std::string soundFile);
    ~TCMopeA() override;

    TLabel* Label1 = nullptr;   // "The sound stops by the stop button. "
    TBitBtn* BitBtn1 = nullptr; // Stop (modal result OK)

    void FormClose(TObject* Sender, TCloseAction& Action);
};

void BuildCMope(TCMope* f);
void BuildCMopeS(TCMopeS* f);
void BuildCMopeA(TCMopeA* f);

extern FormRef<TCMope> CMope;
extern FormRef<TCMopeS> CMopeS;
extern FormRef<TCMopeA> CMopeA;
