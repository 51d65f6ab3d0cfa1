// Form description of the value entry of memory control.
#include "maintenance/ZTQMasterAMemoryI.h"
#include "platform/ui/UI.h"

// No caption is set here. OK is the default button, and with key preview on, FormKeyPress sees
// keys before the edit does.
void BuildAMemoryI(TAMemoryI* f) {
    f->SetName("AMemoryI");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(232);
    f->SetClientHeight(80);
    f->SetKeyPreview(true);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 96, 16);
    f->Label1->SetCaption("Data");
    f->Ans = MakeControl<TEdit>(f, f, "Ans", 112, 12, 108, 24);
    f->Ans->SetAlignment(taRightJustify);
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 130, 46, 90, 27);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    // Called after the handlers are attached.
    f->Loaded();
}
