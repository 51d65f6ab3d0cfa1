// Form description of the program editor's trace dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProgT.h"

// Builds the stay-on-top Trace dialog: six buttons in one row, a File check box, a four-panel
// status bar, a timer, and open and save dialogs.
void BuildCProgT(TCProgT* f) {
    f->SetName("CProgT");
    f->SetCaption("Trace");
    f->SetBorderStyle(bsDialog);
    f->SetFormStyle(fsStayOnTop);
    f->SetBounds(0, 0, 300, 112);
    // The four arrays are read with the same index i, and Tag equals i. ButtonClick thus sees 0
    // "|<", 1 "<", 2 ">", 3 ">|", 4 Open and 5 Save.
    TButton** buttons[6] = {&f->Button1, &f->Button2, &f->Button3,
                            &f->Button4, &f->Button5, &f->Button6};
    const char* const names[6] = {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6"};
    const char* const captions[6] = {"|<", "<", ">", ">|", "Open", "Save"};
    const int lefts[6] = {8, 48, 88, 128, 176, 236};
    for (int i = 0; i < 6; ++i) {
        // The first four buttons are 36 wide and Open and Save are 56 wide. For example, Open at
        // 176 ends at 232, just before Save at 236.
        auto* b = MakeControl<TButton>(f, f, names[i], lefts[i], 8, i < 4 ? 36 : 56, 25);
        b->SetCaption(captions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->ButtonClick(s); };
        *buttons[i] = b;
    }
    f->CheckBox_File = MakeControl<TCheckBox>(f, f, "CheckBox_File", 8, 42, 120, 20);
    f->CheckBox_File->SetCaption("File");
    f->CheckBox_File->OnClick = [f](TObject* s) { f->CheckBox_FileClick(s); };
    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 0, 300, 20);
    f->StatusBar->SetAlign(alBottom);
    // The panels alternate between a caption and a value: "Sample", then a value starting at "0",
    // then "Pointer", then a value starting at "0".
    const char* const panels[4] = {"Sample", "0", "Pointer", "0"};
    const int widths[4] = {64, 80, 64, 80};
    for (int i = 0; i < 4; ++i) {
        TStatusPanel* p = f->StatusBar->AddPanel();
        p->SetText(panels[i]);
        p->SetWidth(widths[i]);
    }
    // The interval is 300 ms; Enabled is left at the TTimer default.
    f->Timer = new TTimer(f);
    f->Timer->SetInterval(300);
    f->OpenDialog = new TOpenDialog(f);
    // The open dialog accepts only files that exist, and the save dialog asks before it overwrites
    // one.
    f->OpenDialog->Options |= ofFileMustExist;
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->Options |= ofOverwritePrompt;
    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
