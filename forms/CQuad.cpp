// Form description of the quadratic load-cell correction window.
#include "maintenance/ZTQMasterCQuad.h"
#include "platform/ui/UI.h"

#include <string>

namespace {

// A caption label, the edit box beside it and its unit label (empty: none)
// on one row of a group box.
TEdit* LabelledEdit(TCQuad* f, TGroupBox* box, TLabel*& label, const char* labelName,
                    const char* caption, const char* editName, int top, int editLeft,
                    int editWidth) {
    // The caption label runs from x 10 to 4 pixels short of the edit: with editLeft 124 its width
    // is 110 and it ends at 120. It sits 3 pixels lower than the edit.
    label = MakeControl<TLabel>(f, box, labelName, 10, top + 3, editLeft - 14, 16);
    label->SetCaption(caption);
    auto* edit = MakeControl<TEdit>(f, box, editName, editLeft, top, editWidth, 22);
    // Values in these edits are right-justified.
    edit->SetAlignment(taRightJustify);
    return edit;
}

// A unit label is 26 wide, with the same 3-pixel drop as the caption labels, so it lines up with
// its edit row.
TLabel* Unit(TCQuad* f, TGroupBox* box, const char* name, const char* caption, int left, int top) {
    auto* label = MakeControl<TLabel>(f, box, name, left, top + 3, 26, 16);
    label->SetCaption(caption);
    return label;
}

} // namespace

// Builds the quadratic function window: an SP selector and a six-column grid on the left, and
// three group boxes on the right (tool settings, calculated coefficients, load monitor). Seven
// buttons run along the bottom, and a one-second timer and file dialogs complete the form.
void BuildCQuad(TCQuad* f) {
    f->SetName("CQuad");
    f->SetCaption("Quadratic function");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(609);
    f->SetClientHeight(373);

    f->Label5 = MakeControl<TLabel>(f, f, "Label5", 10, 12, 50, 16);
    f->Label5->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 64, 8, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    // The header row is 32 high and data rows are 16. Six columns of 58 make 348, inside the 356
    // width, and the grid has no scroll bars.
    auto* g = MakeControl<TStringGrid>(f, f, "StringGrid", 8, 38, 356, 294);
    g->SetColCount(6);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetScrollBars(ssNone);
    g->SetDefaultColWidth(58);
    g->SetDefaultRowHeight(16);
    g->SetRowHeights(0, 32);
    g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // Drawing and selection are forwarded to the form; through can, StringGridSelectCell can
    // refuse a cell.
    g->OnDrawCell = [f](TObject* o, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(o, c, r, rect, st);
    };
    g->OnSelectCell = [f](TObject* o, int c, int r, bool& can) {
        f->StringGridSelectCell(o, c, r, can);
    };
    f->StringGrid = g;

    // right is the shared left edge of the three group boxes. The grid ends at 8 + 356 = 364, so
    // there is a 12-pixel gap.
    const int right = 376, width = 225;
    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", right, 4, width, 128);
    f->GroupBox1->SetCaption("Tool setting value");
    // In box 1 the edits start at 124 and are 64 wide; the unit labels at 192 follow 4 pixels
    // after them.
    f->Adm = LabelledEdit(f, f->GroupBox1, f->Label1, "Label1", "A/D MAX", "Adm", 20, 124, 64);
    f->Label2 = Unit(f, f->GroupBox1, "Label2", "kN", 192, 20);
    // The A/D MAX row has a unit label, but it is hidden.
    f->Label2->SetVisible(false);
    f->Trq =
        LabelledEdit(f, f->GroupBox1, f->Label3, "Label3", "Tool MAX load", "Trq", 46, 124, 64);
    f->Label4 = Unit(f, f->GroupBox1, "Label4", "kN", 192, 46);
    f->Ove = LabelledEdit(f, f->GroupBox1, f->Label6, "Label6", "Override", "Ove", 72, 124, 64);
    f->Label7 = Unit(f, f->GroupBox1, "Label7", "%", 192, 72);
    f->Coe =
        LabelledEdit(f, f->GroupBox1, f->Label8, "Label8", "Transfer constant", "Coe", 98, 124, 64);
    f->Label9 = Unit(f, f->GroupBox1, "Label9", "%", 192, 98);

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", right, 136, width, 102);
    f->GroupBox2->SetCaption("Calculation result");
    // The result edits start at 104 and are 114 wide, so their caption labels are 90 wide (104 -
    // 14).
    f->CoeA =
        LabelledEdit(f, f->GroupBox2, f->Label10, "Label10", "Coefficient a", "CoeA", 20, 104, 114);
    f->CoeB =
        LabelledEdit(f, f->GroupBox2, f->Label12, "Label12", "Coefficient b", "CoeB", 46, 104, 114);
    f->CoeC =
        LabelledEdit(f, f->GroupBox2, f->Label14, "Label14", "Coefficient c", "CoeC", 72, 104, 114);
    // All three coefficient edits are read only.
    for (TEdit* e : {f->CoeA, f->CoeB, f->CoeC})
        e->SetReadOnly(true);

    f->GroupBox3 = MakeControl<TGroupBox>(f, f, "GroupBox3", right, 242, width, 58);
    f->GroupBox3->SetCaption("Monitor");
    f->Label11 = MakeControl<TLabel>(f, f->GroupBox3, "Label11", 10, 26, 40, 16);
    f->Label11->SetCaption("Load");
    // The load is shown in a lowered, right-justified panel rather than an edit. Its caption
    // starts out empty.
    f->Loa = MakeControl<TPanel>(f, f->GroupBox3, "Loa", 50, 22, 74, 24);
    f->Loa->SetBevelOuter(bvLowered);
    f->Loa->SetAlignment(taRightJustify);
    f->Loa->SetCaption("");
    f->Label13 = MakeControl<TLabel>(f, f->GroupBox3, "Label13", 128, 26, 20, 16);
    f->Label13->SetCaption("kN");
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f->GroupBox3, "SpeedButton1", 150, 20, 68, 27);
    f->SpeedButton1->SetCaption("Monitor");
    // Group index 1 together with AllowAllUp makes the button a toggle that stays down after one
    // click and comes up after the next.
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButton1Click(s); };

    // By tag: Calculation, Open, Save, Transmit, Receive, Clear, Close.
    const char* names[7] = {"BitBtn1", "BitBtn5", "BitBtn6", "BitBtn2",
                            "BitBtn3", "BitBtn7", "BitBtn4"};
    const char* captions[7] = {"Calculation ", "Open",  "Save", "Transmit",
                               "Receive",      "Clear", "Close"};
    // The three arrays line up by tag, not by the number in the name. Left is 8 + 86 * tag, so
    // Close (BitBtn4, tag 6) sits at 524 and ends at 604, inside the 609 client width.
    TBitBtn** slots[7] = {&f->BitBtn1, &f->BitBtn5, &f->BitBtn6, &f->BitBtn2,
                          &f->BitBtn3, &f->BitBtn7, &f->BitBtn4};
    for (int i = 0; i < 7; ++i) {
        auto* b = MakeControl<TBitBtn>(f, f, names[i], 8 + i * 86, 340, 80, 27);
        b->SetCaption(captions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    f->Timer = new TTimer(f);
    // The timer starts disabled with a 1000 ms interval, so TimerTimer does not run until it is
    // enabled.
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(1000);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };
    f->OpenDialog = new TOpenDialog(f);
    f->SaveDialog = new TSaveDialog(f);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Settings are saved by calling FormSettings with 1.
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
