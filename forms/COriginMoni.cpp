// Form description of the origin sensor monitor.
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCOriginMoni.h"
#include "platform/ui/UI.h"

// Builds a fixed-size monitor with a spindle list, three value panels, a Close button and a
// periodic timer.
void BuildCOriginMoni(TCOriginMoni* f) {
    f->SetName("COriginMoni");
    f->SetCaption("Origin sensor monitor");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(268);
    f->SetClientHeight(168);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 80, 10, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    // Up to 16 spindle entries show before the list scrolls.
    f->Sp->SetDropDownCount(16);

    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 12, 46, 150, 16);
    f->Label2->SetCaption("Distance of origin sensor:");
    // Value panels sit at left 166, 64 wide. The unit labels start 6 pixels past them, at 236.
    f->Val1 = kit::MakeValuePanel(f, f, "Val1", 166, 42, 64);
    f->Label4 = MakeControl<TLabel>(f, f, "Label4", 236, 46, 28, 16);
    f->Label4->SetCaption("deg");
    f->Label3 = MakeControl<TLabel>(f, f, "Label3", 12, 76, 150, 16);
    f->Label3->SetCaption("Present position:");
    f->Val2 = kit::MakeValuePanel(f, f, "Val2", 166, 72, 64);
    f->Label5 = MakeControl<TLabel>(f, f, "Label5", 236, 76, 28, 16);
    f->Label5->SetCaption("deg");
    f->Label6 = MakeControl<TLabel>(f, f, "Label6", 12, 106, 150, 16);
    f->Label6->SetCaption("Origin sensor:");
    f->Val3 = kit::MakeValuePanel(f, f, "Val3", 166, 102, 64);

    // A 2-high top-line bevel at 132 separates the values from Close.
    f->Bevel1 = MakeControl<TBevel>(f, f, "Bevel1", 8, 132, 252, 2);
    f->Bevel1->SetShape(bsTopLine);
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 176, 138, 84, 26);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    // The timer is enabled at creation, so TimerTimer runs every 600 ms from the moment the form
    // is built, not only after FormShow.
    f->Timer->SetInterval(600);
    f->Timer->SetEnabled(true);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings calls FormSettings(1).
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
