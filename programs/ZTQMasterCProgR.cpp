/*
 * Lists programs from one of two sources. The live view reads the spindle's program directory
 * through WinComms. The backup view reads a copy of one backup image's blocks, flags and dates.
 * Picking a row stores its program number in *chosen_ and ends the form with a modal result.
 * Deleting asks first, runs the link check, sends the transfer call, logs the operation, reports
 * the outcome and refills the list. The backup view hides Receive and Delete and renames Check to
 * OK.
 */
#include "programs/ZTQMasterCProgR.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstring>

FormRef<TCProgR> CProgR;

namespace {

constexpr int kAskDelete = 5;
constexpr int kProgRWarnComms = 6;
constexpr int kInfoDone = 8;

// Where the backup image holds the programs, their presence flags and dates
// (image words are controller addresses below R048000).
constexpr int kBlocksWord = 700;
constexpr int kDatesWord = 47000;
constexpr int kFlagsWord = 47068;
// Ties kProgramCount and the 1056-word block to a block region ending at word 33436, below the
// dates at 47000.
static_assert(kBlocksWord + kProgramCount * 1056 == 33436);
// The presence flags must end before the image's kZoneStart.
static_assert(kFlagsWord + kProgramCount <= BackupImage::kZoneStart);

std::string DateText(double date) {
    // A zero date shows as an empty cell.
    return date == 0 ? std::string() : FormatDateTime("ddddd hh:nn", date);
}

// The tool type name words of a controller block: two characters a word,
// the first in the high byte, up to the first zero byte.
std::string BlockToolType(const int16_t* block) {
    std::string name;
    for (int w = 0; w < kProgramNameLength / 2; ++w) {
        // Name words follow the kProgramSteps * 8 step words of the block. The word 0x4142 gives
        // "AB", and a zero high byte ends the name at once.
        const auto word = static_cast<uint16_t>(block[kProgramSteps * 8 + w]);
        for (const auto byte : {static_cast<char>(word >> 8), static_cast<char>(word & 0xFF)}) {
            if (byte == '\0')
                return name;
            name += byte;
        }
    }
    return name;
}

} // namespace

// A null image selects the live spindle view.
TCProgR::TCProgR(TComponent* Owner, int spindle, int* chosen)
    : TCProgR(Owner, spindle, chosen, nullptr) {}

TCProgR* TCProgR::CreateBackupView(const BackupImage* image, int* chosen, TComponent* owner) {
    // Spindle 0 is never used here: FillList and DeleteSelected both return before any WinComms
    // call when backup_ is set.
    return new TCProgR(owner, 0, chosen, image);
}

TCProgR::TCProgR(TComponent* Owner, int spindle, int* chosen, const BackupImage* image)
    : TForm(Owner), spindle_(spindle), chosen_(chosen) {
    BuildCProgR(this);
    if (image) {
        Tag = kBackupViewTag;
        backup_ = std::make_unique<BackupCopy>();
        // The three regions are copied, and the image pointer is not kept after construction.
        std::memcpy(backup_->Blocks, image->Words + kBlocksWord, sizeof backup_->Blocks);
        std::memcpy(backup_->Flags, image->Words + kFlagsWord, sizeof backup_->Flags);
        std::memcpy(backup_->Dates, image->Words + kDatesWord, sizeof backup_->Dates);
        BitBtn1->SetVisible(false);
        BitBtn2->SetVisible(false);
    }
    if (Language)
        Language->TranslateForm(this);
    // Set after TranslateForm, so the translation does not replace the OK caption.
    if (backup_)
        BitBtn3->SetCaption(Language ? Language->GetText(Name(), "BackupBitBtn3", "OK")
                                     : std::string("OK"));
}

void TCProgR::FormShow(TObject*) {
    FillList();
}

void TCProgR::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCProgR::AddRow(int program, const std::string& toolType, double date) {
    TListItem* item = ListView->Items()->Add();
    item->SetCaption(Format("%2.2d", program));
    // Data carries the program number that SelectedProgram reads back. Programs start at 1, so 0
    // can mean no selection.
    item->SetData(program);
    item->SubItems()->Add(toolType);
    item->SubItems()->Add(DateText(date));
}

void TCProgR::FillList() {
    ListView->Items()->Clear();
    if (backup_) {
        for (int p = 1; p <= kProgramCount; ++p) {
            // Program p uses slot p-1; a zero flag leaves it out of the list.
            if (backup_->Flags[p - 1] == 0)
                continue;
            AddRow(p, BlockToolType(backup_->Blocks[p - 1]),
                   TWinComms::DecodeProgramDate(backup_->Dates[p - 1]));
        }
        return;
    }
    ProgramDirectory dir;
    // On failure the list stays empty, since it was cleared above.
    if (!WinComms || !WinComms->ReadProgramDirectory(spindle_, &dir)) {
        if (Msge)
            Msge->ShowWarningMessage(kProgRWarnComms);
        return;
    }
    // A directory count outside 0..kProgramCount is clamped, so -3 lists nothing.
    const int count = std::clamp<int32_t>(dir.Count, 0, kProgramCount);
    for (int i = 0; i < count; ++i) {
        const ProgramDirectoryEntry& e = dir.Entry[i];
        // strnlen stops at kProgramNameLength, so a name with no terminating zero is still
        // bounded.
        AddRow(e.Program, std::string(e.Name, strnlen(e.Name, kProgramNameLength)), e.Date);
    }
}

int TCProgR::SelectedProgram() const {
    const TListItem* item = ListView->Selected();
    return item ? static_cast<int>(item->Data()) : 0;
}

void TCProgR::Choose(int result) {
    const int program = SelectedProgram();
    // With no selection nothing is stored and the form stays open.
    if (program == 0)
        return;
    if (chosen_)
        *chosen_ = program;
    SetModalResult(result);
}

void TCProgR::BitBtnClick(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    // Any other tag, or a sender that is not a component, does nothing here.
    switch (c ? c->Tag : -1) {
    case 0:
        Choose(kReceive);
        break;
    case 1:
        DeleteSelected();
        break;
    case 2:
        // In the backup view, the Check button acts as OK and returns kReceive.
        Choose(backup_ ? kReceive : kCompare);
        break;
    default:
        break;
    }
}

void TCProgR::ListViewDblClick(TObject*) {
    Choose(kReceive);
}

void TCProgR::DeleteSelected() {
    const int program = SelectedProgram();
    // The backup view never deletes. A missing selection, Msge or "yes" also stops here.
    if (program == 0 || backup_ || !Msge || Msge->AskMessage(kAskDelete) != IDYES)
        return;
    // The link check first, as for every write: a controller of another
    // type is never touched (it warns itself).
    const bool checked = WinComms && WinComms->CheckSpindle(spindle_);
    ProgramBlock unused{};
    // Only runs after a passed check. Success is a zero return from the transfer call with
    // argument 2 and a zeroed block.
    const bool done = checked && WinComms->TransferProgram(spindle_, program, 2, &unused) == 0;
    // Logged whatever the outcome.
    if (DBase)
        DBase->LogOperation(Caption(), spindle_, "WOH_CLEAR");
    if (!checked)
        return;
    if (!done) {
        Msge->ShowWarningMessage(kProgRWarnComms);
        return;
    }
    Msge->ShowInfoMessage(kInfoDone);
    // The directory is read again so the list shows what the spindle now holds.
    FillList();
}
