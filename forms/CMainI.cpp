// Form description of the maintenance information window.
#include "maintenance/ZTQMasterCMainI.h"
#include "platform/ui/UI.h"

#include <string>

namespace {

TLabel* Caption(TCMainI* f, TWinControl* parent, const char* name, int left, int top,
                const char* text) {
    // Every caption label starts 150 wide; a few callers narrow it afterwards.
    auto* l = MakeControl<TLabel>(f, parent, name, left, top, 150, 16);
    l->SetCaption(text);
    return l;
}

// A read-only field edited through the keypad of its Tag.
TEdit* KeypadEdit(TCMainI* f, TWinControl* parent, const char* name, int left, int top, int width,
                  int tag) {
    // The Tags used here are 0 for the hardware version, 2 for the backup time, 3 for the torque
    // limit, 4 for the operation count and 5 for the moved distance.
    auto* e = MakeControl<TEdit>(f, parent, name, left, top, width, 24);
    e->SetReadOnly(true);
    e->SetAlignment(taRightJustify);
    e->Tag = tag;
    e->OnClick = [f](TObject* s) { f->EditClick(s); };
    e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return e;
}

TDateTimePicker* DatePicker(TCMainI* f, TWinControl* parent, const char* name, int left, int top) {
    auto* d = MakeControl<TDateTimePicker>(f, parent, name, left, top, 130, 24);
    // The picker takes a date only, shown in the short date format.
    d->SetKind(dtkDate);
    d->SetDateFormat(dfShort);
    d->SetDateTime(EncodeDate(2000, 1, 1));
    return d;
}

TPanel* Display(TCMainI* f, TWinControl* parent, const char* name, int left, int top) {
    auto* p = MakeControl<TPanel>(f, parent, name, left, top, 130, 24);
    p->SetBevelOuter(bvLowered);
    p->SetCaption("");
    return p;
}

// A page of the page control (the control lays it out).
TTabSheet* Page(TCMainI* f, const char* name, const char* caption) {
    auto* t = new TTabSheet(f);
    t->SetName(name);
    // This call needs f->PageControl to exist already, so the pages must be built after the page
    // control.
    t->SetPageControl(f->PageControl);
    t->SetCaption(caption);
    return t;
}

} // namespace

void BuildCMainI(TCMainI* f) {
    f->SetName("CMainI");
    f->SetCaption("Maintenance information");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(644);
    f->SetClientHeight(412);

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 644, 42);
    f->Panel1->SetBevelOuter(bvNone);
    f->Panel1->SetCaption("");
    f->Label1 = Caption(f, f->Panel1, "Label1", 12, 13, "SP No.:");
    f->Label1->SetWidth(70);
    f->Sp = MakeControl<TComboBox>(f, f->Panel1, "Sp", 90, 9, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);

    f->PageControl = MakeControl<TPageControl>(f, f, "PageControl", 8, 44, 628, 322);
    f->PageControl->SetTabWidth(140);
    f->TabSheet1 = Page(f, "TabSheet1", "General information");
    f->TabSheet2 = Page(f, "TabSheet2", "Memo");
    // The general information page is the one shown first.
    f->PageControl->SetActivePageIndex(0);

    // Left: versions and, behind the prohibition, the identity.
    TTabSheet* general = f->TabSheet1;
    f->GroupBox1 = MakeControl<TGroupBox>(f, general, "GroupBox1", 8, 6, 300, 272);
    f->GroupBox1->SetCaption("");
    f->SVerL = Caption(f, f->GroupBox1, "SVerL", 12, 26, "Software version");
    f->SVer = Display(f, f->GroupBox1, "SVer", 156, 22);
    f->Label2 = Caption(f, f->GroupBox1, "Label2", 12, 58, "FPGA version");
    f->FVer = Display(f, f->GroupBox1, "FVer", 156, 54);
    // The identity fields are children of this panel, so hiding or moving the panel carries all of
    // them with it.
    f->ProhibitionPanel = MakeControl<TPanel>(f, f->GroupBox1, "ProhibitionPanel", 4, 86, 292, 180);
    f->ProhibitionPanel->SetBevelOuter(bvNone);
    f->ProhibitionPanel->SetCaption("");
    TPanel* p = f->ProhibitionPanel;
    f->HVerL = Caption(f, p, "HVerL", 8, 12, "Hardware version");
    // The two hardware version parts share keypad Tag 0.
    f->HVer1 = KeypadEdit(f, p, "HVer1", 152, 8, 60, 0);
    f->HVer2 = KeypadEdit(f, p, "HVer2", 222, 8, 60, 0);
    f->Label4 = Caption(f, p, "Label4", 8, 54, "Production date");
    f->SDat = DatePicker(f, p, "SDat", 152, 50);
    f->SeriL = Caption(f, p, "SeriL", 8, 96, "Serial number");
    f->Seri1 = MakeControl<TEdit>(f, p, "Seri1", 152, 92, 130, 24);
    // Seri1 is the only editable free-text field on this page. It holds up to 10 characters, has
    // Tag 1 and has no handlers.
    f->Seri1->SetMaxLength(10);
    f->Seri1->Tag = 1;
    f->Label6 = Caption(f, p, "Label6", 8, 138, "Correction date");
    f->KDat = DatePicker(f, p, "KDat", 152, 134);

    // Right: the life counters, the battery and the date format.
    f->GroupBox2 = MakeControl<TGroupBox>(f, general, "GroupBox2", 316, 6, 300, 90);
    f->GroupBox2->SetCaption("Proofreading value");
    f->LTrqL = Caption(f, f->GroupBox2, "LTrqL", 12, 26, "Torque limit proofreading:");
    f->LTrq = KeypadEdit(f, f->GroupBox2, "LTrq", 176, 22, 80, 3);
    f->Label8 = Caption(f, f->GroupBox2, "Label8", 262, 26, "%");
    // The torque limit row is hidden. It shares y 26 with the total operation number row, so only
    // one of the two is visible as built.
    for (TControl* c : {static_cast<TControl*>(f->LTrqL), static_cast<TControl*>(f->LTrq),
                        static_cast<TControl*>(f->Label8)})
        c->SetVisible(false);
    f->RuubL = Caption(f, f->GroupBox2, "RuubL", 12, 26, "Total operation number");
    f->Ruub1 = KeypadEdit(f, f->GroupBox2, "Ruub1", 176, 22, 90, 4);
    f->MstrL = Caption(f, f->GroupBox2, "MstrL", 12, 58, "Moved distance total");
    f->Mstr = KeypadEdit(f, f->GroupBox2, "Mstr", 176, 54, 90, 5);
    f->Label9 = Caption(f, f->GroupBox2, "Label9", 272, 58, "m");
    f->Label9->SetWidth(20);

    f->GroupBox5 = MakeControl<TGroupBox>(f, general, "GroupBox5", 316, 102, 300, 90);
    f->GroupBox5->SetCaption("Battery");
    f->Label3 = Caption(f, f->GroupBox5, "Label3", 12, 26, "Exchange date");
    f->BDat = DatePicker(f, f->GroupBox5, "BDat", 136, 22);
    f->ClokL = Caption(f, f->GroupBox5, "ClokL", 12, 58, "Backup time");
    // The backup time uses keypad Tag 2 and is shown in hours.
    f->Clok1 = KeypadEdit(f, f->GroupBox5, "Clok1", 176, 54, 90, 2);
    f->Label5 = Caption(f, f->GroupBox5, "Label5", 272, 58, "H");
    f->Label5->SetWidth(20);

    f->GroupBox6 = MakeControl<TGroupBox>(f, general, "GroupBox6", 316, 198, 300, 80);
    f->GroupBox6->SetCaption("");
    f->DFmt = MakeControl<TRadioGroup>(f, f->GroupBox6, "DFmt", 6, 8, 288, 64);
    f->DFmt->SetCaption("Date format");
    f->DFmt->SetColumns(3);
    for (const char* item : {"yymmdd", "ddmmyy", "mmddyy"})
        f->DFmt->Items()->Add(item);
    // The date format starts on yymmdd, at index 0.
    f->DFmt->SetItemIndex(0);

    f->Memo = MakeControl<TMemo>(f, f->TabSheet2, "Memo", 8, 8, 604, 236);
    // The memo holds at most 288 characters.
    f->Memo->SetMaxLength(288);
    f->Memo->SetScrollBars(ssVertical);
    f->BitBtn5 = MakeControl<TBitBtn>(f, f->TabSheet2, "BitBtn5", 8, 252, 100, 27);
    f->BitBtn5->SetCaption("Clear");
    // Clear has Tag 4. The loop below gives Transmit, Receive, Print and Close Tags 0 to 3, so
    // every Tag passed to BitBtnClick is unique.
    f->BitBtn5->Tag = 4;
    f->BitBtn5->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    struct Button {
        TBitBtn** slot;
        const char* name;
        const char* caption;
        int left;
    };
    const Button buttons[] = {{&f->BitBtn1, "BitBtn1", "Transmit", 8},
                              {&f->BitBtn2, "BitBtn2", "Receive", 114},
                              {&f->BitBtn3, "BitBtn3", "Print", 220},
                              {&f->BitBtn4, "BitBtn4", "Close", 536}};
    for (int i = 0; i < 4; ++i) {
        auto* b = MakeControl<TBitBtn>(f, f, buttons[i].name, buttons[i].left, 376, 100, 27);
        b->SetCaption(buttons[i].caption);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *buttons[i].slot = b;
    }
    // Print is built like the other buttons but starts hidden.
    f->BitBtn3->SetVisible(false);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // This window saves through SaveSettings.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
