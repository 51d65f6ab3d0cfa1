// "Program clear": erases all 31 programs of one spindle at once (the Debug
// menu's command).
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TLabel;

class TCProgClear : public TForm {
public:
    explicit TCProgClear(TComponent* Owner);

    // Controls (form description in forms/CProgClear.cpp).
    TLabel* Label1 = nullptr;   // "SP No."
    TComboBox* Sp = nullptr;    // "01" .. "32"
    TBitBtn* BitBtn1 = nullptr; // Clear

    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);

    // Question 1, then the flags and blocks of the chosen spindle set to
    // zero; information 8 or warning 6.
    void ClearPrograms();
};

void BuildCProgClear(TCProgClear* f);

extern FormRef<TCProgClear> CProgClear;
