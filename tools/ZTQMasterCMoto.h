// "Motor operation": moves the motor of one spindle by hand. Positioning to a
// target, JOG in either direction while CW or CCW is held, ZERO on and off,
// origin return and Stop, with the instruction speed and the restriction
// values on track bars and the motor's position, speed, load, temperature and
// driver status every tick. Values are in motor units (pulses, rpm) or tool
// units (mm, mm/s) by `Standard`, which "Setting" edits. While the window has
// a spindle, that spindle is in manual operation.
//
// A JOG runs only while its button is held: the stop goes out whenever the
// press ends, however it ends (the release, the window or the program losing
// the focus, a modal box, a lost release found by the tick, a failed start,
// a failing link, a spindle change, the close). A stop that fails is sent
// again at every tick until one arrives.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TTimer;
class TTrackBar;

class TCMoto : public TForm {
public:
    explicit TCMoto(TComponent* Owner);

    TLabel* Label1 = nullptr;             // "SP No.:"
    TComboBox* SNo = nullptr;             // "01" .. "32", none chosen at the start
    TLabel* Label2 = nullptr;             // "Tool type:"
    TPanel* Tty = nullptr;                // tool type name of tool 1
    TLabel* Label3 = nullptr;             // "Acceleration:"
    TComboBox* Acc = nullptr;             // "No", "1" .. "5": the acceleration word
    TGroupBox* GroupBox1 = nullptr;       // "Positioning operation"
    TLabel* Label4 = nullptr;             // "Monitor:"
    TPanel* Ran = nullptr;                // position
    TLabel* Label7 = nullptr;             // "pls" or "mm"
    TLabel* Label8 = nullptr;             // "Instructions"
    TEdit* Can = nullptr;                 // target (Tag 0), through the keypad
    TLabel* Label9 = nullptr;             // "pls" or "mm"
    TSpeedButton* SpeedButton1 = nullptr; // "Start" (1), a toggle
    TCheckBox* Gsz = nullptr;             // "Relative"
    TGroupBox* GroupBox2 = nullptr;       // "JOG operation"
    TSpeedButton* SpeedButton3 = nullptr; // "CW" (3), acts while held
    TSpeedButton* SpeedButton4 = nullptr; // "CCW" (4), acts while held
    TGroupBox* GroupBox3 = nullptr;       // "Instruction"
    TPanel* Panel4 = nullptr;             // "Speed(rpm)" or "Speed(mm/S)"
    TLabel* SSpdLmax = nullptr;
    TTrackBar* SSpd = nullptr; // instruction speed (Tag 0)
    TLabel* SSpdLmin = nullptr;
    TPanel* SSpdM = nullptr;        // motor speed
    TEdit* SSpdC = nullptr;         // (Tag 1)
    TGroupBox* GroupBox4 = nullptr; // "Restriction value"
    TPanel* Panel6 = nullptr;       // the text of Panel4
    TLabel* RSpdLmax = nullptr;
    TTrackBar* RSpd = nullptr; // restriction speed (Tag 1)
    TLabel* RSpdLmin = nullptr;
    TEdit* RSpdC = nullptr;   // (Tag 2)
    TPanel* Panel8 = nullptr; // "Load(kN)"
    TLabel* RTrqLmax = nullptr;
    TTrackBar* RTrq = nullptr; // torque limit (Tag 2)
    TLabel* RTrqLmin = nullptr;
    TPanel* RTrqM = nullptr;        // load
    TEdit* RTrqC = nullptr;         // (Tag 3)
    TCheckBox* CheckBox1 = nullptr; // "Effective": torque limit on
    TPanel* Panel10 = nullptr;      // "Current(A)", hidden with its bar
    TLabel* RVolLmax = nullptr;
    TTrackBar* RVol = nullptr; // current (Tag 3), hidden
    TLabel* RVolLmin = nullptr;
    TPanel* RVolM = nullptr;
    TEdit* RVolC = nullptr;               // (Tag 4)
    TCheckBox* CheckBox2 = nullptr;       // "Effective", hidden
    TCheckBox* Tlf = nullptr;             // "Torque limit feedback", hidden, no effect
    TSpeedButton* SpeedButton2 = nullptr; // "Stop" (2)
    TLabel* Label5 = nullptr;             // "ZERO"
    TSpeedButton* SpeedButton5 = nullptr; // "ON" (12), down at creation
    TSpeedButton* SpeedButton6 = nullptr; // "OFF" (13)
    TSpeedButton* SpeedButton7 = nullptr; // "Origin" (14), a toggle
    TPanel* Err = nullptr;                // driver error text
    TBitBtn* BitBtn1 = nullptr;           // "Servo OFF" (0)
    TBitBtn* BitBtn4 = nullptr;           // "Position" (1)
    TBitBtn* BitBtn3 = nullptr;           // "Setting" (2)
    TBitBtn* BitBtn2 = nullptr;           // "Close" (3)
    TStatusBar* StatusBar = nullptr;      // "Resistance temp", temperature, "Status", code,
                                          // "Position", standard position, empty
    TTimer* Timer1 = nullptr;             // the monitor tick

    // 0 motor axis (pulses, rpm), 1 tool axis (mm, mm/s).
    int32_t Standard = 0;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void SNoChange(TObject* Sender);
    void TrackBarChange(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void SpeedButtonClick(TObject* Sender);
    void SpeedButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void SpeedButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BitBtnClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);

    // Bar ranges, limit labels and units from the spindle's tool; false when
    // the tool cannot be read.
    bool SetupScales(int spindle);
    // Builds the motor command of `command` (0 stop, 1 positioning, 2 CW,
    // 3 CCW, 6 positioning stop) from the bars and sends it to the spindle in
    // manual operation; false when it did not arrive. `wordsOnly` sends the
    // command words alone, when the relative and acceleration words the
    // controller holds are already the command's.
    bool SendMotionCommand(int command, bool wordsOnly = false);

    // The spindle in manual operation, or -1.
    int CurrentSpindle() const { return currentSpindle_; }
    // A stop that failed waits to be sent again.
    bool StopOutstanding() const { return stopOutstanding_; }
    // The JOG button held, or null.
    TSpeedButton* JogButton() const { return jogButton_; }
    // What the close keeps in "Forms.gin": its place, interval and choices.
    void SaveSettings();

private:
    void LoadSettings();
    // A bar's value (Max + Min - Position, a vertical bar's top is its Max)
    // and setting it, which runs the change handling.
    static int BarValue(const TTrackBar* bar);
    // The position that shows `value`, inside the bar's range.
    static int ClampedPosition(const TTrackBar* bar, int value);
    void SetBarValue(TTrackBar* bar, int value);
    // Enables every control for the state the window is in.
    void ShowControlStates();
    void ClearValueDisplays();
    void ReadTool(int spindle);
    // Sends the stop; a failure leaves it outstanding (warning 120 once).
    bool SendStop(bool wordsOnly = false);
    // Between two exchanges of a tick: a JOG whose press has ended gets its
    // stop now. False when the window no longer has the tick's spindle.
    bool EndEndedJog(int spindle);
    // Ends a held JOG (its stop goes out), then stops the motor of the
    // spindle in manual operation and takes it out of manual operation.
    void LeaveManualOperation();
    void StartPressed();
    void StartReleased();
    // `reported`: the controller already shows the origin return.
    void OriginPressed(bool reported);
    // `byTick`: the tick found the origin return ended.
    void OriginReleased(bool byTick);
    // The ticks an origin return asked for has to show at the controller.
    int OriginWaitTicks() const;
    // ZERO ON or OFF as the buttons now show; a failed write gives warning
    // 6 and the buttons show what the controller still has.
    void SetZero(bool on);
    // One monitor tick (the timer is stopped meanwhile).
    void Tick();
    void ShowMonitor(const MotorMonitorRecord& m);
    // Conversions between tool units and motor units; 0 where the tool has
    // no lead, gear rate or pulse count.
    double PulsesPerMillimetre() const;
    double MillimetresPerSecondToRpm(double mmps) const;
    double RpmToMillimetresPerSecond(double rpm) const;

    ToolRecord tool_{};
    float standardPosition_ = 0; // mm, from the Position dialog
    int standardSelection_ = 0;
    int restrictionSpeed_ = 0;
    bool debugMenu_ = false;
    int lastBar_[4] = {-1, -1, -1, -1};
    int currentSpindle_ = -1;
    int32_t zeroOffset_ = 0;
    bool motorActive_ = false;
    bool positioning_ = false;
    bool zeroOn_ = false;
    bool zeroShownOn_ = true; // ON is down (as at creation)
    // The controller showed the origin return since Origin went down.
    bool originReported_ = false;
    // Ticks left before an unreported origin return counts as ended.
    int originWaitTicks_ = 0;
    bool originWarned_ = false;   // a failed release was warned of
    bool toolRangeShown_ = false; // the bars have had a tool's range
    bool toolRead_ = false;       // tool 1 of the spindle was read
    bool toolUsable_ = false;     // and its conversions can be computed
    TSpeedButton* jogButton_ = nullptr;
    // The held JOG's command arrived whole, with its relative and
    // acceleration words.
    bool jogStarted_ = false;
    bool stopOutstanding_ = false;
    bool stopWarned_ = false;
};

void BuildCMoto(TCMoto* f);

extern FormRef<TCMoto> CMoto;
