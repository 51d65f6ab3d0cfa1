// "Proofreading of I/V amp.": the range, hard offset, gain and soft offset
// of a spindle's four amplifier channels (U and W phase current, DC current,
// DC voltage). Every change goes to the amplifier at once for a trial while
// the measured values are watched; Write stores the settings in the EEPROM
// pages of the chosen motor capacity, and Preset writes prepared values for
// all four capacities.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <optional>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TTimer;

class TCMainC : public TForm {
public:
    static constexpr int kChannels = 4;
    // Keypad entries by a panel's Tag.
    static constexpr int kRangeTag = 0;
    static constexpr int kHardOffsetTag = 1;
    static constexpr int kSoftOffsetTag = 2;
    static constexpr int kGainTag = 3;
    // A range panel's up-down position is its value x 100 minus this.
    static constexpr int kRangeOffset = 30000;

    explicit TCMainC(TComponent* Owner);

    TLabel* Label1 = nullptr;                     // "SP No.:"
    TComboBox* SNo = nullptr;                     // "01" .. "32"
    TGroupBox* GroupBox5 = nullptr;               // the capacity
    TLabel* Label2 = nullptr;                     // "Motor capacity:"
    TComboBox* Cur = nullptr;                     // "100W", "200W", "400W", "600W"
    std::array<TGroupBox*, kChannels> GroupBox{}; // GroupBox1 .. 4, tags 1 .. 4:
    // "U phase current", "W phase current", "DC current", "DC voltage".
    // Channel n's controls are "Mon<n>", "Ran<n>", "Dac<n>", "Das<n>",
    // "Gai<n>" (index n - 1 here), each panel's up-down is its name + "s";
    // a panel's HelpContext holds its decimal count.
    std::array<TPanel*, kChannels> Mon{};   // measured value ("A", "A", "A", "V")
    std::array<TPanel*, kChannels> Ran{};   // range 0 .. 500.00 (tag 0)
    std::array<TPanel*, kChannels> Dac{};   // hard offset 0 .. 4095 (tag 1)
    std::array<TPanel*, kChannels> Das{};   // soft offset -300.00 .. 300.00 (tag 2);
                                            // measured on channels 1 .. 3
    std::array<TPanel*, kChannels> Gai{};   // gain 0 .. 255 (tag 3)
    std::array<TUpDown*, kChannels> Rans{}; // -30000 .. 20000
    std::array<TUpDown*, kChannels> Dacs{}; // 0 .. 4095
    std::array<TUpDown*, kChannels> Dass{}; // -30000 .. 30000, hidden on channels 1 .. 3
    std::array<TUpDown*, kChannels> Gais{}; // 0 .. 255
    TSpeedButton* SpeedButton1 = nullptr;   // "Monitor" (tag 0), a toggle
    TSpeedButton* SpeedButton2 = nullptr;   // "ZERO" (tag 1), hidden toggle
    TBitBtn* BitBtn1 = nullptr;             // "ZERO" (tag 1), hidden
    TBitBtn* BitBtn2 = nullptr;             // "Write" (tag 2), user level 1 only
    TBitBtn* BitBtn3 = nullptr;             // "Receive" (tag 3)
    TBitBtn* BitBtn4 = nullptr;             // "Close" (tag 4)
    TBitBtn* BitBtn5 = nullptr;             // "Preset" (tag 5)
    TTimer* Timer = nullptr;                // the monitor, 1000 ms, off at first

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBoxChange(TObject* Sender);
    void UpDownChangingEx(TObject* Sender, bool& AllowChange, short NewValue,
                          TUpDownDirection Direction);
    void PanelClick(TObject* Sender);
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // The chosen spindle (1 .. 32) and capacity index (0 .. 3).
    int Spindle() const;
    int Capacity() const;
    // The settings on the panels as a record (measured values zero).
    AmpCalibrationRecord PanelRecord() const;
    // The panels' settings to the loaded spindle's amplifier for a trial:
    // with a channel (1 .. 4) as that channel's change, with 0 applied to
    // all four. Refused as Write is (PanelsCanGo) before any frame.
    bool SendCalibration(int channel);
    // The calibration of the chosen capacity from the EEPROM onto the panels
    // (the spindle's reference value read first when the spindle changed),
    // after the spindle loaded before was left. Warning 27 when channel 1's
    // range is below the reference last read from that spindle, whether or
    // not a load followed that read. Warning 6 when the calibration cannot be
    // read: the panels keep what they show, and the lists show again the
    // spindle and capacity whose values those are.
    bool LoadCalibration(bool spindleChanged);
    void LeaveSpindle(int spindle);
    // Whether the panels may go to the amplifier: warning 12 naming the
    // first panel the user sets that shows no number, then warning 126 while
    // no load has succeeded yet. The measured soft offsets of channels 1 .. 3
    // are no settings: Write does not store them, a trial sends them as
    // shown (0 when a failed monitor reading emptied them).
    bool PanelsCanGo() const;
    void Write();
    void Receive();
    void Preset();
    void Zero();

    // The state the handlers share.
    bool SendSwitch = false;     // panel changes go to the amplifier
    int LoadedSpindle = -1;      // the spindle whose calibration is shown
    int LoadedCapacity = -1;     // the capacity index whose calibration is shown
    float ReferenceValue = 0.0f; // R000024 of the loaded spindle: the lowest channel 1 range
                                 // (0 while none could be read from it)

private:
    // R000024 as last read from each spindle (index spindle - 1); none
    // while no read of it has succeeded.
    std::array<std::optional<float>, 32> References{};

    TPanel* PanelOf(const TUpDown* upDown) const;
    TUpDown* UpDownOf(const TPanel* panel) const;
    // Sets the up-down to the value's position (0 when it cannot take it)
    // and shows it on the panel.
    void ShowValue(TUpDown* upDown, double value);
};

void BuildCMainC(TCMainC* f);

extern FormRef<TCMainC> CMainC;
