// Form description of the communication test.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCTcom.h"
#include "platform/ui/UI.h"

// Builds the spindle box, the Start/Stop pair, the two counters with a Reset button, the direction
// choice, Setting and Close, and a stopped timer. Loaded is called last.
void BuildCTcom(TCTcom* f) {
    f->SetName("CTcom");
    f->SetCaption("Communication test");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(349);
    f->SetClientHeight(285);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 80, 10, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(16);

    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 171, 8, 84, 28);
    f->SpeedButton1->SetCaption("Start");
    f->SpeedButton2 = MakeControl<TSpeedButton>(f, f, "SpeedButton2", 257, 8, 84, 28);
    f->SpeedButton2->SetCaption("Stop");
    // The two buttons share a nonzero GroupIndex, so pressing one releases the other. Both report
    // through the same SpeedButtonClick.
    for (TSpeedButton* b : {f->SpeedButton1, f->SpeedButton2}) {
        b->SetGroupIndex(1);
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    }
    // Stop starts pressed, so the form opens in the stopped state.
    f->SpeedButton2->SetDown(true);

    auto* g = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 44, 333, 94);
    f->GroupBox1 = g;
    f->Label2 = MakeControl<TLabel>(f, g, "Label2", 12, 26, 150, 16);
    f->Label2->SetCaption("Loop number of times:");
    f->LCnt = kit::MakeValuePanel(f, g, "LCnt", 166, 22);
    f->Label3 = MakeControl<TLabel>(f, g, "Label3", 12, 60, 150, 16);
    f->Label3->SetCaption("Error number of times:");
    f->ECnt = kit::MakeValuePanel(f, g, "ECnt", 166, 56);
    f->BitBtn1 = MakeControl<TBitBtn>(f, g, "BitBtn1", 264, 36, 60, 28);
    f->BitBtn1->SetCaption("Reset");

    f->Rg1 = MakeControl<TRadioGroup>(f, f, "Rg1", 8, 144, 333, 102);
    f->Rg1->SetCaption("Communication direction");
    // The item order fixes the ItemIndex of each direction, from 0 for CH1 to CH2 through 3 for
    // RS-485 Master.
    for (const char* item : {"RS-232C CH1 --> RS-232C CH2", "RS-232C CH2 --> RS-232C CH1",
                             "RS-485 Slave", "RS-485 Master"})
        f->Rg1->Items()->Add(item);
    // Index 0 selects the first RS-232C direction.
    f->Rg1->SetItemIndex(0);

    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 8, 252, 100, 28);
    f->BitBtn2->SetCaption("Setting");
    f->BitBtn3 = MakeControl<TBitBtn>(f, f, "BitBtn3", 241, 252, 100, 28);
    f->BitBtn3->SetCaption("Close");
    for (TBitBtn* b : {f->BitBtn1, f->BitBtn2, f->BitBtn3}) {
        // Tag is 0 on all three buttons, so it does not tell Reset, Setting and Close apart in the
        // shared BitBtnClick.
        b->Tag = 0;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    }

    // The timer is owned by the form and starts disabled. Once enabled it fires TimerTimer every
    // 500 ms.
    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(500);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Loaded comes after every handler is assigned.
    f->Loaded();
}
