// "Parametor": the wave window's parameters on four pages. Display: colour,
// display flag and line width of every wave slot and the chart back colour.
// Detail: the controller's wave sampling of one spindle (start and end step,
// interval, sample count). Zone: whether and which zone the waves are shown
// with, and the colours of its two lines. Judge: the load and the stroke
// value the controller judges the wave by. Display and Zone are written into
// the wave model's settings block on OK; Detail and Judge go to the
// controller with their own "Transmit".
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <string>

struct WaveSetting;
class TBitBtn;
class TCheckBox;
class TColorDialog;
class TComboBox;
class TEdit;
class TLabel;
class TMenuItem;
class TOpenDialog;
class TPageControl;
class TPanel;
class TPopupMenu;
class TTabSheet;

class TCWaveP : public TForm {
public:
    // Pages of PageControl1.
    static constexpr int kPageDisplay = 0;
    static constexpr int kPageDetail = 1;
    static constexpr int kPageZone = 2;
    static constexpr int kPageJudge = 3;
    // Columns of StringGrid1.
    static constexpr int kColNo = 0;
    static constexpr int kColColour = 1;
    static constexpr int kColDisplay = 2;
    static constexpr int kColLine = 3;
    // The spindle item of SNo that writes to every spindle.
    static constexpr int kAllSpindles = 255;

    // spindle: the wave window's spindle (0 for none); setting: the wave
    // model's block, written on OK only; withReferences: the wave window's
    // mode (non-zero lists the reference slots "Ref1" and "Ref2").
    TCWaveP(int spindle, WaveSetting* setting, int withReferences, TComponent* Owner);

    // Controls (form description in forms/CWaveP.cpp).
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "Display"
    TTabSheet* TabSheet2 = nullptr; // "Detail"
    TTabSheet* TabSheet3 = nullptr; // "Zone"
    TTabSheet* TabSheet4 = nullptr; // "Judge"
    TStringGrid* StringGrid1 = nullptr;
    TLabel* Label1 = nullptr; // "Back color:"
    TPanel* Panel_BackColor = nullptr;
    TLabel* Label2 = nullptr; // "SP No.:"
    TLabel* Label3 = nullptr; // "Start step:"
    TLabel* Label4 = nullptr; // "End step:"
    TLabel* Label5 = nullptr; // "Interval(ms):"
    TLabel* Label6 = nullptr; // "Count:"
    TComboBox* SNo = nullptr;
    TComboBox* Sta = nullptr;
    TComboBox* End = nullptr;
    TComboBox* Val = nullptr;
    TComboBox* Cnt = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Detail "Transmit" (tag 0)
    TBitBtn* BitBtn6 = nullptr; // Detail "Receive" (tag 1)
    TCheckBox* Use = nullptr;   // "Zone effective"
    TPageControl* Kin = nullptr;
    TTabSheet* TabSheet5 = nullptr; // "Receive": the controller's zone table
    TTabSheet* TabSheet6 = nullptr; // "File": a zone file
    TLabel* Label7 = nullptr;       // "Zone No.:"
    TComboBox* ZNo = nullptr;
    TEdit* Nam = nullptr;
    TBitBtn* BitBtn4 = nullptr; // "Open" (tag 2)
    TStringGrid* StringGrid2 = nullptr;
    TLabel* Label8 = nullptr;  // "SP No.:"
    TLabel* Label9 = nullptr;  // "Load:"
    TLabel* Label10 = nullptr; // "Stroke:"
    TComboBox* JSNo = nullptr;
    TComboBox* JLoa = nullptr;
    TComboBox* JStr = nullptr;
    TBitBtn* BitBtn5 = nullptr; // Judge "Transmit" (tag 0)
    TBitBtn* BitBtn7 = nullptr; // Judge "Receive" (tag 1)
    TBitBtn* BitBtn2 = nullptr; // "OK" (tag 3)
    TBitBtn* BitBtn3 = nullptr; // "Cancel" (tag 4)
    TColorDialog* ColorDialog = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TPopupMenu* PopupMenu1 = nullptr; // line widths 1 to 5
    TMenuItem* Line[5] = {};

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void PageControlChange(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel_BackColorClick(TObject* Sender);
    void LineClick(TObject* Sender);
    void SelectionChange(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // The block into the controls, and the controls into the block.
    void ShowSetting();
    void StoreSetting();
    // Detail "Transmit" needs all five lists chosen, Judge "Transmit" its three.
    void UpdateTransmitButtons();
    // 0 loads, 1 saves the window's entries of "Forms.gin".
    void FormSettings(int save);

    int Spindle() const { return spindle_; }

private:
    void Transmit();
    void Receive();
    void ChooseColour(TStringGrid* grid, int col, int row);
    // The colour a cell holds; the grid's own colour when its text is no number.
    TColor CellColour(const TStringGrid* grid, int col, int row) const;

    int spindle_;
    WaveSetting* setting_;
    int lineCol_ = -1, lineRow_ = -1; // the cell the line pop-up writes
};

// The form description (forms/CWaveP.cpp).
void BuildCWaveP(TCWaveP* f);

extern FormRef<TCWaveP> CWaveP;
