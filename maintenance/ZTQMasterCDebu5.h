// "Angle/LED": for one spindle, the origin sensor monitor's three values
// while "Monitor" is down, and the test of the spindle's four lamps, each
// switched by a click in its group. Closing puts the lamps of the chosen
// spindle out.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTimer;

class TCDebu5 : public TForm {
public:
    explicit TCDebu5(TComponent* Owner);

    TLabel* Label1 = nullptr;             // "SP No."
    TComboBox* Sp = nullptr;              // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr;       // "Angle monitor"
    TLabel* Label2 = nullptr;             // "Distance of origin sensor:"
    TPanel* Val1 = nullptr;               // whole degrees
    TLabel* Label4 = nullptr;             // unit
    TLabel* Label3 = nullptr;             // "Present position:"
    TPanel* Val2 = nullptr;               // degrees within one turn
    TLabel* Label5 = nullptr;             // unit
    TLabel* Label6 = nullptr;             // "Origin sensor:"
    TPanel* Val3 = nullptr;               // "ON" / "OFF"
    TSpeedButton* SpeedButton1 = nullptr; // "Monitor": down reads every second
    TGroupBox* GroupBox2 = nullptr;       // "LED test"
    TRadioGroup* RadioGroup2 = nullptr;   // "LED 1": None, Green
    TRadioGroup* RadioGroup1 = nullptr;   // "LED 2": None, Orange
    TRadioGroup* RadioGroup3 = nullptr;   // "LED 3": None, Green, Red, Orange
    TRadioGroup* RadioGroup4 = nullptr;   // "LED 4": None, Green, Red, Orange
    TBitBtn* BitBtn1 = nullptr;           // "Close"
    TTimer* Timer = nullptr;              // 1000 ms, off at the start

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void RadioGroupClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // 0 loads, 1 saves the window's place and spindle.
    void FormSettings(int mode);
    // The lamp word of the four groups (bit 0 LED 2, bit 1 LED 1, bits 2-3
    // LED 3, bits 4-5 LED 4).
    int LedWord() const;

private:
    // Set once the groups show their first items: choosing them while the
    // window is built writes nothing.
    bool ledReady_ = false;
};

void BuildCDebu5(TCDebu5* f);

extern FormRef<TCDebu5> CDebu5;
