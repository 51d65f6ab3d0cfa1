/*
 * Runs the shared button row of the table windows. MakeTableFileControls builds seven buttons
 * tagged 0..6 and routes every click to BitBtnClick, which calls the matching virtual action by
 * the sender's tag. The window frees itself when closed.
 */
#include "programs/TableFileWindow.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormKit.h"

#include <string>

void TTableFileWindow::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        OpenTable();
        break;
    case 1:
        SaveTable();
        break;
    case 2:
        Transmit();
        break;
    case 3:
        Receive();
        break;
    case 4:
        PrintTable();
        break;
    case 5:
        CheckTable();
        break;
    // Tag 6, and any tag outside 0..5, closes the window.
    default:
        Close();
        break;
    }
}

void TTableFileWindow::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void MakeTableFileControls(TTableFileWindow* f, int left, int top, int width, int step) {
    const char* captions[7] = {"Open", "Save", "Transmit", "Receive", "Print", "Check", "Close"};
    TBitBtn** slots[7] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4,
                          &f->BitBtn5, &f->BitBtn6, &f->BitBtn7};
    for (int i = 0; i < 7; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        // Buttons are placed `step` apart. For example, left 8 and step 80 put the seventh button
        // at 488.
        auto* b = MakeControl<TBitBtn>(f, f, name.c_str(), left + i * step, top, width, 27);
        b->SetCaption(captions[i]);
        // The tag is the button's index, which is what BitBtnClick switches on.
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }
    f->OpenDialog1 = new TOpenDialog(f);
    f->SaveDialog1 = new TSaveDialog(f);
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
}
