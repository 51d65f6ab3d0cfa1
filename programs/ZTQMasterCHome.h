// "Home": a spindle's system home value and the number of the home table
// entry that is its user home, read from and written to the controller.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;

class TCHome : public TForm {
public:
    explicit TCHome(TComponent* Owner);

    TLabel* Label1 = nullptr;       // "SP No.:"
    TComboBox* Sp = nullptr;        // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr; // "Sys home"
    TLabel* Label2 = nullptr;       // "Value:"
    TEdit* Sys = nullptr;           // read-only, edited through the keypad
    TLabel* Label3 = nullptr;       // "mm"
    TGroupBox* GroupBox2 = nullptr; // "User home"
    TLabel* Label4 = nullptr;       // "Table No.:"
    TComboBox* Pn = nullptr;        // "01" .. "32", carrying 1 .. 32
    TLabel* Label5 = nullptr;       // "Value:"
    TPanel* Usr = nullptr;
    TLabel* Label6 = nullptr;   // "mm"
    TBitBtn* BitBtn1 = nullptr; // Transmit (0)
    TBitBtn* BitBtn2 = nullptr; // Receive (1)
    TBitBtn* BitBtn3 = nullptr; // Close (2)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    void Transmit();
    void Receive();
};

void BuildCHome(TCHome* f);

extern FormRef<TCHome> CHome;
