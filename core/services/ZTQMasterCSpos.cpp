/*
 * Runs the standard position dialog. CreateForSpindle fills both combo boxes with numbers and
 * selects the spindle, and FormShow restores the caller's last source. A change of spindle fetches
 * that spindle's record from the controller. OK sends the chosen source and table entry and hands
 * back the system home position plus the table value. PNo is enabled only while the home-table
 * source is chosen.
 */
#include "core/services/ZTQMasterCSpos.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCSpos> CSpos;

namespace {
// The item of RadioGroup1 that uses the PNo entry.
constexpr int kPositionTable = 2;
}

TCSpos::TCSpos(TComponent* Owner) : TForm(Owner) {
    BuildCSpos(this);
}

TCSpos* TCSpos::CreateForSpindle(int spindle, int* selection, float* position, TComponent* Owner) {
    auto* d = new TCSpos(Owner);
    d->selection_ = selection;
    d->position_ = position;
    kit::AddNumberItems(d->Sp, false);
    kit::AddNumberItems(d->PNo, false);
    // Choosing the item from here runs no change handler.
    d->Sp->SetItemIndex(d->Sp->Items()->IndexOf(Format("%2.2d", spindle)));
    if (Language)
        Language->TranslateForm(d);
    return d;
}

void TCSpos::FormShow(TObject*) {
    PNo->SetItemIndex(0);
    const int choice = selection_ ? *selection_ : -1;
    // A null or out-of-range selection leaves no source chosen, and RadioGroupClick then brings
    // PNo's enabled state in line.
    RadioGroup1->SetItemIndex(choice >= 0 && choice < RadioGroup1->Items()->Count() ? choice : -1);
    RadioGroupClick(RadioGroup1);
}

void TCSpos::RadioGroupClick(TObject*) {
    PNo->SetEnabled(RadioGroup1->ItemIndex() == kPositionTable);
}

void TCSpos::CombBoxChange(TObject*) {
    StandardPositionRecord record{};
    const int spindle = StrToIntDef(Sp->Text(), 0);
    if (WinComms && WinComms->TransferStandardPosition(spindle, &record, 0)) {
        const int kind = record.Kind;
        // Values outside either list clear that choice, and a failed transfer clears both.
        RadioGroup1->SetItemIndex(kind >= 0 && kind < RadioGroup1->Items()->Count() ? kind : -1);
        const int index = record.TableIndex;
        PNo->SetItemIndex(index >= 0 && index < PNo->Items()->Count() ? index : -1);
    } else {
        RadioGroup1->SetItemIndex(-1);
        PNo->SetItemIndex(-1);
    }
    RadioGroupClick(RadioGroup1);
}

void TCSpos::BitBtnClick(TObject*) {
    const int spindle = StrToIntDef(Sp->Text(), 0);
    const int choice = RadioGroup1->ItemIndex();
    // Without a choice there is nothing to write.
    if (choice < 0 || (choice == kPositionTable && PNo->ItemIndex() < 0)) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    if (selection_)
        *selection_ = choice;
    // Zeroed before the transfer, so a failure leaves 0 here while *selection already holds the
    // new choice.
    if (position_)
        *position_ = 0.0f;
    StandardPositionRecord record{};
    record.Kind = static_cast<int16_t>(choice);
    // Sent for every source, and may be -1 after a spindle change cleared PNo.
    record.TableIndex = PNo->ItemIndex();
    const bool ok = WinComms && WinComms->TransferStandardPosition(spindle, &record, 1);
    // Logged whether or not the transfer succeeded.
    kit::LogTransmit(this, spindle);
    if (!ok) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    if (position_)
        *position_ = record.SystemHome + record.TableValue;
    SetModalResult(mrOk);
}
