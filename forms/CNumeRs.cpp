// Form description of the Receive selection.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeRs.h"

// Builds a small dialog with a spindle list, a read-only receive-number field, OK and Cancel.
void BuildCNumeRs(TCNumeRs* f) {
    f->SetName("CNumeRs");
    f->SetCaption("Number of selections");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 260, 140);

    f->Label1 = new TLabel(f);
    f->Label1->SetName("Label1");
    f->Label1->SetParent(f);
    f->Label1->SetCaption("SP No.:");
    f->Label1->SetBounds(12, 16, 110, 16);

    f->Sp = new TComboBox(f);
    f->Sp->SetName("Sp");
    f->Sp->SetParent(f);
    // Drop-down list, so only listed entries can be chosen; no items are added here.
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetBounds(130, 12, 116, 22);

    f->Label2 = new TLabel(f);
    f->Label2->SetName("Label2");
    f->Label2->SetParent(f);
    f->Label2->SetCaption("Receive number:");
    f->Label2->SetBounds(12, 50, 110, 16);

    f->Num = new TEdit(f);
    f->Num->SetName("Num");
    f->Num->SetParent(f);
    // Typing cannot change the text directly. Clicks go to NumClick and key presses to
    // NumKeyPress.
    f->Num->SetReadOnly(true);
    f->Num->SetBounds(130, 46, 116, 22);
    f->Num->OnClick = [f](TObject* s) { f->NumClick(s); };
    f->Num->OnKeyPress = [f](TObject* s, char& k) { f->NumKeyPress(s, k); };

    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetBounds(70, 92, 84, 27);
    // Only OK gets a click handler here. Cancel depends on its bkCancel kind.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn2 = new TBitBtn(f);
    f->BitBtn2->SetName("BitBtn2");
    f->BitBtn2->SetParent(f);
    // Cancel keeps the default bkCancel caption, since none is set.
    f->BitBtn2->SetKind(bkCancel);
    f->BitBtn2->SetBounds(162, 92, 84, 27);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    // FormCloseQuery can stop the close through its bool argument.
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    // Saving settings calls LoadSaveSettings with argument 1.
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
