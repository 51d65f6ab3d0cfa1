// Form description of the serial monitor.
#include "maintenance/ZTQMasterCSemo.h"
#include "platform/ui/UI.h"

#include <string>

// Builds the resizable serial monitor: a top panel of selectors, a bottom button panel, a status
// bar, a read-only rich edit filling the rest, and a 200 ms timer.
void BuildCSemo(TCSemo* f) {
    f->SetName("CSemo");
    f->SetCaption("Serial monitor");
    f->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    f->SetClientWidth(670);
    f->SetClientHeight(380);
    // The list keeps at least 650 x 55 pixels.
    f->SetConstraints({680, 240, 0, 0});

    // The top-aligned panel, the bottom-aligned panel and the status bar take the edges. The rich
    // edit, aligned to the client, then fills whatever space is left.
    auto* top = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 670, 60);
    top->SetAlign(alTop);
    top->SetCaption("");
    f->Panel1 = top;
    f->Label1 = MakeControl<TLabel>(f, top, "Label1", 8, 6, 56, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, top, "Sp", 8, 26, 58, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    // Group index 1 with AllowAllUp makes Monitor a toggle that stays down until it is clicked
    // again.
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, top, "SpeedButton1", 72, 24, 76, 27);
    f->SpeedButton1->SetCaption("Monitor");
    f->SpeedButton1->SetGroupIndex(1);
    f->SpeedButton1->SetAllowAllUp(true);
    f->SpeedButton1->OnClick = [f](TObject* s) { f->SpeedButton1Click(s); };

    f->Ch = MakeControl<TRadioGroup>(f, top, "Ch", 152, 4, 244, 50);
    f->Ch->SetCaption("Object channel");
    f->Ch->SetColumns(3);
    for (const char* c : {"RS232 1", "RS485", "RS232 2"})
        f->Ch->Items()->Add(c);
    // Display form changes go to DfClick; no click handler is set on Ch here.
    f->Df = MakeControl<TRadioGroup>(f, top, "Df", 402, 4, 150, 50);
    f->Df->SetCaption("Display form");
    f->Df->SetColumns(2);
    for (const char* d : {"ASCII", "HEX"})
        f->Df->Items()->Add(d);
    f->Df->OnClick = [f](TObject* s) { f->DfClick(s); };
    // The box at 558 with width 106 ends at 664, inside the 670-pixel panel.
    f->GroupBox1 = MakeControl<TGroupBox>(f, top, "GroupBox1", 558, 4, 106, 50);
    f->GroupBox1->SetCaption("Reference buffer");
    f->RbI = MakeControl<TCheckBox>(f, f->GroupBox1, "RbI", 8, 22, 40, 20);
    f->RbI->SetCaption("IN");
    f->RbO = MakeControl<TCheckBox>(f, f->GroupBox1, "RbO", 50, 22, 50, 20);
    f->RbO->SetCaption("OUT");

    // Both the status bar and Panel2 align to the bottom. Their initial tops (360 and 318) place
    // the status bar lowest, with Panel2 above it.
    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 360, 670, 20);
    f->StatusBar1->SetAlign(alBottom);
    // The status bar has one 200-pixel panel, whose text is not set here.
    f->StatusBar1->AddPanel()->SetWidth(200);

    auto* bottom = MakeControl<TPanel>(f, f, "Panel2", 0, 318, 670, 42);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("");
    f->Panel2 = bottom;
    // Button i gets Tag i (0 Clear, 1 Setting, 2 Close) and left 8 + 96 * i inside Panel2.
    TBitBtn** buttons[] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3};
    const char* captions[] = {"Clear", "Setting", "Close"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b = MakeControl<TBitBtn>(f, bottom, name.c_str(), 8 + i * 96, 8, 88, 27);
        b->SetCaption(captions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *buttons[i] = b;
    }

    // The initial bounds, from 60 down to 318, match the gap between the two panels that the
    // client alignment fills.
    f->RichEdit = MakeControl<TRichEdit>(f, f, "RichEdit", 0, 60, 670, 258);
    f->RichEdit->SetAlign(alClient);
    f->RichEdit->SetReadOnly(true);
    f->RichEdit->SetScrollBars(ssBoth);
    // With wrapping off and both scroll bars, long lines scroll sideways instead of breaking.
    f->RichEdit->SetWordWrap(false);

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    // The timer is created disabled with a 200 ms interval, so TimerTimer does not run until it is
    // enabled.
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(200);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
