// Form description of the motor operation setting dialog.
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCMotoS.h"

void BuildCMotoS(TCMotoS* f) {
    f->SetName("CMotoS");
    f->SetCaption("Setting");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    // KeyPreview lets the form see key presses before the focused control does.
    f->SetKeyPreview(true);
    f->SetClientWidth(240);
    f->SetClientHeight(130);

    f->Rg1 = MakeControl<TRadioGroup>(f, f, "Rg1", 8, 8, 224, 76);
    f->Rg1->SetCaption("Standard setting");
    for (const char* item : {"Motor axis standard", "Tool axis standard"})
        f->Rg1->Items()->Add(item);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 26, 94, 90, 27);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 124, 94, 90, 27);
    f->BitBtn2->SetCaption("Cancel");
    // ModalResult mrCancel plus Cancel = true lets both a click and Esc close a modal showing with
    // mrCancel, without any handler. OK instead goes through BitBtn1Click.
    f->BitBtn2->ModalResult = mrCancel;
    f->BitBtn2->SetCancel(true);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
