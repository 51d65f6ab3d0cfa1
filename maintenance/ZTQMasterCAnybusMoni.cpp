/*
 * Monitors two fieldbus areas of a chosen station. While the start button is down, Timer1 reads
 * both areas through WinComms, and each area whose compared words changed to something not all
 * zero is pushed onto the front of its Log; the arrow buttons page through that Log. LayOutGrids
 * sets the grids' rows and address cells for the reading's type, and FillArea reads those
 * addresses back to write each value in the area's value type. ShowPage fills both areas from
 * Log[PageNo]. Previous holds the last reading, and Timer1->Tag marks the first tick of a run.
 */
#include "maintenance/ZTQMasterCAnybusMoni.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

FormRef<TCAnybusMoni> CAnybusMoni;

namespace {

constexpr const char* kAnybusMoniSection = "CAnybusMoni";
constexpr int kHeaderRows = 2;
// FillArea skips address cells at or beyond 20 words or 40 bytes.
constexpr int kWords = 20;
constexpr int kBytes = 40;
constexpr int kIntervals = 6;
// Used when the interval text is not a number.
constexpr int kDefaultInterval = 100;
// Text centred across and down.
constexpr int kAnybusCentred = 4 | 8;
// Shown for a byte that is no printable character.
constexpr const char* kPlaceholder = "\xEF\xBD\xA5"; // U+FF65

// Rows of grids 1..3 in the standard and the extended layout.
constexpr int kAnybusRows[2][TCAnybusMoni::kGridsPerArea] = {{6, 6, 6}, {10, 10, 26}};
// Typed words and compared words: standard, extended.
constexpr int kTyped[2][2] = {{4, 5}, {8, 17}};
// Inclusive word ranges: a change counts only in words 2 .. 5 (standard) or 4 .. 19 (extended),
// and only the typed words 4 .. 5 or 8 .. 17 follow the chosen value type.
constexpr int kCompared[2][2] = {{2, 5}, {4, 19}};

// Any nonzero type picks the extended layout.
int LayoutOf(int type) {
    return type != 0 ? 1 : 0;
}

// Only printable ASCII 0x20 .. 0x7E shows as itself.
std::string Printable(uint8_t b) {
    return b >= 0x20 && b <= 0x7E ? std::string(1, static_cast<char>(b)) : kPlaceholder;
}

// Words outside the compared range never count: in the standard layout, a change in word 0 alone
// is no change.
bool SameCompared(const FieldbusArea& a, const FieldbusArea& b, int layout) {
    for (int w = kCompared[layout][0]; w <= kCompared[layout][1]; ++w)
        if (a.Words[w] != b.Words[w])
            return false;
    return true;
}

bool ZeroCompared(const FieldbusArea& a, int layout) {
    return SameCompared(a, FieldbusArea{}, layout);
}

} // namespace

TCAnybusMoni::TCAnybusMoni(TComponent* Owner) : TForm(Owner) {
    BuildCAnybusMoni(this);
    for (int area = 0; area < 2; ++area)
        for (int i = 0; i < kGridsPerArea; ++i) {
            TStringGrid* g = Grid(area, i);
            g->SetRowItems(0, {"Address", "Address", "Value", "Value"});
            g->SetRowItems(1, {"WORD", "BYTE", "WORD", "BYTE"});
        }
    kit::AddNumberItems(SNo, true);
    LayOutGrids(0);
    if (Language)
        Language->TranslateForm(this);
    RadioGroup1_ValueType->SetItemIndex(vtHex);
    RadioGroup2_ValueType->SetItemIndex(vtHex);
    SetFormStyle(fsMDIChild);
    Show();
}

TStringGrid* TCAnybusMoni::Grid(int area, int index) const {
    TStringGrid* const grids[2][kGridsPerArea] = {{StringGrid1_1, StringGrid1_2, StringGrid1_3},
                                                  {StringGrid2_1, StringGrid2_2, StringGrid2_3}};
    if (area < 0 || area > 1 || index < 0 || index >= kGridsPerArea)
        return nullptr;
    return grids[area][index];
}

void TCAnybusMoni::FormShow(TObject*) {
    RestorePlacement(this, kAnybusMoniSection);
    SNo->SetItemIndex(
        kit::ReadListIndex(kAnybusMoniSection, "SNoItemIndex", SNo->Items()->Count(), 0));
    ComboBox_Interval->SetItemIndex(
        kit::ReadListIndex(kAnybusMoniSection, "Interval_Index", kIntervals, 0));
    PageControl->SetActivePage(TabSheet1);
    ComboBox_IntervalClick(ComboBox_Interval);
    ClearValues();
}

void TCAnybusMoni::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCAnybusMoni::SaveSettings() {
    SavePlacement(this, kAnybusMoniSection);
    TIniFile ini(FormsFile());
    ini.WriteInteger(kAnybusMoniSection, "SNoItemIndex", SNo->ItemIndex());
    ini.WriteInteger(kAnybusMoniSection, "Interval_Index", ComboBox_Interval->ItemIndex());
}

void TCAnybusMoni::FormClose(TObject*, TCloseAction& Action) {
    Timer1->SetEnabled(false);
    Action = caFree;
}

void TCAnybusMoni::ComboBox_IntervalClick(TObject*) {
    Timer1->SetInterval(StrToIntDef(ComboBox_Interval->Caption(), kDefaultInterval));
}

void TCAnybusMoni::RadioGroup_ValueTypeClick(TObject*) {
    ShowPage();
}

void TCAnybusMoni::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    // Tag 0 makes the next tick the first of a run; the station is locked while the timer runs,
    // and a start resets PageNo to the live page.
    case 1:
        ClearLog();
        Timer1->Tag = 0;
        Timer1->SetEnabled(SpeedButton1->Down());
        SNo->SetEnabled(!Timer1->Enabled());
        if (Timer1->Enabled())
            PageNo = 0;
        break;
    case 2:
        PageNo = std::max(0, PageNo - 1);
        ShowPage();
        break;
    case 3:
        PageNo = std::min(kPages - 1, PageNo + 1);
        ShowPage();
        break;
    default:
        break;
    }
}

void TCAnybusMoni::Timer1Timer(TObject*) {
    // The timer is off during the read so that ticks cannot pile up, and it is switched on again
    // at the end, even after a failed read.
    Timer1->SetEnabled(false);
    const bool first = Timer1->Tag == 0;
    FieldbusMonitorRecord reading{};
    if (!WinComms || !WinComms->ReadAnybusAreas(GetSelectedNumber(SNo), &reading)) {
        // A failed first read blanks the log and the values; later failures keep what is shown.
        if (first) {
            ClearLog();
            ClearValues();
        }
    } else {
        const int layout = LayoutOf(reading.Type);
        int changed = 0, zero = 0;
        for (int area = 0; area < 2; ++area) {
            if (!SameCompared(reading.Area[area], Previous.Area[area], layout))
                changed |= 1 << area;
            if (ZeroCompared(reading.Area[area], layout))
                zero |= 1 << area;
        }
        if (changed == 0) {
            // The first reading of a run is shown through the page, so a
            // value type chosen later shows it again rather than blanks.
            if (first) {
                LayOutGrids(reading.Type);
                Log[0][0] = reading.Area[0];
                Log[0][1] = reading.Area[1];
                ShowPage();
            }
        } else {
            for (int area = 0; area < 2; ++area) {
                // Bit n of both masks stands for area n; only areas that changed to a non-zero
                // value are logged, so changed 3 with zero 2 logs area 0 alone.
                if ((changed & ~zero & (1 << area)) == 0)
                    continue;
                LayOutGrids(reading.Type);
                // Shifts the area's pages back by one and drops the last, so page 0 always holds
                // the newest.
                for (int page = kPages - 1; page > 0; --page)
                    Log[page][area] = Log[page - 1][area];
                Log[0][area] = reading.Area[area];
                ShowPage();
            }
        }
        // Previous follows even a reading that was not logged, so an area that went to zero and
        // comes back counts as changed again.
        Previous = reading;
    }
    Timer1->Tag = 1;
    Timer1->SetEnabled(true);
}

void TCAnybusMoni::LayOutGrids(int type) {
    const int layout = LayoutOf(type);
    for (int area = 0; area < 2; ++area) {
        // Byte numbers run on across the three grids of an area: standard grids of 4 data rows
        // give bytes 0..3, 4..7 and 8..11 (words 0..5), while extended grids of 8, 8 and 24 rows
        // give bytes 0..39.
        int byte = 0;
        for (int i = 0; i < kGridsPerArea; ++i) {
            TStringGrid* g = Grid(area, i);
            g->SetRowCount(kAnybusRows[layout][i]);
            g->SetHeight(g->GridHeight());
            for (int row = kHeaderRows; row < g->RowCount(); ++row, ++byte) {
                g->SetCells(0, row, IntToStr(byte / 2));
                g->SetCells(1, row, IntToStr(byte));
            }
        }
        // The control part follows the I/O information down the left side.
        TStringGrid* first = Grid(area, 0);
        TLabel* label = GridLabels[area][1];
        // The second label sits 8 pixels below the first grid, and the second grid sits 18 pixels
        // below the label's top.
        label->SetTop(first->Top() + first->Height() + 8);
        Grid(area, 1)->SetTop(label->Top() + 18);
    }
    LowerWord = kTyped[layout][0];
    UpperWord = kTyped[layout][1];
}

void TCAnybusMoni::FillArea(int area, const FieldbusArea& data) {
    TRadioGroup* types[2] = {RadioGroup1_ValueType, RadioGroup2_ValueType};
    // Area 0 follows the first radio group, and any other area follows the second.
    const int type = types[area == 0 ? 0 : 1]->ItemIndex();
    for (int i = 0; i < kGridsPerArea; ++i) {
        TStringGrid* g = Grid(area, i);
        for (int row = kHeaderRows; row < g->RowCount(); ++row) {
            // The addresses are read back from the cells that LayOutGrids wrote; a row without
            // them is skipped.
            const int w = StrToIntDef(g->Cells(0, row), -1);
            const int b = StrToIntDef(g->Cells(1, row), -1);
            if (w < 0 || w >= kWords || b < 0 || b >= kBytes)
                continue;
            const auto word = static_cast<uint16_t>(data.Words[w]);
            const uint8_t byte = data.Bytes[b];
            std::string wordText, byteText;
            // Words outside LowerWord .. UpperWord are always shown in hex, whatever type is
            // chosen.
            if (w < LowerWord || w > UpperWord || type == vtHex) {
                wordText = Format("%X", word);
                byteText = Format("%X", byte);
            } else if (type == vtDecUnsigned) {
                wordText = Format("%u", word);
                byteText = Format("%u", byte);
            } else if (type == vtDec) {
                // The signed view reinterprets the bits: word FFFF gives -1, and byte FF gives -1.
                wordText = Format("%d", static_cast<int16_t>(word));
                byteText = Format("%d", static_cast<int8_t>(byte));
            } else {
                // The high byte comes first, so 0x4142 gives "AB".
                wordText = Printable(static_cast<uint8_t>(word >> 8)) +
                           Printable(static_cast<uint8_t>(word & 0xFF));
                byteText = Printable(byte);
            }
            g->SetCells(2, row, wordText);
            g->SetCells(3, row, byteText);
        }
        g->Invalidate();
    }
}

void TCAnybusMoni::ShowPage() {
    FillArea(0, Log[PageNo][0]);
    FillArea(1, Log[PageNo][1]);
    // Page 0 is the live view; other pages show their number, 3 giving "3 Page".
    Panel_Logging->SetCaption(PageNo == 0 ? std::string("Monitor") : Format("%d Page", PageNo));
}

void TCAnybusMoni::ClearValues() {
    for (int area = 0; area < 2; ++area)
        for (int i = 0; i < kGridsPerArea; ++i) {
            TStringGrid* g = Grid(area, i);
            for (int row = kHeaderRows; row < g->RowCount(); ++row) {
                g->SetCells(2, row, "");
                g->SetCells(3, row, "");
            }
        }
}

void TCAnybusMoni::ClearLog() {
    // With Previous zeroed, the next reading counts as changed only where its compared words are
    // not all zero.
    Previous = FieldbusMonitorRecord{};
    std::memset(static_cast<void*>(Log), 0, sizeof(Log));
}

void TCAnybusMoni::StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect,
                                      TGridDrawState) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (!grid)
        return;
    merger_.BeginCell(grid);
    // Joins columns 0 .. 1 and 2 .. 3 across row 0, where each pair holds one caption.
    merger_.MergeColumns(grid, Rect, ACol, ARow, 0, 1, 0);
    merger_.MergeColumns(grid, Rect, ACol, ARow, 2, 3, 0);
    if (ARow >= kHeaderRows) {
        // A word spans its two byte rows.
        const int top = kHeaderRows + (ARow - kHeaderRows) / 2 * 2;
        if (top + 1 < grid->RowCount()) {
            merger_.MergeRows(grid, Rect, ACol, ARow, top, top + 1, 0);
            merger_.MergeRows(grid, Rect, ACol, ARow, top, top + 1, 2);
        }
    }
    TCanvas* canvas = grid->Canvas();
    TColor fill = grid->Color();
    // Fixed cells take the fixed colour, and data rows of typed words take kTint.
    if (ACol < grid->FixedCols() || ARow < grid->FixedRows()) {
        fill = grid->FixedColor();
    } else {
        const int w = StrToIntDef(grid->Cells(0, ARow), -1);
        if (w >= LowerWord && w <= UpperWord)
            fill = kTint;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fill);
    canvas->FillRect(Rect);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(grid->Font()->Color());
    TUtils fallback;
    TUtils& utils = Utils ? *Utils : fallback;
    const std::string& text = grid->Cells(ACol, ARow);
    const TPoint at = utils.GetTextPosition(canvas, text, kAnybusCentred, Rect);
    canvas->TextOut(at.x, at.y, text);
    merger_.EndCell(grid, Rect);
}
