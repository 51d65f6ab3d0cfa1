// Form description of the numeric keypad.
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/UI.h"

namespace {

// One keypad key. tag is handed to the button's Tag, which SpeedButtonClick reads. column and row
// are grid cells, and span is the width in cells.
struct KeyDef {
    const char* caption;
    int tag;
    int column;
    int row;
    int span;
};

// SpeedButton1 to SpeedButton22 in order: digits in three columns, the
// right column, the bottom row and the hexadecimal row.
constexpr KeyDef kKeys[22] = {
    {"7", 55, 0, 0, 1}, {"8", 56, 1, 0, 1},  {"9", 57, 2, 0, 1},   {"4", 52, 0, 1, 1},
    {"5", 53, 1, 1, 1}, {"6", 54, 2, 1, 1},  {"1", 49, 0, 2, 1},   {"2", 50, 1, 2, 1},
    {"3", 51, 2, 2, 1}, {"0", 48, 0, 4, 1},  {".", 46, 1, 4, 1},   {"HEX", 127, 3, 0, 1},
    {"-", 45, 3, 1, 1}, {"C", 126, 3, 2, 1}, {"ESC", 27, 3, 3, 1}, {"Enter", 13, 2, 4, 2},
    {"A", 65, 0, 5, 1}, {"B", 66, 1, 5, 1},  {"C", 67, 2, 5, 1},   {"D", 68, 3, 5, 1},
    {"E", 69, 4, 5, 1}, {"F", 70, 5, 5, 1},
};

} // namespace

void BuildAKeyN(TAKeyN* f) {
    f->SetName("AKeyN");
    f->SetCaption("Numeric keypad");
    f->SetBorderStyle(bsDialog);
    f->SetBorderIcons(biMinimize | biMaximize);
    f->SetKeyPreview(true);
    // Only the 186 px width is fixed here; the height is the form's kNormalHeight.
    f->SetBounds(0, 0, 186, TAKeyN::kNormalHeight);

    f->Ran = new TPanel(f);
    f->Ran->SetName("Ran");
    f->Ran->SetParent(f);
    f->Ran->SetBounds(4, 2, 178, 22);
    f->Ran->SetBevelOuter(bvLowered);

    f->Ans = new TPanel(f);
    f->Ans->SetName("Ans");
    f->Ans->SetParent(f);
    f->Ans->SetBounds(4, 26, 178, 24);
    f->Ans->SetAlignment(taRightJustify);
    f->Ans->SetBevelOuter(bvLowered);
    f->Ans->SetColor(clWhite);
    f->Ans->SetParentFont(false);
    f->Ans->Font()->SetSize(12);
    // Answer text starts silver on white.
    f->Ans->Font()->SetColor(TAKeyN::kSilver);

    // Buttons are named SpeedButton1..22 in kKeys order.
    for (int i = 0; i < 22; ++i) {
        const KeyDef& k = kKeys[i];
        auto* b = new TSpeedButton(f);
        b->SetName("SpeedButton" + std::to_string(i + 1));
        b->SetParent(f);
        b->SetCaption(k.caption);
        b->Tag = k.tag;
        // Row 5 (A to F) uses a 30 px step from y 244 and starts hidden. F, in column 5, sits at x
        // 154 with width 28 and ends at 182, inside the 186 px form.
        if (k.row == 5) {
            // The hexadecimal letters: six narrower keys below the others.
            b->SetBounds(4 + 30 * k.column, 244, 28, 34);
            b->SetVisible(false);
        } else {
            // Other keys use a 44 px column step and a 38 px row step, and a span of 2 widens a
            // key by 44 px: Enter in column 2 is 85 px wide and ends at 177.
            b->SetBounds(4 + 44 * k.column, 52 + 38 * k.row, 41 + 44 * (k.span - 1), 37);
        }
        // Only HEX toggles: alone in group 1 with all-up allowed, it stays down until it is
        // clicked again.
        if (k.tag == 127) {
            b->SetGroupIndex(1);
            b->SetAllowAllUp(true);
        }
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        // SpeedButtons is indexed from 1 to match the names, so slot 0 is not filled here.
        f->SpeedButtons[static_cast<size_t>(i + 1)] = b;
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnKeyPress = [f](TObject* s, char& key) { f->FormKeyPress(s, key); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
