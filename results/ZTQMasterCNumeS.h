// The column chooser "Setting": which of the 29 result columns a result grid
// shows. It reads and writes only the visibility flags of the caller's
// column set.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "results/NumericColumns.h"

#include <array>

class TGroupBox;
class TCheckBox;
class TBitBtn;

class TCNumeS : public TForm {
public:
    // The check box captions, column by column.
    static constexpr const char* kCaptions[kNumericColumns] = {
        "Spindle No.", "Program No.", "Index",    "Date/Time",     "P.Load",    "P.Stroke",
        "P.Loadrate",  "F.Load",      "F.Stroke", "F.Loadrate",    "B.Load",    "Cycle_time",
        "Judge",       "JudgeCode",   "R1.Speed", "R1.Stroke",     "R1.Load",   "R1.Loadrate",
        "R.PIO",       "LastStep",    "UserHome", "SysHome",       "Z.NGLoad",  "Z.NGStroke",
        "R2.Stroke",   "R2.Load",     "R1.Timer", "Work position", "ZERO Value"};

    TCNumeS(TComponent* Owner, NumericColumnSet* set);

    TGroupBox* GroupBox1 = nullptr;
    // CheckBoxes[i] is "CheckBox<i + 1>", the box of column i.
    std::array<TCheckBox*, kNumericColumns> CheckBoxes{};
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    NumericColumnSet* set_;
};

void BuildCNumeS(TCNumeS* f);

extern FormRef<TCNumeS> CNumeS;
