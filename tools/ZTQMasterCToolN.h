// "Current tool": the small calibration dialog of a tool of kind 2, which has
// neither a memory chip nor a voltage monitor. It watches the tool's torque
// and reads and writes the override of the spindle's tool block. A modal
// dialog of the tool window.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TTimer;

class TCToolN : public TForm {
public:
    // `spindle` 1-32 is chosen in the list.
    TCToolN(TComponent* Owner, int spindle);

    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* SNo = nullptr; // "01" .. "32", carrying 1 .. 32

    TGroupBox* GroupBox3 = nullptr;       // "Monitor"
    TSpeedButton* SpeedButton3 = nullptr; // "ON" (0)
    TSpeedButton* SpeedButton4 = nullptr; // "OFF" (1)
    TLabel* Label2 = nullptr;             // "Torque"
    TPanel* Trq = nullptr;
    TLabel* Label3 = nullptr; // "Nm"

    TGroupBox* GroupBox2 = nullptr;       // "Override"
    TSpeedButton* SpeedButton1 = nullptr; // "ON" (6)
    TSpeedButton* SpeedButton2 = nullptr; // "OFF" (7)
    TEdit* Ove = nullptr;                 // typed, in %
    TLabel* Label4 = nullptr;             // "%"

    TSpeedButton* SpeedButton5 = nullptr; // "ON" (2), auto zero: hidden, no action
    TSpeedButton* SpeedButton6 = nullptr; // "OFF" (3), likewise

    TBitBtn* BitBtn1 = nullptr; // "Transmit" (0)
    TBitBtn* BitBtn2 = nullptr; // "Receive" (1)
    TBitBtn* BitBtn3 = nullptr; // "Close" (2)

    TTimer* Timer = nullptr; // monitor, 500 ms

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    void Transmit();
    void Receive();
    // One torque reading into Trq.
    void Monitor();
};

void BuildCToolN(TCToolN* f);

extern FormRef<TCToolN> CToolN;
