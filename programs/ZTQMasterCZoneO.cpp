/*
 * The Operation palette reads and writes the editor's ZoneOperation record in place and drives the
 * editor through the global CZone, which may be absent. The constructor builds and translates the
 * form, tags the seven mode buttons 1..7, and shows the record with ExchangeZoneOperation
 * direction 0. The mode buttons act as a radio group, passing the pressed button's Tag, or 0, to
 * SetEditMode. A keypad entry applies at once through BitBtn1Click, which regenerates the zone
 * only when every field parsed. Closing releases the buttons and resets the edit mode, and
 * destruction keeps the placement.
 */
#include "programs/ZTQMasterCZoneO.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCZone.h"
#include "programs/ZTQMasterCZoneOm.h"

#include <algorithm>
#include <cstring>

FormRef<TCZoneO> CZoneO;

namespace {

constexpr const char* kZoneOSection = "CZoneO";
constexpr int kManualItem = 2;
constexpr int kDefaultDots = 4; // a dots text that is no number

// The keypad ranges by field Tag: 0 the margins, 1 the stroke range.
ValueRange Range(int tag) {
    // Zero-initialised so caption and unit stay NUL-terminated, since strncpy copies at most
    // size-1 characters.
    ValueRange r{};
    if (tag == 0) {
        r.min = 0;
        r.max = 100;
        std::strncpy(r.caption, "Load", sizeof r.caption - 1);
        std::strncpy(r.unit, "kN", sizeof r.unit - 1);
    } else {
        // Any Tag other than 0 gets the stroke range.
        r.min = -155;
        r.max = 600;
        std::strncpy(r.caption, "Stroke", sizeof r.caption - 1);
        std::strncpy(r.unit, "mm", sizeof r.unit - 1);
    }
    r.decimals = 2;
    return r;
}

std::string Shown(const std::string& format, double v) {
    return FormatOr(format, "%1.2f", v);
}

} // namespace

TCZoneO::TCZoneO(TComponent* Owner, ZoneOperation* record) : TForm(Owner), record_(record) {
    BuildCZoneO(this);
    RestorePlacement(this, kZoneOSection);
    if (Language)
        Language->TranslateForm(this);
    // Tags 1..7 line up with kModeZoom..kModeRangeEnd (SpeedButton1 zoom, 2 and 3 margins, 4 and 5
    // dots, 6 and 7 range ends), leaving 0 for kModeNone; the heights follow the margin edit.
    const auto buttons = ModeButtons();
    for (int i = 0; i < kModeButtons; ++i) {
        buttons[static_cast<size_t>(i)]->Tag = i + 1;
        buttons[static_cast<size_t>(i)]->SetHeight(UppMgn->Height());
    }
    ExchangeZoneOperation(this, record_, 0);
}

std::array<TSpeedButton*, TCZoneO::kModeButtons> TCZoneO::ModeButtons() const {
    return {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4,
            SpeedButton5, SpeedButton6, SpeedButton7};
}

bool ExchangeZoneOperation(TCZoneO* d, ZoneOperation* record, int direction) {
    if (!d || !record)
        return false;
    // Without DBase both formats are empty strings.
    const std::string load = DBase ? DBase->LoadFormat : std::string();
    const std::string stroke = DBase ? DBase->StrokeFormat : std::string();
    if (direction == 0) {
        const int mode = record->ScaleMode;
        // A mode with no matching item clears the selection; for example ScaleMode 5 with three
        // items gives -1.
        d->Sca->SetItemIndex(mode >= 0 && mode < d->Sca->Items()->Count() ? mode : -1);
        // The dialog keeps its own copy of the manual limits, which ScaChange hands to the Manual
        // dialog.
        std::memcpy(d->Manual, record->Manual, sizeof d->Manual);
        d->UppMgn->SetText(Shown(load, record->UpperMargin));
        d->LowMgn->SetText(Shown(load, record->LowerMargin));
        d->StaStrk->SetText(Shown(stroke, record->RangeStart));
        d->EndStrk->SetText(Shown(stroke, record->RangeEnd));
        // Dots is matched by text, so 7 finds "7", and a count not in the list selects item 0.
        const int item = d->Poi->Items()->IndexOf(std::to_string(record->Dots));
        d->Poi->SetItemIndex(item >= 0 ? item : 0);
    } else if (direction == 1) {
        // Each field is named by its group and its button.
        const struct {
            const TEdit* edit;
            const TGroupBox* group;
            const TSpeedButton* button;
        } fields[4] = {{d->UppMgn, d->GroupBox1, d->SpeedButton2},
                       {d->LowMgn, d->GroupBox1, d->SpeedButton3},
                       {d->StaStrk, d->GroupBox3, d->SpeedButton6},
                       {d->EndStrk, d->GroupBox3, d->SpeedButton7}};
        // All four fields are parsed before the record is touched, so a failing field returns
        // false and leaves the record as it was.
        float values[4] = {};
        for (int i = 0; i < 4; ++i) {
            const auto shown =
                kit::FieldNumber(fields[i].edit->Text(),
                                 fields[i].group->Caption() + " " + fields[i].button->Caption());
            if (!shown)
                return false;
            values[i] = static_cast<float>(*shown);
        }
        // Zeroing first means every ZoneOperation field not set below ends as zero.
        std::memset(record, 0, sizeof *record);
        // No selection (-1) is stored as mode 0.
        record->ScaleMode = std::max(0, d->Sca->ItemIndex());
        std::memcpy(record->Manual, d->Manual, sizeof record->Manual);
        record->UpperMargin = values[0];
        record->LowerMargin = values[1];
        record->RangeStart = values[2];
        record->RangeEnd = values[3];
        record->Dots = StrToIntDef(d->Poi->Text(), kDefaultDots);
    }
    return true;
}

void TCZoneO::SpeedButtonClick(TObject* Sender) {
    auto* pressed = dynamic_cast<TSpeedButton*>(Sender);
    if (!pressed)
        return;
    for (TSpeedButton* b : ModeButtons())
        if (b != pressed)
            b->SetDown(false);
    // Clicking the down button again releases it, which gives mode 0.
    const int mode = pressed->Down() ? pressed->Tag : 0;
    if (CZone)
        CZone->SetEditMode(mode);
}

void TCZoneO::ScaChange(TObject*) {
    // Item 2 opens the Manual dialog modally on the dialog's copy of the limits; that dialog
    // writes them only on OK.
    if (Sca->ItemIndex() == kManualItem) {
        float(*limits)[4] = &Manual;
        (new TCZoneOm(this, limits))->ShowModal();
    }
    // The record takes the scale at once, and only a redraw follows, not a regeneration.
    record_->ScaleMode = std::max(0, Sca->ItemIndex());
    std::memcpy(record_->Manual, Manual, sizeof Manual);
    if (CZone)
        CZone->Redraw();
}

void TCZoneO::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit)
        return;
    const ValueRange range = Range(edit->Tag);
    const std::string entry = RunKeypad(this, &range, edit->Text());
    // An empty keypad result is taken as cancelled and changes nothing.
    if (entry.empty())
        return;
    edit->SetText(entry);
    // An accepted entry applies straight away, as the Zone update button does.
    BitBtn1Click(BitBtn1);
}

void TCZoneO::EditKeyPress(TObject* Sender, char& Key) {
    // Enter (13) is swallowed so the edit does not beep, and opens the keypad instead.
    if (Key == 13) {
        Key = 0;
        EditClick(Sender);
    }
}

// The zone is regenerated only when every field parsed.
void TCZoneO::BitBtn1Click(TObject*) {
    if (ExchangeZoneOperation(this, record_, 1) && CZone)
        CZone->RegenerateZone();
}

void TCZoneO::FormClose(TObject*, TCloseAction& Action) {
    for (TSpeedButton* b : ModeButtons())
        b->SetDown(false);
    if (CZone)
        CZone->SetEditMode(0);
    // The form frees itself once closed.
    Action = caFree;
}

void TCZoneO::FormDestroy(TObject*) {
    SaveSettings();
}

void TCZoneO::SaveSettings() {
    SavePlacement(this, kZoneOSection);
}
