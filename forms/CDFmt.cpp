// Form description of the date format window.
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCDFmt.h"

void BuildCDFmt(TCDFmt* f) {
    f->SetName("CDFmt");
    f->SetCaption("Format");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(324);
    f->SetClientHeight(142);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 90, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    // Sp has no change handler, so choosing a spindle triggers nothing until a button is clicked.
    f->Sp->SetDropDownCount(12);

    f->DFmt = MakeControl<TRadioGroup>(f, f, "DFmt", 8, 42, 308, 56);
    f->DFmt->SetCaption("Date format");
    // Three columns for three formats put all choices in one row.
    f->DFmt->SetColumns(3);
    for (const char* item : {"yymmdd", "ddmmyy", "mmddyy"})
        f->DFmt->Items()->Add(item);
    // Index 0 preselects "yymmdd".
    f->DFmt->SetItemIndex(0);

    // The slot list and the caption list pair up by position, so BitBtn1 is Transmit, BitBtn2 is
    // Receive and BitBtn3 is Close; all three share BitBtnClick.
    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 108, 100,
                            [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
