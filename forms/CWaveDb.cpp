// Form description of the extra channels dialog.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveDb.h"

// The builder sets up the form it is given and returns nothing. Each handler lambda captures f and
// forwards the event to the matching method of that form, so the form has to outlive its controls.
void BuildCWaveDb(TCWaveDb* f) {
    f->SetName("CWaveDb");
    f->SetCaption("Wave data select");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    // The dialog is 380 by 170. Labels sit at x 12 and the boxes at x 150, in rows 34 pixels
    // apart: labels at top 16, 50 and 84, boxes four pixels higher.
    f->SetBounds(0, 0, 380, 170);
    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 130, 20);
    f->Label1->SetCaption("Receive SP No.:");
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 150, 12, 80, 24);
    // csDropDownList limits a box to picking from its Items. No items are added here, so all three
    // lists start empty.
    f->SNo->SetStyle(csDropDownList);
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 12, 50, 130, 20);
    f->Label2->SetCaption("Exp1 wave data:");
    f->Cu1 = MakeControl<TComboBox>(f, f, "Cu1", 150, 46, 210, 24);
    f->Cu1->SetStyle(csDropDownList);
    f->Label3 = MakeControl<TLabel>(f, f, "Label3", 12, 84, 130, 20);
    f->Label3->SetCaption("Exp2 wave data:");
    f->Cu2 = MakeControl<TComboBox>(f, f, "Cu2", 150, 80, 210, 24);
    f->Cu2->SetStyle(csDropDownList);
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 150, 124, 100, 30);
    f->BitBtn1->SetCaption("Transmit");
    // Transmit has no ModalResult, so a click runs BitBtnClick and leaves the dialog open unless
    // that method closes it.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 260, 124, 100, 30);
    f->BitBtn2->SetCaption("Close");
    // Close ends a modal showing with mrCancel and has no click handler of its own.
    f->BitBtn2->ModalResult = mrCancel;
    f->SNo->OnChange = [f](TObject* s) { f->SNoChange(s); };
    // Cu1 and Cu2 share CuChange, which gets the changed box as the sender.
    f->Cu1->OnChange = [f](TObject* s) { f->CuChange(s); };
    f->Cu2->OnChange = [f](TObject* s) { f->CuChange(s); };
    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
