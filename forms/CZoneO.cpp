// Form description of the zone editor's Operation dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZoneO.h"

namespace {

// Every mode button gets its own group index with AllowAllUp, so each one toggles down and up
// alone. None of them sets a Tag, so the sender is the only thing that differs between them when
// SpeedButtonClick runs.
TSpeedButton* MakeModeButton(TCZoneO* f, TWinControl* parent, const char* name, const char* caption,
                             int left, int top, int group) {
    auto* b = MakeControl<TSpeedButton>(f, parent, name, left, top, 64, 22);
    b->SetCaption(caption);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    return b;
}

// Fields are read-only, so typing does not change them directly; clicks and key presses go to
// EditClick and EditKeyPress. Tag 0 marks load fields and 1 marks stroke fields, matching their kN
// and mm unit labels.
TEdit* MakeField(TCZoneO* f, TWinControl* parent, const char* name, int left, int top, int tag) {
    auto* e = MakeControl<TEdit>(f, parent, name, left, top, 72, 22);
    e->SetReadOnly(true);
    e->Tag = tag;
    e->OnClick = [f](TObject* s) { f->EditClick(s); };
    e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return e;
}

// Moved down 3 pixels from the row's top so the text lines up with the 22-pixel edit beside it.
TLabel* MakeUnit(TCZoneO* f, TWinControl* parent, const char* name, const char* caption, int left,
                 int top) {
    auto* l = MakeControl<TLabel>(f, parent, name, left, top + 3, 24, 16);
    l->SetCaption(caption);
    return l;
}

TGroupBox* MakeGroup(TCZoneO* f, const char* name, const char* caption, int top, int height) {
    auto* g = MakeControl<TGroupBox>(f, f, name, 8, top, 196, height);
    g->SetCaption(caption);
    return g;
}

} // namespace

void BuildCZoneO(TCZoneO* f) {
    f->SetName("CZoneO");
    f->SetCaption("Operation");
    // A tool window that stays above other forms.
    f->SetBorderStyle(bsToolWindow);
    f->SetFormStyle(fsStayOnTop);
    f->SetBounds(0, 0, 212, 372);

    // Group indices 1 to 7 follow the button numbers.
    f->SpeedButton1 = MakeModeButton(f, f, "SpeedButton1", "Scale", 8, 10, 1);
    f->Sca = MakeControl<TComboBox>(f, f, "Sca", 80, 10, 124, 22);
    f->Sca->SetStyle(csDropDownList);
    for (const char* item : {"Auto", "Data", "Manual"})
        f->Sca->Items()->Add(item);
    f->Sca->OnChange = [f](TObject* s) { f->ScaChange(s); };

    // The groups follow each other down the form at 40 to 124, 130 to 184 and 190 to 274, then
    // comes the dot count row at 282.
    f->GroupBox1 = MakeGroup(f, "GroupBox1", "Load margin", 40, 84);
    f->SpeedButton2 = MakeModeButton(f, f->GroupBox1, "SpeedButton2", "Upper", 8, 22, 2);
    f->UppMgn = MakeField(f, f->GroupBox1, "UppMgn", 80, 22, 0);
    // Unit holds the labels in field order: upper and lower load, then start and end stroke.
    f->Unit[0] = MakeUnit(f, f->GroupBox1, "Label2", "kN", 158, 22);
    f->SpeedButton3 = MakeModeButton(f, f->GroupBox1, "SpeedButton3", "Lower", 8, 52, 3);
    f->LowMgn = MakeField(f, f->GroupBox1, "LowMgn", 80, 52, 0);
    f->Unit[1] = MakeUnit(f, f->GroupBox1, "Label3", "kN", 158, 52);

    f->GroupBox2 = MakeGroup(f, "GroupBox2", "Dot edit", 130, 54);
    f->SpeedButton4 = MakeModeButton(f, f->GroupBox2, "SpeedButton4", "Upper", 8, 22, 4);
    f->SpeedButton5 = MakeModeButton(f, f->GroupBox2, "SpeedButton5", "Lower", 80, 22, 5);

    f->GroupBox3 = MakeGroup(f, "GroupBox3", "Stroke range", 190, 84);
    f->SpeedButton6 = MakeModeButton(f, f->GroupBox3, "SpeedButton6", "Start", 8, 22, 6);
    f->StaStrk = MakeField(f, f->GroupBox3, "StaStrk", 80, 22, 1);
    f->Unit[2] = MakeUnit(f, f->GroupBox3, "Label4", "mm", 158, 22);
    f->SpeedButton7 = MakeModeButton(f, f->GroupBox3, "SpeedButton7", "End", 8, 52, 7);
    f->EndStrk = MakeField(f, f->GroupBox3, "EndStrk", 80, 52, 1);
    f->Unit[3] = MakeUnit(f, f->GroupBox3, "Label5", "mm", 158, 52);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 8, 286, 110, 16);
    f->Label1->SetCaption("Number of dots:");
    f->Poi = MakeControl<TComboBox>(f, f, "Poi", 124, 282, 80, 22);
    f->Poi->SetStyle(csDropDownList);
    // Twelve items, 2 to 13, so item index k stands for k + 2 dots.
    for (int n = 2; n <= 13; ++n)
        f->Poi->Items()->Add(std::to_string(n));

    // The update button spans the full 196-pixel width of the groups above.
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 8, 316, 196, 30);
    f->BitBtn1->SetCaption("Zone update");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };

    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnDestroy = [f](TObject* s) { f->FormDestroy(s); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
