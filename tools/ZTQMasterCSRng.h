// "Stroke range": the upper and lower stroke of a spindle and the output
// that the controller switches while the stroke lies between them, read
// from and written to the controller. The output bit is a setting of this
// window ("OutputBit"), not a control.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;

class TCSRng : public TForm {
public:
    explicit TCSRng(TComponent* Owner);

    TLabel* Label1 = nullptr;   // "SP No.:"
    TComboBox* Sp = nullptr;    // "01" .. "32"
    TLabel* Label2 = nullptr;   // "Upper stroke:"
    TEdit* Upp = nullptr;       // keypad -999.99 .. 999.99 mm (Tag 0)
    TLabel* Label14 = nullptr;  // "mm"
    TLabel* Label3 = nullptr;   // "Lower stroke:"
    TEdit* Low = nullptr;       // keypad -999.99 .. 999.99 mm (Tag 0)
    TLabel* Label4 = nullptr;   // "mm"
    TBitBtn* BitBtn1 = nullptr; // Transmit (0), user level 1 only
    TBitBtn* BitBtn2 = nullptr; // Receive (1)
    TBitBtn* BitBtn3 = nullptr; // Close (2)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place, spindle and output bit.
    void SaveSettings();
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    void Transmit();
    void Receive();

    // The output bit sent with the range ("OutputBit", 0 .. 255).
    int OutputBit() const { return outputBit_; }

private:
    int outputBit_ = 7;
};

void BuildCSRng(TCSRng* f);

extern FormRef<TCSRng> CSRng;
