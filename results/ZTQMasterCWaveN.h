// The numerical data of the waves: one row per wave slot of the wave window
// with the 29 result columns; NG values red and bold; a JudgeCode cell or
// the "JudgeTable" pop-up opens the judge code view of that row.
#pragma once

#include "core/access/Records.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "results/NumericColumns.h"

class TBitBtn;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TStatusBar;

class TCWaveN : public TForm {
public:
    static constexpr int kRows = 30; // wave slots 0..29
    static constexpr int kDesignWidth = 900;
    static constexpr int kDesignHeight = 300;
    static constexpr int kGridHeight = 204;

    explicit TCWaveN(TComponent* Owner);

    TStringGrid* StringGrid = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* MenuItem1 = nullptr; // "JudgeTable"
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "Setting"
    TBitBtn* BitBtn2 = nullptr; // "Close"
    TStatusBar* StatusBar1 = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyPress(TObject* Sender, char& Key);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MenuItemClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // Takes the result of each of the wave slots 0..29 that holds a wave;
    // the rows of empty slots are emptied.
    void ShowWaveResults(const WaveRecord* slots);
    // Empties every data row.
    void ClearWaveResults();
    // The record of a data row (grid row 1..30); null for any other row.
    const ResultRecord* RowRecord(int gridRow) const;

    ResultRecord rows[kRows] = {};
    NumericColumnSet columnSet{};
    NumericColumnMasks masks;

    // 0 loads, 1 saves the window's place and shown columns in "Forms.gin".
    void LoadSaveSettings(int save);

private:
    void ApplyColumnVisibility();
    void OpenJudgeView(int gridRow);
};

// The form description (forms/CWaveN.cpp).
void BuildCWaveN(TCWaveN* f);

extern FormRef<TCWaveN> CWaveN;
