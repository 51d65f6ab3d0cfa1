// "Stroke monitor": a spindle's ram speed, stroke and load, computed from the
// controller's raw motor values and the spindle's tool record, with the
// stroke drawn as a bar inside a drawing of the press beside the maximum
// stroke, the stroke offset and the system home position.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBevel;
class TBitBtn;
class TComboBox;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TPanel;
class TTimer;

class TCDebu6 : public TForm {
public:
    explicit TCDebu6(TComponent* Owner);

    TLabel* Label4 = nullptr;       // "SP No.:"
    TComboBox* Sp = nullptr;        // "01" .. "32", carrying 1 .. 32
    TGroupBox* GroupBox1 = nullptr; // "Monitor value"
    TLabel* Label2 = nullptr;       // "Speed:"
    TPanel* Spd = nullptr;
    TLabel* Label3 = nullptr; // "mm/s"
    TLabel* Label5 = nullptr; // "Stroke:"
    TPanel* Str = nullptr;
    TLabel* Label6 = nullptr; // "mm"
    TLabel* Label7 = nullptr; // "Load:"
    TPanel* Loa = nullptr;
    TLabel* Label8 = nullptr; // "kN"
    TLabel* Label1 = nullptr; // "Max stroke"
    TPanel* MStr = nullptr;
    TLabel* Label9 = nullptr; // "Offset"
    TLabel* Off = nullptr;
    // The press drawing and the ram bar, whose height shows the stroke.
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TBevel* Bevel1 = nullptr;   // the offset line (stroke 0)
    TBevel* Bevel2 = nullptr;   // the maximum stroke line
    TBevel* Bevel3 = nullptr;   // spans the stroke range
    TBevel* Bevel4 = nullptr;   // spans the whole scale, from the top of the ram
    TBevel* Bevel5 = nullptr;   // the top of the ram
    TBevel* Bevel6 = nullptr;   // around the drawing
    TBevel* Bevel7 = nullptr;   // above the button
    TBevel* SHom1 = nullptr;    // the system home mark
    TPanel* SHom2 = nullptr;    // "System home ( ... )" beside the mark
    TBitBtn* BitBtn1 = nullptr; // "Close"
    TTimer* Timer = nullptr;    // off until a tool record has been read
    TEdit* Edit1 = nullptr;     // not shown

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void SpChange(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // Reads the spindle's tool record and home position and lays the
    // drawing out; the monitor runs when the record was read.
    void ChooseSpindle();
    // Mode 0 everything, 1 the tool's texts and the home mark, 2 the values
    // and the bar.
    void ClearDisplay(int mode);
    // 0 loads, 1 saves the settings.
    void FormSettings(int mode);

    // mm/s and mm from the motor's speed (rpm) and count; 0 where the tool
    // gives nothing to divide by.
    static double SpeedOf(const ToolRecord& tool, double motorSpeed);
    static double StrokeOf(const ToolRecord& tool, double count);

    ToolRecord Record{};
    double StrokeOffset = 10.0; // mm, kept in the settings only

private:
    void PlaceHomeText();
};

void BuildCDebu6(TCDebu6* f);

extern FormRef<TCDebu6> CDebu6;
