// The numeric keypad: a small modal window with its own keys that edits one
// value inside the limits of a ValueRange and answers it as text.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TPanel;
class TSpeedButton;

// The description of one numeric field for the keypad.
struct ValueRange {
    double min;
    double max;
    // Decimal places 0 to 5; 100 selects hexadecimal entry of an integer.
    std::int32_t decimals;
    char caption[88]; // zero-terminated: the keypad's window caption
    char unit[64];    // zero-terminated: shown after the range
};
static_assert(sizeof(ValueRange) == 176, "ValueRange layout");

constexpr std::int32_t kHexDecimals = 100;

class TAKeyN : public TForm {
public:
    explicit TAKeyN(TComponent* owner);

    // Shows the keypad modally on a copy of *range with `current` as the
    // initial entry; answers the accepted entry, or an empty text when it
    // was cancelled.
    std::string ExecuteKeypad(const ValueRange* range, const std::string& current);

    // Controls (form description in forms/AKeyN.cpp).
    TPanel* Ran = nullptr;
    TPanel* Ans = nullptr;
    // SpeedButtons[1] to SpeedButtons[22] are SpeedButton1 to SpeedButton22.
    std::array<TSpeedButton*, 23> SpeedButtons{};

    // Handlers.
    void FormShow(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);
    void SpeedButtonClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The button of a key code (null when no key has it).
    TSpeedButton* KeyButton(int tag) const;
    TSpeedButton* HexButton() const { return SpeedButtons[12]; }

    // The default beep (tests count it).
    static std::function<void()> Beep;

    // Entry colours.
    static constexpr TColor kSilver = 0xC0C0C0;
    static constexpr TColor kBlack = 0x000000;
    static constexpr TColor kRed = 0x0000FF;
    static constexpr int kNormalHeight = 243;
    static constexpr int kHexHeight = 281;

    // State after the controls.
    ValueRange range{};
    std::string initialText;
    std::array<std::string, 6> formats;
    std::int32_t maxLength = 0;
    bool hexMode = false;

private:
    void HexToggled();
    void Accept();
    void Reject();
    std::string Reference() const;
    std::string FormatValue(double v) const;
    TColor EntryColor() const;
    void SetEntry(const std::string& text, TColor color);
    bool InHex() const;
    int Decimals() const;
    bool feedingButton_ = false;
};

// The form description (forms/AKeyN.cpp).
void BuildAKeyN(TAKeyN* f);

extern FormRef<TAKeyN> AKeyN;

// The calling pattern of every window with numeric fields: a keypad owned by
// `owner` is kept in AKeyN, edits `current` within `range` and is deleted;
// answers the accepted text, empty when the keypad was cancelled (the field
// then keeps its text).
std::string RunKeypad(TComponent* owner, const ValueRange* range, const std::string& current);
