// "Date setting": the controller's clock of one spindle beside the PC's
// clock, and the PC's date and time sent to one spindle or to all of them.
#pragma once

#include "platform/DateTime.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <functional>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TPanel;
class TTimer;

class TADate : public TForm {
public:
    explicit TADate(TComponent* Owner);

    TLabel* Label1 = nullptr;       // "SP No."
    TComboBox* Sp = nullptr;        // "ALL" (255), "01" .. "32" (1 .. 32)
    TGroupBox* GroupBox1 = nullptr; // "ZTQ": the controller's clock
    TPanel* Myy = nullptr;
    TPanel* Mmm = nullptr;
    TPanel* Mdd = nullptr;
    TPanel* Mhh = nullptr; // 0 .. 23
    TPanel* Mnn = nullptr;
    TPanel* Mss = nullptr;
    TGroupBox* GroupBox2 = nullptr; // "PC"
    TPanel* Pyy = nullptr;
    TPanel* Pmm = nullptr;
    TPanel* Pdd = nullptr;
    TPanel* Phh = nullptr;
    TPanel* Pnn = nullptr;
    TPanel* Pss = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Receive (0)
    TBitBtn* BitBtn2 = nullptr; // Transmit (1), at every user level
    TBitBtn* BitBtn3 = nullptr; // Close (2)
    TPanel* SNo_ = nullptr;     // hidden
    TTimer* Timer = nullptr;    // 1000 ms: the PC panels

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void ComboBoxClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    void Receive();
    void Transmit();

    // The PC's date and time (tests set a fixed one).
    static std::function<TDateTime()> PcClock;

private:
    // The controller panels from the clock of `spindle`; empty for "ALL",
    // after a failed read and for a clock that holds no valid date (which
    // also shows warning 122).
    void RefreshControllerPanels(int spindle);
    static void ShowDateTime(const std::array<TPanel*, 6>& panels, TDateTime value);
    std::array<TPanel*, 6> ControllerPanels() const { return {Myy, Mmm, Mdd, Mhh, Mnn, Mss}; }
    std::array<TPanel*, 6> PcPanels() const { return {Pyy, Pmm, Pdd, Phh, Pnn, Pss}; }
};

void BuildADate(TADate* f);

extern FormRef<TADate> ADate;
