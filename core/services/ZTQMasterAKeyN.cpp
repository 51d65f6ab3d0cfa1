/*
 * A modal numeric keypad that edits one value against a range. RunKeypad creates it, ExecuteKeypad
 * copies the range and starting text and shows it modally, and FormShow lays out the range line
 * and key states. Key presses from the keyboard, or from on-screen buttons through
 * SpeedButtonClick, build the entry in Ans. The entry's colour carries state: silver for the
 * untouched starting text, black for a typed entry, red for a rejected one. Accept reads the entry
 * as a decimal, integer or hexadecimal number, calls Beep and stays open on a value outside the
 * range, and otherwise rewrites the entry and closes with OK.
 */
#include "core/services/ZTQMasterAKeyN.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ExtCtrls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Set by RunKeypad to the keypad it opens.
FormRef<TAKeyN> AKeyN;

// A replaceable hook; Reject calls it only when it holds a function.
std::function<void()> TAKeyN::Beep = [] { DesktopBeep(); };

namespace {

// A double truncated toward zero into 64 bits, bounded (never undefined).
std::int64_t TruncBounded(double v) {
    // NaN gives 0, and values are clamped to ±9.2e18, inside the int64 range, so 1e20 gives
    // 9200000000000000000 instead of an undefined cast.
    if (std::isnan(v))
        return 0;
    constexpr double lo = -9.2e18, hi = 9.2e18;
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

std::string FixedText(const char* field, size_t size) {
    // The fixed field may fill its whole size with no terminator; strnlen stops at size.
    return std::string(field, strnlen(field, size));
}

// The entry read as a hexadecimal 32-bit number: 0 when it is no number,
// nullopt when it does not fit 32 bits.
std::optional<std::uint32_t> ReadHex(const std::string& s) {
    // Empty text and any non-hex character give 0, not nullopt; overflow is checked after each
    // digit, so "FFFFFFFF" gives 4294967295 and "100000000" gives nullopt.
    if (s.empty())
        return 0u;
    std::uint64_t n = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return 0u;
        n = n * 16 + static_cast<std::uint64_t>(d);
        if (n > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

// The entry read as a decimal 32-bit integer: 0 when it is no number,
// nullopt when it does not fit 32 bits.
std::optional<std::int32_t> ReadDecimal(const std::string& s) {
    // A leading '-' counts only when more characters follow, so "-" alone and "12a" both give 0,
    // while "-12" is read.
    bool digits = !s.empty();
    for (size_t i = 0; i < s.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(s[i])) ||
              (i == 0 && s[i] == '-' && s.size() > 1)))
            digits = false;
    if (!digits)
        return 0;
    const auto v = TryStrToInt64(s);
    if (!v)
        return std::nullopt; // too many digits even for 64 bits
    if (*v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

} // namespace

TAKeyN::TAKeyN(TComponent* owner) : TForm(owner) {
    BuildAKeyN(this);
    // A control owner lends its colour to the keypad.
    if (auto* c = dynamic_cast<TControl*>(owner))
        SetColor(c->Color());
    if (Language)
        Language->TranslateForm(this);
}

TSpeedButton* TAKeyN::KeyButton(int tag) const {
    // The search starts at index 1 and the first button with the tag wins; nullptr when none has
    // it.
    for (size_t i = 1; i < SpeedButtons.size(); ++i)
        if (SpeedButtons[i] && SpeedButtons[i]->Tag == tag)
            return SpeedButtons[i];
    return nullptr;
}

bool TAKeyN::InHex() const {
    return HexButton()->Down();
}

int TAKeyN::Decimals() const {
    // Clamped to 0..5, the six indexes of formats.
    return std::clamp(range.decimals, 0, 5);
}

std::string TAKeyN::FormatValue(double v) const {
    // Format writes '.', which is then swapped for the locale's separator, so 1.5 shows as "1,5"
    // where ',' is the separator.
    std::string s = Format(formats[static_cast<size_t>(Decimals())], v);
    const char sep = DecimalSeparator();
    if (sep != '.')
        std::replace(s.begin(), s.end(), '.', sep);
    return s;
}

std::string TAKeyN::Reference() const {
    // What Escape restores: in hex mode the initial decimal text is shown in hex, so "255" gives
    // "FF" and non-numeric text gives "0".
    if (!InHex())
        return initialText;
    return Format("%X", static_cast<std::uint32_t>(StrToIntDef(initialText, 0)));
}

TColor TAKeyN::EntryColor() const {
    return Ans->Font()->Color();
}

void TAKeyN::SetEntry(const std::string& text, TColor color) {
    Ans->SetCaption(text);
    Ans->Font()->SetColor(color);
}

std::string RunKeypad(TComponent* owner, const ValueRange* range, const std::string& current) {
    // The keypad is freed right after its modal run, and the result is empty on cancel or a null
    // range.
    auto* keypad = new TAKeyN(owner);
    AKeyN = keypad;
    const std::string entry = keypad->ExecuteKeypad(range, current);
    keypad->Free();
    return entry;
}

std::string TAKeyN::ExecuteKeypad(const ValueRange* r, const std::string& current) {
    if (!r)
        return std::string();
    range = *r;
    // The copied strings get their last byte forced to '\0', so later reads stop inside the
    // arrays.
    range.caption[sizeof range.caption - 1] = '\0';
    range.unit[sizeof range.unit - 1] = '\0';
    initialText = current;
    hexMode = false;
    // The hex marker switches hex mode on and makes the range an integer one.
    if (range.decimals == kHexDecimals) {
        hexMode = true;
        range.decimals = 0;
    }
    if (ShowModal() != mrOk)
        return std::string();
    return Ans->Caption();
}

void TAKeyN::FormShow(TObject*) {
    if (TForm* main = Application->MainForm(); main && main != this) {
        SetLeft(main->Left() + (main->Width() - Width()) / 2);
        SetTop(main->Top() + (main->Height() - Height()) / 2);
    }
    formats = {"%1.0f", "%1.1f", "%1.2f", "%1.3f", "%1.4f", "%1.5f"};
    // Key 45 ('-') is enabled only for ranges that allow negatives; button 11, the separator key,
    // only for ranges with decimals.
    KeyButton(45)->SetEnabled(range.min < 0);
    SpeedButtons[11]->SetEnabled(range.decimals != 0);

    SetCaption(FixedText(range.caption, sizeof range.caption));
    const std::string minText = FormatValue(range.min);
    const std::string maxText = FormatValue(range.max);
    Ran->SetCaption(minText + " to " + maxText + " " + FixedText(range.unit, sizeof range.unit));

    SetEntry(initialText, kSilver);
    // The entry may grow to the longer of the two bound texts: for -10..250 with no decimals,
    // "-10" and "250" allow 3 characters.
    maxLength = static_cast<std::int32_t>(std::max(minText.size(), maxText.size()));

    const char sep = DecimalSeparator();
    SpeedButtons[11]->SetCaption(std::string(1, sep));
    // The separator button's Tag is its character code, so SpeedButtonClick feeds that character
    // through FormKeyPress.
    SpeedButtons[11]->Tag = static_cast<unsigned char>(sep);

    HexButton()->SetEnabled(true);
    HexButton()->SetDown(false);
    SetHeight(kNormalHeight);
    // Hex mode starts with the HEX button down; decimal ranges cannot switch to hex at all.
    if (hexMode) {
        HexButton()->SetDown(true);
        HexToggled();
    } else if (range.decimals != 0) {
        HexButton()->SetEnabled(false);
    }
}

void TAKeyN::HexToggled() {
    const std::string unit = FixedText(range.unit, sizeof range.unit);
    const bool on = InHex();
    // Tags 65 to 70 are the A to F keys, shown only in hex mode.
    for (int tag = 65; tag <= 70; ++tag)
        KeyButton(tag)->SetVisible(on);
    if (on) {
        // The entry restarts from the initial text in the new base, so "26" shows as "1A"; the
        // plain integer range line prints min signed and max unsigned.
        const int n = StrToIntDef(initialText, 0);
        Ran->SetCaption(Format("%X to %X %s", static_cast<std::uint32_t>(TruncBounded(range.min)),
                               static_cast<std::uint32_t>(TruncBounded(range.max)), unit));
        SetEntry(Format("%X", static_cast<std::uint32_t>(n)), kSilver);
        SetHeight(kHexHeight);
    } else {
        std::string minText, maxText;
        if (range.decimals != 0) {
            minText = FormatValue(range.min);
            maxText = FormatValue(range.max);
        } else {
            minText = Format("%d", static_cast<std::int32_t>(TruncBounded(range.min)));
            maxText = Format("%u", static_cast<std::uint32_t>(TruncBounded(range.max)));
        }
        Ran->SetCaption(minText + " to " + maxText + " " + unit);
        SetEntry(initialText, kSilver);
        SetHeight(kNormalHeight);
    }
}

void TAKeyN::Reject() {
    // The entry turns red and the keypad stays open for another try.
    Ans->Font()->SetColor(kRed);
    if (Beep)
        Beep();
}

void TAKeyN::Accept() {
    const std::string entry = Ans->Caption();
    if (range.decimals > 0) {
        // An untouched entry is the field's text, which a display format may
        // have given a unit: its number is the one it shows.
        const double v = ShownNumber(entry).value_or(0.0);
        if (std::isnan(v) || v < range.min || v > range.max)
            return Reject();
        Ans->SetCaption(FormatValue(v));
    } else if (InHex()) {
        const auto n = ReadHex(entry);
        if (!n)
            return Reject();
        // The 32-bit pattern is read as signed for the minimum test, so "FFFFFFFF" is -1; the
        // answer is written back in decimal for the caller.
        const auto asSigned = static_cast<std::int32_t>(*n);
        if (asSigned < range.min || static_cast<std::int64_t>(*n) > TruncBounded(range.max))
            return Reject();
        Ans->SetCaption(Format("%d", asSigned));
    } else {
        // Non-digit text reads as 0, and 0 passes when the range holds it.
        const auto n = ReadDecimal(entry);
        if (!n || *n < range.min || *n > range.max)
            return Reject();
        Ans->SetCaption(Format("%d", *n));
    }
    SetModalResult(mrOk);
}

void TAKeyN::FormKeyPress(TObject*, char& Key) {
    const int key = static_cast<unsigned char>(Key);
    Key = 0; // every key is consumed
    const std::string entry = Ans->Caption();
    const bool silver = EntryColor() == kSilver;
    const char sep = DecimalSeparator();

    // A silver entry is replaced by the first typed character instead of extended; a character
    // past maxLength is dropped.
    auto typeChar = [&](char c) {
        std::string e = silver ? std::string() : entry;
        if (static_cast<std::int32_t>(e.size()) >= maxLength) {
            if (silver)
                Ans->SetCaption(e);
            return;
        }
        SetEntry(e + c, kBlack);
    };

    switch (key) {
    case 13:
        Accept();
        return;
    // Backspace turns the entry black, even when it was empty.
    case 8:
        SetEntry(entry.empty() ? entry : entry.substr(0, entry.size() - 1), kBlack);
        break;
    // On a typed entry Escape first restores the reference in silver; a second Escape on the
    // silver text cancels.
    case 27:
        if (silver) {
            SetModalResult(mrCancel);
            return;
        }
        SetEntry(Reference(), kSilver);
        break;
    case 126:
        Ans->SetCaption(std::string());
        break;
    // '-' replaces the whole entry with a lone minus, and only while that key is enabled.
    case 45:
        if (KeyButton(45)->Enabled())
            Ans->SetCaption("-");
        break;
    case 46:
    case 44:
        if (!SpeedButtons[11]->Enabled())
            break;
        // A second separator in a typed entry is ignored.
        if (!silver && entry.find(sep) != std::string::npos)
            break;
        typeChar(sep);
        break;
    case 127:
        // Only the HEX button, which has toggled itself, switches the mode;
        // the same code typed on the keyboard does nothing.
        if (!feedingButton_)
            return;
        HexToggled();
        return;
    default:
        // Only digits and uppercase A to F are typed; any other key returns without touching the
        // colour.
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'F'))
            typeChar(static_cast<char>(key));
        else
            return;
        break;
    }
    // A changed entry turns black; red stays red here, and an entry equal to the reference keeps
    // its colour.
    if (EntryColor() != kRed && Ans->Caption() != Reference())
        Ans->Font()->SetColor(kBlack);
}

void TAKeyN::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button)
        return;
    // The button's Tag is the key code it stands for.
    char key = static_cast<char>(button->Tag);
    // The flag marks the key as coming from a button, which case 127 requires, and is cleared once
    // FormKeyPress returns.
    feedingButton_ = true;
    FormKeyPress(this, key);
    feedingButton_ = false;
}

void TAKeyN::FormClose(TObject*, TCloseAction&) {}
