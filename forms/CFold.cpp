// Form description of the data folder setting.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCFold.h"

namespace {

// Every button made here is 25 px high and goes to the single BitBtnClick handler. The Tag passed
// in is what tells the handler which button was pressed.
TBitBtn* MakeButton(TCFold* f, const char* name, const char* caption, int tag, int left, int top,
                    int width) {
    auto* b = MakeControl<TBitBtn>(f, f, name, left, top, width, 25);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCFold(TCFold* f) {
    f->SetName("CFold");
    f->SetCaption("Folder");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, 440, 150);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 12, 300, 16);
    f->Label1->SetCaption("Data save folder:");
    f->DataSave = MakeControl<TEdit>(f, f, "DataSave", 12, 32, 370, 23);
    // The browse button's Tag 0 belongs to the data folder row, and Tag 1 below belongs to the
    // tool table row.
    f->BitBtn1 = MakeButton(f, "BitBtn1", "...", 0, 388, 31, 36);

    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 12, 62, 300, 16);
    f->Label2->SetCaption("Tool table folder:");
    f->ToolTable = MakeControl<TEdit>(f, f, "ToolTable", 12, 82, 370, 23);
    f->BitBtn2 = MakeButton(f, "BitBtn2", "...", 1, 388, 81, 36);
    // The braced list is typed explicitly because it mixes a label, an edit and a button, whose
    // types differ. Once hidden, the OK and Cancel buttons at top 76 sit where that row would be.
    for (TControl* c : std::initializer_list<TControl*>{f->Label2, f->ToolTable, f->BitBtn2})
        c->SetVisible(false);

    // OK and Cancel carry Tags 2 and 3, after the two browse buttons.
    f->BitBtn3 = MakeButton(f, "BitBtn3", "OK", 2, 246, 76, 84);
    f->BitBtn4 = MakeButton(f, "BitBtn4", "Cancel", 3, 340, 76, 84);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
