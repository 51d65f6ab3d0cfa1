// Form description of the backup disagreement list.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCBackL.h"
#include "platform/ui/UI.h"

void BuildCBackL(TCBackL* f) {
    f->SetName("CBackL");
    f->SetCaption("Disagreement list");
    f->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    f->SetPosition(poDefault);
    f->SetClientWidth(380);
    f->SetClientHeight(240);
    // The minimum size is 371 x 97; the form can be resized and maximised, but not made smaller
    // than this.
    TSizeConstraints limits;
    limits.MinWidth = 371;
    limits.MinHeight = 97;
    f->SetConstraints(limits);

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, 380, 20);
    f->StatusBar1->SetAlign(alBottom);
    f->StatusBar1->AddPanel()->SetText("");

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 380, 41);
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetCaption("");
    // The initial left of 280 equals the 380 panel width minus 100, which is the same rule the
    // resize handler applies later.
    f->BitBtn1 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn1", 280, 7, 90, 27);
    f->BitBtn1->SetCaption("Close");
    // Close keeps its distance to the right edge.
    f->Panel1->OnResize = [f](TObject*) { f->BitBtn1->SetLeft(f->Panel1->Width() - 100); };
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    // The starting height 179 is 240 - 20 - 41, the client height minus the status bar and the
    // button panel; alClient then lets the list fill whatever space remains.
    f->ListView1 = MakeControl<TListView>(f, f, "ListView1", 0, 0, 380, 179);
    f->ListView1->SetAlign(alClient);
    f->ListView1->SetViewStyle(vsReport);
    f->ListView1->SetRowSelect(true);
    f->ListView1->SetReadOnly(true);
    f->ListView1->SetGridLines(true);
    // The column widths 260 + 90 = 350 fit inside the 380-wide client area.
    kit::AddListColumns(f->ListView1,
                        {{"Name", 260, taLeftJustify}, {"WORD count", 90, taRightJustify}});

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Unlike the backup window, this form's settings hook calls SaveSettings with no argument.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
