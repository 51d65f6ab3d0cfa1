// What the value table and judge table windows have in common: a row of
// seven buttons (Open, Save, Transmit, Receive, Print, Check, Close; the tag
// is the index) that one click handler dispatches, the open and save dialogs
// of the window's record file, and the list of disagreements of its last
// check. Each window supplies the six actions.
#pragma once

#include "platform/Strings.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TOpenDialog;
class TSaveDialog;

class TTableFileWindow : public TForm {
public:
    using TForm::TForm;

    TBitBtn* BitBtn1 = nullptr; // Open (0)
    TBitBtn* BitBtn2 = nullptr; // Save (1)
    TBitBtn* BitBtn3 = nullptr; // Transmit (2)
    TBitBtn* BitBtn4 = nullptr; // Receive (3)
    TBitBtn* BitBtn5 = nullptr; // Print (4)
    TBitBtn* BitBtn6 = nullptr; // Check (5)
    TBitBtn* BitBtn7 = nullptr; // Close (6)
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    // The disagreements of the last check.
    TStringList CompareList;

    void BitBtnClick(TObject* Sender);
    // The window frees itself when it is closed.
    void FormClose(TObject* Sender, TCloseAction& Action);

    virtual void OpenTable() = 0;
    virtual void SaveTable() = 0;
    virtual void Transmit() = 0;
    virtual void Receive() = 0;
    virtual void PrintTable() = 0;
    virtual void CheckTable() = 0;
};

// The form description's part of the buttons and dialogs: the buttons from
// `left`, `step` apart on the row at `top`, and the window's close handler.
void MakeTableFileControls(TTableFileWindow* f, int left, int top, int width, int step);
