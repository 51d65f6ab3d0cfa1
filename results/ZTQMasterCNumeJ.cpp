/*
 * Shows a result's judge table. Each item has a two-bit state taken from the record's JudgeCode
 * and is marked enabled by a bit of JudgeEnable. The grid keeps the state number as text and the
 * enable bit as the cell's object. CellText turns these into the shown text, and
 * StringGridDrawCell paints it.
 */
#include "results/ZTQMasterCNumeJ.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"

FormRef<TCNumeJ> CNumeJ;

namespace {

TUtils& NumeJSharedUtils() {
    static TUtils fallback;
    // The shared Utils when it is set, otherwise a local static one.
    return Utils ? *Utils : fallback;
}

} // namespace

TCNumeJ::TCNumeJ(TComponent* Owner, ResultRecord r) : TForm(Owner), record(r) {
    BuildCNumeJ(this);
    StringGrid->SetRowCommaText(0, "Name,Judge");
    const auto code = static_cast<uint32_t>(record.JudgeCode);
    const uint32_t low = code & 0xFFFFu;
    const uint32_t high = code >> 16;
    const int first = StringGrid->FixedRows();
    for (int row = first; row < StringGrid->RowCount() && row - first < kItems; ++row) {
        const int k = row - first;
        StringGrid->SetCells(0, row, kItemNames[k]);
        // Bit k of the low half plus twice bit k of the high half. Example: 0x00020001 gives 1 for
        // item 0 and 2 for item 1.
        const uint32_t value = 2 * ((high >> k) & 1u) + ((low >> k) & 1u);
        StringGrid->SetCells(1, row, std::to_string(value));
        StringGrid->SetObjects(1, row, (record.JudgeEnable >> k) & 1u);
    }
    if (Language)
        Language->TranslateForm(this);
}

std::string TCNumeJ::CellText(int col, int row) const {
    if (col != 1 || row < StringGrid->FixedRows())
        return StringGrid->Cells(col, row);
    // A disabled item shows "--" whatever its state.
    if (StringGrid->Objects(col, row) == 0)
        return "--";
    const int value = StrToIntDef(StringGrid->Cells(col, row), 0);
    // Only 0..3 can come from two bits; anything else was put there by hand.
    return value >= 0 && value <= 3 ? kStateTexts[value] : std::string();
}

void TCNumeJ::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    canvas->Brush()->SetColor((State & gdFixed) ? StringGrid->FixedColor() : StringGrid->Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Font()->Assign(*StringGrid->Font());
    canvas->FillRect(Rect);
    const std::string text = CellText(ACol, ARow);
    if (text.empty())
        return;
    // Column 0 at the left, column 1 centred across; both centred down.
    TPoint p = NumeJSharedUtils().GetTextPosition(canvas, text, ACol == 1 ? 4 | 8 : 8, Rect);
    canvas->TextRect(Rect, p.x, p.y, text);
}

void TCNumeJ::FormKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        Key = 0;
        // Escape cancels the modal dialog, and the key is consumed.
        SetModalResult(mrCancel);
    }
}

void TCNumeJ::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
