// Form description of the alarm history window.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCAlar.h"
#include "platform/ui/UI.h"

#include <string>

// Builds the window top-down: the status bar and button panel take the bottom and top edges first,
// then the list view, aligned to the client area, fills what is left between them.
void BuildCAlar(TCAlar* f) {
    f->SetName("CAlar");
    f->SetCaption("Alarm history");
    f->SetBounds(0, 0, 653, 353);
    // The list keeps at least 533 x 76 pixels beside the bars.
    TSizeConstraints limits;
    limits.MinWidth = 533;
    // The minimum height is 76 for the list plus 41 for the button panel and 20 for the status
    // bar, giving 137.
    limits.MinHeight = 76 + 41 + 20;
    f->SetConstraints(limits);

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 0, 653, 20);
    f->StatusBar->SetAlign(alBottom);
    // The status bar has a single panel that starts with empty text.
    f->StatusBar->AddPanel()->SetText("");

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 653, 41);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetCaption("");
    f->Label1 = MakeControl<TLabel>(f, f->Panel1, "Label1", 8, 12, 52, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f->Panel1, "Sp", 62, 8, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    const char* buttons[4] = {"CSV", "Receive", "Clear", "Close"};
    TBitBtn** slots[4] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4};
    // The buttons sit at left 140, 232, 324 and 416, each 86 wide, so neighbours are 6 pixels
    // apart.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b = MakeControl<TBitBtn>(f, f->Panel1, name.c_str(), 140 + i * 92, 7, 86, 27);
        b->SetCaption(buttons[i]);
        // All four buttons share BitBtnClick, and Tag holds the index 0 to 3, which is the only
        // value that differs between them.
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    // The starting height of 292 is the 353 window height minus 41 for the panel and 20 for the
    // status bar; alClient keeps this true on resize.
    f->ListView = MakeControl<TListView>(f, f, "ListView", 0, 41, 653, 292);
    f->ListView->SetAlign(alClient);
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetRowSelect(true);
    f->ListView->SetReadOnly(true);
    f->ListView->SetGridLines(true);
    // The date column holds a whole date and time in the program's font; the
    // driver column gives up what it takes, so the row still fits the window.
    kit::AddListColumns(f->ListView, {{"Date", 140, taLeftJustify},
                                      {"Code", 44, taCenter},
                                      {"Application alarm message", 166, taLeftJustify},
                                      {"Code", 68, taCenter},
                                      {"Driver alarm message", 206, taLeftJustify}});

    // The dialog is owned by the form; with ofOverwritePrompt, choosing an existing file asks
    // before it is replaced.
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->DefaultExt = "csv";
    f->SaveDialog->Filter = "CSV file (*.csv)|*.csv";
    f->SaveDialog->Options = ofHideReadOnly | ofOverwritePrompt | ofPathMustExist;

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Loaded runs last, after every control exists and every handler is wired.
    f->Loaded();
}
