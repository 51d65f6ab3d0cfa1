/*
 * Lists which of 32 spindles answer, with each one's tool type, software version and status, on a
 * grid of two 16-row groups. Pressing Scan runs Scan inside the button handler. Scan marks each
 * spindle in the grid's Tag, repaints, calls ReadSpindle and pumps messages, so the handler can be
 * entered again and then only sets StopRequest. ReadSpindle fills cells and ResultFlags, which
 * StringGridDrawCell uses to colour the scanned number green and other versions red. EndScan
 * clears the mark and Scanning, and FormCloseQuery refuses to close while Scanning is set.
 */
#include "maintenance/ZTQMasterCCSmo.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"

#include <string>

FormRef<TCCSmo> CCSmo;

namespace {

constexpr const char* kCSmoSection = "CCSmo";
constexpr const char* kHeader = "\"NP No.\",\"Tool type\",\"Version\",\"Status\",\"NP No.\",\"Tool "
                                "type\",\"Version\",\"Status\"";
constexpr int kSpindles = 32;
constexpr int kCSmoRows = 16;
constexpr int kGroupCols = 4;
constexpr TColor kScanning = 0x008000; // RGB 0, 128, 0
// Text placement in a cell: centred across and down, or at the left (the
// default) and centred down.
constexpr int kCSmoCentred = 4 | 8;
constexpr int kLeftCentred = 8;

} // namespace

TCCSmo::TCCSmo(TComponent* Owner) : TForm(Owner) {
    BuildCCSmo(this);
    // Row 0 gets the titles of both groups.
    StringGrid->SetRowCommaText(0, kHeader);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
    FormSettings(0);
}

int TCCSmo::SpindleAt(int col, int row) {
    if (col < 0 || col >= 2 * kGroupCols || row < 1 || row > kCSmoRows)
        return 0;
    // E.g. column 5, row 3 lies in the second group: 1 * 16 + 3 = spindle 19.
    return (col / kGroupCols) * kCSmoRows + row;
}

int TCCSmo::GroupCol(int spindle) {
    // Spindle 19 starts at column 4, and RowOf gives (18 % 16) + 1 = row 3, the inverse of
    // SpindleAt.
    return spindle <= kCSmoRows ? 0 : kGroupCols;
}

int TCCSmo::RowOf(int spindle) {
    return (spindle - 1) % kCSmoRows + 1;
}

void TCCSmo::FormSettings(int mode) {
    if (mode == 0)
        RestorePlacement(this, kCSmoSection);
    else
        SavePlacement(this, kCSmoSection);
}

void TCCSmo::FormCloseQuery(TObject*, bool& CanClose) {
    // The scan runs inside the button's handler: the window must outlive it.
    if (Scanning) {
        CanClose = false;
        return;
    }
    FormSettings(1);
}

void TCCSmo::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCCSmo::BitBtn1Click(TObject*) {
    Close();
}

void TCCSmo::SpeedButton1Click(TObject*) {
    if (Scanning) {
        // A press during the scan only asks it to stop.
        StopRequest = true;
        return;
    }
    // A raised button calls EndScan directly, which clears the mark and resets the state flags.
    if (SpeedButton1->Down())
        Scan();
    else
        EndScan();
}

void TCCSmo::Scan() {
    // Held for the whole loop, until Scan returns.
    const TransferUnderWay transfer;
    Scanning = true;
    StopRequest = false;
    // The program's end stops the scan as its button does.
    for (int s = 1; s <= kSpindles && !StopRequest && !Application->EndRequested(); ++s) {
        // Tag names the spindle being read, so the repaint colours its number.
        StringGrid->Tag = s;
        StringGrid->Repaint();
        ReadSpindle(s);
        // The button and the window stay usable between two spindles.
        Application->ProcessMessages();
    }
    // Reached when the loop finishes, on a stop request, or when the program ends; the button is
    // raised in each case.
    EndScan();
}

void TCCSmo::EndScan() {
    StringGrid->Tag = 0;
    SpeedButton1->SetDown(false);
    StringGrid->Repaint();
    Scanning = false;
    // StopRequest stays set until the next Scan clears it.
    StopRequest = true;
}

void TCCSmo::ReadSpindle(int spindle) {
    std::string name;
    short version[2] = {};
    const int col = GroupCol(spindle), row = RowOf(spindle);
    // The result for spindle n lives at index n - 1.
    std::int32_t& found = ResultFlags[spindle - 1];
    if (!WinComms || !WinComms->ReadConnectedSpindle(spindle, &name, version)) {
        StringGrid->SetCells(col + 1, row, "");
        StringGrid->SetCells(col + 2, row, "");
        StringGrid->SetCells(col + 3, row, "ERROR");
        found = kNoAnswer;
        return;
    }
    const int v = version[1];
    StringGrid->SetCells(col + 1, row, name);
    // The version word is split into decimal parts, e.g. 10203 shows as 1.02.03; its middle part,
    // here 2, gives kOtherVersion.
    StringGrid->SetCells(col + 2, row, Format("%d.%2.2d.%2.2d", v / 10000, v / 100 % 100, v % 100));
    StringGrid->SetCells(col + 3, row, "OK");
    found = v / 100 % 100 == 1 ? kSupported : kOtherVersion;
}

void TCCSmo::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    const int spindle = SpindleAt(ACol, ARow);
    const bool numberCell = spindle != 0 && ACol % kGroupCols == 0;
    TColor back = (State & gdFixed) != 0 ? StringGrid->FixedColor() : StringGrid->Color();
    // Only the number cell of the spindle in Tag turns green.
    if (numberCell && spindle == StringGrid->Tag)
        back = kScanning;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(back);
    canvas->FillRect(Rect);
    const bool otherVersion = spindle != 0 && ResultFlags[spindle - 1] == kOtherVersion;
    canvas->Font()->SetColor(otherVersion ? clRed : clWindowText);
    const std::string text = numberCell ? Format("%2.2d", spindle) : StringGrid->Cells(ACol, ARow);
    // The tool type column is left-aligned; every other cell, the header included, is centred.
    const int flags = spindle != 0 && ACol % kGroupCols == 1 ? kLeftCentred : kCSmoCentred;
    TUtils fallback;
    // A local TUtils is used when the shared one is absent.
    TUtils& utils = Utils ? *Utils : fallback;
    const TPoint at = utils.GetTextPosition(canvas, text, flags, Rect);
    canvas->TextRect(Rect, at.x, at.y, text);
}
