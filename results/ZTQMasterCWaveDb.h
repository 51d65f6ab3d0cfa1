// The extra channels of a spindle's waves: which two channels the controller
// records in every wave besides load and stroke, read and set per spindle.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TLabel;

class TCWaveDb : public TForm {
public:
    explicit TCWaveDb(TComponent* Owner);

    TLabel* Label1 = nullptr; // "Receive SP No.:"
    TComboBox* SNo = nullptr;
    TLabel* Label2 = nullptr; // "Exp1 wave data:"
    TComboBox* Cu1 = nullptr;
    TLabel* Label3 = nullptr; // "Exp2 wave data:"
    TComboBox* Cu2 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "Transmit"
    TBitBtn* BitBtn2 = nullptr; // "Close"

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // The chosen spindle in "Forms.gin", as the close keeps it.
    void SaveSettings();
    // A spindle chosen: reads its two channels; both lists lose their
    // selection when the read fails or nothing is chosen.
    void SNoChange(TObject* Sender);
    void CuChange(TObject* Sender);
    // "Transmit": writes the two chosen channels to the spindle.
    void BitBtnClick(TObject* Sender);

private:
    void UpdateTransmit();
};

// The form description (forms/CWaveDb.cpp).
void BuildCWaveDb(TCWaveDb* f);

extern FormRef<TCWaveDb> CWaveDb;
