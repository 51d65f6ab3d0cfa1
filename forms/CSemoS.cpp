// Form description of the serial monitor's code setting.
#include "maintenance/ZTQMasterCSemoS.h"
#include "platform/ui/UI.h"

// Builds the code setting dialog: header and terminal code edits, each capped at TCSemoS::kMaxText
// characters, with OK and Cancel. No show or close handler is set.
void BuildCSemoS(TCSemoS* f) {
    f->SetName("CSemoS");
    f->SetCaption("Setting");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(436);
    f->SetClientHeight(118);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 104, 16);
    f->Label1->SetCaption("Header code:");
    f->Hed = MakeControl<TEdit>(f, f, "Hed", 120, 12, 304, 24);
    // Both edits use the same length limit.
    f->Hed->SetMaxLength(TCSemoS::kMaxText);
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 12, 48, 104, 16);
    f->Label2->SetCaption("Terminal code:");
    f->Ter = MakeControl<TEdit>(f, f, "Ter", 120, 44, 304, 24);
    f->Ter->SetMaxLength(TCSemoS::kMaxText);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 124, 80, 90, 27);
    f->BitBtn1->SetCaption("OK");
    // As the default button, OK is pressed by Enter and runs BitBtn1Click.
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 224, 80, 90, 27);
    f->BitBtn2->SetCaption("Cancel");
    f->BitBtn2->ModalResult = mrCancel;
    // Cancel returns mrCancel and answers the Esc key.
    f->BitBtn2->SetCancel(true);
    f->Loaded();
}
