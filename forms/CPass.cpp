// Form description of the user level window.
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCPass.h"

namespace {

// Attaches the sheet to PageControl. Call order sets tab order: User, Password, Starting.
TTabSheet* MakeSheet(TCPass* f, const char* name, const char* caption) {
    auto* t = new TTabSheet(f);
    t->SetName(name);
    t->SetPageControl(f->PageControl);
    t->SetCaption(caption);
    return t;
}

// Item 0 is Monitor only and item 1 is All operations, for both Usr and Sta.
TRadioGroup* MakeLevels(TCPass* f, TTabSheet* sheet, const char* name, const char* caption) {
    auto* g = MakeControl<TRadioGroup>(f, sheet, name, 8, 8, 318, 56);
    g->SetCaption(caption);
    g->SetColumns(2);
    g->Items()->Add("Monitor only");
    g->Items()->Add("All operations");
    return g;
}

TEdit* MakePassword(TCPass* f, TWinControl* parent, const char* name, int left, int top) {
    auto* e = MakeControl<TEdit>(f, parent, name, left, top, 150, 24);
    // Typed characters show as '*'.
    e->SetPasswordChar('*');
    return e;
}

// Each sheet's OK sits at the same spot (242, 118). Every OK and the outer Close share
// BitBtnClick, which gets the button as sender.
TBitBtn* MakeOk(TCPass* f, TTabSheet* sheet, const char* name) {
    auto* b = MakeControl<TBitBtn>(f, sheet, name, 242, 118, 84, 27);
    b->SetCaption("OK");
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCPass(TCPass* f) {
    f->SetName("CPass");
    f->SetCaption("Operation authority");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(360);
    f->SetClientHeight(232);

    f->PageControl = MakeControl<TPageControl>(f, f, "PageControl", 8, 8, 344, 184);

    f->TabSheet1 = MakeSheet(f, "TabSheet1", "User");
    f->Usr = MakeLevels(f, f->TabSheet1, "Usr", "Operation mode");
    // Only Usr reports clicks; Sta on the Starting sheet has no handler.
    f->Usr->OnClick = [f](TObject* s) { f->UsrClick(s); };
    f->Label1 = MakeControl<TLabel>(f, f->TabSheet1, "Label1", 16, 80, 100, 16);
    f->Label1->SetCaption("Password:");
    f->Pas = MakePassword(f, f->TabSheet1, "Pas", 124, 76);
    f->BitBtn1 = MakeOk(f, f->TabSheet1, "BitBtn1");

    f->TabSheet2 = MakeSheet(f, "TabSheet2", "Password");
    f->GroupBox1 = MakeControl<TGroupBox>(f, f->TabSheet2, "GroupBox1", 8, 8, 318, 64);
    f->GroupBox1->SetCaption("Password registration");
    f->Label2 = MakeControl<TLabel>(f, f->GroupBox1, "Label2", 12, 30, 110, 16);
    f->Label2->SetCaption("All operations:");
    f->Pas2 = MakePassword(f, f->GroupBox1, "Pas2", 124, 26);
    // Only the registration field Pas2 reports text changes; Pas has none.
    f->Pas2->OnChange = [f](TObject* s) { f->Pas2Change(s); };
    f->BitBtn2 = MakeOk(f, f->TabSheet2, "BitBtn2");

    f->TabSheet3 = MakeSheet(f, "TabSheet3", "Starting");
    f->Sta = MakeLevels(f, f->TabSheet3, "Sta", "User level at the time of starting");
    f->BitBtn3 = MakeOk(f, f->TabSheet3, "BitBtn3");

    // The User sheet is active when the form opens.
    f->PageControl->SetActivePageIndex(0);

    // Close sits outside the page control, whose bottom is at 8 + 184 = 192, so it shows under
    // every tab.
    f->BitBtn4 = MakeControl<TBitBtn>(f, f, "BitBtn4", 268, 200, 84, 27);
    f->BitBtn4->SetCaption("Close");
    f->BitBtn4->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
