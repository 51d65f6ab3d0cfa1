/*
 * A dialog that fills in a macro before the program editor inserts it. The constructor loads the
 * macro file into the hidden grid. FormShow enables only the fields that some placeholder cell
 * names. EditClick takes each value from the keypad. On OK, BitBtn1Click first substitutes the
 * values into the hidden grid. Then it shifts the editor's rows down and copies the macro rows in
 * at row_, marking each one as a macro row.
 */
#include "programs/ZTQMasterCProgM.h"

#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "programs/ProgCode.h"
#include "programs/ProgramFiles.h"
#include "programs/ZTQMasterCProg.h"

#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Strings.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cstring>

FormRef<TCProgM> CProgM;

namespace {

// Names are in the same order as Field(i); FieldOf matches them against the text right after '@'.
const char* const kNames[TCProgM::kFields] = {"Spd", "Str", "Loa", "Tim", "Pio", "Sta", "Err"};

// Limits, decimals and texts copied into the keypad's ValueRange for one field Tag.
struct FieldRange {
    double min, max;
    int decimals;
    const char* caption;
    const char* unit;
};

// By the field's Tag (Sta and Err share the tag range).
constexpr FieldRange kRanges[6] = {
    {-500, 500, 2, "Speed", "mm/s"},     {-999.99, 999.99, 2, "Stroke", "mm"},
    {-999.99, 999.99, 2, "Load", "kN"},  {0, 9999, 0, "Time", "ms"},
    {0, 65535, kHexDecimals, "PIO", ""}, {0, 1023, 0, "tag", ""},
};

} // namespace

TCProgM::TCProgM(int row, TCProg* editor, const std::string& path, TStringGrid* grid)
    : TForm(editor), row_(row), editor_(editor), editorGrid_(grid) {
    BuildCProgM(this);
    SetCaption(ChangeFileExt(ExtractFileName(path), ""));
    if (Language)
        Language->TranslateForm(this);
    // The caption is set again after translation, so the title stays the macro's file name.
    SetCaption(ChangeFileExt(ExtractFileName(path), ""));
    TStringList lines;
    // A missing or unreadable file leaves lines_ at 0. Lines beyond kMaxLines are dropped.
    if (FileExists(path) && lines.LoadFromFile(path))
        lines_ = std::min(lines.Count(), kMaxLines);
    StringGrid->SetColCount(kProgramColumns);
    // The grid keeps at least one row even when the macro is empty.
    StringGrid->SetRowCount(std::max(lines_, 1));
    for (int i = 0; i < lines_; ++i) {
        const StepCells cells = ReadProgramRowLine(lines[i]);
        for (int c = 0; c < kProgramColumns; ++c)
            StringGrid->SetCells(c, i, cells[c]);
    }
}

TEdit* TCProgM::Field(int i) const {
    TEdit* const fields[kFields] = {Spd, Str, Loa, Tim, Pio, Sta, Err};
    // An index outside 0..kFields-1 gives nullptr.
    return i >= 0 && i < kFields ? fields[i] : nullptr;
}

int TCProgM::FieldOf(const std::string& cell) const {
    const std::size_t at = cell.find('@');
    if (at == std::string::npos)
        return -1;
    for (int i = 0; i < kFields; ++i)
        if (cell.compare(at + 1, std::strlen(kNames[i]), kNames[i]) == 0)
            return i;
    return -1;
}

std::string TCProgM::Replacement(const std::string& cell, const std::string& value) {
    // A '-' is looked for before a '+'. A cell with neither gives the typed value unchanged.
    std::size_t op = cell.find('-');
    if (op == std::string::npos)
        op = cell.find('+');
    if (op == std::string::npos)
        return value;
    const float base = static_cast<float>(StrToFloatDef(value, 0));
    const float offset = static_cast<float>(StrToFloatDef(Trim(cell.substr(op + 1)), 0));
    const float result = cell[op] == '-' ? base - offset : base + offset;
    const std::size_t dot = cell.find('.');
    // Decimals count from the cell's first '.' to its end. For "@Str-1.5" with value "10", that is
    // one decimal, and the result is 10 - 1.5 = "8.5". Three or more decimals use "%1.0f".
    const std::size_t decimals = dot == std::string::npos ? 0 : cell.size() - dot - 1;
    const char* pattern = decimals == 1 ? "%1.1f" : decimals == 2 ? "%1.2f" : "%1.0f";
    return Format(pattern, static_cast<double>(result));
}

void TCProgM::FormShow(TObject*) {
    TLabel* const labels[kFields] = {LSpd, LStr, LLoa, LTim, LPio, LSta, LErr};
    TLabel* const units[kFields] = {USpd, UStr, ULoa, UTim, nullptr, nullptr, nullptr};
    for (int i = 0; i < kFields; ++i) {
        // Every field starts disabled. Only fields named by some cell from colTag onward are
        // enabled again.
        Field(i)->SetEnabled(false);
        labels[i]->SetEnabled(false);
        if (units[i])
            units[i]->SetEnabled(false);
    }
    for (int r = 0; r < lines_; ++r)
        for (int c = colTag; c < kProgramColumns; ++c) {
            const int i = FieldOf(StringGrid->Cells(c, r));
            if (i < 0)
                continue;
            Field(i)->SetEnabled(true);
            labels[i]->SetEnabled(true);
            if (units[i])
                units[i]->SetEnabled(true);
        }
}

void TCProgM::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCProgM::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    // Disabled fields and tags outside kRanges are ignored. Sta and Err share tag 5.
    if (!edit || !edit->Enabled() || edit->Tag < 0 || edit->Tag > 5)
        return;
    const FieldRange& f = kRanges[edit->Tag];
    ValueRange range{};
    range.min = f.min;
    range.max = f.max;
    range.decimals = f.decimals;
    // range{} zeroed every byte, and only size-1 bytes are copied, so both strings stay
    // terminated.
    std::strncpy(range.caption, f.caption, sizeof range.caption - 1);
    std::strncpy(range.unit, f.unit, sizeof range.unit - 1);
    const std::string entry = RunKeypad(this, &range, edit->Text());
    // An empty keypad result leaves the field's text unchanged.
    if (!entry.empty())
        edit->SetText(entry);
}

void TCProgM::EditKeyPress(TObject* Sender, char& Key) {
    // Enter is swallowed and opens the keypad, as a click does.
    if (Key == 13) {
        Key = 0;
        EditClick(Sender);
    }
}

void TCProgM::BitBtn1Click(TObject*) {
    for (int r = 0; r < lines_; ++r)
        for (int c = colTag; c < kProgramColumns; ++c) {
            const std::string cell = StringGrid->Cells(c, r);
            const int i = FieldOf(cell);
            if (i < 0)
                continue;
            const std::string value = Replacement(cell, Field(i)->Text());
            // Tag and jump cells take the bare value; every other column gets it behind '#'.
            StringGrid->SetCells(c, r, c == colTag || c == colJump ? value : "#" + value);
        }
    // The substitution above happens even when no insert follows. The insert needs an editor, its
    // grid and a row_ within 1..kProgramSteps.
    if (!editor_ || !editorGrid_ || row_ < 1 || row_ > kProgramSteps)
        return;
    // Rows move from the bottom up, so each source is read before it is overwritten. With lines_ =
    // 3 and row_ = 10, row 13 receives row 10. The last lines_ rows are pushed off.
    for (int r = kProgramSteps; r >= row_ + lines_; --r)
        editor_->MoveRows(r - lines_, r);
    // A macro that runs past kProgramSteps is cut off at the last step.
    for (int i = 0; i < lines_ && row_ + i <= kProgramSteps; ++i) {
        for (int c = 0; c < kProgramColumns; ++c)
            editorGrid_->SetCells(c, row_ + i, StringGrid->Cells(c, i));
        editor_->SetRowMarker(row_ + i, ProgramSheet::kMarkerMacro);
    }
}
