/*
 * Edits the store's maintenance settings. On show, the four flags and two limits are copied from
 * DBase->Maintenance into the controls. A number field takes its value from a keypad opened by a
 * click or by Enter. OK writes the flags back, and each limit only when its text is a whole number
 * inside its range. Without a store, show leaves the controls as built and OK only closes.
 */
#include "results/ZTQMasterCFManaM.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "core/store/DBaseMaintenance.h"
#include "platform/Convert.h"
#include "platform/ui/StdCtrls.h"

#include <string>

FormRef<TCFManaM> CFManaM;

// Indexed by the edit's Tag, 0 for the day limit and 1 for the size in megabytes, as EditClick and
// BitBtnClick pick them.
const std::array<ValueRange, 2> TCFManaM::kRanges = {{
    {1, 4000, 0, "Day", "Day"},
    {1, 999999, 0, "File size", "MB"},
}};

namespace {

// The field's text as the setting when it is a whole number within the
// field's range; otherwise the stored value stays.
void StoreWithinRange(const std::string& text, const ValueRange& range, std::int32_t& setting) {
    // Text such as " 30 " trims to 30 and is stored when inside the range; "abc" or an empty field
    // leaves the setting unchanged.
    const std::optional<int> v = TryStrToInt(Trim(text));
    if (v && *v >= range.min && *v <= range.max)
        setting = *v;
}

} // namespace

TCFManaM::TCFManaM(TComponent* Owner) : TForm(Owner) {
    BuildCFManaM(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCFManaM::FormShow(TObject*) {
    if (!DBase)
        return;
    const std::int32_t* m = DBase->Maintenance;
    Msg->SetChecked(m[kMaintAtStart] != 0);
    Reg->SetChecked(m[kMaintRegularTime] != 0);
    CheckBox1->SetChecked(m[kMaintFlg1] != 0);
    CheckBox2->SetChecked(m[kMaintFlg2] != 0);
    Edit1->SetText(std::to_string(m[kMaintSpecifiedDays]));
    Edit2->SetText(std::to_string(m[kMaintTotalFileSize]));
}

void TCFManaM::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    // A sender that is no edit, or whose Tag indexes no range, opens no keypad.
    if (!edit || edit->Tag < 0 || edit->Tag >= static_cast<int>(kRanges.size()))
        return;
    const std::string entry =
        RunKeypad(this, &kRanges[static_cast<std::size_t>(edit->Tag)], edit->Text());
    if (!entry.empty())
        edit->SetText(entry);
}

void TCFManaM::EditKeyPress(TObject* Sender, char& Key) {
    // Enter (13) opens the keypad as a click does; setting Key to 0 consumes the key.
    if (Key == 13) {
        Key = 0;
        EditClick(Sender);
    }
}

void TCFManaM::BitBtnClick(TObject*) {
    if (DBase) {
        std::int32_t* m = DBase->Maintenance;
        m[kMaintAtStart] = Msg->Checked() ? 1 : 0;
        m[kMaintRegularTime] = Reg->Checked() ? 1 : 0;
        m[kMaintFlg1] = CheckBox1->Checked() ? 1 : 0;
        m[kMaintFlg2] = CheckBox2->Checked() ? 1 : 0;
        // A limit of 0 would delete today's files: only numbers the keypad
        // accepts replace the stored limits.
        StoreWithinRange(Edit1->Text(), kRanges[0], m[kMaintSpecifiedDays]);
        StoreWithinRange(Edit2->Text(), kRanges[1], m[kMaintTotalFileSize]);
    }
    SetModalResult(mrOk);
}

void TCFManaM::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
