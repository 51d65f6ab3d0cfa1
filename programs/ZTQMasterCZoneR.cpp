/*
 * A modal dialog that lists the zones one spindle holds in the controller, hands the chosen zone
 * back through the caller's pointer, or clears a zone there. On show it asks the comms layer for
 * the spindle's zone directory and fills the list, keeping each zone number as its item's data.
 * Receive (button tag 0, or a double click) and Delete (tag 1) both act on the selected item. The
 * form frees itself when closed.
 */
#include "programs/ZTQMasterCZoneR.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Format.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

FormRef<TCZoneR> CZoneR;

namespace {

constexpr int kZoneRAskDelete = 5;
constexpr int kZoneRWarnComms = 6;
constexpr int kZoneRInfoDone = 8;
constexpr int kZoneRYes = 6;

} // namespace

TCZoneR::TCZoneR(TComponent* Owner, int spindle, int* zone)
    : TForm(Owner), spindle_(spindle), zone_(zone) {
    BuildCZoneR(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCZoneR::FormShow(TObject*) {
    ListView->Items()->Clear();
    ZoneDirectory dir;
    if (!WinComms || !WinComms->ListZones(spindle_, &dir)) {
        if (Msge)
            Msge->ShowWarningMessage(kZoneRWarnComms);
        return;
    }
    const int32_t listed = dir.Count; // a copy: the record is packed
    // A negative count lists nothing and one above kZoneCount is cut to it, so Entry is never read
    // past its slots.
    const int count = std::clamp<int32_t>(listed, 0, kZoneCount);
    for (int i = 0; i < count; ++i) {
        const ZoneDirectoryEntry& e = dir.Entry[i];
        TListItem* item = ListView->Items()->Add();
        // Two-digit caption: zone 7 shows as 07.
        item->SetCaption(Format("%2.2d", e.Zone));
        item->SubItems()->Add(Format("%d/%d", e.Line1Count, e.Line2Count));
        // The zone number kept here is what ReceiveSelected and DeleteSelected read back.
        item->SetData(e.Zone);
    }
}

void TCZoneR::BitBtnClick(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    // A sender that is not a component, or any tag but 0 and 1, does nothing.
    switch (c ? c->Tag : -1) {
    case 0:
        ReceiveSelected();
        break;
    case 1:
        DeleteSelected();
        break;
    default:
        break;
    }
}

void TCZoneR::ListViewDblClick(TObject*) {
    ReceiveSelected();
}

void TCZoneR::ReceiveSelected() {
    const TListItem* item = ListView->Selected();
    if (!item)
        return;
    // A null pointer still closes the dialog with mrOk, only without reporting the zone.
    if (zone_)
        *zone_ = static_cast<int>(item->Data());
    SetModalResult(mrOk);
}

void TCZoneR::DeleteSelected() {
    TListItem* item = ListView->Selected();
    // The confirmation comes first, so Msge is needed; any answer but kZoneRYes leaves the zone
    // alone.
    if (!item || !Msge || Msge->AskMessage(kZoneRAskDelete) != kZoneRYes)
        return;
    const int zone = static_cast<int>(item->Data());
    // The link check first, as for every write to the controller.
    bool done = false;
    if (WinComms && WinComms->CheckSpindle(spindle_)) {
        ZoneBlock blank{};
        done = WinComms->TransferZone(spindle_, zone, 2, &blank);
        if (!done)
            Msge->ShowWarningMessage(kZoneRWarnComms);
    }
    // The operation is logged whether or not the link check and transfer succeeded.
    if (DBase)
        DBase->LogOperation(Caption(), spindle_, "WOH_CLEAR");
    // On failure the item stays, so the list keeps showing the zone.
    if (!done)
        return;
    Msge->ShowInfoMessage(kZoneRInfoDone);
    item->Delete();
}

void TCZoneR::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
