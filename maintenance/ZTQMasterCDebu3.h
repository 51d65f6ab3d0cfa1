// "Simple execute": starts one of four programs on a spindle through its
// remote inputs (after a question: the press moves), pulses the stop
// inputs and sends the error reset command.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;

class TCDebu3 : public TForm {
public:
    explicit TCDebu3(TComponent* Owner);

    TLabel* Label1 = nullptr;   // "SP No.:"
    TComboBox* Sp = nullptr;    // "01" .. "32"; the spindle is its text
    TBitBtn* BitBtn1 = nullptr; // "Tighten 1" (0), hint "Edit1"
    TBitBtn* BitBtn2 = nullptr; // "Loosen 1" (0), hint "Edit2"
    TBitBtn* BitBtn3 = nullptr; // "Tighten 2" (0), hint "Edit3"
    TBitBtn* BitBtn4 = nullptr; // "Loosen 2" (0), hint "Edit4"
    TEdit* Edit1 = nullptr;     // program numbers of the buttons beside them
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;
    TEdit* Edit4 = nullptr;
    TBitBtn* BitBtn5 = nullptr; // "Stop" (1)
    TBitBtn* BitBtn6 = nullptr; // "Error reset" (2)
    TBitBtn* BitBtn7 = nullptr; // "Close" (3)

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    // 0 loads, 1 saves the place, the spindle and the four program numbers.
    void FormSettings(int mode);

private:
    // The program of the edit that the button's hint names.
    void Start(const TBitBtn* button);
    void Stop();
    void ErrorReset();
    // The spindle of the list's text; 0, after warning 25, when it is none.
    int ChosenSpindle();
};

void BuildCDebu3(TCDebu3* f);

extern FormRef<TCDebu3> CDebu3;
