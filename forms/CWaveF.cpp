// Form description of the wave data select dialog.
#include "platform/Format.h"
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveF.h"

namespace {

// Captions are indexed the same way as kColumnWidths. Both arrays are sized by TCWaveF::kColumns,
// so changing the column count needs an entry added to each.
constexpr const char* kColumnCaptions[TCWaveF::kColumns] = {
    "SP-Pr", "P.Load", "P.Stroke", "P.Loadrate", "Cycle_time", "Judge", "Index", "Hour"};
constexpr int kColumnWidths[TCWaveF::kColumns] = {64, 76, 76, 80, 80, 60, 60, 80};

// Labels sit at top 14, four pixels below the boxes at top 10, so the label text lines up with the
// box text.
TLabel* MakeLabel(TCWaveF* f, const char* name, const char* caption, int left) {
    auto* l = MakeControl<TLabel>(f, f, name, left, 14, 56, 16);
    l->SetCaption(caption);
    return l;
}

TComboBox* MakeBox(TCWaveF* f, const char* name, int left, int width) {
    auto* c = MakeControl<TComboBox>(f, f, name, left, 10, width, 22);
    c->SetStyle(csDropDownList);
    return c;
}

// All buttons share BitBtnClick, which tells them apart by Tag: 0 Open, 2 CSV, 3 OK, 4 Cancel.
TBitBtn* MakeButton(TCWaveF* f, const char* name, const char* caption, int tag, int left, int top) {
    auto* b = MakeControl<TBitBtn>(f, f, name, left, top, 88, 27);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCWaveF(TCWaveF* f) {
    f->SetName("CWaveF");
    f->SetCaption("Data select");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 700, 500);

    f->Label1 = MakeLabel(f, "Label1", "SP No.:", 8);
    f->Sp = MakeBox(f, "Sp", 64, 64);
    f->Label2 = MakeLabel(f, "Label2", "Prg No.:", 140);
    f->Pr = MakeBox(f, "Pr", 196, 64);
    f->Label3 = MakeLabel(f, "Label3", "Judge:", 272);
    f->Ju = MakeBox(f, "Ju", 328, 64);
    // The SP, program and judge boxes share FilterChange, which receives the changed box as the
    // sender.
    for (TComboBox* c : {f->Sp, f->Pr, f->Ju})
        c->OnChange = [f](TObject* s) { f->FilterChange(s); };
    f->Sp->Items()->Add("ALL");
    // Item 0 is "ALL" and item n is SP number n. For example, Format("%2.2d", 7) yields "07" at
    // index 7.
    for (int n = 1; n <= 32; ++n)
        f->Sp->Items()->Add(Format("%2.2d", n));
    f->Pr->Items()->Add("ALL");
    // Program numbers run 01 to 31 after "ALL", so again the item index equals the number.
    for (int n = 1; n <= 31; ++n)
        f->Pr->Items()->Add(Format("%2.2d", n));
    for (const char* item : {"ALL", "OK", "NG"})
        f->Ju->Items()->Add(item);
    f->Label4 = MakeLabel(f, "Label4", "Option:", 408);
    f->Option = MakeBox(f, "Option", 464, 120);
    for (const char* item : {"No option", "Additional", "Reference"})
        f->Option->Items()->Add(item);
    // Only Option gets a starting index (0, "No option"). Sp, Pr and Ju start with no item
    // selected.
    f->Option->SetItemIndex(0);
    f->BitBtn1 = MakeButton(f, "BitBtn1", "Open", 0, 600, 8);

    f->ListView = MakeControl<TListView>(f, f, "ListView", 8, 42, 684, 366);
    f->ListView->SetViewStyle(vsReport);
    // Several rows can be selected at once, each selected as a whole row. The selection stays
    // visible when the list loses focus.
    f->ListView->SetMultiSelect(true);
    f->ListView->SetRowSelect(true);
    f->ListView->SetReadOnly(true);
    f->ListView->SetGridLines(true);
    f->ListView->SetHideSelection(false);
    for (int i = 0; i < TCWaveF::kColumns; ++i) {
        TListColumn* c = f->ListView->Columns()->Add();
        c->SetCaption(kColumnCaptions[i]);
        c->SetWidth(kColumnWidths[i]);
    }
    f->ListView->OnSelectItem = [f](TObject* s, TListItem* i, bool on) {
        f->ListViewSelectItem(s, i, on);
    };
    // Every sub-item is drawn through ListViewCustomDrawSubItem, which gets the column index in
    // sub and can clear d to take over the drawing.
    f->ListView->OnCustomDrawSubItem = [f](TObject* s, TListItem* i, int sub, TCustomDrawState st,
                                           bool& d) {
        f->ListViewCustomDrawSubItem(s, i, sub, st, d);
    };

    f->PopupMenu1 = new TPopupMenu(f);
    f->PopupMenu1->SetName("PopupMenu1");
    f->PopupMenu1->OnPopup = [f](TObject* s) { f->PopupMenu1Popup(s); };
    f->MenuItem1 = new TMenuItem(f);
    f->MenuItem1->SetName("MenuItem1");
    f->MenuItem1->SetCaption("Upper side");
    // The menu tags, 1 for Upper side and 2 for Lower side, are what MenuItemClick gets to tell
    // the two items apart.
    f->MenuItem1->Tag = 1;
    f->MenuItem2 = new TMenuItem(f);
    f->MenuItem2->SetName("MenuItem2");
    f->MenuItem2->SetCaption("Lower side");
    f->MenuItem2->Tag = 2;
    for (TMenuItem* item : {f->MenuItem1, f->MenuItem2}) {
        item->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
        f->PopupMenu1->Items()->Add(item);
    }
    // The popup opens from the list view. Before it shows, PopupMenu1Popup runs.
    f->ListView->SetPopupMenu(f->PopupMenu1);

    f->BitBtn3 = MakeButton(f, "BitBtn3", "CSV", 2, 8, 418);
    f->BitBtn4 = MakeButton(f, "BitBtn4", "OK", 3, 508, 418);
    f->BitBtn5 = MakeButton(f, "BitBtn5", "Cancel", 4, 604, 418);
    // Cancel is the Escape button of the form.
    f->BitBtn5->SetCancel(true);
    // CSV and OK start disabled, so they cannot be used until something enables them.
    f->BitBtn3->SetEnabled(false);
    f->BitBtn4->SetEnabled(false);

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 476, 700, 24);
    f->StatusBar->SetAlign(alBottom);
    f->StatusBar->SetShowHint(true);
    // The six panels come in caption/value pairs: file name, data count and NG count. The value
    // panels start as "", "0" and "0".
    const int widths[6] = {72, 200, 80, 60, 72, 60};
    const char* texts[6] = {"File name", "", "Data count", "0", "NG count", "0"};
    for (int i = 0; i < 6; ++i) {
        TStatusPanel* p = f->StatusBar->AddPanel();
        p->SetWidth(widths[i]);
        p->SetText(texts[i]);
    }

    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->SetName("OpenDialog");

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings calls FormSettings with 1; what the argument selects is decided inside
    // FormSettings.
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->Loaded();
}
