/*
 * Reads and writes one spindle's four JOG speeds and its JOG thrust through WinComms as a single
 * JogSettingsRecord. Receive fills the fields, shows the tool type and keeps the speed limit,
 * which SpeedMaximum turns into the top of the speed keypad in EditClick. Transmit turns every
 * field into a 16-bit word and stops at the first one that fails, warning with that field's label,
 * before RunTransmit asks and sends. Placement and spindle index are restored and saved under the
 * "CJogs" section.
 */
#include "tools/ZTQMasterCJogs.h"

#include "core/access/WinComms.h"
#include "core/services/ListChoice.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

FormRef<TCJogs> CJogs;

namespace {

constexpr const char* kJogsSection = "CJogs";
// The largest speed the speed word holds: 32767 hundredths of a mm/s.
constexpr double kSpeedWordMaximum = 327.67;

// NaN fails both comparisons, so a value that is no number never fits.
bool FitsWord(double v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// A speed as its word: the mm/s in hundredths, rounded to the nearest, of
// the number the field shows (a unit after it ignored).
std::optional<int16_t> SpeedWord(const std::string& text) {
    const auto v = ShownNumber(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    // Example: 1.5 mm/s gives 150; 400 gives 40000, past 32767, so no word.
    const double hundredths = std::round(*v * 100);
    if (!FitsWord(hundredths))
        return std::nullopt;
    return static_cast<int16_t>(std::lround(hundredths));
}

std::optional<int16_t> ThrustWord(const std::string& text) {
    // The thrust must be a whole number; text such as "50.5" fails here.
    const auto v = TryStrToInt(text);
    if (!v || !FitsWord(*v))
        return std::nullopt;
    return static_cast<int16_t>(*v);
}

} // namespace

TCJogs::TCJogs(TComponent* Owner) : TForm(Owner) {
    BuildCJogs(this);
    settings::BecomeSettingsWindow(this, Sp, false);
}

double TCJogs::SpeedMaximum() const {
    // A negative limit gives 0; one above the word's range caps at 327.67.
    return std::clamp(speedLimit_, 0.0, kSpeedWordMaximum);
}

void TCJogs::FormShow(TObject*) {
    settings::RestoreSettings(this, kJogsSection, Sp, "SpindleIndex", BitBtn1);
}

void TCJogs::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCJogs::SaveSettings() {
    settings::SaveSettings(this, kJogsSection, Sp, "SpindleIndex");
}

void TCJogs::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCJogs::EditClick(TObject* Sender) {
    // The speed range follows the limit of the last Receive.
    const ValueRange ranges[2] = {kit::TwoDecimalRange(0, SpeedMaximum(), "Speed", "mm/s"),
                                  kit::KeypadRange(5, 100, 0, "JOG Thrust", "%")};
    settings::OpenFieldKeypad(this, Sender, ranges);
}

void TCJogs::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Zeroing the key keeps Enter from going further; the keypad then opens as on a click.
    Key = 0;
    EditClick(Sender);
}

void TCJogs::BitBtnClick(TObject* Sender) {
    settings::ButtonRowClick(
        this, Sender, [this] { Transmit(); }, [this] { Receive(); });
}

void TCJogs::Transmit() {
    const int spindle = GetSelectedNumber(Sp);
    JogSettingsRecord record{};
    const auto edits = Speeds();
    const TLabel* const labels[4] = {Label2, Label3, Label4, Label5};
    // The edits and labels pair by index: Jogs0 with Label2, up to Jogs3 with Label5.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const auto word = SpeedWord(edits[i]->Text());
        // A speed the word cannot hold would arrive as another speed.
        if (!word) {
            kit::ShowFieldWarning(kit::kInputError, kit::FieldName(labels[i]->Caption()));
            return;
        }
        record.Speeds[i] = *word;
    }
    const auto thrust = ThrustWord(JogT->Text());
    if (!thrust) {
        kit::ShowFieldWarning(kit::kInputError, kit::FieldName(Label6->Caption()));
        return;
    }
    // Word690 carries the thrust percentage.
    record.Word690 = *thrust;
    settings::RunTransmit(this, spindle, settings::Ask::Question, [&] {
        // Without WinComms the transfer counts as failed.
        return WinComms && WinComms->TransferJogSpeeds(spindle, &record, 1);
    });
}

void TCJogs::Receive() {
    const int spindle = GetSelectedNumber(Sp);
    JogSettingsRecord record{};
    if (!WinComms || !WinComms->TransferJogSpeeds(spindle, &record, 0)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    Tty->SetCaption(std::string(record.ToolName));
    const std::string format = DBase ? DBase->SpeedFormat : std::string("%1.2f");
    const auto edits = Speeds();
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->SetText(kit::FormatValue(format, record.Speeds[i] * 0.01));
    JogT->SetText(IntToStr(record.Word690));
    // The limit bounds the speed keypad from the next EditClick on.
    speedLimit_ = record.SpeedInputMax;
    kit::ShowInfo(kit::kDone);
}
