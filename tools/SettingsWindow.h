// What the controller settings windows add to the window kit: the spindle
// list (with "ALL" where a window sets every spindle at once) and its index
// kept in "Forms.gin", Transmit shown by user level, keypad fields picked by
// their Tag, the row of buttons, and the transmit sequence with its history
// line.
#pragma once

#include "core/services/WindowKit.h"

#include <array>
#include <functional>
#include <string>

class TBitBtn;
class TComboBox;
class TComponent;
class TControl;
class TForm;
class TObject;

namespace settings {

// The spindle number that addresses every spindle at once (no answer).
constexpr int kAllSpindles = 255;
// Notice: the settings have been stored.
constexpr int kSettingsStored = 10;

// A settings window being created: its spindle list, when it has one, gets
// "01" .. "32" carrying 1 .. 32 (after "ALL" carrying 255 with `withAll`),
// then the window is translated, made a child of the main window and shown.
void BecomeSettingsWindow(TForm* window, TComboBox* spindles, bool withAll);
// When it is shown: its place and the spindle list's index from its section
// of "Forms.gin" (the first item when the key is missing or names no item),
// and `transmit` shown only at user level 1.
void RestoreSettings(TForm* window, const std::string& section, TComboBox* spindles,
                     const char* key, TControl* transmit);
// When it is asked to close: its place and the spindle list's index.
void SaveSettings(TForm* window, const std::string& section, TComboBox* spindles, const char* key);

// Keypad fields picked by their Tag: the window kit's.
using kit::FieldKeyPress;
using kit::OpenFieldKeypad;

// The button row of a form description: "BitBtn1" .. "BitBtn3" into the
// slots, with the captions and the Tags 0 .. 2 in order, `width` wide side
// by side from (left, top), all clicks going to `onClick`.
void MakeButtonRow(TForm* form, const std::array<TBitBtn**, 3>& slots,
                   const std::array<const char*, 3>& captions, int left, int top, int width,
                   const std::function<void(TObject*)>& onClick);

// The click handler of that row: Tag 0 runs `transmit`, Tag 1 `receive`,
// Tag 2 closes the window.
void ButtonRowClick(TForm* window, TObject* sender, const std::function<void()>& transmit,
                    const std::function<void()>& receive);

enum class Ask { Question, Nothing };

// The transmit of a settings window: question 2 first when asked (No ends
// it with nothing written and nothing logged), then `write`, then the
// notice `done` on success or warning 6 on failure, then one "WOH_TRANSMIT"
// history line with the window's caption and `spindle`. Answers the write's
// outcome.
bool RunTransmit(TForm* window, int spindle, Ask ask, const std::function<bool()>& write,
                 int done = kit::kDone);

} // namespace settings
