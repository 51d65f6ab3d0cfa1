// "Others view": the settings of a backup image that no other view shows
// (serial ports, fieldbus selection, JOG speeds, home positions, area
// signal, other settings and the PC watch flags), read-only on seven tabs,
// and printed.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TPrint;
class TRadioGroup;
class TTabSheet;

class TCBackV : public TForm {
public:
    // The window keeps its own copy of `image`.
    TCBackV(const BackupImage& image, TComponent* Owner);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "Port setting"
    TGroupBox* GroupBox1 = nullptr; // "RS-232C CH1"
    TLabel* Label1 = nullptr;       // "Baud rate:"
    TPanel* PS_Bau1 = nullptr;      // R000100-101
    TLabel* Label2 = nullptr;       // "Devices:"
    TPanel* PS_Dev1 = nullptr;      // R000102-103
    TGroupBox* GroupBox2 = nullptr; // "RS-485"
    TLabel* Label3 = nullptr;       // "Baud rate:"
    TPanel* PS_Bau2 = nullptr;      // R000104-105
    TLabel* Label4 = nullptr;       // "Devices:"
    TPanel* PS_Dev2 = nullptr;      // R000106-107
    TGroupBox* GroupBox3 = nullptr; // "RS-232C CH2"
    TLabel* Label5 = nullptr;       // "Baud rate:"
    TPanel* PS_Bau3 = nullptr;      // R000108-109
    TLabel* Label6 = nullptr;       // "Devices:"
    TPanel* PS_Dev3 = nullptr;      // R000110-111
    TRadioGroup* PS_Pot = nullptr;  // "Printer output trigger", R000685
    TTabSheet* TabSheet2 = nullptr; // "AnyBus"
    TRadioGroup* AB_Use = nullptr;  // "Type selection", R000015
    TRadioGroup* AB_Sig = nullptr;  // "Stop signal", R000014, hidden
    TLabel* Label7 = nullptr;       // "Device type:"
    TPanel* AB_Mon = nullptr;       // R000013
    TTabSheet* TabSheet3 = nullptr; // "JOG speed"
    TLabel* Label8 = nullptr;       // "JOG speed 0 (mm/s):"
    TPanel* JS_Jog1 = nullptr;      // R047128
    TLabel* Label9 = nullptr;       // "JOG speed 1 (mm/s):"
    TPanel* JS_Jog2 = nullptr;      // R047129
    TLabel* Label10 = nullptr;      // "JOG speed 2 (mm/s):"
    TPanel* JS_Jog3 = nullptr;      // R047130
    TLabel* Label11 = nullptr;      // "JOG speed 3 (mm/s):"
    TPanel* JS_Jog4 = nullptr;      // R047131
    TLabel* Label12 = nullptr;      // "JOG Thrust control (%):"
    TPanel* JS_JogT = nullptr;      // R000690
    TTabSheet* TabSheet4 = nullptr; // "Home position"
    TGroupBox* GroupBox4 = nullptr; // "Sys home"
    TLabel* Label13 = nullptr;      // "Value:"
    TPanel* HP_Sys = nullptr;       // R047100-101
    TLabel* Label14 = nullptr;      // "mm"
    TGroupBox* GroupBox5 = nullptr; // "User home"
    TLabel* Label15 = nullptr;      // "Table No.:"
    TComboBox* HP_Pn = nullptr;     // "01" .. "32"
    TLabel* Label16 = nullptr;      // "Value:"
    TPanel* HP_Usr = nullptr;       // R046630 + 2 (n - 1)
    TLabel* Label17 = nullptr;      // "mm"
    TTabSheet* TabSheet5 = nullptr; // "Area signal"
    TLabel* Label18 = nullptr;      // "Upper stroke:"
    TPanel* AS_Upp = nullptr;       // R047216-217
    TLabel* Label19 = nullptr;      // "mm"
    TLabel* Label20 = nullptr;      // "Lower stroke:"
    TPanel* AS_Low = nullptr;       // R047218-219
    TLabel* Label21 = nullptr;      // "mm"
    TTabSheet* TabSheet6 = nullptr; // "Others"
    TLabel* Label22 = nullptr;      // "Loadrate sampling interval (mS):"
    TPanel* OT_Trci = nullptr;      // R047246
    TLabel* Label23 = nullptr;      // "Loadrate mean times:"
    TPanel* OT_Trmt = nullptr;      // R047244
    TLabel* Label24 = nullptr;      // "Load/Stroke interval (mS):"
    TPanel* OT_Lsi = nullptr;       // R047147
    TLabel* Label25 = nullptr;      // "ZERO,CAL execution:"
    TPanel* OT_Zeca = nullptr;      // R047296
    TTabSheet* TabSheet7 = nullptr; // "PC watch"
    TLabel* Label26 = nullptr;      // "Numerical:"
    TPanel* PC_Nume = nullptr;      // R000190 bit 0
    TLabel* Label27 = nullptr;      // "Wave:"
    TPanel* PC_Wave = nullptr;      // R000190 bit 1
    TBitBtn* BitBtn1 = nullptr;     // Print (0)
    TBitBtn* BitBtn2 = nullptr;     // Close (1)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void ComboBoxChange(TObject* Sender);
    void RadioGroupClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    void PrintView();

    // Device names of the port device codes and of the fieldbus device
    // types; empty for a value that has none.
    static std::string DeviceText(uint32_t code);
    static std::string DeviceTypeText(int type);
    // User home table entry `number` (1..32) in mm.
    float UserHome(int number) const { return userHome_[number - 1]; }

private:
    // A label's text and the value beside it, as printed.
    using Pair = std::pair<std::string, std::string>;
    void ShowImage();
    static void PrintTab(TPrint& print, const TTabSheet* tab);
    static void PrintGroup(TPrint& print, const std::string& caption,
                           std::initializer_list<Pair> pairs);
    static void PrintRadio(TPrint& print, TRadioGroup* group);

    std::unique_ptr<BackupImage> image_;
    float userHome_[32] = {};
};

void BuildCBackV(TCBackV* f);

extern FormRef<TCBackV> CBackV;
