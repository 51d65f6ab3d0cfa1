// "Others setting": five single settings of a spindle: how the load rate is
// sampled and averaged, the interval of the load and stroke data, whether
// the ZERO and CAL checks run and whether the controller keeps its own
// operation history.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;

class TCOthe : public TForm {
public:
    explicit TCOthe(TComponent* Owner);

    TLabel* Label1 = nullptr;            // "SP No.:"
    TComboBox* Sp = nullptr;             // "01" .. "32"
    TLabel* Label2 = nullptr;            // "Loadrate sampling interval (mS):"
    TComboBox* Trci = nullptr;           // "1" .. "10"
    TLabel* Label3 = nullptr;            // "Loadrate mean times:"
    TComboBox* Trmt = nullptr;           // "1" .. "16"
    TLabel* Label4 = nullptr;            // "Load/Stroke interval (mS):"
    TEdit* Lsi = nullptr;                // keypad 0 .. 1000 (Tag 0)
    TLabel* Label5 = nullptr;            // "ZERO,CAL execution:"
    TComboBox* Zeca = nullptr;           // "Yes" (0), "No" (1)
    TLabel* Label6 = nullptr;            // "Update of operation history:"
    TComboBox* OperateHistory = nullptr; // "No" (0), "Yes" (1)
    TBitBtn* BitBtn1 = nullptr;          // Transmit, user level 1 only
    TBitBtn* BitBtn2 = nullptr;          // Receive
    TBitBtn* BitBtn3 = nullptr;          // Close

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    void Transmit();
    void Receive();
};

void BuildCOthe(TCOthe* f);

extern FormRef<TCOthe> COthe;
