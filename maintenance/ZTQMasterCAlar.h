// "Alarm history": the alarms a spindle's controller has recorded, newest
// first, with the date, the application alarm and the driver detail and
// their texts; the list is exported as a CSV file and, at user level 1, the
// controller's record is cleared.
#pragma once

#include "core/services/WindowKit.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <string>

struct AlarmRow;
class TBitBtn;
class TComboBox;
class TLabel;
class TListView;
class TPanel;
class TSaveDialog;
class TStatusBar;

class TCAlar : public TForm {
public:
    static constexpr int kColumns = 5;
    // The texts of one alarm in the list's column order.
    using RowTexts = std::array<std::string, kColumns>;

    explicit TCAlar(TComponent* Owner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;      // "SP No."
    TComboBox* Sp = nullptr;       // "01" .. "32", carrying 1 .. 32
    TBitBtn* BitBtn1 = nullptr;    // CSV (0)
    TBitBtn* BitBtn2 = nullptr;    // Receive (1)
    TBitBtn* BitBtn3 = nullptr;    // Clear (2), shown at user level 1 only
    TBitBtn* BitBtn4 = nullptr;    // Close (3)
    TListView* ListView = nullptr; // "Date", "Code", "Application alarm message", "Code",
                                   // "Driver alarm message"
    TStatusBar* StatusBar = nullptr;
    TSaveDialog* SaveDialog = nullptr; // "CSV file (*.csv)|*.csv"

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);

    // 0 loads, 1 saves the place, size, column widths and spindle.
    void FormSettings(int mode);
    void Receive();
    void Clear();
    void ExportCsv();
    // The list as CSV: the column captions, then one line per row, every
    // field quoted. False when the file cannot be written.
    bool WriteCsv(const std::string& path) const;

    // What the list shows for one alarm.
    static RowTexts TextsOf(const AlarmRow& row);

private:
    kit::ColumnWidths columnWidths_;
};

void BuildCAlar(TCAlar* f);

extern FormRef<TCAlar> CAlar;
