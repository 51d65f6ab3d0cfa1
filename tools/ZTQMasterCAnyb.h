// "Anybus": how a spindle is driven (over wires or through its fieldbus
// module), which fieldbus the module speaks, its EtherNet/IP address, mask
// and gateway, its PROFINET station name and the communication check, read
// from and written to the controller. The controller takes the new settings
// on its next start.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioGroup;

class TCAnyb : public TForm {
public:
    explicit TCAnyb(TComponent* Owner);

    TLabel* Label1 = nullptr;             // "SP No.:"
    TComboBox* Sp = nullptr;              // "01" .. "32"
    TRadioGroup* Use = nullptr;           // "Type selection": "Wire" (0), "Anybus" (1)
    TCheckBox* CheckBox_Anybus = nullptr; // "4 times extension", hidden; enabled with "Anybus"
    TLabel* Label2 = nullptr;             // "Device type:"
    TComboBox* Mon = nullptr;             // "None", "CC-Link", .. "PROFINET I/O" (0 .. 5)
    TRadioGroup* Sig = nullptr;           // "Stop signal", hidden: "Wire", "AnyBus", "Both"
    TRadioGroup* ComCheck = nullptr;      // "Check communication": "Yes" (0), "No" (1)
    TGroupBox* GroupBox1 = nullptr;       // "EtherNet/IP": the twelve address edits
    TLabel* Label3 = nullptr;             // "IP Address:"  Edit_IP1 .. Edit_IP4
    TLabel* Label4 = nullptr;             // "Sub net mask:" Edit_SM1 .. Edit_SM4
    TLabel* Label5 = nullptr;             // "Gateway:"     Edit_GW1 .. Edit_GW4
    TCheckBox* CheckBox_Use_IP = nullptr; // "Use"
    TGroupBox* GroupBox2 = nullptr;       // "Station name"
    TEdit* Edit_StationName = nullptr;    // at most 16 characters
    TCheckBox* CheckBox_Use_SN = nullptr; // "Use"
    TBitBtn* BitBtn1 = nullptr;           // Transmit (0), user level 1 only
    TBitBtn* BitBtn2 = nullptr;           // Receive (1)
    TBitBtn* BitBtn3 = nullptr;           // Close (2)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    void UseClick(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    void Transmit();
    void Receive();

    // Octet 1 .. 4 of the address (0), mask (1) or gateway (2), found by
    // its name ("Edit_IP%d", "Edit_SM%d", "Edit_GW%d").
    TEdit* AddressEdit(int address, int octet) const;
};

void BuildCAnyb(TCAnyb* f);

extern FormRef<TCAnyb> CAnyb;
