// Form description of the program editor.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProg.h"

namespace {

// slot is a pointer to a TCProg member, so one table entry both makes a button and stores it
// through f->*slot.
struct ButtonDef {
    TBitBtn* TCProg::*slot;
    const char* name;
    const char* caption;
    int tag;
};

constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 27;

// Bottom-row Tags run 0 to 7 in order; the Close button BitBtn12 carries 7.
constexpr ButtonDef kBottom[] = {
    {&TCProg::BitBtn1, "BitBtn1", "Script checker", 0},
    {&TCProg::BitBtn2, "BitBtn2", "Open", 1},
    {&TCProg::BitBtn3, "BitBtn3", "Save", 2},
    {&TCProg::BitBtn4, "BitBtn4", "Transmit", 3},
    {&TCProg::BitBtn5, "BitBtn5", "Rec/Del", 4},
    {&TCProg::BitBtn6, "BitBtn6", "Clear", 5},
    {&TCProg::BitBtn7, "BitBtn7", "Print", 6},
    {&TCProg::BitBtn12, "BitBtn12", "Close", 7},
};
// Edit-row Tags 10 to 14 do not overlap the bottom row's 0 to 7 or the top buttons' 8 and 20.
// Every BitBtn on the form therefore has its own Tag for BitBtnClick.
constexpr ButtonDef kEdit[] = {
    {&TCProg::BitBtn8, "BitBtn8", "Copy", 10},    {&TCProg::BitBtn9, "BitBtn9", "Cut", 11},
    {&TCProg::BitBtn10, "BitBtn10", "Paste", 12}, {&TCProg::BitBtn11, "BitBtn11", "Insert", 13},
    {&TCProg::BitBtn13, "BitBtn13", "Undo", 14},
};

// The panel is docked by align, so only its height is set; the caption is cleared.
TPanel* MakePanel(TCProg* f, const char* name, TAlign align, int height) {
    auto* p = new TPanel(f);
    p->SetName(name);
    p->SetParent(f);
    p->SetAlign(align);
    p->SetHeight(height);
    p->SetCaption("");
    return p;
}

// x starts at 8 and advances by width plus gap. The edit row (gap 6) uses 8, 110, 212 and so on;
// the bottom row (gap 8) ends with Close at 8 + 7 * 104 = 736.
void MakeButtons(TCProg* f, TPanel* panel, const ButtonDef* defs, int count, int gap) {
    int x = 8;
    for (int i = 0; i < count; ++i) {
        auto* b = MakeControl<TBitBtn>(f, panel, defs[i].name, x, 6, kButtonWidth, kButtonHeight);
        b->SetCaption(defs[i].caption);
        b->Tag = defs[i].tag;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        f->*defs[i].slot = b;
        x += kButtonWidth + gap;
    }
}

TMenuItem* MakeItem(TCProg* f, TPopupMenu* menu, const char* name, const char* caption, int tag) {
    auto* item = new TMenuItem(f);
    item->SetName(name);
    item->SetCaption(caption);
    item->Tag = tag;
    // Items with Tag 0 get no OnClick, which covers the "-" separator.
    if (tag > 0)
        item->OnClick = [f](TObject* s) { f->PopupMenu3Click(s); };
    menu->Items()->Add(item);
    return item;
}

} // namespace

void BuildCProg(TCProg* f) {
    f->SetName("CProg");
    f->SetCaption("Editor");
    f->SetBounds(0, 0, 860, 600);

    // Top: spindle, program, hand input, tool type, options and the trace buttons.
    f->Panel1 = MakePanel(f, "Panel1", alTop, 40);
    f->Label1 = MakeControl<TLabel>(f, f->Panel1, "Label1", 8, 12, 48, 16);
    f->Label1->SetCaption("Spindle");
    f->Sp = MakeControl<TComboBox>(f, f->Panel1, "Sp", 58, 8, 72, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->Label2 = MakeControl<TLabel>(f, f->Panel1, "Label2", 140, 12, 56, 16);
    f->Label2->SetCaption("Program");
    f->Pr = MakeControl<TComboBox>(f, f->Panel1, "Pr", 198, 8, 60, 24);
    f->Pr->SetStyle(csDropDownList);
    f->Han = MakeControl<TCheckBox>(f, f->Panel1, "Han", 268, 10, 96, 20);
    f->Han->SetCaption("Hand input");
    f->Han->OnClick = [f](TObject* s) { f->HanClick(s); };
    f->Label3 = MakeControl<TLabel>(f, f->Panel1, "Label3", 372, 12, 64, 16);
    f->Label3->SetCaption("Tool type:");
    f->Tty = MakeControl<TPanel>(f, f->Panel1, "Tty", 438, 8, 130, 24);
    f->Tty->SetCaption("");
    f->Tty->SetBevelOuter(bvLowered);
    f->Tty->SetAlignment(taLeftJustify);
    f->BitBtn15 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn15", 570, 8, 28, 24);
    f->BitBtn15->SetCaption("...");
    f->BitBtn15->Tag = 8;
    f->BitBtn15->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn14 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn14", 604, 8, 68, 24);
    f->BitBtn14->SetCaption("Options");
    f->BitBtn14->Tag = 20;
    f->BitBtn14->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    // Speed buttons sit at 680, 728 and 776; the third is 72 wide. Each has its own group index
    // with AllowAllUp, so each one toggles down and up on its own.
    TSpeedButton** speed[3] = {&f->SpeedButton1, &f->SpeedButton2, &f->SpeedButton3};
    const char* const speedNames[3] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
    const char* const speedCaptions[3] = {"Step", "Trace", "TAG Trace"};
    for (int i = 0; i < 3; ++i) {
        auto* b = MakeControl<TSpeedButton>(f, f->Panel1, speedNames[i], 680 + 48 * i, 8,
                                            i == 2 ? 72 : 46, 24);
        b->SetCaption(speedCaptions[i]);
        // Tags 0, 1 and 2 follow the order Step, Trace, TAG Trace.
        b->Tag = i;
        b->SetGroupIndex(i + 1);
        b->SetAllowAllUp(true);
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        *speed[i] = b;
    }

    f->Panel2 = MakePanel(f, "Panel2", alTop, 40);
    // Five edit buttons go on Panel2 and eight bottom buttons on Panel3, matching the table sizes.
    MakeButtons(f, f->Panel2, kEdit, 5, 6);
    f->Panel3 = MakePanel(f, "Panel3", alBottom, 40);
    MakeButtons(f, f->Panel3, kBottom, 8, 8);

    f->StringGrid = new TStringGrid(f);
    f->StringGrid->SetName("StringGrid");
    f->StringGrid->SetParent(f);
    f->StringGrid->SetAlign(alClient);
    f->StringGrid->SetColCount(kProgramColumns);
    f->StringGrid->SetRowCount(kProgramRows);
    // Column 0 and row 0 are fixed headers.
    f->StringGrid->SetFixedCols(1);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultRowHeight(19);
    // One width per column in order; the first is the fixed column.
    const int widths[kProgramColumns] = {47, 63, 65, 88, 88, 62, 344};
    for (int c = 0; c < kProgramColumns; ++c)
        f->StringGrid->SetColWidths(c, widths[c]);
    // Users may resize columns and drag rows to new positions.
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                              goColSizing | goRowMoving | goThumbTracking);
    f->StringGrid->SetScrollBars(ssVertical);
    // With default drawing off, StringGridDrawCell paints every cell.
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    f->StringGrid->OnSelectCell = [f](TObject* s, int c, int r, bool& can) {
        f->StringGridSelectCell(s, c, r, can);
    };
    f->StringGrid->OnMouseDown = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseDown(s, b, sh, x, y);
    };
    f->StringGrid->OnMouseMove = [f](TObject* s, TShiftState sh, int x, int y) {
        f->StringGridMouseMove(s, sh, x, y);
    };
    f->StringGrid->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(s, b, sh, x, y);
    };
    f->StringGrid->OnKeyDown = [f](TObject* s, std::uint16_t& k, TShiftState sh) {
        f->StringGridKeyDown(s, k, sh);
    };
    f->StringGrid->OnKeyUp = [f](TObject* s, std::uint16_t& k, TShiftState sh) {
        f->StringGridKeyUp(s, k, sh);
    };
    f->StringGrid->OnSetEditText = [f](TObject* s, int c, int r, const std::string& v) {
        f->StringGridSetEditText(s, c, r, v);
    };
    f->StringGrid->OnContextPopup = [f](TObject* s, TPoint p, bool& handled) {
        f->StringGridContextPopup(s, p, handled);
    };

    // PopupMenu1 and PopupMenu2 get no items or handlers here.
    f->PopupMenu1 = new TPopupMenu(f);
    f->PopupMenu1->SetName("PopupMenu1");
    f->PopupMenu2 = new TPopupMenu(f);
    f->PopupMenu2->SetName("PopupMenu2");
    f->PopupMenu3 = new TPopupMenu(f);
    f->PopupMenu3->SetName("PopupMenu3");
    f->PopupMenu3->OnPopup = [f](TObject* s) { f->PopupMenu3Popup(s); };
    f->N1 = MakeItem(f, f->PopupMenu3, "N1", "Clear", 1);
    f->N2 = MakeItem(f, f->PopupMenu3, "N2", "Insert", 2);
    f->N3 = MakeItem(f, f->PopupMenu3, "N3", "Delete", 3);
    f->N4 = MakeItem(f, f->PopupMenu3, "N4", "-", 0);
    f->N5 = MakeItem(f, f->PopupMenu3, "N5", "Remark", 4);
    // Macro is created with Tag 0, so MakeItem attaches no OnClick. Its Tag becomes 5 only on the
    // next line.
    f->N6 = MakeItem(f, f->PopupMenu3, "N6", "Macro", 0);
    f->N6->Tag = 5;

    f->Timer = new TTimer(f);
    // The timer is created disabled with a 200 ms interval, so TimerTimer runs only once it is
    // enabled.
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(200);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };
    f->OpenDialog = new TOpenDialog(f);
    f->SaveDialog = new TSaveDialog(f);
    // The overwrite prompt is added to the dialog's existing options rather than replacing them.
    f->SaveDialog->Options |= ofOverwritePrompt;

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings calls LoadSaveSettings with argument 1.
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->Loaded();
}
