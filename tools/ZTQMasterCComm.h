// "Communication": how the PC reaches the controllers, by a serial port
// (its number and baud rate) or by the LAN (the group of the controllers'
// addresses), kept in the section "Communication" of the main settings file.
// OK stores the settings and opens the link again with them at once.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;

class TCComm : public TForm {
public:
    explicit TCComm(TComponent* Owner);

    TLabel* Label1 = nullptr;       // "Communication mode:"
    TComboBox* Mea = nullptr;       // "Serial", "LAN": key Mode
    TGroupBox* GroupBox2 = nullptr; // "Serial setting"
    TLabel* Label2 = nullptr;       // "Port number:"
    TComboBox* Por = nullptr;       // editable, "1" .. "4": key PortNumber as typed
    TLabel* Label3 = nullptr;       // "Baud rate:"
    TComboBox* Bau = nullptr;       // "9600", "19200", "38400": key Baudrate
    TGroupBox* GroupBox3 = nullptr; // "LAN setting"
    TLabel* Label4 = nullptr;       // "Group:"
    TComboBox* Grp = nullptr;       // "1" .. "16": third address part 14 + group
    TBitBtn* BitBtn3 = nullptr;     // OK (0)
    TBitBtn* BitBtn4 = nullptr;     // Cancel (1)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void BitBtnClick(TObject* Sender);

    // 0 load, 1 save: the window's place in "Forms.gin".
    void LoadSaveSettings(int mode);
    // 0 load, 1 save: the keys of the section "Communication" of the main
    // settings file, one at a time; the link's other keys stay. A list with
    // no item chosen keeps the stored value.
    void LoadSaveCommSettings(int mode);
    // Stores the settings, then closes the link and opens it again with
    // them; true when it is open. Refused (warning 124, nothing written)
    // while a transfer holds the wait dialog.
    bool Apply();
};

void BuildCComm(TCComm* f);

extern FormRef<TCComm> CComm;
