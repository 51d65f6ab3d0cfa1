// "Program execute - multi": two programs run in turn on many spindles at
// once for a number of cycles. Every selected spindle starts its first
// program by one broadcast; when all have finished and the program interval
// has passed the second programs start; then the sequence interval, and the
// next cycle. "NG/Alarm setting" (TCMopeMs) chooses what an NG or an alarm
// of one spindle does to the run.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <array>
#include <cstdint>
#include <string>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTimer;

class TCMopeM : public TForm {
public:
    static constexpr int kSpindles = 32;
    static constexpr int kShownSpindles = 31; // spindle 32 has no place in the grid

    explicit TCMopeM(TComponent* Owner);

    // Controls (form description in forms/CMopeM.cpp).
    TStringGrid* StringGrid = nullptr; // "SP No.", "Prg No.1", "Prg No.2" twice
    TLabel* Label1 = nullptr;          // "Execution frequency"
    TEdit* EfCnt = nullptr;
    TLabel* Label2 = nullptr; // "Program interval"
    TComboBox* PiVal = nullptr;
    TLabel* Label3 = nullptr; // "Sequence interval"
    TComboBox* SiVal = nullptr;
    TLabel* Label4 = nullptr; // "Execution result"
    TPanel* ErCnt = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // Start (tag 0)
    TSpeedButton* SpeedButton2 = nullptr; // Stop (tag 1), down while idle
    TBitBtn* BitBtn1 = nullptr;           // ALL ON (tag 0)
    TBitBtn* BitBtn2 = nullptr;           // ALL OFF (tag 1)
    TBitBtn* BitBtn3 = nullptr;           // Prg1 ALL clear (tag 2)
    TBitBtn* BitBtn4 = nullptr;           // Prg2 ALL clear (tag 3)
    TBitBtn* BitBtn5 = nullptr;           // Emergency (tag 4)
    TBitBtn* BitBtn6 = nullptr;           // Setting (tag 5)
    TBitBtn* BitBtn7 = nullptr;           // Close (tag 6)
    TTimer* Timer1 = nullptr;             // start step
    TTimer* Timer2 = nullptr;             // poll step, 200 ms

    // Handlers.
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridKeyPress(TObject* Sender, char& Key);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void EfCntClick(TObject* Sender);
    void EfCntKeyPress(TObject* Sender, char& Key);
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);

    // Reads the selection and both program columns into the arrays and
    // clears the counter and the phase; true when a selected spindle has a
    // first program.
    bool ReadMultiExecutionGrid();
    // Mode 0 the first programs, 1 the second, 2 both.
    bool ProgramsPresent(int mode) const;
    void LockControls(bool enabled);
    void RunStop();
    void StartStep();
    void PollStep();
    void EmergencyStop();
    // 0 loads, 1 saves the settings of section "CMopeM".
    void LoadSaveSettings(int mode);

    // Where spindle s (1..31) lies in the grid: its row and its "SP No."
    // column (0 or 3).
    static int RowOf(int spindle) { return (spindle - 1) % 16 + 1; }
    static int ColumnOf(int spindle) { return spindle <= 16 ? 0 : 3; }
    // The spindle of a grid cell, 0 for the fixed row and the place of 32.
    static int SpindleAt(int col, int row);
    bool Running() const;

    std::array<int32_t, kSpindles> firstPrograms{};
    std::array<int32_t, kSpindles> secondPrograms{};
    int32_t cycleCounter = 0;
    int32_t phase = 0;
    int32_t ngAlarmFlg = 0;
    bool stopRequest = false;

private:
    bool ProgramCellsInRange() const;
    void ToggleCell(int col, int row);
    void EditCell(int col, int row);
    int IntervalMs(const TComboBox* list) const;
};

// "NG/Alarm setting": the policy of the multi-spindle run.
class TCMopeMs : public TForm {
public:
    TCMopeMs(TComponent* Owner, int32_t* policy);

    TRadioGroup* RadioGroup1 = nullptr; // "NG/Alarm setting"
    TBitBtn* BitBtn1 = nullptr;         // OK
    TBitBtn* BitBtn2 = nullptr;         // Cancel

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);

private:
    int32_t* policy_;
};

void BuildCMopeM(TCMopeM* f);
void BuildCMopeMs(TCMopeMs* f);

extern FormRef<TCMopeM> CMopeM;
extern FormRef<TCMopeMs> CMopeMs;
