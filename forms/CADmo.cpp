// Form description of the A/D monitor.
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCADmo.h"

void BuildCADmo(TCADmo* f) {
    f->SetName("CADmo");
    f->SetCaption("A/D monitor");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(290);
    f->SetClientHeight(270);
    f->SetKeyPreview(true);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 100, 16);
    f->Label1->SetCaption("SP No.:");
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 124, 12, 80, 24);
    f->SNo->SetStyle(csDropDownList);
    f->SNo->SetDropDownCount(12);

    // Ties each readout's label, value panel and unit label to their form slots and names.
    struct Row {
        TLabel** label;
        const char* labelName;
        const char* caption;
        TPanel** panel;
        const char* panelName;
        TLabel** unit;
        const char* unitName;
        const char* unitCaption;
    };
    const Row rows[] = {
        {&f->Label2, "Label2", "Stroke:", &f->Str, "Str", &f->Label3, "Label3", "mm"},
        {&f->Label4, "Label4", "Load:", &f->Loa, "Loa", &f->Label5, "Label5", "kN"},
        {&f->Label6, "Label6", "Speed:", &f->Spd, "Spd", &f->Label7, "Label7", "mm/s"},
        {&f->Label8, "Label8", "Execute:", &f->Zik, "Zik", &f->Label9, "Label9", "%"},
        {&f->Label10, "Label10", "Resurrection:", &f->Kai, "Kai", &f->Label11, "Label11", "%"},
    };
    // Rows sit at 48, 80, 112, 144 and 176; the last one ends at 201, above the buttons at 214.
    int top = 48;
    for (const Row& r : rows) {
        *r.label = MakeControl<TLabel>(f, f, r.labelName, 12, top + 4, 108, 16);
        (*r.label)->SetCaption(r.caption);
        *r.panel = MakeControl<TPanel>(f, f, r.panelName, 124, top, 100, 25);
        (*r.panel)->SetBevelOuter(bvLowered);
        (*r.panel)->SetAlignment(taRightJustify);
        (*r.panel)->SetCaption("");
        *r.unit = MakeControl<TLabel>(f, f, r.unitName, 232, top + 4, 50, 16);
        (*r.unit)->SetCaption(r.unitCaption);
        top += 32;
    }

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 12, 214, 100, 28);
    f->BitBtn1->SetCaption("Position");
    // Tags 1 and 2 let the shared BitBtnClick tell Position from Close.
    f->BitBtn1->Tag = 1;
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn9 = MakeControl<TBitBtn>(f, f, "BitBtn9", 178, 214, 100, 28);
    f->BitBtn9->SetCaption("Close");
    f->BitBtn9->Tag = 2;
    f->BitBtn9->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 250, 290, 20);
    f->StatusBar->SetAlign(alBottom);
    // The first status panel is 70 px and centered; the second is 50 px.
    TStatusPanel* state = f->StatusBar->AddPanel();
    state->SetWidth(70);
    state->SetAlignment(taCenter);
    f->StatusBar->AddPanel()->SetWidth(50);

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    // Polls every 500 ms once enabled; it starts stopped.
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(500);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
