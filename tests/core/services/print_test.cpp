// The print-out service, printed into a PDF file and read back.
#include "core/services/Print.h"
#include "platform/IniFile.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// pdfinfo prints nothing for a missing file, so the result is -1 when no PDF was written; 6 skips
// the text "Pages:".
int PdfPages(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

// The left edge (points) of the first word `word` in the PDF.
std::optional<double> WordLeft(const std::string& pdf, const std::string& word) {
    // pdftotext -bbox writes each word as an element with an xMin attribute in points; the search
    // for the closing tag, then backwards for xMin, finds the first word with exactly this text.
    const std::string html = Shell("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    const std::string tail = ">" + word + "</word>";
    const size_t end = html.find(tail);
    if (end == std::string::npos)
        return std::nullopt;
    const size_t x = html.rfind("xMin=\"", end);
    if (x == std::string::npos)
        return std::nullopt;
    return std::atof(html.c_str() + x + 6);
}

// 600 dots per inch fix every pixel figure below; redirecting the printer to the output file makes
// each print a PDF that the tests can read back.
class PrintOut : public ::testing::Test {
protected:
    void SetUp() override {
        Printer()->SetResolution(600);
        Printer()->SetOutputFileName(pdf);
    }
    void TearDown() override { Printer()->SetOutputFileName(""); }
    TempDir dir;
    const std::string ini = dir / "Nutdesk.gin";
    const std::string pdf = dir / "out.pdf";
};

TEST_F(PrintOut, DefaultsMarginsColumnsAndAPageBreak) {
    GTestSeam seam;
    seam.Print(true);
    int rowsOnFirstPage = 0;
    int titleX = 0, rightEdge = 0, valueWidth = 0;
    {
        TPrint p(ini);
        EXPECT_EQ(p.Working().fontName, "Arial");
        EXPECT_EQ(p.Working().fontSize, 10);
        EXPECT_EQ(p.Working().fontStyle, 0u);
        ASSERT_TRUE(p.BeginPrint("Tool", 0));
        EXPECT_EQ(Printer()->XDpi(), 600);
        // Margins are kept in millimetres and converted with 25.4 mm per inch, truncated.
        EXPECT_EQ(p.LeftPx(), 354); // 600 x 15 / 25.4 = 354.3
        EXPECT_EQ(p.TopPx(), 118);  // 600 x 5 / 25.4 = 118.1
        EXPECT_GT(p.LineHeight(), 0);

        TFont* font = Printer()->Canvas()->Font();
        font->SetSize(14);
        font->SetStyle(fsBold);
        const int titleWidth = Printer()->Canvas()->TextWidth("Tool");
        // The title is centred between the two margins; its width is measured in the print font,
        // 14 point bold.
        titleX = (Printer()->PageWidth() - 2 * 354 - titleWidth) / 2;
        p.PrintText("Tool", 14, fsBold, true);
        p.AdvanceLines(1);
        EXPECT_FALSE(p.PrintLineText("The printing date : 2026/12/12 10:00"));
        p.AdvanceLines(1);
        p.SetColumnCount(8);
        // The column width is the page width minus one left margin, divided by the column count.
        EXPECT_EQ(p.ColumnWidth(), (Printer()->PageWidth() - 354) / 8);
        p.DrawRule(0, 7);
        EXPECT_EQ(p.GetLine(), 3);

        bool broke = false;
        for (int row = 0; row < 500 && !broke; ++row) {
            for (int c = 0; c < 8; ++c)
                p.PrintColumnText(c, "R" + std::to_string(row) + "C" + std::to_string(c), c % 3);
            // An empty text in mode 3 reports whether the page is full; when it is, a new page has
            // begun and the line counter is back at 0.
            broke = p.PrintColumnText(0, "", 3);
            if (broke) {
                EXPECT_EQ(p.GetLine(), 0); // the next row starts at the top margin
                rowsOnFirstPage = row + 1;
            } else {
                p.AdvanceLines(1);
            }
        }
        ASSERT_TRUE(broke);
        EXPECT_EQ(Printer()->PageNumber(), 2);
        p.PrintColumnText(2, "12.5", 2);
        font->SetSize(10);
        font->SetStyle(0);
        // Mode 2 right-aligns, so "12.5" ends at the right edge of column 2, three column widths
        // past the left margin, measured in the 10 point regular font.
        rightEdge = 3 * p.ColumnWidth() + 354;
        valueWidth = Printer()->Canvas()->TextWidth("12.5");
        p.PrintColumnText(0, "After", 0);
        p.AdvanceLines(1);
        p.EndPrint();
    }
    EXPECT_TRUE(seam.Done());
    EXPECT_GT(rowsOnFirstPage, 10);

    ASSERT_EQ(PdfPages(pdf), 2);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    for (const char* s : {"Tool", "The printing date", "R0C0", "R0C7", "After", "12.5"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    const std::string last = "R" + std::to_string(rowsOnFirstPage - 1) + "C0";
    EXPECT_NE(text.find(last), std::string::npos);

    // Positions, relative to the left margin (the text of row 0, column 0):
    // the centred title measured from the page's edge, "12.5" ending at the
    // right edge of column 2. 600 pixels are 72 points.
    const auto left = WordLeft(pdf, "R0C0");
    const auto title = WordLeft(pdf, "Tool");
    const auto value = WordLeft(pdf, "12.5");
    ASSERT_TRUE(left && title && value);
    // 600 pixels are 72 points at this resolution, so pixel offsets from the left margin are
    // scaled by 72 / 600 before comparing, within one point.
    EXPECT_NEAR(*title - *left, (titleX - 354) * 72.0 / 600, 1.0);
    EXPECT_NEAR(*value - *left, (rightEdge - valueWidth - 354) * 72.0 / 600, 1.0);

    // The section exists with the defaults afterwards.
    TIniFile f(ini);
    // After a run with no Printer section, every key has been written with its default.
    struct Key {
        const char* key;
        const char* value;
    } keys[] = {{"LeftMargin", "15"},         {"TopMargin", "5"},
                {"FontName", "Arial"},        {"FontSize", "10"},
                {"FontStyle_Bold", "0"},      {"FontStyle_Italic", "0"},
                {"FontStyle_Underline", "0"}, {"FontStyle_StrikeOut", "0"}};
    for (const Key& k : keys)
        EXPECT_EQ(f.ReadString("Printer", k.key, "-"), k.value) << k.key;
}

// Values written before the run are used; with the print dialog cancelled BeginPrint returns false
// and no PDF appears, while the missing FontSize is still added with 10.
TEST_F(PrintOut, SettingsFromTheSectionAndCancelledDialog) {
    {
        TIniFile f(ini);
        f.WriteInteger("Printer", "LeftMargin", 20);
        f.WriteInteger("Printer", "TopMargin", 10);
        f.WriteString("Printer", "FontName", "Courier");
        f.WriteBool("Printer", "FontStyle_Italic", true);
    }
    GTestSeam seam;
    seam.Print(false);
    {
        TPrint p(ini);
        EXPECT_EQ(p.Working().leftMargin, 20);
        EXPECT_EQ(p.Working().fontName, "Courier");
        EXPECT_EQ(p.Working().fontStyle, static_cast<unsigned>(fsItalic));
        EXPECT_FALSE(p.BeginPrint("Wave", 0)); // nothing is printed
    }
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(PdfPages(pdf), -1);
    TIniFile f(ini);
    EXPECT_EQ(f.ReadString("Printer", "LeftMargin", ""), "20");
    EXPECT_EQ(f.ReadString("Printer", "FontStyle_Italic", ""), "1");
    EXPECT_EQ(f.ReadString("Printer", "FontSize", ""), "10");
}

// Margins beyond the page or negative and font sizes of 0, below 0 or 501 fall back to the
// defaults 15, 5 and 10, yet the file keeps the values as written.
TEST_F(PrintOut, MarginsAndSizesBeyondAPageTakeTheDefaults) {
    struct Case {
        const char* left;
        const char* top;
        const char* size;
    } cases[] = {{"2147483647", "-5", "0"}, {"501", "100000000", "-12"}, {"-1", "501", "501"}};
    for (const Case& c : cases) {
        {
            TIniFile f(ini);
            f.WriteString("Printer", "LeftMargin", c.left);
            f.WriteString("Printer", "TopMargin", c.top);
            f.WriteString("Printer", "FontSize", c.size);
        }
        GTestSeam seam;
        seam.Print(true);
        {
            TPrint p(ini);
            EXPECT_EQ(p.Working().leftMargin, 15) << c.left;
            EXPECT_EQ(p.Working().topMargin, 5) << c.top;
            EXPECT_EQ(p.Working().fontSize, 10) << c.size;
            ASSERT_TRUE(p.BeginPrint("Tool", 0));
            EXPECT_EQ(p.LeftPx(), 354);
            EXPECT_EQ(p.TopPx(), 118);
            EXPECT_FALSE(p.PrintLineText("line"));
            p.EndPrint();
        }
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(PdfPages(pdf), 1);
        // The file keeps what the user wrote.
        TIniFile f(ini);
        EXPECT_EQ(f.ReadString("Printer", "LeftMargin", ""), c.left);
        EXPECT_EQ(f.ReadString("Printer", "FontSize", ""), c.size);
    }
}

// With no columns set the span is 1; afterwards it is the width of the text plus one space,
// rounded up to whole columns, as (width + column - 1) / column.
TEST_F(PrintOut, ColumnSpanCountsTheColumnsATextCovers) {
    GTestSeam seam;
    seam.Print(true);
    {
        TPrint p(ini);
        EXPECT_EQ(p.ColumnSpan("anything"), 1); // no columns yet
        ASSERT_TRUE(p.BeginPrint("Span", 0));
        p.SetColumnCount(8);
        const int column = p.ColumnWidth();
        TFont* font = Printer()->Canvas()->Font();
        font->SetSize(10);
        font->SetStyle(0);
        const std::string text = "Loadrate sampling interval (mS):";
        const int width = Printer()->Canvas()->TextWidth(text + " ");
        EXPECT_EQ(p.ColumnSpan(""), 1);
        EXPECT_EQ(p.ColumnSpan("12"), 1);
        EXPECT_EQ(p.ColumnSpan(text), (width + column - 1) / column);
        EXPECT_GT(p.ColumnSpan(text), 1);
        p.EndPrint();
    }
    EXPECT_TRUE(seam.Done());
}

} // namespace
