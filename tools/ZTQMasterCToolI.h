// "HDX tool proofread": calibrates a tool without a memory chip, whose
// calibration lives only in the spindle's tool block: full scale, full-scale
// output, CAL voltage, ZERO and CAL allowances and the override. It shows the
// live voltage and torque, switches auto zero and the CAL signal, reads and
// writes those values and keeps them in ".gti" files. A modal dialog of the
// tool window for tools of kind 1.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSpeedButton;
class TTimer;

class TCToolI : public TForm {
public:
    // `spindle` 1-32 is chosen in the list.
    TCToolI(TComponent* Owner, int spindle);

    TLabel* Label1 = nullptr;       // "SP No.:"
    TComboBox* SNo = nullptr;       // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr; // "Default proofread value"
    TLabel* Label2 = nullptr;       // "Full scale"
    TEdit* Fsc = nullptr;           // (0) 0 .. 999.99
    TLabel* Label3 = nullptr;       // "Nm"
    TLabel* Label4 = nullptr;       // "Full scale output"
    TEdit* Fso = nullptr;           // (1) 0 .. 3.999
    TLabel* Label5 = nullptr;       // "V"
    TLabel* Label6 = nullptr;       // "CAL voltage"
    TEdit* Cvo = nullptr;           // (2) 0 .. 3.999
    TLabel* Label7 = nullptr;       // "V"
    TCheckBox* Pw = nullptr;        // "Permission writing"

    TLabel* Label8 = nullptr;             // "ZERO allowance"
    TEdit* Zer = nullptr;                 // (3) 0 .. 100
    TLabel* Label9 = nullptr;             // "%"
    TLabel* Label10 = nullptr;            // "CAL allowance"
    TEdit* Cal = nullptr;                 // (4) 0 .. 100
    TLabel* Label11 = nullptr;            // "%"
    TLabel* Label12 = nullptr;            // "Auto zero"
    TSpeedButton* SpeedButton5 = nullptr; // "ON" (2), down in the form
    TSpeedButton* SpeedButton6 = nullptr; // "OFF" (3)
    TLabel* Label13 = nullptr;            // "CAL"
    TSpeedButton* SpeedButton7 = nullptr; // "ON" (4)
    TSpeedButton* SpeedButton8 = nullptr; // "OFF" (5)

    TGroupBox* GroupBox2 = nullptr;       // "Override"
    TSpeedButton* SpeedButton1 = nullptr; // "ON" (6)
    TSpeedButton* SpeedButton2 = nullptr; // "OFF" (7)
    TEdit* Ove = nullptr;                 // (5) 90 .. 110, also typed
    TLabel* Label14 = nullptr;            // "%"

    TGroupBox* GroupBox3 = nullptr;       // "Monitor"
    TSpeedButton* SpeedButton3 = nullptr; // "ON" (0)
    TSpeedButton* SpeedButton4 = nullptr; // "OFF" (1)
    TLabel* Label15 = nullptr;            // "Voltage"
    TPanel* Vol = nullptr;
    TLabel* Label16 = nullptr; // "V"
    TLabel* Label17 = nullptr; // "Torque"
    TPanel* Trq = nullptr;
    TLabel* Label18 = nullptr; // "Nm"

    TBitBtn* BitBtn1 = nullptr; // "Open" (0)
    TBitBtn* BitBtn2 = nullptr; // "Save" (1)
    TBitBtn* BitBtn3 = nullptr; // "Transmit" (2), user level 1 only
    TBitBtn* BitBtn4 = nullptr; // "Receive" (3)
    TBitBtn* BitBtn5 = nullptr; // "Close" (4)

    TTimer* Timer = nullptr; // monitor, 1000 ms
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The first idle moment after the window was shown: auto zero OFF, then
    // Receive, when a spindle is chosen.
    void FormIdle(TObject* Sender);
    void SNoChange(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    void OpenFile();
    void SaveFile();
    void Transmit();
    void Receive();
    // One monitor reading into Vol and Trq.
    void Monitor();
    // The screen as a record (monitor fields 0), and back.
    void ScreenToRecord(ToolProofreadRecord& record) const;
    void RecordToScreen(const ToolProofreadRecord& record);

    // True until the first idle moment after showing has run.
    bool IdlePending() const;

private:
    // Warning 12 unless every field that Transmit writes holds a number its
    // word can take.
    bool CheckFields() const;
    // Warning 12 naming the first field that a record file would keep as 0
    // or as another number: one left empty by a failed Receive, or one its
    // field cannot hold.
    bool FieldsFitFile() const;
    // Auto zero and CAL are pressed OFF where they are ON.
    void SwitchesOff();
    void SetAutoZero(bool on);
    void SetCal(bool on);

    // The spindle the switches act on: the chosen one, kept until the
    // switches of the one left behind are off.
    int spindle_ = -1;
    TTimer* idleTimer_ = nullptr;
};

void BuildCToolI(TCToolI* f);

extern FormRef<TCToolI> CToolI;
