#include "maintenance/ZTQMasterAMemory.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterAMemoryI.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

FormRef<TAMemory> AMemory;

namespace {

constexpr const char* kMemorySection = "AMemory";

// The system asked the program to end while a receive or a fill runs.
bool EndRequested() {
    return Application && Application->EndRequested();
}

constexpr const char* kItemsFile = "MemoryControlItems.gls";
constexpr const char* kAddressFile = "MemoryControlAddress.gls";
constexpr int kAskFill = 108;
constexpr int kSpindleItems = 100; // "00" .. "99"
constexpr int kMaxHistory = 100;
constexpr int kDefaultHistory = 10;
constexpr int kLastAddress = 999999;
// Text placement in a cell (flags of GetTextPosition).
constexpr int kCentred = 4 | 8;
constexpr int kRightCentred = 32 | 8;

std::string Translated(const char* key, const char* def) {
    return Language ? Language->GetText(kMemorySection, key, def) : std::string(def);
}

// An address of the controller's memory: R, D or C and up to six digits.
struct Area {
    char letter = 0;
    int start = 0;
};

std::optional<Area> ParseAddress(const std::string& text) {
    if (text.size() < 2 || text.size() > 7)
        return std::nullopt;
    const char letter = text[0];
    if (letter != 'R' && letter != 'D' && letter != 'C')
        return std::nullopt;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    return Area{letter, StrToIntDef(text.substr(1), 0)};
}

std::string AddressText(char letter, int number) {
    return Format("%c%06d", letter, number);
}

// "Column(%d-%d)" and its translation, filled in when it takes exactly two
// integers; any other text is shown as it stands.
std::string RangeHint(const char* key, const char* def, int max) {
    const std::string text = Translated(key, def);
    return IsFormatOf(text, "dd") ? Format(text, 1, max) : text;
}

int Bounded(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

// A receive or fill under way: the button cancels it and the window stays
// open until it ends, also when a handler throws. It is a transfer for the
// system's end.
class RunGuard {
public:
    RunGuard(bool& busy, const std::function<void()>& end) : busy_(busy), end_(end) {
        busy_ = true;
    }
    ~RunGuard() {
        busy_ = false;
        end_();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    bool& busy_;
    std::function<void()> end_;
    TransferUnderWay transfer_;
};

} // namespace

TAMemory::TAMemory(TComponent* Owner) : TForm(Owner), buffer_(std::make_unique<MemoryBuffer>()) {
    BuildAMemory(this);
    for (int i = 0; i < kSpindleItems; ++i)
        SNo->Items()->Add(Format("%2.2d", i));
    if (Language)
        Language->TranslateForm(this);
    receiveCaption_ = BitBtn1->Caption();
    ProgressBar = new TProgressBar(this);
    ProgressBar->SetParent(StatusBar);
    const TRect panel = StatusBar->PanelRect(1);
    ProgressBar->SetBounds(panel.left, panel.top, panel.Width(), panel.Height());
    ProgressBar->Smooth = true;
    ProgressBar->SetStep(1);
    SetFormStyle(fsMDIChild);
    Show();
}

// --- settings and lists ---------------------------------------------------------

void TAMemory::TransferFormSettings(int mode) {
    const std::string forms = FormsFile();
    auto readInt = [&](const char* key, int def) {
        return GetPrivateProfileInt(kMemorySection, key, def, forms);
    };
    auto write = [&](const char* key, const std::string& value) {
        WritePrivateProfileString(kMemorySection, key, value, forms);
    };
    if (mode == 0) {
        RestorePlacement(this, kMemorySection, Placement::PositionAndSize);
        SNo->SetItemIndex(kit::ReadListIndex(kMemorySection, "SpindleNo", kSpindleItems, 0));
        Adr->SetText(GetPrivateProfileString(kMemorySection, "Adr", "D000000", forms));
        Col->SetText(GetPrivateProfileString(kMemorySection, "Col", "8", forms));
        Row->SetText(GetPrivateProfileString(kMemorySection, "Row", "5", forms));
        Dec->SetItemIndex(kit::ReadListIndex(kMemorySection, "Dec", 2, 0));
        StringGrid->SetColCount(Bounded(readInt("StringGridColCount", StringGrid->ColCount()), 2,
                                        MemoryBuffer::kColumns + 1));
        StringGrid->SetRowCount(Bounded(readInt("StringGridRowCount", StringGrid->RowCount()), 2,
                                        MemoryBuffer::kRows + 1));
        AddressHistoryCount =
            Bounded(readInt("AddressHistoryCount", kDefaultHistory), 0, kMaxHistory);
        return;
    }
    SavePlacement(this, kMemorySection, Placement::PositionAndSize);
    if (SNo->ItemIndex() >= 0)
        write("SpindleNo", IntToStr(SNo->ItemIndex()));
    write("Adr", Adr->Text());
    write("Col", Col->Text());
    write("Row", Row->Text());
    if (Dec->ItemIndex() >= 0)
        write("Dec", IntToStr(Dec->ItemIndex()));
    write("StringGridColCount", IntToStr(StringGrid->ColCount()));
    write("StringGridRowCount", IntToStr(StringGrid->RowCount()));
    write("AddressHistoryCount", IntToStr(AddressHistoryCount));
}

void TAMemory::LoadAddressHistory() {
    std::vector<std::string> kept;
    TStringList lines;
    const std::string path = ShippedFile(kAddressFile);
    if (FileExists(path) && lines.LoadFromFile(path)) {
        for (const std::string& line : lines) {
            const std::string address = UpperCase(Trim(line));
            if (ParseAddress(address))
                kept.push_back(address);
        }
    }
    // The newest entries are at the end.
    const size_t keep = static_cast<size_t>(AddressHistoryCount);
    if (kept.size() > keep)
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(keep));
    const std::string text = Adr->Text();
    Adr->Items()->Clear();
    for (const std::string& a : kept)
        Adr->Items()->Add(a);
    Adr->SetText(text);
}

void TAMemory::SaveAddressHistory() {
    TStringList lines;
    for (int i = 0; i < Adr->Items()->Count(); ++i)
        lines.Add(Adr->Items()->Strings(i));
    // Only a list for the next start: a failed write changes nothing else.
    WriteFileAtomic(ShippedFile(kAddressFile), lines.Text());
}

void TAMemory::RememberAddress(const std::string& address) {
    TStringItems* items = Adr->Items();
    if (items->IndexOf(address) >= 0)
        return;
    const std::string text = Adr->Text();
    items->Add(address);
    while (items->Count() > AddressHistoryCount)
        items->Delete(0);
    Adr->SetText(text);
}

void TAMemory::LoadItems() {
    itemLines_.clear();
    Nam->Items()->Clear();
    TStringList lines;
    const std::string path = ShippedFile(kItemsFile);
    if (!FileExists(path) || !lines.LoadFromFile(path))
        return;
    for (const std::string& line : lines) {
        if (Trim(line).empty())
            continue;
        itemLines_.push_back(SplitCommaText(line));
        const std::vector<std::string>& items = itemLines_.back();
        Nam->Items()->Add(items.empty() ? std::string() : items[0]);
    }
}

// --- lifetime -----------------------------------------------------------------

void TAMemory::FormShow(TObject*) {
    std::memset(buffer_.get(), 0, sizeof *buffer_);
    TransferFormSettings(0);
    LoadAddressHistory();
    LoadItems();
    StringGrid->SetCells(0, 0, "Address");
    busy_ = false;
    Col->SetHint(RangeHint("ColHint", "Column(%d-%d)", MemoryBuffer::kColumns));
    Row->SetHint(RangeHint("RowHint", "Row(%d-%d)", MemoryBuffer::kRows));
}

void TAMemory::FormCloseQuery(TObject*, bool& CanClose) {
    // A receive or fill lets messages run: the window it works on stays.
    if (busy_) {
        CanClose = false;
        return;
    }
    SaveSettings();
}

void TAMemory::SaveSettings() {
    SaveAddressHistory();
    TransferFormSettings(1);
}

void TAMemory::FormClose(TObject*, TCloseAction& Action) {
    Timer->SetEnabled(false);
    Action = caFree;
}

void TAMemory::FormKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        Key = 0;
        Close();
        return;
    }
    if (Key != '\r')
        return;
    // Enter moves on along the row of entries; the grid and the button take
    // their own Enter.
    TWinControl* const order[] = {SNo, Nam, Adr, Col, Row, Dec, BitBtn1};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        if (order[i]->Focused()) {
            Key = 0;
            order[i + 1]->SetFocus();
            return;
        }
    }
}

// --- entries ------------------------------------------------------------------

int TAMemory::BoundedCount(TEdit* edit, int max) {
    const int count = Bounded(StrToIntDef(Trim(edit->Text()), 0), 1, max);
    edit->SetText(IntToStr(count));
    return count;
}

void TAMemory::EditExit(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit)
        return;
    const int max = edit == Col ? MemoryBuffer::kColumns : MemoryBuffer::kRows;
    const std::optional<int> typed = TryStrToInt(Trim(edit->Text()));
    if (!typed || *typed < 1 || *typed > max)
        BoundedCount(edit, max);
}

void TAMemory::ComboBoxChange(TObject* Sender) {
    if (Sender == Dec) {
        StringGrid->Invalidate();
        return;
    }
    if (Sender != Nam)
        return;
    const int index = Nam->ItemIndex();
    if (index < 0 || index >= static_cast<int>(itemLines_.size()))
        return;
    const std::vector<std::string>& items = itemLines_[static_cast<size_t>(index)];
    auto item = [&items](size_t n) { return n < items.size() ? Trim(items[n]) : std::string(); };
    Adr->SetText(item(1));
    Col->SetText(IntToStr(StrToIntDef(item(2), 0)));
    Row->SetText(IntToStr(StrToIntDef(item(3), 0)));
    Dec->SetItemIndex(StrToIntDef(item(4), 0) == 1 ? 1 : 0);
    StringGrid->Invalidate();
}

bool TAMemory::Hex() const {
    return Dec->ItemIndex() == 1;
}

void TAMemory::ShowStatus(int n, const std::string& text) {
    StatusBar->Panels(n)->SetText(text);
}

// --- receive and fill -----------------------------------------------------------

void TAMemory::BitBtnClick(TObject*) {
    if (busy_) {
        stop_ = true;
        return;
    }
    Receive();
}

class TAMemory::TimerHold {
public:
    explicit TimerHold(TAMemory& w) : w_(w) {
        if (w_.timerHeld_++ == 0)
            w_.Timer->SetEnabled(false);
    }
    ~TimerHold() {
        if (--w_.timerHeld_ == 0)
            w_.Timer->SetEnabled(!w_.AutoNo->Checked());
    }
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

private:
    TAMemory& w_;
};

void TAMemory::TimerTimer(TObject*) {
    // A tick already on its way when a value entry or a fill held the timer
    // does nothing: through the button it would re-read the area or stop the
    // fill.
    if (timerHeld_ > 0)
        return;
    Timer->SetEnabled(false);
    BitBtnClick(BitBtn1);
    // The tick's receive may have turned auto receive off.
    Timer->SetEnabled(timerHeld_ == 0 && !AutoNo->Checked());
}

void TAMemory::BeginRun(int steps) {
    BitBtn1->SetCaption(Translated("Cancel", "Cancel"));
    ProgressBar->SetMax(std::max(steps, 1));
    ProgressBar->SetPosition(0);
    stop_ = false;
}

void TAMemory::EndRun() {
    ProgressBar->SetPosition(0);
    BitBtn1->SetCaption(receiveCaption_);
}

void TAMemory::Receive() {
    const std::string address = UpperCase(Trim(Adr->Text()));
    Adr->SetText(address);
    const int columns = BoundedCount(Col, MemoryBuffer::kColumns);
    const int rows = BoundedCount(Row, MemoryBuffer::kRows);
    const std::optional<Area> area = ParseAddress(address);
    // Nothing is sent for an address the controller does not have.
    if (!area || area->start + static_cast<long long>(columns) * rows - 1 > kLastAddress) {
        if (!AutoNo->Checked()) {
            // Every tick would ask again: auto receive ends.
            AutoNo->SetChecked(true);
            Timer->SetEnabled(false);
        }
        kit::ShowWarning(kit::kInputError);
        return;
    }
    MemoryBuffer& b = *buffer_;
    b.Spindle = StrToIntDef(SNo->Text(), 0);
    b.Columns = columns;
    b.Rows = rows;
    b.Letter = area->letter;
    b.Start = area->start;

    BeginRun(rows);
    StringGrid->SetColCount(columns + 1);
    StringGrid->SetRowCount(rows + 1);
    StringGrid->SetCells(0, 0, "Address");
    for (int c = 0; c < columns; ++c)
        StringGrid->SetCells(c + 1, 0, Format("%2.2d", c));
    for (int r = 1; r <= rows; ++r)
        StringGrid->SetCells(0, r, "");

    bool failed = false;
    int done = 0;
    {
        RunGuard run(busy_, [this] { EndRun(); });
        const std::string device = AddressText(b.Letter, b.Start);
        // The program's end stops the receive as Cancel does.
        for (; done < rows && !stop_ && !failed && !EndRequested(); ++done) {
            if (WinComms &&
                WinComms->ReadWords(b.Spindle, done + 1, &b.At(done, 0), device.c_str(), columns)) {
                StringGrid->SetCells(0, done + 1, AddressText(b.Letter, b.Start + columns * done));
                ProgressBar->StepIt();
            } else {
                failed = true;
            }
            // Cancel and the timer are served after every row.
            if (Application)
                Application->ProcessMessages();
        }
    }
    if (failed) {
        b.Columns = -1;
        b.Rows = -1;
    } else if (done < rows) {
        b.Rows = done;
        StringGrid->SetRowCount(std::max(done + 1, 2));
    }
    b.SearchFlag = 0;
    RememberAddress(address);
    StringGrid->Invalidate();
    ShowStatus(0, failed ? Translated("Error", "Error")
                         : AddressText(b.Letter, b.Start) + " - " +
                               AddressText(b.Letter, b.Start + b.Rows * columns - 1));
    ShowStatus(2, "");
}

bool TAMemory::AskValue(const std::string& address, int16_t& word) {
    // The grid stays as it is while the value is entered.
    TimerHold hold(*this);
    auto* dialog = new TAMemoryI(address, Hex() ? 1 : 0, &word, this);
    const int result = dialog->ShowModal();
    dialog->Free();
    return result == 1;
}

void TAMemory::Fill() {
    MemoryBuffer& b = *buffer_;
    if (busy_ || !b.Holds())
        return;
    // From the value entry to the end of the fill auto receive waits: the
    // spindle and area the question names are the ones written.
    TimerHold hold(*this);
    const int spindle = b.Spindle;
    const int columns = b.Columns;
    const int rows = b.Rows;
    const std::string device = AddressText(b.Letter, b.Start);
    int16_t value = 0;
    if (!AskValue(device, value))
        return;
    // Every word of the area shown in panel 0 is overwritten: only Yes writes.
    if (!Msge || Msge->AskMessageFmt(kAskFill, spindle) != IDYES)
        return;
    const std::vector<short> row(static_cast<size_t>(columns), value);
    bool failed = false;
    int done = 0;
    BeginRun(rows);
    {
        RunGuard run(busy_, [this] { EndRun(); });
        // The program's end stops the fill as Cancel does, after the row in
        // hand: each row goes out whole.
        for (; done < rows && !stop_ && !EndRequested(); ++done) {
            if (WinComms &&
                WinComms->WriteWords(spindle, done + 1, row.data(), device.c_str(), columns))
                ProgressBar->StepIt();
            else
                failed = true; // the next rows are still written
            if (Application)
                Application->ProcessMessages();
        }
    }
    // The area is read again to show what it holds, unless the program ends.
    if (!EndRequested())
        Receive();
    // Part of the area keeps its old words: the grid above shows which.
    if (failed) {
        ShowStatus(2, Translated("WriteError", "Write error"));
        kit::ShowWarning(kit::kCommError);
    } else if (done < rows) {
        kit::ShowWarning(kit::kCancelled);
    }
}

void TAMemory::Search() {
    MemoryBuffer& b = *buffer_;
    if (!b.Holds())
        return;
    int16_t value = 0;
    if (!AskValue(AddressText(b.Letter, b.Start), value))
        return;
    b.SearchFlag = 1;
    b.SearchValue = value;
    StringGrid->Invalidate();
}

// --- single words ---------------------------------------------------------------

void TAMemory::WriteCell(int col, int row) {
    MemoryBuffer& b = *buffer_;
    if (busy_ || !b.Holds() || col < 1 || col > b.Columns || row < 1 || row > b.Rows)
        return;
    const std::optional<Area> area = ParseAddress(StringGrid->Cells(0, row));
    if (!area)
        return;
    const std::string address = AddressText(area->letter, area->start + col - 1);
    int16_t word = b.At(row - 1, col - 1);
    if (!AskValue(address, word))
        return;
    // The grid keeps the spindle's word when the write fails.
    if (!WinComms || !WinComms->WriteWords(b.Spindle, 1, &word, address.c_str(), 1)) {
        ShowStatus(2, Translated("WriteError", "Write error"));
    } else {
        b.At(row - 1, col - 1) = word;
        const bool read =
            WinComms->ReadWords(b.Spindle, 1, &b.At(row - 1, col - 1), address.c_str(), 1);
        ShowStatus(2, read ? std::string() : Translated("ReadError", "Read error"));
    }
    StringGrid->Invalidate();
}

void TAMemory::StringGridKeyPress(TObject*, char& Key) {
    if (Key != '\r')
        return;
    Key = 0;
    WriteCell(StringGrid->Col(), StringGrid->Row());
}

void TAMemory::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    WriteCell(col, row);
}

std::string TAMemory::CellText(int col, int row) const {
    if (col == 0 || row == 0)
        return StringGrid->Cells(col, row);
    const MemoryBuffer& b = *buffer_;
    if (!b.Holds() || col < 0 || row < 0 || col > b.Columns || row > b.Rows)
        return "";
    return TAMemoryI::Text(b.At(row - 1, col - 1), Hex() ? 1 : 0);
}

bool TAMemory::CellMarked(int col, int row) const {
    const MemoryBuffer& b = *buffer_;
    return b.SearchFlag && b.Holds() && col >= 1 && row >= 1 && col <= b.Columns && row <= b.Rows &&
           b.At(row - 1, col - 1) == b.SearchValue;
}

void TAMemory::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    TUtils fallback;
    TUtils& utils = Utils ? *Utils : fallback;
    const bool fixed = ACol == 0 || ARow == 0;
    const bool selected = !fixed && (State & gdSelected) != 0;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fixed      ? StringGrid->FixedColor()
                              : selected ? clHighlight
                                         : StringGrid->Color());
    canvas->FillRect(Rect);
    canvas->Brush()->SetStyle(bsClear);
    const bool marked = CellMarked(ACol, ARow);
    canvas->Font()->SetColor(marked     ? clRed
                             : selected ? clHighlightText
                                        : StringGrid->Font()->Color());
    canvas->Font()->SetStyle(marked ? fsBold : 0);
    const std::string text = CellText(ACol, ARow);
    const TPoint at = utils.GetTextPosition(canvas, text, fixed ? kCentred : kRightCentred, Rect);
    canvas->TextOut(at.x, at.y, text);
}

// --- the pop-up menu ------------------------------------------------------------

void TAMemory::PopupMenuPopup(TObject*) {
    FillMemory->SetEnabled(buffer_->Holds() && !busy_);
    SearchMemory->SetEnabled(buffer_->Holds());
    Save->SetEnabled(!busy_);
}

void TAMemory::MenuItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    switch (item->Tag) {
    case 1:
        Fill();
        return;
    case 2:
        Search();
        return;
    case 4:
        SaveCsv();
        return;
    default:
        break;
    }
    if (item->Tag < 31 || item->Tag > 36)
        return;
    item->SetChecked(true);
    if (item->HelpContext > 0)
        Timer->SetInterval(item->HelpContext);
    // Chosen while a fill runs, the interval starts when the fill has ended.
    Timer->SetEnabled(item->HelpContext > 0 && timerHeld_ == 0);
}

// --- CSV -------------------------------------------------------------------------

std::string TAMemory::CsvText() const {
    // The area of the last receive, whatever the entries show now.
    const MemoryBuffer& b = *buffer_;
    const int columns = b.Holds() ? b.Columns : 0;
    const int rows = b.Holds() ? b.Rows : 0;
    const bool hex = Hex();
    std::string text = "Address";
    for (int c = 0; c < columns; ++c)
        text += Format(",    %02d", c);
    text += "\r\n";
    for (int r = 0; r < rows; ++r) {
        text += AddressText(b.Letter, b.Start + columns * r);
        for (int c = 0; c < columns; ++c) {
            const int16_t word = b.At(r, c);
            text += hex ? Format(",  %04X", static_cast<unsigned>(static_cast<uint16_t>(word)))
                        : Format(",%6d", static_cast<int>(word));
        }
        text += "\r\n";
    }
    return text;
}

void TAMemory::SaveCsv() {
    if (busy_ || !SaveDialog->Execute())
        return;
    if (!WriteFileAtomic(SaveDialog->FileName, CsvText()))
        kit::ShowFileWarning(SaveDialog->FileName);
}
