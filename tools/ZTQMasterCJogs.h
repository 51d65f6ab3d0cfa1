// "JOG speed": the four JOG speeds and the JOG thrust of a spindle, read
// from and written to the controller, with the spindle's tool type and the
// speed limit that bounds what may be entered.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;

class TCJogs : public TForm {
public:
    explicit TCJogs(TComponent* Owner);

    TLabel* Label1 = nullptr;   // "SP No.:"
    TComboBox* Sp = nullptr;    // "01" .. "32"
    TLabel* Label2 = nullptr;   // "JOG speed 0 (mm/s):"
    TEdit* Jogs0 = nullptr;     // keypad 0 .. the speed limit (Tag 0)
    TLabel* Label3 = nullptr;   // "JOG speed 1 (mm/s):"
    TEdit* Jogs1 = nullptr;     // Tag 0
    TLabel* Label4 = nullptr;   // "JOG speed 2 (mm/s):"
    TEdit* Jogs2 = nullptr;     // Tag 0
    TLabel* Label5 = nullptr;   // "JOG speed 3 (mm/s):"
    TEdit* Jogs3 = nullptr;     // Tag 0
    TLabel* Label6 = nullptr;   // "JOG Thrust control (%):"
    TEdit* JogT = nullptr;      // keypad 5 .. 100 (Tag 1)
    TLabel* Label7 = nullptr;   // "Tool type:"
    TPanel* Tty = nullptr;      // the tool type name
    TBitBtn* BitBtn1 = nullptr; // Transmit (0), user level 1 only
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

    // The largest speed the keypad takes: the spindle's speed limit of the
    // last Receive, at most what the speed word holds (0 before any).
    double SpeedMaximum() const;

private:
    std::array<TEdit*, 4> Speeds() const { return {Jogs0, Jogs1, Jogs2, Jogs3}; }
    double speedLimit_ = 0;
};

void BuildCJogs(TCJogs* f);

extern FormRef<TCJogs> CJogs;
