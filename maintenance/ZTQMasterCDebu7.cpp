/*
 * Measures transfer time to one spindle. StartRun checks the fields, copies them into the run's
 * members and starts the timer. Each tick makes one read or write, times it and counts it. The
 * last tick, or a raised button, ends in StopRun, which shows the totals. The fields and lists are
 * kept in the forms settings file under their component names.
 */
#include "maintenance/ZTQMasterCDebu7.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Tick.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <optional>

FormRef<TCDebu7> CDebu7;

namespace {

constexpr const char* kDebu7Section = "CDebu7";
constexpr int kDebu7AskWrite = 109;
// Any other Acc index reads.
constexpr int kWrite = 1; // item of Acc

} // namespace

TCDebu7::TCDebu7(TComponent* Owner) : TForm(Owner) {
    BuildCDebu7(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCDebu7::FormSettings(int mode) {
    TIniFile ini(FormsFile());
    TComboBox* const lists[] = {Sp, Syu, Acc};
    TEdit* const fields[] = {Adr, Suu, Cnt};
    if (mode == 0) {
        RestorePlacement(this, kDebu7Section);
        for (TComboBox* l : lists)
            kit::RestoreListIndex(l, kDebu7Section, l->Name().c_str());
        for (TEdit* e : fields)
            e->SetCaption(ini.ReadString(kDebu7Section, e->Name(), ""));
        return;
    }
    SavePlacement(this, kDebu7Section);
    for (TComboBox* l : lists)
        kit::SaveListIndex(l, kDebu7Section, l->Name().c_str());
    for (TEdit* e : fields)
        ini.WriteString(kDebu7Section, e->Name(), e->Caption());
}

void TCDebu7::FormShow(TObject*) {
    FormSettings(0);
}

void TCDebu7::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCDebu7::FormClose(TObject*, TCloseAction& Action) {
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCDebu7::FormKeyPress(TObject*, char& Key) {
    if (Key != 27)
        return;
    Key = 0;
    Close();
}

void TCDebu7::BitBtn1Click(TObject*) {
    Close();
}

void TCDebu7::SpeedButton1Click(TObject*) {
    // When the button is raised mid-run, the run stops and shows what it has so far.
    if (!SpeedButton1->Down()) {
        StopRun();
        return;
    }
    if (!StartRun())
        SpeedButton1->SetDown(false);
}

bool TCDebu7::StartRun() {
    spindle_ = GetSelectedNumber(Sp);
    if (spindle_ == 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return false;
    }
    // Empty or bad text gives 1, and 5000 gives 2000; the field then shows the count used.
    words_ = std::clamp(StrToIntDef(Suu->Caption(), 1), 1, kMaxWords);
    Suu->SetCaption(IntToStr(words_));
    // The whole area must lie within the six digits of an address.
    const std::optional<int> address = TryStrToInt(Adr->Caption());
    // With 2000 words, the last start address is 999999 - 1999 = 998000.
    if (!address || *address < 0 || *address > kLastAddress - (words_ - 1)) {
        kit::ShowWarning(kit::kInputError);
        return false;
    }
    writing_ = Acc->ItemIndex() == kWrite;
    // Without a message service there is no write run.
    if (writing_ && (!Msge || Msge->AskMessageFmt(kDebu7AskWrite, spindle_) != IDYES))
        return false;
    // The letter and a six-digit number: "D" and 1234 give "D001234".
    device_ = Format("%s%6.6d", Syu->Caption().c_str(), *address);
    // A loop count of 0, or bad text, still makes one transfer, because the count is checked after
    // each transfer.
    loops_ = StrToIntDef(Cnt->Caption(), 0);
    done_ = 0;
    failed_ = 0;
    totalMs_ = 0;
    buffer_.fill(0);
    ProgressBar->SetMax(std::max(loops_, 1));
    ProgressBar->SetPosition(0);
    for (TPanel* p : {Ttm, Mtm, Ncn})
        p->SetCaption("");
    Timer->SetEnabled(true);
    return true;
}

void TCDebu7::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    const std::uint32_t start = GetTickCount();
    bool ok = false;
    if (WinComms) {
        ok = writing_ ? WinComms->WriteWords(spindle_, 1, buffer_.data(), device_.c_str(), words_)
                      : WinComms->ReadWords(spindle_, 1, buffer_.data(), device_.c_str(), words_);
    }
    // Only the transfer itself is timed.
    const std::uint32_t elapsed = TickDiff(start, GetTickCount());
    if (ok)
        totalMs_ += elapsed;
    else
        ++failed_;
    ProgressBar->StepBy(1);
    ++done_;
    // The button is raised here because StopRun leaves it as it is.
    if (done_ >= loops_) {
        SpeedButton1->SetDown(false);
        StopRun();
        return;
    }
    Timer->SetEnabled(true);
}

void TCDebu7::StopRun() {
    Timer->SetEnabled(false);
    ProgressBar->SetPosition(0);
    Ttm->SetCaption(IntToStr(totalMs_));
    // Without a transfer there is no mean.
    Mtm->SetCaption(done_ > 0 ? IntToStr(totalMs_ / static_cast<std::uint32_t>(done_)) : "");
    Ncn->SetCaption(IntToStr(failed_));
}
