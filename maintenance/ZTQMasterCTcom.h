// "Communication test": makes one spindle's controller run the loop test of
// its serial channels in a chosen direction and shows the controller's loop
// and error counters while it runs. "Setting" opens the port setting.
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

class TCTcom : public TForm {
public:
    explicit TCTcom(TComponent* Owner);

    TLabel* Label1 = nullptr;             // "SP No.:"
    TComboBox* Sp = nullptr;              // "01" .. "32", carrying 1 .. 32
    TSpeedButton* SpeedButton1 = nullptr; // "Start"
    TSpeedButton* SpeedButton2 = nullptr; // "Stop", down at first (one of the two is down)
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label2 = nullptr;   // "Loop number of times:"
    TPanel* LCnt = nullptr;     // 0 .. 65535
    TLabel* Label3 = nullptr;   // "Error number of times:"
    TPanel* ECnt = nullptr;     // 0 .. 65535
    TBitBtn* BitBtn1 = nullptr; // "Reset"
    TRadioGroup* Rg1 = nullptr; // "Communication direction", item d sent as d + 1 / d + 21
    TBitBtn* BitBtn2 = nullptr; // "Setting": the port setting, not while the test runs
    TBitBtn* BitBtn3 = nullptr; // "Close"
    TTimer* Timer = nullptr;    // 500 ms while the test runs

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void SpeedButtonClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // 0 loads, 1 saves the window's place and spindle.
    void FormSettings(int mode);
    bool Running() const { return running_; }

private:
    void StartTest();
    void StopTest();
    void ShowCounters();
    // Spindle and direction stay as started while the test runs, so the
    // stop code reaches the test that runs.
    void ShowRunning(bool running);

    bool running_ = false;
    int runSpindle_ = 0;
    short runDirection_ = 0;
};

void BuildCTcom(TCTcom* f);

extern FormRef<TCTcom> CTcom;
