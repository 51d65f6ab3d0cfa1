// "Auto delete": when and by which rule old wave files are deleted
// automatically (the store's maintenance settings).
#pragma once

#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>

class TGroupBox;
class TCheckBox;
class TEdit;
class TLabel;
class TBitBtn;

class TCFManaM : public TForm {
public:
    // Keypad ranges of the number fields, by the field's tag: 0 days, 1 size.
    static const std::array<ValueRange, 2> kRanges;

    explicit TCFManaM(TComponent* Owner);

    TGroupBox* GroupBox1 = nullptr; // "Wave file delete"
    TCheckBox* CheckBox1 = nullptr; // "Specified days"
    TEdit* Edit1 = nullptr;         // days (tag 0)
    TLabel* Label1 = nullptr;       // "Day"
    TCheckBox* CheckBox2 = nullptr; // "Total file size"
    TEdit* Edit2 = nullptr;         // megabytes (tag 1)
    TLabel* Label2 = nullptr;       // "MB"
    TGroupBox* GroupBox2 = nullptr; // "Deletion timing"
    TCheckBox* Msg = nullptr;       // "At start"
    TCheckBox* Reg = nullptr;       // "Regular time"
    TBitBtn* BitBtn1 = nullptr;     // OK
    TBitBtn* BitBtn2 = nullptr;     // Cancel

    void FormShow(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

void BuildCFManaM(TCFManaM* f);

extern FormRef<TCFManaM> CFManaM;
