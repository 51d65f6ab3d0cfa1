/*
 * Runs the number selection dialog. One of two factories sets the caller's pointer (value for one
 * number, flags for a set), and BuildGrid then captions and presses the first buttons of the grid
 * and sizes the window to them. The mode is read back from the OK button's visibility, which
 * BuildGrid turns on only for a set. In the single choice a click on a number writes it and closes
 * with mrOk. The OK handler reads the pressed buttons back into value or flags.
 */
#include "core/services/ZTQMasterASele.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

FormRef<TASele> ASele;

TASele::TASele(TComponent* owner) : TForm(owner) {
    BuildASele(this);
}

TASele* TASele::CreateSingleChoice(TComponent* owner, std::uint16_t* value, int first, int last,
                                   bool allowAllUp) {
    auto* f = new TASele(owner);
    f->value = value;
    f->BuildGrid(first, last, allowAllUp);
    return f;
}

TASele* TASele::CreateMultiChoice(TComponent* owner, std::uint32_t* flags, int first, int last,
                                  bool allowAllUp) {
    auto* f = new TASele(owner);
    f->flags = flags;
    f->BuildGrid(first, last, allowAllUp);
    return f;
}

bool TASele::Single() const {
    return !BitBtn1->Visible();
}

void TASele::BuildGrid(int first, int last, bool allowAllUp) {
    // last is capped at the grid size before the button count is taken. For example, first 1 and
    // last 32 give 32 buttons captioned "01" to "32", while first 5 and last 3 give none.
    const int count = std::min(last, kMaxNumbers);
    // Never more buttons than the grid holds, whatever `first` is.
    const int shown = std::clamp(count - first + 1, 0, kMaxNumbers);
    for (int k = 0; k < shown; ++k) {
        TSpeedButton* b = SpeedButtons[static_cast<size_t>(k + 1)];
        b->SetCaption(Format("%2.2d", first + k));
        if (flags) {
            // Each button gets its own group index, so the buttons toggle independently, and
            // flags[k] presses the button of number first + k.
            b->SetGroupIndex(k + 1);
            b->SetAllowAllUp(allowAllUp);
            b->SetDown(flags[k] != 0);
        } else {
            b->SetAllowAllUp(allowAllUp);
            // With a null value no button starts pressed.
            b->SetDown(value && first + k == *value);
        }
        b->SetVisible(true);
    }
    // The panel ends below button `count`, not below button `shown`. For example, count 32 sizes
    // it to SpeedButtons[32] plus a 12-pixel margin, and a count below 1 leaves only the margin.
    const int last_button = std::clamp(count, 1, kMaxNumbers + 1);
    const TSpeedButton* bottom = SpeedButtons[static_cast<size_t>(last_button)];
    Panel1->SetHeight(count >= 1 ? bottom->Top() + bottom->Height() + 12 : 12);
    if (flags)
        BitBtn1->SetVisible(true);
    // The client area is the grid panel stacked on the button panel.
    SetClientHeight(Panel1->Height() + Panel2->Height());
    if (Language)
        Language->TranslateForm(this);
}

void TASele::SpeedButtonClick(TObject* Sender) {
    if (!Single())
        return; // in the multiple choice a click only toggles
    auto* b = dynamic_cast<TSpeedButton*>(Sender);
    if (!b || !value)
        return;
    *value = b->Down() ? static_cast<std::uint16_t>(StrToIntDef(b->Caption(), 0)) : 0;
    SetModalResult(mrOk);
}

void TASele::BitBtnClick(TObject*) {
    if (Single()) {
        if (value) {
            *value = 0;
            // Stops at the first pressed button or at the first hidden one, because the shown
            // buttons are always SpeedButtons[1] onward.
            for (int k = 1; k <= kMaxNumbers && *value == 0; ++k) {
                const TSpeedButton* b = SpeedButtons[static_cast<size_t>(k)];
                if (!b->Visible())
                    break;
                if (b->Down())
                    *value = static_cast<std::uint16_t>(StrToIntDef(b->Caption(), 0));
            }
        }
    } else if (flags) {
        for (int k = 1; k <= kMaxNumbers; ++k) {
            const TSpeedButton* b = SpeedButtons[static_cast<size_t>(k)];
            if (!b->Visible())
                break;
            // Button k belongs to flags[k - 1]. Flags past the last shown button keep their
            // values.
            flags[k - 1] = b->Down() ? 1 : 0;
        }
    }
    SetModalResult(mrOk);
}

void TASele::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TASele::FormShow(TObject*) {}

void TASele::FormCloseQuery(TObject*, bool&) {}

void TASele::FormKeyPress(TObject*, char&) {}
