// Form description of "Execute" and its two dialogs.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCMope.h"

namespace {

TLabel* MakeLabel(TForm* f, const char* name, const char* caption, int left, int top) {
    auto* l = MakeControl<TLabel>(f, f, name, left, top, 160, 17);
    l->SetCaption(caption);
    return l;
}

TPanel* MakeValuePanel(TForm* f, const char* name, int left, int top) {
    auto* p = MakeControl<TPanel>(f, f, name, left, top, 64, 24);
    p->SetBevelOuter(bvLowered);
    p->SetCaption("");
    return p;
}

// Routes every button's click to the one BitBtnClick handler. The Tag is the only value set per
// button here, so tags within a form must stay distinct.
TBitBtn* MakeButton(TCMope* f, const char* name, const char* caption, int tag, int left, int top) {
    auto* b = MakeControl<TBitBtn>(f, f, name, left, top, 116, 27);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCMope(TCMope* f) {
    f->SetName("CMope");
    f->SetCaption("Execute");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(517);
    f->SetClientHeight(242);

    // The nine columns are one fixed label column plus eight step columns; the three rows are a
    // header, program numbers and intervals. The widths fit the grid without scroll bars: 126 + 8
    // × 45 = 486 of 501 pixels, and 3 × 22 = 66 of 72.
    f->StringGrid = MakeControl<TStringGrid>(f, f, "StringGrid", 8, 8, 501, 72);
    f->StringGrid->SetColCount(9);
    f->StringGrid->SetRowCount(3);
    f->StringGrid->SetFixedCols(1);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultRowHeight(22);
    f->StringGrid->SetDefaultColWidth(45);
    f->StringGrid->SetColWidths(0, 126);
    f->StringGrid->SetScrollBars(ssNone);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // The comma text fills the whole header row. Its first quoted cell is the fixed column's label
    // and "01" to "08" head the step columns, so the item count must stay equal to ColCount (9).
    f->StringGrid->SetRowCommaText(
        0, "\"Sequencial step\",\"01\",\"02\",\"03\",\"04\",\"05\",\"06\",\"07\",\"08\"");
    f->StringGrid->SetCells(0, 1, "Program number");
    f->StringGrid->SetCells(0, 2, "Interval(sec)");
    // The grid events are forwarded through lambdas that capture the form pointer, so drawing, key
    // entry and mouse release all reach TCMope's own methods.
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    f->StringGrid->OnKeyPress = [f](TObject* s, char& k) { f->StringGridKeyPress(s, k); };
    f->StringGrid->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(s, b, sh, x, y);
    };

    f->Label1 = MakeLabel(f, "Label1", "SP No.", 8, 94);
    // As a drop-down list, SNo only accepts listed entries. The loop pads single digits with a
    // zero: s = 7 gives "07" and s = 12 gives "12". The result is 32 items, of which 16 show at
    // once.
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 70, 90, 64, 24);
    f->SNo->SetStyle(csDropDownList);
    for (int s = 1; s <= 32; ++s)
        f->SNo->Items()->Add((s < 10 ? "0" : "") + std::to_string(s));
    f->SNo->SetDropDownCount(16);
    f->Label2 = MakeLabel(f, "Label2", "Cycle count:", 150, 94);
    f->Label2->SetWidth(96);
    // Acn is read-only, so the user cannot type into it directly. Its click, key-press and exit
    // handlers are the only input path. Tag 1 is its only tag in this form.
    f->Acn = MakeControl<TEdit>(f, f, "Acn", 250, 90, 80, 24);
    f->Acn->SetReadOnly(true);
    f->Acn->Tag = 1;
    f->Acn->OnClick = [f](TObject* s) { f->AcnClick(s); };
    f->Acn->OnKeyPress = [f](TObject* s, char& k) { f->AcnKeyPress(s, k); };
    f->Acn->OnExit = [f](TObject* s) { f->AcnExit(s); };

    f->Label3 = MakeLabel(f, "Label3", "Executing Program No.:", 8, 130);
    f->PNo = MakeValuePanel(f, "PNo", 180, 126);
    f->Label4 = MakeLabel(f, "Label4", "Executing step No.:", 8, 160);
    f->Stp = MakeValuePanel(f, "Stp", 180, 156);
    f->Label5 = MakeLabel(f, "Label5", "Executed cycle No.:", 8, 190);
    f->Cnt = MakeValuePanel(f, "Cnt", 180, 186);

    // Tags follow the on-screen order, not the member names: Start 0, Stop 1, Emergency stop 2,
    // Setting (BitBtn5) 3 and Close (BitBtn4) 4.
    f->BitBtn1 = MakeButton(f, "BitBtn1", "Start", 0, 264, 124);
    f->BitBtn2 = MakeButton(f, "BitBtn2", "Stop", 1, 390, 124);
    // Pause is the only member of group 1 and allows all-up, so each click toggles it between down
    // and up. It has its own handler rather than the shared button handler.
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 264, 156, 116, 27);
    f->SpeedButton1->SetCaption("Pause");
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButton1Click(s); };
    f->BitBtn3 = MakeButton(f, "BitBtn3", "Emergency stop", 2, 390, 156);
    f->BitBtn5 = MakeButton(f, "BitBtn5", "Setting", 3, 264, 188);
    f->BitBtn4 = MakeButton(f, "BitBtn4", "Close", 4, 390, 188);

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 222, 517, 20);
    f->StatusBar->SetAlign(alBottom);
    // Only the first status panel gets a fixed width (120) and centred text; the second keeps its
    // defaults.
    TStatusPanel* panel = f->StatusBar->AddPanel();
    panel->SetWidth(120);
    panel->SetAlignment(taCenter);
    f->StatusBar->AddPanel();

    // The timer starts disabled with a 100 ms period, so Timer1Timer runs only after code
    // elsewhere in the form enables it.
    f->Timer1 = new TTimer(f);
    f->Timer1->SetName("Timer1");
    f->Timer1->SetEnabled(false);
    f->Timer1->SetInterval(100);
    f->Timer1->OnTimer = [f](TObject* s) { f->Timer1Timer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings goes through LoadSaveSettings with argument 1 rather than a dedicated save
    // method.
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Loaded is called last, after every control and handler exists.
    f->Loaded();
}

void BuildCMopeS(TCMopeS* f) {
    f->SetName("CMopeS");
    f->SetCaption("Setting");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(400);
    f->SetClientHeight(150);

    // Three columns put the three NG choices side by side in one row of the 384-wide group.
    f->Rg = MakeControl<TRadioGroup>(f, f, "Rg", 8, 8, 384, 52);
    f->Rg->SetCaption("NG processing");
    f->Rg->SetColumns(3);
    f->Rg->Items()->Add("Disregard");
    f->Rg->Items()->Add("Stop");
    f->Rg->Items()->Add("Stop(Sound)");

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 8, 74, 80, 17);
    f->Label1->SetCaption("Sound file:");
    // Sf is read-only; the "..." button next to it (tag 0) is the way its path gets filled.
    f->Sf = MakeControl<TEdit>(f, f, "Sf", 90, 70, 262, 24);
    f->Sf->SetReadOnly(true);
    f->BitBtn3 = MakeControl<TBitBtn>(f, f, "BitBtn3", 358, 69, 34, 26);
    f->BitBtn3->SetCaption("...");
    f->BitBtn3->Tag = 0;
    f->BitBtn3->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 214, 112, 84, 27);
    f->BitBtn1->SetCaption("OK");
    // OK is the default button, so Enter triggers it, and it carries tag 1 into BitBtnClick.
    // BitBtn2 is a cancel-kind button with tag 2 but gets no OnClick here.
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->Tag = 1;
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 308, 112, 84, 27);
    f->BitBtn2->SetKind(bkCancel);
    f->BitBtn2->Tag = 2;

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}

void BuildCMopeA(TCMopeA* f) {
    f->SetName("CMopeA");
    f->SetCaption("Alarm");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(250);
    f->SetClientHeight(64);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 4, 8, 242, 17);
    f->Label1->SetAlignment(taCenter);
    f->Label1->SetCaption("The sound stops by the stop button. ");
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 83, 32, 84, 27);
    f->BitBtn1->SetCaption("Stop");
    // With ModalResult mrOk, clicking Stop ends a modal showing of this dialog without any click
    // handler.
    f->BitBtn1->ModalResult = mrOk;

    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
