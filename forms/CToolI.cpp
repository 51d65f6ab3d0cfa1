// Form description of "HDX tool proofread".
#include "core/services/WindowKit.h"
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCToolI.h"

#include <string>

namespace {

using kit::MakeButton;
using kit::MakeKeypadEdit;
using kit::MakeLabel;
using kit::MakeSwitch;
using kit::MakeValuePanel;

constexpr int kToolIRow = 30; // row pitch

// The group holds the three calibration fields and the write check box, whose top is top(3) + 4 =
// 116. The allowance fields and the Auto zero and CAL switches sit directly on the form below it.
void BuildCalibration(TCToolI* f) {
    auto* g = f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 42, 300, 150);
    g->SetCaption("Default proofread value");
    auto top = [](int row) { return 22 + row * kToolIRow; };
    f->Label2 = MakeLabel(f, g, "Label2", "Full scale", 10, top(0));
    // The keypad numbers on this form run 0 to 5, from Fsc to Ove, each used once.
    f->Fsc = MakeKeypadEdit(f, g, "Fsc", 0, 144, top(0));
    f->Label3 = MakeLabel(f, g, "Label3", "Nm", 240, top(0), 50);
    f->Label4 = MakeLabel(f, g, "Label4", "Full scale output", 10, top(1));
    f->Fso = MakeKeypadEdit(f, g, "Fso", 1, 144, top(1));
    f->Label5 = MakeLabel(f, g, "Label5", "V", 240, top(1), 50);
    f->Label6 = MakeLabel(f, g, "Label6", "CAL voltage", 10, top(2));
    f->Cvo = MakeKeypadEdit(f, g, "Cvo", 2, 144, top(2));
    f->Label7 = MakeLabel(f, g, "Label7", "V", 240, top(2), 50);
    f->Pw = MakeControl<TCheckBox>(f, g, "Pw", 10, top(3) + 4, 200, 20);
    f->Pw->SetCaption("Permission writing");

    const int left = 18, field = 152;
    // 202 is 10 below the group's bottom edge at 42 + 150 = 192.
    const int y = 202;
    f->Label8 = MakeLabel(f, f, "Label8", "ZERO allowance", left, y);
    f->Zer = MakeKeypadEdit(f, f, "Zer", 3, field, y, 70);
    // The % label starts at 152 + 76 = 228, 6 past the end of a 70-wide field.
    f->Label9 = MakeLabel(f, f, "Label9", "%", field + 76, y, 30);
    f->Label10 = MakeLabel(f, f, "Label10", "CAL allowance", left, y + kToolIRow);
    f->Cal = MakeKeypadEdit(f, f, "Cal", 4, field, y + kToolIRow, 70);
    f->Label11 = MakeLabel(f, f, "Label11", "%", field + 76, y + kToolIRow, 30);
    // The extra 4 and 8 pixels widen the gap before each switch row. Auto zero ends up at 266 and
    // CAL at 300.
    f->Label12 = MakeLabel(f, f, "Label12", "Auto zero", left, y + 2 * kToolIRow + 4);
    MakeSwitch(f, f, f->SpeedButton5, "SpeedButton5", 2, f->SpeedButton6, "SpeedButton6", 3, 3,
               field, y + 2 * kToolIRow + 4);
    // Auto zero comes up ON; the first idle moment presses OFF.
    f->SpeedButton5->SetDown(true);
    f->Label13 = MakeLabel(f, f, "Label13", "CAL", left, y + 3 * kToolIRow + 8);
    MakeSwitch(f, f, f->SpeedButton7, "SpeedButton7", 4, f->SpeedButton8, "SpeedButton8", 5, 4,
               field, y + 3 * kToolIRow + 8);
}

// The Monitor group sits at x = 316, 8 right of the calibration group, which ends at 308. Override
// is below it at 170, 8 under Monitor's bottom at 162.
void BuildMonitorAndOverride(TCToolI* f) {
    constexpr int x = 316, w = 240;
    auto* m = f->GroupBox3 = MakeControl<TGroupBox>(f, f, "GroupBox3", x, 42, w, 120);
    m->SetCaption("Monitor");
    // The speed button numbers on this form run 0 to 7, two per switch, and each pair has its own
    // third number, 1 to 4.
    MakeSwitch(f, m, f->SpeedButton3, "SpeedButton3", 0, f->SpeedButton4, "SpeedButton4", 1, 2, 10,
               22);
    f->Label15 = MakeLabel(f, m, "Label15", "Voltage", 10, 56, 76);
    f->Vol = MakeValuePanel(f, m, "Vol", 90, 56);
    f->Label16 = MakeLabel(f, m, "Label16", "V", 186, 56, 44);
    f->Label17 = MakeLabel(f, m, "Label17", "Torque", 10, 86, 76);
    f->Trq = MakeValuePanel(f, m, "Trq", 90, 86);
    f->Label18 = MakeLabel(f, m, "Label18", "Nm", 186, 86, 44);

    auto* o = f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", x, 170, w, 58);
    o->SetCaption("Override");
    MakeSwitch(f, o, f->SpeedButton1, "SpeedButton1", 6, f->SpeedButton2, "SpeedButton2", 7, 1, 10,
               22);
    f->Ove = MakeKeypadEdit(f, o, "Ove", 5, 136, 22, 64);
    f->Ove->SetReadOnly(false); // typed as well
    f->Label14 = MakeLabel(f, o, "Label14", "%", 204, 22, 30);
}

} // namespace

// Builds the spindle choice, the calibration and monitor parts, five bottom buttons, a 1000 ms
// timer and the file dialogs, then the form events. Loaded comes last.
void BuildCToolI(TCToolI* f) {
    f->SetName("CToolI");
    f->SetCaption("HDX tool proofread");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(564);
    f->SetClientHeight(372);

    kit::MakeSpindleChoice(f, f->Label1, f->SNo);
    // Spindle changes go to SNoChange.
    f->SNo->OnChange = [f](TObject* s) { f->SNoChange(s); };

    BuildCalibration(f);
    BuildMonitorAndOverride(f);

    const char* buttons[5] = {"Open", "Save", "Transmit", "Receive", "Close"};
    TBitBtn** slots[5] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4, &f->BitBtn5};
    // The buttons are 111 apart and 104 wide. Close, at i = 4, spans 452 to 556, inside the 564
    // width. Their numbers are 0 to 4.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        *slots[i] = MakeButton(f, f, name.c_str(), buttons[i], i, 8 + i * 111, 336, 104);
    }

    f->Timer = kit::MakeTimer(f, "Timer", 1000, [f](TObject* s) { f->TimerTimer(s); });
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
