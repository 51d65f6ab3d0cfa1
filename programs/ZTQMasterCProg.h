// The program editor: one step program of 128 steps in a grid, written with
// the operation and operand menus and the keypad, checked, filed, copied
// through the clipboard, printed and filled from macros. Any number of
// editors may be open; CProg names the newest.
#pragma once

#include "core/access/ControllerRecords.h"
#include "programs/ProgCode.h"
#include "programs/ProgramMonitor.h"
#include "programs/ProgramSheet.h"

#include "platform/Strings.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TLabel;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPopupMenu;
class TSaveDialog;
class TSpeedButton;
class TTimer;

class TCProg : public TForm, public ProgramSheet {
public:
    // Tag of the view of a backup's program.
    static constexpr int kBackupViewTag = 1000;
    // Row marker colours (markers 1, 2, 3) and the other cell colours.
    static constexpr TColor kMarkerColors[4] = {0, 0xD3FFD3, 0xD3D3FF, 0xDDD3D3};
    static constexpr TColor kSelectionColor = 0xFFFF00;
    static constexpr TColor kErrorColor = 0x800080;
    static constexpr TColor kRunningColor = 0x00FFFF;
    static constexpr TColor kTagTraceColor = 0x008000;

    // A new editor numbered `number` (caption "Editor<number>").
    static TCProg* CreateForWizard(int number, TComponent* owner);
    // A view of program `programNo` of a backup.
    static TCProg* CreateBackupView(int programNo, const ProgramBlock& block, TComponent* owner);

    // Controls (form description in forms/CProg.cpp).
    TPanel* Panel1 = nullptr; // spindle, program, tool type, options, trace
    TPanel* Panel2 = nullptr; // edit row
    TPanel* Panel3 = nullptr; // bottom row
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr; // "Tool type:"
    TComboBox* Sp = nullptr;
    TComboBox* Pr = nullptr;
    TCheckBox* Han = nullptr;
    TPanel* Tty = nullptr;
    TBitBtn* BitBtn15 = nullptr; // ... (8)
    TBitBtn* BitBtn14 = nullptr; // Options (20)
    TStringGrid* StringGrid = nullptr;
    TBitBtn* BitBtn1 = nullptr;           // Script checker (0)
    TBitBtn* BitBtn2 = nullptr;           // Open (1)
    TBitBtn* BitBtn3 = nullptr;           // Save (2)
    TBitBtn* BitBtn4 = nullptr;           // Transmit (3)
    TBitBtn* BitBtn5 = nullptr;           // Rec/Del (4)
    TBitBtn* BitBtn6 = nullptr;           // Clear (5)
    TBitBtn* BitBtn7 = nullptr;           // Print (6)
    TBitBtn* BitBtn12 = nullptr;          // Close (7)
    TBitBtn* BitBtn8 = nullptr;           // Copy (10)
    TBitBtn* BitBtn9 = nullptr;           // Cut (11)
    TBitBtn* BitBtn10 = nullptr;          // Paste (12)
    TBitBtn* BitBtn11 = nullptr;          // Insert (13)
    TBitBtn* BitBtn13 = nullptr;          // Undo (14)
    TSpeedButton* SpeedButton1 = nullptr; // Step
    TSpeedButton* SpeedButton2 = nullptr; // Trace
    TSpeedButton* SpeedButton3 = nullptr; // TAG Trace
    TPopupMenu* PopupMenu1 = nullptr;     // operation codes
    TPopupMenu* PopupMenu2 = nullptr;     // operands
    TPopupMenu* PopupMenu3 = nullptr;     // steps
    TMenuItem* N1 = nullptr;              // Clear (1)
    TMenuItem* N2 = nullptr;              // Insert (2)
    TMenuItem* N3 = nullptr;              // Delete (3)
    TMenuItem* N4 = nullptr;              // separator
    TMenuItem* N5 = nullptr;              // Remark (4)
    TMenuItem* N6 = nullptr;              // Macro (5)
    TTimer* Timer = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    // Handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void BitBtnClick(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void HanClick(TObject* Sender);
    void PopupMenu3Click(TObject* Sender);
    void PopupMenu3Popup(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGridMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGridKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void StringGridKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void StringGridSetEditText(TObject* Sender, int ACol, int ARow, const std::string& Value);
    void StringGridContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);

    // ProgramSheet.
    TStringGrid* Grid() override { return StringGrid; }
    int RowMarker(int row) const override;
    void SetRowMarker(int row, int marker) override;
    bool Modified() const override { return modified_; }
    void SetModified(bool modified) override { modified_ = modified; }
    int SpindleIndex() const override;
    int ProgramIndex() const override;
    void SetProgramIndex(int index) override;
    std::string ToolType() const override;
    void SetToolType(const std::string& name) override;
    int CurrentRow() const override;
    bool Selection(int& top, int& bottom) const override;

    // What a right click on a cell does (column by column).
    void CellAction(int col, int row, int x, int y);
    // Rebuilds PopupMenu2 for the operand cell of a row; false when the
    // step has no operand menu.
    bool BuildOperandMenu(int col, int row);
    // Copies columns 1..6 and the marker of row `from` onto row `to`.
    void MoveRows(int from, int to);
    void ClearRow(int row);
    // The steps' undo copy and its restore.
    void TakeUndo();
    void Undo();
    void ClearSelection();
    // Clears the row markers and the check error mark.
    void ClearMarks();
    // Runs the checker as "Script checker" does; answers the check's result.
    int ScriptCheck();
    // Draws one cell onto another canvas (a bitmap) as a paint does.
    void PaintCellTo(TCanvas* canvas, int col, int row, const TRect& rect);
    // The folder the save dialog starts in.
    std::string SaveFolder() const;
    // Loads (0) or saves (1) the settings of the window's section.
    void LoadSaveSettings(int mode);
    // "Transmit" and "Rec/Del" (ProgramTransfer.cpp).
    void Transmit();
    void ReceiveOrCompare();

    // Window state.
    std::unique_ptr<TProgCode> ProgramCode;
    TStringGrid* UndoGrid = nullptr; // hidden; columns 1..6 and the markers
    TStringList DifferenceList;
    int SelectionState = 0; // 0 none, 1 started, 2 extending, 3 made
    int SelectionTop = 0;
    int SelectionBottom = 0;
    int CommentLength = 40;
    std::uint32_t SpindleFlags[32] = {};
    int CurrentStep = 0;
    int LoadInputCheck = 1;
    int BackupProgramNo = 0;
    ProgramBlock BackupProgram{};
    std::string FileOpenFolder;
    int ExecutionMonitorInterval = 200;

    // Step monitor and trace display (programs/ProgramMonitor.cpp).
    void SpeedButtonClick(TObject* Sender);
    void TimerTimer(TObject* Sender);
    // For the trace dialog: -1 ends the trace display; otherwise marks the
    // step held at `index` of ShownTrace.
    void ShowTraceStep(int index);
    // Fills ShownTrace for the trace dialog of `mode` (0 trace, 1 TAG trace).
    void LoadTraceForDialog(int mode);
    TraceSequence ShownTrace;
    TraceSequence MonitorTrace;
    TagSequence TagTrace;
    TraceSequence FileTrace;
    TagSequence FileTagTrace;
    // The record flag of the monitor's previous tick.
    bool PreviousRecordFlag = false;

private:
    explicit TCProg(TComponent* owner);
    void Setup();
    void BuildOperationMenu();
    void BuildMacroMenu();
    void AddOperandItems(TMenuItem* parent, const class TProfileTable& dictionary,
                         const std::string& section, std::vector<std::string>& path, int col);
    void OperandChosen(TMenuItem* item, int col, int row);
    void KeypadForCell(int col, int row);
    bool OpenFile();
    bool SaveFile();
    void ScrollToRow(int row);
    void LockForMonitor(bool lock);
    void OpenTraceDialog(int mode);
    void TagTraceDown();
    // The grid and the tool type as a program block; false (the error cell
    // scrolled into view) when the checker refuses the grid.
    bool EncodeForController(ProgramBlock& block);

    bool modified_ = false;
    bool inMenu_ = false;
    TCanvas* paintTarget_ = nullptr;
    int menuCol_ = 0, menuRow_ = 0;
    // The controls disabled while a monitor button is down, with whether
    // each was enabled before.
    std::vector<std::pair<TControl*, bool>> locked_;
};

// The form description (forms/CProg.cpp).
void BuildCProg(TCProg* f);

extern FormRef<TCProg> CProg;
