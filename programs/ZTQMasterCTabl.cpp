/*
 * Shows the four value tables of one spindle in four string grids and moves them between the
 * grids, record files, the controller and the printer. TransferGrid is the hub: direction 0 fills
 * the grids from a flat float buffer, and any other direction reads them back into one; every
 * open, save, transmit, receive and check path goes through it. The Sp combo box chooses the
 * target spindle. Its index 0 ("Select") opens a multi-choice dialog that fills SelectFlags, and
 * Transmit then sends to each chosen spindle. Each grid shows its entries as number/value column
 * pairs, mapped by ValueCol and EntryAt.
 */
#include "programs/ZTQMasterCTabl.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>

FormRef<TCTabl> CTabl;

namespace {

constexpr const char* kTablSection = "CTabl";
// Entries per table. Every buffer here holds kTables * kEntries floats, table after table, so
// entry i of table t sits at t * kEntries + i.
constexpr int kEntries = kValueTableEntries;
constexpr int kTables = 4;
constexpr int kNumberWidth = 29;
constexpr int kTablValueWidth = 55;

// Keypad ranges by the grid's Tag.
const ValueRange& TablRangeOf(int table) {
    // The index must lie in 0..kTables-1 because nothing here bounds it. EditCell checks the grid
    // Tag before calling.
    static const ValueRange ranges[kTables] = {
        kit::TwoDecimalRange(-999.99, 999.99, "Stroke", "mm"),
        kit::TwoDecimalRange(-500.00, 500.00, "Speed", "mm/s"),
        kit::TwoDecimalRange(-999.99, 999.99, "Load", "kN"),
        kit::TwoDecimalRange(-999.99, 999.99, "Home", "mm"),
    };
    return ranges[table];
}

// The display format of table t (position and home in the stroke format).
std::string TablFormatOf(int table) {
    // With no database open, every table falls back to two decimals.
    if (!DBase)
        return "%1.2f";
    // Tables 0 and 3 both take the default branch, so position and home share the stroke format.
    switch (table) {
    case 1:
        return DBase->SpeedFormat;
    case 2:
        return DBase->LoadFormat;
    default:
        return DBase->StrokeFormat;
    }
}

// Eight entries per column pair, value on the odd column: entry 19 gives (19 / 8) * 2 + 1 = column
// 5, shown on row 19 % 8 = 3.
int ValueCol(int entry) {
    return (entry / 8) * 2 + 1;
}

// This is the inverse of ValueCol and works from either column of a pair: column 4 or 5 with row 3
// gives 2 * 8 + 3 = entry 19.
int EntryAt(int col, int row) {
    return (col / 2) * 8 + row % 8;
}

} // namespace

TCTabl::TCTabl(TComponent* Owner) : TTableFileWindow(Owner) {
    BuildCTabl(this);
    Sp->Items()->Add("Select");
    kit::AddNumberItems(Sp, false);
    // Each number column, one left of its value column, is labelled "01", "02" and so on in every
    // grid.
    for (int t = 0; t < kTables; ++t) {
        TStringGrid* g = Grid(t);
        for (int i = 0; i < kEntries; ++i)
            g->SetCells(ValueCol(i) - 1, i % 8, Format("%2.2d", i + 1));
    }
    kit::PrepareFileDialogs(OpenDialog1, SaveDialog1, kit::RecordFolder("ProgramTable"), "dpt",
                            Format("Program tables (*.%s)|*.%s", "dpt", "dpt"));
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

// The caller's array must hold a whole ValueTables, since sizeof copy bytes are read from it. It
// is copied because TransferGrid takes a writable buffer. With null tables the grids keep only
// their number labels.
TCTabl* TCTabl::CreateBackupView(const float* tables, TComponent* Owner) {
    auto* w = new TCTabl(Owner);
    w->Tag = kit::kBackupViewTag;
    w->SetCaption(w->Caption() + kit::kBackupViewSuffix);
    if (tables) {
        ValueTables copy;
        std::memcpy(copy, tables, sizeof copy);
        w->TransferGrid(copy, 0);
    }
    return w;
}

// Out-of-range tables give nullptr; the loops in this file stay within 0..kTables-1.
TStringGrid* TCTabl::Grid(int table) const {
    TStringGrid* const grids[kTables] = {StringGrid1, StringGrid2, StringGrid3, StringGrid4};
    return table >= 0 && table < kTables ? grids[table] : nullptr;
}

void TCTabl::FormShow(TObject*) {
    RestorePlacement(this, kTablSection);
    // A stored index outside 1..32 falls back to spindle 1, so "Select" is never restored,
    // matching SaveSettings.
    int index = GetPrivateProfileInt(kTablSection, "SpindleIndex", 1, FormsFile());
    if (index < 1 || index > 32)
        index = 1;
    Sp->SetItemIndex(index);
    for (int t = 0; t < kTables; ++t)
        Grid(t)->SetCol(1);
    // BitBtn3 is shown only to user level 1, and never without a database.
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
    // This sets the button states. A restored index of 1..32 returns before the selection dialog
    // would open.
    ComboBoxChange(Sp);
}

// CanClose is left untouched, so closing always proceeds after the settings are stored.
void TCTabl::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCTabl::SaveSettings() {
    SavePlacement(this, kTablSection);
    const int index = Sp->ItemIndex();
    // "Select" is never kept.
    if (index > 0)
        WritePrivateProfileString(kTablSection, "SpindleIndex", IntToStr(index), FormsFile());
}

void TCTabl::ComboBoxChange(TObject*) {
    const int index = Sp->ItemIndex();
    // Both buttons are off while "Select" is chosen; for other indexes the handler stops here.
    BitBtn4->SetEnabled(index != 0);
    // Comparing needs one spindle.
    BitBtn6->SetEnabled(index != 0);
    if (index != 0)
        return;
    // The dialog frees itself when it closes.
    TASele* dlg = TASele::CreateMultiChoice(this, SelectFlags, 1, 32, true);
    ASele = dlg;
    dlg->ShowModal();
}

void TCTabl::StringGridSelectCell(TObject*, int ACol, int, bool& CanSelect) {
    // Only odd (value) columns take the cursor.
    CanSelect = ACol % 2 == 1;
}

void TCTabl::StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (!grid)
        return;
    TCanvas* canvas = grid->Canvas();
    // Even columns are the number columns. They are painted in the fixed colour with a raised
    // edge, so they look like headers although the grid treats them as normal cells.
    const bool number = ACol % 2 == 0;
    canvas->Brush()->SetColor(number ? grid->FixedColor() : grid->Color());
    canvas->FillRect(Rect);
    if (number)
        DrawEdge(canvas, Rect, BDR_RAISEDINNER, BF_RECT);
    canvas->Font()->SetColor(grid->Font()->Color());
    const std::string& text = grid->Cells(ACol, ARow);
    TUtils fallback;
    // A local TUtils stands in when the global Utils is null, so drawing still places the text.
    TUtils& utils = Utils ? *Utils : fallback;
    const TPoint at = utils.GetTextPosition(canvas, text, 4 | 8, Rect);
    canvas->TextRect(Rect, at.x, at.y, text);
}

void TCTabl::StringGridKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Enter is swallowed so the grid does not act on it as well as opening the keypad.
    Key = 0;
    if (auto* grid = dynamic_cast<TStringGrid*>(Sender))
        EditCell(grid);
}

void TCTabl::StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (!grid || Button != mbLeft)
        return;
    int col = -1, row = -1;
    grid->MouseToCell(X, Y, col, row);
    // MouseToCell leaves -1 outside the cells; those clicks and clicks on number columns open
    // nothing.
    if (col >= 0 && row >= 0 && col % 2 == 1)
        EditCell(grid);
}

void TCTabl::EditCell(TStringGrid* grid) {
    const int t = grid->Tag;
    // The grid Tag must equal its table index, because it picks the keypad range.
    if (t < 0 || t >= kTables || grid->Col() % 2 != 1)
        return;
    // Going through the entry rebuilds the value cell the cursor is on.
    const int entry = EntryAt(grid->Col(), grid->Row());
    const int col = ValueCol(entry), row = entry % 8;
    const std::string result = RunKeypad(this, &TablRangeOf(t), grid->Cells(col, row));
    // An empty keypad result leaves the cell as it was.
    if (!result.empty())
        grid->SetCells(col, row, result);
}

bool TCTabl::TransferGrid(float* tables, int direction) {
    TGroupBox* const groups[kTables] = {GroupBox1, GroupBox2, GroupBox3, GroupBox4};
    for (int t = 0; t < kTables; ++t) {
        TStringGrid* g = Grid(t);
        const std::string format = TablFormatOf(t);
        for (int i = 0; i < kEntries; ++i) {
            float& v = tables[t * kEntries + i];
            // Direction 0 only writes cells and always returns true.
            if (direction == 0) {
                g->SetCells(ValueCol(i), i % 8, kit::FormatValue(format, v));
                continue;
            }
            const auto shown = kit::CellNumber(g->Cells(ValueCol(i), i % 8),
                                               groups[t]->Caption() + Format(" %2.2d", i + 1));
            // Parsing stops at the first bad cell. Entries before it are already overwritten, so
            // each caller drops the buffer on false.
            if (!shown)
                return false;
            v = static_cast<float>(*shown);
        }
    }
    return true;
}

bool TCTabl::ReceiveTable(int spindle) {
    if (spindle < 1 || spindle > 32)
        return false;
    // A successful call leaves a real spindle chosen, so the two spindle-only buttons are switched
    // on directly.
    Sp->SetItemIndex(spindle);
    BitBtn4->SetEnabled(true);
    BitBtn6->SetEnabled(true);
    ValueTables buffer = {};
    // A missing WinComms counts as a failed read. Direction 0 reads from the controller into the
    // zeroed buffer.
    const bool ok = WinComms && WinComms->TransferValueTables(spindle, buffer, 0);
    if (ok)
        TransferGrid(buffer, 0);
    else
        kit::ShowWarning(kit::kCommError);
    return ok;
}

void TCTabl::OpenTable() {
    OpenDialog1->FileName.clear();
    if (!OpenDialog1->Execute())
        return;
    ValueTables buffer;
    // The file must supply a whole ValueTables; on failure the grids keep their values.
    if (!kit::ReadRecordFile(OpenDialog1->FileName, buffer, sizeof buffer)) {
        kit::ShowFileWarning(OpenDialog1->FileName);
        return;
    }
    // The result is not checked because direction 0 cannot fail.
    TransferGrid(buffer, 0);
}

void TCTabl::SaveTable() {
    ValueTables buffer = {};
    // The grids are parsed before the dialog, so a bad cell stops the save before a file is
    // chosen.
    if (!TransferGrid(buffer, 1))
        return;
    SaveDialog1->FileName.clear();
    if (!SaveDialog1->Execute())
        return;
    if (!WriteFileAtomic(SaveDialog1->FileName, buffer, sizeof buffer))
        kit::ShowFileWarning(SaveDialog1->FileName);
}

void TCTabl::Transmit() {
    // With "Select" chosen, nothing is sent while WarnIfTransferRunning reports a transfer in
    // progress.
    if (Sp->ItemIndex() == 0 && kit::WarnIfTransferRunning())
        return;
    ValueTables buffer = {};
    if (!TransferGrid(buffer, 1) || !kit::AskTransmit())
        return;
    const int spindle = Sp->ItemIndex();
    // "Select" sends to every spindle flagged in SelectFlags.
    if (spindle == 0) {
        TransmitToChosen(buffer);
        return;
    }
    // A negative index means nothing is chosen in the combo box.
    if (spindle < 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    const bool ok = WinComms && WinComms->TransferValueTables(spindle, buffer, 1);
    kit::ShowOutcome(ok);
    // The transmit is logged whatever the outcome.
    kit::LogTransmit(this, spindle);
}

// Every chosen spindle gets the values of the grids: the accessor scales its
// buffer in place, so each write works on a fresh copy.
void TCTabl::TransmitToChosen(const ValueTables& tables) {
    // The lambda returns each spindle's result to SendToChosenSpindles.
    kit::SendToChosenSpindles(this, SelectFlags, [&](int spindle) {
        ValueTables copy;
        std::memcpy(copy, tables, sizeof copy);
        const bool ok = WinComms && WinComms->TransferValueTables(spindle, copy, 1);
        kit::LogTransmit(this, spindle);
        return ok;
    });
}

void TCTabl::Receive() {
    const int spindle = Sp->ItemIndex();
    // Receiving needs one real spindle; "Select" or no choice does nothing.
    if (spindle < 1 || spindle > 32)
        return;
    ValueTables buffer = {};
    const bool ok = WinComms && WinComms->TransferValueTables(spindle, buffer, 0);
    if (ok)
        TransferGrid(buffer, 0);
    kit::ShowOutcome(ok);
}

void TCTabl::PrintTable() {
    TPrint print;
    if (!print.BeginPrint(Caption(), 0))
        return;
    kit::PrintHeading(print, Caption());
    // Each table takes three print columns: number at 3t and value at 3t + 1, with 3t + 2 left
    // blank. Table 3 ends at column 10, so 11 columns suffice.
    print.SetColumnCount(11);
    print.PrintColumnText(0, Label1->Caption(), 0);
    print.PrintColumnText(1, Sp->Text(), 0);
    kit::EndPrintRow(print);
    TGroupBox* const groups[kTables] = {GroupBox1, GroupBox2, GroupBox3, GroupBox4};
    for (int t = 0; t < kTables; ++t) {
        print.PrintColumnText(3 * t, "Number", 0);
        print.PrintColumnText(3 * t + 1, groups[t]->Caption(), 0);
    }
    kit::EndPrintRow(print);
    for (int i = 0; i < kEntries; ++i) {
        for (int t = 0; t < kTables; ++t) {
            print.PrintColumnText(3 * t, Format("%2.2d", i + 1), 0);
            // The value is printed as the cell shows it, in its display format.
            print.PrintColumnText(3 * t + 1, Grid(t)->Cells(ValueCol(i), i % 8), 0);
        }
        kit::EndPrintRow(print);
    }
    print.EndPrint();
}

void TCTabl::CheckTable() {
    const int spindle = Sp->ItemIndex();
    if (spindle < 1 || spindle > 32)
        return;
    ValueTables shown = {};
    // The grids are parsed first, so a bad cell stops the check before the controller is read.
    if (!TransferGrid(shown, 1))
        return;
    ValueTables controller = {};
    if (!WinComms || !WinComms->TransferValueTables(spindle, controller, 0)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    VerifyAgainstController(this, "TableCheck.gls", shown, controller, sizeof shown / 2,
                            &CompareList);
}
