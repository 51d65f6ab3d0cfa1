// Form description of the numerical file viewer.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeF.h"

namespace {

struct NumeFButtonDef {
    const char* name;
    const char* caption;
    int tag;
};

// Seven entries, matched one to one with the slots array in BuildCNumeF. The Tags are not the
// array index, because 2 and 7 are skipped. For example, Print at index 2 carries Tag 3 and Close
// at index 6 carries Tag 8.
constexpr NumeFButtonDef kNumeFButtons[7] = {
    {"BitBtn1", "Open", 0},   {"BitBtn2", "Save", 1}, {"BitBtn3", "Print", 3},
    {"BitBtn4", "Delete", 4}, {"BitBtn5", "CSV", 5},  {"BitBtn6", "Setting", 6},
    {"BitBtn7", "Close", 8},
};

// Button sizes and spacing in pixels. The loop places button i at left 8 + i * (84 + 6), so Close
// (i = 6) starts at 548 until PlaceCloseButton moves it.
constexpr int kNumeFButtonWidth = 84;
constexpr int kNumeFButtonHeight = 27;
constexpr int kNumeFButtonGap = 6;

// Close keeps its distance to the right edge.
void PlaceCloseButton(TCNumeF* f) {
    // Left edge is the panel width minus the 8-pixel margin minus the button width. For example, a
    // 700-wide panel puts Close at 608. Panel2 and BitBtn7 must both exist before this runs.
    f->BitBtn7->SetLeft(f->Panel2->Width() - 8 - kNumeFButtonWidth);
}

// Makes a drop-down list in the top panel at top 6, 64 wide, so the user can only pick listed
// items. Every list routes OnChange to the shared ComboBoxChange, with the list itself as sender.
TComboBox* MakeList(TCNumeF* f, const char* name, int left) {
    auto* c = MakeControl<TComboBox>(f, f->Panel1, name, left, 6, 64, 22);
    c->SetStyle(csDropDownList);
    c->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    return c;
}

TLabel* MakeLabel(TCNumeF* f, const char* name, const char* caption, int left) {
    // Top 10 against the list's top 6 lines the 16-high text up with the 22-high list beside it.
    auto* l = MakeControl<TLabel>(f, f->Panel1, name, left, 10, 58, 16);
    l->SetCaption(caption);
    return l;
}

} // namespace

// Panel1 docks to the top, StatusBar1 and Panel2 dock to the bottom, and ListView takes the client
// area left over. Panel2 must exist before PlaceCloseButton is called. Loaded runs last, after
// every control and handler is attached.
void BuildCNumeF(TCNumeF* f) {
    f->SetName("CNumeF");
    f->SetCaption("Numerical file");
    f->SetBounds(0, 0, TCNumeF::kDesignWidth, TCNumeF::kDesignHeight);
    // KeyPreview passes key presses to FormKeyPress before the focused control gets them.
    f->SetKeyPreview(true);

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, TCNumeF::kDesignWidth, 34);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetCaption("");
    // Each pair puts its list 60 pixels right of its label, and pairs step by 140: labels at 8,
    // 148 and 288, lists at 68, 208 and 348.
    f->Label1 = MakeLabel(f, "Label1", "SP No.:", 8);
    f->SNo = MakeList(f, "SNo", 68);
    f->Label2 = MakeLabel(f, "Label2", "Prg No.:", 148);
    f->PNo = MakeList(f, "PNo", 208);
    f->Label3 = MakeLabel(f, "Label3", "Judge:", 288);
    f->Jud = MakeList(f, "Jud", 348);
    // Judge filter entries in index order 0 ALL, 1 OK, 2 NG; no item is selected here.
    for (const char* j : {"ALL", "OK", "NG"})
        f->Jud->Items()->Add(j);

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, TCNumeF::kDesignWidth, 20);
    f->StatusBar1->SetAlign(alBottom);
    // Three status panels, left to right 240, 120 and 50 pixels wide.
    for (int w : {240, 120, 50})
        f->StatusBar1->AddPanel()->SetWidth(w);

    f->Panel2 = MakeControl<TPanel>(f, f, "Panel2", 0, 0, TCNumeF::kDesignWidth, 41);
    f->Panel2->SetAlign(alBottom);
    f->Panel2->SetCaption("");
    // Addresses of the button fields, in the same order as kNumeFButtons, so the loop can store
    // each new button in its member.
    TBitBtn** slots[7] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4,
                          &f->BitBtn5, &f->BitBtn6, &f->BitBtn7};
    for (int i = 0; i < 7; ++i) {
        // Top 7 centres the 27-high button in the 41-high panel. Example: Delete (i = 3) lands at
        // left 8 + 3 * 90 = 278.
        auto* b = MakeControl<TBitBtn>(f, f->Panel2, kNumeFButtons[i].name,
                                       8 + i * (kNumeFButtonWidth + kNumeFButtonGap), 7,
                                       kNumeFButtonWidth, kNumeFButtonHeight);
        b->SetCaption(kNumeFButtons[i].caption);
        b->Tag = kNumeFButtons[i].tag;
        // All seven buttons share one handler, so BitBtnClick gets only the sender and its Tag to
        // tell them apart.
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }
    // Delete starts disabled.
    f->BitBtn4->SetEnabled(false);
    // The loop's position for Close ignores the panel width, so Close is placed now and again on
    // every resize of Panel2.
    f->Panel2->OnResize = [f](TObject*) { PlaceCloseButton(f); };
    PlaceCloseButton(f);

    f->PopupMenu1 = new TPopupMenu(f);
    f->PopupMenu1->SetName("PopupMenu1");
    // OnPopup also calls MenuItemClick, but with the popup menu as sender rather than a menu item.
    f->PopupMenu1->OnPopup = [f](TObject* s) { f->MenuItemClick(s); };
    f->MenuItem1 = new TMenuItem(f);
    f->MenuItem1->SetName("MenuItem1");
    f->MenuItem1->SetCaption("Show wave");
    f->MenuItem1->Tag = 1;
    f->MenuItem2 = new TMenuItem(f);
    f->MenuItem2->SetName("MenuItem2");
    f->MenuItem2->SetCaption("JudgeTable");
    f->MenuItem2->Tag = 2;
    // Both items share MenuItemClick and differ by Tag: 1 for Show wave, 2 for JudgeTable.
    for (TMenuItem* item : {f->MenuItem1, f->MenuItem2}) {
        item->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
        f->PopupMenu1->Items()->Add(item);
    }

    f->ListView = MakeControl<TListView>(f, f, "ListView", 0, 34, TCNumeF::kDesignWidth, 360);
    f->ListView->SetAlign(alClient);
    for (int i = 0; i < kNumericColumns; ++i) {
        TListColumn* c = f->ListView->Columns()->Add();
        c->SetCaption(TCNumeF::kCaptions[i]);
        // The judge column is 50 wide, the judge code column 70, and every other column 80. Min
        // and max equal the width, so columns keep their size.
        const int w = i == kColumnJudge ? 50 : i == kColumnJudgeCode ? 70 : 80;
        c->SetMinWidth(w);
        c->SetMaxWidth(w);
        c->SetWidth(w);
    }
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetGridLines(true);
    f->ListView->SetRowSelect(true);
    f->ListView->SetMultiSelect(true);
    f->ListView->SetHideSelection(false);
    f->ListView->SetReadOnly(true);
    // In owner-data mode the list view keeps no row text; ListViewData fills each row when the
    // view needs it.
    f->ListView->SetOwnerData(true);
    // Right-clicking the list opens PopupMenu1.
    f->ListView->SetPopupMenu(f->PopupMenu1);
    f->ListView->OnSelectItem = [f](TObject* s, TListItem* i, bool on) {
        f->ListViewSelectItem(s, i, on);
    };
    f->ListView->OnColumnClick = [f](TObject* s, TListColumn* c) { f->ListViewColumnClick(s, c); };
    f->ListView->OnData = [f](TObject* s, TListItem* i) { f->ListViewData(s, i); };
    f->ListView->OnCustomDrawSubItem = [f](TObject* s, TListItem* i, int sub, TCustomDrawState st,
                                           bool& dd) {
        f->ListViewCustomDrawSubItem(s, i, sub, st, dd);
    };

    f->OpenDialog1 = new TOpenDialog(f);
    f->OpenDialog1->SetName("OpenDialog1");
    f->SaveDialog1 = new TSaveDialog(f);
    f->SaveDialog1->SetName("SaveDialog1");

    f->ReceiveTimer = new TTimer(f);
    f->ReceiveTimer->SetName("ReceiveTimer");
    f->ReceiveTimer->SetEnabled(false);
    // The timer is created disabled with a 1 ms interval, so ReceiveTimerTimer runs only once it
    // is enabled.
    f->ReceiveTimer->SetInterval(1);
    f->ReceiveTimer->OnTimer = [f](TObject* s) { f->ReceiveTimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
