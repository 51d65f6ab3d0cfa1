// Form description of the simple execute window.
#include "maintenance/ZTQMasterCDebu3.h"
#include "platform/ui/UI.h"

// Every row button, Stop, Error reset and Close goes to the same BitBtnClick handler, so the only
// values set here that tell them apart are each button's Tag and, for the four row buttons, its
// Hint.
void BuildCDebu3(TCDebu3* f) {
    f->SetName("CDebu3");
    f->SetCaption("Simple execute");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(230);
    f->SetClientHeight(193);
    // With key preview on, key presses reach the form before the focused control, so FormKeyPress
    // (wired below) sees keys typed into the edits as well.
    f->SetKeyPreview(true);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 10, 14, 56, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 72, 10, 64, 24);
    f->Sp->SetDropDownCount(16);

    struct Row {
        TBitBtn** button;
        const char* buttonName;
        const char* caption;
        TEdit** edit;
        const char* editName;
    };
    // Each row pairs a command button with the edit beside it. The button's Hint is set to that
    // edit's name, which links the two even though all four row buttons share Tag 0.
    const Row rows[] = {
        {&f->BitBtn1, "BitBtn1", "Tighten 1", &f->Edit1, "Edit1"},
        {&f->BitBtn2, "BitBtn2", "Loosen 1", &f->Edit2, "Edit2"},
        {&f->BitBtn3, "BitBtn3", "Tighten 2", &f->Edit3, "Edit3"},
        {&f->BitBtn4, "BitBtn4", "Loosen 2", &f->Edit4, "Edit4"},
    };
    // Rows start at 40 and step 28 down, giving tops of 40, 68, 96 and 124. The last row ends at
    // 149, just above the bottom buttons at 156.
    int top = 40;
    for (const Row& r : rows) {
        *r.button = MakeControl<TBitBtn>(f, f, r.buttonName, 10, top, 110, 25);
        (*r.button)->SetCaption(r.caption);
        (*r.button)->SetHint(r.editName);
        (*r.button)->Tag = 0;
        *r.edit = MakeControl<TEdit>(f, f, r.editName, 128, top, 92, 25);
        (*r.edit)->SetCaption("");
        top += 28;
    }

    // Stop, Error reset and Close sit on one line at top 156 with Tags 1, 2 and 3. These differ
    // from the 0 given to the four row buttons.
    f->BitBtn5 = MakeControl<TBitBtn>(f, f, "BitBtn5", 10, 156, 62, 27);
    f->BitBtn5->SetCaption("Stop");
    f->BitBtn5->Tag = 1;
    f->BitBtn6 = MakeControl<TBitBtn>(f, f, "BitBtn6", 76, 156, 86, 27);
    f->BitBtn6->SetCaption("Error reset");
    f->BitBtn6->Tag = 2;
    f->BitBtn7 = MakeControl<TBitBtn>(f, f, "BitBtn7", 166, 156, 54, 27);
    f->BitBtn7->SetCaption("Close");
    f->BitBtn7->Tag = 3;
    for (TBitBtn* b :
         {f->BitBtn1, f->BitBtn2, f->BitBtn3, f->BitBtn4, f->BitBtn5, f->BitBtn6, f->BitBtn7})
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // The save-settings event calls the same FormSettings routine with the argument 1.
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    // Loaded runs only after every control and handler on the form is in place.
    f->Loaded();
}
