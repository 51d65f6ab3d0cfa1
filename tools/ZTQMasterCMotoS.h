// "Setting" of the motor operation window: whether it shows and takes its
// values in motor units (pulses, rpm) or in tool units (mm, mm/s). Edits one
// integer of the caller in place.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class TBitBtn;
class TRadioGroup;

class TCMotoS : public TForm {
public:
    // Without a setting: OK changes nothing.
    explicit TCMotoS(TComponent* Owner);
    // The dialog on the caller's setting (0 motor axis, 1 tool axis); the
    // caller shows it modally. It frees itself when it closes.
    static TCMotoS* CreateWithSetting(TComponent* Owner, int32_t* standard);

    TRadioGroup* Rg1 = nullptr; // "Standard setting": "Motor axis standard", "Tool axis standard"
    TBitBtn* BitBtn1 = nullptr; // "OK"
    TBitBtn* BitBtn2 = nullptr; // "Cancel"

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);

private:
    int32_t* standard_ = nullptr;
};

void BuildCMotoS(TCMotoS* f);

extern FormRef<TCMotoS> CMotoS;
