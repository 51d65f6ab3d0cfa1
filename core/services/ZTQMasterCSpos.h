// "Standard position": the modal dialog that chooses where a spindle's
// standard position comes from (the sensor, the system home position, or the
// system home position plus an entry of the spindle's home table), writes the
// choice to the controller and hands the resulting position back.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TLabel;
class TRadioGroup;

class TCSpos : public TForm {
public:
    // The dialog on the caller's two variables with `spindle` chosen; the
    // caller shows it modally. On OK *selection holds the chosen source and
    // *position the standard position the controller reports (mm).
    static TCSpos* CreateForSpindle(int spindle, int* selection, float* position,
                                    TComponent* Owner);

    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;  // "01" .. "32"
    TRadioGroup* RadioGroup1 = nullptr;
    TComboBox* PNo = nullptr;   // "01" .. "32": the home table entry
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void CombBoxChange(TObject* Sender);
    void RadioGroupClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);

private:
    explicit TCSpos(TComponent* Owner);
    int* selection_ = nullptr;
    float* position_ = nullptr;
};

void BuildCSpos(TCSpos* f);

extern FormRef<TCSpos> CSpos;
