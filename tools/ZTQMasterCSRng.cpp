/*
 * Sends one spindle's upper and lower stroke together with the window's output bit and an enable
 * word of 1, and reads the pair back. StrokeOf decides which typed text may travel, and StrokeText
 * formats received values with the store's stroke format. The output bit lives only in
 * "Forms.gin": FormShow reads it and SaveSettings writes it back, so a value outside 0..255 in the
 * file becomes 7 at the next close.
 */
#include "tools/ZTQMasterCSRng.h"

#include "core/access/WinComms.h"
#include "core/services/ListChoice.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <array>
#include <cmath>
#include <optional>

FormRef<TCSRng> CSRng;

namespace {

constexpr const char* kSRngSection = "CSRng";
constexpr int kDefaultOutputBit = 7;
// Received warning: the lower stroke lies above the upper one.
constexpr int kCrossedStrokes = 100;

// Both stroke edits share Tag 0.
const std::array<ValueRange, 1> kSRngRanges = {
    kit::TwoDecimalRange(-999.99, 999.99, "Stroke", "mm")};

// A stroke as it can travel: the number the field shows (a unit after it
// ignored) whose hundredths fit the 32-bit word pair.
std::optional<float> StrokeOf(const std::string& text) {
    const auto v = ShownNumber(text);
    // 21474836.47 is the largest magnitude whose hundredths, 2147483647, still fit a signed 32-bit
    // value.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 21474836.47)
        return std::nullopt;
    return static_cast<float>(*v);
}

std::string StrokeText(double value) {
    // Without DBase, two decimals are shown.
    return kit::FormatValue(DBase ? DBase->StrokeFormat : std::string("%1.2f"), value);
}

} // namespace

TCSRng::TCSRng(TComponent* Owner) : TForm(Owner) {
    BuildCSRng(this);
    settings::BecomeSettingsWindow(this, Sp, false);
}

void TCSRng::FormShow(TObject*) {
    settings::RestoreSettings(this, kSRngSection, Sp, "SpindleIndex", BitBtn1);
    // Only the low byte of the word carries the bit number.
    const int bit = GetPrivateProfileInt(kSRngSection, "OutputBit", kDefaultOutputBit, FormsFile());
    // A stored 300, for example, gives 7.
    outputBit_ = bit >= 0 && bit <= 255 ? bit : kDefaultOutputBit;
}

void TCSRng::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCSRng::SaveSettings() {
    settings::SaveSettings(this, kSRngSection, Sp, "SpindleIndex");
    WritePrivateProfileString(kSRngSection, "OutputBit", IntToStr(outputBit_), FormsFile());
}

void TCSRng::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCSRng::EditClick(TObject* Sender) {
    settings::OpenFieldKeypad(this, Sender, kSRngRanges);
}

void TCSRng::EditKeyPress(TObject* Sender, char& Key) {
    settings::FieldKeyPress(this, Sender, Key, kSRngRanges);
}

void TCSRng::BitBtnClick(TObject* Sender) {
    settings::ButtonRowClick(
        this, Sender, [this] { Transmit(); }, [this] { Receive(); });
}

void TCSRng::Transmit() {
    const int spindle = GetSelectedNumber(Sp);
    const auto upper = StrokeOf(Upp->Text());
    const auto lower = StrokeOf(Low->Text());
    // A blank stroke would send a range of zero width with the output on.
    if (!upper || !lower) {
        kit::ShowFieldWarning(kit::kInputError,
                              kit::FieldName((!upper ? Label2 : Label3)->Caption()));
        return;
    }
    // Equal strokes pass; only a lower stroke above the upper one is refused.
    if (*lower > *upper) {
        kit::ShowWarning(kCrossedStrokes);
        return;
    }
    StrokeRangeRecord record{};
    record.Upper = *upper;
    record.Lower = *lower;
    record.OutputBit = static_cast<int16_t>(outputBit_);
    // Every transmit sends Enable as 1.
    record.Enable = 1;
    settings::RunTransmit(this, spindle, settings::Ask::Question, [&] {
        return WinComms && WinComms->TransferStrokeRange(spindle, &record, 1);
    });
}

void TCSRng::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    StrokeRangeRecord record{};
    if (!WinComms || !WinComms->TransferStrokeRange(spindle, &record, 0)) {
        // A failed receive blanks both strokes, so a later Transmit is refused until values are
        // entered again.
        Upp->SetText("");
        Low->SetText("");
        kit::ShowWarning(kit::kCommError);
        return;
    }
    // Only the strokes are shown; the received output bit and enable word are not taken into the
    // window.
    Upp->SetText(StrokeText(record.Upper));
    Low->SetText(StrokeText(record.Lower));
    kit::ShowInfo(kit::kDone);
}
