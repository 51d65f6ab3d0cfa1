// "Disagreement list": the regions of the last backup check in which words
// differed, with the number of differing words. The window shows a copy of
// the rows it is given, so it stays when the backup window closes.
#pragma once

#include "platform/Strings.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TListView;
class TPanel;
class TStatusBar;

class TCBackL : public TForm {
public:
    // `lines`: "\"name\",count" a line, in the order shown.
    TCBackL(const TStringList& lines, TComponent* Owner);

    TListView* ListView1 = nullptr; // "Name", "WORD count"
    TStatusBar* StatusBar1 = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Close

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);

    // The rows of a later check.
    void ShowRows(const TStringList& lines);

private:
    void FillRows();
    TStringList lines_;
};

void BuildCBackL(TCBackL* f);

extern FormRef<TCBackL> CBackL;
