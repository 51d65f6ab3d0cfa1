// Form description of "JOG speed".
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCJogs.h"

namespace {

// The vertical pitch of the rows. The label of row n sits at 14 + 32n and its field at 10 + 32n,
// so row 2 has its label at 46 and its field at 74.
constexpr int kJogsRowHeight = 32;
// The left edge of the right-hand column, shared by the combo box, the tool type panel and every
// field.
constexpr int kJogsFieldLeft = 190;

TLabel* MakeRowLabel(TCJogs* f, const char* name, int row, const char* caption) {
    // The label sits 4 pixels below its field's top, so its text lines up with the text inside the
    // 24-pixel field.
    auto* label = MakeControl<TLabel>(f, f, name, 12, 14 + row * kJogsRowHeight, 170, 16);
    label->SetCaption(caption);
    return label;
}

TEdit* MakeField(TCJogs* f, const char* name, int row, int tag) {
    auto* edit = MakeControl<TEdit>(f, f, name, kJogsFieldLeft, 10 + row * kJogsRowHeight, 100, 24);
    // The field is read-only, so values arrive only through the EditClick and EditKeyPress
    // handlers wired below.
    edit->SetReadOnly(true);
    edit->SetAlignment(taRightJustify);
    // The Tag reaches the shared handlers: the four speed fields pass 0, and the thrust percentage
    // passes 1.
    edit->Tag = tag;
    edit->OnClick = [f](TObject* s) { f->EditClick(s); };
    edit->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return edit;
}

} // namespace

void BuildCJogs(TCJogs* f) {
    f->SetName("CJogs");
    f->SetCaption("JOG speed");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(336);
    // The height covers the top margin, seven rows and the button strip: 14 + 7 * 32 + 40 = 278.
    f->SetClientHeight(14 + 7 * kJogsRowHeight + 40);

    f->Label1 = MakeRowLabel(f, "Label1", 0, "SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", kJogsFieldLeft, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    f->Label7 = MakeRowLabel(f, "Label7", 1, "Tool type:");
    // Tool type is a lowered panel that only shows text; it is not an input.
    f->Tty = MakeControl<TPanel>(f, f, "Tty", kJogsFieldLeft, 10 + kJogsRowHeight, 138, 24);
    f->Tty->SetBevelOuter(bvLowered);
    f->Tty->SetAlignment(taLeftJustify);
    f->Tty->SetCaption("");
    f->Label2 = MakeRowLabel(f, "Label2", 2, "JOG speed 0 (mm/s):");
    f->Jogs0 = MakeField(f, "Jogs0", 2, 0);
    f->Label3 = MakeRowLabel(f, "Label3", 3, "JOG speed 1 (mm/s):");
    f->Jogs1 = MakeField(f, "Jogs1", 3, 0);
    f->Label4 = MakeRowLabel(f, "Label4", 4, "JOG speed 2 (mm/s):");
    f->Jogs2 = MakeField(f, "Jogs2", 4, 0);
    f->Label5 = MakeRowLabel(f, "Label5", 5, "JOG speed 3 (mm/s):");
    f->Jogs3 = MakeField(f, "Jogs3", 5, 0);
    f->Label6 = MakeRowLabel(f, "Label6", 6, "JOG Thrust control (%):");
    f->JogT = MakeField(f, "JogT", 6, 1);

    // The three buttons sit just below the seventh row, at y = 14 + 224 + 4 = 242, and all go to
    // BitBtnClick.
    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 14 + 7 * kJogsRowHeight + 4, 102,
                            [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // This form saves through SaveSettings rather than FormSettings(1).
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
