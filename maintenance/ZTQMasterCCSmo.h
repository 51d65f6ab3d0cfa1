// "Connected spindle list": which spindles answer, with the tool type and
// the controller software version of each. A scan reads spindles 1 to 32 in
// turn; a second press of "Scan" stops it after the spindle in progress.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <cstdint>

class TBitBtn;
class TSpeedButton;

class TCCSmo : public TForm {
public:
    // What a scan found of a spindle.
    enum Found : std::int32_t {
        kNoAnswer = 0,     // no answer, or not scanned
        kSupported = 1,    // answered; the version's middle part is 1
        kOtherVersion = 2, // answered with another middle part (drawn red)
    };

    explicit TCCSmo(TComponent* Owner);

    // Disabled (nothing to select): a header row and 16 rows of two groups
    // of "NP No.", "Tool type", "Version", "Status" (spindles 1-16, 17-32).
    // Tag: the spindle being scanned, 0 when none.
    TStringGrid* StringGrid = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // "Scan": down scans, up stops
    TBitBtn* BitBtn1 = nullptr;           // "Close"

    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    // 0 loads, 1 saves the window's place.
    void FormSettings(int mode);
    // Reads one spindle into its row.
    void ReadSpindle(int spindle);

    // The spindle of a cell (0 for the header and outside) and the first
    // column and row of a spindle.
    static int SpindleAt(int col, int row);
    static int GroupCol(int spindle);
    static int RowOf(int spindle);

    std::int32_t ResultFlags[32] = {};
    bool Scanning = false;
    bool StopRequest = false;

private:
    void Scan();
    void EndScan();
};

void BuildCCSmo(TCCSmo* f);

extern FormRef<TCCSmo> CCSmo;
