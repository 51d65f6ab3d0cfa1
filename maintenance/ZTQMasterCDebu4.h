// "Rotary switch test": the two rotary ID switches of one spindle's
// controller and the eight contacts of its switch block SW1, read twice a
// second.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TPanel;
class TTimer;

class TCDebu4 : public TForm {
public:
    explicit TCDebu4(TComponent* Owner);

    TLabel* Label1 = nullptr;          // "SP No.:"
    TComboBox* SNo = nullptr;          // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr;    // "Rotary switch"
    TLabel* Label2 = nullptr;          // "ID SWITCH1"
    TPanel* Sw1 = nullptr;             // position 0 .. 15
    TLabel* Label3 = nullptr;          // "ID SWITCH2"
    TPanel* Sw2 = nullptr;             // position 0 .. 15
    TGroupBox* GroupBox2 = nullptr;    // "SW1"
    TStringGrid* StringGrid = nullptr; // 8 x 2, disabled: "00".."07" over "ON"/"OFF"
    TBitBtn* BitBtn1 = nullptr;        // "Close"
    TTimer* Timer = nullptr;           // 500 ms, running from the start

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    // 0 loads, 1 saves the window's place and spindle.
    void FormSettings(int mode);
    // One read of the chosen spindle's switches; a failed read empties them.
    void ShowSwitches();
};

void BuildCDebu4(TCDebu4* f);

extern FormRef<TCDebu4> CDebu4;
