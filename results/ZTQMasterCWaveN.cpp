/*
 * Lists the results of the wave window's 30 slots as an MDI child grid, with one row per slot and
 * one column per numeric result column. ShowWaveResults copies each occupied slot's result into
 * rows and formats its cells; the draw handler reads those records back through RowRecord to paint
 * NG values red and bold. Column widths and visibility live in columnSet: they are loaded from the
 * forms ini on show, saved on close query, and edited in the TCNumeS dialog. A JudgeCode click, or
 * the pop-up item with tag 1, opens TCNumeJ for that row's record.
 */
#include "results/ZTQMasterCWaveN.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCNumeS.h"

#include <cstring>

FormRef<TCWaveN> CWaveN;

namespace {

constexpr const char* kWaveNSection = "CWaveN";
// Text positions in a cell (shared drawing flags): centred across and down.
constexpr int kCentred = 4 + 8;

TUtils& WaveNSharedUtils() {
    static TUtils fallback;
    // When the global Utils is not set, a local static instance is used so that text placement
    // still works.
    return Utils ? *Utils : fallback;
}

bool IsEmpty(const ResultRecord& r) {
    // A record with neither spindle nor program counts as empty; it gets no NG colouring and opens
    // no judge view.
    return r.Spindle == 0 && r.Program == 0;
}

} // namespace

TCWaveN::TCWaveN(TComponent* Owner) : TForm(Owner) {
    BuildCWaveN(this);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
}

void TCWaveN::FormShow(TObject*) {
    // Widths are read from the grid here, before ApplyColumnVisibility sets hidden columns to -1,
    // so columnSet keeps usable widths.
    LoadSaveSettings(0);
    // With one fixed row, this gives data rows 1..30 under the header.
    StringGrid->SetRowCount(StringGrid->FixedRows() + kRows);
    StringGrid->SetRowCommaText(0, kNumericHeader);
    ApplyColumnVisibility();
}

void TCWaveN::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCWaveN::FormCloseQuery(TObject*, bool& CanClose) {
    // Settings are saved on every close query, and closing is never refused.
    LoadSaveSettings(1);
    CanClose = true;
}

void TCWaveN::FormKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        Key = 0;
        Close();
    }
}

void TCWaveN::LoadSaveSettings(int save) {
    TIniFile ini(FormsFile());
    if (save == 0) {
        RestorePlacement(this, kWaveNSection, Placement::PositionAndSize);
        for (int i = 0; i < kNumericColumns; ++i) {
            const int w = StringGrid->ColWidths(i);
            // A hidden column's negative width falls back to the default width. A missing ini key
            // reads as 1, so the column is shown.
            columnSet.Width[i] = w >= 0 ? w : StringGrid->DefaultColWidth();
            columnSet.Visible[i] = ini.ReadInteger(kWaveNSection, Format("ItemChecked%d", i), 1);
        }
        return;
    }
    SavePlacement(this, kWaveNSection, Placement::PositionAndSize);
    for (int i = 0; i < kNumericColumns; ++i)
        ini.WriteInteger(kWaveNSection, Format("ItemChecked%d", i), columnSet.Visible[i]);
}

void TCWaveN::ApplyColumnVisibility() {
    for (int i = 0; i < kNumericColumns; ++i)
        StringGrid->SetColWidths(i, columnSet.Visible[i] != 0 ? columnSet.Width[i] : -1);
}

void TCWaveN::ShowWaveResults(const WaveRecord* slots) {
    if (!slots)
        return;
    // Zeroing first leaves slots without a wave as all-zero records, which IsEmpty then reports as
    // empty.
    std::memset(rows, 0, sizeof rows);
    const int fixed = StringGrid->FixedRows();
    for (int i = 0; i < kRows; ++i) {
        // A slot counts as present when its result spindle is non-zero. Its cells are formatted by
        // DBase with the column's low and high mask; absent slots, or a missing DBase, give empty
        // text.
        const bool present = slots[i].Result.Spindle != 0;
        if (present)
            rows[i] = slots[i].Result;
        for (int k = 0; k < kNumericColumns; ++k) {
            std::string text;
            if (present && DBase)
                DBase->FormatResult(&rows[i], text, masks.Low(k), masks.High(k));
            StringGrid->SetCells(k, fixed + i, text);
        }
    }
    StringGrid->Invalidate();
}

void TCWaveN::ClearWaveResults() {
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r)
        for (int k = 0; k < StringGrid->ColCount(); ++k)
            StringGrid->SetCells(k, r, "");
    StringGrid->Invalidate();
}

const ResultRecord* TCWaveN::RowRecord(int gridRow) const {
    const int r = gridRow - StringGrid->FixedRows();
    // With one fixed row, grid row 1 gives rows[0] and row 30 gives rows[29]; the header row and
    // row 31 give null.
    return r >= 0 && r < kRows ? &rows[r] : nullptr;
}

void TCWaveN::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor((State & gdFixed) ? StringGrid->FixedColor() : StringGrid->Color());
    canvas->FillRect(Rect);
    canvas->Font()->Assign(*StringGrid->Font());
    const ResultRecord* rec = RowRecord(ARow);
    // The record's NG bits are ANDed with the column's mask, and any common bit makes the cell red
    // and bold. Header rows have no record, so they stay plain.
    if (rec && !IsEmpty(*rec) && ACol >= 0 && ACol < kNumericColumns &&
        (TDBase::ResultNgMask(*rec) & masks.Mask[static_cast<size_t>(ACol)]) != 0) {
        canvas->Font()->SetColor(clRed);
        canvas->Font()->SetStyle(fsBold);
    }
    const std::string text = StringGrid->Cells(ACol, ARow);
    // An empty cell keeps just its filled background.
    if (text.empty())
        return;
    const TPoint p = WaveNSharedUtils().GetTextPosition(canvas, text, kCentred, Rect);
    canvas->TextRect(Rect, p.x, p.y, text);
}

void TCWaveN::OpenJudgeView(int gridRow) {
    const ResultRecord* rec = RowRecord(gridRow);
    if (!rec || IsEmpty(*rec))
        return;
    auto* view = new TCNumeJ(this, *rec);
    CNumeJ = view;
    view->ShowModal();
}

void TCWaveN::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    // Header rows and points outside any cell (col -1) are ignored.
    if (row < StringGrid->FixedRows() || row >= StringGrid->RowCount() || col < 0)
        return;
    if (Button == mbLeft) {
        if (col == kColumnJudgeCode)
            OpenJudgeView(row);
    } else if (Button == mbRight) {
        // Selecting the clicked cell first makes MenuItemClick, which reads Row(), act on the row
        // under the mouse.
        StringGrid->SetCol(col);
        StringGrid->SetRow(row);
        const TPoint at = StringGrid->ClientToScreen(TPoint{X, Y});
        PopupMenu1->Popup(at.x, at.y);
    }
}

void TCWaveN::MenuItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TComponent*>(Sender);
    if (item && item->Tag == 1)
        OpenJudgeView(StringGrid->Row());
}

void TCWaveN::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 1 edits columnSet in TCNumeS and reapplies visibility only on OK; tag 2 closes the
    // window.
    if (button->Tag == 1) {
        auto* dlg = new TCNumeS(this, &columnSet);
        CNumeS = dlg;
        if (dlg->ShowModal() == mrOk)
            ApplyColumnVisibility();
    } else if (button->Tag == 2) {
        Close();
    }
}
