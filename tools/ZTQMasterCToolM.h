// "Motor parametor": a read-only view of the tool record's fields that the
// tool window does not show itself (the tool's environment and measuring
// values, the home return, the servo gains and the motor data) on four pages
// of two-column grids. A child window that the tool window creates with its
// own record and owns; the values are a snapshot taken when the view is
// shown.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

class TBitBtn;
class TPageControl;
class TTabSheet;

class TCToolM : public TForm {
public:
    // `record` stays the caller's and must outlive the view.
    TCToolM(TComponent* Owner, const ToolRecord* record);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;     // "Tool/Env"
    TStringGrid* StringGrid1 = nullptr; // 29 rows
    TTabSheet* TabSheet2 = nullptr;     // "Tool/Basic"
    TStringGrid* StringGrid2 = nullptr; // 5 rows
    TTabSheet* TabSheet3 = nullptr;     // "Tool/Gain"
    TStringGrid* StringGrid3 = nullptr; // 20 rows
    TTabSheet* TabSheet4 = nullptr;     // "Motor/Basic"
    TStringGrid* StringGrid4 = nullptr; // 12 rows
    TBitBtn* BitBtn1 = nullptr;         // "Close"

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void BitBtnClick(TObject* Sender);

    // Column 1 of every grid from the record, in the store's load and
    // stroke formats.
    void ShowValues();

    // The grids in page order.
    TStringGrid* Grid(int page) const;

private:
    const ToolRecord* record_;
};

void BuildCToolM(TCToolM* f);

extern FormRef<TCToolM> CToolM;
