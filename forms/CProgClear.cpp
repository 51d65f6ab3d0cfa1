// Form description of "Program clear".
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProgClear.h"

// Builds the "Program clear" window on f: a fixed-size single border with system menu and
// minimize, an SP No. drop-down list and one Clear button.
void BuildCProgClear(TCProgClear* f) {
    f->SetName("CProgClear");
    f->SetCaption("Program clear");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(220);
    f->SetClientHeight(86);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 90, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 60, 48, 100, 27);
    f->BitBtn1->SetCaption("Clear");
    // The lambda captures only the form pointer and passes the clicked button on as sender, so
    // BitBtnClick gets the control that raised the event.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    // Loaded is called last, after every control and event handler has been assigned.
    f->Loaded();
}
