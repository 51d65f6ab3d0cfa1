/*
 * Shared pieces of the zone dialogs: an OK and a Cancel button, each 88 by 30, placed 96 apart so
 * an 8-pixel gap lies between them, and text centred in a cell.
 */
#include "programs/ZoneFormKit.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

void MakeOkCancelButtons(TForm* form, TBitBtn*& okButton, TBitBtn*& cancelButton, int left, int top,
                         const TNotifyEvent& ok) {
    okButton = MakeControl<TBitBtn>(form, form, "BitBtn1", left, top, 88, 30);
    okButton->SetCaption("OK");
    okButton->ModalResult = mrOk;
    okButton->OnClick = ok;
    cancelButton = MakeControl<TBitBtn>(form, form, "BitBtn2", left + 96, top, 88, 30);
    cancelButton->SetCaption("Cancel");
    cancelButton->ModalResult = mrCancel;
    cancelButton->SetCancel(true);
}

void DrawCentredText(TCanvas* canvas, const TRect& rect, const std::string& text) {
    canvas->Brush()->SetStyle(bsClear);
    // Half the spare width and height, rounded toward zero: a 100-wide cell with text 40 wide
    // starts the text at left + 30.
    canvas->TextOut(rect.left + (rect.right - rect.left - canvas->TextWidth(text)) / 2,
                    rect.top + (rect.bottom - rect.top - canvas->TextHeight(text)) / 2, text);
}
