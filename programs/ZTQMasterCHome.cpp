/*
 * A child window that reads and writes one spindle's home position through
 * WinComms->TransferHomePosition. Receive fills the system home edit, the table combo and the user
 * home panel. Transmit sends the shown system home with the chosen table number. Sys changes only
 * through the keypad that EditClick or Enter opens. Placement and spindle choice are restored on
 * show and written to the forms profile on each close query, and BitBtnClick dispatches on the
 * pressed button's Tag.
 */
#include "programs/ZTQMasterCHome.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCHome> CHome;

namespace {

constexpr const char* kHomeSection = "CHome";

std::string HomeStrokeText(double value) {
    // Uses the stroke format held by DBase, or two decimals when there is no DBase; under "%1.2f"
    // the value 0.5 shows "0.50".
    return kit::FormatValue(DBase ? DBase->StrokeFormat : std::string("%1.2f"), value);
}

} // namespace

TCHome::TCHome(TComponent* Owner) : TForm(Owner) {
    BuildCHome(this);
    kit::AddNumberItems(Sp, true);
    kit::AddNumberItems(Pn, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCHome::FormShow(TObject*) {
    RestorePlacement(this, kHomeSection);
    const int index = GetPrivateProfileInt(kHomeSection, "SpindleIndex", 0, FormsFile());
    // A stored index outside 0..31 falls back to the first spindle, so the combo is never given an
    // index beyond its 32 items.
    Sp->SetItemIndex(index >= 0 && index < 32 ? index : 0);
    // Only level 1 users see BitBtn1 (Transmit, tag 0); with no DBase it stays hidden.
    BitBtn1->SetVisible(DBase && DBase->IsUserLevel1());
}

void TCHome::FormCloseQuery(TObject*, bool&) {
    // Settings are saved on every close query, and CanClose is left as it was.
    SaveSettings();
}

void TCHome::SaveSettings() {
    SavePlacement(this, kHomeSection);
    // With no selection (-1) the stored index is kept as it was.
    if (Sp->ItemIndex() >= 0)
        WritePrivateProfileString(kHomeSection, "SpindleIndex", IntToStr(Sp->ItemIndex()),
                                  FormsFile());
}

void TCHome::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCHome::EditClick(TObject*) {
    // The range is built on the first click and shared by every later call: -2.00..2.00 mm with
    // two decimals.
    static const ValueRange range = kit::TwoDecimalRange(-2.00, 2.00, "Sys home", "mm");
    const std::string result = RunKeypad(this, &range, Sys->Text());
    // An empty keypad result leaves the edit unchanged.
    if (!result.empty())
        Sys->SetText(result);
}

void TCHome::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Clearing Key swallows the Enter, then the keypad opens just as it does on a click.
    Key = 0;
    EditClick(Sender);
}

void TCHome::Transmit() {
    const int spindle = GetSelectedNumber(Sp);
    int table = StrToIntDef(Pn->Text(), 0);
    // Table 0 would name the two words before the home table.
    if (table < 1 || table > kValueTableEntries) {
        // An empty or non-numeric Pn gives 0 from StrToIntDef and is refused here.
        kit::ShowWarning(kit::kInputError);
        return;
    }
    // The system home shown is the one sent: a unit after it is no part of
    // it, and a field left empty by a failed Receive sends nothing.
    const auto shown = kit::FieldNumber(Sys->Text(), GroupBox1->Caption());
    if (!shown)
        return;
    if (!kit::AskTransmit())
        return;
    // The transfer works on floats, so the double read from the field is narrowed here.
    float system = static_cast<float>(*shown);
    float user = 0;
    // Direction 1 writes; Receive makes the same call with 0 to read. Without WinComms the outcome
    // is a failure.
    const bool ok = WinComms && WinComms->TransferHomePosition(spindle, &system, 1, &user, &table);
    kit::ShowOutcome(ok);
    // The attempt is logged whether it succeeded or not.
    kit::LogTransmit(this, spindle);
}

void TCHome::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    float system = 0, user = 0;
    int table = 0;
    const bool ok = WinComms && WinComms->TransferHomePosition(spindle, &system, 0, &user, &table);
    if (!ok) {
        // Emptying the field on failure means a following Transmit sends nothing until a value is
        // entered.
        Sys->SetText("");
        kit::ShowWarning(kit::kCommError);
        return;
    }
    Sys->SetText(HomeStrokeText(system));
    // Tables count from 1 but combo indexes from 0, so table 5 selects index 4.
    Pn->SetItemIndex(table - 1);
    Usr->SetCaption(HomeStrokeText(user));
    kit::ShowInfo(kit::kDone);
}

void TCHome::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 0 is Transmit, 1 is Receive, and any other tag closes.
    switch (button->Tag) {
    case 0:
        Transmit();
        break;
    case 1:
        Receive();
        break;
    default:
        Close();
        break;
    }
}
