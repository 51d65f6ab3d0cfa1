// Form description of the program editor's controller program list.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProgR.h"

#include <string>

// Builds the Receive/Del dialog: a report-style program list, four buttons in a column at the
// right, and a status bar along the bottom.
void BuildCProgR(TCProgR* f) {
    f->SetName("CProgR");
    f->SetCaption("Receive/Del");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 420, 400);

    // The panel holding the SP selector starts hidden. Because it is aligned top, it takes the
    // form's top 36 pixels only once it is shown.
    f->Panel2 = MakeControl<TPanel>(f, f, "Panel2", 0, 0, 420, 36);
    f->Panel2->SetAlign(alTop);
    f->Panel2->SetCaption("");
    f->Panel2->SetVisible(false);
    f->Label1 = MakeControl<TLabel>(f, f->Panel2, "Label1", 8, 10, 50, 16);
    f->Label1->SetCaption("SP No.:");
    // Sp_ is a child of Panel2, so it shows and hides together with that panel.
    f->Sp_ = MakeControl<TComboBox>(f, f->Panel2, "Sp_", 62, 6, 60, 22);
    f->Sp_->SetStyle(csDropDownList);

    f->ListView = MakeControl<TListView>(f, f, "ListView", 8, 8, 296, 320);
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetReadOnly(true);
    f->ListView->SetRowSelect(true);
    f->ListView->SetHideSelection(false);
    // The columns Prg, Tool type and Date are added in this order. Their widths add up to 292,
    // inside the list's 296.
    for (auto [caption, width] :
         {std::pair{"Prg", 44}, std::pair{"Tool type", 130}, std::pair{"Date", 118}}) {
        TListColumn* c = f->ListView->Columns()->Add();
        c->SetCaption(caption);
        c->SetWidth(width);
    }
    f->ListView->OnDblClick = [f](TObject* s) { f->ListViewDblClick(s); };

    // captions[i], buttons[i] and Tag i line up, so the shared BitBtnClick can tell them apart by
    // Tag: 0 Receive, 1 Delete, 2 Check, 3 Cancel.
    const char* captions[4] = {"Receive", "Delete", "Check", "Cancel"};
    TBitBtn** buttons[4] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4};
    for (int i = 0; i < 4; ++i) {
        // The buttons are named BitBtn1 to BitBtn4 and stacked at left 312, with tops 8 + 40 * i,
        // i.e. 8, 48, 88 and 128.
        auto* b = MakeControl<TBitBtn>(f, f, ("BitBtn" + std::to_string(i + 1)).c_str(), 312,
                                       8 + 40 * i, 100, 30);
        b->SetCaption(captions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *buttons[i] = b;
    }
    // Cancel closes the dialog with mrCancel and answers the Esc key, and it still runs
    // BitBtnClick as well.
    f->BitBtn4->ModalResult = mrCancel;
    f->BitBtn4->SetCancel(true);

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 0, 420, 20);
    f->StatusBar->SetAlign(alBottom);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
