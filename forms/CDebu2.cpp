// Form description of the EEPROM map window.
#include "maintenance/ZTQMasterCDebu2.h"
#include "platform/ui/UI.h"

#include <string>

void BuildCDebu2(TCDebu2* f) {
    f->SetName("CDebu2");
    f->SetCaption("EEPROM map");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    // KeyPreview lets the form see key presses before the focused control does, so FormKeyPress
    // receives keys typed in the grid.
    f->SetKeyPreview(true);
    f->SetClientWidth(376);
    // The height is the grid top of 40, plus the grid height, plus an 8 px bottom margin, so it
    // follows kByteViewHeight.
    f->SetClientHeight(40 + TCDebu2::kByteViewHeight + 8);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 8, 12, 26, 16);
    f->Label1->SetCaption("SP:");
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 36, 8, 64, 24);
    // SNo, Pag and Typ carry tags 0, 1 and 2, which is how the shared ComboBoxChange can tell the
    // three lists apart.
    f->SNo->Tag = 0;
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 110, 12, 42, 16);
    f->Label2->SetCaption("Page:");
    f->Pag = MakeControl<TComboBox>(f, f, "Pag", 154, 8, 64, 24);
    f->Pag->Tag = 1;
    f->Typ = MakeControl<TComboBox>(f, f, "Typ", 228, 8, 72, 24);
    f->Typ->Tag = 2;
    for (const char* item : {"byte", "word"})
        f->Typ->Items()->Add(item);
    // One loop gives all three lists the drop-down-list style, 12 visible rows and the same change
    // handler.
    for (TComboBox* list : {f->SNo, f->Pag, f->Typ}) {
        list->SetStyle(csDropDownList);
        list->SetDropDownCount(12);
        list->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    }

    f->PopupMenu = new TPopupMenu(f);
    f->PopupMenu->SetName("PopupMenu");
    const char* views[2] = {"DEC", "HEX"};
    TMenuItem** items[2] = {&f->MenuItem1, &f->MenuItem2};
    for (int i = 0; i < 2; ++i) {
        auto* m = new TMenuItem(f);
        m->SetName(("MenuItem" + std::to_string(i + 1)).c_str());
        m->SetCaption(views[i]);
        // DEC has tag 1 and HEX has tag 2. As radio items in group 1, checking one unchecks the
        // other.
        m->Tag = i + 1;
        m->SetRadioItem(true);
        m->SetGroupIndex(1);
        m->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
        f->PopupMenu->Items()->Add(m);
        *items[i] = m;
    }
    // DEC starts as the checked display mode.
    f->MenuItem1->SetChecked(true);

    auto* g = MakeControl<TStringGrid>(f, f, "StringGrid", 8, 40, 258, TCDebu2::kByteViewHeight);
    f->StringGrid = g;
    g->SetColCount(3);
    g->SetRowCount(17);
    // Two of the three columns are fixed, so only the third column can hold edited data; 17 rows
    // less the header leave 16 data rows.
    g->SetFixedCols(2);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(18);
    // The widths 72 + 72 + 108 = 252 fit inside the 258 px grid.
    const int widths[3] = {72, 72, 108};
    for (int c = 0; c < 3; ++c)
        g->SetColWidths(c, widths[c]);
    g->SetScrollBars(ssNone);
    g->SetOptions(kDefaultGridOptions | goEditing);
    // With default drawing off, StringGridDrawCell has to paint every cell itself.
    g->SetDefaultDrawing(false);
    g->SetPopupMenu(f->PopupMenu);
    g->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    // Editing goes through these two handlers: one supplies the text shown when an edit starts,
    // and the other receives the text typed in.
    g->OnGetEditText = [f](TObject* s, int c, int r, std::string& v) {
        f->StringGridGetEditText(s, c, r, v);
    };
    g->OnSetEditText = [f](TObject* s, int c, int r, const std::string& v) {
        f->StringGridSetEditText(s, c, r, v);
    };

    const char* captions[4] = {"Write", "Receive", "Clear", "Close"};
    TBitBtn** slots[4] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        // The buttons stack at left 276, just right of the grid (which ends at 266), with tops 40,
        // 74, 108 and 142.
        auto* b = MakeControl<TBitBtn>(f, f, name.c_str(), 276, 40 + i * 34, 92, 27);
        b->SetCaption(captions[i]);
        // The tag equals the index: Write is 0, Receive is 1, Clear is 2 and Close is 3.
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
