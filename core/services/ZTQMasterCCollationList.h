// The "Disagreement list": after an editor verified its data against the
// controller, the items whose value in the editor ("Display") differs from
// the controller's ("SRAM"). The window only shows the lines it is given;
// the list belongs to the editor that owns the window.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TListView;
class TStatusBar;
class TPanel;
class TBitBtn;
class TStringList;

class TCCollationList : public TForm {
public:
    explicit TCCollationList(TComponent* Owner);

    // The window of `owner` (the editor) on the editor's `list`: position
    // from "Forms.gin", captions from the language file. The window frees
    // itself when closed and dies with its owner.
    static TCCollationList* CreateForList(TComponent* owner, TStringList* list);

    // Controls (form description in forms/CCollationList.cpp).
    TListView* ListView1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    // Handlers.
    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void FormDestroy(TObject* Sender);

    TStringList* List() const { return list_; }

private:
    TStringList* list_ = nullptr;
};

void BuildCCollationList(TCCollationList* f);
extern FormRef<TCCollationList> CCollationList;

// What an editor does to verify its data against the controller's, once it
// has received the controller's copy: closes an open disagreement list (and
// lets pending window messages run), compares `editorRecord` with
// `controllerRecord` (`words` 16-bit words each) under the check file
// `checkFileName` beside the executable ("ToolCheck.gls"), filling the
// editor's `list`; no difference shows message 92, differences open a new
// disagreement list owned by `editor` and store it in CCollationList. True
// when there was no difference. Once the system has asked the program to
// end, nothing is compared and no list opens (false).
bool VerifyAgainstController(TForm* editor, const std::string& checkFileName,
                             const void* editorRecord, const void* controllerRecord, int words,
                             TStringList* list);
