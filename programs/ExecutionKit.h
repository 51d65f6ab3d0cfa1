// What the two execution windows share: a whole-number keypad range, a
// setting kept within its bounds and a grid cell drawn with its text
// centred.
#pragma once

#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/Types.h"

#include <string>

class TStringGrid;

namespace execution {

// A keypad range of whole numbers.
ValueRange IntegerRange(double min, double max, const std::string& caption);

// `value` when it lies within min..max, else `def`.
constexpr int BoundedOr(int value, int min, int max, int def) {
    return value < min || value > max ? def : value;
}

// Fills the cell with `back` and centres `text` in it in `textColor`.
void DrawCell(TStringGrid* grid, const TRect& rect, TColor back, TColor textColor,
              const std::string& text);

} // namespace execution
