/*
 * Window for the controller's per-spindle collection forgetting switches. Rows are spindles;
 * column 1 holds the numerical switch and column 2 the wave switch, as "0"/"1" texts. Clicks
 * toggle a cell and Receive fills the grid from the controller. Transmit packs each row into one
 * word, after a confirmation. Drawing turns the stored value into "Yes" or "No", or into "--" for
 * a spindle the store marks as not collected.
 */
#include "results/ZTQMasterCCofo.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "results/SettingGrid.h"

#include <cstdint>

FormRef<TCCofo> CCofo;

namespace {

constexpr const char* kCofoSection = "CCofo";
constexpr int kAskTransmit = 2, kCommError = 6, kDone = 8;

// Grid rows double as spindle numbers. The result is false with no store open, or for a row
// outside 1..32.
bool Collected(int spindle) {
    return DBase && spindle >= 1 && spindle <= 32 &&
           DBase->Receive.Entry[spindle - 1].AnyCollection != 0;
}

} // namespace

TCCofo::TCCofo(TComponent* Owner) : TForm(Owner) {
    BuildCCofo(this);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCCofo::FormShow(TObject*) {
    RestorePlacement(this, kCofoSection);
    FillSpindleRows(StringGrid1);
}

void TCCofo::FormClose(TObject*, TCloseAction& Action) {
    SaveSettings();
    Action = caFree;
}

void TCCofo::SaveSettings() {
    SavePlacement(this, kCofoSection);
}

std::string TCCofo::CellText(int col, int row) const {
    if (row < StringGrid1->FixedRows() || col < StringGrid1->FixedCols())
        return StringGrid1->Cells(col, row);
    if (!Collected(row))
        return "--";
    // Only the low bit decides the word shown, matching the bit that Transmit takes from this
    // cell.
    return (CellValue(StringGrid1, col, row) & 1) ? "Yes" : "No";
}

void TCCofo::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DrawCentredCell(StringGrid1, ACol, ARow, Rect, CellText(ACol, ARow));
}

// A spindle shown as "--" toggles too; it is simply not transmitted.
void TCCofo::StringGrid1Click(TObject*) {
    const int col = StringGrid1->Col();
    const int row = StringGrid1->Row();
    // Clicks on the spindle labels or the header row change nothing.
    if (col < StringGrid1->FixedCols() || row < StringGrid1->FixedRows())
        return;
    StringGrid1->SetCells(col, row, CellValue(StringGrid1, col, row) == 0 ? "1" : "0");
    StringGrid1->Invalidate();
}

void TCCofo::Transmit() {
    if (!Msge || Msge->AskMessage(kAskTransmit) != IDYES)
        return;
    int32_t words[32] = {};
    // Column 1 becomes bit 0 and column 2 bit 1. A spindle with both switches on sends 3; one with
    // only wave on sends 2.
    for (int s = 1; s <= 32; ++s)
        words[s - 1] = CellValue(StringGrid1, 1, s) + 2 * CellValue(StringGrid1, 2, s);
    // The accessor writes only the spindles the collection reads and records
    // each attempt in the operation history.
    const bool ok = WinComms && WinComms->TransferCollectionForgetting(words, 1, this);
    // Msge cannot be null here, because the confirmation above already returned without it.
    Msge->ShowMessageBox(ok ? kDone : kCommError, ok ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TCCofo::Receive() {
    int32_t words[32] = {};
    // Direction 0 reads the words into the array, where Transmit passes 1 to send them. The grid
    // is touched only when the read succeeded.
    const bool ok = WinComms && WinComms->TransferCollectionForgetting(words, 0, this);
    if (ok) {
        for (int s = 1; s <= 32; ++s) {
            // The inverse of Transmit's packing: bit 0 goes to column 1, bit 1 to column 2.
            StringGrid1->SetCells(1, s, (words[s - 1] & 1) ? "1" : "0");
            StringGrid1->SetCells(2, s, (words[s - 1] & 2) ? "1" : "0");
        }
        StringGrid1->Invalidate();
    }
    if (Msge)
        Msge->ShowMessageBox(ok ? kDone : kCommError, ok ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TCCofo::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        Transmit();
        break;
    case 1:
        Receive();
        break;
    // Any tag other than 0 or 1, such as the Close button's 2, closes the window.
    default:
        Close();
        break;
    }
}
