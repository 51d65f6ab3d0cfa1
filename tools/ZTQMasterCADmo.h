// "A/D monitor": the live stroke, load and speed of one spindle, its execute
// and resurrection percentages and its state, polled on a timer. "Position"
// opens the standard position dialog of the spindle.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TLabel;
class TPanel;
class TStatusBar;
class TTimer;

class TCADmo : public TForm {
public:
    explicit TCADmo(TComponent* Owner);

    TLabel* Label1 = nullptr;        // "SP No.:"
    TComboBox* SNo = nullptr;        // "01" .. "32", carrying 1 .. 32
    TLabel* Label2 = nullptr;        // "Stroke:"
    TPanel* Str = nullptr;           // mm
    TLabel* Label3 = nullptr;        // "mm"
    TLabel* Label4 = nullptr;        // "Load:"
    TPanel* Loa = nullptr;           // kN
    TLabel* Label5 = nullptr;        // "kN"
    TLabel* Label6 = nullptr;        // "Speed:"
    TPanel* Spd = nullptr;           // mm/s
    TLabel* Label7 = nullptr;        // "mm/s"
    TLabel* Label8 = nullptr;        // "Execute:"
    TPanel* Zik = nullptr;           // %
    TLabel* Label9 = nullptr;        // "%"
    TLabel* Label10 = nullptr;       // "Resurrection:"
    TPanel* Kai = nullptr;           // %
    TLabel* Label11 = nullptr;       // "%"
    TBitBtn* BitBtn1 = nullptr;      // "Position" (1)
    TBitBtn* BitBtn9 = nullptr;      // "Close" (2)
    TStatusBar* StatusBar = nullptr; // the state name, centred
    TTimer* Timer = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place, poll interval and spindle.
    void SaveSettings();
    void FormKeyPress(TObject* Sender, char& Key);
    void TimerTimer(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // One poll of the chosen spindle into the panels and the status bar.
    void ShowValues();

private:
    // What the standard position dialog hands back; the window does not use
    // it.
    int selection_ = 0;
    float position_ = 0;
};

void BuildCADmo(TCADmo* f);

extern FormRef<TCADmo> CADmo;
