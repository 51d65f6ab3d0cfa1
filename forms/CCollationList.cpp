// Form description of the disagreement list.
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "platform/ui/UI.h"

void BuildCCollationList(TCCollationList* f) {
    f->SetName("CCollationList");
    f->SetCaption("Disagreement list");
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetPosition(poDefault);
    // The 500 x 300 size here is the outer window size, so the client area is smaller than the
    // child sizes given below.
    f->SetBounds(0, 0, 500, 300);
    TSizeConstraints limits;
    limits.MinWidth = 481;
    limits.MinHeight = 97;
    // The minimum width of 481 keeps the window wider than the 460 px of list columns.
    f->SetConstraints(limits);

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, 500, 20);
    f->StatusBar1->SetAlign(alBottom);
    f->StatusBar1->AddPanel()->SetText("");

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 500, 41);
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetCaption("");
    // The left of 400 is 500 - 100, the same offset from the right edge that the resize handler
    // keeps.
    f->BitBtn1 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn1", 400, 7, 90, 27);
    f->BitBtn1->SetCaption("Close");
    // Close keeps its distance to the right edge.
    f->Panel1->OnResize = [f](TObject*) { f->BitBtn1->SetLeft(f->Panel1->Width() - 100); };
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    // alClient sizes the list to the space left above the panel and status bar, whatever the
    // starting height of 239.
    f->ListView1 = MakeControl<TListView>(f, f, "ListView1", 0, 0, 500, 239);
    f->ListView1->SetAlign(alClient);
    f->ListView1->SetViewStyle(vsReport);
    f->ListView1->SetRowSelect(true);
    f->ListView1->SetReadOnly(true);
    f->ListView1->SetGridLines(true);
    // The three columns total 260 + 90 + 110 = 460 px.
    kit::AddListColumns(f->ListView1, {{"Name", 260, taLeftJustify},
                                       {"Display", 90, taRightJustify},
                                       {"SRAM", 110, taRightJustify}});

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& can) { f->FormCloseQuery(s, can); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    // This form also hands destruction to FormDestroy, in addition to the show and close hooks.
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->Loaded();
}
