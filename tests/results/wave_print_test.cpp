// The wave window's print-out into a PDF, read back with the poppler tools:
// the title, the date, both tables, the comment, and the charts of the page
// on page 1 above the tables.
#include "platform/ui/Buttons.h"
#include "platform/ui/Printers.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWaveDc.h"
#include "tests/results/WaveFixture.h"
#include "tests/support/Shell.h"
#include "tests/ui/UiTestSupport.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <regex>
#include <sstream>

using wave_test::MakeWave;

namespace {

class WavePrintTest : public wave_test::WaveTest {
protected:
    void SetUp() override {
        WaveTest::SetUp();
        pdf_ = (dir_ / "wave.pdf").string();
        Printer()->SetResolution(300);
        Printer()->SetOutputFileName(pdf_);
    }
    void TearDown() override {
        Printer()->SetOutputFileName("");
        WaveTest::TearDown();
    }
    // The viewer on "4 CH" with 30 waves of spindles 1..30.
    TCWave* ViewerWithThirtyWaves() {
        TCWave* w = Open(1, "PageControlPageIndex=2\nCH4_Gra=0\nCH5_Gra=1\nCH6_Gra=2\nCH7_Gra=3\n");
        // Wide charts: all four fit on page 1 at the full width, above the tables.
        w->SetBounds(0, 0, 2400, 600);
        Application->ProcessMessages();
        for (int s = 0; s < kShownWaveSlots; ++s)
            w->model->Buffer[s] = MakeWave(s + 1, 200, 0.02f * static_cast<float>(s + 1), 2);
        w->RedrawCharts(0);
        return w;
    }
    // Answers the comment dialog with the button (1 OK, 2 Ignore, 3 Cancel)
    // after typing a comment.
    static std::function<void(TForm&)> Comment(int button) {
        return [button](TForm& f) {
            auto& d = dynamic_cast<TCWaveDc&>(f);
            d.Memo->Lines()->Add("checked by the night shift");
            TBitBtn* buttons[3] = {d.BitBtn1, d.BitBtn2, d.BitBtn3};
            buttons[button - 1]->Click();
        };
    }
    std::string Text() const { return Shell("pdftotext -layout '" + pdf_ + "' - 2>/dev/null"); }
    static int CountMatches(const std::string& text, const std::regex& line) {
        std::istringstream in(text);
        int n = 0;
        for (std::string l; std::getline(in, l);)
            n += std::regex_search(l, line);
        return n;
    }

    std::string pdf_;
};

TEST_F(WavePrintTest, ThirtyWavesWithACommentPrintTitleTablesCommentAndCharts) {
    TCWave* w = ViewerWithThirtyWaves();
    GTestSeam seam;
    seam.Modal(Comment(1)).Print(true);
    w->BitBtn[6]->Click(); // "Print"
    EXPECT_TRUE(seam.Done());

    const std::string text = Text();
    EXPECT_NE(text.find("Wave"), std::string::npos);
    EXPECT_NE(text.find("The printing date :"), std::string::npos);
    for (const char* heading : {"Color", "SP No", "Exp1", "Exp2", "SP-Pr", "P.Load", "Cycle_time",
                                "Smp.T", "S.Step", "E.Step", "Count"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    EXPECT_NE(text.find("checked by the night shift"), std::string::npos);
    // Table 1: a row per wave with the spindle alone; table 2: "spindle-program",
    // the interval 2 and the sample count 200 at its end.
    EXPECT_EQ(CountMatches(text, std::regex(R"(^\s*\d\d\s*$)")), 30);
    EXPECT_EQ(CountMatches(text, std::regex(R"(\b\d\d-02\b.*\b2\s+\d+\s+\d+\s+200\s*$)")), 30);

    // Page 1 at 72 dpi: the charts' coloured lines lie above the first
    // table's heading and span most of the page's width.
    const std::string bbox = Shell("pdftotext -f 1 -l 1 -bbox '" + pdf_ + "' - 2>/dev/null");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bbox, m, std::regex(R"re(yMin="([0-9.]+)"[^>]*>Color<)re")));
    const double headingY = std::atof(m[1].str().c_str());
    const std::string png = (dir_ / "page").string();
    Shell("pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + pdf_ + "' '" + png + "'");
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    int coloured = 0, lowest = -1, leftmost = page.width(), rightmost = -1;
    for (int y = 0; y < static_cast<int>(headingY); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.saturation() < 120 || c.value() < 120)
                continue;
            ++coloured;
            lowest = std::max(lowest, y);
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
    EXPECT_GT(coloured, 200);
    EXPECT_GT(rightmost - leftmost, page.width() * 8 / 10);
    EXPECT_LT(lowest, static_cast<int>(headingY));
}

TEST_F(WavePrintTest, CancelPrintsNothingAndIgnorePrintsWithoutTheComment) {
    TCWave* w = ViewerWithThirtyWaves();
    {
        GTestSeam seam;
        seam.Modal(Comment(3));
        w->BitBtn[6]->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    {
        GTestSeam seam;
        seam.Modal(Comment(2)).Print(true);
        w->BitBtn[6]->Click();
        EXPECT_TRUE(seam.Done());
    }
    const std::string text = Text();
    EXPECT_NE(text.find("SP-Pr"), std::string::npos);
    EXPECT_EQ(text.find("night shift"), std::string::npos);
}

} // namespace
