/*
 * A child window that edits one judge table in a string grid. Rows from kFirstItemRow hold the 16
 * kItems. Columns 1..5 hold use, the lower limit and its NG bit, and the upper limit and its NG
 * bit. Every file, controller and check path goes through TransferGrid: OpenTable and Receive show
 * a block, SaveTable and Transmit collect one after NgBitsValid, and CheckTable collects one
 * without that check. CellText turns stored numbers into drawn text, and EditCell edits with a
 * toggle, the TCJudgB dialog or the keypad. A backup view holds 32 blocks in backup_ and shows the
 * one matching the table combo.
 */
#include "programs/ZTQMasterCJudg.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCJudgB.h"

#include <cstring>

FormRef<TCJudg> CJudg;

namespace {

constexpr const char* kJudgSection = "CJudg";
// Rows 0 and 1 are the two heading lines set in CreateForTable, so item i sits on row i + 2.
constexpr int kFirstItemRow = 2;
// Column 0 holds the item name.
constexpr int kUseCol = 1, kLowerCol = 2, kLowerBitCol = 3, kUpperCol = 4, kUpperBitCol = 5;

// The unit picks both the keypad range (RangeOf) and the display format (FormatOf).
enum class Unit { None, Load, Stroke, LoadRate, Speed };

struct ItemInfo {
    const char* name;
    Unit unit;
};

// Entry i names block->Item[i] and grid row i + 2. Entry 0, the zone judgement, has no unit, and
// its limits are neither shown nor edited.
const ItemInfo kItems[kJudgeItems] = {
    {"ZONE_JUD", Unit::None},    {"P_LOAD", Unit::Load},     {"F_LOAD", Unit::Load},
    {"B_LOAD", Unit::Load},      {"P_STRK", Unit::Stroke},   {"F_STRK", Unit::Stroke},
    {"P_LDRT", Unit::LoadRate},  {"F_LDRT", Unit::LoadRate}, {"R1_LOAD", Unit::Load},
    {"R1_STRK", Unit::Stroke},   {"R1_SPD", Unit::Speed},    {"R1_LDRT", Unit::LoadRate},
    {"R2_LOAD", Unit::Load},     {"R2_STRK", Unit::Stroke},  {"P_EX_STRK", Unit::Stroke},
    {"F_EX_STRK", Unit::Stroke},
};

// The default case covers Stroke and None. For example, P_LOAD (Load) gets -2000.00..2000.00 kN,
// and P_STRK gets -999.99..999.99 mm.
ValueRange RangeOf(int item) {
    const ItemInfo& k = kItems[item];
    switch (k.unit) {
    case Unit::Load:
        return kit::TwoDecimalRange(-2000.00, 2000.00, k.name, "kN");
    case Unit::Speed:
        return kit::TwoDecimalRange(-500.00, 500.00, k.name, "mm/s");
    case Unit::LoadRate:
        return kit::TwoDecimalRange(-999.99, 999.99, k.name, "kN/mm");
    default:
        return kit::TwoDecimalRange(-999.99, 999.99, k.name, "mm");
    }
}

std::string FormatOf(int item) {
    // Without DBase every item falls back to two decimals.
    if (!DBase)
        return "%1.2f";
    switch (kItems[item].unit) {
    case Unit::Load:
        return DBase->LoadFormat;
    case Unit::Speed:
        return DBase->SpeedFormat;
    case Unit::LoadRate:
        return DBase->LoadrateFormat;
    default:
        return DBase->StrokeFormat;
    }
}

bool IsBitCol(int col) {
    return col == kLowerBitCol || col == kUpperBitCol;
}

bool IsLimitCol(int col) {
    return col == kLowerCol || col == kUpperCol;
}

} // namespace

TCJudg::TCJudg(TComponent* Owner) : TTableFileWindow(Owner) {
    BuildCJudg(this);
}

// Fills the combos, file dialogs, heading rows and name cells. The table number is only stored
// here; FormShow turns it into a combo choice.
TCJudg* TCJudg::CreateForTable(int tableNo, TComponent* Owner) {
    auto* w = new TCJudg(Owner);
    w->TableNo = tableNo;
    kit::AddNumberItems(w->Sp, true);
    // Tn lists "1".."kJudgeTables", so index = table - 1.
    for (int t = 1; t <= kJudgeTables; ++t)
        w->Tn->Items()->Add(IntToStr(t));
    kit::PrepareFileDialogs(w->OpenDialog1, w->SaveDialog1, kit::RecordFolder("JudgeTable"), "gjt",
                            Format("Judge table file (*.%s)|*.%s", "gjt", "gjt"));
    w->StringGrid->SetRowCommaText(0, "Name,Use,Lower,Lower,Upper,Upper");
    // The quotes keep "NG out bit" as one comma-text entry despite its spaces.
    w->StringGrid->SetRowCommaText(1, ",,Value,\"NG out bit\",Value,\"NG out bit\"");
    for (int i = 0; i < kJudgeItems; ++i)
        w->StringGrid->SetCells(0, kFirstItemRow + i, kItems[i].name);
    if (Language)
        Language->TranslateForm(w);
    w->SetFormStyle(fsMDIChild);
    w->Show();
    return w;
}

TCJudg* TCJudg::CreateBackupView(const void* blocks, TComponent* Owner) {
    // Table 0 lets FormShow fall back to the last session's DefTNo.
    auto* w = CreateForTable(0, Owner);
    w->Tag = kit::kBackupViewTag;
    w->SetCaption(w->Caption() + kit::kBackupViewSuffix);
    w->backup_ = std::make_unique<JudgeTableBlock[]>(kJudgeTables);
    if (blocks)
        std::memcpy(w->backup_.get(), blocks, sizeof(JudgeTableBlock) * kJudgeTables);
    // Called again here because backup_ exists only after CreateForTable has returned.
    w->ShowHeldBlock();
    return w;
}

int TCJudg::Spindle() const {
    return GetSelectedNumber(Sp);
}

int TCJudg::Table() const {
    // Text that is no number gives 0, which ShowHeldBlock treats as no table.
    return StrToIntDef(Tn->Text(), 0);
}

void TCJudg::FormShow(TObject*) {
    RestorePlacement(this, kJudgSection);
    const std::string forms = FormsFile();
    const int spindle = GetPrivateProfileInt(kJudgSection, "SpindleIndex", 0, forms);
    Sp->SetItemIndex(spindle >= 0 && spindle < 32 ? spindle : 0);
    // 0 means no table was given, so DefTNo is used; an absent or out-of-range DefTNo also gives
    // 0.
    if (TableNo == 0) {
        const int def = GetPrivateProfileInt(kJudgSection, "DefTNo", 0, forms);
        TableNo = def >= 0 && def <= kJudgeTables ? def : 0;
    }
    if (TableNo < 0 || TableNo > kJudgeTables)
        TableNo = 0;
    // Table 0 still selects the first combo entry, while TableNo itself stays 0.
    Tn->SetItemIndex(TableNo > 0 ? TableNo - 1 : 0);
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
    ShowHeldBlock();
}

void TCJudg::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCJudg::SaveSettings() {
    SavePlacement(this, kJudgSection);
    const std::string forms = FormsFile();
    if (Sp->ItemIndex() >= 0)
        WritePrivateProfileString(kJudgSection, "SpindleIndex", IntToStr(Sp->ItemIndex()), forms);
    if (Tn->ItemIndex() >= 0)
        WritePrivateProfileString(kJudgSection, "DefTNo", IntToStr(Tn->ItemIndex() + 1), forms);
}

void TCJudg::ComboBoxChange(TObject*) {
    ShowHeldBlock();
}

// Only a backup view holds blocks: the ordinary window keeps its grid, the
// table number only says where Transmit, Receive and Check go.
void TCJudg::ShowHeldBlock() {
    const int t = Table();
    if (!backup_ || t < 1 || t > kJudgeTables)
        return;
    TransferGrid(&backup_[t - 1], 0);
}

bool TCJudg::TransferGrid(JudgeTableBlock* block, int direction) {
    if (direction == 1)
        std::memset(block, 0, sizeof *block);
    for (int i = 0; i < kJudgeItems; ++i) {
        JudgeItem& item = block->Item[i];
        const int row = kFirstItemRow + i;
        if (direction == 0) {
            StringGrid->SetCells(kUseCol, row, IntToStr(item.Use));
            StringGrid->SetCells(kLowerBitCol, row, IntToStr(item.LowerNgBit));
            StringGrid->SetCells(kUpperBitCol, row, IntToStr(item.UpperNgBit));
            // The zone judgement has no limits to show.
            if (i >= 1) {
                StringGrid->SetCells(kLowerCol, row, kit::FormatValue(FormatOf(i), item.Lower));
                StringGrid->SetCells(kUpperCol, row, kit::FormatValue(FormatOf(i), item.Upper));
            }
            continue;
        }
        // A cell that is no number becomes 0, and the result is truncated to a byte: 300 stores
        // 44.
        auto byte = [this, row](int col) {
            return static_cast<uint8_t>(StrToIntDef(StringGrid->Cells(col, row), 0));
        };
        // The label for CellNumber joins the item name and the row-0 heading, for example "P_LOAD
        // Lower". Only a parsed value is stored.
        auto limit = [this, row](int col, float& value) {
            const auto shown =
                kit::CellNumber(StringGrid->Cells(col, row),
                                StringGrid->Cells(0, row) + " " + StringGrid->Cells(col, 0));
            if (shown)
                value = static_cast<float>(*shown);
            return shown.has_value();
        };
        item.Use = byte(kUseCol);
        item.LowerNgBit = byte(kLowerBitCol);
        item.UpperNgBit = byte(kUpperBitCol);
        // The first bad limit stops the loop with the block partly filled; every caller then
        // returns without using it.
        if (!limit(kLowerCol, item.Lower) || !limit(kUpperCol, item.Upper))
            return false;
    }
    if (direction == 0)
        StringGrid->Invalidate();
    return true;
}

std::string TCJudg::CellText(int col, int row) const {
    const std::string& text = StringGrid->Cells(col, row);
    // Heading rows and rows past the items are drawn as stored.
    if (row < kFirstItemRow || row >= kFirstItemRow + kJudgeItems)
        return text;
    if (col == kUseCol)
        return StrToIntDef(text, 0) != 0 ? "Yes" : "No";
    if (IsBitCol(col)) {
        const int bit = StrToIntDef(text, 0);
        if (bit == 0)
            return {};
        // A bit without a name (from a file or the controller) shows its number.
        return bit >= 1 && bit <= 7 ? "USER" + IntToStr(bit - 1) : IntToStr(bit);
    }
    return text;
}

void TCJudg::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    TCanvas* canvas = StringGrid->Canvas();
    const bool fixed = ACol < StringGrid->FixedCols() || ARow < StringGrid->FixedRows();
    canvas->Brush()->SetColor(fixed ? StringGrid->FixedColor() : StringGrid->Color());
    canvas->FillRect(Rect);
    canvas->Font()->SetColor(StringGrid->Font()->Color());
    const std::string text = CellText(ACol, ARow);
    TUtils fallback;
    // Without a global Utils, a local TUtils does the positioning.
    TUtils& utils = Utils ? *Utils : fallback;
    TPoint at;
    if (ACol == 0) {
        at = utils.GetTextPosition(canvas, text, 8, Rect);
    } else if (IsLimitCol(ACol) && ARow >= kFirstItemRow) {
        at = utils.GetTextPosition(canvas, text, 8, Rect);
        // Limit values are right-aligned 2 pixels inside the cell, keeping the vertical position
        // from GetTextPosition.
        at.x = Rect.right - 2 - canvas->TextWidth(text);
    } else {
        at = utils.GetTextPosition(canvas, text, 4 | 8, Rect);
    }
    canvas->TextRect(Rect, at.x, at.y, text);
}

void TCJudg::StringGridKeyPress(TObject*, char& Key) {
    if (Key != '\r')
        return;
    // Clearing Key swallows the Enter before the edit runs.
    Key = 0;
    EditCell();
}

void TCJudg::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    // Clicks on the heading rows or the name column do nothing. EditCell works on the grid's
    // current cell.
    if (col >= StringGrid->FixedCols() && row >= StringGrid->FixedRows())
        EditCell();
}

void TCJudg::EditCell() {
    const int col = StringGrid->Col(), row = StringGrid->Row();
    const int item = row - kFirstItemRow;
    // Only item rows and columns 1..5 are editable.
    if (item < 0 || item >= kJudgeItems || col < kUseCol || col > kUpperBitCol)
        return;
    // The zone judgement (item 0) has no limits.
    if (item == 0 && IsLimitCol(col))
        return;
    const std::string& text = StringGrid->Cells(col, row);
    if (col == kUseCol) {
        // XOR with 1 toggles the flag: 0 becomes 1 and 1 becomes 0.
        StringGrid->SetCells(col, row, IntToStr(StrToIntDef(text, 0) ^ 1));
    } else if (IsBitCol(col)) {
        int value = StrToIntDef(text, 0);
        // The dialog writes value only when a choice is clicked, so Cancel or Escape keeps the old
        // bit.
        auto* dlg = new TCJudgB(&value, this);
        CJudgB = dlg;
        const int result = dlg->ShowModal();
        dlg->Free();
        if (result == mrOk)
            StringGrid->SetCells(col, row, IntToStr(value));
    } else {
        // The keypad range follows the item's unit, as set by RangeOf.
        const ValueRange range = RangeOf(item);
        const std::string result = RunKeypad(this, &range, text);
        if (!result.empty())
            StringGrid->SetCells(col, row, result);
    }
    StringGrid->Invalidate();
}

bool TCJudg::NgBitsValid() const {
    // Checks all 32 NG bit cells (16 items x 2). 0 is no output, and 1..7 are shown as
    // USER0..USER6.
    for (int i = 0; i < kJudgeItems; ++i)
        for (int col : {kLowerBitCol, kUpperBitCol}) {
            const int bit = StrToIntDef(StringGrid->Cells(col, kFirstItemRow + i), 0);
            if (bit < 0 || bit > 7) {
                kit::ShowWarning(kit::kInputError);
                return false;
            }
        }
    return true;
}

void TCJudg::OpenTable() {
    OpenDialog1->FileName.clear();
    if (!OpenDialog1->Execute())
        return;
    JudgeTableBlock block;
    // A failed read warns and leaves the grid as it was.
    if (!kit::ReadRecordFile(OpenDialog1->FileName, &block, sizeof block)) {
        kit::ShowFileWarning(OpenDialog1->FileName);
        return;
    }
    TransferGrid(&block, 0);
}

void TCJudg::SaveTable() {
    JudgeTableBlock block;
    // Input is checked and collected before the file dialog opens, so a refused grid never asks
    // for a name.
    if (!NgBitsValid() || !TransferGrid(&block, 1))
        return;
    SaveDialog1->FileName.clear();
    if (!SaveDialog1->Execute())
        return;
    if (!WriteFileAtomic(SaveDialog1->FileName, &block, sizeof block))
        kit::ShowFileWarning(SaveDialog1->FileName);
}

void TCJudg::Transmit() {
    const int spindle = Spindle();
    // ChosenSpindle gives 0 when nothing valid is chosen, and that is refused here.
    if (spindle < 1 || spindle > 32) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    JudgeTableBlock block;
    // The transmit question comes last, so no prompt appears for input that would be refused.
    if (!NgBitsValid() || !TransferGrid(&block, 1) || !kit::AskTransmit())
        return;
    // Direction 1 writes the block to the spindle's table Table().
    const bool ok = WinComms && WinComms->TransferJudgeTable(spindle, Table(), 1, &block);
    kit::ShowOutcome(ok);
    kit::LogTransmit(this, spindle);
}

void TCJudg::Receive() {
    const int spindle = Spindle();
    if (spindle < 1 || spindle > 32) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    // The block starts zeroed.
    JudgeTableBlock block{};
    const bool ok = WinComms && WinComms->TransferJudgeTable(spindle, Table(), 0, &block);
    if (ok)
        TransferGrid(&block, 0);
    kit::ShowOutcome(ok);
}

void TCJudg::PrintTable() {
    TPrint print;
    if (!print.BeginPrint(Caption(), 0))
        return;
    kit::PrintHeading(print, Caption());
    print.SetColumnCount(8);
    for (int row = 0; row < StringGrid->RowCount(); ++row) {
        for (int col = 0; col < StringGrid->ColCount(); ++col)
            print.PrintColumnText(col, StringGrid->Cells(col, row), 0);
        kit::EndPrintRow(print);
    }
    print.EndPrint();
}

void TCJudg::CheckTable() {
    const int spindle = Spindle();
    if (spindle < 1 || spindle > 32) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    JudgeTableBlock shown;
    // Collected without NgBitsValid, so NG bits are compared as the byte values their cells give.
    if (!TransferGrid(&shown, 1))
        return;
    JudgeTableBlock controller{};
    if (!WinComms || !WinComms->TransferJudgeTable(spindle, Table(), 0, &controller)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    // The size argument is half the block, which is 96 for its 192 bytes.
    VerifyAgainstController(this, "JudgeTableCheck.gls", &shown, &controller, sizeof shown / 2,
                            &CompareList);
}
