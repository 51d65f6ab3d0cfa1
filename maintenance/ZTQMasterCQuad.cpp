/*
 * Fits a load correction curve for one spindle. Each grid row pairs a measured load with an L/C
 * load; Calculate turns the measured loads into A/D counts using the four scale fields, and
 * FitCorrectionQuadratic fits the L/C loads as a·x² + b·x by least squares through
 * SolveNormalEquations. The results fill grid columns 2 to 5 and the coefficient fields, which
 * Transmit writes to the tool's chip before flagging load correction in the tool record. The table
 * and scale fields persist in the forms file and in correction CSV files, and a timer polls the
 * live load while SpeedButton1 is down.
 */
#include "maintenance/ZTQMasterCQuad.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

FormRef<TCQuad> CQuad;

namespace {

constexpr const char* kQuadSection = "CQuad";
constexpr const char* kFileMark = "CorrectionCoefficientFile";
constexpr const char* kFileFilter = "Correction coefficient file (*.csv)|*.csv";
// This must equal kHeaderLines plus kQuadRows; the static_assert in SaveCorrectionFile enforces
// it, which fixes kQuadRows at 15.
constexpr int kFileLines = 20;
// These are the mark line and the four labelled lines, so grid row r is read from line index r +
// 4.
constexpr int kHeaderLines = 5;
// A pivot smaller than this in magnitude makes the solve return -2 rather than divide by a near
// zero.
constexpr double kPivotThreshold = 1e-7;
// Title top-centred, sub-header bottom-centred, data right and centred down.
constexpr int kTitleFlags = 68;
constexpr int kSubHeaderFlags = 132;
constexpr int kDataFlags = 40;
constexpr TColor kDeviationColor = 0x7EE7E7;
const char* const kSubHeaderDefaults[6] = {"(kN)", "(kN)", "(A/D)", "(kN)", "(kN)", "(kN)"};
// The labels of lines 2 to 5 of the correction file.
const char* const kFileLabels[4] = {"A/D MAX", "Tool MAX load", "Override", "Transfer constant"};

// A text read for the calculation: 0 when it is no number.
double NumberOf(const std::string& text) {
    return StrToFloatDef(Trim(text), 0.0);
}

std::string LoadText(double value) {
    // Without the database, the load shows with two decimals.
    return kit::FormatValue(DBase ? DBase->LoadFormat : std::string("%1.2f"), value);
}

// A load of the table; a value that rounds to nothing shows "0.00", never
// "-0.00".
std::string TableLoad(double value) {
    const std::string text = Format("%1.2f", value);
    return text == "-0.00" ? std::string("0.00") : text;
}

// A value as the correction file holds it, so that the comma-text reader
// gives it back: a number typed with a decimal comma (the locale's
// separator) is written with a point, so that the file keeps its commas
// between fields and reads the same under any locale, and a value holding a
// comma, a double quote or a blank stands in double quotes. An empty value
// stays an empty field.
std::string FileField(const std::string& value) {
    std::string field = value;
    const char decimal = DecimalSeparator();
    if (decimal != '.' && TryStrToFloat(field))
        std::replace(field.begin(), field.end(), decimal, '.');
    return field.empty() ? field : QuoteCommaItem(field);
}

TUtils& SharedUtils() {
    // This stands in while the shared Utils is absent, so callers always get an object.
    static TUtils fallback;
    return Utils ? *Utils : fallback;
}

} // namespace

// --- the fit ------------------------------------------------------------------

int SolveNormalEquations(double matrix[][kQuadRows], int m, double threshold) {
    // Performs a Gauss-Jordan inversion in place. On 0, the top-left m×m block holds the inverse.
    // It returns -1 for a size outside 1..kQuadRows, -3 for a zero 1×1 matrix, and -2 when a
    // column lacks a pivot of threshold size; after -2 the matrix is left partly reduced.
    if (m < 1 || m > kQuadRows)
        return -1;
    // A 1×1 matrix is inverted directly, and only an exact zero is refused.
    if (m == 1) {
        if (matrix[0][0] == 0.0)
            return -3;
        matrix[0][0] = 1.0 / matrix[0][0];
        return 0;
    }
    // This starts as the identity and receives every row operation applied to matrix, so it ends
    // as the inverse.
    double inverse[kQuadRows][kQuadRows] = {};
    for (int i = 0; i < m; ++i)
        inverse[i][i] = 1.0;
    for (int k = 0; k < m; ++k) {
        // The row with the largest magnitude in column k is swapped up to serve as the pivot.
        int pivotRow = k;
        double largest = std::fabs(matrix[k][k]);
        for (int r = k + 1; r < m; ++r) {
            if (std::fabs(matrix[r][k]) > largest) {
                largest = std::fabs(matrix[r][k]);
                pivotRow = r;
            }
        }
        // Also refuses a column that holds no number.
        if (!(largest >= threshold))
            return -2;
        if (pivotRow != k) {
            for (int j = 0; j < m; ++j) {
                std::swap(matrix[k][j], matrix[pivotRow][j]);
                std::swap(inverse[k][j], inverse[pivotRow][j]);
            }
        }
        const double pivot = matrix[k][k];
        for (int j = 0; j < m; ++j) {
            matrix[k][j] /= pivot;
            inverse[k][j] /= pivot;
        }
        // Column k is cleared in every other row, above and below, so no back substitution is
        // needed.
        for (int r = 0; r < m; ++r) {
            if (r == k)
                continue;
            const double f = matrix[r][k];
            for (int j = 0; j < m; ++j) {
                inverse[r][j] -= f * inverse[k][j];
                matrix[r][j] -= f * matrix[k][j];
            }
        }
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            matrix[i][j] = inverse[i][j];
    return 0;
}

int FitCorrectionQuadratic(int n, double adMax, double toolMaxLoad, double overrideRate,
                           double transfer, const double* measure, const double* lc, double& a,
                           double& b, double& c, double* x, double* fit) {
    // Fewer than three points are refused, and more than kQuadRows are cut to kQuadRows. A zero
    // A/D max or a tool max load that is not above 0 also returns -2, the same code as a failed
    // pivot.
    if (n < 3)
        return -1;
    n = std::min(n, kQuadRows);
    for (int i = 0; i < n; ++i)
        x[i] = fit[i] = 0.0;
    // Without a full scale the counts cannot be computed.
    if (adMax == 0.0 || !(toolMaxLoad > 0.0))
        return -2;
    // A missing, negative or NaN override or transfer constant counts as 100, making its factor 1
    // in the count.
    if (!(overrideRate > 0.0))
        overrideRate = 100.0;
    if (!(transfer > 0.0))
        transfer = 100.0;
    constexpr double kMinCount = std::numeric_limits<int32_t>::min();
    constexpr double kMaxCount = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < n; ++i) {
        // Example: measure 10, A/D max 2047, transfer 100, override 100 and tool max 20 give
        // 10·2047·100/(100·20) = 1023.5; adding 0.5 gives 1024.0, so the count is 1024.
        double count = measure[i] * adMax * transfer / (overrideRate * toolMaxLoad) + 0.5;
        // A count is a signed 32-bit number.
        count = std::isfinite(count) ? std::clamp(count, kMinCount, kMaxCount) : 0.0;
        // The cast truncates toward zero, so the added 0.5 rounds a positive count to the nearest
        // whole number.
        x[i] = static_cast<double>(static_cast<int32_t>(count));
    }
    // This builds the normal matrix XᵀX for the basis x², x. There is no constant column, so the
    // curve is fitted through zero.
    double normal[kQuadRows][kQuadRows] = {};
    for (int i = 0; i < n; ++i) {
        const double r[2] = {x[i] * x[i], x[i]};
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                normal[j][k] += r[j] * r[k];
    }
    const int solved = SolveNormalEquations(normal, 2, kPivotThreshold);
    if (solved != 0)
        return solved;
    // c is never changed below, so it stays 0.
    a = b = c = 0.0;
    // a and b are the two rows of (XᵀX)⁻¹Xᵀ applied to the L/C loads, summed point by point.
    for (int i = 0; i < n; ++i) {
        const double r[2] = {x[i] * x[i], x[i]};
        const double p0 = normal[0][0] * r[0] + normal[0][1] * r[1];
        const double p1 = normal[1][0] * r[0] + normal[1][1] * r[1];
        a += p0 * lc[i];
        b += p1 * lc[i];
    }
    for (int i = 0; i < n; ++i)
        fit[i] = a * x[i] * x[i] + b * x[i] + c;
    return 0;
}

std::string TCQuad::FormatCoefficient(double value) {
    // Infinity and NaN give "0.00", and so does a value whose fifteen decimals hold no non-zero
    // digit.
    if (!std::isfinite(value))
        return "0.00";
    // Keeps the first significant digit and the three characters after it: 0.000123456 gives
    // "0.0001234", and 12345.678 gives "12345".
    const std::string text = Format("%.15f", value);
    const std::size_t first = text.find_first_of("123456789");
    if (first == std::string::npos)
        return "0.00";
    // Every integer digit stays, however many significant digits that keeps.
    const std::size_t point = text.find('.');
    const std::size_t keep = std::max(first + 4, point == std::string::npos ? 0 : point);
    return text.substr(0, keep);
}

// --- the window ---------------------------------------------------------------

TCQuad::TCQuad(TComponent* Owner) : TForm(Owner), mcu_(std::make_unique<TToolMCUCom>()) {
    BuildCQuad(this);
    kit::AddNumberItems(Sp, false);
    StringGrid->SetRowCount(StringGrid->FixedRows() + kQuadRows);
    StringGrid->SetRowCommaText(0, "Measure,L/C,Measure,Calcu,Measure,Calcu");
    for (int i = 0; i < 6; ++i) {
        // Each column's unit line is drawn under its title by StringGridDrawCell, and the language
        // file may replace the defaults.
        const std::string key = "GridSuhHeader" + std::to_string(i + 1);
        SubHeaders[i] = Language ? Language->GetText(kQuadSection, key, kSubHeaderDefaults[i])
                                 : kSubHeaderDefaults[i];
    }
    if (Language)
        Language->TranslateForm(this);
    kit::PrepareFileDialogs(OpenDialog, SaveDialog, ExeDir(), "csv", kFileFilter);
    SetFormStyle(fsMDIChild);
    Show();
}

TCQuad::~TCQuad() = default;

int TCQuad::SpindleNumber() const {
    return StrToIntDef(Sp->Text(), 0);
}

void TCQuad::FormSettings(int mode) {
    const std::string file = FormsFile();
    // Mode 0 loads; any other mode saves.
    if (mode == 0) {
        RestorePlacement(this, kQuadSection);
        Sp->SetItemIndex(kit::ReadListIndex(kQuadSection, "SpindleIndex", Sp->Items()->Count(), 1));
        // A stored text that is no number takes the key's default.
        auto read = [&](const std::string& key, const char* def) {
            const std::string text = Trim(GetPrivateProfileString(kQuadSection, key, "", file));
            return TryStrToFloat(text) ? text : std::string(def);
        };
        for (int row = 1; row <= kQuadRows; ++row) {
            StringGrid->SetCells(0, row, read(Format("Measure%d", row), "0.00"));
            StringGrid->SetCells(1, row, read(Format("LC%d", row), "0.00"));
        }
        const std::string adMax = Trim(GetPrivateProfileString(kQuadSection, "ADMax", "", file));
        // The A/D maximum must be a whole number; anything else becomes 2047.
        Adm->SetText(TryStrToInt(adMax) ? adMax : std::string("2047"));
        Trq->SetText(read("ToolMAXLoad", "0.00"));
        Ove->SetText(read("Override", "0.00"));
        Coe->SetText(read("TransferConstant", "0.00"));
        return;
    }
    // Values are saved as typed, without checks, because the loading branch replaces anything that
    // is not a number.
    SavePlacement(this, kQuadSection);
    WritePrivateProfileString(kQuadSection, "SpindleIndex", IntToStr(Sp->ItemIndex()), file);
    for (int row = 1; row <= kQuadRows; ++row) {
        WritePrivateProfileString(kQuadSection, Format("Measure%d", row), StringGrid->Cells(0, row),
                                  file);
        WritePrivateProfileString(kQuadSection, Format("LC%d", row), StringGrid->Cells(1, row),
                                  file);
    }
    WritePrivateProfileString(kQuadSection, "ADMax", Adm->Text(), file);
    WritePrivateProfileString(kQuadSection, "ToolMAXLoad", Trq->Text(), file);
    WritePrivateProfileString(kQuadSection, "Override", Ove->Text(), file);
    WritePrivateProfileString(kQuadSection, "TransferConstant", Coe->Text(), file);
}

void TCQuad::FormShow(TObject*) {
    FormSettings(0);
}

void TCQuad::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCQuad::FormClose(TObject*, TCloseAction& Action) {
    // The timer is stopped before the form is freed, so the load poll cannot tick into it.
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCQuad::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Buttons are told apart by Tag: 0 calculates, 1 loads a file, 2 saves one, 3 transmits, 4
    // receives, 5 clears, and any other value closes.
    switch (button->Tag) {
    case 0:
        Calculate();
        break;
    case 1:
        if (OpenDialog->Execute())
            LoadCorrectionFile(OpenDialog->FileName);
        break;
    case 2:
        if (SaveDialog->Execute())
            SaveCorrectionFile(SaveDialog->FileName);
        break;
    case 3:
        Transmit();
        break;
    case 4:
        Receive();
        break;
    case 5:
        ClearTable();
        break;
    default:
        Close();
        break;
    }
}

void TCQuad::EmptyResultColumns() {
    for (int row = 1; row <= kQuadRows; ++row)
        for (int col = 2; col < 6; ++col)
            StringGrid->SetCells(col, row, "");
}

void TCQuad::Calculate() {
    int n = 0;
    // n is the last row whose measured and L/C loads are both non-zero, and every row above it is
    // fitted; an empty entry counts as 0. For example, rows 1–3 filled, row 4 with no L/C, and row
    // 5 filled give n = 5.
    for (int row = kQuadRows; row >= 1 && n == 0; --row)
        if (NumberOf(StringGrid->Cells(0, row)) != 0.0 &&
            NumberOf(StringGrid->Cells(1, row)) != 0.0)
            n = row;
    // The tool's load is shown in the load display format, which may add a
    // unit.
    const double toolMaxLoad = ShownNumber(Trq->Text()).value_or(0.0);
    // A full scale of 0 or below gives no counts to fit.
    if (n < 4 || !(toolMaxLoad > 0.0)) {
        // Four points are needed here, though the fit itself accepts three. The coefficient fields
        // keep their previous values.
        EmptyResultColumns();
        return;
    }
    double measure[kQuadRows] = {}, lc[kQuadRows] = {}, x[kQuadRows] = {}, fit[kQuadRows] = {};
    for (int i = 0; i < n; ++i) {
        measure[i] = NumberOf(StringGrid->Cells(0, i + 1));
        lc[i] = NumberOf(StringGrid->Cells(1, i + 1));
    }
    double a = 0, b = 0, c = 0;
    const int result =
        FitCorrectionQuadratic(n, NumberOf(Adm->Text()), toolMaxLoad, NumberOf(Ove->Text()),
                               NumberOf(Coe->Text()), measure, lc, a, b, c, x, fit);
    // On a failed fit the coefficient fields are emptied, while the grid columns keep what they
    // showed before.
    if (result != 0) {
        CoeA->SetText("");
        CoeB->SetText("");
        CoeC->SetText("");
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The columns are: count, fitted load, measured minus L/C, and fitted minus L/C.
        StringGrid->SetCells(2, i + 1, Format("%1.0f", x[i]));
        StringGrid->SetCells(3, i + 1, TableLoad(fit[i]));
        StringGrid->SetCells(4, i + 1, TableLoad(measure[i] - lc[i]));
        StringGrid->SetCells(5, i + 1, TableLoad(fit[i] - lc[i]));
    }
    CoeA->SetText(FormatCoefficient(a));
    CoeB->SetText(FormatCoefficient(b));
    CoeC->SetText(FormatCoefficient(c));
}

void TCQuad::Transmit() {
    // Coefficients are sent as the texts in their fields, so a calculated one goes with only the
    // digits FormatCoefficient kept.
    const std::string texts[3] = {CoeA->Text(), CoeB->Text(), CoeC->Text()};
    const TLabel* const names[3] = {Label10, Label12, Label14};
    // Nothing is sent that the chip cannot hold as it stands: a coefficient
    // that is no number (an empty one too) names itself in warning 12, one
    // that would be cut or read as another number gives 13.
    for (int i = 0; i < 3; ++i) {
        if (TToolMCUCom::CheckCoefficient(texts[i], nullptr) ==
            TToolMCUCom::CoefficientFit::NoNumber) {
            kit::ShowFieldWarning(kit::kInputError, names[i]->Caption());
            return;
        }
    }
    for (const std::string& text : texts) {
        if (!TToolMCUCom::CoefficientItem(text, nullptr)) {
            kit::ShowWarning(kit::kOutOfRange);
            return;
        }
    }
    if (!kit::AskTransmit())
        return;
    const int spindle = SpindleNumber();
    mcu_->SetSpindle(spindle);
    // The tool record changes only after the coefficients are written, so a failed write leaves
    // load correction unflagged.
    if (!mcu_->WriteCoefficients(texts[0], texts[1], texts[2], 1)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    // The record is read whole and written back with only LoadCorrectionFlg changed, which keeps
    // its other fields.
    ToolRecord tool{};
    if (!WinComms || WinComms->TransferToolRecord(spindle, 1, 0, &tool) != 0) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    tool.LoadCorrectionFlg = 1;
    kit::ShowOutcome(WinComms->TransferToolRecord(spindle, 1, 1, &tool) == 0);
}

void TCQuad::Receive() {
    ToolRecord tool{};
    if (!WinComms || WinComms->TransferToolRecord(SpindleNumber(), 1, 0, &tool) != 0) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    // The record is kept in Record. Only the three scale fields below are filled from it; A/D max
    // stays as typed.
    Record = tool;
    Trq->SetText(LoadText(Record.Full_scale));
    // The override is held in tenths and applies only when its use flag is set: 855 shows as
    // "85.5". Otherwise the field shows 100.0.
    Ove->SetText(Record.Override_rate != 0 && Record.OverrideUuseFlag != 0
                     ? Format("%1.1f", Record.Override_rate * 0.1)
                     : std::string("100.0"));
    // TrqCoef is held in hundredths: 12345 shows as "123.45".
    Coe->SetText(Format("%1.2f", Record.TrqCoef * 0.01));
}

void TCQuad::ClearTable() {
    for (int row = 1; row <= kQuadRows; ++row)
        for (int col = 0; col < 6; ++col)
            StringGrid->SetCells(col, row, "");
    // Only the window is cleared; the forms file keeps the old table until the form closes and
    // saves.
    CoeA->SetText("");
    CoeB->SetText("");
    CoeC->SetText("");
}

bool TCQuad::LoadCorrectionFile(const std::string& path) {
    TStringList lines;
    // Returns false with no warning when the file cannot be read, is empty, or has a first line
    // that is not exactly the mark.
    if (!lines.LoadFromFile(path) || lines.Count() == 0 || lines[0] != kFileMark)
        return false;
    TUtils& utils = SharedUtils();
    // A short file fills what it holds; the fields past its end are emptied.
    auto line = [&](int i) { return i < lines.Count() ? lines[i] : std::string(); };
    TEdit* const boxes[4] = {Adm, Trq, Ove, Coe};
    for (int i = 0; i < 4; ++i)
        boxes[i]->SetText(utils.Item(line(i + 1), 1));
    for (int row = 1; row <= kQuadRows; ++row) {
        // Grid row r takes the first two items of line r + 4.
        const std::string text = line(kHeaderLines + row - 1);
        StringGrid->SetCells(0, row, utils.Item(text, 0));
        StringGrid->SetCells(1, row, utils.Item(text, 1));
    }
    return true;
}

bool TCQuad::SaveCorrectionFile(const std::string& path) {
    std::vector<std::string> values;
    // values holds the four scale fields, followed by each row's measure and L/C, which the line
    // building below indexes as 4 + 2·row and 5 + 2·row.
    for (const TEdit* box : {Adm, Trq, Ove, Coe})
        values.push_back(box->Text());
    for (int row = 1; row <= kQuadRows; ++row) {
        values.push_back(StringGrid->Cells(0, row));
        values.push_back(StringGrid->Cells(1, row));
    }
    // Every value is checked before anything is written: one that holds a
    // line end cannot stay within its line.
    for (const std::string& value : values) {
        if (value.find_first_of("\r\n") != std::string::npos) {
            kit::ShowFileWarning(path);
            return false;
        }
    }
    TStringList lines;
    lines.Add(kFileMark);
    // Each labelled line reads like "A/D MAX",2047, and LoadCorrectionFile takes the value back as
    // item 1.
    for (int i = 0; i < 4; ++i)
        lines.Add(Format("\"%s\",%s", kFileLabels[i], FileField(values[i])));
    for (int row = 0; row < kQuadRows; ++row)
        lines.Add(FileField(values[4 + 2 * row]) + "," + FileField(values[5 + 2 * row]));
    static_assert(kHeaderLines + kQuadRows == kFileLines);
    // A temporary file renamed over the old one: a failed write leaves the
    // folder as it was.
    if (WriteFileAtomic(path, lines.Text()))
        return true;
    kit::ShowFileWarning(path);
    return false;
}

void TCQuad::SpeedButton1Click(TObject*) {
    Loa->SetCaption("");
    // The live load is polled only while the button stays down, and its panel is cleared on each
    // change.
    Timer->SetEnabled(SpeedButton1->Down());
}

void TCQuad::TimerTimer(TObject*) {
    // The timer is paused during the read and resumed only if the button is still down, so
    // releasing the button mid-read stops the poll.
    Timer->SetEnabled(false);
    MotorMonitorRecord monitor{};
    const bool ok = WinComms && WinComms->ReadMotorMonitor(SpindleNumber(), &monitor);
    // Value10 of the motor monitor is shown as the load, and a failed read shows "Error".
    Loa->SetCaption(ok ? LoadText(monitor.Value10) : std::string("Error"));
    Timer->SetEnabled(SpeedButton1->Down());
}

void TCQuad::StringGridSelectCell(TObject*, int ACol, int ARow, bool& CanSelect) {
    // Only data rows of the measure and L/C columns can be selected, and editing is turned on just
    // for them, so results cannot be typed over.
    CanSelect = ARow >= StringGrid->FixedRows() && ACol <= 1;
    const TGridOptions options = StringGrid->Options();
    StringGrid->SetOptions(CanSelect ? options | goEditing : options & ~goEditing);
}

void TCQuad::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    TCanvas* canvas = StringGrid->Canvas();
    TUtils& utils = SharedUtils();
    const bool header = ARow < StringGrid->FixedRows();
    TColor fill = header ? StringGrid->FixedColor() : StringGrid->Color();
    // The calculated columns and the deviation columns each get their own fill, while header cells
    // keep the fixed colour.
    if (!header && (ACol == 2 || ACol == 3))
        fill = clInactiveCaptionText;
    else if (!header && ACol >= 4)
        fill = kDeviationColor;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fill);
    canvas->FillRect(Rect);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(StringGrid->Font()->Color());
    const std::string& text = StringGrid->Cells(ACol, ARow);
    if (header) {
        TPoint at = utils.GetTextPosition(canvas, text, kTitleFlags, Rect);
        canvas->TextOut(at.x, at.y + 2, text);
        // A column outside 0..5 falls back to the first sub-header.
        const std::string& sub = SubHeaders[ACol >= 0 && ACol < 6 ? ACol : 0];
        at = utils.GetTextPosition(canvas, sub, kSubHeaderFlags, Rect);
        canvas->TextOut(at.x, at.y - 1, sub);
        return;
    }
    // A typed load that is no non-zero number shows empty.
    if (ACol <= 1 && NumberOf(text) == 0.0)
        return;
    const TPoint at = utils.GetTextPosition(canvas, text, kDataFlags, Rect);
    canvas->TextOut(at.x, at.y, text);
}
