// "MR-J3A I/O": the eight input and eight output bits of a spindle's servo
// amplifier as its controller reports them, refreshed on a timer. With the
// operation choice (shown when the settings ask for it) the user forces the
// inputs or the outputs bit by bit. Captions and groups of the bits come
// from "M3jaIOlist.gls".
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioGroup;
class TSpeedButton;
class TTimer;

class TCM3jaI : public TForm {
public:
    static constexpr int kBits = 8;
    // The choices of `RadioGroup`, which are also the operation modes.
    enum Choice { kNoOperation = 0, kInputs = 1, kOutputs = 2 };

    explicit TCM3jaI(TComponent* Owner);

    TLabel* Label1 = nullptr;          // "SP No.:"
    TComboBox* Sp = nullptr;           // "01" .. "32", carrying 1 .. 32
    TRadioGroup* RadioGroup = nullptr; // "I/O operation": "No", "Input", "Output"
    TGroupBox* GroupBox1 = nullptr;    // "Input", Tag 0
    // Inp[i] is the button "Inp<i + 1>": input bit i, Tag 2^i.
    std::array<TSpeedButton*, kBits> Inp{};
    TGroupBox* GroupBox2 = nullptr; // "Output", Tag 1
    // Out[i] is the button "Out<i + 1>": output bit i, Tag 2^i.
    std::array<TSpeedButton*, kBits> Out{};
    TBitBtn* BitBtn1 = nullptr; // "Close"
    TTimer* Timer = nullptr;    // "TimerInterval", 300 ms by default

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TimerTimer(TObject* Sender);
    void RadioGroupClick(TObject* Sender);
    void SpeedButtonClick(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // 0 loads, 1 saves the place, interval, spindle and whether the
    // operation choice is shown.
    void FormSettings(int mode);
    void LoadAmpIoCaptions();
    // Down: red and bold; up: black.
    static void StyleBitButton(TSpeedButton* button);

    // The spindle whose operation mode the window set last.
    int RememberedSpindle() const { return remembered_; }

private:
    // Writes operation mode `mode` to `spindle`; failures go unreported.
    static void WriteMode(int spindle, int mode);
    // Sets the buttons of one side to the bits of `word`.
    void ShowBits(std::array<TSpeedButton*, kBits>& buttons, int word);

    int remembered_ = 0;
};

void BuildCM3jaI(TCM3jaI* f);

extern FormRef<TCM3jaI> CM3jaI;
