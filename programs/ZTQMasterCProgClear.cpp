/*
 * A form that erases every program of one chosen spindle. The constructor fills the spindle list,
 * translates the form and restores the last spindle index and window placement from the forms
 * profile; closing saves both back. The Clear button runs ClearPrograms, which goes through these
 * steps in order: a question, a check that the spindle number is in range, the link check, the
 * clear under a busy cursor, a log entry and an outcome message.
 */
#include "programs/ZTQMasterCProgClear.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCProgClear> CProgClear;

namespace {

constexpr const char* kProgClearSection = "CProgClear";
constexpr int kAskClear = 1;

// Shows the busy cursor for the life of the guard.
struct HourGlass {
    // Both ends of the guard skip the cursor change when there is no Screen.
    HourGlass() {
        if (Screen)
            Screen->SetCursor(crHourGlass);
    }
    ~HourGlass() {
        if (Screen)
            Screen->SetCursor(crDefault);
    }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

} // namespace

TCProgClear::TCProgClear(TComponent* Owner) : TForm(Owner) {
    BuildCProgClear(this);
    kit::AddNumberItems(Sp, false);
    if (Language)
        Language->TranslateForm(this);
    const int index = GetPrivateProfileInt(kProgClearSection, "SpindleIndex", 0, FormsFile());
    // A stored index outside 0..31 selects the first item, so a profile value of 40 shows spindle
    // "01". A missing key also gives 0.
    Sp->SetItemIndex(index >= 0 && index < 32 ? index : 0);
    SetFormStyle(fsMDIChild);
    Show();
    RestorePlacement(this, kProgClearSection);
}

void TCProgClear::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCProgClear::SaveSettings() {
    SavePlacement(this, kProgClearSection);
    // ItemIndex is -1 with no selection; std::max stores 0 in its place.
    WritePrivateProfileString(kProgClearSection, "SpindleIndex",
                              IntToStr(std::max(Sp->ItemIndex(), 0)), FormsFile());
}

void TCProgClear::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCProgClear::BitBtnClick(TObject*) {
    ClearPrograms();
}

void TCProgClear::ClearPrograms() {
    if (!Msge || Msge->AskMessage(kAskClear) != IDYES)
        return;
    // The spindle comes from the combo text, so "07" gives 7. Text that is not a number gives 0,
    // which the range check below rejects.
    const int spindle = StrToIntDef(Sp->Text(), 0);
    if (spindle < 1 || spindle > 32) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    bool checked = false, done = false;
    {
        // The braces end the busy cursor before the log entry and the message box.
        const HourGlass busy;
        // A controller of another type is never erased: the link check says
        // so itself (warning 6 or 137) and nothing is written.
        checked = WinComms && WinComms->CheckSpindle(spindle);
        // ClearAllPrograms is only tried after the check has passed.
        done = checked && WinComms->ClearAllPrograms(spindle);
    }
    // The log entry is written whatever the check or the clear returned.
    if (DBase)
        DBase->LogOperation(Caption(), spindle, "WOH_CLEAR");
    // A failed check gets no outcome message here.
    if (checked)
        kit::ShowOutcome(done);
}
