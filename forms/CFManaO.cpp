// Form description of the memo list optimisation.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCFManaO.h"

void BuildCFManaO(TCFManaO* f) {
    f->SetName("CFManaO");
    f->SetCaption("Optimization");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 340, 124);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 80, 16);
    f->Label1->SetCaption("File type:");

    f->Syu = MakeControl<TComboBox>(f, f, "Syu", 96, 12, 236, 22);
    f->Syu->SetStyle(csDropDownList);
    // The type list shows 11 rows at once, the same as the file manager's type list.
    f->Syu->SetDropDownCount(11);

    f->Ows = MakeControl<TCheckBox>(f, f, "Ows", 12, 48, 320, 19);
    f->Ows->SetCaption("Optimization when starting");

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 156, 82, 84, 27);
    f->BitBtn1->SetCaption("Start");
    // Start and Close share BitBtnClick and differ only in Tag, 0 and 1.
    f->BitBtn1->Tag = 0;
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 248, 82, 84, 27);
    f->BitBtn2->SetCaption("Close");
    f->BitBtn2->Tag = 1;
    f->BitBtn2->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
