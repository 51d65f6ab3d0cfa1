#include "results/ZTQMasterCNumeF.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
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
int TCNumeF::SortSwitch = 0;

namespace {

constexpr const char* kSection = "CNumeF";
constexpr const char* kExtension = "gnd";
constexpr int kDescending = 100;
constexpr int kColumnDate = 3;
constexpr std::size_t kRecordBytes = sizeof(ResultRecord);

constexpr int kMessageNoAnswer = 6;
constexpr int kMessageNoWave = 101;
constexpr int kMessageTransferStopped = 148;

void Warn(int message) {
    if (Msge)
        Msge->ShowWarningMessage(message);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DataFolder() {
    return DBase ? DBase->FolderWithSlash() : std::string();
}

// The number a list text stands for; a text that is no number counts as 0.
double NumberOf(const std::string& text) {
    return StrToFloatDef(text, 0.0);
}

bool TextColumn(int column) {
    return column == kColumnDate || column == kColumnJudge || column == kColumnJudgeCode;
}

} // namespace

TCNumeF::TCNumeF(TComponent* Owner, int spindle, int count)
    : TForm(Owner), modeSpindle(spindle), receiveCount(count) {
    BuildCNumeF(this);
    SNo->Items()->Add("ALL");
    PNo->Items()->Add("ALL");
    for (int n = 1; n <= 32; ++n)
        SNo->Items()->Add(Format("%2.2d", n));
    for (int n = 1; n <= 31; ++n)
        PNo->Items()->Add(Format("%2.2d", n));
    SNo->SetItemIndex(0);
    if (modeSpindle != 0) {
        SNo->SetEnabled(false);
        for (TControl* c : {static_cast<TControl*>(Label2), static_cast<TControl*>(Label3),
                            static_cast<TControl*>(PNo), static_cast<TControl*>(Jud),
                            static_cast<TControl*>(BitBtn1), static_cast<TControl*>(BitBtn3),
                            static_cast<TControl*>(BitBtn4), static_cast<TControl*>(BitBtn5),
                            static_cast<TControl*>(BitBtn6)})
            c->SetVisible(false);
    }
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
    ListView->Items()->Clear();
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
    ReceiveTimer->SetEnabled(false);
    if (receiveStarted_)
        return;
    receiveStarted_ = true;
    ReceiveRecords();
}

void TCNumeF::ReceiveRecords() {
    const int ring = WinComms ? std::clamp<int>(WinComms->NumeCount, 1, TWinComms::kMaxNumeCount)
                              : TWinComms::kMaxNumeCount;
    recordRoom = ring + 1;
    records = std::make_unique<ResultRecord[]>(static_cast<std::size_t>(recordRoom));
    std::memset(records.get(), 0, kRecordBytes * static_cast<std::size_t>(recordRoom));
    recordCount = 0;
    int result = -1;
    if (WinComms) {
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
        Warn(kMessageNoAnswer);
    } else if (static_cast<std::uint32_t>(result) & 0x80000000u) {
        recordCount = std::min<int>(static_cast<int>(static_cast<std::uint32_t>(result) & 0xFFFFu),
                                    recordRoom);
        Warn(kMessageTransferStopped);
    } else {
        // A download cancelled in the wait dialog ends at the first record
        // that was not received.
        const int n = std::min(result, recordRoom);
        int k = 0;
        while (k < n && records[static_cast<std::size_t>(k)].Spindle != 0)
            ++k;
        recordCount = k;
    }
    FillNumericList();
}

void TCNumeF::FormCloseQuery(TObject*, bool& CanClose) {
    LoadSaveSettings(1);
    CanClose = true;
}

void TCNumeF::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCNumeF::FormKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        Key = 0;
        Close();
    }
}

void TCNumeF::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kSection, Placement::PositionAndSize);
        for (int i = 0; i < kNumericColumns; ++i) {
            const TListColumn* c = ListView->Columns()->Items(i);
            columnSet.Width[i] = c->MaxWidth() > 1 ? c->MaxWidth() : c->Width();
            columnSet.Visible[i] = ini.ReadInteger(kSection, Format("ItemChecked%d", i), 1);
        }
        openFolder = ini.ReadString(kSection, "FileOpenFolder", DataFolder());
        saveFolder = ini.ReadString(kSection, "FileSaveFolder", DataFolder());
        return;
    }
    if (mode != 1)
        return;
    SavePlacement(this, kSection, Placement::PositionAndSize);
    for (int i = 0; i < kNumericColumns; ++i)
        ini.WriteInteger(kSection, Format("ItemChecked%d", i), columnSet.Visible[i]);
    ini.WriteString(kSection, "FileOpenFolder", openFolder);
    ini.WriteString(kSection, "FileSaveFolder", saveFolder);
}

void TCNumeF::ApplyColumnVisibility() {
    for (int i = 0; i < kNumericColumns; ++i) {
        TListColumn* c = ListView->Columns()->Items(i);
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
    TListItems* items = ListView->Items();
    items->BeginUpdate();
    ListView->SetViewStyle(vsIcon);
    items->Clear();
    const int spindle = SNo->ItemIndex();
    const int program = PNo->ItemIndex();
    const int judge = Jud->ItemIndex();
    std::string text;
    for (int i = 0; i < recordCount && DBase; ++i) {
        const ResultRecord& r = records[static_cast<std::size_t>(i)];
        if (spindle > 0 && spindle != r.Spindle)
            continue;
        if (program > 0 && program != r.Program)
            continue;
        const bool ok = TDBase::JudgeResult(&r) == 0;
        if ((judge == 1 && !ok) || (judge == 2 && ok))
            continue;
        TListItem* item = items->Add();
        item->SetData(i);
        DBase->FormatResult(&r, text, masks.Low(0), masks.High(0));
        item->SetCaption(text);
        TListSubItems* sub = item->SubItems();
        sub->Reserve(kNumericColumns - 1);
        for (int c = 1; c < kNumericColumns; ++c) {
            DBase->FormatResult(&r, text, masks.Low(c), masks.High(c));
            sub->Add(text);
        }
    }
    ListView->SetViewStyle(vsReport);
    items->EndUpdate();
}

const ResultRecord* TCNumeF::RowRecord(const TListItem* item) const {
    if (!item || item->Data() < 0 || item->Data() >= recordCount)
        return nullptr;
    return &records[static_cast<std::size_t>(item->Data())];
}

TColor TCNumeF::CellColour(const TListItem* item, int column) const {
    const ResultRecord* r = RowRecord(item);
    if (!r || column < 0 || column >= kNumericColumns)
        return clBlack;
    return (TDBase::ResultNgMask(*r) & masks.Mask[static_cast<std::size_t>(column)]) != 0 ? clRed
                                                                                          : clBlack;
}

void TCNumeF::ListViewCustomDrawSubItem(TObject*, TListItem* Item, int SubItem, TCustomDrawState,
                                        bool& DefaultDraw) {
    ListView->Canvas()->Font()->SetColor(CellColour(Item, SubItem));
    DefaultDraw = true;
}

void TCNumeF::ComboBoxChange(TObject*) {
    FillNumericList();
}

void TCNumeF::ListViewSelectItem(TObject*, TListItem*, bool Selected) {
    BitBtn4->SetEnabled(Selected);
}

void TCNumeF::ListViewColumnClick(TObject*, TListColumn* Column) {
    if (!Column)
        return;
    const int column = Column->Index();
    // A number column is read once per row, not once per comparison.
    if (!TextColumn(column) && recordCount > 0) {
        sortKeys_.assign(static_cast<std::size_t>(recordCount), 0.0);
        TListItems* items = ListView->Items();
        for (int i = 0; i < items->Count(); ++i) {
            const TListItem* item = items->Item(i);
            if (RowRecord(item))
                sortKeys_[static_cast<std::size_t>(item->Data())] =
                    NumberOf(item->ColumnText(column));
        }
    }
    ListView->CustomSort(nullptr, column + SortSwitch);
    sortKeys_.clear();
    SortSwitch = SortSwitch == 0 ? kDescending : 0;
}

void TCNumeF::ListViewCompare(TObject*, TListItem* Item1, TListItem* Item2, std::intptr_t Data,
                              int& Compare) {
    const int column = static_cast<int>(Data % kDescending);
    const std::string& a = Item1->ColumnText(column);
    const std::string& b = Item2->ColumnText(column);
    int order = 0;
    if (TextColumn(column)) {
        const int c = a.compare(b);
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        const auto key = [this](const TListItem* item, const std::string& text) {
            const std::intptr_t d = item->Data();
            return d >= 0 && static_cast<std::size_t>(d) < sortKeys_.size() && RowRecord(item)
                       ? sortKeys_[static_cast<std::size_t>(d)]
                       : NumberOf(text);
        };
        const double x = key(Item1, a);
        const double y = key(Item2, b);
        order = x < y ? -1 : x > y ? 1 : 0;
    }
    Compare = Data < kDescending ? order : -order;
}

void TCNumeF::LoadNumericFile(const std::string& path) {
    records.reset();
    recordCount = 0;
    recordRoom = 0;
    // Only a regular file counts; whole records only, a trailing partial
    // record is left out.
    const std::uint32_t size = DBase ? DBase->DataFileSize(path) : 0;
    const int count = static_cast<int>(size / kRecordBytes);
    std::ifstream in(path, std::ios::binary);
    if (count > 0 && in) {
        try {
            recordRoom = count + 2;
            records = std::make_unique<ResultRecord[]>(static_cast<std::size_t>(recordRoom));
            std::memset(records.get(), 0, kRecordBytes * static_cast<std::size_t>(recordRoom));
            if (in.read(reinterpret_cast<char*>(records.get()),
                        static_cast<std::streamsize>(kRecordBytes) * count))
                recordCount = count;
        } catch (const std::bad_alloc&) {
            records.reset();
            recordRoom = 0;
        }
    }
    currentFile = path;
    StatusBar1->Panels(0)->SetText(NameOf(path));
    StatusBar1->Panels(1)->SetText(IntToStr(recordCount));
    openFolder = FolderOf(path);
}

bool TCNumeF::SaveNumericRecords(const std::string& path) {
    if (!DBase)
        return false;
    std::vector<int> rows;
    TListItems* items = ListView->Items();
    rows.reserve(static_cast<std::size_t>(items->Count()));
    for (int i = 0; i < items->Count(); ++i) {
        const std::intptr_t d = items->Item(i)->Data();
        if (d >= 0 && d < recordCount)
            rows.push_back(static_cast<int>(d));
    }
    std::sort(rows.begin(), rows.end());
    bool ok = true;
    for (int i : rows)
        ok = DBase->WriteDataBlock(path, &records[static_cast<std::size_t>(i)], kRecordBytes,
                                   TDBase::kAppend) &&
             ok;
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
    TListItems* items = ListView->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const ResultRecord* r = RowRecord(items->Item(i));
        if (!r)
            continue;
        DBase->FormatResult(r, line, TDBase::kCsvMaskLow, TDBase::kCsvMaskHigh);
        text += line;
        text += "\r\n";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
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
    auto endLine = [&print] {
        const bool broke = print.PrintColumnText(0, "", 3);
        if (!broke)
            print.AdvanceLines(1);
        return broke;
    };
    endLine();
    const int columns = ListView->Columns()->Count();
    print.SetColumnCount(columns);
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
        const bool any = ListView->SelCount() > 0;
        MenuItem1->SetEnabled(any);
        MenuItem2->SetEnabled(any);
        break;
    }
    case 1: {
        const ResultRecord* r = RowRecord(selected);
        if (!r || !DBase)
            break;
        ShowWave(*r, static_cast<int>(selected->Data()));
        break;
    }
    case 2: {
        const ResultRecord* r = RowRecord(selected);
        if (!r)
            break;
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
    if (!DBase->FindWaveForResult(currentFile, wave.get(), &record)) {
        Warn(kMessageNoWave);
        return;
    }
    // The old viewer's deferred free completes before the new one is kept,
    // so its destruction never clears the new viewer's entry.
    if (TCWave* old = CWave[1]) {
        old->Close();
        Application->ProcessMessages();
    }
    auto* viewer = new TCWave(this, 1);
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
        if (OpenDialog1->Execute()) {
            LoadNumericFile(OpenDialog1->FileName);
            FillNumericList();
        }
        break;
    case 1:
        SaveDialog1->Filter = OpenDialog1->Filter;
        SaveDialog1->DefaultExt = OpenDialog1->DefaultExt;
        SaveDialog1->Options = ofHideReadOnly;
        if (recordCount > 0 && SaveDialog1->Execute())
            SaveNumericRecords(SaveDialog1->FileName);
        break;
    case 3:
        if (recordCount > 0)
            PrintNumericList();
        break;
    case 4: {
        TListItems* items = ListView->Items();
        items->BeginUpdate();
        for (int i = items->Count() - 1; i >= 0; --i)
            if (items->Item(i)->Selected())
                items->Delete(i);
        items->EndUpdate();
        BitBtn4->SetEnabled(ListView->SelCount() > 0);
        break;
    }
    case 5:
        SaveDialog1->Filter = "CSV file (*.csv)|*.csv";
        SaveDialog1->DefaultExt = "csv";
        SaveDialog1->Options = ofHideReadOnly | ofOverwritePrompt;
        if (recordCount > 0 && SaveDialog1->Execute() && !ExportNumericCsv(SaveDialog1->FileName))
            kit::ShowFileWarning(SaveDialog1->FileName);
        break;
    case 6: {
        auto* dlg = new TCNumeS(this, &columnSet);
        CNumeS = dlg;
        if (dlg->ShowModal() == mrOk)
            ApplyColumnVisibility();
        break;
    }
    case 8:
        Close();
        break;
    default:
        break;
    }
}
