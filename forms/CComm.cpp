// Form description of the communication settings window.
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCComm.h"

#include <string>

namespace {

TComboBox* MakeList(TCComm* f, TWinControl* parent, const char* name, int left, int top) {
    // Each list is 110 x 24 and starts as a drop-down list that allows no typing; the caller can
    // still change the style afterwards.
    auto* box = MakeControl<TComboBox>(f, parent, name, left, top, 110, 24);
    box->SetStyle(csDropDownList);
    return box;
}

} // namespace

void BuildCComm(TCComm* f) {
    f->SetName("CComm");
    f->SetCaption("Communication");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(300);
    f->SetClientHeight(244);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 16, 16, 140, 16);
    f->Label1->SetCaption("Communication mode:");
    f->Mea = MakeList(f, f, "Mea", 158, 12);
    // The item order sets the indexes: Serial is 0 and LAN is 1.
    f->Mea->Items()->Add("Serial");
    f->Mea->Items()->Add("LAN");

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 46, 284, 90);
    f->GroupBox2->SetCaption("Serial setting");
    f->Label2 = MakeControl<TLabel>(f, f->GroupBox2, "Label2", 12, 28, 120, 16);
    f->Label2->SetCaption("Port number:");
    f->Por = MakeList(f, f->GroupBox2, "Por", 150, 24);
    // The port list is switched to csDropDown, so a value other than the listed 1 to 4 can be
    // typed in.
    f->Por->SetStyle(csDropDown);
    // This adds the strings "1" to "4" in order, so item index k holds port k + 1.
    for (int port = 1; port <= 4; ++port)
        f->Por->Items()->Add(std::to_string(port));
    f->Label3 = MakeControl<TLabel>(f, f->GroupBox2, "Label3", 12, 58, 120, 16);
    f->Label3->SetCaption("Baud rate:");
    f->Bau = MakeList(f, f->GroupBox2, "Bau", 150, 54);
    // The baud rates get indexes 0 to 2 in the order listed.
    for (const char* rate : {"9600", "19200", "38400"})
        f->Bau->Items()->Add(rate);

    f->GroupBox3 = MakeControl<TGroupBox>(f, f, "GroupBox3", 8, 144, 284, 60);
    f->GroupBox3->SetCaption("LAN setting");
    f->Label4 = MakeControl<TLabel>(f, f->GroupBox3, "Label4", 12, 28, 120, 16);
    f->Label4->SetCaption("Group:");
    f->Grp = MakeList(f, f->GroupBox3, "Grp", 150, 24);
    // A drop-down count of 16 matches the 16 groups added below, so the open list shows all of
    // them without scrolling.
    f->Grp->SetDropDownCount(16);
    for (int group = 1; group <= 16; ++group)
        f->Grp->Items()->Add(std::to_string(group));

    f->BitBtn3 = MakeControl<TBitBtn>(f, f, "BitBtn3", 60, 212, 84, 27);
    f->BitBtn3->SetCaption("OK");
    // OK has tag 0 and Cancel has tag 1 for the shared BitBtnClick. Default makes Enter press OK,
    // and Cancel (below) makes Esc press the Cancel button.
    f->BitBtn3->Tag = 0;
    f->BitBtn3->SetDefault(true);
    f->BitBtn4 = MakeControl<TBitBtn>(f, f, "BitBtn4", 156, 212, 84, 27);
    f->BitBtn4->SetCaption("Cancel");
    f->BitBtn4->Tag = 1;
    f->BitBtn4->SetCancel(true);
    for (TBitBtn* b : {f->BitBtn3, f->BitBtn4})
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // The settings hook calls LoadSaveSettings with argument 1.
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->Loaded();
}
