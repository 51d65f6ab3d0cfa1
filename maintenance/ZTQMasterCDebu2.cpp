/*
 * Shows one EEPROM page of a chosen spindle in a grid, as 16 bytes or 8 words, where it can be
 * edited and written back; the whole EEPROM can also be cleared. Buffer holds the page's 8 words.
 * Receive fills it from the spindle, and TransferPageView(0) copies it into the grid's Value
 * cells, which always hold decimal text. Editing goes through StringGridGetEditText and
 * StringGridSetEditText, and drawing goes through CellText, which applies the DEC/HEX choice only
 * for display. Write copies the grid back into Buffer with TransferPageView(1) and sends it, after
 * a question that names the page the table came from when that differs.
 */
#include "maintenance/ZTQMasterCDebu2.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/Tick.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCDebu2> CDebu2;

namespace {

constexpr const char* kDebu2Section = "CDebu2";
constexpr int kAskClear = 1;
constexpr int kAskWrite = 115;      // page, spindle
constexpr int kAskWriteOther = 116; // the page and spindle read, then those written
constexpr short kClearCommand = 16;
// Clear waits at most 100 polls of 50 ms, about 5 seconds, for the controller to report it done.
constexpr int kClearPolls = 100;
constexpr int kClearPollMs = 50;
constexpr char kEscape = 27;

int CellValue(const TStringGrid* grid, int col, int row) {
    // Empty or non-numeric text counts as 0.
    return StrToIntDef(grid->Cells(col, row), 0);
}

// Question n with its numbers filled in (the text as it stands when it does
// not take them); true on Yes.
template <typename... Numbers> bool Ask(int n, Numbers... numbers) {
    // Without the message or application service no question is asked and the answer counts as No,
    // so nothing is written.
    if (!Msge || !Application)
        return false;
    std::string text = Msge->Text(n);
    // One 'd' is passed per number, e.g. "dd" for page and spindle; a text that fails the check is
    // shown unfilled.
    if (IsFormatOf(text, std::string(sizeof...(numbers), 'd')))
        text = Format(text, numbers...);
    return Application->MessageBox(text, Msge->Caption(n),
                                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

} // namespace

TCDebu2::TCDebu2(TComponent* Owner) : TForm(Owner) {
    BuildCDebu2(this);
    kit::AddNumberItems(SNo, false);
    // The page list runs from 0 to TWinComms::kLastEepromPage inclusive.
    for (int page = 0; page <= TWinComms::kLastEepromPage; ++page)
        Pag->Items()->Add(IntToStr(page));
    StringGrid->SetRowCommaText(0, "No,Address,Value");
    SetFormStyle(fsMDIChild);
    Show();
}

bool TCDebu2::WordView() const {
    return Typ->ItemIndex() == 1;
}

bool TCDebu2::HexView() const {
    return MenuItem2->Checked();
}

int TCDebu2::Spindle() const {
    return StrToIntDef(SNo->Text(), 0);
}

int TCDebu2::Page() const {
    return StrToIntDef(Pag->Text(), 0);
}

void TCDebu2::FormSettings(int mode) {
    if (mode == 0) {
        RestorePlacement(this, kDebu2Section);
        // Each list's saved position is read back, with 0 as the default.
        SNo->SetItemIndex(kit::ReadListIndex(kDebu2Section, "SpindleNo", SNo->Items()->Count(), 0));
        Pag->SetItemIndex(kit::ReadListIndex(kDebu2Section, "Page", Pag->Items()->Count(), 0));
        Typ->SetItemIndex(kit::ReadListIndex(kDebu2Section, "Type", Typ->Items()->Count(), 0));
        return;
    }
    SavePlacement(this, kDebu2Section);
    const std::pair<const char*, const TComboBox*> lists[] = {
        {"SpindleNo", SNo}, {"Page", Pag}, {"Type", Typ}};
    // A list with nothing chosen leaves its earlier saved entry as it is.
    for (const auto& [key, list] : lists)
        if (list->ItemIndex() >= 0)
            WritePrivateProfileString(kDebu2Section, key, IntToStr(list->ItemIndex()), FormsFile());
}

void TCDebu2::FormShow(TObject*) {
    FormSettings(0);
    // Lays out the grid and reads the page once the saved choices are back.
    ChooseView();
}

void TCDebu2::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCDebu2::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCDebu2::FormKeyPress(TObject*, char& Key) {
    if (Key != kEscape)
        return;
    // Clearing Key stops the Escape press from going any further.
    Key = 0;
    Close();
}

void TCDebu2::TransferPageView(int direction) {
    const bool words = WordView();
    const int count = words ? 8 : 16;
    for (int i = 0; i < count; ++i) {
        // Byte n of the page is the low byte of word n / 2 when n is even.
        const int word = words ? i : i / 2;
        const int shift = words ? 0 : 8 * (i % 2);
        const auto held = static_cast<uint16_t>(Buffer[word]);
        if (direction == 0) {
            const int value = words ? held : (held >> shift) & 0xFF;
            StringGrid->SetCells(2, i + 1, IntToStr(value));
            continue;
        }
        const int value = CellValue(StringGrid, 2, i + 1);
        // A word keeps its low 16 bits. A byte write replaces only its own 8 bits, e.g. word
        // 0x1234 with byte 1 typed as 0xAB becomes 0xAB34.
        if (words)
            Buffer[word] = static_cast<short>(value & 0xFFFF);
        else
            Buffer[word] =
                static_cast<short>((held & ~(0xFF << shift)) | ((value & 0xFF) << shift));
    }
}

void TCDebu2::Receive() {
    // Reads with direction 0 into Buffer; only a good read changes the table and records its
    // spindle and page.
    if (WinComms && WinComms->TransferEepromPage(Spindle(), Page(), 0, Buffer)) {
        shown_ = {Spindle(), Page()};
        readFailed_ = false;
        TransferPageView(0);
        StringGrid->Invalidate();
        return;
    }
    // On failure the table keeps its old values, and readFailed_ makes the next Write ask the
    // longer question.
    readFailed_ = true;
    kit::ShowWarning(kit::kCommError);
}

void TCDebu2::Write() {
    // A spindle chosen since, or a read that failed, leaves the table with
    // the bytes of another page or spindle: the question says whose. Before
    // the first good read the table holds only what was typed into it.
    const int spindle = Spindle(), page = Page();
    const bool plain =
        !shown_ || (shown_->spindle == spindle && shown_->page == page && !readFailed_);
    // E.g. page 3 of spindle 5 was read and spindle 7 then chosen: the question names page 3 and
    // spindle 5, then page 3 and spindle 7.
    if (!(plain ? Ask(kAskWrite, page, spindle)
                : Ask(kAskWriteOther, shown_->page, shown_->spindle, page, spindle)))
        return;
    // The table is copied into Buffer only after Yes, so a No leaves Buffer as it was read.
    TransferPageView(1);
    const bool ok = WinComms && WinComms->TransferEepromPage(spindle, page, 1, Buffer);
    // A failed write leaves shown_ and readFailed_ as they were.
    if (ok) {
        shown_ = {spindle, page};
        readFailed_ = false;
    }
    kit::ShowOutcome(ok);
}

void TCDebu2::Clear() {
    if (!Msge || Msge->AskMessage(kAskClear) != IDYES)
        return;
    const int spindle = Spindle();
    // Sends command 16 to word "C000324" of the spindle; the same word is polled below until it
    // reads 0.
    if (!WinComms || !WinComms->WriteWords(spindle, 1, &kClearCommand, "C000324", 1)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    for (int poll = 0; poll < kClearPolls; ++poll) {
        SleepMs(kClearPollMs);
        // Starts at -1 so a failed read is never taken as done.
        short state = -1;
        if (WinComms->ReadWords(spindle, 1, &state, "C000324", 1) && state == 0) {
            kit::ShowInfo(kit::kDone);
            return;
        }
    }
    // Not reading 0 within the polls counts as a communication error.
    kit::ShowWarning(kit::kCommError);
}

void TCDebu2::ChooseView() {
    const bool words = WordView();
    const int height = words ? kWordViewHeight : kByteViewHeight;
    // One header row plus 8 word rows or 16 byte rows; the window height follows the grid.
    StringGrid->SetRowCount((words ? 8 : 16) + 1);
    StringGrid->SetHeight(height);
    SetClientHeight(StringGrid->Top() + height + 8);
    // The page is read again so the rows are refilled in the new layout.
    Receive();
    StringGrid->Invalidate();
}

void TCDebu2::ComboBoxChange(TObject* Sender) {
    auto* list = dynamic_cast<TComponent*>(Sender);
    if (!list)
        return;
    // Tag 1 rereads the page; Tag 2 changes the layout, which also rereads; other tags do nothing.
    if (list->Tag == 1)
        Receive();
    else if (list->Tag == 2)
        ChooseView();
}

void TCDebu2::MenuItemClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender))
        item->SetChecked(true);
    // Redraws so values appear in the newly checked base; the stored text stays decimal.
    StringGrid->Invalidate();
}

std::string TCDebu2::CellText(int ACol, int ARow) const {
    if (ARow == 0)
        return StringGrid->Cells(ACol, 0);
    if (ACol == 0)
        return Format("%2.2d", ARow - 1);
    if (ACol == 1)
        return Format("%2.2d", Page() * 16 + (ARow - 1) * (WordView() ? 2 : 1));
    // Masking shows negative text as an unsigned value, e.g. -1 as 255 in byte view.
    const int value = CellValue(StringGrid, ACol, ARow) & (WordView() ? 0xFFFF : 0xFF);
    return Format(HexView() ? "%X" : "%d", value);
}

void TCDebu2::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    canvas->Brush()->SetColor((State & gdFixed) ? StringGrid->FixedColor() : StringGrid->Color());
    canvas->FillRect(Rect);
    canvas->Font()->SetColor(StringGrid->Font()->Color());
    // Draws CellText rather than the raw cell, so row numbers, addresses and the base are worked
    // out at paint time.
    canvas->TextOut(Rect.left + 2, Rect.top + 2, CellText(ACol, ARow));
}

void TCDebu2::StringGridGetEditText(TObject*, int ACol, int ARow, std::string& Value) {
    // The editor opens with the value in the chosen base.
    Value = Format(HexView() ? "%X" : "%d", CellValue(StringGrid, ACol, ARow));
}

void TCDebu2::StringGridSetEditText(TObject*, int ACol, int ARow, const std::string& Value) {
    // Hex input is read through a 0x prefix and bad input becomes 0; the cell always stores
    // decimal text.
    const int value = HexView() ? StrToIntDef("0x" + Value, 0) : StrToIntDef(Value, 0);
    StringGrid->SetCells(ACol, ARow, IntToStr(value));
}

void TCDebu2::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        Write();
        break;
    case 1:
        Receive();
        break;
    case 2:
        Clear();
        break;
    // Tag 3 and any other tag close the window.
    default:
        Close();
        break;
    }
}
