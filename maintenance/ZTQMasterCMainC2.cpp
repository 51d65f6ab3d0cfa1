/*
 * Edits the preset values and stores them for all four motor capacities of one spindle. There are
 * nine sets of three keypad fields (range, hard offset, gain), each loaded from and saved to
 * "Forms.gin" under the field's name. Write checks every field against its keypad range and then
 * stores one record per capacity. In each record, U and W phase share the capacity's first set, DC
 * current uses its second set, and DC voltage uses set 5. The dialog ends with OK after the
 * attempt, so the caller reloads.
 */
#include "maintenance/ZTQMasterCMainC2.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <optional>
#include <string>

FormRef<TCMainC2> CMainC2;

namespace {

constexpr const char* kMainC2Section = "CMainC2";
constexpr int kMainC2StoreFailed = 24;
constexpr int kCapacities = 4;

// Indexed by the edit's Tag. There is no soft offset here, so gain is tag 2.
const std::array<ValueRange, 3> kMainC2Ranges = {
    kit::KeypadRange(0, 500, 2, "Range", ""),
    kit::KeypadRange(0, 4095, 0, "Hard offset", ""),
    kit::KeypadRange(0, 255, 0, "Gain", ""),
};

// The sets that have fields: (i, j) with i = 1 .. 5, j = 1, 2, except (5, 2).
template <class F> void ForEachSet(F f) {
    // This yields nine pairs: (1,1) through (4,2), then (5,1).
    for (int i = 1; i <= TCMainC2::kSets; ++i)
        for (int j = 1; j <= (i < TCMainC2::kSets ? 2 : 1); ++j)
            f(i, j);
}

// A field's value when it is a number inside its keypad range.
std::optional<double> FieldValue(const TEdit* edit) {
    // Surrounding blanks are ignored. An unparsable or out-of-range field, such as "600" in a
    // range field, yields none.
    const auto value = TryStrToFloat(Trim(edit->Text()));
    const ValueRange& range = kMainC2Ranges[static_cast<size_t>(edit->Tag)];
    if (!value || *value < range.min || *value > range.max)
        return std::nullopt;
    return value;
}

} // namespace

TCMainC2::TCMainC2(int spindleIndex, TComponent* Owner) : TForm(Owner) {
    BuildCMainC2(this);
    kit::AddNumberItems(Sp, true);
    // An index outside 0 .. 31 falls back to the first spindle.
    Sp->SetItemIndex(spindleIndex >= 0 && spindleIndex < 32 ? spindleIndex : 0);
    if (Language)
        Language->TranslateForm(this);
}

void TCMainC2::FormShow(TObject*) {
    ForEachSet([this](int i, int j) {
        const std::string ij = std::to_string(i) + std::to_string(j);
        TEdit* edits[3] = {Ran[i - 1][j - 1], Har[i - 1][j - 1], Gai[i - 1][j - 1]};
        for (TEdit* e : edits)
            e->SetText(GetPrivateProfileString(
                kMainC2Section, e->Name(), e->Tag == kHardOffsetTag ? "0" : "0.00", FormsFile()));
    });
}

void TCMainC2::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCMainC2::SaveSettings() {
    ForEachSet([this](int i, int j) {
        for (TEdit* e : {Ran[i - 1][j - 1], Har[i - 1][j - 1], Gai[i - 1][j - 1]})
            WritePrivateProfileString(kMainC2Section, e->Name(), e->Text(), FormsFile());
    });
}

void TCMainC2::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCMainC2::EditClick(TObject* Sender) {
    kit::OpenFieldKeypad(this, Sender, kMainC2Ranges);
}

void TCMainC2::EditKeyPress(TObject* Sender, char& Key) {
    kit::FieldKeyPress(this, Sender, Key, kMainC2Ranges);
}

void TCMainC2::BitBtnClick(TObject* Sender) {
    if (Sender == BitBtn1)
        Write();
}

void TCMainC2::Write() {
    // Sets by i - 1 as {range, hard offset, gain}.
    std::array<std::array<std::array<double, 3>, 2>, kSets> sets{};
    bool valid = true;
    ForEachSet([&](int i, int j) {
        TEdit* edits[3] = {Ran[i - 1][j - 1], Har[i - 1][j - 1], Gai[i - 1][j - 1]};
        for (int k = 0; k < 3; ++k) {
            const auto value = FieldValue(edits[k]);
            // Every field is still read after an invalid one, and invalid fields are stored as
            // 0.0.
            valid = valid && value.has_value();
            sets[i - 1][j - 1][k] = value.value_or(0.0);
        }
    });
    if (!valid) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    if (!kit::AskTransmit())
        return;
    const int spindle = GetSelectedNumber(Sp);
    const auto group = [](const std::array<double, 3>& set) {
        // The casts cut toward zero, so 2047.9 becomes 2047. The gain goes to the top byte, as in
        // the calibration window, and the soft offset is 0.
        const auto hard = static_cast<uint32_t>(set[1]) & 0xFFFFu;
        const auto gain = static_cast<uint32_t>(set[2]) & 0xFFu;
        return AmpCalibrationGroup{static_cast<float>(set[0]),
                                   static_cast<int32_t>(hard | (gain << 24)), 0.0f};
    };
    bool allStored = true;
    for (int c = 0; c < kCapacities; ++c) {
        AmpCalibrationRecord r{};
        r.Group[0] = r.Group[1] = group(sets[c][0]);
        r.Group[2] = group(sets[c][1]);
        // The DC voltage group uses set (5,1) in every capacity.
        r.Group[3] = group(sets[kSets - 1][0]);
        // A failed capacity does not stop the others, so up to four warnings can appear.
        if (!WinComms || !WinComms->TransferAmpCalibration(spindle, &r, 4, c)) {
            kit::ShowWarning(kMainC2StoreFailed);
            allStored = false;
        }
    }
    kit::LogTransmit(this, spindle);
    if (allStored)
        kit::ShowInfo(kit::kDone);
    // OK is set even after failed stores, so the caller reloads in every case.
    SetModalResult(mrOk);
}
