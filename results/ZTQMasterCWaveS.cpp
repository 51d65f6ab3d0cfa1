/*
 * Steps through the entries of the wave viewer's open file and has the TCWave owner show each one.
 * An index file is read entry by entry through DBase; any other file is handed to the viewer to
 * load. FormShow derives last_ from the file size and clamps the start entry. After that, the
 * Tag-coded buttons move current_, and each move is followed by SetButtons and ShowCurrent. The
 * placement is restored under the "CWaveS" section on show and saved when the form is asked to
 * close.
 */
#include "results/ZTQMasterCWaveS.h"

#include "core/access/Records.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "results/ZTQMasterCWave.h"
#include "results/ZTQMasterCWaveF.h"

#include <vector>

FormRef<TCWaveS> CWaveS;

namespace {
constexpr const char* kWaveSSection = "CWaveS";
} // namespace

TCWaveS::TCWaveS(const std::string& fileName, TCWave* owner, int startEntry)
    : TForm(owner), fileName_(fileName), wave_(owner), current_(startEntry) {
    BuildCWaveS(this);
    if (Language)
        Language->TranslateForm(this);
    // A child of the main window: shown only now that the members are set.
    SetFormStyle(fsMDIChild);
    Show();
}

bool TCWaveS::IndexFile() const {
    return LowerCase(ExtractFileExt(fileName_)) == ".ggi";
}

void TCWaveS::FormShow(TObject*) {
    RestorePlacement(this, kWaveSSection);
    const uint32_t size = DBase ? DBase->DataFileSize(fileName_) : 0;
    const uint32_t record = IndexFile() ? sizeof(WaveIndexRecord) : sizeof(WaveRecord);
    // The size is divided by the record size with integer division: a file of 10 index records
    // gives last_ 9, and an empty or unreadable file (size 0) gives -1.
    last_ = static_cast<int>(size / record) - 1;
    // An entry beyond the file (one of another file) starts at its last wave.
    if (current_ != -1 && (current_ < 0 || current_ > last_))
        current_ = last_;
    ShowCurrent();
    SetButtons();
}

void TCWaveS::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCWaveS::FormCloseQuery(TObject*, bool& CanClose) {
    SaveSettings();
    CanClose = true;
}

void TCWaveS::SaveSettings() {
    SavePlacement(this, kWaveSSection);
}

void TCWaveS::SetButtons() {
    // Before the first step (entry -1) every step button is offered.
    const bool atFirst = current_ == 0;
    const bool atLast = current_ >= last_ && current_ != 0;
    BitBtn1->SetEnabled(!atFirst);
    BitBtn2->SetEnabled(!atFirst);
    BitBtn3->SetEnabled(atFirst || !atLast);
    BitBtn4->SetEnabled(atFirst || !atLast);
    // A file of one entry or none (last_ 0 or -1) never offers Next or Last, even though the
    // atFirst term above would enable them.
    if (last_ <= 0) {
        BitBtn3->SetEnabled(false);
        BitBtn4->SetEnabled(false);
    }
}

void TCWaveS::ShowCurrent() {
    if (current_ < 0 || current_ > last_ || !wave_)
        return;
    bool ok = false;
    int index = 0;
    if (IndexFile()) {
        // Only buffer[0]'s result index is shown, but the whole buffer goes to the viewer.
        std::vector<WaveRecord> buffer(TCWaveF::kMaxWaves);
        ok = DBase && DBase->ReadWave(fileName_, buffer.data(), static_cast<uint32_t>(current_));
        // A wave that cannot be read leaves the viewer as it was.
        if (ok) {
            index = buffer[0].Result.Index;
            wave_->LoadWaves(buffer.data(), 0);
        }
    } else {
        // Other files are loaded by the viewer itself, and the index is then taken from the first
        // record of its model.
        ok = wave_->SingleWave(fileName_, 0, false);
        if (ok)
            index = wave_->model->Buffer[0].Result.Index;
    }
    // The position is shown 1-based, for example "3 / 10", even when the read failed; only Indx is
    // blanked then.
    Info->SetCaption(Format("%d / %d", current_ + 1, last_ + 1));
    Indx->SetCaption(ok ? Format("%d", index) : std::string());
}

void TCWaveS::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        current_ = 0;
        break;
    case 1:
        // From -1 Prev does nothing, while Next moves to 0 whenever the file has an entry.
        if (current_ > 0)
            --current_;
        break;
    case 2:
        if (current_ < last_)
            ++current_;
        break;
    case 3:
        current_ = last_;
        break;
    case 4:
        // The form frees itself on close, so this returns before SetButtons or ShowCurrent could
        // touch it.
        Close();
        return;
    default:
        return;
    }
    SetButtons();
    ShowCurrent();
}
