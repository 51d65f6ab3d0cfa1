// The quadratic load-cell correction: the fit and its solver, the
// coefficient texts, the correction file, and Transmit, Receive and the
// load monitor against the emulator's tool and tool memory chip models.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCDebu6.h"
#include "maintenance/ZTQMasterCQuad.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/DebugToolFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LanguageCheck.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

using namespace monitors_test;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The tool model and the tool memory chip model run on the base fixture's emulator; spindle 1 gets
// a stored tool record. TearDown drops the models before the base TearDown runs.
class Quadratic : public DebugToolTest {
protected:
    void SetUp() override {
        DebugToolTest::SetUp();
        tools_ = std::make_unique<emu::ToolModel>(emulator_);
        chip_ = std::make_unique<emu::ToolChipModel>(emulator_);
        tools_->StoreTool(1);
    }
    void TearDown() override {
        // CQuad is the window's global; any window a test left open through it is freed here.
        if (CQuad)
            CQuad->Free();
        Application->ProcessMessages();
        chip_.reset();
        tools_.reset();
        DebugToolTest::TearDown();
    }
    TCQuad* Open() {
        auto* w = new TCQuad(nullptr);
        // Setting the global lets TearDown free the window even when an assertion ends the test
        // early.
        CQuad = w;
        w->Sp->SetItemIndex(0);
        return w;
    }
    // Rows 1.. of the table take the pairs; every other data row is emptied.
    static void Fill(TCQuad* w, const Rows& rows) {
        // Rows past the given pairs are cleared, so text from the restored settings cannot join
        // the fit. Five pairs leave rows 6 to kQuadRows empty.
        for (int row = 1; row <= kQuadRows; ++row) {
            const bool given = row <= static_cast<int>(rows.size());
            w->StringGrid->SetCells(0, row, given ? rows[row - 1].first : "");
            w->StringGrid->SetCells(1, row, given ? rows[row - 1].second : "");
        }
    }
    static void Tool(TCQuad* w, const char* adm, const char* trq, const char* ove,
                     const char* coe) {
        w->Adm->SetText(adm);
        w->Trq->SetText(trq);
        w->Ove->SetText(ove);
        w->Coe->SetText(coe);
    }
    static void Coefficients(TCQuad* w, const std::string& a, const std::string& b,
                             const std::string& c) {
        w->CoeA->SetText(a);
        w->CoeB->SetText(b);
        w->CoeC->SetText(c);
    }
    static std::vector<std::string> Column(TCQuad* w, int col) {
        std::vector<std::string> out;
        // Only data rows 1 to kQuadRows are read; row 0 is the header.
        for (int row = 1; row <= kQuadRows; ++row)
            out.push_back(w->StringGrid->Cells(col, row));
        return out;
    }

    std::unique_ptr<emu::ToolModel> tools_;
    std::unique_ptr<emu::ToolChipModel> chip_;
};

// With A/D MAX 1000, Tool MAX load 1000 kN and 100 % the count of a load
// is the load itself; these references are 0.0001 x^2 + 0.05 x exactly.
const Rows kExact = {{"100", "6"}, {"200", "14"}, {"300", "24"}, {"400", "36"}, {"500", "50"}};

// --- the fit -------------------------------------------------------------------------

TEST_F(Quadratic, CalculationByTable) {
    // The two flags say whether the click empties the result column or the coefficient boxes, or
    // leaves the "old" and "kept" texts in place.
    struct Case {
        const char* name;
        Rows rows;
        const char* tool[4]; // A/D MAX, Tool MAX load, Override, Transfer constant
        bool resultsEmptied; // columns 2-5 of every row
        bool boxesEmptied;   // the coefficient boxes
    };
    const std::string kept = "kept";
    // Three rows are too few, and a Tool MAX load of 0 or below is refused; both empty the results
    // but keep the boxes. An A/D MAX of 0, or counts that all come out as 0 (0.1 kN times 1 over
    // 1000 kN), empty the boxes but keep the results.
    const Case cases[] = {
        {"three rows",
         {{"10", "11"}, {"20", "21"}, {"30", "31"}},
         {"2047", "50", "100", "100"},
         true,
         false},
        {"Tool MAX load 0", kExact, {"1000", "0", "100", "100"}, true, false},
        {"Tool MAX load negative", kExact, {"1000", "-5", "100", "100"}, true, false},
        {"A/D MAX 0", kExact, {"0", "1000", "100", "100"}, false, true},
        {"every count 0",
         {{"0.1", "1"}, {"0.1", "2"}, {"0.1", "3"}, {"0.1", "4"}},
         {"1", "1000", "100", "100"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCQuad* w = Open();
        Fill(w, c.rows);
        Tool(w, c.tool[0], c.tool[1], c.tool[2], c.tool[3]);
        Coefficients(w, kept, kept, kept);
        // Column 3 is seeded with "old" so an emptied column can be told from one that was never
        // written.
        for (int row = 1; row <= kQuadRows; ++row)
            w->StringGrid->SetCells(3, row, "old");
        ClickAsUser(w->BitBtn1);
        const std::string results = c.resultsEmptied ? "" : "old";
        EXPECT_EQ(Column(w, 3), std::vector<std::string>(kQuadRows, results));
        const std::string box = c.boxesEmptied ? "" : kept;
        EXPECT_EQ(w->CoeA->Text(), box);
        EXPECT_EQ(w->CoeB->Text(), box);
        EXPECT_EQ(w->CoeC->Text(), box);
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(Quadratic, ExactQuadraticDataFitsWithoutDeviation) {
    TCQuad* w = Open();
    Fill(w, kExact);
    Tool(w, "1000", "1000", "100", "100");
    w->StringGrid->SetCells(2, 6, "untouched");
    ClickAsUser(w->BitBtn1);
    // With kExact, the count equals the load, and column 3 reproduces the reference to two
    // decimals. For row 3 this gives 300, 24.00, 276.00 (measured minus reference) and 0.00.
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(w->StringGrid->Cells(2, row), kExact[row - 1].first);
        EXPECT_EQ(w->StringGrid->Cells(3, row), kExact[row - 1].second + ".00");
        EXPECT_EQ(
            w->StringGrid->Cells(4, row),
            Format("%1.2f", std::stod(kExact[row - 1].first) - std::stod(kExact[row - 1].second)));
        EXPECT_EQ(w->StringGrid->Cells(5, row), "0.00");
    }
    // Row 6 has no pair, so its count cell is never written.
    EXPECT_EQ(w->StringGrid->Cells(2, 6), "untouched");
    EXPECT_NEAR(std::stod(w->CoeA->Text()), 0.0001, 1e-9);
    EXPECT_NEAR(std::stod(w->CoeB->Text()), 0.05, 1e-6);
    // C comes out as exactly zero and is shown as 0.00.
    EXPECT_EQ(w->CoeC->Text(), "0.00");
}

// The Tool MAX load is shown in the load display format: a unit after it
// is no part of it.
TEST_F(Quadratic, AToolLoadShownWithAUnitTakesPartInTheFit) {
    // With the load format set, Receive writes the Tool MAX load with its unit. SetToolPair gives
    // 1000 * 100, that is 1000 kN in hundredths.
    DBase->LoadFormat = "%1.2f kN";
    TCQuad* w = Open();
    SetToolPair(1, 0, 1000 * 100); // full scale 1000 kN
    ClickAsUser(w->BitBtn3);
    ASSERT_EQ(w->Trq->Text(), "1000.00 kN");
    Fill(w, kExact);
    w->Adm->SetText("1000");
    w->Ove->SetText("100");
    w->Coe->SetText("100");
    // The fit reads 1000 from "1000.00 kN", so a load of 500 still counts 500.
    ClickAsUser(w->BitBtn1);
    EXPECT_EQ(w->StringGrid->Cells(2, 5), "500");
    EXPECT_NEAR(std::stod(w->CoeA->Text()), 0.0001, 1e-9);
    EXPECT_NEAR(std::stod(w->CoeB->Text()), 0.05, 1e-6);
}

TEST_F(Quadratic, AnEmptyRowAboveTheLastFullOneTakesPartAsZero) {
    TCQuad* w = Open();
    Rows rows = kExact;
    // An empty row between full ones counts as 0 and fits with no deviation. Row 6 has a measure
    // but a reference of 0, which the test treats as no reference, so it gets no count.
    rows[2] = {"", ""};
    rows.push_back({"600", "0"}); // no reference: does not count
    Fill(w, rows);
    Tool(w, "1000", "1000", "100", "100");
    ClickAsUser(w->BitBtn1);
    EXPECT_EQ(w->StringGrid->Cells(2, 3), "0");
    EXPECT_EQ(w->StringGrid->Cells(5, 3), "0.00");
    EXPECT_EQ(w->StringGrid->Cells(2, 5), "500");
    EXPECT_EQ(w->StringGrid->Cells(5, 5), "0.00");
    EXPECT_EQ(w->StringGrid->Cells(2, 6), "");
}

TEST_F(Quadratic, OverrideOrTransferNotAboveZeroCountsAsAHundredPercent) {
    TCQuad* w = Open();
    Fill(w, kExact);
    // Each bad value is tried once as the override and once as the transfer constant. Each is
    // treated as 100 %, so row 5 still counts 500 and C stays 0.00.
    for (const char* bad : {"0", "-5", "x"}) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(std::string(bad) + (which == 0 ? " override" : " transfer"));
            Tool(w, "1000", "1000", which == 0 ? bad : "100", which == 1 ? bad : "100");
            Coefficients(w, "", "", "");
            // Calculate is called directly; it needs no click.
            w->Calculate();
            EXPECT_EQ(Column(w, 2)[4], "500");
            EXPECT_EQ(w->CoeC->Text(), "0.00");
        }
    }
}

// The solver inverts the matrix in place and reports through its return value. 0 means inverted,
// -1 means a size outside 1 to kQuadRows, -2 means singular, and -3 means a 1 by 1 zero.
TEST(QuadraticSolver, InvertsAndRefusesAsItShould) {
    double m[kQuadRows][kQuadRows] = {};
    EXPECT_EQ(SolveNormalEquations(m, 0, 1e-7), -1);
    EXPECT_EQ(SolveNormalEquations(m, kQuadRows + 1, 1e-7), -1);
    // One by one: the reciprocal without a threshold, 0 refused.
    m[0][0] = 1e-9;
    EXPECT_EQ(SolveNormalEquations(m, 1, 1e-7), 0);
    // A 1 by 1 matrix skips the 1e-7 threshold, so 1e-9 still inverts to 1e9.
    EXPECT_DOUBLE_EQ(m[0][0], 1e9);
    m[0][0] = 0;
    EXPECT_EQ(SolveNormalEquations(m, 1, 1e-7), -3);
    // Two by two with a row swap.
    double n[kQuadRows][kQuadRows] = {};
    n[0][0] = 1, n[0][1] = 2, n[1][0] = 3, n[1][1] = 4;
    EXPECT_EQ(SolveNormalEquations(n, 2, 1e-7), 0);
    // The inverse of [[1,2],[3,4]] is [[4,-2],[-3,1]] divided by -2, which is [[-2,1],[1.5,-0.5]].
    EXPECT_DOUBLE_EQ(n[0][0], -2);
    EXPECT_DOUBLE_EQ(n[0][1], 1);
    EXPECT_DOUBLE_EQ(n[1][0], 1.5);
    EXPECT_DOUBLE_EQ(n[1][1], -0.5);
    // Singular.
    double s[kQuadRows][kQuadRows] = {};
    s[0][0] = 1, s[0][1] = 2, s[1][0] = 2, s[1][1] = 4;
    // The second row of [[1,2],[2,4]] is twice the first, so the matrix is singular.
    EXPECT_EQ(SolveNormalEquations(s, 2, 1e-7), -2);
}

TEST(QuadraticSolver, ATieKeepsTheUpperRowAsPivot) {
    // Column 0 ties (1 and -1); column 1 is then all zero below the pivot,
    // so the solver stops with the first row left as the pivot row made it.
    double m[kQuadRows][kQuadRows] = {};
    const double rows[3][3] = {{1, 2, 3}, {-1, -2, 5}, {0.5, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = rows[r][c];
    EXPECT_EQ(SolveNormalEquations(m, 3, 1e-7), -2);
    EXPECT_DOUBLE_EQ(m[0][0], 1);
    EXPECT_DOUBLE_EQ(m[0][1], 2);
    EXPECT_DOUBLE_EQ(m[0][2], 3); // the lower row would have given -5
    // Keeping row 0 as the pivot makes row 1 equal row 1 + row 0 = [0,0,8]. Row 2 becomes
    // [0,0,-1.5], so column 1 below the pivot is all zero and the solver returns -2.
    EXPECT_DOUBLE_EQ(m[1][2], 8);
}

TEST(QuadraticCoefficient, TextsKeepFourCharactersFromTheFirstDigitAndEveryIntegerDigit) {
    const std::pair<double, const char*> cases[] = {
        {0.000123456, "0.0001234"}, {-0.0251, "-0.02510"}, {1.5, "1.50"},
        {12.345, "12.3"},           {0, "0.00"},           {12345.6, "12345"},
        {-12345.6, "-12345"},       {NAN, "0.00"},         {1e-17, "0.00"},
    };
    // For example, 1.5 gives 1.50 and 12.345 gives 12.3. 12345.6 keeps every integer digit as
    // 12345, and NaN and 1e-17 both give 0.00.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TCQuad::FormatCoefficient(value), text) << value;
}

// --- Transmit ------------------------------------------------------------------------

TEST_F(Quadratic, NoToTheQuestionSendsNothing) {
    TCQuad* w = Open();
    Coefficients(w, "0.0001000", "0.05000", "0.00");
    // The log is cleared first, so an empty log after answering No shows that no request went out.
    emulator_.ClearLog();
    ClickAnswering(w->BitBtn2, {{IDNO, "Transmit the data"}});
    EXPECT_TRUE(emulator_.Log().empty());
}

TEST_F(Quadratic, TransmitWritesTheChipThenSetsTheCorrectionFlag) {
    TCQuad* w = Open();
    const std::string texts[3] = {"-0.0001234", "0.05000", "0.00"};
    Coefficients(w, texts[0], texts[1], texts[2]);
    // Tool word 57 starts at 57 here, so the later value of 1 can only come from Transmit.
    ASSERT_EQ(ToolWord(1, 57), 57);
    ClickAnswering(w->BitBtn2, {{IDYES, "Transmit the data"}, {IDOK, "completed"}});
    const char items[3] = {'N', 'O', 'P'};
    for (int i = 0; i < 3; ++i) {
        std::string data;
        // Each chip item must equal the encoding CoefficientItem gives the text in the box: a to
        // N, b to O, c to P.
        ASSERT_TRUE(TToolMCUCom::CoefficientItem(texts[i], &data));
        EXPECT_EQ(chip_->Item(1, items[i]), data) << items[i];
    }
    EXPECT_EQ(chip_->Trace(1), "DN DO DP E");
    // The chip is written first; tool word 57 is set to 1 only after the three items are in.
    EXPECT_EQ(ToolWord(1, 57), 1);
    // 13 ends the chip's series; 3 and 12 take the written tool record.
    EXPECT_EQ(tools_->Commands(1), (std::vector<int>{13, 3, 12}));
}

TEST_F(Quadratic, ACoefficientWithADecimalCommaGoesToTheChipAsItsValue) {
    TCQuad* w = Open();
    Coefficients(w, "-0,0001234", "0,05", "0");
    ClickAnswering(w->BitBtn2, {{IDYES, "Transmit the data"}, {IDOK, "completed"}});
    // The chip items are fixed strings, so a comma is read as the decimal point rather than
    // refused.
    EXPECT_EQ(chip_->Item(1, 'N'), "7-1234");
    EXPECT_EQ(chip_->Item(1, 'O'), "200005");
    EXPECT_EQ(chip_->Item(1, 'P'), "000000");
    EXPECT_EQ(ToolWord(1, 57), 1);
}

TEST_F(Quadratic, ARefusedChipWriteLeavesTheToolRecordAlone) {
    TCQuad* w = Open();
    Coefficients(w, "0.0001000", "0.05000", "0.00");
    // Chip item O is refused, so Transmit stops at b with a communication box.
    chip_->RefuseItem('O');
    emulator_.ClearLog();
    ClickAnswering(w->BitBtn2, {{IDYES, "Transmit the data"}, {IDOK, "Communication with"}});
    EXPECT_EQ(ToolWord(1, 57), 57);
    // No logged write goes to area R, and word 57 keeps 57, so the tool record is untouched.
    for (const emu::Request& r : Writes())
        EXPECT_NE(r.area, 'R') << r.address;
}

// The pairs a technician notes for a cell of `fullScale` kN whose reference
// reads `percent` % high at full scale, proportionally less below it: ten
// loads from a tenth of the full scale up, both to two decimals.
Rows CellPairs(double fullScale, double percent) {
    Rows rows;
    for (int i = 1; i <= 10; ++i) {
        const double measured = fullScale * i / 10;
        // For 50 kN at 1 %, i = 10 gives measured 50.00 and reference 50 * 1.01 = 50.50.
        const double reference = measured * (1 + percent / 100 * measured / fullScale);
        rows.push_back({Format("%1.2f", measured), Format("%1.2f", reference)});
    }
    return rows;
}

TEST_F(Quadratic, AnOrdinaryCellsCoefficientsGoToTheChipAndReadBackAsShown) {
    // The reference is m + p/100 * m^2 / F, and the count is x = m * 2047 / F. So a = p/100 * F /
    // 2047^2, about 1.19e-7 for 50 kN at 1 %.
    const struct {
        const char* name;
        double fullScale, percent;
        double a; // the coefficient the pairs describe
    } cells[] = {
        {"50 kN, 1 %", 50, 1, 0.01 * 50 / (2047.0 * 2047.0)},
        {"10 kN, 0.5 %", 10, 0.5, 0.005 * 10 / (2047.0 * 2047.0)},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.name);
        TCQuad* w = Open();
        Fill(w, CellPairs(cell.fullScale, cell.percent));
        Tool(w, "2047", Format("%1.2f", cell.fullScale).c_str(), "100.0", "100.00");
        ClickAsUser(w->BitBtn1);
        const std::string a = w->CoeA->Text();
        // Loads noted to 0.01 kN blur the curve of the smaller cell a little.
        EXPECT_NEAR(std::stod(a), cell.a, cell.a * 0.25);
        // The count of decimals in a's text must pass 9. Its hex digit leads chip item N; for
        // example, 12 decimals give C.
        const std::size_t decimals = a.size() - a.find('.') - 1;
        EXPECT_GT(decimals, 9u) << a;
        // Word 57 is reset to 0 before each transmit, so the 1 afterwards shows that this transmit
        // set it.
        SetToolWord(1, 57, 0);
        ClickAnswering(w->BitBtn2, {{IDYES, "Transmit the data"}, {IDOK, "completed"}});
        EXPECT_EQ(ToolWord(1, 57), 1);
        EXPECT_EQ(chip_->Item(1, 'N').substr(0, 1), Format("%X", static_cast<int>(decimals)));
        // Read back from the chip, each coefficient shows as it was sent.
        TToolMCUCom link;
        link.SetSpindle(1);
        char field[16] = {};
        ASSERT_TRUE(link.TransferCoefficientA(field, 0));
        EXPECT_EQ(std::string(field), a);
        ASSERT_TRUE(link.TransferCoefficientB(field, 0));
        EXPECT_EQ(std::string(field), w->CoeB->Text());
        ASSERT_TRUE(link.TransferCoefficientC(field, 0));
        EXPECT_EQ(std::string(field), w->CoeC->Text());
        w->Free();
        Application->ProcessMessages();
    }
}

// Every case is refused before any request goes out. An empty or malformed b names the coefficient
// as invalid; a value the chip cannot hold is reported as out of range.
TEST_F(Quadratic, CoefficientsTheChipCannotHoldAreRefusedBeforeAnythingIsSent) {
    const struct {
        const char* b;
        int message;
        const char* text;
    } cases[] = {
        {"", 12, "invalid.\nCheck the input values.\nCoefficient b"},
        {"0.00000000001000", 13, "out of range"}, // the text of 1e-11
        {"123456", 13, "out of range"},
        {"-12345", 13, "out of range"},
        {".00000000000001", 13, "out of range"}, // reads back as 16 characters
        // No number: the coefficient is named.
        {"abc", 12, "invalid.\nCheck the input values.\nCoefficient b"},
        {"0.05 1", 12, "invalid.\nCheck the input values.\nCoefficient b"},
        {"0,0,5", 12, "invalid.\nCheck the input values.\nCoefficient b"},
        {"0.0-5", 12, "invalid.\nCheck the input values.\nCoefficient b"},
        {"5e-2", 12, "invalid.\nCheck the input values.\nCoefficient b"},
    };
    // The window's own format turns 1e-11 into that refused text, so the fit can produce a value
    // the chip cannot hold.
    EXPECT_EQ(TCQuad::FormatCoefficient(1e-11), cases[1].b);
    TCQuad* w = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        Coefficients(w, "0.0001000", c.b, "0.00");
        emulator_.ClearLog();
        ClickAnswering(w->BitBtn2, {{IDOK, c.text}});
        // The log was cleared before each click, so an empty log means nothing was sent; word 57
        // stays 57 afterwards.
        EXPECT_TRUE(emulator_.Log().empty());
    }
    EXPECT_EQ(ToolWord(1, 57), 57);
}

// --- Receive and the load monitor ------------------------------------------------------

TEST_F(Quadratic, ReceiveShowsTheToolValues) {
    TCQuad* w = Open();
    w->Adm->SetText("1023");
    SetToolWord(1, 10, 855);  // 85.5 %
    SetToolWord(1, 48, 0);    // override not in use
    SetToolWord(1, 52, 9875); // 98.75 %
    ClickAsUser(w->BitBtn3);
    // Word 10 holds tenths (855 is 85.5 %), and word 52 holds hundredths. With word 48 at 0 the
    // override shows as 100.0; once it is 1, the stored 85.5 shows. The A/D MAX is not received
    // and keeps its typed value.
    EXPECT_EQ(w->Trq->Text(), "50.00");
    EXPECT_EQ(w->Ove->Text(), "100.0");
    EXPECT_EQ(w->Coe->Text(), "98.75");
    EXPECT_EQ(w->Adm->Text(), "1023");
    SetToolWord(1, 48, 1);
    ClickAsUser(w->BitBtn3);
    EXPECT_EQ(w->Ove->Text(), "85.5");
    emulator_.SilenceSpindle(1);
    w->Trq->SetText("kept");
    // A spindle that does not answer raises the communication box and leaves the typed texts as
    // they were.
    ClickAnswering(w->BitBtn3, {{IDOK, "Communication with"}});
    EXPECT_EQ(w->Trq->Text(), "kept");
}

TEST_F(Quadratic, TheLoadMonitorShowsTheLoadOrError) {
    TCQuad* w = Open();
    // The load at C kMotorMonitor + 10 is a word pair in hundredths: -1234 shows as -12.34.
    emulator_.SetWords(1, 'C', kMotorMonitor + 10, Pair(-1234));
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(w->SpeedButton1->Down());
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Loa->Caption(), "");
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Loa->Caption(), "-12.34");
    EXPECT_TRUE(w->Timer->Enabled());
    emulator_.SilenceSpindle(1);
    // A failed read shows Error but keeps the timer running; only the second click stops it and
    // clears the caption.
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Loa->Caption(), "Error");
    EXPECT_TRUE(w->Timer->Enabled());
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_EQ(w->Loa->Caption(), "");
}

// --- the correction file and the settings ----------------------------------------------

TEST_F(Quadratic, SaveThenOpenGivesTheSameTable) {
    TCQuad* w = Open();
    Fill(w, kExact);
    Tool(w, "2047", "50.00", "95.5", "100.00");
    const std::string path = Path("pairs.csv");
    {
        GTestSeam seam;
        seam.File(path, 1);
        ClickAsUser(w->BitBtn6);
        EXPECT_TRUE(seam.Done());
    }
    const std::string text = ReadText("pairs.csv");
    const std::string head = "CorrectionCoefficientFile\r\n\"A/D MAX\",2047\r\n"
                             "\"Tool MAX load\",50.00\r\n\"Override\",95.5\r\n"
                             "\"Transfer constant\",100.00\r\n100,6\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(Occurrences(text, "\r\n"), 20);
    EXPECT_EQ(text.substr(text.size() - 5), "\r\n,\r\n");
    // The table and settings are emptied, so only the file can restore them.
    w->ClearTable();
    Tool(w, "", "", "", "");
    {
        GTestSeam seam;
        seam.File(path, 1);
        ClickAsUser(w->BitBtn5);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(w->Adm->Text(), "2047");
    EXPECT_EQ(w->Trq->Text(), "50.00");
    EXPECT_EQ(w->Ove->Text(), "95.5");
    EXPECT_EQ(w->Coe->Text(), "100.00");
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(w->StringGrid->Cells(0, row), kExact[row - 1].first);
        EXPECT_EQ(w->StringGrid->Cells(1, row), kExact[row - 1].second);
    }
    EXPECT_EQ(w->StringGrid->Cells(0, 6), "");
}

TEST_F(Quadratic, AForeignFileChangesNothingAndAShortOneEmptiesWhatItLacks) {
    TCQuad* w = Open();
    Fill(w, kExact);
    Tool(w, "1", "2", "3", "4");
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    };
    // A file whose first line is not the header is refused, and so is a missing one; neither
    // changes a field.
    EXPECT_FALSE(w->LoadCorrectionFile(write("foreign.csv", "Correction\r\n\"A/D MAX\",9\r\n")));
    EXPECT_FALSE(w->LoadCorrectionFile(Path("missing.csv")));
    EXPECT_EQ(w->Adm->Text(), "1");
    EXPECT_EQ(w->StringGrid->Cells(0, 2), "200");
    // A file with only one row still loads, and every row it lacks is emptied.
    EXPECT_TRUE(w->LoadCorrectionFile(write(
        "short.csv", "CorrectionCoefficientFile\r\n\"A/D MAX\",4095\r\n\"Tool MAX "
                     "load\",20\r\n\"Override\",90\r\n\"Transfer constant\",80\r\n1.5,2.5\r\n")));
    EXPECT_EQ(w->Adm->Text(), "4095");
    EXPECT_EQ(w->Trq->Text(), "20");
    EXPECT_EQ(w->Ove->Text(), "90");
    EXPECT_EQ(w->Coe->Text(), "80");
    EXPECT_EQ(w->StringGrid->Cells(0, 1), "1.5");
    EXPECT_EQ(w->StringGrid->Cells(1, 1), "2.5");
    for (int row = 2; row <= kQuadRows; ++row) {
        EXPECT_EQ(w->StringGrid->Cells(0, row), "") << row;
        EXPECT_EQ(w->StringGrid->Cells(1, row), "") << row;
    }
}

TEST_F(Quadratic, ASaveThatCannotBeWrittenShowsNine) {
    TCQuad* w = Open();
    // The save path runs through an ordinary file, so the file cannot be created and the error box
    // must appear.
    std::ofstream(Path("plain")) << "a file, not a folder";
    GTestSeam seam;
    seam.File(Path("plain/pairs.csv"), 1).Box(IDOK, "could not be read or written");
    ClickAsUser(w->BitBtn6);
    EXPECT_TRUE(seam.Done());
}

// The 34 values of the window that the correction file keeps: A/D MAX, Tool
// MAX load, Override, Transfer constant, then both typed columns row by row.
std::vector<std::string> FileRecord(TCQuad* w) {
    // 4 settings plus 2 columns times 15 rows give the 34 values.
    std::vector<std::string> out = {w->Adm->Text(), w->Trq->Text(), w->Ove->Text(), w->Coe->Text()};
    for (int row = 1; row <= kQuadRows; ++row) {
        out.push_back(w->StringGrid->Cells(0, row));
        out.push_back(w->StringGrid->Cells(1, row));
    }
    return out;
}

// Every file in the test's folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// The decimal separator pinned for one test.
struct PinnedDecimal {
    explicit PinnedDecimal(char decimal) { SetDecimalSeparatorOverride(decimal); }
    // The destructor passes 0, so the pin is undone even when an assertion ends the test early.
    ~PinnedDecimal() { SetDecimalSeparatorOverride(0); }
};

TEST_F(Quadratic, WhatIsOpenedIsSavedAndOpenedAgainUnchanged) {
    const PinnedDecimal locale('.');
    // A hand-edited file: labels without quotes, values with blanks, commas,
    // quotes and tabs, empty fields and a short line.
    const std::string text = "CorrectionCoefficientFile\r\n"
                             "\"A/D MAX\",\" 2047\"\r\n"
                             "Tool MAX load,50 kN\r\n"
                             "\"Override\",\"say \"\"95\"\"\"\r\n"
                             "Transfer const    ant,\"Transfer const    ant\"\r\n"
                             "\"a b\",\"c,d\"\r\n"
                             ",5\r\n"
                             "\"x\"\"y\",\r\n"
                             "\"\t7\",\"8 \"\r\n"
                             "1.5,\"2,5\"\r\n"
                             "a\"b,Transfer const    ant\r\n";
    std::ofstream(Path("tricky.csv"), std::ios::binary) << text;
    TCQuad* w = Open();
    ASSERT_TRUE(w->LoadCorrectionFile(Path("tricky.csv")));
    const std::vector<std::string> first = FileRecord(w);
    // What the reader makes of it, as the comma-text rules say.
    const std::vector<std::string> expected = {
        " 2047", "MAX", "say \"95\"", "const", "a b", "c,d", "",     "5",
        "x\"y",  "",    "\t7",        "8 ",    "1.5", "2,5", "a\"b", "Transfer"};
    // Outside quotes, blanks and commas both separate fields, and each setting takes the field
    // after its label: "Tool MAX load,50 kN" yields "MAX". Inside quotes, a doubled quote gives
    // one quote.
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 16), expected);
    // Values typed into the window that the reader would split.
    w->Ove->SetText("Transfer const    ant");
    w->StringGrid->SetCells(0, 10, "1 2");
    w->StringGrid->SetCells(1, 10, "3,4");
    w->StringGrid->SetCells(0, 11, "\"q");
    const std::vector<std::string> record = FileRecord(w);
    ASSERT_TRUE(w->SaveCorrectionFile(Path("again.csv")));
    w->ClearTable();
    Tool(w, "", "", "", "");
    ASSERT_TRUE(w->LoadCorrectionFile(Path("again.csv")));
    const std::vector<std::string> again = FileRecord(w);
    ASSERT_EQ(again.size(), record.size());
    for (size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(again[i], record[i]) << "field " << i;
    // Values that hold a separator stand in quotes, plain ones as they are.
    const std::string saved = ReadText("again.csv");
    EXPECT_NE(saved.find("\r\n\"Override\",\"Transfer const    ant\"\r\n"), std::string::npos);
    // An empty field is written as nothing, and a plain value is written bare.
    EXPECT_NE(saved.find("\r\n,5\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\n1.5,\"2,5\"\r\n"), std::string::npos);
}

// Under a locale whose decimal separator is a comma the numbers typed with
// it are written with a point, so that the file keeps its commas between
// fields and opens the same under any locale; files written before (points
// and commas) open as they did.
TEST_F(Quadratic, ADecimalCommaLocaleSavesAndOpensTheSameNumbers) {
    const PinnedDecimal locale(',');
    const Rows rows = {{"5,1", "5,13"},   {"10,5", "10,1"},   {"20,25", "20,33"},
                       {"30,2", "30,38"}, {"40,75", "41,08"}, {"500,5", "500,9"}};
    TCQuad* w = Open();
    Fill(w, rows);
    // Everything here is typed with a decimal comma, as the pinned locale expects.
    Tool(w, "2047", "500,5", "95,5", "99,75");
    ClickAsUser(w->BitBtn1);
    const std::string a = w->CoeA->Text();
    const std::string b = w->CoeB->Text();
    const std::vector<std::string> counts = Column(w, 2);
    ASSERT_FALSE(a.empty());
    {
        GTestSeam seam;
        seam.File(Path("comma.csv"), 1);
        ClickAsUser(w->BitBtn6);
        EXPECT_TRUE(seam.Done());
    }
    const std::string text = ReadText("comma.csv");
    // The file holds points, so the commas between fields stay unambiguous.
    EXPECT_NE(text.find("\"Tool MAX load\",500.5\r\n\"Override\",95.5\r\n"
                        "\"Transfer constant\",99.75\r\n5.1,5.13\r\n10.5,10.1\r\n"),
              std::string::npos)
        << text;
    // The same file opens alike under either separator, and the fit gives the same a, b and
    // counts.
    for (char decimal : {',', '.'}) {
        SCOPED_TRACE(decimal);
        SetDecimalSeparatorOverride(decimal);
        w->ClearTable();
        Tool(w, "", "", "", "");
        ASSERT_TRUE(w->LoadCorrectionFile(Path("comma.csv")));
        EXPECT_EQ(w->Trq->Text(), "500.5");
        EXPECT_EQ(w->StringGrid->Cells(0, 2), "10.5");
        EXPECT_EQ(w->StringGrid->Cells(1, 2), "10.1");
        ClickAsUser(w->BitBtn1);
        EXPECT_EQ(w->CoeA->Text(), a);
        EXPECT_EQ(w->CoeB->Text(), b);
        EXPECT_EQ(Column(w, 2), counts);
    }
    // A value that is no number keeps its comma, in quotes.
    SetDecimalSeparatorOverride(',');
    // "1,2,3" is no number, so it keeps its commas and is written in quotes.
    w->Coe->SetText("1,2,3");
    ASSERT_TRUE(w->SaveCorrectionFile(Path("comma.csv")));
    EXPECT_NE(ReadText("comma.csv").find("\"Transfer constant\",\"1,2,3\"\r\n"), std::string::npos);
    ASSERT_TRUE(w->LoadCorrectionFile(Path("comma.csv")));
    EXPECT_EQ(w->Coe->Text(), "1,2,3");
}

TEST_F(Quadratic, AFailedSaveLeavesTheFolderAsItWas) {
    const std::string old = "CorrectionCoefficientFile\r\n\"A/D MAX\",1023\r\n";
    const struct {
        const char* name;
        bool existing; // the file is there before the save
        bool full;     // the disk takes only 64 bytes of a file
        bool lineEnd;  // a value holds a line end
    } cases[] = {
        {"full disk, over an existing file", true, true, false},
        {"full disk, a new name", false, true, false},
        {"a line end, over an existing file", true, false, true},
        {"a line end, a new name", false, false, true},
    };
    // Each case starts from a fresh folder, and the folder must match its earlier contents byte
    // for byte: an existing file keeps its old text, and a new name leaves no file.
    TCQuad* w = Open();
    Fill(w, kExact);
    Tool(w, "2047", "50.00", "100.0", "100.00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = Path("saves");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        const std::string path = dir + "/pairs.csv";
        if (c.existing)
            std::ofstream(path, std::ios::binary) << old;
        const auto before = FolderFiles(dir);
        w->StringGrid->SetCells(1, 3, c.lineEnd ? "24\n25" : "24");
        {
            GTestSeam seam;
            seam.File(path, 1);
            if (c.existing)
                seam.Box(IDYES, "already exists");
            seam.Box(IDOK, "could not be read or written");
            std::optional<ndtest::FileSizeLimit> limit;
            // With a 64-byte limit the disk fills partway through the file.
            if (c.full)
                limit.emplace(64);
            ClickAsUser(w->BitBtn6);
            // The limit is lifted before the seam is checked, so the folder comparison reads files
            // without it.
            limit.reset();
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(FolderFiles(dir), before);
    }
    // With room and plain values the same save goes through.
    w->StringGrid->SetCells(1, 3, "24");
    EXPECT_TRUE(w->SaveCorrectionFile(Path("saves/pairs.csv")));
    EXPECT_EQ(FolderFiles(Path("saves")).size(), 1u);
    // 43 bytes are the header line (27) and the A/D MAX line (16).
    EXPECT_EQ(ReadText("saves/pairs.csv").substr(0, 43),
              "CorrectionCoefficientFile\r\n\"A/D MAX\",2047\r\n");
}

TEST_F(Quadratic, SettingsKeepTheTableAndANonNumberTakesTheDefault) {
    TCQuad* w = Open();
    Fill(w, {{"12.5", "13"}});
    Tool(w, "1023", "50", "90", "95");
    w->Sp->SetItemIndex(4);
    // Closing the window writes its table and spindle choice into the forms file under the section
    // CQuad.
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CQuad, nullptr);
    const std::string file = FormsFile();
    EXPECT_EQ(GetPrivateProfileString("CQuad", "Measure1", "", file), "12.5");
    EXPECT_EQ(GetPrivateProfileString("CQuad", "SpindleIndex", "", file), "4");
    WritePrivateProfileString("CQuad", "LC1", "abc", file);
    WritePrivateProfileString("CQuad", "ADMax", "x", file);
    WritePrivateProfileString("CQuad", "Override", "", file);
    // Each value written here is unusable. Reopening shows which default each falls back to: 0.00
    // for L/C and Override, 2047 for A/D MAX, and 1 for the spindle index. The untouched Transfer
    // constant keeps 95.
    WritePrivateProfileString("CQuad", "SpindleIndex", "77", file);
    w = new TCQuad(nullptr);
    CQuad = w;
    EXPECT_EQ(w->Sp->ItemIndex(), 1);
    EXPECT_EQ(w->StringGrid->Cells(0, 1), "12.5");
    EXPECT_EQ(w->StringGrid->Cells(1, 1), "0.00");
    EXPECT_EQ(w->Adm->Text(), "2047");
    EXPECT_EQ(w->Ove->Text(), "0.00");
    EXPECT_EQ(w->Coe->Text(), "95");
}

TEST_F(Quadratic, TheWindowShowsItsShippedTexts) {
    TCQuad* w = Open();
    // The six GridSuhHeader names go in the extra list, which ExpectTranslatedAsShipped also
    // accepts for the CQuad section.
    ExpectTranslatedAsShipped(w, "CQuad",
                              {"GridSuhHeader1", "GridSuhHeader2", "GridSuhHeader3",
                               "GridSuhHeader4", "GridSuhHeader5", "GridSuhHeader6"});
}

TEST_F(Quadratic, OnlyTheTypedColumnsOfDataRowsCanBeEdited) {
    TCQuad* w = Open();
    EXPECT_EQ(w->StringGrid->RowItems(0),
              (std::vector<std::string>{"Measure", "L/C", "Measure", "Calcu", "Measure", "Calcu"}));
    EXPECT_EQ(w->SubHeaders[2], "(A/D)");
    const struct {
        int col, row;
        bool can;
    } cells[] = {{0, 1, true}, {1, 15, true}, {2, 1, false}, {5, 3, false}, {0, 0, false}};
    for (const auto& c : cells) {
        bool can = !c.can;
        w->StringGridSelectCell(w->StringGrid, c.col, c.row, can);
        EXPECT_EQ(can, c.can) << c.col << "," << c.row;
        EXPECT_EQ((w->StringGrid->Options() & goEditing) != 0, c.can);
    }
}

TEST_F(Quadratic, TheDebugMenuOpensEachWindowOnce) {
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    for (int command : {cmd::DebugQuadraticFunction, cmd::DebugStrokeMonitor}) {
        SCOPED_TRACE(command);
        // The first dispatch creates the window, and a second dispatch brings the same window to
        // the front instead.
        EXPECT_EQ(MainDispatcher().Dispatch(command, context, [](int) {}),
                  DispatchOutcome::Created);
        EXPECT_EQ(MainDispatcher().Dispatch(command, context, [](int) {}),
                  DispatchOutcome::BroughtToFront);
    }
    ASSERT_NE(CQuad, nullptr);
    ASSERT_NE(CDebu6, nullptr);
    EXPECT_EQ(CQuad->Caption(), "Quadratic function");
    EXPECT_EQ(CDebu6->Caption(), "Stroke monitor");
    // Closing CDebu6 and handling the pending events clears its global.
    CDebu6->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CDebu6, nullptr);
    MainDispatcher().Clear();
}

} // namespace
