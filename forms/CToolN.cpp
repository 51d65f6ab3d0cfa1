// Form description of "Current tool".
#include "core/services/WindowKit.h"
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCToolN.h"

// Builds the spindle choice, a torque monitor, an override switch with an edit, two hidden Auto
// zero buttons and three bottom buttons. A 500 ms timer follows, then the form events, with Loaded
// last.
void BuildCToolN(TCToolN* f) {
    using kit::MakeLabel;
    f->SetName("CToolN");
    f->SetCaption("Current tool");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(288);
    f->SetClientHeight(242);

    // No OnChange handler is assigned to SNo here.
    kit::MakeSpindleChoice(f, f->Label1, f->SNo);

    auto* m = f->GroupBox3 = MakeControl<TGroupBox>(f, f, "GroupBox3", 8, 42, 272, 90);
    m->SetCaption("Monitor");
    kit::MakeSwitch(f, m, f->SpeedButton3, "SpeedButton3", 0, f->SpeedButton4, "SpeedButton4", 1, 2,
                    10, 22);
    f->Label2 = MakeLabel(f, m, "Label2", "Torque", 10, 56, 76);
    f->Trq = kit::MakeValuePanel(f, m, "Trq", 90, 56, 110);
    f->Label3 = MakeLabel(f, m, "Label3", "Nm", 206, 56, 50);

    auto* o = f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 138, 272, 58);
    o->SetCaption("Override");
    kit::MakeSwitch(f, o, f->SpeedButton1, "SpeedButton1", 6, f->SpeedButton2, "SpeedButton2", 7, 1,
                    10, 22);
    // Ove is a plain edit, not built read-only, so it takes typed input.
    f->Ove = MakeControl<TEdit>(f, o, "Ove", 136, 22, 90, 24);
    f->Ove->SetAlignment(taRightJustify);
    f->Label4 = MakeLabel(f, o, "Label4", "%", 232, 22, 30);

    // Auto zero has no use for this tool: the buttons stay hidden.
    kit::MakeSwitch(f, f, f->SpeedButton5, "SpeedButton5", 2, f->SpeedButton6, "SpeedButton6", 3, 3,
                    160, 10);
    // The buttons are still built, so SpeedButton5 and SpeedButton6 are never null, only hidden.
    f->SpeedButton5->SetVisible(false);
    f->SpeedButton6->SetVisible(false);

    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 206, 86,
                            [f](TObject* s) { f->BitBtnClick(s); });

    // The timer fires every 500 ms.
    f->Timer = kit::MakeTimer(f, "Timer", 500, [f](TObject* s) { f->TimerTimer(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
