// "Operation history": the history of writes to the controller
// ("OperationHistory.txt" beside the executable), newest line first. The
// list is read once, when the window is shown.
#pragma once

#include "core/services/WindowKit.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TListView;
class TStatusBar;
class TPanel;
class TBitBtn;

class TCOLog : public TForm {
public:
    static constexpr int kColumns = 4;

    explicit TCOLog(TComponent* Owner);

    TListView* ListView = nullptr; // "Date", "Display", "No.", "Operation"
    TStatusBar* StatusBar1 = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Close

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);

    // Rows from the history file, last line on top; a missing or unreadable
    // file gives no rows.
    void LoadHistory(const std::string& path);
    // 0 loads, 1 saves the place, size and column widths in "Forms.gin".
    void LoadSaveSettings(int mode);

private:
    kit::ColumnWidths columnWidths_;
};

void BuildCOLog(TCOLog* f);

extern FormRef<TCOLog> COLog;
