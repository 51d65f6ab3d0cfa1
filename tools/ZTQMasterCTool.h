// "Tool": the tool of a spindle (load cell, stroke, motor and servo gains) as
// one ToolRecord. The window shows the few fields a user sets (tool and motor
// type, Tool MAX load, maximum stroke, origin mode, offset direction, the two
// acceleration times and, in debug mode, quadratic correction and electronic
// thermal); the rest of the record travels unchanged between the controller,
// tool files (".gtl"), tool tables and the print-out. The record is
// transmitted to one spindle or a chosen set, received, checked against a
// spindle's and printed.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/Strings.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <string>

class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;

class TCTool : public TForm {
public:
    // A new window: the record all zero.
    explicit TCTool(TComponent* Owner);
    // A view of a backup image's tool: the window with a copy of `record`,
    // Tag 1000 and " (Backup view)" after its caption. It is never the
    // window that CTool names.
    static TCTool* CreateBackupView(const ToolRecord* record, TComponent* Owner);

    TLabel* Label5 = nullptr;    // "SP No."
    TComboBox* Sp = nullptr;     // "Select", then "01" .. "32" carrying 1 .. 32
    TLabel* Label6 = nullptr;    // "Tool type"
    TPanel* Tty = nullptr;       // Tool_type_name
    TBitBtn* BitBtn10 = nullptr; // "..." (9): tool table
    TLabel* Label10 = nullptr;   // "Motor type"
    TPanel* Mty = nullptr;       // Motor_type_name
    TBitBtn* BitBtn7 = nullptr;  // "..." (7): motor parameter view
    TLabel* Label1 = nullptr;    // "Tool MAX load"
    TPanel* Trq = nullptr;       // TrqInpMax in the load format
    TLabel* Label2 = nullptr;    // "kN"
    TLabel* Label3 = nullptr;    // "Offset gear"
    TComboBox* Off = nullptr;    // "+Load/+Encoder" .. "-Load/-Encoder", disabled
    TLabel* Label4 = nullptr;    // "Maximum stroke"
    TEdit* Str = nullptr;        // Tag 0, Maxmum_stroke in the stroke format
    TLabel* Label7 = nullptr;    // "mm"
    TLabel* Label8 = nullptr;    // "Origin mode:"
    TComboBox* Gmo = nullptr;    // "Old" (0), "Contact" (2); blank for another mode, kept
    TLabel* Label9 = nullptr;    // "ACC-"
    TEdit* Acm = nullptr;        // Tag 1, acc_time
    TLabel* Label11 = nullptr;   // "ms"
    TLabel* Label12 = nullptr;   // "ACC+"
    TEdit* Acp = nullptr;        // Tag 2, acc_time_pls
    TLabel* Label13 = nullptr;   // "ms"
    TLabel* Label14 = nullptr;   // "Quadratic function" (debug mode)
    TComboBox* Lcc = nullptr;    // "No", "Yes"
    TLabel* Label15 = nullptr;   // "Thermal" (debug mode)
    TEdit* Tit = nullptr;        // Tag 3, E_thrmal_snstv
    TBitBtn* BitBtn8 = nullptr;  // "Proofread" (8)
    TBitBtn* BitBtn1 = nullptr;  // "Open" (0)
    TBitBtn* BitBtn2 = nullptr;  // "Save" (1)
    TBitBtn* BitBtn3 = nullptr;  // "Transmit" (2), user level 1 only
    TBitBtn* BitBtn4 = nullptr;  // "Receive" (3)
    TBitBtn* BitBtn5 = nullptr;  // "Print" (4)
    TBitBtn* BitBtn6 = nullptr;  // "Check" (5)
    TBitBtn* BitBtn9 = nullptr;  // "Close" (6)
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBoxChange(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    // 0 loads the window's keys of "Forms.gin", 1 saves them.
    void LoadSaveSettings(int mode);
    // 0 shows `record` in the controls; 1 copies the window's record into
    // `record` and replaces the fields the controls edit.
    void ExchangeRecord(ToolRecord* record, int direction);
    // False when the tool or motor type is empty, no offset direction is
    // chosen or an acceleration time is empty.
    bool CheckInput() const;
    // The spindle's current tool against `record`: the same tool type, and
    // the stroke or an acceleration time differs.
    static bool HasMotionChange(const ToolRecord& current, const ToolRecord& record);
    // The stroke limit becomes the maximum stroke of the tool table's entry
    // of `toolType`; it stays when the table has none.
    void LoadStrokeLimit(const std::string& toolType);

    // Tool files (tools/ToolFile.cpp). A read parses the whole file into a
    // fresh record, reserved words zero; false, with `out` untouched, when the
    // file cannot be read or a value does not fit its field. A write keeps
    // the file's other keys; false when it fails.
    static bool ReadToolFile(const std::string& fileName, ToolRecord* out);
    static bool WriteToolFile(const std::string& fileName, const ToolRecord* record);
    // The print-out of `record` with the header rows of `window`
    // (tools/ToolPrint.cpp); nothing when the print dialog is cancelled.
    static void PrintTool(TCTool* window, const ToolRecord& record);

    void OpenFile();
    void SaveFile();
    void Transmit();
    void Receive();
    void Print();
    void Check();
    void ChooseToolTable();
    // "Proofread" (8): warning 26 without a tool type, 145 while the spindle
    // is busy; else the calibration dialog of the record's TDKind, modal, on
    // the chosen spindle (kinds 0 and 3: the tool memory chip; 1: through
    // the tool block; 2: a current tool; other kinds open nothing).
    void Proofread();
    // "..." (7): the motor parameter view of the window's record, made when
    // none is open, then restored and brought to the front.
    void ShowMotorParameters();

    // The window's tool record.
    ToolRecord Record{};
    // The upper bound of the "Maximum stroke" keypad.
    float StrokeLimit = 0;
    // The spindles of a transmit under "Select" (SpindleFlags[0] is spindle 1).
    std::uint32_t SpindleFlags[32] = {};
    // The disagreements of the last check.
    TStringList CompareList;

private:
    // The record as a spindle holds it before a transmit, then the transmit:
    // the accessor's result (2 also when the receive failed, and then
    // nothing is written); `motion` tells whether the motion parameters
    // change.
    int TransmitTo(int spindle, const ToolRecord& record, bool& motion);
    void TransmitToChosen();
    // Receive, Check and Proofread need one spindle.
    void EnableSpindleButtons();
    // The record shown from a new source.
    void TakeRecord(const ToolRecord& record, bool fromController);

    // The record's reserved words came from a controller (a receive or a
    // backup image), so a transmit sends them; otherwise each transmit takes
    // the target's own.
    bool reservedFromController_ = false;
    // "Maximum stroke" was entered on the keypad since the record was shown:
    // only then is the record's stroke taken from the edit's text.
    bool strokeEdited_ = false;
};

void BuildCTool(TCTool* f);

extern FormRef<TCTool> CTool;
