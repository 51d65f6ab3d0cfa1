// Form description of "Stroke range".
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCSRng.h"

namespace {

// Every label made here is 16 high and parented directly to the form.
TLabel* MakeLabel(TCSRng* f, const char* name, int left, int top, int width, const char* caption) {
    auto* label = MakeControl<TLabel>(f, f, name, left, top, width, 16);
    label->SetCaption(caption);
    return label;
}

// Both stroke edits share left 130, width 100, read-only right-justified text, Tag 0 and the same
// click and key-press handlers.
TEdit* MakeStroke(TCSRng* f, const char* name, int top) {
    auto* edit = MakeControl<TEdit>(f, f, name, 130, top, 100, 24);
    edit->SetReadOnly(true);
    edit->SetAlignment(taRightJustify);
    edit->Tag = 0;
    edit->OnClick = [f](TObject* s) { f->EditClick(s); };
    edit->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return edit;
}

} // namespace

// Builds the stroke range window: an SP selector, upper and lower stroke edits each with a mm
// label, and Transmit, Receive and Close buttons.
void BuildCSRng(TCSRng* f) {
    f->SetName("CSRng");
    f->SetCaption("Stroke range");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(324);
    f->SetClientHeight(150);

    f->Label1 = MakeLabel(f, "Label1", 12, 14, 110, "SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 130, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    // The labels sit 4 pixels below their edits (50 against 46, 82 against 78). The mm labels
    // start at 238, 8 pixels past the edits' right edge at 230.
    f->Label2 = MakeLabel(f, "Label2", 12, 50, 110, "Upper stroke:");
    f->Upp = MakeStroke(f, "Upp", 46);
    f->Label14 = MakeLabel(f, "Label14", 238, 50, 40, "mm");
    f->Label3 = MakeLabel(f, "Label3", 12, 82, 110, "Lower stroke:");
    f->Low = MakeStroke(f, "Low", 78);
    f->Label4 = MakeLabel(f, "Label4", 238, 82, 40, "mm");

    // Slots and captions pair by position: BitBtn1 Transmit, BitBtn2 Receive, BitBtn3 Close. All
    // three share BitBtnClick.
    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 116, 98,
                            [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Settings are saved through SaveSettings when the form's save-settings event fires.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
