// Form description of the backup window.
#include "maintenance/ZTQMasterCBack.h"
#include "platform/ui/UI.h"

#include <string>

void BuildCBack(TCBack* f) {
    f->SetName("CBack");
    // The caption is the only window title set here; SetName above is the form's internal name.
    f->SetCaption("Backup");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(464);
    f->SetClientHeight(228);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 124, 16);
    f->Label1->SetCaption("Receive spindle:");
    f->RSNo = MakeControl<TComboBox>(f, f, "RSNo", 140, 12, 80, 24);
    f->RSNo->SetStyle(csDropDownList);
    f->RSNo->SetDropDownCount(12);
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 12, 48, 124, 16);
    f->Label2->SetCaption("Transmit spindle:");
    f->TSNo = MakeControl<TComboBox>(f, f, "TSNo", 140, 44, 80, 24);
    f->TSNo->SetStyle(csDropDownList);
    f->TSNo->SetDropDownCount(12);
    // Only the transmit list is wired to ComboBoxChange, so changing the receive selection
    // triggers no handler from this form.
    f->TSNo->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->Label3 = MakeControl<TLabel>(f, f, "Label3", 12, 80, 124, 16);
    f->Label3->SetCaption("File name:");
    f->Nam = MakeControl<TPanel>(f, f, "Nam", 140, 76, 316, 24);
    f->Nam->SetBevelOuter(bvLowered);
    f->Nam->SetAlignment(taLeftJustify);
    f->Nam->SetCaption("");

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 110, 448, 70);
    f->GroupBox1->SetCaption("View");
    const char* views[6] = {"Tool", "Program", "Table", "Judge", "Zone", "Others"};
    TBitBtn** viewSlots[6] = {&f->BitBtn7,  &f->BitBtn8,  &f->BitBtn9,
                              &f->BitBtn10, &f->BitBtn11, &f->BitBtn12};
    for (int i = 0; i < 6; ++i) {
        // The name is built from 7 + i, so i = 0 gives "BitBtn7" and i = 5 gives "BitBtn12",
        // matching the member stored in viewSlots[i].
        const std::string name = "BitBtn" + std::to_string(7 + i);
        // Buttons step 72 px inside GroupBox1: i = 5 lands at left 370, and its right edge at 438
        // stays inside the 448-wide group.
        auto* b = MakeControl<TBitBtn>(f, f->GroupBox1, name.c_str(), 10 + i * 72, 30, 68, 27);
        b->SetCaption(views[i]);
        // The view buttons get tags 6 to 11, and the bottom row uses 0 to 5, so BitBtnClick, which
        // serves all twelve buttons, gets a distinct Tag from each.
        b->Tag = 6 + i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *viewSlots[i] = b;
    }

    // Left to right as the work goes: get an image, keep it, use it.
    const struct {
        TBitBtn** slot;
        const char* name;
        const char* caption;
        // The Tag does not follow the number in the name: BitBtn6 ("Check") has tag 0, and BitBtn4
        // ("Receive") has tag 4.
        int tag;
        // Save, Check and Transmit start disabled; only Receive, Open and Close can be clicked
        // when the form first appears.
        bool enabled;
    } buttons[6] = {
        {&f->BitBtn4, "BitBtn4", "Receive", 4, true},   {&f->BitBtn1, "BitBtn1", "Open", 1, true},
        {&f->BitBtn2, "BitBtn2", "Save", 2, false},     {&f->BitBtn6, "BitBtn6", "Check", 0, false},
        {&f->BitBtn3, "BitBtn3", "Transmit", 3, false}, {&f->BitBtn5, "BitBtn5", "Close", 5, true}};
    for (int i = 0; i < 6; ++i) {
        // Left is 8 + i * 76, so the sixth button sits at 388 and ends at 458, inside the 464-wide
        // client area.
        auto* b = MakeControl<TBitBtn>(f, f, buttons[i].name, 8 + i * 76, 192, 70, 27);
        b->SetCaption(buttons[i].caption);
        b->Tag = buttons[i].tag;
        b->SetEnabled(buttons[i].enabled);
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *buttons[i].slot = b;
    }

    // Both dialogs are created with the form as owner and are kept in members for later use by the
    // form's handlers.
    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->Title = "Open";
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->Title = "Save";

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // The settings hook calls TransferFormSettings with argument 1.
    f->OnSaveSettings = [f](TObject*) { f->TransferFormSettings(1); };
    // Loaded is called last, after every control and handler above is in place.
    f->Loaded();
}
