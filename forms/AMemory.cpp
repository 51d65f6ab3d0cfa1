// Form description of memory control.
#include "maintenance/ZTQMasterAMemory.h"
#include "platform/ui/UI.h"

namespace {

// Tag tells MenuItemClick which item fired. HelpContext carries the auto-receive interval in
// milliseconds, with 0 for none.
TMenuItem* MakeItem(TAMemory* f, TMenuItem* parent, const char* name, const char* caption, int tag,
                    int interval = 0) {
    auto* item = new TMenuItem(f);
    item->SetName(name);
    item->SetCaption(caption);
    item->Tag = tag;
    item->HelpContext = interval;
    item->OnClick = [f](TObject* s) { f->MenuItemClick(s); };
    // The new item is appended, so items appear in creation order.
    parent->Add(item);
    return item;
}

} // namespace

void BuildAMemory(TAMemory* f) {
    f->SetName("AMemory");
    f->SetCaption("Memory control");
    f->SetPosition(poDefault);
    f->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    f->SetClientWidth(660);
    f->SetClientHeight(330);
    f->SetKeyPreview(true);

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 660, 40);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetBevelOuter(bvNone);
    f->Panel1->SetCaption("");
    // Left to right in the order Enter moves the focus.
    f->SNo = MakeControl<TComboBox>(f, f->Panel1, "SNo", 8, 8, 60, 24);
    f->SNo->SetStyle(csDropDownList);
    f->SNo->SetDropDownCount(12);
    // Nam, Adr and Dec get Tags 1, 2 and 3 so that the shared ComboBoxChange can tell them apart;
    // only Nam and Dec are wired to it.
    f->Nam = MakeControl<TComboBox>(f, f->Panel1, "Nam", 76, 8, 196, 24);
    f->Nam->SetStyle(csDropDownList);
    f->Nam->SetDropDownCount(12);
    f->Nam->Tag = 1;
    f->Adr = MakeControl<TComboBox>(f, f->Panel1, "Adr", 280, 8, 100, 24);
    // Unlike the other lists, Adr accepts a typed address.
    f->Adr->SetStyle(csDropDown);
    f->Adr->SetDropDownCount(12);
    f->Adr->Tag = 2;
    f->Adr->SetText("R000000");
    f->Col = MakeControl<TEdit>(f, f->Panel1, "Col", 388, 8, 44, 24);
    f->Col->SetAlignment(taRightJustify);
    f->Col->SetHint("Column(%d-%d)");
    f->Col->SetShowHint(true);
    // Tags 0 and 1 let EditExit tell the column edit from the row edit.
    f->Col->Tag = 0;
    f->Label1 = MakeControl<TLabel>(f, f->Panel1, "Label1", 436, 12, 10, 16);
    f->Label1->SetCaption("x");
    f->Row = MakeControl<TEdit>(f, f->Panel1, "Row", 450, 8, 52, 24);
    f->Row->SetAlignment(taRightJustify);
    f->Row->SetHint("Row(%d-%d)");
    f->Row->SetShowHint(true);
    f->Row->Tag = 1;
    for (TEdit* e : {f->Col, f->Row})
        e->OnExit = [f](TObject* s) { f->EditExit(s); };
    f->Dec = MakeControl<TComboBox>(f, f->Panel1, "Dec", 510, 8, 64, 24);
    f->Dec->SetStyle(csDropDownList);
    f->Dec->Items()->Add("DEC");
    f->Dec->Items()->Add("HEX");
    // DEC is the default display.
    f->Dec->SetItemIndex(0);
    f->Dec->Tag = 3;
    // SNo and Adr get no change handler here.
    for (TComboBox* c : {f->Nam, f->Dec})
        c->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->BitBtn1 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn1", 582, 6, 72, 27);
    f->BitBtn1->SetCaption("Receive");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 308, 660, 22);
    f->StatusBar->SetAlign(alBottom);
    // The address range takes the width of "R000000 - R000000".
    const int widths[3] = {140, 200, 50};
    // Panels are added in order, so panel 0 is the centered 140 px one.
    for (int w : widths)
        f->StatusBar->AddPanel()->SetWidth(w);
    f->StatusBar->Panels(0)->SetAlignment(taCenter);

    f->PopupMenu = new TPopupMenu(f);
    f->PopupMenu->SetName("PopupMenu");
    f->PopupMenu->OnPopup = [f](TObject* s) { f->PopupMenuPopup(s); };
    TMenuItem* root = f->PopupMenu->Items();
    f->FillMemory = MakeItem(f, root, "FillMemory", "Fill memory", 1);
    f->SearchMemory = MakeItem(f, root, "SearchMemory", "Search memory", 2);
    f->AutoReceive = MakeItem(f, root, "AutoReceive", "Auto receive", 3);
    // Each row is one auto-receive choice under the AutoReceive submenu.
    const struct {
        TMenuItem** slot;
        const char* name;
        const char* caption;
        int interval;
    } autos[6] = {{&f->AutoNo, "AutoNo", "No", 0},
                  {&f->Auto200, "Auto200", "200 ms", 200},
                  {&f->Auto500, "Auto500", "500 ms", 500},
                  {&f->Auto1000, "Auto1000", "1000 ms", 1000},
                  {&f->Auto2000, "Auto2000", "2000 ms", 2000},
                  {&f->Auto5000, "Auto5000", "5000 ms", 5000}};
    for (int i = 0; i < 6; ++i) {
        TMenuItem* item =
            MakeItem(f, f->AutoReceive, autos[i].name, autos[i].caption, 31 + i, autos[i].interval);
        // Radio items in one submenu, so checking one unchecks the others.
        item->SetRadioItem(true);
        *autos[i].slot = item;
    }
    // No auto receive is the starting choice, which matches the disabled timer below.
    f->AutoNo->SetChecked(true);
    // Added after the submenu, so Save is the last root item.
    f->Save = MakeItem(f, root, "Save", "Save", 4);

    f->StringGrid = MakeControl<TStringGrid>(f, f, "StringGrid", 0, 40, 660, 268);
    f->StringGrid->SetAlign(alClient);
    // One fixed column 72 px wide plus eight data columns of 56, and one header row plus five data
    // rows.
    f->StringGrid->SetColCount(9);
    f->StringGrid->SetRowCount(6);
    f->StringGrid->SetFixedCols(1);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultColWidth(56);
    f->StringGrid->SetColWidths(0, 72);
    f->StringGrid->SetDefaultRowHeight(20);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // With default drawing off, every cell is painted by StringGridDrawCell.
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->SetPopupMenu(f->PopupMenu);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    f->StringGrid->OnKeyPress = [f](TObject* s, char& k) { f->StringGridKeyPress(s, k); };
    f->StringGrid->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(s, b, sh, x, y);
    };

    f->Timer = new TTimer(f);
    // Starts disabled.
    f->Timer->SetEnabled(false);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->DefaultExt = "csv";
    f->SaveDialog->Filter = "カンマテキストファイル (*.csv)|*.csv";
    // The dialog asks before it overwrites an existing file.
    f->SaveDialog->Options |= ofOverwritePrompt;

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
