// The numerical result monitor: the live grid of the newest results that the
// collection poll stores, as a history or as the newest result of each
// spindle, filtered by spindle, program and judgement, with hidden columns
// and the values that caused an NG drawn red and bold.
#pragma once

#include "core/access/Records.h"
#include "core/shell/CollectionNotices.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "results/NumericColumns.h"

#include <string>

class TPanel;
class TBitBtn;

class TCNume : public TForm {
public:
    static constexpr int kRows = 100;
    static constexpr int kDesignWidth = 720;
    static constexpr int kDesignHeight = 420;

    explicit TCNume(TComponent* Owner);

    // Controls (form description in forms/CNume.cpp).
    TStringGrid* StringGrid = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Display (tag 0)
    TBitBtn* BitBtn2 = nullptr; // Receive (tag 1)
    TBitBtn* BitBtn3 = nullptr; // Setting (tag 2)
    TBitBtn* BitBtn4 = nullptr; // Filter (tag 3)
    TBitBtn* BitBtn5 = nullptr; // Close (tag 4)

    // Handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyPress(TObject* Sender, char& Key);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // Receive: asks for a spindle and a count and opens the numerical file
    // viewer on that spindle's newest stored results.
    void ReceiveStoredResults();
    // Rebuilds the rows from the store's newest results.
    void RefreshNumerical();
    void UpdateDisplayButton();
    void ApplyColumnVisibility(const NumericColumnSet& set);
    // 0 loads, 1 saves the settings of section "CNume" in "Forms.gin".
    void LoadSaveSettings(int mode);
    // True when the column's mask meets the record's NG mask.
    bool HighlightNgCell(const ResultRecord& record, int column) const;

    // What a cell shows: the header, the spindle number of an empty row in
    // mode 1, or the formatted value; empty for an empty row.
    std::string CellText(int col, int row) const;
    // True when the cell is drawn red and bold.
    bool CellIsNg(int col, int row) const;
    // The record of a data row (grid row), or null outside the rows.
    const ResultRecord* RowRecord(int gridRow) const;
    static bool IsEmptyRow(const ResultRecord& r) { return r.Spindle == 0 && r.Program == 0; }
    // Draws one cell onto another canvas (a bitmap) as a paint does.
    void PaintCellTo(TCanvas* canvas, int col, int row, const TRect& rect);

    // State.
    ResultRecord rows[kRows]{};
    int rowCount = 0; // rows filled by the last rebuild (mode 0)
    NumericColumnSet columnSet{};
    NumericFilter filter{};
    NumericColumnMasks masks;
    int displayMode = 0; // 0 History, 1 New
    std::string modeText[2];
    std::string baseCaption;

private:
    TCanvas* paintTarget_ = nullptr;
    TCollectionNotices::Subscription resultStored_;
};

// The form description (forms/CNume.cpp).
void BuildCNume(TCNume* f);

extern FormRef<TCNume> CNume;
