// The fieldbus monitor: the input and output areas one spindle exchanges
// with its fieldbus module, polled on a timer and shown as words and bytes in
// three grids per area (I/O information, control part, data part), the data
// part in the chosen number form. The last 11 changes of each area are kept
// and paged through with "<" and ">".
#pragma once

#include "core/access/ControllerRecords.h"
#include "core/services/GridCellMerger.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

class TBitBtn;
class TComboBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TTimer;

class TCAnybusMoni : public TForm {
public:
    explicit TCAnybusMoni(TComponent* Owner);

    static constexpr int kPages = 11;
    static constexpr int kGridsPerArea = 3;
    static constexpr TColor kTint = 0xF4F4FF; // the value cells of the typed words
    enum ValueType { vtDecUnsigned, vtDec, vtHex, vtAscii };

    TPanel* Panel1 = nullptr;               // the bottom panel
    TLabel* Label1 = nullptr;               // "SP No."
    TComboBox* SNo = nullptr;               // "01" .. "32", enabled while the timer is off
    TSpeedButton* SpeedButton1 = nullptr;   // "Monitor" (1), group 1, all up allowed
    TLabel* Label2 = nullptr;               // "Interval(ms):"
    TComboBox* ComboBox_Interval = nullptr; // 100 .. 1000
    TLabel* Label3 = nullptr;               // "Logging:"
    TSpeedButton* SpeedButton2 = nullptr;   // "<" (2)
    TPanel* Panel_Logging = nullptr;        // "Monitor" or "%d Page"
    TSpeedButton* SpeedButton3 = nullptr;   // ">" (3)
    TBitBtn* BitBtn1 = nullptr;             // "Close"
    TPageControl* PageControl = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "Input"
    TTabSheet* TabSheet2 = nullptr; // "Output"
    // [area][grid]: "I/O Information", "Control part", "Data part".
    TLabel* GridLabels[2][kGridsPerArea] = {};
    TStringGrid* StringGrid1_1 = nullptr;
    TStringGrid* StringGrid1_2 = nullptr;
    TStringGrid* StringGrid1_3 = nullptr;
    TStringGrid* StringGrid2_1 = nullptr;
    TStringGrid* StringGrid2_2 = nullptr;
    TStringGrid* StringGrid2_3 = nullptr;
    TRadioGroup* RadioGroup1_ValueType = nullptr; // "DEC(U)", "DEC", "HEX", "ASCII"
    TRadioGroup* RadioGroup2_ValueType = nullptr;
    TTimer* Timer1 = nullptr; // Tag 0 until the first tick of a run is done

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place, spindle and interval.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButtonClick(TObject* Sender);
    void ComboBox_IntervalClick(TObject* Sender);
    void RadioGroup_ValueTypeClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    // The grids of an area (0 input, 1 output), first to third.
    TStringGrid* Grid(int area, int index) const;
    // Row counts, heights and address cells for the layout of `type` (0 the
    // standard layout, else the extended one), and the typed word bounds.
    void LayOutGrids(int type);
    // The words and bytes of `data` into the grids of `area`.
    void FillArea(int area, const FieldbusArea& data);
    // Both areas of the page shown, and the page in Panel_Logging.
    void ShowPage();
    // The value columns of all six grids emptied.
    void ClearValues();
    // The previous reading and every page forgotten.
    void ClearLog();

    FieldbusMonitorRecord Previous{};
    // [page][area]; page 0 is the newest.
    FieldbusArea Log[kPages][2] = {};
    int PageNo = 0;
    int LowerWord = 4;
    int UpperWord = 5;

private:
    TGridCellMerger merger_;
};

void BuildCAnybusMoni(TCAnybusMoni* f);

extern FormRef<TCAnybusMoni> CAnybusMoni;
