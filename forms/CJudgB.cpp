// Form description of the NG bit dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCJudgB.h"

void BuildCJudgB(TCJudgB* f) {
    f->SetName("CJudgB");
    f->SetCaption("NG bit");
    f->SetBorderStyle(bsDialog);
    // A fixed dialog, centred on the main form.
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(196);
    f->SetClientHeight(244);
    f->SetKeyPreview(true);

    f->Ngb = MakeControl<TRadioGroup>(f, f, "Ngb", 8, 8, 180, 192);
    f->Ngb->SetCaption("NG out bit");
    // There are eight items in this order, so item index 0 means None and indexes 1 to 7 map to
    // USER0 to USER6.
    for (const char* item : {"None", "USER0", "USER1", "USER2", "USER3", "USER4", "USER5", "USER6"})
        f->Ngb->Items()->Add(item);
    f->Ngb->OnClick = [f](TObject* s) { f->RadioGroupClick(s); };

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 53, 208, 90, 27);
    f->BitBtn1->SetCaption("Cancel");
    // ModalResult mrCancel together with SetCancel lets both this button and the Escape key end
    // the modal dialog with a cancel result.
    f->BitBtn1->ModalResult = mrCancel;
    f->BitBtn1->SetCancel(true);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
