// The kinds of a step's numeric operand: the keypad section of "input.gin",
// how the editor shows the value, the factor of the controller's integer
// and the tool's limit that bounds it. Kind 0 is a symbolic operand (a code
// as it is); a kind missing from the table has no section, no text and
// factor 1.
#pragma once

#include <cstdint>

enum class OperandLimit : std::uint8_t { None, Load, Stroke, Speed };

struct OperandKindInfo {
    std::uint8_t kind;
    const char* section; // section of "input.gin"
    int decimals;        // the editor's text: "#" and the value with these decimals
    int scale;           // controller integer = value x scale
    OperandLimit limit;  // the tool's bound checked before a program is sent
};

inline constexpr OperandKindInfo kOperandKinds[] = {
    {0x10, "LOAD", 2, 100, OperandLimit::Load},
    {0x20, "STRK", 2, 100, OperandLimit::Stroke},
    {0x30, "SPD", 2, 100, OperandLimit::Speed},
    {0x40, "TIM", 0, 1, OperandLimit::None},
    {0x50, "PIO", 0, 1, OperandLimit::None},
    {0x60, "LDRT", 2, 100, OperandLimit::None},
    // Shown with two decimals but sent in whole millimetres.
    {0x70, "EX_STRK", 2, 1, OperandLimit::Stroke},
    {0xB0, "acc", 0, 1, OperandLimit::None},
};

// Null for kind 0 and for kinds outside the table.
constexpr const OperandKindInfo* FindOperandKindInfo(std::uint8_t kind) {
    for (const auto& k : kOperandKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

constexpr int OperandScale(std::uint8_t kind) {
    for (const auto& k : kOperandKinds)
        if (k.kind == kind)
            return k.scale;
    return 1;
}

static_assert(OperandScale(0x10) == 100 && OperandScale(0x70) == 1 && OperandScale(0) == 1 &&
              OperandScale(0x80) == 1);
