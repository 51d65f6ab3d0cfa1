/*
 * Builds a whole-number keypad range and paints one grid cell with its colours and placed text.
 */
#include "programs/ExecutionKit.h"

#include "core/services/Language.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Grids.h"

#include <cstring>

namespace execution {

ValueRange IntegerRange(double min, double max, const std::string& caption) {
    ValueRange r{};
    r.min = min;
    r.max = max;
    r.decimals = 0;
    // The copy stops one byte short of the caption, whose last byte stays zero from r{}.
    std::strncpy(r.caption, caption.c_str(), sizeof r.caption - 1);
    return r;
}

void DrawCell(TStringGrid* grid, const TRect& rect, TColor back, TColor textColor,
              const std::string& text) {
    TCanvas* canvas = grid->Canvas();
    canvas->Brush()->SetColor(back);
    canvas->Font()->SetColor(textColor);
    canvas->FillRect(rect);
    TUtils fallback;
    // Falls back to a local TUtils when the global Utils is null.
    TUtils& utils = Utils ? *Utils : fallback;
    const TPoint at = utils.GetTextPosition(canvas, text, 4 | 8, rect);
    canvas->TextRect(rect, at.x, at.y, text);
}

} // namespace execution
