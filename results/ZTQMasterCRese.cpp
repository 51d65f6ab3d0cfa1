/*
 * Shows a 32-row grid, one row per spindle, with four setting columns: receive numerical results
 * (Yes/No), their judgement filter, wave receive (No, 2 or 4) and the judgement filter for waves.
 * On show, the store's Receive table is copied into Table and then into the grid. Left clicks step
 * a cell's value. OK writes the grid back through StoreTable, while Cancel only closes. The
 * window's place is restored on show and saved on close.
 */
#include "results/ZTQMasterCRese.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Graphics.h"
#include "results/SettingGrid.h"

FormRef<TCRese> CRese;

namespace {

constexpr const char* kReseSection = "CRese";
// Grid column numbers of the four settings; column 0 holds the spindle number.
constexpr int kNumReceive = 1, kNumFilter = 2, kWaveReceive = 3, kWaveFilter = 4;

// Texts by stored value: 0, 1 and 2 index these arrays, and CellText shows 3 as an empty cell.
const char* const kJudge[3] = {"ALL", "OK", "NG"};
const char* const kWave[3] = {"No", "2", "4"};

// Any column other than the first three maps to WaveFilter, so callers pass only 1 to 4.
int32_t* EntryField(CollectionEntry& e, int col) {
    switch (col) {
    case kNumReceive:
        return &e.NumReceive;
    case kNumFilter:
        return &e.NumFilter;
    case kWaveReceive:
        return &e.WaveReceive;
    default:
        return &e.WaveFilter;
    }
}

} // namespace

TCRese::TCRese(TComponent* Owner) : TForm(Owner) {
    BuildCRese(this);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCRese::FormShow(TObject*) {
    RestorePlacement(this, kReseSection);
    if (DBase)
        Table = DBase->Receive;
    FillSpindleRows(StringGrid1);
    // Row s holds spindle s, whose entry is s - 1.
    for (int s = 1; s <= 32; ++s)
        for (int col = kNumReceive; col <= kWaveFilter; ++col)
            StringGrid1->SetCells(col, s, std::to_string(*EntryField(Table.Entry[s - 1], col)));
}

void TCRese::FormClose(TObject*, TCloseAction& Action) {
    SaveSettings();
    Action = caFree;
}

void TCRese::SaveSettings() {
    SavePlacement(this, kReseSection);
}

std::string TCRese::CellText(int col, int row) const {
    if (row < StringGrid1->FixedRows() || col < StringGrid1->FixedCols())
        return StringGrid1->Cells(col, row);
    // The cells keep their numbers, which StoreTable reads back; only the drawn text is turned
    // into words here.
    const int v = CellValue(StringGrid1, col, row);
    switch (col) {
    case kNumReceive:
        // Only the low bit decides: 1 and 3 show Yes, while 0 and 2 show No.
        return (v & 1) ? "Yes" : "No";
    case kWaveReceive:
        // Masking with 3 keeps the index inside the three-entry arrays; a value of 3 draws
        // nothing.
        return (v & 3) == 3 ? "" : kWave[v & 3];
    default:
        return (v & 3) == 3 ? "" : kJudge[v & 3];
    }
}

void TCRese::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DrawCentredCell(StringGrid1, ACol, ARow, Rect, CellText(ACol, ARow));
}

void TCRese::StringGrid2DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DrawCentredCell(StringGrid2, ACol, ARow, Rect, StringGrid2->Cells(ACol, ARow));
    // The group cells look like the header cells under them.
    DrawEdge(StringGrid2->Canvas(), Rect, BDR_RAISEDINNER, BF_RECT);
}

void TCRese::StringGrid1MouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    const int col = StringGrid1->Col();
    const int row = StringGrid1->Row();
    // Only a left click on a data cell changes a value; fixed rows and columns are ignored.
    if (Button != mbLeft || col < StringGrid1->FixedCols() || row < StringGrid1->FixedRows())
        return;
    const int v = CellValue(StringGrid1, col, row);
    int next = 0;
    // The receive column toggles between 0 and 1. The other columns cycle, and any value outside
    // 0..2, such as -1, starts again at 0.
    if (col == kNumReceive)
        next = v == 0 ? 1 : 0;
    else
        next = v >= 0 && v < 2 ? v + 1 : 0; // 0, 1, 2, 0
    StringGrid1->SetCells(col, row, std::to_string(next));
    // Invalidate repaints the grid so the drawn text follows the new value.
    StringGrid1->Invalidate();
}

void TCRese::StoreTable() {
    for (int s = 1; s <= 32; ++s) {
        CollectionEntry& e = Table.Entry[s - 1];
        for (int col = kNumReceive; col <= kWaveFilter; ++col)
            *EntryField(e, col) = CellValue(StringGrid1, col, s);
        // AnyCollection is nonzero when numerical or wave receive is on: NumReceive 1 with
        // WaveReceive 2 gives 3.
        e.AnyCollection = e.NumReceive + e.WaveReceive;
    }
    // Without a store, the edited table stays only in this window's copy.
    if (!DBase)
        return;
    DBase->Receive = Table;
    // A failed write is the store's to report; its table is already updated.
    DBase->LoadSaveReceiveSetting(&DBase->Receive, 1);
}

void TCRese::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    // Only tag 0, the OK button, stores. Any other sender just closes, and the close frees the
    // form.
    if (button && button->Tag == 0)
        StoreTable();
    Close();
}
