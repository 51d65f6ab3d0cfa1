// "Number of selections": the spindle and the number of stored results that
// Receive fetches from the controller.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class TLabel;
class TComboBox;
class TEdit;
class TBitBtn;

class TCNumeRs : public TForm {
public:
    TCNumeRs(TComponent* Owner, std::int32_t* spindle, std::int32_t* count);

    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;
    TLabel* Label2 = nullptr; // "Receive number:"
    TEdit* Num = nullptr;
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void NumClick(TObject* Sender);
    void NumKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // 0 loads, 1 saves "SpIndex" and "ReceiveCount" in "Forms.gin".
    void LoadSaveSettings(int mode);

private:
    std::int32_t* spindle_;
    std::int32_t* count_;
};

void BuildCNumeRs(TCNumeRs* f);

extern FormRef<TCNumeRs> CNumeRs;
