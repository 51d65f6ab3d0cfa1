// "Comment": the lines printed with the waves. OK hands the memo's lines to
// the caller (modal result 1), "Ignore" prints without them (5), "Cancel"
// does not print (2).
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TStringList;
class TLabel;
class TMemo;
class TBitBtn;

class TCWaveDc : public TForm {
public:
    static constexpr int kIgnore = 5;

    TCWaveDc(TComponent* Owner, TStringList* lines);

    TLabel* Label1 = nullptr; // "print comment"
    TMemo* Memo = nullptr;
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Ignore
    TBitBtn* BitBtn3 = nullptr; // Cancel

    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    TStringList* lines_;
};

void BuildCWaveDc(TCWaveDc* f);

extern FormRef<TCWaveDc> CWaveDc;
