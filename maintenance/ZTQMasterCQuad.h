// "Quadratic function": fits the quadratic correction of a spindle's load
// cell (reference load = a x^2 + b x of the A/D count x) from up to 15 pairs
// of measured and reference loads, keeps the pairs in a correction
// coefficient file and writes the coefficients into the memory chip of the
// spindle's tool, after which tool 1 uses the correction.
#pragma once

#include "core/access/ControllerRecords.h"
#include "core/access/ToolMCUCom.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <memory>
#include <string>

class TBitBtn;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSpeedButton;
class TTimer;

// The largest number of measured pairs and of unknowns the solver takes.
constexpr int kQuadRows = 15;

// Fits LC[i] = a x[i]^2 + b x[i] (c = 0), x[i] the A/D count of Measure[i]:
// 0, -1 (n < 3), -2 (A/D MAX 0, Tool MAX load not above 0, or the normal
// matrix singular), -3 (the solver's one-by-one case). An Override or
// Transfer constant not above 0 counts as 100 %.
int FitCorrectionQuadratic(int n, double adMax, double toolMaxLoad, double overrideRate,
                           double transfer, const double* measure, const double* lc, double& a,
                           double& b, double& c, double* x, double* fit);

// Inverts the m x m matrix held in rows of 15 in place (Gauss-Jordan with
// partial pivoting, ties keeping the upper row): 0, -1 (m outside 1..15), -2
// (a pivot below `threshold`; the matrix is left partly reduced) or -3 (m = 1
// and the element 0).
int SolveNormalEquations(double matrix[][kQuadRows], int m, double threshold);

class TCQuad : public TForm {
public:
    explicit TCQuad(TComponent* Owner);
    ~TCQuad() override;

    TLabel* Label5 = nullptr; // "SP No."
    TComboBox* Sp = nullptr;  // "01" .. "32"
    // 6 x 16: measured and reference loads typed in columns 0-1, then the
    // count, the fitted load and the two deviations.
    TStringGrid* StringGrid = nullptr;
    TGroupBox* GroupBox1 = nullptr; // "Tool setting value"
    TLabel* Label1 = nullptr;       // "A/D MAX"
    TEdit* Adm = nullptr;
    TLabel* Label2 = nullptr; // "kN", hidden
    TLabel* Label3 = nullptr; // "Tool MAX load"
    TEdit* Trq = nullptr;
    TLabel* Label4 = nullptr; // "kN"
    TLabel* Label6 = nullptr; // "Override"
    TEdit* Ove = nullptr;
    TLabel* Label7 = nullptr; // "%"
    TLabel* Label8 = nullptr; // "Transfer constant"
    TEdit* Coe = nullptr;
    TLabel* Label9 = nullptr;       // "%"
    TGroupBox* GroupBox2 = nullptr; // "Calculation result"
    TLabel* Label10 = nullptr;      // "Coefficient a"
    TEdit* CoeA = nullptr;          // read-only
    TLabel* Label12 = nullptr;      // "Coefficient b"
    TEdit* CoeB = nullptr;
    TLabel* Label14 = nullptr; // "Coefficient c"
    TEdit* CoeC = nullptr;
    TGroupBox* GroupBox3 = nullptr; // "Monitor"
    TLabel* Label11 = nullptr;      // "Load"
    TPanel* Loa = nullptr;
    TLabel* Label13 = nullptr;            // "kN"
    TSpeedButton* SpeedButton1 = nullptr; // "Monitor", a toggle
    TBitBtn* BitBtn1 = nullptr;           // Calculation (0)
    TBitBtn* BitBtn5 = nullptr;           // Open (1)
    TBitBtn* BitBtn6 = nullptr;           // Save (2)
    TBitBtn* BitBtn2 = nullptr;           // Transmit (3)
    TBitBtn* BitBtn3 = nullptr;           // Receive (4)
    TBitBtn* BitBtn7 = nullptr;           // Clear (5)
    TBitBtn* BitBtn4 = nullptr;           // Close (6)
    TTimer* Timer = nullptr;              // the load monitor, 1000 ms, off at start
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);

    void Calculate();
    void Transmit();
    void Receive();
    void ClearTable();
    // False when the file is unreadable, foreign or empty (nothing changes).
    bool LoadCorrectionFile(const std::string& path);
    // Writes the 20 lines whole through a temporary file, so that a failed
    // save leaves the folder as it was; values that hold a separator stand
    // in double quotes and numbers carry a decimal point whatever the
    // locale, so that opening the file gives back the same values. False
    // (after warning 9) when a value holds a line end or the file cannot be
    // written.
    bool SaveCorrectionFile(const std::string& path);
    // 0 loads, 1 saves the settings.
    void FormSettings(int mode);

    // The shortest text of a coefficient that keeps its first significant
    // digit and the three characters after it, and every integer digit.
    static std::string FormatCoefficient(double value);

    // The sub-headers of the six columns, from the language file.
    std::string SubHeaders[6];
    ToolRecord Record{};

private:
    void EmptyResultColumns();
    int SpindleNumber() const;

    std::unique_ptr<TToolMCUCom> mcu_;
};

void BuildCQuad(TCQuad* f);

extern FormRef<TCQuad> CQuad;
