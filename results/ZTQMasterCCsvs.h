// "CSV save": whether the collection also writes its results and waves as
// CSV files.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TGroupBox;
class TCheckBox;
class TBitBtn;

class TCCsvs : public TForm {
public:
    explicit TCCsvs(TComponent* Owner);

    TGroupBox* GroupBox1 = nullptr; // "CSV making selection"
    TCheckBox* CheckBox1 = nullptr; // "Numerical data"
    TCheckBox* CheckBox2 = nullptr; // "Wave data"
    TBitBtn* BitBtn1 = nullptr;     // OK (tag 0)
    TBitBtn* BitBtn2 = nullptr;     // Cancel (tag 1)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    // Its place in "Forms.gin", as its destruction keeps it.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);
};

void BuildCCsvs(TCCsvs* f);

extern FormRef<TCCsvs> CCsvs;
