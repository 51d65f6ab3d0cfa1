// "Preset": prepared amplifier calibration values (range, hard offset,
// gain) for all four motor capacities, written into one spindle's EEPROM in
// one go so that a new amplifier starts from known values. The values are
// kept in "Forms.gin" between runs.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>

class TBitBtn;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;

class TCMainC2 : public TForm {
public:
    // Sets i = 1 .. 4 are the capacities 100W .. 600W, i = 5 the DC voltage;
    // j = 1 the U/W phase current, j = 2 the DC current (i = 5 has j = 1 only).
    static constexpr int kSets = 5;
    // Keypad entries by an edit's Tag.
    static constexpr int kRangeTag = 0;
    static constexpr int kHardOffsetTag = 1;
    static constexpr int kGainTag = 2;

    // `spindleIndex`: the spindle chosen first (0 .. 31).
    TCMainC2(int spindleIndex, TComponent* Owner);

    TLabel* Label11 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;   // "01" .. "32"
    // GroupBox1 .. GroupBox4: "100W" .. "600W", each with the groups
    // "U/W phase current" and "DC current"; GroupBox5: "VDC".
    std::array<TGroupBox*, kSets> GroupBox{};
    // Ran[i-1][j-1] is the edit "Ran<i><j>" (read-only keypad fields, tags
    // 0 .. 2); [4][1] has no edit.
    std::array<std::array<TEdit*, 2>, kSets> Ran{}; // range 0 .. 500.00
    std::array<std::array<TEdit*, 2>, kSets> Har{}; // hard offset 0 .. 4095
    std::array<std::array<TEdit*, 2>, kSets> Gai{}; // gain 0 .. 255
    TBitBtn* BitBtn1 = nullptr;                     // "Write" (tag 0)
    TBitBtn* BitBtn2 = nullptr;                     // "Cancel" (tag 1), modal result Cancel

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": the contents of the fields.
    void SaveSettings();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    // Every field is a number inside its keypad range (warning 12 when
    // not), then question 2; each capacity is stored (warning 24 for one
    // that fails), one history line, and the dialog ends with OK.
    void Write();
};

void BuildCMainC2(TCMainC2* f);

extern FormRef<TCMainC2> CMainC2;
