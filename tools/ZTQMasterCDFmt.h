// "Format": the order in which a spindle's controller writes its dates,
// read from and written to the controller.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TLabel;
class TRadioGroup;

class TCDFmt : public TForm {
public:
    explicit TCDFmt(TComponent* Owner);

    TLabel* Label1 = nullptr;    // "SP No."
    TComboBox* Sp = nullptr;     // "01" .. "32"
    TRadioGroup* DFmt = nullptr; // "Date format": "yymmdd", "ddmmyy", "mmddyy" (0 .. 2)
    TBitBtn* BitBtn1 = nullptr;  // Transmit (0), user level 1 only
    TBitBtn* BitBtn2 = nullptr;  // Receive (1)
    TBitBtn* BitBtn3 = nullptr;  // Close (2)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);

    void Transmit(int spindle);
    void Receive(int spindle);
};

void BuildCDFmt(TCDFmt* f);

extern FormRef<TCDFmt> CDFmt;
