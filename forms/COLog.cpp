// Form description of the operation history viewer.
#include "core/services/WindowKit.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCOLog.h"

// Builds a resizable history viewer: a four-column report list, a bottom panel holding Close, and
// a status bar.
void BuildCOLog(TCOLog* f) {
    f->SetName("COLog");
    f->SetCaption("Operation history");
    f->SetBounds(0, 0, 620, 420);

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, 620, 20);
    f->StatusBar1->SetAlign(alBottom);
    f->StatusBar1->AddPanel()->SetText("");

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 620, 41);
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetCaption("");
    // Initial left 520 equals the design width 620 minus 100, the same rule the resize handler
    // applies.
    f->BitBtn1 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn1", 520, 7, 90, 27);
    f->BitBtn1->SetCaption("Close");
    // Close keeps its distance to the right edge.
    f->Panel1->OnResize = [f](TObject*) { f->BitBtn1->SetLeft(f->Panel1->Width() - 100); };
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->ListView = MakeControl<TListView>(f, f, "ListView", 0, 0, 620, 300);
    f->ListView->SetAlign(alClient);
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetRowSelect(true);
    // No OnData is attached here, so rows are kept as ordinary list items.
    f->ListView->SetReadOnly(true);
    f->ListView->SetGridLines(true);
    // Column widths 150 + 200 + 50 + 180 = 580 fit within the 620 design width.
    kit::AddListColumns(f->ListView, {{"Date", 150, taLeftJustify},
                                      {"Display", 200, taLeftJustify},
                                      {"No.", 50, taCenter},
                                      {"Operation", 180, taLeftJustify}});

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->Loaded();
}
