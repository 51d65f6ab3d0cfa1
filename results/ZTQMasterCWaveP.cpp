/*
 * Edits the wave window's parameters in a modal dialog. The constructor numbers the slot grid and
 * fills the fixed lists. FormShow restores the list choices from the forms ini, selects the
 * window's spindle and copies the settings block into the controls. Grid cells hold colours, show
 * flags and line widths as decimal text: the draw handler renders them as swatches, Yes/No and
 * lines, and the mouse handler edits them through a colour dialog, a toggle or the line pop-up. OK
 * writes the controls back through StoreSetting, while the Detail and Judge pages exchange values
 * with the controller through WinComms.
 */
#include "results/ZTQMasterCWaveP.h"

#include "core/access/WinComms.h"
#include "core/model/WaveUtil.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstring>

FormRef<TCWaveP> CWaveP;

namespace {

constexpr const char* kWavePSection = "CWaveP";
// Message numbers handed to Msge by Transmit and by the OK check.
constexpr int kWavePMessageFailed = 6;
constexpr int kWavePMessageDone = 8;
constexpr int kMessageNoZoneFile = 84;
// One byte of ZonePath is kept for the terminating zero. StoreSetting copies at most this many
// bytes, and the Open button refuses longer paths.
constexpr std::size_t kZonePathBytes = sizeof(WaveSetting::ZonePath) - 1;

// Items of a list chosen in "Forms.gin": an index the list does not have
// leaves it without selection.
void SelectIndex(TComboBox* list, int index) {
    // For example, a stored 5 on a list of three items gives -1.
    list->SetItemIndex(index >= 0 && index < list->Items()->Count() ? index : -1);
}

// The item whose text is the decimal value, or none.
void SelectText(TComboBox* list, int value) {
    // Value 10 selects the item whose text is "10"; a value with no such item gives -1.
    list->SetItemIndex(list->Items()->IndexOf(IntToStr(value)));
}

// The item that stands for the value, or none.
void SelectObject(TComboBox* list, int value) {
    int found = -1;
    // Compares the objects attached by AddObject; the first match wins.
    for (int i = 0; i < list->Items()->Count() && found < 0; ++i)
        if (list->Items()->Objects(i) == value)
            found = i;
    list->SetItemIndex(found);
}

// The number in the chosen item's text (start and end step, interval, count).
short ChosenTextNumber(TComboBox* list) {
    const int i = list->ItemIndex();
    // No selection, or text that is not a number, gives 0.
    return static_cast<short>(i < 0 ? 0 : StrToIntDef(list->Items()->Strings(i), 0));
}

int NumberOrZero(const std::string& text) {
    return StrToIntDef(text, 0);
}

} // namespace

TCWaveP::TCWaveP(int spindle, WaveSetting* setting, int withReferences, TComponent* Owner)
    : TForm(Owner), spindle_(spindle), setting_(setting) {
    BuildCWaveP(this);
    // Tag keeps the mode; grid rows 31 and 32 exist only when it is set.
    Tag = withReferences != 0 ? 1 : 0;

    // Row 0 is the header, then one row per shown slot, plus the two reference rows when Tag is
    // set.
    const int rows = kShownWaveSlots + (Tag != 0 ? 2 : 0);
    StringGrid1->SetRowCount(rows + 1);
    for (int s = 0; s < kShownWaveSlots; ++s)
        StringGrid1->SetCells(kColNo, s + 1, Format("%2.2d", s + 1));
    if (Tag != 0) {
        StringGrid1->SetCells(kColNo, 31, "Ref1");
        StringGrid1->SetCells(kColNo, 32, "Ref2");
    }

    // Spindles 1..32 carry their number as the item object, and ALL (255) is appended last to SNo
    // only. SNo index n-1 is therefore spindle n, which FormShow relies on.
    for (int n = 1; n <= 32; ++n) {
        SNo->Items()->AddObject(Format("%2.2d", n), n);
        JSNo->Items()->AddObject(Format("%2.2d", n), n);
    }
    SNo->Items()->AddObject("ALL", kAllSpindles);
    // The step lists hold the text 1..128; ChosenTextNumber reads that text rather than the index.
    for (TComboBox* step : {Sta, End}) {
        step->Items()->Clear();
        for (int n = 1; n <= 128; ++n)
            step->Items()->Add(IntToStr(n));
    }
    // ZNo item i stands for zone table i+1, which is why ShowSetting subtracts 1 and StoreSetting
    // adds it back.
    for (int n = 1; n <= 31; ++n)
        ZNo->Items()->Add(Format("%2.2d", n));

    OpenDialog->DefaultExt = "ggz";
    OpenDialog->Filter = Format("Zone file(*.%s)|*.%s", "ggz", "ggz");
    OpenDialog->InitialDir = ExeDir() + "ZoneTable";
    if (Language)
        Language->TranslateForm(this);
}

// ------------------------------------------------------------ settings block

void TCWaveP::ShowSetting() {
    if (!setting_)
        return;
    const WaveSetting& w = *setting_;
    // Grid row r shows Slot[r-1], including the reference rows when they are listed.
    for (int row = 1; row < StringGrid1->RowCount(); ++row) {
        const WaveSlotSetting& slot = w.Slot[row - 1];
        StringGrid1->SetCells(kColColour, row, IntToStr(slot.Colour));
        StringGrid1->SetCells(kColDisplay, row, slot.Shown != 0 ? "1" : "0");
        StringGrid1->SetCells(kColLine, row, IntToStr(slot.LineWidth));
    }
    Panel_BackColor->SetColor(static_cast<TColor>(w.BackColour));
    Use->SetChecked(w.ZoneShown != 0);
    // Any zone source other than 1 shows the first page.
    Kin->SetActivePageIndex(w.ZoneSource == 1 ? 1 : 0);
    SelectIndex(ZNo, w.ZoneTable - 1);
    // strnlen keeps the read inside the array even when the path fills it with no terminator.
    Nam->SetText(std::string(w.ZonePath, strnlen(w.ZonePath, sizeof w.ZonePath)));
    StringGrid2->SetCells(1, 1, IntToStr(w.UpperColour));
    StringGrid2->SetCells(2, 1, IntToStr(w.LowerColour));
}

TColor TCWaveP::CellColour(const TStringGrid* grid, int col, int row) const {
    const auto value = TryStrToInt(grid->Cells(col, row));
    return value ? static_cast<TColor>(*value) : ColorToRGB(grid->Color());
}

void TCWaveP::StoreSetting() {
    if (!setting_)
        return;
    WaveSetting& w = *setting_;
    // Rows not listed (the reference slots in the monitor) keep their records.
    for (int row = 1; row < StringGrid1->RowCount() && row <= kWaveSlots; ++row) {
        WaveSlotSetting& slot = w.Slot[row - 1];
        // A colour cell that is not a number stores the grid's colour; a flag or width that is not
        // a number stores 0.
        slot.Colour = static_cast<int32_t>(CellColour(StringGrid1, kColColour, row));
        slot.Shown = NumberOrZero(StringGrid1->Cells(kColDisplay, row));
        slot.LineWidth = NumberOrZero(StringGrid1->Cells(kColLine, row));
    }
    w.BackColour = static_cast<int32_t>(ColorToRGB(Panel_BackColor->Color()));
    w.ZoneShown = Use->Checked() ? 1 : 0;
    w.ZoneSource = Kin->ActivePageIndex() == 1 ? 1 : 0;
    // With no selection, the previous zone table is kept.
    if (ZNo->ItemIndex() >= 0)
        w.ZoneTable = ZNo->ItemIndex() + 1;
    const std::string path = Nam->Text();
    // Zeroing first and copying at most kZonePathBytes leaves the last byte zero; longer text is
    // cut.
    std::memset(w.ZonePath, 0, sizeof w.ZonePath);
    std::memcpy(w.ZonePath, path.data(), std::min(path.size(), kZonePathBytes));
    w.UpperColour = static_cast<int32_t>(CellColour(StringGrid2, 1, 1));
    w.LowerColour = static_cast<int32_t>(CellColour(StringGrid2, 2, 1));
}

// ------------------------------------------------------------ life

void TCWaveP::FormShow(TObject*) {
    FormSettings(0);
    // Spindle n selects SNo index n-1; a spindle outside 1..32 keeps the choice restored from the
    // ini.
    if (spindle_ >= 1 && spindle_ <= 32)
        SNo->SetItemIndex(spindle_ - 1);
    ShowSetting();
    // Runs after the lists are restored, so the buttons match the restored choices.
    UpdateTransmitButtons();
}

void TCWaveP::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCWaveP::FormCloseQuery(TObject*, bool& CanClose) {
    FormSettings(1);
    CanClose = true;
}

void TCWaveP::FormSettings(int save) {
    TIniFile ini(FormsFile());
    TComboBox* lists[6] = {SNo, Sta, End, Val, Cnt, JSNo};
    const char* keys[6] = {"SpindleNo", "StartStep", "EndStep", "Interval", "Count", "JSpindleNo"};
    if (save == 0) {
        // The position is not taken back: the dialog opens centred.
        for (int i = 0; i < 6; ++i)
            SelectIndex(lists[i], ini.ReadInteger(kWavePSection, keys[i], 0));
        return;
    }
    // Only 0 and 1 are acted on.
    if (save != 1)
        return;
    SavePlacement(this, kWavePSection);
    for (int i = 0; i < 6; ++i)
        ini.WriteInteger(kWavePSection, keys[i], lists[i]->ItemIndex());
}

void TCWaveP::PageControlChange(TObject*) {
    // Both controller pages open with the controller's values.
    const int page = PageControl1->ActivePageIndex();
    if (page == kPageDetail)
        BitBtn6->Click();
    else if (page == kPageJudge)
        BitBtn7->Click();
}

void TCWaveP::UpdateTransmitButtons() {
    BitBtn1->SetEnabled(SNo->ItemIndex() >= 0 && Sta->ItemIndex() >= 0 && End->ItemIndex() >= 0 &&
                        Val->ItemIndex() >= 0 && Cnt->ItemIndex() >= 0);
    BitBtn5->SetEnabled(JSNo->ItemIndex() >= 0 && JLoa->ItemIndex() >= 0 && JStr->ItemIndex() >= 0);
}

void TCWaveP::SelectionChange(TObject*) {
    UpdateTransmitButtons();
}

// ------------------------------------------------------------ grids

void TCWaveP::StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect,
                                 TGridDrawState State) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (!grid)
        return;
    TCanvas* canvas = grid->Canvas();
    // A cell counts as fixed through the draw state or through its position.
    const bool fixed =
        (State & gdFixed) != 0 || ARow < grid->FixedRows() || ACol < grid->FixedCols();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fixed ? grid->FixedColor() : grid->Color());
    canvas->FillRect(Rect);
    canvas->Font()->Assign(*grid->Font());
    const std::string& text = grid->Cells(ACol, ARow);
    auto centred = [&](const std::string& s) {
        const int w = canvas->TextWidth(s);
        const int h = canvas->TextHeight(s);
        canvas->TextRect(Rect, Rect.left + (Rect.Width() - w) / 2,
                         Rect.top + (Rect.Height() - h) / 2, s);
    };
    if (fixed || (grid == StringGrid1 && ACol == kColNo)) {
        centred(text);
        return;
    }
    // Every StringGrid2 cell and the colour column are drawn as swatches inset by 2 pixels.
    if (grid == StringGrid2 || ACol == kColColour) {
        canvas->Brush()->SetColor(CellColour(grid, ACol, ARow));
        canvas->FillRect(TRect(Rect.left + 2, Rect.top + 2, Rect.right - 2, Rect.bottom - 2));
        return;
    }
    if (ACol == kColDisplay) {
        centred(NumberOrZero(text) != 0 ? "Yes" : "No");
        return;
    }
    if (ACol == kColLine) {
        const int width = NumberOrZero(text);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(grid->Font()->Color());
        // The width is clamped to 1..5, so 0 or text that is not a number draws a 1-pixel line.
        // The pen is reset afterwards.
        canvas->Pen()->SetWidth(std::clamp(width, 1, 5));
        const int y = Rect.top + Rect.Height() / 2;
        canvas->MoveTo(Rect.left + 4, y);
        canvas->LineTo(Rect.right - 4, y);
        canvas->Pen()->SetWidth(1);
    }
}

void TCWaveP::ChooseColour(TStringGrid* grid, int col, int row) {
    ColorDialog->Color = CellColour(grid, col, row);
    if (ColorDialog->Execute()) {
        // ColorToRGB turns system colours into plain RGB before storing them as decimal text.
        grid->SetCells(col, row, IntToStr(static_cast<int32_t>(ColorToRGB(ColorDialog->Color))));
        grid->Invalidate();
    }
}

void TCWaveP::StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (!grid || Button != mbLeft)
        return;
    int col = -1, row = -1;
    grid->MouseToCell(X, Y, col, row);
    // Header cells and points outside the grid are ignored.
    if (col < grid->FixedCols() || row < grid->FixedRows() || col >= grid->ColCount() ||
        row >= grid->RowCount())
        return;
    if (grid == StringGrid2 || col == kColColour) {
        ChooseColour(grid, col, row);
        return;
    }
    if (col == kColDisplay) {
        // Any non-zero value becomes "0"; zero, or text that is not a number, becomes "1".
        grid->SetCells(col, row, NumberOrZero(grid->Cells(col, row)) != 0 ? "0" : "1");
        return;
    }
    if (col == kColLine) {
        // The cell is remembered because LineClick later gets only the menu item.
        lineCol_ = col;
        lineRow_ = row;
        const TPoint at = grid->ClientToScreen(TPoint(X, Y));
        PopupMenu1->Popup(at.x, at.y);
    }
}

void TCWaveP::LineClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || lineRow_ < StringGrid1->FixedRows() || lineRow_ >= StringGrid1->RowCount())
        return;
    // The item's Tag is the width. lineRow_ stays -1 until a line cell is clicked, and the check
    // above rejects it.
    StringGrid1->SetCells(lineCol_, lineRow_, IntToStr(item->Tag));
}

void TCWaveP::Panel_BackColorClick(TObject*) {
    ColorDialog->Color = Panel_BackColor->Color();
    if (ColorDialog->Execute())
        Panel_BackColor->SetColor(ColorToRGB(ColorDialog->Color));
}

// ------------------------------------------------------------ buttons

static std::string PageHistoryCaption(const TCWaveP* f, TTabSheet* page) {
    const auto* owner = dynamic_cast<const TForm*>(f->Owner());
    // When the owner is not a form, "Wave" names the window in the operation log.
    const std::string window = owner ? owner->Caption() : std::string("Wave");
    return window + " - " + (page ? page->Caption() : std::string());
}

void TCWaveP::Transmit() {
    const int page = PageControl1->ActivePageIndex();
    int spindle = 0;
    bool ok = false;
    if (page == kPageDetail) {
        // The button's enabled state stands for "all lists chosen", as set by
        // UpdateTransmitButtons.
        if (!BitBtn1->Enabled())
            return;
        spindle = GetSelectedNumber(SNo);
        short words[4] = {ChosenTextNumber(Sta), ChosenTextNumber(End), ChosenTextNumber(Val),
                          ChosenTextNumber(Cnt)};
        ok = WinComms && WinComms->TransferWaveSampling(spindle, words, 1);
    } else if (page == kPageJudge) {
        if (!BitBtn5->Enabled())
            return;
        spindle = GetSelectedNumber(JSNo);
        int codes[2] = {GetSelectedNumber(JLoa), GetSelectedNumber(JStr)};
        ok = WinComms && WinComms->TransferWaveJudgeChannels(spindle, codes, 1);
    } else {
        return;
    }
    // Success or failure is reported, and the operation is logged with the spindle either way.
    if (Msge) {
        if (ok)
            Msge->ShowInfoMessage(kWavePMessageDone);
        else
            Msge->ShowWarningMessage(kWavePMessageFailed);
    }
    if (DBase)
        DBase->LogOperation(PageHistoryCaption(this, PageControl1->ActivePage()), spindle,
                            "WOH_TRANSMIT");
}

void TCWaveP::Receive() {
    const int page = PageControl1->ActivePageIndex();
    if (page == kPageDetail) {
        const int spindle = GetSelectedNumber(SNo);
        // Spindle 0 or ALL cannot be read from, so it returns before the buttons are updated.
        if (spindle == kAllSpindles || spindle == 0)
            return;
        short words[4] = {};
        TComboBox* lists[4] = {Sta, End, Val, Cnt};
        const bool ok = WinComms && WinComms->TransferWaveSampling(spindle, words, 0);
        // On failure all four lists are cleared, which disables Detail Transmit.
        for (int i = 0; i < 4; ++i) {
            if (ok)
                SelectText(lists[i], words[i]);
            else
                lists[i]->SetItemIndex(-1);
        }
    } else if (page == kPageJudge) {
        int codes[2] = {};
        const int spindle = GetSelectedNumber(JSNo);
        const bool ok =
            spindle != 0 && WinComms && WinComms->TransferWaveJudgeChannels(spindle, codes, 0);
        if (ok) {
            // The received codes are matched against the objects attached to JLoa and JStr.
            SelectObject(JLoa, codes[0]);
            SelectObject(JStr, codes[1]);
        } else {
            JLoa->SetItemIndex(-1);
            JStr->SetItemIndex(-1);
        }
    }
    UpdateTransmitButtons();
}

void TCWaveP::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Both pages share tags 0 and 1, and Transmit or Receive acts on the active page.
    switch (button->Tag) {
    case 0:
        Transmit();
        break;
    case 1:
        Receive();
        break;
    case 2:
        // Cleared so the dialog does not preselect the previous file.
        OpenDialog->FileName.clear();
        if (OpenDialog->Execute()) {
            // A path the settings block cannot hold whole is refused.
            if (OpenDialog->FileName.size() > kZonePathBytes) {
                kit::ShowFileWarning(OpenDialog->FileName);
            } else {
                Nam->SetText(OpenDialog->FileName);
            }
        }
        break;
    case 3:
        // With a file as the zone source, the file must exist; otherwise the dialog stays open and
        // nothing is stored.
        if (Kin->ActivePageIndex() == 1 && !FileExists(Nam->Text())) {
            if (Msge)
                Msge->ShowWarningMessage(kMessageNoZoneFile);
            return;
        }
        // The block is written only here, so Cancel leaves it untouched.
        StoreSetting();
        SetModalResult(mrOk);
        break;
    case 4:
        SetModalResult(mrCancel);
        break;
    default:
        break;
    }
}
