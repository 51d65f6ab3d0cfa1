// "Proofreading of Tool MCU": calibrates a tool that carries a memory chip.
// It shows the chip's record (ID, type, full scale, outputs, date, torque
// coefficient, life counters, correction coefficients), the tool's live A/D
// value, voltage and torque, and the ZERO, CAL and override settings of the
// spindle's tool block; it reads and writes the chip, switches auto zero and
// the CAL signal, and keeps its values in ".gtm" files. A modal dialog of the
// tool window for tools of kind 0 and 3 (kind 3 shows only the torque and no
// ZERO or CAL group). While it is open it holds the chip session of the
// chosen spindle.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <memory>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSpeedButton;
class TStatusBar;
class TTimer;
class TToolMCUCom;

class TCToolC : public TForm {
public:
    // `spindle` 1-32 is chosen in the list; `kind` is the tool's TDKind.
    TCToolC(TComponent* Owner, int spindle, int kind);
    ~TCToolC() override;

    TLabel* Label1 = nullptr;       // "SP No.:"
    TComboBox* SNo = nullptr;       // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr; // "Default setting value", enabled with Regist
    TLabel* Label2 = nullptr;       // "Tool ID"
    TEdit* Tid = nullptr;           // at most 6 characters
    TLabel* Label3 = nullptr;       // "Tool type"
    TPanel* Tty = nullptr;
    TBitBtn* BitBtn10 = nullptr; // "..." (6): from the tool table
    TLabel* Label4 = nullptr;    // "Full scale"
    TEdit* Fsc = nullptr;        // (2) 0 .. 999.99
    TLabel* Label5 = nullptr;    // "Nm"
    TLabel* Label6 = nullptr;    // "Full scale output"
    TEdit* Adf = nullptr;        // (3) 0 .. 2.5
    TLabel* Label7 = nullptr;    // "V"
    TLabel* Label8 = nullptr;    // "CAL voltage"
    TEdit* Cal = nullptr;        // (4) 0 .. 2.5
    TLabel* Label9 = nullptr;    // "V"
    TLabel* Label10 = nullptr;   // "Proofread date"
    TDateTimePicker* Dat = nullptr;
    TLabel* Label11 = nullptr; // "Torque coefficient"
    TEdit* Tco = nullptr;      // (5) 0 .. 300
    TLabel* Label12 = nullptr; // "%"
    TLabel* Label13 = nullptr; // "Total operation"
    TEdit* Ton = nullptr;      // (6) 0 .. 9999999
    TLabel* Label14 = nullptr; // "Total moved"
    TEdit* Tmd = nullptr;      // (7) 0 .. 999.999
    TLabel* Label15 = nullptr; // "m"
    TLabel* Label16 = nullptr; // "Coefficient a"
    TEdit* Lca = nullptr;      // free text
    TLabel* Label17 = nullptr; // "Coefficient b"
    TEdit* Lcb = nullptr;
    TLabel* Label18 = nullptr; // "Coefficient c"
    TEdit* Lcc = nullptr;
    TCheckBox* CheckBox1 = nullptr; // "Permission writing", shown with Regist
    TBitBtn* BitBtn1 = nullptr;     // "Regist" (0), debug mode only

    TGroupBox* GroupBox4 = nullptr;       // "Monitor"
    TSpeedButton* SpeedButton3 = nullptr; // "ON" (3)
    TSpeedButton* SpeedButton4 = nullptr; // "OFF" (4)
    TLabel* Label19 = nullptr;            // "A/D"
    TPanel* Mo1 = nullptr;
    TLabel* Label20 = nullptr; // "Voltage"
    TPanel* Mo2 = nullptr;
    TLabel* Label21 = nullptr; // "V"
    TLabel* Label22 = nullptr; // "Torque"
    TPanel* Mo3 = nullptr;
    TLabel* Label23 = nullptr; // "Nm"

    TGroupBox* GroupBox2 = nullptr;       // "ZERO setting"
    TLabel* Label24 = nullptr;            // "ZERO allowance"
    TEdit* Zea = nullptr;                 // (11) 0 .. 100
    TLabel* Label25 = nullptr;            // "%"
    TLabel* Label26 = nullptr;            // "Auto zero"
    TSpeedButton* SpeedButton5 = nullptr; // "ON" (5)
    TSpeedButton* SpeedButton6 = nullptr; // "OFF" (6)

    TGroupBox* GroupBox6 = nullptr;       // "CAL setting"
    TLabel* Label27 = nullptr;            // "CAL allowance"
    TEdit* Caa = nullptr;                 // (12) 0 .. 100
    TLabel* Label28 = nullptr;            // "%"
    TLabel* Label29 = nullptr;            // "CAL"
    TSpeedButton* SpeedButton7 = nullptr; // "ON" (7)
    TSpeedButton* SpeedButton8 = nullptr; // "OFF" (8)

    TGroupBox* GroupBox5 = nullptr;       // "Override"
    TSpeedButton* SpeedButton1 = nullptr; // "ON" (1)
    TSpeedButton* SpeedButton2 = nullptr; // "OFF" (2)
    TEdit* Ove = nullptr;                 // (13) 90 .. 110
    TLabel* Label30 = nullptr;            // "%"

    TBitBtn* BitBtn2 = nullptr; // "Open" (1)
    TBitBtn* BitBtn3 = nullptr; // "Save" (2)
    TBitBtn* BitBtn4 = nullptr; // "Transmit" (3), user level 1 only
    TBitBtn* BitBtn5 = nullptr; // "Receive" (4)
    TBitBtn* BitBtn6 = nullptr; // "Close" (5)

    TGroupBox* ErrGroup = nullptr;   // link counters, hidden unless "Debug"
    TSpeedButton* ErrSb1 = nullptr;  // "Watch" (1001), toggles
    TSpeedButton* ErrSb2 = nullptr;  // "Clear" (1002)
    TSpeedButton* ErrSb3 = nullptr;  // (1003)
    TStatusBar* StatusBar = nullptr; // 7 panels

    TTimer* Timer = nullptr;    // monitor, 1000 ms
    TTimer* ErrTimer = nullptr; // counters, 500 ms
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and whether the error
    // counters show.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The first idle moment after the window was shown: Receive, when a
    // spindle is chosen.
    void FormIdle(TObject* Sender);
    void SNoChange(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void ErrTimerTimer(TObject* Sender);

    void Regist();
    void OpenFile();
    void SaveFile();
    void Transmit();
    void Receive();
    void ChooseToolTable();
    // One monitor reading into Mo1 .. Mo3.
    void Monitor();
    // The screen as a record file, and back. Each number is the one its
    // field shows (a unit after it ignored). A field that shows no number,
    // or one that its place cannot hold, gives false after warning 12 or 13
    // naming it, and nothing is written or sent. `toChip`: the places are
    // the chip's items, and each coefficient is checked as typed, before
    // its field would cut it; otherwise they are the file's fields.
    bool ScreenToRecord(ToolMcuProofreadFile& file, bool toChip) const;
    void RecordToScreen(const ToolMcuProofreadFile& file);

    int Kind() const { return kind_; }
    // True until the first idle moment after showing has run.
    bool IdlePending() const;
    // The spindle whose chip session is open (-1 when none is).
    int SessionSpindle() const { return opened_; }

private:
    // Ends the session of the spindle opened before and opens one on the
    // chosen spindle.
    void OpenSession();
    void CloseSession();
    // Auto zero and CAL are pressed OFF where they are ON.
    void SwitchesOff();
    void SetAutoZero(bool on);
    void SetCal(bool on);
    int Spindle() const;

    int kind_;
    int opened_ = -1;
    // The texts shown are those of an old single-byte record: they go back
    // into a record as their Windows-1252 bytes.
    bool singleByteTexts_ = false;
    std::unique_ptr<TToolMCUCom> link_;
    TTimer* idleTimer_ = nullptr;
};

void BuildCToolC(TCToolC* f);

extern FormRef<TCToolC> CToolC;
