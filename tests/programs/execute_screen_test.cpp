// The execution windows on a real display (Xvfb): "Execute" in the middle of
// a run and "Program execute - multi" with a selection, kept as pictures in
// build/artifacts/ for a person to look at; neither cuts off a control.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCMope.h"
#include "programs/ZTQMasterCMopeM.h"
#include "tests/programs/ExecuteFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <QImage>

using namespace std::chrono_literals;

namespace {

class ExecuteScreens : public execute_test::ExecuteTest {
protected:
    void SetUp() override {
        ExecuteTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Execute");
        main_->SetBounds(0, 0, 900, 600);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        Application->ProcessMessages();
        ExecuteTest::TearDown();
    }
    void Keep(TForm& f, const char* name) {
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(ExecuteScreens, ExecuteInTheMiddleOfARun) {
    execution_->SetRun(30, 100ms);
    WriteForms("[CMope]\r\nStringGridProg1=3\r\nStringGridVal1=2\r\nStringGridProg2=12\r\n"
               "StringGridVal2=0\r\nStringGridProg3=31\r\nStringGridVal3=10\r\nActionCount=25\r\n");
    auto* w = new TCMope(main_);
    CMope = w;
    w->SNo->SetItemIndex(1);
    w->BitBtn1->Click();
    ASSERT_TRUE(RunUntil([w] { return w->StatusText() == "Execution"; }));
    Keep(*w, "programs_execute");
    GTestSeam seam;
    w->BitBtn3->Click(); // the emergency stop ends the run
    EXPECT_FALSE(execution_->Running(2));
}

TEST_F(ExecuteScreens, MultiExecuteWithASelection) {
    WriteForms("[CMopeM]\r\nGridRows1=1,3,4,1,5,\r\nGridRows2=0,7,,0,,\r\n"
               "GridRows5=1,31,1,0,,\r\nGridRows15=0,,,1,9,10\r\nExecutionFrequency=12\r\n");
    auto* w = new TCMopeM(main_);
    w->ErCnt->SetCaption("3");
    Keep(*w, "programs_execute_multi");
    // Selected spindles are drawn on their own colour.
    const QImage image = w->Widget()->grab().toImage();
    int selected = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            selected += c.red() == 195 && c.green() == 193 && c.blue() == 255;
        }
    EXPECT_GT(selected, 200);
    w->Free();
}

} // namespace
