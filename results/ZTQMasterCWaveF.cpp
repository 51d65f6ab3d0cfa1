/*
 * Lists the entries of a wave index file through spindle, program and judgement filters and hands
 * the selected waves to its caller. ReadIndex loads the whole file into entries_, and FillList
 * shows the entries that pass, setting each row's data to its entry number. OK and the CSV export
 * both read the selected rows' waves from the data file by that number. On OK the caller's buffer,
 * first entry and option are written through the constructor's pointers. The filters, the open
 * file and its selected rows are kept in the forms settings file between shows.
 */
#include "results/ZTQMasterCWaveF.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWave.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

FormRef<TCWaveF> CWaveF;

namespace {

constexpr const char* kWaveFSection = "CWaveF";
constexpr const char* kWaveSection = "CWave";
constexpr int kRememberedRows = 30;
// An index file is read whole: one beyond this many entries is refused.
constexpr std::int64_t kMaxEntries = 4 * 1024 * 1024;

// The result text of each list column.
constexpr uint32_t kColumnMasks[TCWaveF::kColumns] = {
    0x1,       // SP-Pr
    0x20,      // P.Load
    0x40,      // P.Stroke
    0x80,      // P.Loadrate
    0x1000,    // Cycle_time
    0x2000,    // Judge
    0x8,       // Index
    0x8000000, // Hour
};

// An index read from settings that the list does not have falls back to the first item.
int BoundedIndex(int index, TComboBox* list) {
    return index >= 0 && index < list->Items()->Count() ? index : 0;
}

// Shows the hourglass cursor while it lives and puts back the previous cursor when it leaves
// scope, on every return path.
class HourGlass {
public:
    HourGlass() : previous_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~HourGlass() { Screen->SetCursor(previous_); }

private:
    TCursor previous_;
};

} // namespace

TCWaveF::TCWaveF(const std::string& fileName, WaveRecord* waves30, int* firstEntry, int* option,
                 TComponent* Owner)
    : TForm(Owner), fileName_(fileName), waves_(waves30), firstEntry_(firstEntry), option_(option) {
    BuildCWaveF(this);
    if (Language)
        Language->TranslateForm(this);
    if (Option->ItemIndex() < 0)
        Option->SetItemIndex(0);
}

// ------------------------------------------------------------ settings

void TCWaveF::FormSettings(int save) {
    TIniFile ini(FormsFile());
    if (save == 0) {
        // The remembered file and rows are reapplied by FormShow only when that same index file is
        // listed again.
        rememberedFile_ = ini.ReadString(kWaveFSection, "OpenFileName", "");
        Sp->SetItemIndex(BoundedIndex(ini.ReadInteger(kWaveFSection, "SpItemIndex", 0), Sp));
        Pr->SetItemIndex(BoundedIndex(ini.ReadInteger(kWaveFSection, "PrItemIndex", 0), Pr));
        Ju->SetItemIndex(BoundedIndex(ini.ReadInteger(kWaveFSection, "JuItemIndex", 0), Ju));
        rememberedRows_.clear();
        for (int i = 1; i <= kRememberedRows; ++i) {
            const int row = ini.ReadInteger(kWaveFSection, Format("ListViewSelected%d", i), -1);
            // Reading stops at the first -1, which saving writes into every unused slot.
            if (row == -1)
                break;
            rememberedRows_.push_back(row);
        }
        // The open folder lives in the wave window's section and defaults to the database's data
        // folder.
        openFolder_ = ini.ReadString(kWaveSection, "FileOpenFolder",
                                     DBase ? DBase->DataFolder : std::string());
        return;
    }
    if (save != 1)
        return;
    ini.WriteString(kWaveFSection, "OpenFileName", fileName_);
    ini.WriteInteger(kWaveFSection, "SpItemIndex", Sp->ItemIndex());
    ini.WriteInteger(kWaveFSection, "PrItemIndex", Pr->ItemIndex());
    ini.WriteInteger(kWaveFSection, "JuItemIndex", Ju->ItemIndex());
    // Every slot is reset first, so a shorter selection leaves no rows of an earlier one: 3 rows
    // now after 10 before leaves slots 4 to 10 at -1.
    for (int i = 1; i <= kRememberedRows; ++i)
        ini.WriteInteger(kWaveFSection, Format("ListViewSelected%d", i), -1);
    int n = 0;
    for (TListItem* row : SelectedRows()) {
        // Only the first 30 selected rows in list order are kept.
        if (++n > kRememberedRows)
            break;
        ini.WriteInteger(kWaveFSection, Format("ListViewSelected%d", n), row->Index());
    }
    ini.WriteString(kWaveSection, "FileOpenFolder", openFolder_);
}

// ------------------------------------------------------------ life

void TCWaveF::FormShow(TObject*) {
    FormSettings(0);
    OpenDialog->DefaultExt = "ggi";
    OpenDialog->Filter = Format("ZTQ Wave file(*.%s)|*.%s", "ggi", "ggi");
    OpenDialog->InitialDir = openFolder_;
    ListView->Items()->Clear();
    if (!fileName_.empty() && ReadIndex(fileName_)) {
        FillList();
        // Restored row numbers are list positions under the restored filters, so they are
        // reapplied only to the same file.
        if (fileName_ == rememberedFile_) {
            TListItem* last = nullptr;
            for (int row : rememberedRows_) {
                // A row the list no longer has is passed over.
                if (TListItem* item = ListView->Items()->Item(row)) {
                    item->SetSelected(true);
                    last = item;
                }
            }
            if (last)
                last->MakeVisible(false);
        }
    }
    UpdateButtons();
    if (ListView->CanFocus())
        ListView->SetFocus();
}

void TCWaveF::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCWaveF::FormCloseQuery(TObject*, bool& CanClose) {
    FormSettings(1);
    CanClose = true;
}

// ------------------------------------------------------------ the index file

bool TCWaveF::ReadIndex(const std::string& path) {
    HourGlass busy;
    std::vector<WaveIndexRecord> table;
    bool ok = false;
    const std::int64_t size = FileSize(path);
    // A negative size is refused, as is a file of more than kMaxEntries whole records. Trailing
    // bytes short of a record are ignored, so a file of 2.5 records gives 2 entries.
    if (size >= 0 && size / static_cast<std::int64_t>(sizeof(WaveIndexRecord)) <= kMaxEntries) {
        std::ifstream in(path, std::ios::binary);
        const std::size_t count = static_cast<std::size_t>(size) / sizeof(WaveIndexRecord);
        table.resize(count);
        // An empty file is a valid empty index; otherwise the read must deliver every byte.
        ok = in && (count == 0 || in.read(reinterpret_cast<char*>(table.data()),
                                          static_cast<std::streamsize>(count * sizeof table[0])));
    }
    if (!ok) {
        kit::ShowFileWarning(path);
        return false;
    }
    // The table replaces entries_ only after a full read, so a failed open leaves the previous
    // entries and list as they were.
    entries_ = std::move(table);
    StatusBar->SetHint(path);
    StatusBar->Panels(kPanelFile)->SetText(ExtractFileName(path));
    // The last file read sets the folder that the open dialog starts in and that settings save.
    openFolder_ = ExtractFilePath(path);
    return true;
}

void TCWaveF::FillList() {
    HourGlass busy;
    TListItems* items = ListView->Items();
    items->BeginUpdate();
    items->Clear();
    // A box with no selection filters as its first item; the judge index is passed as it stands.
    const int spindle = std::max(Sp->ItemIndex(), 0);
    const int program = std::max(Pr->ItemIndex(), 0);
    const int judge = Ju->ItemIndex(); // 0 ALL, 1 OK, 2 NG
    int rows = 0, ng = 0;
    std::string text;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const ResultRecord& r = entries_[e].Result;
        if (!TDBase::PassesFilter(r, spindle, program, judge))
            continue;
        TListItem* item = items->Add();
        // The row keeps its position in entries_, which RowEntry checks and ReadWave uses as the
        // entry number.
        item->SetData(static_cast<std::intptr_t>(e));
        for (int c = 0; c < kColumns; ++c) {
            text.clear();
            if (DBase)
                DBase->FormatResult(&r, text, kColumnMasks[c], 0);
            if (c == 0)
                item->SetCaption(text);
            else
                item->SubItems()->Add(text);
        }
        ++rows;
        // Any non-zero judgement counts as NG in the status bar.
        if (TDBase::JudgeResult(&r) != 0)
            ++ng;
    }
    items->EndUpdate();
    StatusBar->Panels(kPanelRows)->SetText(IntToStr(rows));
    StatusBar->Panels(kPanelNg)->SetText(IntToStr(ng));
    UpdateButtons();
}

const WaveIndexRecord* TCWaveF::RowEntry(const TListItem* item) const {
    // A row whose stored number lies outside entries_ gives null.
    if (!item || item->Data() < 0 || static_cast<std::size_t>(item->Data()) >= entries_.size())
        return nullptr;
    return &entries_[static_cast<std::size_t>(item->Data())];
}

std::vector<TListItem*> TCWaveF::SelectedRows() const {
    std::vector<TListItem*> rows;
    TListItems* items = ListView->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Item(i)->Selected())
            rows.push_back(items->Item(i));
    return rows;
}

TColor TCWaveF::CellColour(const TListItem* item, int column) const {
    const WaveIndexRecord* e = RowEntry(item);
    if (!e || column < 0 || column >= kColumns)
        return clBlack;
    // A cell is red when the entry's NG mask has its column's bit; a result whose NG mask includes
    // 0x20 shows P.Load in red.
    return (TDBase::ResultNgMask(e->Result) & kColumnMasks[column]) != 0 ? clRed : clBlack;
}

void TCWaveF::ListViewCustomDrawSubItem(TObject*, TListItem* Item, int SubItem, unsigned,
                                        bool& DefaultDraw) {
    ListView->Canvas()->Font()->SetColor(CellColour(Item, SubItem));
    DefaultDraw = true;
}

// ------------------------------------------------------------ selection

void TCWaveF::UpdateButtons() {
    const bool any = ListView->SelCount() > 0;
    BitBtn3->SetEnabled(any);
    BitBtn4->SetEnabled(any);
}

void TCWaveF::ListViewSelectItem(TObject*, TListItem*, bool) {
    UpdateButtons();
}

void TCWaveF::FilterChange(TObject*) {
    FillList();
}

void TCWaveF::PopupMenu1Popup(TObject*) {
    TListItem* selected = ListView->Selected();
    MenuItem1->SetEnabled(selected != nullptr);
    // Both run entries need a selected row, which is also made the focused one, so SelectRun
    // bounds the run from the same row it starts at.
    MenuItem2->SetEnabled(selected != nullptr);
    if (selected) {
        ListView->SetSelected(selected);
        ListView->SetItemFocused(selected);
    }
    UpdateButtons();
}

void TCWaveF::SelectRun(bool upper) {
    TListItem* selected = ListView->Selected();
    if (!selected)
        return;
    const int i = selected->Index();
    TListItem* focused = ListView->ItemFocused();
    const int f = focused ? focused->Index() : i;
    const int rows = ListView->Items()->Count();
    ValueRange range{};
    range.min = 1;
    // The run may not pass the list's ends or 30 rows: with row 5 focused among 20, upper allows 6
    // (rows 0..5), lower 15 (rows 5..19).
    range.max = upper ? std::min(30, f + 1) : std::min(30, rows - f);
    range.decimals = 0;
    std::strncpy(range.caption, "Value", sizeof range.caption - 1);
    auto* keypad = new TAKeyN(this);
    const std::string entry = keypad->ExecuteKeypad(&range, "0");
    keypad->Free();
    // A non-numeric entry or 0 selects nothing; larger values are clipped to the bound.
    const int n = std::clamp(StrToIntDef(entry, 0), 0, static_cast<int>(range.max));
    const int first = upper ? i - n + 1 : i;
    // Rows join the current selection rather than replacing it. For example, upper with n 3 from
    // row 5 adds rows 3, 4 and 5.
    for (int r = std::max(first, 0); r < first + n && r < rows; ++r)
        ListView->Items()->Item(r)->SetSelected(true);
    UpdateButtons();
}

void TCWaveF::MenuItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // Tag 1 is the upper run; any other tag, the lower.
    if (item)
        SelectRun(item->Tag == 1);
}

// ------------------------------------------------------------ CSV

std::string TCWaveF::CsvName(const std::string& folder, const WaveRecord& wave) const {
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    base += ChangeFileExt(ExtractFileName(fileName_), "");
    // For example, folder /data, index run.ggi, spindle 3 and index 42 give /data/run_03_0042.csv.
    return Format("%s_%2.2d_%4.4d.csv", base.c_str(), wave.Result.Spindle, wave.Result.Index);
}

int TCWaveF::SaveCsv(const std::string& folder) {
    // Without a database no wave can be read, so nothing is written.
    if (!DBase)
        return 0;
    std::set<std::string> written;
    int files = 0;
    for (TListItem* row : SelectedRows()) {
        const WaveIndexRecord* e = RowEntry(row);
        if (!e)
            continue;
        // A wave that cannot be read gives no file.
        WaveRecord wave{};
        const uint32_t entry = static_cast<uint32_t>(row->Data());
        if (!DBase->ReadWave(fileName_, &wave, entry))
            continue;
        std::string path = CsvName(folder, wave);
        // Two waves of one name: the later one carries its entry.
        if (!written.insert(path).second) {
            // If run_03_0042.csv is taken, the wave of entry 17 becomes run_03_0042_17.csv.
            path = ChangeFileExt(path, "") + Format("_%u", entry) + ".csv";
            written.insert(path);
        }
        // A folder that refuses one file (full, read-only) refuses those
        // after it too: the export stops at the first with one warning.
        if (!TCWave::SaveWaveCsv(path, wave)) {
            kit::ShowFileWarning(path);
            break;
        }
        ++files;
    }
    return files;
}

// ------------------------------------------------------------ buttons

void TCWaveF::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0: // Open
        // The dialog opens with no name; the listed file changes only when the chosen index reads.
        OpenDialog->FileName.clear();
        OpenDialog->InitialDir = openFolder_;
        if (OpenDialog->Execute() && ReadIndex(OpenDialog->FileName)) {
            fileName_ = OpenDialog->FileName;
            FillList();
        }
        break;
    case 2: { // CSV
        if (ListView->Items()->Count() == 0)
            break;
        const std::string folder =
            Utils ? Utils->BrowseForFolder(this, "Select data save folder",
                                           ExtractFilePath(fileName_))
                  : BrowseForFolder("Select data save folder", ExtractFilePath(fileName_));
        // An empty folder means the browse was cancelled.
        if (!folder.empty())
            SaveCsv(folder);
        break;
    }
    case 3: { // OK
        // The whole buffer is zeroed first, so slots past the waves read hold empty records.
        if (waves_)
            std::memset(static_cast<void*>(waves_), 0, sizeof(WaveRecord) * kMaxWaves);
        const std::vector<TListItem*> rows = SelectedRows();
        int read = 0;
        for (TListItem* row : rows) {
            // Selected rows past 30 waves are not read.
            if (read >= kMaxWaves || !waves_ || !DBase)
                break;
            // A wave that cannot be read is passed over: the next one takes
            // its place.
            WaveRecord wave{};
            if (RowEntry(row) &&
                DBase->ReadWave(fileName_, &wave, static_cast<uint32_t>(row->Data())))
                waves_[read++] = wave;
        }
        // The first entry comes from the first selected row even when its wave could not be read.
        // With no selection, both outputs are left alone, yet the result is still OK.
        if (!rows.empty()) {
            if (firstEntry_)
                *firstEntry_ = static_cast<int>(rows.front()->Data());
            if (option_)
                *option_ = std::max(Option->ItemIndex(), 0);
        }
        SetModalResult(mrOk);
        break;
    }
    case 4:
        SetModalResult(mrCancel);
        break;
    default:
        break;
    }
}
