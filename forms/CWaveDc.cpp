// Form description of the print comment dialog of the wave window.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveDc.h"

// Each control is created with new, then named, parented to the form and given its bounds by hand.
void BuildCWaveDc(TCWaveDc* f) {
    f->SetName("CWaveDc");
    f->SetCaption("Comment");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 420, 230);

    f->Label1 = new TLabel(f);
    f->Label1->SetName("Label1");
    f->Label1->SetParent(f);
    f->Label1->SetCaption("print comment");
    f->Label1->SetBounds(8, 8, 300, 16);

    f->Memo = new TMemo(f);
    f->Memo->SetName("Memo");
    f->Memo->SetParent(f);
    // The memo starts at left 8 and is 404 wide, so it ends at 412, eight pixels inside the
    // 420-wide form.
    f->Memo->SetBounds(8, 28, 404, 146);

    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetBounds(132, 186, 88, 27);
    // OK has no ModalResult, so whether the dialog closes after a click is left to BitBtnClick.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = new TBitBtn(f);
    f->BitBtn2->SetName("BitBtn2");
    f->BitBtn2->SetParent(f);
    f->BitBtn2->SetCaption("Ignore");
    // Ignore returns the form's own kIgnore value as its modal result, which lets the caller tell
    // it apart from OK and Cancel.
    f->BitBtn2->ModalResult = TCWaveDc::kIgnore;
    f->BitBtn2->SetBounds(228, 186, 88, 27);
    f->BitBtn3 = new TBitBtn(f);
    f->BitBtn3->SetName("BitBtn3");
    f->BitBtn3->SetParent(f);
    // bkCancel gives the button the stock cancel caption and modal result.
    f->BitBtn3->SetKind(bkCancel);
    f->BitBtn3->SetBounds(324, 186, 88, 27);

    // Only OnClose is wired on this form; it has no show or close-query handler.
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
