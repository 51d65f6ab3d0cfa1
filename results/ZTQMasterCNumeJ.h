// The judge code view: one result's judge code broken down into its 16
// judge items, each OK, "+NG", "-NG", "+-NG" or "--" (not judged).
#pragma once

#include "core/access/Records.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <string>

class TBitBtn;

class TCNumeJ : public TForm {
public:
    static constexpr int kItems = 16;
    static constexpr const char* kItemNames[kItems] = {
        "ZONE_JUD", "P_LOAD",  "F_LOAD", "B_LOAD",  "P_STRK",  "F_STRK",  "P_LDRT",    "F_LDRT",
        "R1_LOAD",  "R1_STRK", "R1_SPD", "R1_LDRT", "R2_LOAD", "R2_STRK", "P_EX_STRK", "F_EX_STRK"};
    static constexpr const char* kStateTexts[4] = {"OK", "+NG", "-NG", "+-NG"};

    TCNumeJ(TComponent* Owner, ResultRecord record);

    TStringGrid* StringGrid = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Close

    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void FormKeyPress(TObject* Sender, char& Key);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The text a cell shows: column 1 of a data row shows the item state.
    std::string CellText(int col, int row) const;

    ResultRecord record{};
};

void BuildCNumeJ(TCNumeJ* f);

extern FormRef<TCNumeJ> CNumeJ;
