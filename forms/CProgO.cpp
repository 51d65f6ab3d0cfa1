// Form description of the program editor's option dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProgO.h"

// Builds the option dialog, centred on the main form: one "Load input check" box and an OK button,
// plus show and close handlers.
void BuildCProgO(TCProgO* f) {
    f->SetName("CProgO");
    f->SetCaption("Option");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 240, 110);
    f->LoadInputCheck = MakeControl<TCheckBox>(f, f, "LoadInputCheck", 16, 16, 200, 20);
    f->LoadInputCheck->SetCaption("Load input check");
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 80, 56, 80, 27);
    // bkOK gives the button the OK kind, and BitBtn1Click still runs on each click.
    f->BitBtn1->SetKind(bkOK);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };
    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
