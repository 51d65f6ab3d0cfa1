// The display filter "Display filter": the spindles, programs and
// judgement that the numerical monitor shows. Reads the caller's filter when
// shown and writes it on OK.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "results/NumericColumns.h"

class TGroupBox;
class TRadioGroup;
class TBitBtn;

class TCNumeL : public TForm {
public:
    TCNumeL(TComponent* Owner, NumericFilter* filter);

    TGroupBox* GroupBox1 = nullptr; // Spindle number: Scb1..Scb32
    TGroupBox* GroupBox2 = nullptr; // Program number: Pcb1..Pcb31
    TBitBtn* BitBtn1 = nullptr;     // ALL ON (spindles)
    TBitBtn* BitBtn2 = nullptr;     // ALL OFF (spindles)
    TBitBtn* BitBtn3 = nullptr;     // ALL ON (programs)
    TBitBtn* BitBtn4 = nullptr;     // ALL OFF (programs)
    TRadioGroup* Jud = nullptr;
    TBitBtn* BitBtn5 = nullptr; // OK
    TBitBtn* BitBtn6 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    NumericFilter* filter_;
};

void BuildCNumeL(TCNumeL* f);

extern FormRef<TCNumeL> CNumeL;
