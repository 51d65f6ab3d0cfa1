/*
 * A child window that lists the alarm history one servo amplifier keeps, for the spindle chosen in
 * Sp. Receive asks the controller for kEntries pairs of code and time, drops entries holding
 * kNoAlarm, and shows each code in hexadecimal with its time and the message from the shipped list
 * file. Clear sends operation 1 through the same accessor and empties the list only when the
 * controller accepts it. FormSettings keeps placement, column widths and the spindle in the forms
 * file.
 */
#include "maintenance/ZTQMasterCM3ja.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCM3ja> CM3ja;

namespace {

constexpr const char* kM3jaSection = "CM3ja";
constexpr const char* kM3jaColumnWidthKey = "ListViewColumnWidth";
constexpr const char* kAlarmList = "M3jaAlarmList.gls";
constexpr int kClearOperation = 1;

} // namespace

TCM3ja::TCM3ja(TComponent* Owner) : TForm(Owner) {
    BuildCM3ja(this);
    kit::AddNumberItems(Sp, true);
    // The default widths are taken before FormSettings(0) loads the saved ones.
    columnWidths_.Remember(ListView);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCM3ja::FormSettings(int mode) {
    if (mode == 0) {
        RestorePlacement(this, kM3jaSection, Placement::PositionAndSize);
        Sp->SetItemIndex(kit::ReadListIndex(kM3jaSection, "SpindleIndex", Sp->Items()->Count(), 0));
        columnWidths_.Load(kM3jaSection, kM3jaColumnWidthKey);
        return;
    }
    SavePlacement(this, kM3jaSection, Placement::PositionAndSize);
    // Widths are saved only in the normal state, so those of a maximized or minimized window are
    // not stored.
    if (WindowState() == wsNormal)
        columnWidths_.Save(kM3jaSection, kM3jaColumnWidthKey);
    WritePrivateProfileString(kM3jaSection, "SpindleIndex", IntToStr(Sp->ItemIndex()), FormsFile());
}

void TCM3ja::FormShow(TObject*) {
    FormSettings(0);
    // Each show starts with an empty list; rows come only from Receive.
    ListView->Items()->Clear();
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
    BitBtn2->SetFocus();
}

void TCM3ja::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCM3ja::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCM3ja::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    int32_t entries[kEntries][2] = {};
    // On a failed read the warning shows and the previous rows stay.
    if (!WinComms || !WinComms->TransferAmpAlarmHistory(spindle, entries, 0)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    const std::string list = ShippedFile(kAlarmList);
    TListItems* items = ListView->Items();
    // BeginUpdate and EndUpdate hold repainting until all rows are in.
    items->BeginUpdate();
    items->Clear();
    for (const auto& [code, time] : entries) {
        if (code == kNoAlarm)
            continue;
        const auto bits = static_cast<uint32_t>(code);
        TListItem* item = items->Add();
        // For example, code 0x16 shows as "16" and looks up the key "0016". A code that is not in
        // the file gets an empty message.
        item->SetCaption(Format("%02X", bits));
        item->SubItems()->Add(IntToStr(time));
        item->SubItems()->Add(GetPrivateProfileString("Alarm", Format("%04X", bits), "", list));
    }
    items->EndUpdate();
    kit::ShowInfo(kit::kDone);
}

void TCM3ja::Clear() {
    if (!kit::AskClear())
        return;
    const int spindle = GetSelectedNumber(Sp);
    // The clear request still needs a buffer of kEntries pairs to pass through.
    int32_t entries[kEntries][2] = {};
    const bool ok =
        WinComms && WinComms->TransferAmpAlarmHistory(spindle, entries, kClearOperation);
    if (ok)
        ListView->Items()->Clear();
    kit::ShowOutcome(ok);
}

void TCM3ja::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 1 is Receive, tag 2 is Clear, and any other tag closes the window.
    switch (button->Tag) {
    case 1:
        Receive();
        break;
    case 2:
        Clear();
        break;
    default:
        Close();
        break;
    }
}
