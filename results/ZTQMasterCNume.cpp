/*
 * Shows stored results as a grid of numbers in one of two modes. Mode 0 lists, in store order,
 * every result that passes the spindle, program and judge filter; mode 1 keeps the first passing
 * result of each spindle in 32 fixed rows. RefreshNumerical copies the rows from DBase->Results
 * into the rows array. It runs on show, on every stored-result notice, and after the mode button
 * or the filter dialog. The grid holds no texts and draws each cell on demand through CellText and
 * CellIsNg. Layout, column visibility, mode and filter are read at show and written at close
 * query.
 */
#include "results/ZTQMasterCNume.h"

#include "core/services/Language.h"
#include "core/shell/CollectionNotices.h"
#include "core/store/DBase.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "results/ZTQMasterCNumeF.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCNumeL.h"
#include "results/ZTQMasterCNumeRs.h"
#include "results/ZTQMasterCNumeS.h"

#include <cstring>

FormRef<TCNume> CNume;

namespace {

constexpr const char* kNumeSection = "CNume";

// Text positions in a cell (shared drawing flags).
constexpr int kCentreAcross = 4;
constexpr int kCentreDown = 8;
constexpr int kTop = 64;

// Falls back to one static TUtils when no shared Utils exists, so the drawing code needs no null
// check.
TUtils& SharedUtils() {
    static TUtils fallback;
    return Utils ? *Utils : fallback;
}

// Without a Language service the given default text is returned.
std::string LanguageText(const char* key, const char* def) {
    return Language ? Language->GetText(kNumeSection, key, def) : std::string(def);
}

} // namespace

TCNume::TCNume(TComponent* Owner) : TForm(Owner) {
    BuildCNume(this);
    if (Language)
        Language->TranslateForm(this);
    modeText[0] = LanguageText("BitBtn1_1", "New");
    modeText[1] = LanguageText("BitBtn1_2", "History");
    // The caption is taken before any mode suffix, so each RefreshNumerical appends a single
    // suffix instead of a growing chain.
    baseCaption = Caption();
    // Every result the poll stores rebuilds the rows.
    resultStored_ = CollectionNotices().OnResultStored([this] { RefreshNumerical(); });
    // A child of the main window, visible at once; shown only now so that
    // FormShow finds the translated texts.
    SetFormStyle(fsMDIChild);
    Show();
}

void TCNume::FormShow(TObject*) {
    LoadSaveSettings(0);
    // The grid starts with kRows data rows; RefreshNumerical at the end of show resizes it to the
    // actual count.
    StringGrid->SetRowCount(StringGrid->FixedRows() + kRows);
    StringGrid->SetColCount(kNumericColumns);
    StringGrid->SetRowCommaText(0, kNumericHeader);
    UpdateDisplayButton();
    // Hidden columns get width -1, and shown columns return to the widths that LoadSaveSettings
    // recorded.
    ApplyColumnVisibility(columnSet);
    RefreshNumerical();
}

void TCNume::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCNume::FormCloseQuery(TObject*, bool& CanClose) {
    // A download into the viewer this window owns keeps both open.
    if (TCNumeF* viewer = CNumeF; viewer && viewer->Owner() == this && viewer->Downloading()) {
        CanClose = false;
        return;
    }
    // Settings are saved here, not in FormClose, so a refused close writes nothing.
    LoadSaveSettings(1);
    CanClose = true;
}

void TCNume::FormKeyPress(TObject*, char& Key) {
    // Escape (27) closes the window; setting Key to 0 consumes the key.
    if (Key == 27) {
        Key = 0;
        Close();
    }
}

void TCNume::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kNumeSection, Placement::PositionAndSize);
        for (int i = 0; i < kNumericColumns; ++i) {
            const int w = StringGrid->ColWidths(i);
            // Widths come from the grid as built, or from its default width when a column reports
            // a negative width; the file holds only each column's visibility.
            columnSet.Width[i] = w >= 0 ? w : StringGrid->DefaultColWidth();
            // A missing key makes the column visible (default 1).
            columnSet.Visible[i] = ini.ReadInteger(kNumeSection, Format("ItemChecked%d", i), 1);
        }
        const int dm = ini.ReadInteger(kNumeSection, "DisplayMode", 0);
        // Any stored mode other than 0 or 1, such as 5, falls back to mode 0.
        displayMode = (dm == 0 || dm == 1) ? dm : 0;
        // The spindle and program filter words default to 1 when their keys are missing.
        for (int n = 1; n <= 32; ++n)
            filter.Spindle(n) = ini.ReadInteger(kNumeSection, Format("Scb%d", n), 1);
        for (int n = 1; n <= 31; ++n)
            filter.Program(n) = ini.ReadInteger(kNumeSection, Format("Pcb%d", n), 1);
        const int judge = ini.ReadInteger(kNumeSection, "Judge", 0);
        // A judge value outside 0..2, such as 3, is read as 0. RefreshNumerical keeps only judge-0
        // results for 1, only the others for 2, and all results for 0.
        filter.Judge() = (judge >= 0 && judge <= 2) ? judge : 0;
        return;
    }
    // Modes other than 0 and 1 do nothing.
    if (mode != 1)
        return;
    SavePlacement(this, kNumeSection, Placement::PositionAndSize);
    for (int i = 0; i < kNumericColumns; ++i)
        ini.WriteInteger(kNumeSection, Format("ItemChecked%d", i), columnSet.Visible[i]);
    ini.WriteInteger(kNumeSection, "DisplayMode", displayMode);
    for (int n = 1; n <= 32; ++n)
        ini.WriteInteger(kNumeSection, Format("Scb%d", n), filter.Spindle(n));
    for (int n = 1; n <= 31; ++n)
        ini.WriteInteger(kNumeSection, Format("Pcb%d", n), filter.Program(n));
    ini.WriteInteger(kNumeSection, "Judge", filter.Judge());
}

void TCNume::UpdateDisplayButton() {
    BitBtn1->SetCaption(modeText[displayMode == 1 ? 1 : 0]);
}

void TCNume::ApplyColumnVisibility(const NumericColumnSet& set) {
    // A width of -1 hides a column; the set keeps the stored width, so showing the column again
    // restores it.
    for (int i = 0; i < kNumericColumns; ++i)
        StringGrid->SetColWidths(i, set.Visible[i] != 0 ? set.Width[i] : -1);
}

void TCNume::RefreshNumerical() {
    // Every row is cleared before the pass, so nothing from the previous mode or filter remains.
    std::memset(rows, 0, sizeof rows);
    int count = 0;
    SetCaption(baseCaption + " - " + modeText[displayMode == 1 ? 0 : 1]);

    if (DBase) {
        for (int i = 0; i < TDBase::kResultSlots; ++i) {
            const ResultRecord& r = DBase->Results[i];
            // Results are scanned in slot order, and the first empty slot ends the scan.
            if (IsEmptyRow(r))
                break;
            const int spindle = r.Spindle;
            const int program = r.Program;
            // Numbers outside 1..32 and 1..31 have no filter word and are
            // never shown.
            if (spindle == 0 || program == 0 || !filter.SpindleShown(spindle) ||
                !filter.ProgramShown(program))
                continue;
            const int judge = TDBase::JudgeResult(&r);
            if (filter.Word[NumericFilter::kJudge] == 1 && judge != 0)
                continue;
            if (filter.Word[NumericFilter::kJudge] == 2 && judge == 0)
                continue;
            // Mode 0 appends each passing result. Mode 1 keeps only the first passing result of
            // each spindle, in row spindle-1; for example, spindle 3 goes to row 2.
            if (displayMode == 0) {
                rows[count++] = r;
            } else if (IsEmptyRow(rows[spindle - 1])) {
                rows[spindle - 1] = r;
            }
        }
    }
    // rowCount counts only mode-0 rows and stays 0 in mode 1.
    rowCount = count;
    const int fixed = StringGrid->FixedRows();
    // Mode 0 keeps at least one data row, so 0 or 1 results give fixed+1 rows and 5 results give
    // fixed+5. Mode 1 always shows 32 spindle rows.
    StringGrid->SetRowCount(displayMode == 0 ? fixed + (count > 1 ? count : 1) : fixed + 32);
    StringGrid->Invalidate();
}

// Grid row FixedRows() maps to rows[0]; rows outside 0..kRows-1 give null.
const ResultRecord* TCNume::RowRecord(int gridRow) const {
    const int r = gridRow - StringGrid->FixedRows();
    if (r < 0 || r >= kRows)
        return nullptr;
    return &rows[r];
}

bool TCNume::HighlightNgCell(const ResultRecord& record, int column) const {
    if (column < 0 || column >= kNumericColumns)
        return false;
    // A cell is marked when the record's NG bits overlap its column's mask; a column outside the
    // grid is not marked.
    return (TDBase::ResultNgMask(record) & masks.Mask[static_cast<size_t>(column)]) != 0;
}

std::string TCNume::CellText(int col, int row) const {
    if (col < 0 || col >= kNumericColumns)
        return {};
    if (row < StringGrid->FixedRows())
        return StringGrid->Cells(col, row);
    const ResultRecord* rec = RowRecord(row);
    if (!rec)
        return {};
    const int r = row - StringGrid->FixedRows();
    // In mode 1 the spindle column numbers every row, even an empty slot; for example, grid row
    // fixed+4 reads "05".
    if (displayMode == 1 && col == kColumnSpindle)
        return Format("%02d", r + 1);
    if (IsEmptyRow(*rec) || !DBase)
        return {};
    std::string text;
    // The column's low and high limits from masks are passed to the store's formatter.
    DBase->FormatResult(rec, text, masks.Low(col), masks.High(col));
    return text;
}

bool TCNume::CellIsNg(int col, int row) const {
    if (row < StringGrid->FixedRows())
        return false;
    const ResultRecord* rec = RowRecord(row);
    return rec && !IsEmptyRow(*rec) && HighlightNgCell(*rec, col);
}

void TCNume::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    // paintTarget_ is set only during PaintCellTo, which lets the same drawing code paint onto
    // another canvas.
    TCanvas* canvas = paintTarget_ ? paintTarget_ : StringGrid->Canvas();
    canvas->Brush()->SetColor((State & gdFixed) ? StringGrid->FixedColor() : StringGrid->Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Font()->Assign(*StringGrid->Font());
    // The cell is filled before the empty-text test, so empty cells still erase what was drawn
    // there before.
    canvas->FillRect(Rect);

    const std::string text = CellText(ACol, ARow);
    int flags = kCentreAcross | kCentreDown;
    // Header rows are centred across and placed at the top, and they are never marked red; data
    // cells are centred both ways.
    if (ARow < StringGrid->FixedRows()) {
        flags = kCentreAcross | kTop;
    } else if (CellIsNg(ACol, ARow)) {
        canvas->Font()->SetColor(clRed);
        canvas->Font()->SetStyle(fsBold);
    }
    if (text.empty())
        return;
    const TPoint p = SharedUtils().GetTextPosition(canvas, text, flags, Rect);
    canvas->TextRect(Rect, p.x, p.y, text);
}

void TCNume::PaintCellTo(TCanvas* canvas, int col, int row, const TRect& rect) {
    // The target is cleared right after painting, so later grid paints use the grid's own canvas
    // again.
    paintTarget_ = canvas;
    StringGrid->PaintCell(canvas, col, row, rect);
    paintTarget_ = nullptr;
}

void TCNume::StringGridClick(TObject*) {
    // Only a click in the judge code column opens the detail dialog, and only for a row with a
    // non-empty record.
    if (StringGrid->Col() != kColumnJudgeCode)
        return;
    const ResultRecord* rec = RowRecord(StringGrid->Row());
    if (!rec || IsEmptyRow(*rec))
        return;
    auto* view = new TCNumeJ(this, *rec);
    CNumeJ = view;
    view->ShowModal();
}

void TCNume::ReceiveStoredResults() {
    // No new receive starts while a viewer is downloading.
    if (TCNumeF* viewer = CNumeF; viewer && viewer->Downloading())
        return;
    BitBtn2->SetEnabled(true);
    // These receive the dialog's choice and are read only after OK.
    std::int32_t spindle = 0;
    std::int32_t count = 0;
    auto* dlg = new TCNumeRs(this, &spindle, &count);
    CNumeRs = dlg;
    if (dlg->ShowModal() != mrOk)
        return;
    // The old viewer's deferred free completes before the new one is kept.
    if (TCNumeF* old = CNumeF) {
        old->Close();
        Application->ProcessMessages();
        if (Application->EndRequested())
            return; // the program ends: no new viewer
    }
    // Spindle 0 (nothing chosen) opens the viewer on files.
    const int chosen = spindle >= 1 && spindle <= 32 ? spindle : 0;
    auto* viewer = new TCNumeF(this, chosen, count);
    // The receive button is disabled while the viewer downloads and enabled again when the viewer
    // reports that the download has ended.
    viewer->OnDownloading = [this](bool running) { BitBtn2->SetEnabled(!running); };
    CNumeF = viewer;
    viewer->Show();
}

void TCNume::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        // Tag 0 switches between modes 0 and 1; the button caption and the rows follow the new
        // mode.
        displayMode = displayMode == 0 ? 1 : 0;
        UpdateDisplayButton();
        RefreshNumerical();
        break;
    case 1:
        ReceiveStoredResults();
        break;
    case 2: {
        auto* dlg = new TCNumeS(this, &columnSet);
        CNumeS = dlg;
        // The column dialog works on columnSet, and the grid is reapplied only on OK.
        if (dlg->ShowModal() == mrOk)
            ApplyColumnVisibility(columnSet);
        break;
    }
    case 3: {
        auto* dlg = new TCNumeL(this, &filter);
        CNumeL = dlg;
        // The filter dialog works on filter, and the rows are rebuilt only on OK.
        if (dlg->ShowModal() == mrOk)
            RefreshNumerical();
        break;
    }
    case 4:
        Close();
        break;
    default:
        break;
    }
}
