// "I/O monitor" and "I/O operation": the 16 inputs and 18 outputs of one
// spindle, refreshed on a timer. In operation mode the user puts the spindle
// into an I/O operation mode and then sets its inputs, or its outputs, bit by
// bit with the buttons. Captions and groups of the bits come from
// "IOlist.gls".
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <cstdint>
#include <span>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TSpeedButton;
class TTimer;

class TCIOmo : public TForm {
public:
    static constexpr int kInputs = 16;
    static constexpr int kOutputs = 18;
    // Mode word values, which are also the items of `Cm`.
    enum Mode { kNoMode = 0, kInputMode = 1, kOutputMode = 2 };

    // mode 0 monitors, 1 operates; the window's Tag keeps it.
    TCIOmo(TComponent* Owner, int mode);
    // The monitor.
    explicit TCIOmo(TComponent* Owner);

    TLabel* Label1 = nullptr;       // "SP No.:"
    TComboBox* Sp = nullptr;        // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr; // "Input", Tag 0
    // Inp[n - 1] is the button "Inp<n>": input bit n - 1, Tag 2^(n - 1).
    std::array<TSpeedButton*, kInputs> Inp{};
    TGroupBox* GroupBox2 = nullptr; // "Output", Tag 1
    // Out[n - 1] is the button "Out<n>": output bit n - 1, Tag 2^(n - 1).
    std::array<TSpeedButton*, kOutputs> Out{};
    TLabel* Label2 = nullptr;   // "I/O operation:", operation mode only
    TComboBox* Cm = nullptr;    // "No", "Input", "Output", operation mode only
    TBitBtn* BitBtn2 = nullptr; // "Close", Tag 1
    TTimer* Timer = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void TimerTimer(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    void LoadIoBitCaptions();
    void UpdateBitButtonFont(TSpeedButton* button);
    void EnableOperationGroups(int mode);
    bool CheckBitInterlock(TSpeedButton* button);
    void LoadSaveSettings(int direction);

    // Reads the mode word and both images of the shown spindle into the list
    // and the buttons.
    void Refresh();
    bool Operating() const { return Tag != 0; }

private:
    int ShownSpindle() const;
    // The buttons of a box: Tag 0 the inputs, 1 the outputs.
    std::span<TSpeedButton* const> Buttons(int box) const;
    // The bits of the buttons of a box that are down.
    uint32_t DownBits(int box) const;
    void ShowBits(int box, uint32_t bits);
    // Writes `mode` to the mode word of `spindle`; false when it failed.
    bool WriteMode(int spindle, int mode);
    // Warning 6 after a failed write, then the controller's state at once.
    void ShowFailedWrite();
    // The spindles this window put into a mode go back to 0; warning 6 when
    // one could not (at the system's end, a line of the operation history
    // with its text for each such spindle).
    void ReleaseModes();

    bool firstRefresh_ = true;
    int chCount_ = 1;
    // Bit s - 1: this window set the mode word of spindle s to 1 or 2 and
    // has not set it back to 0 yet.
    uint32_t modeSpindles_ = 0;
    // The bits each box showed after the last refresh or accepted click.
    uint32_t shownBits_[2] = {0, 0};
};

void BuildCIOmo(TCIOmo* f);

extern FormRef<TCIOmo> CIOmo;
