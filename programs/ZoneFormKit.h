// What the zone editor and its dialogs share in their form descriptions and
// cell drawing: the OK and Cancel buttons of a modal dialog, and a text
// centred in a cell.
#pragma once

#include "platform/ui/Types.h"

#include <string>

class TBitBtn;
class TCanvas;
class TForm;

// OK ("BitBtn1", result 1, calling `ok`) and Cancel ("BitBtn2", result 2,
// the Escape button) side by side from `left`.
void MakeOkCancelButtons(TForm* form, TBitBtn*& okButton, TBitBtn*& cancelButton, int left, int top,
                         const TNotifyEvent& ok);
// The text centred in the rectangle over a clear background.
void DrawCentredText(TCanvas* canvas, const TRect& rect, const std::string& text);
