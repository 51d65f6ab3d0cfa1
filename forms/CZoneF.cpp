// Form description of the zone data select dialog.
#include "core/services/ZTQMasterCZoneF.h"
#include "platform/ui/UI.h"

namespace {

struct ButtonDef {
    const char* name;
    const char* caption;
    int left, top;
};

// Index i becomes the button's Tag and fills slots[i] below, so this order must match the slots
// array.
constexpr ButtonDef kButtons[6] = {
    {"BitBtn1", "Open", 664, 10},   {"BitBtn2", "Add", 8, 262},  {"BitBtn3", "Delete", 104, 262},
    {"BitBtn4", "Clear", 200, 262}, {"BitBtn5", "OK", 568, 474}, {"BitBtn6", "Cancel", 664, 474},
};

constexpr const char* kRecordColumns[9] = {
    "SP-Pr", "P.Load", "P.Stroke", "Cycle_time", "JudgeTable", "Index", "Hour", "Count", "Record"};
// Same as kRecordColumns except column 7, which shows the file name instead of the count; both
// tables share kColumnWidths.
constexpr const char* kSelectionColumns[9] = {"SP-Pr",      "P.Load",     "P.Stroke",
                                              "Cycle_time", "JudgeTable", "Index",
                                              "Hour",       "File name",  "Record"};
// The widths sum to 652, inside the 744-pixel lists.
constexpr int kColumnWidths[9] = {60, 70, 70, 76, 80, 56, 70, 110, 60};

TLabel* MakeLabel(TCZoneF* f, const char* name, const char* caption, int left) {
    auto* l = MakeControl<TLabel>(f, f, name, left, 14, 52, 16);
    l->SetCaption(caption);
    return l;
}

// All three filters share FilterChange, so changing any one of them runs the same handler.
TComboBox* MakeFilter(TCZoneF* f, const char* name, int left) {
    auto* c = MakeControl<TComboBox>(f, f, name, left, 10, 62, 22);
    c->SetStyle(csDropDownList);
    c->OnChange = [f](TObject* s) { f->FilterChange(s); };
    return c;
}

// The array reference makes the compiler demand exactly nine captions, one for each entry of
// kColumnWidths.
TListView* MakeList(TCZoneF* f, const char* name, int top, int height,
                    const char* const (&columns)[9]) {
    auto* v = MakeControl<TListView>(f, f, name, 8, top, 744, height);
    v->SetViewStyle(vsReport);
    v->SetRowSelect(true);
    v->SetReadOnly(true);
    v->SetGridLines(true);
    v->SetHideSelection(false);
    for (int i = 0; i < 9; ++i) {
        TListColumn* c = v->Columns()->Add();
        c->SetCaption(columns[i]);
        c->SetWidth(kColumnWidths[i]);
    }
    return v;
}

} // namespace

void BuildCZoneF(TCZoneF* f) {
    f->SetName("CZoneF");
    f->SetCaption("Data select");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 760, 512);

    f->Label1 = MakeLabel(f, "Label1", "SP No.:", 8);
    f->Sp = MakeFilter(f, "Sp", 62);
    f->Label2 = MakeLabel(f, "Label2", "Prg No.:", 134);
    f->Pr = MakeFilter(f, "Pr", 188);
    f->Label3 = MakeLabel(f, "Label3", "Judge:", 260);
    f->Jud = MakeFilter(f, "Jud", 314);
    // Only Jud gets fixed items here; Sp and Pr start empty.
    for (const char* item : {"ALL", "OK", "NG"})
        f->Jud->Items()->Add(item);

    f->Nam = MakeControl<TPanel>(f, f, "Nam", 388, 10, 268, 24);
    f->Nam->SetBevelOuter(bvLowered);
    f->Nam->SetCaption("");

    // The layout stacks vertically: the upper list ends at 254, the Add, Delete and Clear row
    // starts at 262, the lower list spans 296 to 466, and OK and Cancel sit at 474.
    f->ListView1 = MakeList(f, "ListView1", 42, 212, kRecordColumns);
    // Checkboxes appear only on the upper list.
    f->ListView1->SetCheckboxes(true);
    f->ListView2 = MakeList(f, "ListView2", 296, 170, kSelectionColumns);
    f->ListView2->OnSelectItem = [f](TObject* s, TListItem* i, bool on) {
        f->ListView2SelectItem(s, i, on);
    };

    // Pointers to the six members in kButtons order, so the loop can store each new button in its
    // member.
    TBitBtn** slots[6] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3,
                          &f->BitBtn4, &f->BitBtn5, &f->BitBtn6};
    for (int i = 0; i < 6; ++i) {
        auto* b =
            MakeControl<TBitBtn>(f, f, kButtons[i].name, kButtons[i].left, kButtons[i].top, 88, 27);
        b->SetCaption(kButtons[i].caption);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }
    // Esc presses Cancel.
    f->BitBtn6->SetCancel(true);

    f->OpenDialog1 = new TOpenDialog(f);
    f->OpenDialog1->SetName("OpenDialog1");

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->Loaded();
}
