/*
 * Holds result records in one buffer, filled either from a result file by LoadNumericFile or, in
 * receive mode, by ReceiveRecords, which the one-shot timer starts after FormShow. FillNumericList
 * filters that buffer by the spindle, program and judge boxes into rows_, a list of record
 * indices. The virtual list asks ListViewData for each row's texts. Sorting and deleting only
 * reorder or shrink rows_; save, CSV and print read the rows through rows_ or the list. ForgetRows
 * must empty the list before the buffer is freed or replaced, so that no list row keeps an index
 * into records that are gone.
 */
#include "results/ZTQMasterCNumeF.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCNumeS.h"
#include "results/ZTQMasterCWave.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

FormRef<TCNumeF> CNumeF;
// Starts at 0, so the first column click of the run sorts ascending.
int TCNumeF::SortSwitch = 0;

namespace {

constexpr const char* kNumeFSection = "CNumeF";
constexpr const char* kExtension = "gnd";
// The offset that marks descending, both in SortSwitch and in the Data of ListViewCompare; a
// column index stays below it.
constexpr int kNumeFDescending = 100;
constexpr int kColumnDate = 3;
// Records are read and written as raw bytes of this size, so the file layout is the in-memory
// layout of ResultRecord.
constexpr std::size_t kRecordBytes = sizeof(ResultRecord);

constexpr int kMessageNoAnswer = 6;
constexpr int kMessageNoWave = 101;
constexpr int kMessageTransferStopped = 148;

// Does nothing when Msge is null.
void Warn(int message) {
    if (Msge)
        Msge->ShowWarningMessage(message);
}

// Keeps the trailing slash: "/data/a.gnd" gives "/data/"; a path without '/' gives an empty
// folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "/data/a.gnd" gives "a.gnd"; a path without '/' is its own name.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The default folder of the open and save settings; it is empty without DBase.
std::string NumeFDataFolder() {
    return DBase ? DBase->FolderWithSlash() : std::string();
}

// The number a list text stands for; a text that is no number counts as 0.
double NumberOf(const std::string& text) {
    return StrToFloatDef(text, 0.0);
}

// These columns sort as text; every other column sorts by the value of its text.
bool TextColumn(int column) {
    return column == kColumnDate || column == kColumnJudge || column == kColumnJudgeCode;
}

// -1, 0 or 1 as a comes before, with or after b.
int Order(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int Order(double a, double b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// The rows in the order of their keys, ascending or descending; rows with
// equal keys keep their order. Answers the new row of each old row.
template <class Key>
std::vector<int> SortedRows(std::vector<int>& rows, const std::vector<Key>& keys, bool descending) {
    // A permutation of positions is sorted instead of the rows, so keys[k] stays paired with
    // rows[k] throughout.
    std::vector<int> order(rows.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int>(k);
    // Descending uses o > 0 rather than a reversed range, so rows with equal keys keep their
    // previous order in both directions.
    std::stable_sort(order.begin(), order.end(), [&keys, descending](int a, int b) {
        const int o = Order(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
        return descending ? o > 0 : o < 0;
    });
    std::vector<int> sorted(rows.size());
    // Example: rows {7,2,5} with keys {3,1,2}, ascending: order {1,2,0}, rows become {2,5,7}, and
    // newRowOfOld is {2,0,1}.
    std::vector<int> newRowOfOld(rows.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        sorted[k] = rows[static_cast<std::size_t>(order[k])];
        newRowOfOld[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    }
    rows.swap(sorted);
    return newRowOfOld;
}

} // namespace

TCNumeF::TCNumeF(TComponent* Owner, int spindle, int count)
    : TForm(Owner), modeSpindle(spindle), receiveCount(count) {
    BuildCNumeF(this);
    // With "ALL" at index 0, an entry's index equals its number (index 5 is "05"), which
    // FillNumericList relies on.
    SNo->Items()->Add("ALL");
    PNo->Items()->Add("ALL");
    for (int n = 1; n <= 32; ++n)
        SNo->Items()->Add(Format("%2.2d", n));
    for (int n = 1; n <= 31; ++n)
        PNo->Items()->Add(Format("%2.2d", n));
    SNo->SetItemIndex(0);
    // In receive mode the buffer holds one spindle only, so the spindle box stays at "ALL". The
    // program and judge filters and the Open, Print, Delete, CSV and Setting buttons are hidden;
    // Save and Close remain.
    if (modeSpindle != 0) {
        SNo->SetEnabled(false);
        for (TControl* c : {static_cast<TControl*>(Label2), static_cast<TControl*>(Label3),
                            static_cast<TControl*>(PNo), static_cast<TControl*>(Jud),
                            static_cast<TControl*>(BitBtn1), static_cast<TControl*>(BitBtn3),
                            static_cast<TControl*>(BitBtn4), static_cast<TControl*>(BitBtn5),
                            static_cast<TControl*>(BitBtn6)})
            c->SetVisible(false);
    }
    // These are set in both modes, so hidden boxes filter nothing.
    PNo->SetItemIndex(0);
    Jud->SetItemIndex(0);
    if (Language)
        Language->TranslateForm(this);
    // A child of the main window, visible at once; shown only now so that
    // FormShow finds the translated texts.
    SetFormStyle(fsMDIChild);
    Show();
}

void TCNumeF::FormShow(TObject*) {
    LoadSaveSettings(0);
    OpenDialog1->DefaultExt = kExtension;
    OpenDialog1->Filter = Format("ZTQ Numerical file(*.%s)|*.%s", kExtension, kExtension);
    OpenDialog1->InitialDir = openFolder;
    SaveDialog1->InitialDir = saveFolder;
    // Every show starts with an empty list and no buffer. ForgetRows comes first, so the list
    // holds no index into the freed records.
    ForgetRows();
    ApplyColumnVisibility();
    records.reset();
    recordCount = 0;
    recordRoom = 0;
    // The download runs once the window is stored and shown, never inside
    // its construction.
    if (modeSpindle != 0 && !receiveStarted_)
        ReceiveTimer->SetEnabled(true);
}

void TCNumeF::ReceiveTimerTimer(TObject*) {
    // Disabled first so that it fires once; receiveStarted_ also stops a second download if the
    // timer is enabled again.
    ReceiveTimer->SetEnabled(false);
    if (receiveStarted_)
        return;
    receiveStarted_ = true;
    ReceiveRecords();
}

void TCNumeF::ReceiveRecords() {
    // The ring size is NumeCount clamped to 1..kMaxNumeCount, or kMaxNumeCount without WinComms.
    const int ring = WinComms ? std::clamp<int>(WinComms->NumeCount, 1, TWinComms::kMaxNumeCount)
                              : TWinComms::kMaxNumeCount;
    ForgetRows();
    // One record more than the ring. All records are zeroed, so a record that was never received
    // reads Spindle 0, which the scan below depends on.
    recordRoom = ring + 1;
    records = std::make_unique<ResultRecord[]>(static_cast<std::size_t>(recordRoom));
    std::memset(records.get(), 0, kRecordBytes * static_cast<std::size_t>(recordRoom));
    recordCount = 0;
    int result = -1;
    if (WinComms) {
        // downloading_ and OnDownloading bracket the blocking receive call.
        downloading_ = true;
        if (OnDownloading)
            OnDownloading(true);
        result = WinComms->ReceiveStoredResults(modeSpindle, records.get(), this, receiveCount);
        downloading_ = false;
        if (OnDownloading)
            OnDownloading(false);
    }
    if (result == TWinComms::kDownloadRefused) {
        // Another transfer holds the wait dialog and nothing was asked of the
        // controller: the list stays empty and that transfer goes on.
    } else if (result == -1) {
        // No answer, which is also the result when there is no WinComms.
        Warn(kMessageNoAnswer);
    } else if (static_cast<std::uint32_t>(result) & 0x80000000u) {
        // Bit 31 marks a stopped transfer, and the count is in the low 16 bits: 0x80000005 keeps 5
        // records, capped at recordRoom.
        recordCount = std::min<int>(static_cast<int>(static_cast<std::uint32_t>(result) & 0xFFFFu),
                                    recordRoom);
        Warn(kMessageTransferStopped);
    } else {
        // A download cancelled in the wait dialog ends at the first record
        // that was not received.
        const int n = std::min(result, recordRoom);
        // Example: result 10, with records 0 to 3 filled and record 4 zero, gives recordCount 4.
        int k = 0;
        while (k < n && records[static_cast<std::size_t>(k)].Spindle != 0)
            ++k;
        recordCount = k;
    }
    // Runs in every case, so a refused or failed download shows an empty list.
    FillNumericList();
}

void TCNumeF::FormCloseQuery(TObject*, bool& CanClose) {
    // The settings are saved at every close query; closing is never refused.
    LoadSaveSettings(1);
    CanClose = true;
}

void TCNumeF::FormClose(TObject*, TCloseAction& Action) {
    // The form frees itself once closed.
    Action = caFree;
}

void TCNumeF::FormKeyPress(TObject*, char& Key) {
    // Escape closes the form, and the key is consumed.
    if (Key == 27) {
        Key = 0;
        Close();
    }
}

void TCNumeF::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kNumeFSection, Placement::PositionAndSize);
        for (int i = 0; i < kNumericColumns; ++i) {
            const TListColumn* c = ListView->Columns()->Items(i);
            // The widths come from the columns, not from the file: MaxWidth when it is above 1,
            // otherwise Width. ApplyColumnVisibility sets MaxWidth 1 on a hidden column.
            columnSet.Width[i] = c->MaxWidth() > 1 ? c->MaxWidth() : c->Width();
            // Only visibility is stored; a missing key means visible.
            columnSet.Visible[i] = ini.ReadInteger(kNumeFSection, Format("ItemChecked%d", i), 1);
        }
        openFolder = ini.ReadString(kNumeFSection, "FileOpenFolder", NumeFDataFolder());
        saveFolder = ini.ReadString(kNumeFSection, "FileSaveFolder", NumeFDataFolder());
        return;
    }
    // Any mode other than 0 or 1 does nothing.
    if (mode != 1)
        return;
    SavePlacement(this, kNumeFSection, Placement::PositionAndSize);
    for (int i = 0; i < kNumericColumns; ++i)
        ini.WriteInteger(kNumeFSection, Format("ItemChecked%d", i), columnSet.Visible[i]);
    ini.WriteString(kNumeFSection, "FileOpenFolder", openFolder);
    ini.WriteString(kNumeFSection, "FileSaveFolder", saveFolder);
}

void TCNumeF::ApplyColumnVisibility() {
    for (int i = 0; i < kNumericColumns; ++i) {
        TListColumn* c = ListView->Columns()->Items(i);
        // A shown column is pinned at its width by equal minimum and maximum; a hidden one is held
        // at width 0.
        if (columnSet.Visible[i] != 0) {
            c->SetMinWidth(columnSet.Width[i]);
            c->SetMaxWidth(columnSet.Width[i]);
            c->SetWidth(columnSet.Width[i]);
        } else {
            c->SetMinWidth(0);
            c->SetMaxWidth(1);
            c->SetWidth(0);
        }
    }
}

void TCNumeF::FillNumericList() {
    // The list asks for the texts of the rows it shows (ListViewData).
    TListItems* items = ListView->Items();
    items->BeginUpdate();
    rows_.clear();
    // Index 0 is "ALL" and lets everything pass; any other index is the spindle or program number
    // itself.
    const int spindle = SNo->ItemIndex();
    const int program = PNo->ItemIndex();
    const int judge = Jud->ItemIndex();
    // Without DBase no row is listed.
    for (int i = 0; i < recordCount && DBase; ++i) {
        const ResultRecord& r = records[static_cast<std::size_t>(i)];
        if (spindle > 0 && spindle != r.Spindle)
            continue;
        if (program > 0 && program != r.Program)
            continue;
        // JudgeResult 0 counts as OK. Judge index 1 keeps only OK rows, 2 keeps only NG rows, and
        // 0 keeps all.
        const bool ok = TDBase::JudgeResult(&r) == 0;
        if ((judge == 1 && !ok) || (judge == 2 && ok))
            continue;
        rows_.push_back(i);
    }
    // Only the count is set; the texts come later from ListViewData.
    items->SetCount(static_cast<int>(rows_.size()));
    items->EndUpdate();
}

void TCNumeF::ForgetRows() {
    rows_.clear();
    ListView->Items()->Clear();
}

void TCNumeF::ColumnText(const ResultRecord& record, int column, std::string& text) const {
    if (DBase)
        DBase->FormatResult(&record, text, masks.Low(column), masks.High(column));
    else
        text.clear();
}

void TCNumeF::ListViewData(TObject*, TListItem* Item) {
    const int row = Item->Index();
    // Both checks skip rows that are asked for after rows_ shrank or the buffer was dropped.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    const int index = rows_[static_cast<std::size_t>(row)];
    if (index < 0 || index >= recordCount)
        return;
    const ResultRecord& r = records[static_cast<std::size_t>(index)];
    // The record index goes into Data, so RowRecord, CellColour and ShowWave find the record
    // whatever the sort order.
    Item->SetData(index);
    std::string text;
    ColumnText(r, 0, text);
    Item->SetCaption(text);
    TListSubItems* sub = Item->SubItems();
    sub->Reserve(kNumericColumns - 1);
    for (int c = 1; c < kNumericColumns; ++c) {
        ColumnText(r, c, text);
        sub->Add(text);
    }
}

const ResultRecord* TCNumeF::RowRecord(const TListItem* item) const {
    // Data is checked against recordCount, so an item left over from a dropped buffer gives null.
    if (!item || item->Data() < 0 || item->Data() >= recordCount)
        return nullptr;
    return &records[static_cast<std::size_t>(item->Data())];
}

TColor TCNumeF::CellColour(const TListItem* item, int column) const {
    const ResultRecord* r = RowRecord(item);
    if (!r || column < 0 || column >= kNumericColumns)
        return clBlack;
    // Example: an NG mask of 0x4 against a column mask of 0x6 shares bit 0x4, so the cell is red;
    // against a column mask of 0x2 it is black.
    return (TDBase::ResultNgMask(*r) & masks.Mask[static_cast<std::size_t>(column)]) != 0 ? clRed
                                                                                          : clBlack;
}

void TCNumeF::ListViewCustomDrawSubItem(TObject*, TListItem* Item, int SubItem, TCustomDrawState,
                                        bool& DefaultDraw) {
    // The colour is set on the list canvas, and the default drawing then uses it.
    ListView->Canvas()->Font()->SetColor(CellColour(Item, SubItem));
    DefaultDraw = true;
}

void TCNumeF::ComboBoxChange(TObject*) {
    FillNumericList();
}

void TCNumeF::ListViewSelectItem(TObject*, TListItem*, bool Selected) {
    // Delete follows the latest select or deselect event.
    BitBtn4->SetEnabled(Selected);
}

void TCNumeF::ListViewColumnClick(TObject*, TListColumn* Column) {
    if (!Column)
        return;
    const int column = Column->Index();
    // The direction is taken before SortSwitch flips below. Because the switch is static, clicks
    // alternate ascending and descending across every column and every viewer.
    const bool descending = SortSwitch >= kNumeFDescending;
    // Each row's text of the column is taken once, then the rows are put in
    // the order ListViewCompare gives: texts as text, numbers by value.
    std::vector<int> newRowOfOld;
    std::string text;
    if (TextColumn(column)) {
        std::vector<std::string> keys(rows_.size());
        for (std::size_t k = 0; k < rows_.size(); ++k)
            ColumnText(records[static_cast<std::size_t>(rows_[k])], column, keys[k]);
        newRowOfOld = SortedRows(rows_, keys, descending);
    } else {
        std::vector<double> keys(rows_.size());
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            ColumnText(records[static_cast<std::size_t>(rows_[k])], column, text);
            // A text that is no number sorts as 0.
            keys[k] = NumberOf(text);
        }
        newRowOfOld = SortedRows(rows_, keys, descending);
    }
    // The list is told where each old row went.
    ListView->Items()->Reordered(newRowOfOld);
    SortSwitch = SortSwitch == 0 ? kNumeFDescending : 0;
}

void TCNumeF::ListViewCompare(TObject*, TListItem* Item1, TListItem* Item2, std::intptr_t Data,
                              int& Compare) {
    // Example: Data 112 is column 12 descending, so the order is negated; Data 12 is the same
    // column ascending.
    const int column = static_cast<int>(Data % kNumeFDescending);
    const std::string& a = Item1->ColumnText(column);
    const std::string& b = Item2->ColumnText(column);
    const int order = TextColumn(column) ? Order(a, b) : Order(NumberOf(a), NumberOf(b));
    Compare = Data < kNumeFDescending ? order : -order;
}

void TCNumeF::LoadNumericFile(const std::string& path) {
    // The list is emptied before the old buffer is freed.
    ForgetRows();
    records.reset();
    recordCount = 0;
    recordRoom = 0;
    // Only a regular file counts; whole records only, a trailing partial
    // record is left out.
    const std::uint32_t size = DBase ? DBase->DataFileSize(path) : 0;
    // Example: a size of 10 records plus 5 bytes gives count 10.
    const int count = static_cast<int>(size / kRecordBytes);
    std::ifstream in(path, std::ios::binary);
    if (count > 0 && in) {
        try {
            // Two zeroed records beyond the file's records.
            recordRoom = count + 2;
            records = std::make_unique<ResultRecord[]>(static_cast<std::size_t>(recordRoom));
            std::memset(records.get(), 0, kRecordBytes * static_cast<std::size_t>(recordRoom));
            // A short read leaves recordCount at 0.
            if (in.read(reinterpret_cast<char*>(records.get()),
                        static_cast<std::streamsize>(kRecordBytes) * count))
                recordCount = count;
        } catch (const std::bad_alloc&) {
            // When memory runs out, the file shows as empty.
            records.reset();
            recordRoom = 0;
        }
    }
    // The name, the count and the folder are recorded even when nothing was loaded.
    currentFile = path;
    StatusBar1->Panels(0)->SetText(NameOf(path));
    StatusBar1->Panels(1)->SetText(IntToStr(recordCount));
    openFolder = FolderOf(path);
}

bool TCNumeF::SaveNumericRecords(const std::string& path) {
    if (!DBase)
        return false;
    std::vector<int> rows = rows_;
    // Sorted by record index, so the file gets the records in their buffer order, not in the
    // list's sort order.
    std::sort(rows.begin(), rows.end());
    // One append of every listed record: a file that cannot take them all
    // keeps none of them, and one that was not there is not left behind.
    std::vector<char> block(rows.size() * kRecordBytes);
    for (std::size_t k = 0; k < rows.size(); ++k)
        std::memcpy(block.data() + k * kRecordBytes, &records[static_cast<std::size_t>(rows[k])],
                    kRecordBytes);
    const TAppendUndo undo({path});
    // With no rows nothing is written, and that counts as success.
    const bool ok = block.empty() ||
                    DBase->WriteDataBlock(path, block.data(), static_cast<uint32_t>(block.size()),
                                          TDBase::kAppend);
    if (!ok)
        undo.Restore();
    // The folder is remembered even when the save fails.
    saveFolder = FolderOf(path);
    return ok;
}

bool TCNumeF::ExportNumericCsv(const std::string& path) {
    if (!DBase)
        return false;
    const std::string& sep = DBase->ListSeparator;
    std::string text;
    for (int i = 0; i < kNumericColumns; ++i)
        text += ListView->Columns()->Items(i)->Caption() + sep;
    text += "\r\n";
    std::string line;
    // Rows are written in list order, after sorting and deleting. The CSV masks are used, not the
    // column masks.
    for (int index : rows_) {
        const ResultRecord* r = &records[static_cast<std::size_t>(index)];
        DBase->FormatResult(r, line, TDBase::kCsvMaskLow, TDBase::kCsvMaskHigh);
        text += line;
        text += "\r\n";
    }
    return WriteFileAtomic(path, text);
}

void TCNumeF::PrintNumericList() {
    TPrint print;
    // Landscape: 29 columns do not fit across a portrait page.
    if (!print.BeginPrint(Caption(), 1))
        return;
    print.PrintText(Caption(), 14, fsBold, true);
    print.AdvanceLines(1);
    const std::string date =
        FormatDateTime(DBase ? DBase->DateFormat : std::string("yyyy/mm/dd"), Now());
    print.PrintLineText("The printing date : " + date);
    print.AdvanceLines(2);
    Printer()->Canvas()->Font()->SetSize(7);
    // endLine advances a line only when PrintColumnText reports no page break. Its result tells
    // the loop to start a page heading.
    auto endLine = [&print] {
        const bool broke = print.PrintColumnText(0, "", 3);
        if (!broke)
            print.AdvanceLines(1);
        return broke;
    };
    endLine();
    const int columns = ListView->Columns()->Count();
    print.SetColumnCount(columns);
    // True at the start, so the first row is preceded by the heading of page 1.
    bool pageBegun = true;
    int page = 0;
    TListItems* items = ListView->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const TListItem* item = items->Item(i);
        if (pageBegun) {
            ++page;
            print.PrintColumnText(columns - 2, "Page", 2);
            print.PrintColumnText(columns - 1, IntToStr(page), 2);
            endLine();
            print.DrawRule(0, columns - 1);
            for (int c = 0; c < columns; ++c)
                print.PrintColumnText(c, ListView->Columns()->Items(c)->Caption(), 1);
            endLine();
            print.DrawRule(0, columns - 1);
        }
        for (int c = 0; c < columns; ++c)
            print.PrintColumnText(c, item->ColumnText(c), 1);
        pageBegun = endLine();
    }
    print.EndPrint();
}

void TCNumeF::MenuItemClick(TObject* Sender) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    const int tag = component ? component->Tag : 0;
    const TListItem* selected = ListView->Selected();
    switch (tag) {
    case 0: {
        // Tag 0 enables the wave and judge-table items only while rows are selected.
        const bool any = ListView->SelCount() > 0;
        MenuItem1->SetEnabled(any);
        MenuItem2->SetEnabled(any);
        break;
    }
    case 1: {
        const ResultRecord* r = RowRecord(selected);
        if (!r || !DBase)
            break;
        // The record index in Data is the index within the open file.
        ShowWave(*r, static_cast<int>(selected->Data()));
        break;
    }
    case 2: {
        const ResultRecord* r = RowRecord(selected);
        if (!r)
            break;
        // The dialog gets its own copy of the record and frees itself when closed.
        auto* view = new TCNumeJ(this, *r);
        CNumeJ = view;
        view->ShowModal();
        break;
    }
    default:
        break;
    }
}

void TCNumeF::ShowWave(const ResultRecord& record, int index) {
    auto wave = std::make_unique<WaveRecord>();
    // The wave is searched in the current file by its result record.
    if (!DBase->FindWaveForResult(currentFile, wave.get(), &record)) {
        Warn(kMessageNoWave);
        return;
    }
    // The old viewer's deferred free completes before the new one is kept,
    // so its destruction never clears the new viewer's entry.
    if (TCWave* old = CWave[1]) {
        old->Close();
        // Lets the old viewer's deferred free run now.
        Application->ProcessMessages();
        if (Application->EndRequested())
            return; // the program ends: no new viewer
    }
    auto* viewer = new TCWave(this, 1);
    // The new viewer is stored before it is shown and filled.
    CWave[1] = viewer;
    viewer->Show();
    viewer->ShowSingleWave(wave.get());
    viewer->SetSourceFile(currentFile, index);
}

void TCNumeF::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        // Tag 0 opens a file and lists it with the current filters.
        if (OpenDialog1->Execute()) {
            LoadNumericFile(OpenDialog1->FileName);
            FillNumericList();
        }
        break;
    case 1:
        SaveDialog1->Filter = OpenDialog1->Filter;
        SaveDialog1->DefaultExt = OpenDialog1->DefaultExt;
        // No overwrite prompt, since the records are appended.
        SaveDialog1->Options = ofHideReadOnly;
        if (recordCount > 0 && SaveDialog1->Execute() && !SaveNumericRecords(SaveDialog1->FileName))
            kit::ShowFileWarning(SaveDialog1->FileName);
        break;
    case 3:
        // Print runs when records are loaded, even if the filters list none of them.
        if (recordCount > 0)
            PrintNumericList();
        break;
    case 4: {
        // The rows go from the list; the records and the file stay.
        std::vector<char> gone(rows_.size(), 0);
        for (TListItem* item = ListView->GetNextItem(nullptr, sdAll, isSelected); item;
             item = ListView->GetNextItem(item, sdAll, isSelected))
            gone[static_cast<std::size_t>(item->Index())] = 1;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < rows_.size(); ++k)
            if (!gone[k])
                rows_[kept++] = rows_[k];
        rows_.resize(kept);
        ListView->Items()->SetCount(static_cast<int>(rows_.size()));
        BitBtn4->SetEnabled(ListView->SelCount() > 0);
        break;
    }
    case 5:
        SaveDialog1->Filter = "CSV file (*.csv)|*.csv";
        SaveDialog1->DefaultExt = "csv";
        // The CSV replaces the whole file, so overwriting is confirmed.
        SaveDialog1->Options = ofHideReadOnly | ofOverwritePrompt;
        if (recordCount > 0 && SaveDialog1->Execute() && !ExportNumericCsv(SaveDialog1->FileName))
            kit::ShowFileWarning(SaveDialog1->FileName);
        break;
    case 6: {
        // The dialog edits columnSet through the pointer; the columns are redrawn from it on OK.
        auto* dlg = new TCNumeS(this, &columnSet);
        CNumeS = dlg;
        if (dlg->ShowModal() == mrOk)
            ApplyColumnVisibility();
        break;
    }
    // Tags 2 and 7 fall to default and do nothing.
    case 8:
        Close();
        break;
    default:
        break;
    }
}
