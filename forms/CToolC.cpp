// Form description of "Proofreading of Tool MCU".
#include "core/services/WindowKit.h"
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCToolC.h"

#include <string>

namespace {

constexpr int kRow = 30; // row pitch of the record group

using kit::MakeButton;
using kit::MakeKeypadEdit;
using kit::MakeLabel;
using kit::MakeSwitch;
using kit::MakeValuePanel;

// Fills the group at (8, 42), which is 330 × 424, one row every 30 pixels from top(0) = 22. The
// last row, top(12) = 382, holds the check box and Regist. The check box ends at 406, inside the
// 424 height.
void BuildRecordGroup(TCToolC* f) {
    auto* g = f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 42, 330, 424);
    g->SetCaption("Default setting value");
    auto top = [](int row) { return 22 + row * kRow; };
    f->Label2 = MakeLabel(f, g, "Label2", "Tool ID", 10, top(0));
    f->Tid = MakeControl<TEdit>(f, g, "Tid", 144, top(0), 90, 24);
    // The tool ID takes at most 6 characters.
    f->Tid->SetMaxLength(6);
    f->Label3 = MakeLabel(f, g, "Label3", "Tool type", 10, top(1));
    f->Tty = MakeValuePanel(f, g, "Tty", 144, top(1), 136);
    f->Tty->SetAlignment(taLeftJustify);
    // The number after the caption is 6 here. Regist uses 0 and the bottom row 1 to 5, so each of
    // 0 to 6 is used once among these buttons.
    f->BitBtn10 = MakeButton(f, g, "BitBtn10", "...", 6, 284, top(1) - 1, 36);
    f->Label4 = MakeLabel(f, g, "Label4", "Full scale", 10, top(2));
    // The keypad numbers in this group run 2 to 7.
    f->Fsc = MakeKeypadEdit(f, g, "Fsc", 2, 144, top(2));
    // The unit labels stand at 240, just past a field starting at 144.
    f->Label5 = MakeLabel(f, g, "Label5", "Nm", 240, top(2), 40);
    f->Label6 = MakeLabel(f, g, "Label6", "Full scale output", 10, top(3));
    f->Adf = MakeKeypadEdit(f, g, "Adf", 3, 144, top(3));
    f->Label7 = MakeLabel(f, g, "Label7", "V", 240, top(3), 40);
    f->Label8 = MakeLabel(f, g, "Label8", "CAL voltage", 10, top(4));
    f->Cal = MakeKeypadEdit(f, g, "Cal", 4, 144, top(4));
    f->Label9 = MakeLabel(f, g, "Label9", "V", 240, top(4), 40);
    f->Label10 = MakeLabel(f, g, "Label10", "Proofread date", 10, top(5));
    f->Dat = MakeControl<TDateTimePicker>(f, g, "Dat", 144, top(5), 136, 24);
    f->Label11 = MakeLabel(f, g, "Label11", "Torque coefficient", 10, top(6));
    f->Tco = MakeKeypadEdit(f, g, "Tco", 5, 144, top(6));
    f->Label12 = MakeLabel(f, g, "Label12", "%", 240, top(6), 40);
    f->Label13 = MakeLabel(f, g, "Label13", "Total operation", 10, top(7));
    f->Ton = MakeKeypadEdit(f, g, "Ton", 6, 144, top(7));
    f->Label14 = MakeLabel(f, g, "Label14", "Total moved", 10, top(8));
    f->Tmd = MakeKeypadEdit(f, g, "Tmd", 7, 144, top(8));
    f->Label15 = MakeLabel(f, g, "Label15", "m", 240, top(8), 40);
    const char* coefficients[3][2] = {
        {"Label16", "Coefficient a"}, {"Label17", "Coefficient b"}, {"Label18", "Coefficient c"}};
    TLabel** labels[3] = {&f->Label16, &f->Label17, &f->Label18};
    TEdit** edits[3] = {&f->Lca, &f->Lcb, &f->Lcc};
    const char* editNames[3] = {"Lca", "Lcb", "Lcc"};
    // The three coefficient rows take rows 9 to 11, at tops 292, 322 and 352.
    for (int i = 0; i < 3; ++i) {
        *labels[i] = MakeLabel(f, g, coefficients[i][0], coefficients[i][1], 10, top(9 + i));
        *edits[i] = MakeControl<TEdit>(f, g, editNames[i], 144, top(9 + i), 136, 24);
        (*edits[i])->SetMaxLength(15); // the record's field
    }
    f->CheckBox1 = MakeControl<TCheckBox>(f, g, "CheckBox1", 10, top(12) + 4, 170, 20);
    f->CheckBox1->SetCaption("Permission writing");
    // Regist shares row 12 with the check box and starts at 200, right of the check box's
    // 170-pixel width.
    f->BitBtn1 = MakeButton(f, g, "BitBtn1", "Regist", 0, 200, top(12), 112);
}

// Fills the right column at x = 346, which is 8 past the record group's right edge at 338. The
// four groups are stacked 6 pixels apart: 42 to 192, 198 to 282, 288 to 372 and 378 to 434.
void BuildSettingGroups(TCToolC* f) {
    constexpr int x = 346, w = 250;
    auto* m = f->GroupBox4 = MakeControl<TGroupBox>(f, f, "GroupBox4", x, 42, w, 150);
    m->SetCaption("Monitor");
    // Each MakeSwitch call pairs two speed buttons with their own numbers, 1 to 8 over the form,
    // and a third number, 1 to 4, different for each pair.
    MakeSwitch(f, m, f->SpeedButton3, "SpeedButton3", 3, f->SpeedButton4, "SpeedButton4", 4, 2, 10,
               22);
    f->Label19 = MakeLabel(f, m, "Label19", "A/D", 10, 56, 80);
    f->Mo1 = MakeValuePanel(f, m, "Mo1", 100, 56);
    f->Label20 = MakeLabel(f, m, "Label20", "Voltage", 10, 86, 80);
    f->Mo2 = MakeValuePanel(f, m, "Mo2", 100, 86);
    f->Label21 = MakeLabel(f, m, "Label21", "V", 196, 86, 40);
    f->Label22 = MakeLabel(f, m, "Label22", "Torque", 10, 116, 80);
    f->Mo3 = MakeValuePanel(f, m, "Mo3", 100, 116);
    f->Label23 = MakeLabel(f, m, "Label23", "Nm", 196, 116, 40);

    auto* z = f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", x, 198, w, 84);
    z->SetCaption("ZERO setting");
    f->Label24 = MakeLabel(f, z, "Label24", "ZERO allowance", 10, 20, 110);
    // Zea, Caa and Ove use keypad numbers 11 to 13, apart from the 2 to 7 of the record group.
    f->Zea = MakeKeypadEdit(f, z, "Zea", 11, 126, 20, 70);
    f->Label25 = MakeLabel(f, z, "Label25", "%", 202, 20, 30);
    f->Label26 = MakeLabel(f, z, "Label26", "Auto zero", 10, 50, 110);
    MakeSwitch(f, z, f->SpeedButton5, "SpeedButton5", 5, f->SpeedButton6, "SpeedButton6", 6, 3, 126,
               50);

    auto* c = f->GroupBox6 = MakeControl<TGroupBox>(f, f, "GroupBox6", x, 288, w, 84);
    c->SetCaption("CAL setting");
    f->Label27 = MakeLabel(f, c, "Label27", "CAL allowance", 10, 20, 110);
    f->Caa = MakeKeypadEdit(f, c, "Caa", 12, 126, 20, 70);
    f->Label28 = MakeLabel(f, c, "Label28", "%", 202, 20, 30);
    f->Label29 = MakeLabel(f, c, "Label29", "CAL", 10, 50, 110);
    MakeSwitch(f, c, f->SpeedButton7, "SpeedButton7", 7, f->SpeedButton8, "SpeedButton8", 8, 4, 126,
               50);

    auto* o = f->GroupBox5 = MakeControl<TGroupBox>(f, f, "GroupBox5", x, 378, w, 56);
    o->SetCaption("Override");
    MakeSwitch(f, o, f->SpeedButton1, "SpeedButton1", 1, f->SpeedButton2, "SpeedButton2", 2, 1, 10,
               22);
    f->Ove = MakeKeypadEdit(f, o, "Ove", 13, 140, 22, 70);
    f->Label30 = MakeLabel(f, o, "Label30", "%", 216, 22, 28);
}

void BuildDebugGroup(TCToolC* f) {
    // The group's top of 510 is below the 506-pixel client height set in BuildCToolC, and it
    // starts hidden.
    auto* g = f->ErrGroup = MakeControl<TGroupBox>(f, f, "ErrGroup", 8, 510, 588, 82);
    g->SetCaption("");
    g->SetVisible(false);
    const char* captions[3] = {"Watch", "Clear", ""};
    TSpeedButton** slots[3] = {&f->ErrSb1, &f->ErrSb2, &f->ErrSb3};
    // Buttons are 84 apart, at x = 10, 94 and 178. The third one has an empty caption.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "ErrSb" + std::to_string(i + 1);
        auto* b = MakeControl<TSpeedButton>(f, g, name.c_str(), 10 + i * 84, 18, 80, 25);
        b->SetCaption(captions[i]);
        // Tags 1001 to 1003 go to ErrSb1 to ErrSb3, which share SpeedButtonClick with the other
        // speed buttons.
        b->Tag = 1001 + i;
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        *slots[i] = b;
    }
    f->ErrSb1->SetGroupIndex(5);
    // With AllowAllUp, ErrSb1 is a toggle that a second click releases.
    f->ErrSb1->SetAllowAllUp(true);
    f->StatusBar = MakeControl<TStatusBar>(f, g, "StatusBar", 2, 52, 584, 24);
    f->StatusBar->SetAlign(alBottom);
    for (int i = 0; i < 7; ++i)
        f->StatusBar->AddPanel()->SetWidth(i < 6 ? 92 : 40);
}

} // namespace

// Builds the dialog in this order: spindle choice, record group, setting column, bottom button
// row, hidden debug group, timers and dialogs, then the form events. Loaded comes last.
void BuildCToolC(TCToolC* f) {
    f->SetName("CToolC");
    f->SetCaption("Proofreading of Tool MCU");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(604);
    f->SetClientHeight(506);

    kit::MakeSpindleChoice(f, f->Label1, f->SNo);
    // Spindle changes go to SNoChange, not to a ComboBoxChange.
    f->SNo->OnChange = [f](TObject* s) { f->SNoChange(s); };

    BuildRecordGroup(f);
    BuildSettingGroups(f);

    const char* buttons[5] = {"Open", "Save", "Transmit", "Receive", "Close"};
    TBitBtn** slots[5] = {&f->BitBtn2, &f->BitBtn3, &f->BitBtn4, &f->BitBtn5, &f->BitBtn6};
    // The buttons are 118 apart. Close, at i = 4, starts at 480. Their names run BitBtn2 to
    // BitBtn6, and their numbers 1 to 5 follow Regist's 0.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 2);
        *slots[i] = MakeButton(f, f, name.c_str(), buttons[i], i + 1, 8 + i * 118, 474);
    }

    BuildDebugGroup(f);

    // Timer fires every 1000 ms and ErrTimer every 500 ms.
    f->Timer = kit::MakeTimer(f, "Timer", 1000, [f](TObject* s) { f->TimerTimer(s); });
    f->ErrTimer = kit::MakeTimer(f, "ErrTimer", 500, [f](TObject* s) { f->ErrTimerTimer(s); });
    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->Title = "Open";
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->Title = "Save";

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Loaded comes after every handler is assigned.
    f->Loaded();
}
