// The start display window: which monitors open, and whether collection
// starts, at the next program start ("Forms.gin", section "StartDisplay").
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/UI.h"

class TCStartDisp : public TForm {
public:
    explicit TCStartDisp(TComponent* Owner);

    TCheckBox* CheckBox_Collect = nullptr;
    TCheckBox* CheckBox_Numerical = nullptr;
    TCheckBox* CheckBox_Wave = nullptr;
    TCheckBox* CheckBox_MultiWave = nullptr; // hidden; its value is only kept
    TBitBtn* BitBtn1 = nullptr;              // OK, tag 1
    TBitBtn* BitBtn2 = nullptr;              // Cancel, tag 2

    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
};

// Mode 0 loads the four check boxes from "Forms.gin", mode 1 saves them.
// False when a save could not be written.
bool StartDisplaySettings(TCStartDisp* form, int mode);

extern FormRef<TCStartDisp> CStartDisp;

// The form description (forms/CStartDisp.cpp).
void BuildCStartDisp(TCStartDisp* f);
