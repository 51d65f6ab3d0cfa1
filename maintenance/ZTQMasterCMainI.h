// "Maintenance information": a spindle's versions, hardware version, serial
// number, production, correction and battery exchange dates, total
// operations, moved distance, backup time and date format, read from the
// controller and corrected after a question (the life counters then also
// reach the memory chip of a tool that has one); and, on a second page, a
// memo the controller keeps for the user.
#pragma once

#include "core/access/ToolMCUCom.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
struct MaintenanceInfoRecord;

class TCMainI : public TForm {
public:
    // `debug`: the main window's Debug menu is shown; only then can the
    // identity and life counter fields be edited.
    TCMainI(bool debug, TComponent* Owner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;  // "01" .. "32"
    TPageControl* PageControl = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "General information"
    TTabSheet* TabSheet2 = nullptr; // "Memo"

    TGroupBox* GroupBox1 = nullptr;
    TLabel* SVerL = nullptr; // "Software version"
    TPanel* SVer = nullptr;
    TLabel* Label2 = nullptr; // "FPGA version"
    TPanel* FVer = nullptr;
    TPanel* ProhibitionPanel = nullptr; // enabled with the debug flag
    TLabel* HVerL = nullptr;            // "Hardware version"
    TEdit* HVer1 = nullptr;             // keypad, 0 .. 99
    TEdit* HVer2 = nullptr;
    TLabel* Label4 = nullptr; // "Production date"
    TDateTimePicker* SDat = nullptr;
    TLabel* SeriL = nullptr;  // "Serial number"
    TEdit* Seri1 = nullptr;   // typed, at most 10 characters
    TLabel* Label6 = nullptr; // "Correction date"
    TDateTimePicker* KDat = nullptr;

    TGroupBox* GroupBox2 = nullptr; // "Proofreading value"
    TLabel* LTrqL = nullptr;        // hidden
    TEdit* LTrq = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* RuubL = nullptr;  // "Total operation number"
    TEdit* Ruub1 = nullptr;   // keypad, 0 .. 9999999
    TLabel* MstrL = nullptr;  // "Moved distance total"
    TEdit* Mstr = nullptr;    // keypad, 0 .. 999999 m, three decimals
    TLabel* Label9 = nullptr; // "m"

    TGroupBox* GroupBox5 = nullptr; // "Battery"
    TLabel* Label3 = nullptr;       // "Exchange date"
    TDateTimePicker* BDat = nullptr;
    TLabel* ClokL = nullptr;  // "Backup time"
    TEdit* Clok1 = nullptr;   // keypad, 0 .. 99999 h
    TLabel* Label5 = nullptr; // "H"

    TGroupBox* GroupBox6 = nullptr;
    TRadioGroup* DFmt = nullptr; // "Date format": "yymmdd", "ddmmyy", "mmddyy"

    TMemo* Memo = nullptr;      // at most 288 characters
    TBitBtn* BitBtn5 = nullptr; // Clear (4)

    TBitBtn* BitBtn1 = nullptr; // Transmit (0), at user level 1
    TBitBtn* BitBtn2 = nullptr; // Receive (1)
    TBitBtn* BitBtn3 = nullptr; // Print (2), hidden
    TBitBtn* BitBtn4 = nullptr; // Close (3)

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

private:
    bool GeneralPage() const;
    int SpindleNumber() const;
    // The record from the fields: 0, or the warning that refuses them.
    int BuildRecord(MaintenanceInfoRecord& record) const;
    bool WriteRecord(int spindle, MaintenanceInfoRecord& record);
    bool WriteChipTotals(int spindle, const MaintenanceInfoRecord& record);
    bool ReadRecord(int spindle);
    void ShowDate(TDateTimePicker* picker, const uint8_t bcd[3], int message);

    TToolMCUCom toolMemory_;
};

void BuildCMainI(TCMainI* f);

extern FormRef<TCMainI> CMainI;
