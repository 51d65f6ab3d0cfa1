// Form description of the file manager.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCFMana.h"

namespace {

// One column's header text, width in pixels, and text alignment.
struct ColumnDef {
    const char* caption;
    int width;
    TAlignment alignment;
};

// The array is sized by TCFMana::kColumns. If that count is above four, the extra entries are
// zero-filled with a null caption. If it is below four, this does not compile.
constexpr ColumnDef kColumnDefs[TCFMana::kColumns] = {
    {"Name", 190, taLeftJustify},
    {"Size", 90, taRightJustify},
    {"Date", 150, taLeftJustify},
    {"Memo", 300, taLeftJustify},
};

// The caption's index is also the Tag of its button, so Rename is 0 and Close is 7.
constexpr const char* kButtonCaptions[8] = {"Rename", "Show",       "Hide",         "Delete",
                                            "Memo",   "AutoDelete", "Optimization", "Close"};
// Button left edges are 8 + i × 94, giving 8, 102, … up to 666 for the eighth button, which ends
// at 754.
constexpr int kFManaButtonWidth = 88;
constexpr int kFManaButtonGap = 6;

} // namespace

void BuildCFMana(TCFMana* f) {
    f->SetName("CFMana");
    f->SetCaption("File manager");
    f->SetBounds(0, 0, TCFMana::kDesignWidth, TCFMana::kDesignHeight);

    // The top panel docks to the top edge and holds both filter lists.
    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, TCFMana::kDesignWidth, 36);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetCaption("");
    f->Label1 = MakeControl<TLabel>(f, f->Panel1, "Label1", 8, 10, 80, 16);
    f->Label1->SetCaption("File type:");
    f->Syu = MakeControl<TComboBox>(f, f->Panel1, "Syu", 92, 6, 240, 22);
    f->Syu->SetStyle(csDropDownList);
    f->Syu->SetDropDownCount(11);
    f->Syu->OnChange = [f](TObject* s) { f->SyuChange(s); };
    f->Label2 = MakeControl<TLabel>(f, f->Panel1, "Label2", 352, 10, 80, 16);
    f->Label2->SetCaption("Tool type:");
    f->Sub = MakeControl<TComboBox>(f, f->Panel1, "Sub", 436, 6, 200, 22);
    f->Sub->SetStyle(csDropDownList);
    f->Sub->OnChange = [f](TObject* s) { f->SubChange(s); };

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, TCFMana::kDesignWidth, 20);
    f->StatusBar1->SetAlign(alBottom);
    // The status bar gets two panels, and only the first is given a fixed width of 120.
    f->StatusBar1->AddPanel()->SetWidth(120);
    f->StatusBar1->AddPanel();

    f->Panel2 = MakeControl<TPanel>(f, f, "Panel2", 0, 0, TCFMana::kDesignWidth, 41);
    f->Panel2->SetAlign(alBottom);
    f->Panel2->SetCaption("");
    for (int i = 0; i < 8; ++i) {
        // This yields the names BitBtn1 to BitBtn8, matching the caption order.
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b = MakeControl<TBitBtn>(f, f->Panel2, name.c_str(),
                                       8 + i * (kFManaButtonWidth + kFManaButtonGap), 7,
                                       kFManaButtonWidth, 27);
        b->SetCaption(kButtonCaptions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        // The Buttons array keeps the same 0–7 order as the Tags.
        f->Buttons[static_cast<std::size_t>(i)] = b;
    }

    f->ListView = MakeControl<TListView>(f, f, "ListView", 0, 36, TCFMana::kDesignWidth, 300);
    // Client alignment fills whatever space is left between the top panel and the bottom bars. The
    // 36 and 300 given above are replaced once alignment runs.
    f->ListView->SetAlign(alClient);
    f->ListView->SetViewStyle(vsReport);
    f->ListView->SetMultiSelect(true);
    f->ListView->SetRowSelect(true);
    f->ListView->SetReadOnly(true);
    // Hide-selection off keeps the selected rows highlighted when the list loses focus.
    f->ListView->SetHideSelection(false);
    for (const ColumnDef& d : kColumnDefs) {
        TListColumn* c = f->ListView->Columns()->Add();
        c->SetCaption(d.caption);
        c->SetWidth(d.width);
        c->SetAlignment(d.alignment);
    }
    f->ListView->OnColumnClick = [f](TObject* s, TListColumn* c) { f->ListViewColumnClick(s, c); };
    f->ListView->OnCustomDrawItem = [f](TObject* s, TListItem* i, TCustomDrawState st, bool& d) {
        f->ListViewCustomDrawItem(s, i, st, d);
    };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Unlike the debug windows, the save event here calls SaveSettings with no argument.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
