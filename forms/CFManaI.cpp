// Form description of the file manager's one-line input.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCFManaI.h"

void BuildCFManaI(TCFManaI* f) {
    f->SetName("CFManaI");
    f->SetCaption("Input");
    f->SetBorderStyle(bsDialog);
    // The dialog opens centred on the main form.
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 360, 92);

    f->Edit1 = MakeControl<TEdit>(f, f, "Edit1", 8, 12, 344, 22);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 176, 52, 84, 27);
    f->BitBtn1->SetCaption("OK");
    // Being the default button, OK also fires when Enter is pressed in the edit.
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 268, 52, 84, 27);
    // Cancel is a stock cancel button with no click handler of its own.
    f->BitBtn2->SetKind(bkCancel);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
