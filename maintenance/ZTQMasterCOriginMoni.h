// "Origin sensor monitor": for one spindle, how far the motor has turned
// since the origin sensor, where it stands within one turn and whether the
// sensor is on, read every 600 ms. The angle and LED window shows the same
// three values through ShowAngles.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBevel;
class TBitBtn;
class TComboBox;
class TLabel;
class TPanel;
class TTimer;

class TCOriginMoni : public TForm {
public:
    explicit TCOriginMoni(TComponent* Owner);

    TLabel* Label1 = nullptr;   // "SP No."
    TComboBox* Sp = nullptr;    // "01" .. "32", carrying 1 .. 32
    TLabel* Label2 = nullptr;   // "Distance of origin sensor:"
    TPanel* Val1 = nullptr;     // whole degrees
    TLabel* Label4 = nullptr;   // "deg"
    TLabel* Label3 = nullptr;   // "Present position:"
    TPanel* Val2 = nullptr;     // degrees within one turn, one decimal
    TLabel* Label5 = nullptr;   // "deg"
    TLabel* Label6 = nullptr;   // "Origin sensor:"
    TPanel* Val3 = nullptr;     // "ON" / "OFF"
    TBevel* Bevel1 = nullptr;   // separator
    TBitBtn* BitBtn1 = nullptr; // "Close"
    TTimer* Timer = nullptr;    // 600 ms, running from the start

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // 0 loads, 1 saves the window's place and spindle.
    void FormSettings(int mode);

    // One read of the spindle's angles into the three panels (distance,
    // position, sensor); a failed read empties them.
    static void ShowAngles(int spindle, TPanel* distance, TPanel* position, TPanel* sensor);
};

void BuildCOriginMoni(TCOriginMoni* f);

extern FormRef<TCOriginMoni> COriginMoni;
