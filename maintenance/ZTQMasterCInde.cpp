/*
 * A child window that shows the index word of each spindle chosen in SelectFlags and lets the user
 * write a new index for one spindle. The constructor labels the even grid columns with the spindle
 * numbers. The Select button fills SelectFlags through a multi-choice dialog, and each timer tick
 * then reads every chosen spindle into its odd value column. SetIndex turns the selected value
 * cell back into a spindle, runs the keypad and writes the result. SpindleAt, ValueCol and RowOf
 * are the only mapping between spindles 1..32 and grid cells, so a layout change must keep all
 * three in step.
 */
#include "maintenance/ZTQMasterCInde.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

FormRef<TCInde> CInde;

namespace {

constexpr const char* kIndeSection = "CInde";
constexpr int kIndeRows = 16;
constexpr int kIndeSpindles = 32;
constexpr int kMaxIndex = 65535;
// Text centred across and down.
constexpr int kIndeCentred = 4 | 8;

} // namespace

TCInde::TCInde(TComponent* Owner) : TForm(Owner) {
    BuildCInde(this);
    // Each label goes in the column left of its value. For example, spindle 17 has ValueCol 3, so
    // its label goes in column 2, row 0, reading "17"; spindle 5 reads "05".
    for (int s = 1; s <= kIndeSpindles; ++s)
        StringGrid->SetCells(ValueCol(s) - 1, RowOf(s), Format("%2.2d", s));
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

int TCInde::SpindleAt(int col, int row) {
    // Any cell outside the 4 x 16 grid gives 0, which callers treat as no spindle.
    if (col < 0 || col > 3 || row < 0 || row >= kIndeRows)
        return 0;
    // For example, column 3, row 4 gives 1 * 16 + 4 + 1 = 21, and column 0, row 0 gives 1. Label
    // columns map to spindles too, so callers must still check for an odd column.
    return (col / 2) * kIndeRows + row + 1;
}

int TCInde::ValueCol(int spindle) {
    return spindle <= kIndeRows ? 1 : 3;
}

int TCInde::RowOf(int spindle) {
    // For example, spindle 16 gives row 15 and spindle 17 gives row 0.
    return (spindle - 1) % kIndeRows;
}

void TCInde::FormSettings(int mode) {
    if (mode == 0)
        RestorePlacement(this, kIndeSection);
    else
        SavePlacement(this, kIndeSection);
}

void TCInde::FormShow(TObject*) {
    FormSettings(0);
    // The first value column starts selected, since the label columns cannot be selected.
    StringGrid->SetCol(1);
    BitBtn1->SetFocus();
}

void TCInde::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCInde::FormClose(TObject*, TCloseAction& Action) {
    // The timer stops before the form frees itself, so no read is started on a closing window.
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCInde::FormKeyPress(TObject*, char& Key) {
    // Only Escape (27) closes the window. Clearing Key consumes it.
    if (Key != 27)
        return;
    Key = 0;
    Close();
}

void TCInde::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 0 is Select; any other tag closes the window.
    if (button->Tag != 0) {
        Close();
        return;
    }
    // The dialog frees itself when it closes.
    TASele* dialog = TASele::CreateMultiChoice(this, SelectFlags, 1, kIndeSpindles, true);
    ASele = dialog;
    dialog->ShowModal();
}

void TCInde::TimerTimer(TObject*) {
    // The timer pauses for the whole pass of up to 32 transfers and restarts afterwards, so the
    // next second counts from the end of the reads.
    Timer->SetEnabled(false);
    ReadIndexes();
    Timer->SetEnabled(true);
}

void TCInde::ReadIndexes() {
    for (int s = 1; s <= kIndeSpindles; ++s) {
        std::string text;
        // A spindle that is not chosen gets empty text, which blanks an old value. A chosen one
        // shows "Error" when there is no link or the read (direction 0) fails.
        if (SelectFlags[s - 1] != 0) {
            int value = 0;
            text = WinComms && WinComms->TransferIndex(s, &value, 0) ? IntToStr(value) : "Error";
        }
        StringGrid->SetCells(ValueCol(s), RowOf(s), text);
    }
}

void TCInde::SetIndex() {
    const int col = StringGrid->Col(), row = StringGrid->Row();
    const int spindle = SpindleAt(col, row);
    // This leaves out cells outside the grid and the label columns.
    if (spindle == 0 || col % 2 != 1)
        return;
    const std::string text = StringGrid->Cells(col, row);
    // An empty cell (a spindle not chosen) or "Error" has no index to edit.
    if (StrToIntDef(text, -1) < 0)
        return;
    // The timer stays off while the keypad is open, so the cell being edited is not rewritten
    // under it.
    Timer->SetEnabled(false);
    const std::string caption = Format("SP No.%2.2d", spindle);
    const ValueRange range = kit::KeypadRange(1, kMaxIndex, 0, caption.c_str(), "");
    const std::string result = RunKeypad(this, &range, text);
    // An empty result, or a number outside 1..65535 such as "70000" or "0", writes nothing.
    int value = StrToIntDef(result, 0);
    if (!result.empty() && value >= 1 && value <= kMaxIndex) {
        // A failed write shows on the next tick.
        if (WinComms)
            WinComms->TransferIndex(spindle, &value, 1);
        kit::LogTransmit(this, spindle);
    }
    Timer->SetEnabled(true);
}

void TCInde::StringGridSelectCell(TObject*, int ACol, int, bool& CanSelect) {
    // Only the odd value columns can take the cursor.
    CanSelect = ACol % 2 == 1;
}

void TCInde::StringGridKeyPress(TObject*, char& Key) {
    if (Key != '\r')
        return;
    Key = 0;
    // Enter opens the keypad on the selected value.
    SetIndex();
}

void TCInde::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    // Only a left click that lands on a value column opens the keypad.
    if (col >= 0 && row >= 0 && col % 2 == 1)
        SetIndex();
}

void TCInde::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    TCanvas* canvas = StringGrid->Canvas();
    // A local TUtils stands in when the shared Utils object is not set.
    TUtils fallback;
    TUtils& utils = Utils ? *Utils : fallback;
    // Even columns are drawn bevelled in the fixed colour like headers; odd columns are filled
    // with the grid colour.
    if (ACol % 2 == 0) {
        utils.DrawBevelCell(canvas, StringGrid->FixedColor(), Rect);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(StringGrid->Color());
        canvas->FillRect(Rect);
    }
    // A clear brush keeps the text from painting over the background just drawn.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(StringGrid->Font()->Color());
    const std::string& text = StringGrid->Cells(ACol, ARow);
    const TPoint at = utils.GetTextPosition(canvas, text, kIndeCentred, Rect);
    canvas->TextOut(at.x, at.y, text);
}
