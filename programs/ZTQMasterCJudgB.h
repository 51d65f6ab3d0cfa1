// "NG bit": picks the NG output bit of a judge limit ("None", "USER0" ..
// "USER6"). A click on a choice closes with OK; Escape and "Cancel" close with
// Cancel (2) and leave the caller's value alone.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TRadioGroup;

class TCJudgB : public TForm {
public:
    TCJudgB(int* value, TComponent* Owner);

    TRadioGroup* Ngb = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);
    void RadioGroupClick(TObject* Sender);

private:
    int* value_;
    bool showing_ = false;
};

void BuildCJudgB(TCJudgB* f);

extern FormRef<TCJudgB> CJudgB;
