// "MR-J3A test": one free request to the servo amplifier of a spindle
// through the controller's relay (station, command, data number and an
// optional data text), each answer added as a line below the earlier ones.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TBitBtn;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TStatusBar;

class TCM3jaDebug : public TForm {
public:
    // The text area of the relay mailbox.
    static constexpr int kDataChars = 18;
    static constexpr const char* kNoData = "No data OK";

    explicit TCM3jaDebug(TComponent* Owner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;   // "SP No.:"
    TEdit* SNo = nullptr;       // decimal, 1 .. 32
    TLabel* Label2 = nullptr;   // "Exchange No.:"
    TEdit* ENo = nullptr;       // the station, hexadecimal
    TLabel* Label3 = nullptr;   // "Commmand:"
    TEdit* Cmd = nullptr;       // hexadecimal
    TLabel* Label4 = nullptr;   // "Data No.:"
    TEdit* DNo = nullptr;       // hexadecimal
    TLabel* Label6 = nullptr;   // "Data:"
    TEdit* Dat = nullptr;       // at most 18 characters
    TBitBtn* BitBtn1 = nullptr; // "Transmit"
    TLabel* Label5 = nullptr;   // "Receive data:"
    TMemo* Memo = nullptr;      // one line per answer
    TStatusBar* StatusBar1 = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);

    // 0 loads, 1 saves the place, size and the five field texts.
    void FormSettings(int mode);

    // The low 8 bits of a field's text read as a hexadecimal number without
    // prefix; 0 when it is none.
    static int HexByte(const std::string& text);
};

void BuildCM3jaDebug(TCM3jaDebug* f);

extern FormRef<TCM3jaDebug> CM3jaDebug;
