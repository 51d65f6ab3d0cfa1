/*
 * Lists the result headers held in one of a spindle's wave rings, read through WinComms, and
 * downloads the waves of the ticked rows. The downloaded waves either fill the caller's buffer for
 * showing or are appended to a wave file pair through DBase. FormShow sizes the shared headers_
 * buffer and positions_, and ReceiveHeaders and CollectTicked both rely on them, so until FormShow
 * has run, receiving and collecting do nothing. Each row's Data is its ring position, which ties a
 * row back to its slot even after the list is sorted. The Typ radio group picks the ring for every
 * read.
 */
#include "results/ZTQMasterCWaveR.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"

#include <algorithm>
#include <cstring>
#include <vector>

FormRef<TCWaveR> CWaveR;

namespace {

constexpr int kWaveRFourChannels = 2;

// The result text of each list column.
constexpr uint32_t kWaveRColumnMasks[TCWaveR::kColumns] = {
    0x1,       // SP-Pr
    0x20,      // P.Load
    0x40,      // P.Stroke
    0x80,      // P.Loadrate
    0x1000,    // Cycle_time
    0x2000,    // Judge
    0x8,       // Index
    0x10000000 // Date
};

// Columns 0, 5 and 7 sort as text in ListViewCompare; every other column sorts by its numeric
// value.
bool WaveRTextColumn(int column) {
    return column == 0 || column == 5 || column == 7;
}

// The ring of the reception type: 0 normal, 1 NG/alarm.
int RingOf(const TRadioGroup* typ) {
    // Any other index, including -1 when nothing is chosen, reads the normal ring.
    return typ->ItemIndex() == 1 ? 1 : 0;
}

} // namespace

// The control pointers start null, so BuildCWaveR has to run before SNo is touched. waves30 is
// only kept here and is filled later by "Show".
TCWaveR::TCWaveR(int spindle, WaveRecord* waves30, TComponent* Owner)
    : TForm(Owner), spindle_(spindle), waves_(waves30) {
    BuildCWaveR(this);
    // Always two digits, so spindle 5 shows as "05".
    SNo->SetCaption(Format("%2.2d", spindle));
    SNo->Tag = spindle;
    if (Language)
        Language->TranslateForm(this);
}

TCWaveR::~TCWaveR() = default;

void TCWaveR::FormShow(TObject*) {
    SaveDialog->DefaultExt = "ggi";
    SaveDialog->Filter = Format("Wave file(*.%s)|*.%s", "ggi", "ggi");
    // Without a store the dialog opens with an empty initial folder.
    SaveDialog->InitialDir = DBase ? DBase->FolderWithSlash() : std::string();
    // Every show starts on the normal ring.
    Typ->SetItemIndex(0);
    ListView->Items()->Clear();
    // Room for either ring, whatever the normal ring's size: the NG/alarm
    // ring always holds its own fixed count.
    const int waveCount = WinComms
                              ? std::clamp<int>(WinComms->WaveCount, 1, TWinComms::kMaxWaveCount)
                              : TWinComms::kDefaultWaveCount;
    // A WaveCount of 0 is clamped to 1, so positions_ is never below 2.
    positions_ = std::max(waveCount, TWinComms::kNgWaveCount) + 1;
    // The buffer is reallocated on every show, which drops any headers listed before.
    headers_ = std::make_unique<WaveRecord[]>(static_cast<std::size_t>(positions_));
    // The buffer is zeroed so that an unfilled position reads as Program 0 and Spindle 0, which
    // ReceiveHeaders skips as empty.
    std::memset(static_cast<void*>(headers_.get()), 0,
                sizeof(WaveRecord) * static_cast<std::size_t>(positions_));
}

void TCWaveR::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

// All buttons share this handler and are told apart by Tag. Any other tag, such as Close's, is
// ignored here.
void TCWaveR::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        AllCheck();
        break;
    case 1:
        // CollectTicked clears all kShownWaves records first, so a failed download leaves the
        // caller's buffer zeroed rather than stale.
        if (waves_)
            CollectTicked(waves_, kShownWaves);
        break;
    case 2:
        // A cancelled dialog does nothing; the warning appears only when appending fails.
        if (SaveDialog->Execute() && !SaveTicked(SaveDialog->FileName))
            kit::ShowFileWarning(SaveDialog->FileName);
        break;
    case 3:
        ReceiveHeaders();
        break;
    default:
        break;
    }
}

void TCWaveR::ReceiveHeaders() {
    // Only spindles 1 to 32 are read.
    if (!headers_ || !WinComms || spindle_ < 1 || spindle_ > 32 || !DBase)
        return;
    // The buffer is cleared before each read, so positions that the read does not fill are skipped
    // as empty.
    std::memset(static_cast<void*>(headers_.get()), 0,
                sizeof(WaveRecord) * static_cast<std::size_t>(positions_));
    if (!WinComms->ReceiveStoredWaves(spindle_, headers_.get(), RingOf(Typ), nullptr, this))
        return;
    TListItems* items = ListView->Items();
    // The rows are rebuilt inside BeginUpdate/EndUpdate so the list is redrawn once at the end.
    items->BeginUpdate();
    items->Clear();
    std::string text;
    for (int i = 0; i < positions_; ++i) {
        const ResultRecord& r = headers_[static_cast<std::size_t>(i)].Result;
        if (r.Program == 0 && r.Spindle == 0)
            continue; // an empty position
        TListItem* item = items->Add();
        // The ring position is stored as Data; CollectTicked uses it to find the slot whatever the
        // sort order.
        item->SetData(i);
        // The first mask's text becomes the caption (column 0); the remaining masks fill the
        // sub-items in column order.
        DBase->FormatResult(&r, text, kWaveRColumnMasks[0], 0);
        item->SetCaption(text);
        for (int c = 1; c < kColumns; ++c) {
            DBase->FormatResult(&r, text, kWaveRColumnMasks[c], 0);
            item->SubItems()->Add(text);
        }
    }
    items->EndUpdate();
}

void TCWaveR::AllCheck() {
    TListItems* items = ListView->Items();
    int ticked = 0;
    for (int i = 0; i < items->Count(); ++i)
        ticked += items->Item(i)->Checked() ? 1 : 0;
    // Integer halving: with 5 rows, 1 ticked ticks all (1 < 2), but 2 ticked unticks all (2 < 2 is
    // false). An empty list changes nothing.
    const bool tick = ticked < items->Count() / 2;
    for (int i = 0; i < items->Count(); ++i)
        items->Item(i)->SetChecked(tick);
}

int TCWaveR::CollectTicked(WaveRecord* out, int most) {
    // `out` is cleared even when the method returns early.
    std::memset(static_cast<void*>(out), 0, sizeof(WaveRecord) * static_cast<std::size_t>(most));
    if (!WinComms || positions_ <= 0 || spindle_ < 1 || spindle_ > 32)
        return 0;
    // One flag byte per ring position marks the slots to download.
    std::vector<uint8_t> flags(static_cast<std::size_t>(positions_), 0);
    TListItems* items = ListView->Items();
    bool any = false;
    // The row index, not the ring position, is bounded by `most`. With kShownWaves 30, a tick on
    // the 31st row in display order is not collected.
    for (int i = 0; i < items->Count() && i < most; ++i) {
        const TListItem* item = items->Item(i);
        if (item->Checked() && item->Data() >= 0 && item->Data() < positions_) {
            flags[static_cast<std::size_t>(item->Data())] = 1;
            any = true;
        }
    }
    if (!any)
        return 0;
    // The download writes into ring slots, so scratch spans every position and only the flagged
    // slots are copied out.
    auto scratch = std::make_unique<WaveRecord[]>(static_cast<std::size_t>(positions_));
    std::memset(static_cast<void*>(scratch.get()), 0,
                sizeof(WaveRecord) * static_cast<std::size_t>(positions_));
    if (!WinComms->ReceiveStoredWaves(spindle_, scratch.get(), RingOf(Typ), flags.data(), this))
        return 0;
    int count = 0;
    // Waves are packed in ring order, not list order: ticks on positions 7 and 2 give out[0] from
    // position 2 and out[1] from position 7.
    for (int p = 0; p < positions_ && count < most; ++p)
        if (flags[static_cast<std::size_t>(p)] != 0)
            std::memcpy(&out[count++], &scratch[static_cast<std::size_t>(p)], sizeof(WaveRecord));
    return count;
}

bool TCWaveR::SaveTicked(const std::string& path) {
    if (!DBase)
        return false;
    // Up to positions_ - 1 waves are asked for. Before FormShow, positions_ is 0, so there is
    // nothing to save and the save reports success.
    const int most = positions_ - 1;
    if (most <= 0)
        return true;
    auto waves = std::make_unique<WaveRecord[]>(static_cast<std::size_t>(most));
    // A failed or empty download gives count 0, so nothing is appended and the method returns
    // true.
    const int count = CollectTicked(waves.get(), most);
    // Every ticked wave or none: one the files cannot take takes back those
    // appended before it.
    const TAppendUndo undo({ChangeFileExt(path, ".ggi"), ChangeFileExt(path, ".ggd")});
    for (int i = 0; i < count; ++i) {
        // A wave the controller gave back unreadable was emptied: it is
        // not a wave to keep.
        if (waves[static_cast<std::size_t>(i)].Result.Spindle == 0)
            continue;
        if (!DBase->SaveWave(path, waves[static_cast<std::size_t>(i)], kWaveRFourChannels)) {
            undo.Restore();
            return false;
        }
    }
    return true;
}

// The column index goes to CustomSort as its data value, which ListViewCompare reads back as the
// column.
void TCWaveR::ListViewColumnClick(TObject*, TListColumn* Column) {
    if (Column)
        ListView->CustomSort(nullptr, Column->Index());
}

void TCWaveR::ListViewCompare(TObject*, TListItem* Item1, TListItem* Item2, std::intptr_t Data,
                              int& Compare) {
    const int column = static_cast<int>(Data);
    const std::string& a = Item1->ColumnText(column);
    const std::string& b = Item2->ColumnText(column);
    if (WaveRTextColumn(column)) {
        const int c = AnsiCompareStr(a, b);
        // The compare result is reduced to -1, 0 or 1.
        Compare = c < 0 ? -1 : c > 0 ? 1 : 0;
        return;
    }
    // Text that does not parse counts as 0.0, so it sorts level with a real zero.
    const double x = StrToFloatDef(a, 0.0);
    const double y = StrToFloatDef(b, 0.0);
    Compare = x < y ? -1 : x > y ? 1 : 0;
}
