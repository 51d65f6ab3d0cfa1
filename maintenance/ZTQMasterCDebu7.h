// "Transmission rate": how fast the link moves blocks of controller words.
// One read or write of the chosen area per timer tick, as many times as
// asked; the total time of the transfers that succeeded, the mean time per
// transfer and the count of those that failed.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <cstdint>
#include <string>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TProgressBar;
class TSpeedButton;
class TTimer;

class TCDebu7 : public TForm {
public:
    static constexpr int kMaxWords = 2000;
    static constexpr int kLastAddress = 999999;

    explicit TCDebu7(TComponent* Owner);

    TLabel* Label1 = nullptr;             // "SP No.:"
    TComboBox* Sp = nullptr;              // "01" .. "32", carrying 1 .. 32
    TLabel* Label2 = nullptr;             // "Address:"
    TComboBox* Syu = nullptr;             // memory letter: C, D, R, S
    TEdit* Adr = nullptr;                 // address number
    TLabel* Label3 = nullptr;             // "WORD count:"
    TEdit* Suu = nullptr;                 // words per transfer, 1 .. 2000
    TLabel* Label4 = nullptr;             // "Loop count:"
    TEdit* Cnt = nullptr;                 // transfers (at least one is made)
    TLabel* Label7 = nullptr;             // "Access:"
    TComboBox* Acc = nullptr;             // "Read", "Write"
    TLabel* Label5 = nullptr;             // "Total time:"
    TPanel* Ttm = nullptr;                // ms of the transfers that succeeded
    TLabel* Label6 = nullptr;             // "ms"
    TLabel* Label8 = nullptr;             // "Mean time:"
    TPanel* Mtm = nullptr;                // total time / transfers made
    TLabel* Label9 = nullptr;             // "ms"
    TLabel* Label10 = nullptr;            // "NG count:"
    TPanel* Ncn = nullptr;                // transfers that failed
    TLabel* Label11 = nullptr;            // hidden
    TProgressBar* ProgressBar = nullptr;  // one step per transfer
    TSpeedButton* SpeedButton1 = nullptr; // "Start": down runs, up stops
    TBitBtn* BitBtn1 = nullptr;           // "Close"
    TTimer* Timer = nullptr;              // 10 ms: one transfer per tick

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void SpeedButton1Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // 0 loads, 1 saves the place, every list's index and every field's text.
    void FormSettings(int mode);

private:
    // The run from the fields; false (the button raised) when a field is
    // bad or a write is not confirmed.
    bool StartRun();
    void StopRun();

    // What the run started with: a change of the fields while it runs
    // waits for the next run.
    std::string device_;
    bool writing_ = false;
    int spindle_ = 0;
    int words_ = 0;
    int loops_ = 0;
    int done_ = 0;
    int failed_ = 0;
    std::uint32_t totalMs_ = 0;
    // A write run sends zeros.
    std::array<short, kMaxWords> buffer_{};
};

void BuildCDebu7(TCDebu7* f);

extern FormRef<TCDebu7> CDebu7;
