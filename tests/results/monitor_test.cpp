// The numerical monitor with the store filled directly: display modes,
// filters, hidden columns, captions, NG cells and the judge code click.
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCNumeL.h"
#include "results/ZTQMasterCNumeS.h"
#include "tests/results/ResultsFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include "core/services/Language.h"
#include "platform/Profile.h"

using results_test::J;
using results_test::MakeResult;

namespace {

// Fixture that keeps the monitor it opens in the global CNume. TearDown can then delete whatever a
// test leaves open, and CloseWindow can check that closing cleared that global.
class MonitorTest : public results_test::ResultsTest {
protected:
    // Each call makes a new window and overwrites CNume. A test that opens twice must first close
    // the window through CloseWindow, which leaves CNume null.
    TCNume* Open() {
        auto* w = new TCNume(nullptr);
        CNume = w;
        return w;
    }
    // Closes the window as the user does (settings are saved) and lets the
    // deferred free run.
    void CloseWindow(TCNume* w) {
        w->Close();
        Application->ProcessMessages();
        EXPECT_EQ(CNume, nullptr);
    }
    void TearDown() override {
        // After CloseWindow or Esc, CNume is already null, and deleting a null pointer does
        // nothing.
        delete CNume;
        results_test::ResultsTest::TearDown();
    }
    // Filled data rows of the last rebuild (mode 0).
    static int Shown(TCNume* w) { return w->rowCount; }
};

TEST_F(MonitorTest, HistoryListsTheNewestFirstAndNewModeKeepsOnePerSpindle) {
    // Arguments are spindle, program and index. Column 0 shows the spindle, column 1 the program
    // and column 2 the index, and the first record given to Fill is listed on top.
    Fill({MakeResult(3, 1, 20), MakeResult(5, 2, 7), MakeResult(3, 1, 10)});
    TCNume* w = Open();
    ASSERT_EQ(w->displayMode, 0);
    // In history mode there is one grid row per record plus the header: 1 + 3.
    EXPECT_EQ(w->StringGrid->RowCount(), 1 + 3);
    EXPECT_EQ(w->CellText(2, 1), "20");
    EXPECT_EQ(w->CellText(2, 3), "10");
    EXPECT_EQ(w->StringGrid->Cells(4, 0), "P.Load");
    EXPECT_EQ(w->StringGrid->LeftCol(), 0); // the Spindle column is in view

    w->BitBtn1->Click(); // Display: to New
    ASSERT_EQ(w->displayMode, 1);
    // Mode 1 always has the header plus 32 spindle rows, whatever the store holds.
    EXPECT_EQ(w->StringGrid->RowCount(), 1 + 32);
    // Spindle 3 has indexes 20 and 10, and only 20, the one nearer the top of the store, is kept.
    EXPECT_EQ(w->CellText(2, 3), "20"); // row 3 is spindle 3: the newer record only
    EXPECT_EQ(w->CellText(2, 5), "7");
    // A spindle without results shows its number and empty cells.
    EXPECT_EQ(w->CellText(0, 1), "01");
    EXPECT_EQ(w->CellText(2, 1), "");
    EXPECT_EQ(w->CellText(0, 32), "32");
}

TEST_F(MonitorTest, JudgementFilterKeepsOkOrEverythingElse) {
    Fill({MakeResult(1, 1, 1, J::Ok), MakeResult(1, 1, 2, J::Ng), MakeResult(1, 1, 3, J::Alarm),
          MakeResult(1, 1, 4, J::Stop), MakeResult(1, 1, 5, J::Error)});
    TCNume* w = Open();
    // Judge 0 keeps all five records, 1 keeps only OK, and 2 keeps NG, Alarm, Stop and Error
    // alike.
    struct Case {
        int judge;
        std::vector<std::string> indexes;
    } cases[] = {{0, {"1", "2", "3", "4", "5"}}, {1, {"1"}}, {2, {"2", "3", "4", "5"}}};
    for (const Case& c : cases) {
        w->filter.Judge() = c.judge;
        // Writing the filter directly does not rebuild the grid, so the refresh is called
        // explicitly.
        w->RefreshNumerical();
        ASSERT_EQ(Shown(w), static_cast<int>(c.indexes.size())) << "filter " << c.judge;
        for (size_t i = 0; i < c.indexes.size(); ++i)
            EXPECT_EQ(w->CellText(2, static_cast<int>(i) + 1), c.indexes[i]) << c.judge;
    }
}

TEST_F(MonitorTest, ClearingEverySpindleBoxLeavesOneEmptyRow) {
    Fill({MakeResult(1, 1, 1), MakeResult(2, 3, 2)});
    TCNume* w = Open();
    ASSERT_EQ(Shown(w), 2);
    // The seam runs the queued handler when the dialog goes modal, and Done is checked after the
    // click that opened it.
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& dlg = dynamic_cast<TCNumeL&>(f);
        EXPECT_TRUE(dlg.Find<TCheckBox>("Scb2")->Checked());
        // BitBtn2 clears only the spindle boxes, as the check on Pcb3 below confirms.
        dlg.BitBtn2->Click();                                // ALL OFF of the spindle group
        EXPECT_TRUE(dlg.Find<TCheckBox>("Pcb3")->Checked()); // the other group is untouched
        dlg.BitBtn5->Click();                                // OK
    });
    w->BitBtn4->Click(); // Filter
    EXPECT_TRUE(seam.Done());
    for (int n = 1; n <= 32; ++n)
        EXPECT_EQ(w->filter.Spindle(n), 0);
    EXPECT_EQ(Shown(w), 0);
    // With no passing record the grid still holds the header and one empty row.
    EXPECT_EQ(w->StringGrid->RowCount(), 2);
    EXPECT_EQ(w->CellText(0, 1), "");

    // In mode 1 the 32 rows show only their numbers.
    w->BitBtn1->Click();
    // In mode 1 all 32 rows stay even when every spindle is filtered out. Spindle 2 has a record,
    // yet its cells are empty because the filter hides it.
    EXPECT_EQ(w->StringGrid->RowCount(), 33);
    EXPECT_EQ(w->CellText(0, 2), "02");
    EXPECT_EQ(w->CellText(2, 2), "");
}

TEST_F(MonitorTest, FilterDialogCancelWritesNothingAndProgramFilterApplies) {
    Fill({MakeResult(1, 1, 1), MakeResult(1, 2, 2)});
    TCNume* w = Open();
    GTestSeam seam;
    // The first opening is cancelled, so the program ALL OFF must leave Program(1) at 1 and both
    // records shown.
    seam.Modal([](TForm& f) {
        auto& dlg = dynamic_cast<TCNumeL&>(f);
        dlg.BitBtn4->Click(); // ALL OFF of the programs
        dlg.BitBtn6->Click(); // Cancel
    });
    // The second opening unticks only program 1 and picks judge 2, then confirms.
    seam.Modal([](TForm& f) {
        auto& dlg = dynamic_cast<TCNumeL&>(f);
        dlg.Find<TCheckBox>("Pcb1")->SetChecked(false);
        dlg.Jud->SetItemIndex(2);
        dlg.BitBtn5->Click();
    });
    w->BitBtn4->Click();
    EXPECT_EQ(w->filter.Program(1), 1);
    EXPECT_EQ(Shown(w), 2);
    w->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->filter.Program(1), 0);
    EXPECT_EQ(w->filter.Judge(), 2);
    // Program 1 hidden, and both records judge OK: nothing passes NG only.
    EXPECT_EQ(Shown(w), 0);
    w->filter.Judge() = 0;
    w->RefreshNumerical();
    ASSERT_EQ(Shown(w), 1);
    // The one record left is program 2, shown as "02" in column 1.
    EXPECT_EQ(w->CellText(1, 1), "02");
}

TEST_F(MonitorTest, SpindleThirtyTwoIsListedInItsOwnRow) {
    // Spindle 32 is the top of the 1..32 range and fills the last row of mode 1.
    Fill({MakeResult(32, 4, 33)});
    TCNume* w = Open();
    ASSERT_EQ(Shown(w), 1);
    EXPECT_EQ(w->CellText(2, 1), "33");
    w->BitBtn1->Click(); // New: one row per spindle
    EXPECT_EQ(w->CellText(0, 32), "32");
    EXPECT_EQ(w->CellText(2, 32), "33");
    EXPECT_EQ(w->CellText(2, 31), "");
}

TEST_F(MonitorTest, NumbersOutsideTheFilterRangesAreNeverShown) {
    ResultRecord high = MakeResult(2, 1, 9);
    // Program 40 lies above the filter words, spindle 200 above 32 and program 0 below 1. All
    // three records are dropped in both modes, and only MakeResult(6, 31, 5) with program 31 is
    // kept.
    high.Program = 40; // no filter word
    ResultRecord far = MakeResult(1, 1, 8);
    far.Spindle = 200;
    ResultRecord noProgram = MakeResult(4, 1, 7);
    noProgram.Program = 0;
    Fill({high, far, noProgram, MakeResult(6, 31, 5)});
    TCNume* w = Open();
    ASSERT_EQ(Shown(w), 1);
    EXPECT_EQ(w->CellText(2, 1), "5");
    w->BitBtn1->Click();
    EXPECT_EQ(w->CellText(2, 6), "5");
    // Spindle 2's only record has program 40, so its mode-1 row stays empty too.
    EXPECT_EQ(w->CellText(2, 2), "");
}

TEST_F(MonitorTest, HiddenColumnStaysHiddenAfterReopening) {
    TCNume* w = Open();
    // Keeps the design width so that showing the column again can be checked to restore it
    // exactly.
    const int design = w->StringGrid->ColWidths(4);
    ASSERT_GT(design, 0);
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& dlg = dynamic_cast<TCNumeS&>(f);
        EXPECT_EQ(dlg.Caption(), "Setting");
        EXPECT_TRUE(dlg.CheckBoxes[4]->Checked());
        dlg.CheckBoxes[4]->SetChecked(false); // P.Load
        dlg.BitBtn1->Click();
    });
    w->BitBtn3->Click(); // Setting
    // A hidden column gets width -1.
    EXPECT_EQ(w->StringGrid->ColWidths(4), -1);
    CloseWindow(w);
    // Closing writes one ItemChecked flag per box index to the CNume section of the forms file: 0
    // for the unticked P.Load, 1 for the others.
    EXPECT_EQ(GetPrivateProfileString("CNume", "ItemChecked4", "", FormsFile()), "0");
    EXPECT_EQ(GetPrivateProfileString("CNume", "ItemChecked5", "", FormsFile()), "1");

    w = Open();
    EXPECT_EQ(w->StringGrid->ColWidths(4), -1);
    // The reopened window reads the saved flag back before the dialog is shown.
    EXPECT_EQ(w->columnSet.Visible[4], 0);
    seam.Modal([](TForm& f) {
        auto& dlg = dynamic_cast<TCNumeS&>(f);
        EXPECT_FALSE(dlg.CheckBoxes[4]->Checked());
        dlg.CheckBoxes[4]->SetChecked(true);
        dlg.BitBtn1->Click();
    });
    w->BitBtn3->Click();
    EXPECT_EQ(w->StringGrid->ColWidths(4), design);
    // Cancel (or Esc) keeps the flags.
    seam.Modal([](TForm& f) {
        auto& dlg = dynamic_cast<TCNumeS&>(f);
        dlg.CheckBoxes[0]->SetChecked(false);
        char esc = 27;
        dlg.FormKeyPress(&dlg, esc);
    });
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->columnSet.Visible[0], 1);
}

TEST_F(MonitorTest, DisplayButtonNamesTheOtherModeAndTheCaptionTheShownOne) {
    TCNume* w = Open();
    // The button names the mode it switches to, while the caption names the mode on screen.
    EXPECT_EQ(w->BitBtn1->Caption(), "New");
    EXPECT_EQ(w->Caption(), "Numerical - History");
    w->BitBtn1->Click();
    EXPECT_EQ(w->BitBtn1->Caption(), "History");
    EXPECT_EQ(w->Caption(), "Numerical - New");
    CloseWindow(w);
    // The mode is kept for the next opening.
    w = Open();
    EXPECT_EQ(w->displayMode, 1);
    EXPECT_EQ(w->Caption(), "Numerical - New");
    EXPECT_TRUE(w->BitBtn2->Enabled()); // Receive opens the file viewer
}

TEST_F(MonitorTest, StoredSettingsOutsideTheirRangesTakeTheDefaults) {
    // DisplayMode 7, Judge -3 and FormWidth -5 fall back to 0, 0 and the design width. Scb2=0 is
    // in range and is kept, hiding spindle 2, while the NG record of spindle 1 still shows because
    // the judge filter reverted to all.
    WriteForms("[CNume]\nDisplayMode=7\nJudge=-3\nScb2=0\nFormWidth=-5\n");
    Fill({MakeResult(1, 1, 1, J::Ng), MakeResult(2, 1, 2)});
    TCNume* w = Open();
    EXPECT_EQ(w->displayMode, 0);
    EXPECT_EQ(w->filter.Judge(), 0);
    EXPECT_EQ(w->Width(), TCNume::kDesignWidth);
    ASSERT_EQ(Shown(w), 1); // spindle 2 switched off
    EXPECT_EQ(w->CellText(0, 1), "01");
}

TEST_F(MonitorTest, EscClosesTheWindow) {
    TCNume* w = Open();
    char key = 27;
    w->FormKeyPress(w, key);
    // The handler clears the key to consume Esc. The window is freed only once messages are
    // processed, which then nulls CNume.
    EXPECT_EQ(key, 0);
    Application->ProcessMessages();
    EXPECT_EQ(CNume, nullptr);
}

TEST_F(MonitorTest, NgValuesAreDrawnRedAndBold) {
    ResultRecord ng = MakeResult(1, 1, 1, J::Ng);
    // Only the P.Load cell is marked from the code. The Judge cell is marked from the NG
    // judgement, while P.Stroke and the OK record's cells stay plain.
    ng.JudgeCode = 0x0002 << 16; // P.Load by the high half
    Fill({ng, MakeResult(2, 1, 2)});
    TCNume* w = Open();
    EXPECT_TRUE(w->CellIsNg(4, 1));            // P.Load
    EXPECT_TRUE(w->CellIsNg(kColumnJudge, 1)); // Judge "NG"
    EXPECT_FALSE(w->CellIsNg(5, 1));           // P.Stroke
    EXPECT_FALSE(w->CellIsNg(4, 2));           // the OK record
    EXPECT_FALSE(w->CellIsNg(4, 0));           // the header
    EXPECT_EQ(w->CellText(kColumnJudge, 1), "NG");

    // Paints one cell into an off-screen 120 by 20 bitmap and counts the pixels that are exactly
    // clRed.
    auto redPixels = [&](int col, int row) {
        TBitmap bmp(120, 20);
        const TRect rect(0, 0, 120, 20);
        w->PaintCellTo(bmp.Canvas(), col, row, rect);
        int red = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                red += bmp.Pixel(x, y) == clRed;
        return red;
    };
    EXPECT_GT(redPixels(4, 1), 0);
    EXPECT_EQ(redPixels(4, 2), 0);
}

TEST_F(MonitorTest, JudgeCodeClickOpensTheViewOnlyOnAFilledRow) {
    ResultRecord r = MakeResult(4, 2, 33, J::Ng);
    // The same bit is set in both halves of JudgeCode and in JudgeEnable, and the view reports the
    // P_LOAD row as "+-NG".
    r.JudgeCode = 0x00020002;
    r.JudgeEnable = 0x0002;
    Fill({r});
    TCNume* w = Open();
    GTestSeam seam;
    // Another column, and an empty row (mode 1, spindle 1): nothing opens.
    w->StringGrid->FocusCell(kColumnJudge, 1);
    w->StringGridClick(w->StringGrid);
    w->BitBtn1->Click();
    w->StringGrid->FocusCell(kColumnJudgeCode, 1);
    w->StringGridClick(w->StringGrid);
    // An empty seam log shows that neither click opened a dialog.
    EXPECT_EQ(seam.Log.size(), 0u);

    seam.Modal([](TForm& f) {
        auto& view = dynamic_cast<TCNumeJ&>(f);
        EXPECT_EQ(CNumeJ, &view);
        EXPECT_EQ(view.record.Index, 33);
        EXPECT_EQ(view.CellText(1, 2), "+-NG"); // P_LOAD
        view.BitBtn1->Click();
    });
    // In mode 1 a row number equals the spindle number, so spindle 4's record is on row 4.
    w->StringGrid->FocusCell(kColumnJudgeCode, 4); // spindle 4's row
    w->StringGridClick(w->StringGrid);
    EXPECT_TRUE(seam.Done());
    // The view is freed after the modal returns, and only once messages run is CNumeJ cleared.
    Application->ProcessMessages();
    EXPECT_EQ(CNumeJ, nullptr);

    // The same by a mouse click on the cell, in the history.
    w->BitBtn1->Click();
    // The window is widened so that the judge code column gets a visible cell rectangle to click.
    w->SetBounds(0, 0, 1400, 300);
    const TRect cell = w->StringGrid->CellRect(kColumnJudgeCode, 1);
    ASSERT_GT(cell.Width(), 0);
    seam.Modal([](TForm& f) { dynamic_cast<TCNumeJ&>(f).BitBtn1->Click(); });
    const QPointF at(cell.left + 5, cell.top + 5);
    QWidget* grid = w->StringGrid->Widget();
    // A real press and release on the grid widget takes the mouse path to the click handler, not a
    // direct call to StringGridClick.
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
    EXPECT_TRUE(seam.Done());
}

TEST(DisplayFilter, ShowsTheWordsAndWritesThemOnOk) {
    NumericFilter filter{};
    filter.Spindle(7) = 1;
    // The dialog ticks a box for any non-zero word and writes 1 for every ticked box on OK, so 5
    // comes back as 1.
    filter.Program(31) = 5; // any non-zero word means shown
    filter.Judge() = 1;
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCNumeL&>(f);
        EXPECT_TRUE(d.Find<TCheckBox>("Scb7")->Checked());
        EXPECT_FALSE(d.Find<TCheckBox>("Scb8")->Checked());
        EXPECT_TRUE(d.Find<TCheckBox>("Pcb31")->Checked());
        EXPECT_EQ(d.Jud->ItemIndex(), 1);
        d.BitBtn3->Click(); // ALL ON of the programs
        d.BitBtn5->Click();
    });
    // The dialog edits the filter through the pointer it is given, and the queued handler runs
    // inside ShowModal.
    auto* d = new TCNumeL(nullptr, &filter);
    EXPECT_EQ(d->ShowModal(), mrOk);
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
    EXPECT_EQ(filter.Spindle(7), 1);
    EXPECT_EQ(filter.Spindle(8), 0);
    for (int n = 1; n <= 31; ++n)
        EXPECT_EQ(filter.Program(n), 1);
    EXPECT_EQ(filter.Judge(), 1);
}

TEST_F(MonitorTest, ShippedLanguageFileKeepsTheTexts) {
    // Loads the language file from the source tree. The texts read from it must match the built-in
    // English ones checked in the other tests.
    TLanguage lang(std::string(ND_SOURCE_DIR) + "/data/Language.gls");
    // The global is reset at the end so later tests fall back to the built-in texts.
    Language = &lang;
    TCNume* w = Open();
    EXPECT_EQ(w->Caption(), "Numerical - History");
    EXPECT_EQ(w->modeText[0], "New");
    EXPECT_EQ(w->modeText[1], "History");
    EXPECT_EQ(w->BitBtn3->Caption(), "Setting");
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCNumeL&>(f);
        EXPECT_EQ(d.Jud->Caption(), "Judge");
        EXPECT_EQ(d.Jud->Items()->Count(), 3);
        EXPECT_EQ(d.BitBtn4->Caption(), "ALL OFF");
        d.BitBtn6->Click();
    });
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCNumeS&>(f);
        EXPECT_EQ(d.CheckBoxes[27]->Caption(), "Work position");
        EXPECT_EQ(d.GroupBox1->Caption(), "Display data selection");
        d.BitBtn2->Click();
    });
    // Handlers are consumed in queue order, so the Filter click must come before the Setting
    // click.
    w->BitBtn4->Click();
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    Language = nullptr;
}

} // namespace
