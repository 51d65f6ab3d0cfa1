// "MR-J3A Torque": the torque voltage between a spindle's controller and its
// servo amplifier. While "Monitor" is down the window shows the amplifier's
// voltage monitor once a second, and every change of the target voltage,
// gain or offset writes the DAC value they give to the controller at once;
// releasing "Monitor" puts back the words read when monitoring began.
// "Transmit" (shown with the Debug menu only) stores gain and offset in the
// controller's EEPROM.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"

#include <cstdint>

class TBitBtn;
class TComboBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TTimer;

class TCM3jaT : public TForm {
public:
    // The DAC values the controller takes.
    static constexpr int kDacMin = 0;
    static constexpr int kDacMax = 1023;

    // `transmitVisible`: the Transmit button is shown (the main window's
    // Debug menu is).
    TCM3jaT(TComponent* Owner, bool transmitVisible);

    TLabel* Label1 = nullptr;             // "SP No."
    TComboBox* Sp = nullptr;              // "01" .. "32", carrying 1 .. 32
    TSpeedButton* SpeedButton1 = nullptr; // "Monitor", stays down until pressed again
    TLabel* Label2 = nullptr;             // "Voltage monitor (V):"
    TPanel* VolM = nullptr;               // the voltage, "%1.2f"
    TLabel* Label6 = nullptr;             // "DAC monitor (V):"
    TPanel* DacM = nullptr;               // the DAC value; red when it is not written
    TLabel* Label4 = nullptr;             // "Target voltage (V):"
    TCSpinEdit* CSpinEdit1 = nullptr;     // 0 .. 10, Tag 0
    TLabel* Label3 = nullptr;             // "Gain:"
    TCSpinEdit* CSpinEdit2 = nullptr;     // 500 .. 1024, Tag 1
    TLabel* Label5 = nullptr;             // "Offset:"
    TCSpinEdit* CSpinEdit3 = nullptr;     // -1024 .. 1024, Tag 2
    TBitBtn* BitBtn1 = nullptr;           // Transmit (0)
    TBitBtn* BitBtn2 = nullptr;           // Close (1)
    TTimer* Timer = nullptr;              // 1000 ms, runs while monitoring

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButtonClick(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void CSpinEditChange(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    void SetMonitorControls(bool on);
    // Monitoring begins: false, after warning 6, when the version, the
    // torque words or the stored gain and offset could not be read.
    bool StartMonitor();
    // Monitoring ends: the words read at the start go back unless nothing
    // changed them, then the relay to the amplifier is switched off.
    void StopMonitor();
    void Transmit();

    // The DAC value of the fields: the gain alone in the old layout, else
    // offset + gain x 0.1 x target voltage, cut toward zero.
    int DacValue() const;
    // The controller keeps one DAC value only: the middle two digits of its
    // version are 01 and the last two below 45.
    bool OldLayout() const;
    // Nothing has to be put back when monitoring ends.
    bool Clean() const { return clean_; }

private:
    int Spindle() const;

    // Middle part of the version in the high half, last part in the low
    // half; 0 until monitoring starts.
    int32_t version_ = 0;
    // The torque words as monitoring found them.
    int32_t saved_ = 0;
    bool clean_ = true;
};

void BuildCM3jaT(TCM3jaT* f);

extern FormRef<TCM3jaT> CM3jaT;
