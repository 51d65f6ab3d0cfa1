// Form description of the zone editor's controller zone list.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZoneR.h"

void BuildCZoneR(TCZoneR* f) {
    f->SetName("CZoneR");
    f->SetCaption("Receive/Del");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 300, 380);

    // Aligned to the top, the panel keeps the spindle selector above the list.
    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 300, 36);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetCaption("");
    f->Label1 = MakeControl<TLabel>(f, f->Panel1, "Label1", 8, 10, 50, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp_ = MakeControl<TComboBox>(f, f->Panel1, "Sp_", 62, 6, 60, 22);
    f->Sp_->SetStyle(csDropDownList);

    f->ListView = MakeControl<TListView>(f, f, "ListView", 8, 44, 176, 290);
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetReadOnly(true);
    f->ListView->SetRowSelect(true);
    f->ListView->SetHideSelection(false);
    // Two columns of 50 and 110 pixels fit within the 176-pixel list.
    for (auto [caption, width] : {std::pair{"No", 50}, std::pair{"Upper/Lower", 110}}) {
        TListColumn* c = f->ListView->Columns()->Add();
        c->SetCaption(caption);
        c->SetWidth(width);
    }
    // Double-clicking a row goes to ListViewDblClick.
    f->ListView->OnDblClick = [f](TObject* s) { f->ListViewDblClick(s); };

    const char* captions[3] = {"Receive", "Delete", "Cancel"};
    TBitBtn** buttons[3] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3};
    // Buttons stack at x 192, 40 pixels apart (y 44, 84, 124), with Tags 0 to 2 in caption order;
    // all share BitBtnClick.
    for (int i = 0; i < 3; ++i) {
        auto* b = MakeControl<TBitBtn>(f, f, ("BitBtn" + std::to_string(i + 1)).c_str(), 192,
                                       44 + 40 * i, 100, 30);
        b->SetCaption(captions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *buttons[i] = b;
    }
    // Cancel closes a modal dialog with mrCancel and answers Esc, while its click still reaches
    // BitBtnClick like the others.
    f->BitBtn3->ModalResult = mrCancel;
    f->BitBtn3->SetCancel(true);

    // Aligned to the bottom, with no panels added here.
    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 0, 300, 20);
    f->StatusBar->SetAlign(alBottom);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
