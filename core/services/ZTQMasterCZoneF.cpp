/*
 * Builds a reference-wave selection. The left list shows the records of one opened wave index file
 * (.ggi), filtered by spindle, program and judgement, and the right list collects checked records
 * from any number of files. OpenFile reads the whole file into records_ as fixed-size records, and
 * FilterRecords rebuilds the left list from them, highest record number first. Each left row keeps
 * its index into records_, which Add uses to copy the row across together with the open path. OK
 * writes the right list into the caller's ReferenceWaveSet, reading each wave back from its file.
 * The filter choices and the last file are kept in the forms file.
 */
#include "core/services/ZTQMasterCZoneF.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstring>
#include <fstream>

FormRef<TCZoneF> CZoneF;

namespace {

constexpr const char* kZoneFSection = "CZoneF";

// The result texts of the first seven columns, one mask each.
constexpr uint32_t kColumnMasks[7] = {
    1,         // SP-Pr
    32,        // P.Load
    64,        // P.Stroke
    4096,      // Cycle_time
    8192,      // JudgeTable
    8,         // Index
    134217728, // Hour
};

constexpr int kWarnFile = 9;

// A stored index outside the list falls back to item 0. For example, 40 in Sp, which has 33 items,
// gives 0.
int BoundedIndex(int index, TComboBox* list) {
    return index >= 0 && index < list->Items()->Count() ? index : 0;
}

// The number a filter list chooses: 0 for "ALL" (item 0), else the item's
// number.
int FilterNumber(TComboBox* list) {
    // Item 0 and no selection (-1) both give 0. Because item n of Sp and Pr is captioned with
    // number n, item 7 ("07") gives 7.
    const int i = list->ItemIndex();
    return i > 0 ? i : 0;
}

} // namespace

TCZoneF::TCZoneF(TComponent* Owner) : TForm(Owner) {
    BuildCZoneF(this);
    // Sp gets 33 items and Pr 32, so an item's index equals its number.
    Sp->Items()->Add("ALL");
    for (int n = 1; n <= 32; ++n)
        Sp->Items()->Add(Format("%2.2d", n));
    Pr->Items()->Add("ALL");
    for (int n = 1; n <= 31; ++n)
        Pr->Items()->Add(Format("%2.2d", n));
    if (Language)
        Language->TranslateForm(this);
}

TCZoneF* TCZoneF::CreateForZone(int* spindle, ReferenceWaveSet* set, TComponent* owner) {
    auto* f = new TCZoneF(owner);
    f->spindle_ = spindle;
    f->set_ = set;
    return f;
}

// Mode 0 reads, mode 1 writes, and any other mode does nothing. FormShow reads and FormClose
// writes. The file name defaults to the data folder of DBase.
void TCZoneF::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        Sp->SetItemIndex(BoundedIndex(ini.ReadInteger(kZoneFSection, "SpindleIndex", 0), Sp));
        Pr->SetItemIndex(BoundedIndex(ini.ReadInteger(kZoneFSection, "ProgramIndex", 0), Pr));
        Jud->SetItemIndex(BoundedIndex(ini.ReadInteger(kZoneFSection, "JudgeIndex", 0), Jud));
        OpenFileName =
            ini.ReadString(kZoneFSection, "OpenFileName", DBase ? DBase->DataFolder : "");
    } else if (mode == 1) {
        ini.WriteInteger(kZoneFSection, "SpindleIndex", Sp->ItemIndex());
        ini.WriteInteger(kZoneFSection, "ProgramIndex", Pr->ItemIndex());
        ini.WriteInteger(kZoneFSection, "JudgeIndex", Jud->ItemIndex());
        ini.WriteString(kZoneFSection, "OpenFileName", OpenFileName);
    }
}

void TCZoneF::FormShow(TObject*) {
    LoadSaveSettings(0);
    OpenDialog1->Filter = Format("Wave file(*.%s)|*.%s", "ggi", "ggi");
    OpenDialog1->DefaultExt = "ggi";
    OpenDialog1->Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
    // The last file names its folder; a folder names itself.
    OpenDialog1->InitialDir =
        DirectoryExists(OpenFileName) ? OpenFileName : ExtractFilePath(OpenFileName);
    // The left list stays empty until Open reads a file.
    ListView1->Items()->Clear();
    LoadSelection();
}

void TCZoneF::FormClose(TObject*, TCloseAction& Action) {
    LoadSaveSettings(1);
    Action = caFree;
}

void TCZoneF::LoadSelection() {
    ListView2->Items()->Clear();
    if (set_) {
        // The set may come from a zone file: its count and paths are bounded.
        const uint32_t count = std::min<uint32_t>(set_->Count, ReferenceWaveSet::kSlots);
        for (uint32_t i = 0; i < count; ++i) {
            const ReferenceWaveSlot& slot = set_->Slot[i];
            const std::size_t length = strnlen(slot.Path, kMaxPathBytes);
            AddSelectionRow(slot.Wave.Result, std::string(slot.Path, length), slot.Record);
        }
    }
    UpdateDeleteButton();
}

bool TCZoneF::OpenFile(const std::string& path) {
    // Everything is cleared before any check, so a refused or failed open leaves no file and an
    // empty left list.
    records_.clear();
    openPath_.clear();
    Nam->SetCaption("");
    ListView1->Items()->Clear();
    // A path that does not fit a slot would be cut: it is refused whole.
    if (path.size() > kMaxPathBytes) {
        if (Msge)
            Msge->ShowWarningMessage(kWarnFile);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::int64_t size = FileSize(path);
    if (!in || size < 0) {
        if (Msge)
            Msge->ShowWarningMessage(kWarnFile);
        return false;
    }
    // The file size divided by the record size estimates the record count.
    records_.reserve(static_cast<std::size_t>(size) / sizeof(WaveIndexRecord) + 2);
    WaveIndexRecord record{};
    // n counts records from 0 in file order and becomes each entry's record number. A trailing
    // partial record fails the gcount test and is dropped.
    for (uint32_t n = 0;
         in.read(reinterpret_cast<char*>(&record), sizeof record) && in.gcount() == sizeof record;
         ++n)
        records_.push_back({record.Result, record.Count, n});
    openPath_ = path;
    Nam->SetCaption(ExtractFileName(path));
    FilterRecords();
    return true;
}

void TCZoneF::FilterRecords() {
    TListItems* items = ListView1->Items();
    items->BeginUpdate();
    items->Clear();
    const int spindle = FilterNumber(Sp);
    const int program = FilterNumber(Pr);
    const int judge = Jud->ItemIndex(); // 0 ALL, 1 OK, 2 NG
    // File order reversed: the highest record number comes first.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        const ResultRecord& r = it->Result;
        if (!TDBase::PassesFilter(r, spindle, program, judge))
            continue;
        // The row takes the seven result columns, then the count (SubItems 6) and the record
        // number (SubItems 7).
        TListItem* item = items->Add();
        AddResultColumns(item, r);
        item->SubItems()->Add(IntToStr(static_cast<int64_t>(it->Count)));
        item->SubItems()->Add(IntToStr(static_cast<int64_t>(it->Record)));
        // Each row stores its own entry's index in records_. The index stays valid until the next
        // OpenFile, which clears both records_ and this list.
        item->SetData(static_cast<std::intptr_t>(&*it - records_.data()));
    }
    items->EndUpdate();
}

void TCZoneF::AddResultColumns(TListItem* item, const ResultRecord& result) const {
    // Column 0 goes to the caption and columns 1 to 6 go to SubItems 0 to 5.
    for (int c = 0; c < 7; ++c) {
        std::string text;
        if (DBase)
            DBase->FormatResult(&result, text, kColumnMasks[c], 0);
        if (c == 0)
            item->SetCaption(text);
        else
            item->SubItems()->Add(text);
    }
}

void TCZoneF::AddSelectionRow(const ResultRecord& result, const std::string& path,
                              uint32_t record) {
    TListItem* item = ListView2->Items()->Add();
    AddResultColumns(item, result);
    // The file name goes to SubItems 6, the record number to SubItems 7 and the full path to
    // SubItems 8; StoreSelection reads the last two back.
    item->SubItems()->Add(ExtractFileName(path));
    item->SubItems()->Add(IntToStr(static_cast<int64_t>(record)));
    // Beyond the last column: kept, not shown.
    item->SubItems()->Add(path);
}

bool TCZoneF::StoreSelection() {
    TListItems* rows = ListView2->Items();
    // At most kMaxSelection rows are stored. An empty list or a null set answers false, and the
    // dialog then stays open.
    const int count = std::min(rows->Count(), kMaxSelection);
    if (count == 0 || !set_)
        return false;
    // The whole set is zeroed first, so unused slots and unused path bytes stay zero.
    std::memset(set_, 0, sizeof *set_);
    set_->Count = static_cast<uint32_t>(count);
    bool unreadable = false;
    for (int i = 0; i < count; ++i) {
        TListItem* row = rows->Item(i);
        ReferenceWaveSlot& slot = set_->Slot[i];
        const int64_t number = StrToInt64Def(row->SubItems()->Strings(7), -1);
        const std::string& path = row->SubItems()->Strings(8);
        // Unparsable text gives -1, which stores record 0 and skips reading the wave. A number
        // outside the 32-bit range is stored as 0.
        slot.Record = number >= 0 && number <= UINT32_MAX ? static_cast<uint32_t>(number) : 0;
        std::memcpy(slot.Path, path.data(), std::min(path.size(), kMaxPathBytes));
        // A wave that cannot be read stays zero; its slot keeps path and number.
        WaveRecord wave{};
        if (number >= 0 && DBase && DBase->ReadWave(path, &wave, slot.Record))
            slot.Wave = wave;
        else
            unreadable = true;
    }
    // One warning covers all unreadable waves, and the selection still counts as stored.
    if (unreadable && Msge)
        Msge->ShowWarningMessage(kWarnFile);
    return true;
}

void TCZoneF::UpdateDeleteButton() {
    BitBtn3->SetEnabled(ListView2->Selected() != nullptr);
}

void TCZoneF::ListView2SelectItem(TObject*, TListItem*, bool) {
    UpdateDeleteButton();
}

void TCZoneF::FilterChange(TObject*) {
    FilterRecords();
}

void TCZoneF::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // The button's Tag chooses the action; any tag above 4 cancels.
    switch (button->Tag) {
    case 0: // Open
        OpenDialog1->FileName.clear();
        if (OpenDialog1->Execute()) {
            // Remembered even when OpenFile fails, so the next dialog starts in that folder.
            OpenFileName = OpenDialog1->FileName;
            OpenFile(OpenDialog1->FileName);
        }
        break;
    case 1: { // Add
        TListItems* rows = ListView1->Items();
        // Stops at the same limit StoreSelection keeps. The same record checked twice across opens
        // gives two rows.
        for (int i = 0; i < rows->Count() && ListView2->Items()->Count() < kMaxSelection; ++i) {
            TListItem* row = rows->Item(i);
            if (!row->Checked())
                continue;
            const std::size_t at = static_cast<std::size_t>(row->Data());
            // Skips rows whose stored index lies outside records_.
            if (at >= records_.size())
                continue;
            const Entry& e = records_[at];
            AddSelectionRow(e.Result, openPath_, e.Record);
        }
        break;
    }
    case 2: // Delete
        if (TListItem* row = ListView2->Selected())
            row->Delete();
        UpdateDeleteButton();
        break;
    case 3: // Clear
        ListView2->Items()->Clear();
        UpdateDeleteButton();
        break;
    case 4: // OK
        // The dialog stays open when StoreSelection answers false.
        if (StoreSelection())
            SetModalResult(mrOk);
        break;
    default: // Cancel
        SetModalResult(mrCancel);
        break;
    }
}
