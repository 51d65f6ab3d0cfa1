// The numerical data of the waves: the rows the wave window hands it, the
// judge code view from a JudgeCode cell, and the Data and Clear buttons.
#include "core/shell/ZTQMasterMain.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Chart.h"
#include "results/ZTQMasterCNumeJ.h"
#include "results/ZTQMasterCWaveN.h"
#include "tests/results/WaveFixture.h"
#include "tests/ui/UiTestSupport.h"

using results_test::J;
using results_test::MakeResult;
using wave_test::MakeWave;

namespace {

class WaveDataTest : public wave_test::WaveTest {
protected:
    // Slots 0 .. count - 1 hold waves of spindles 1, 2, ...; every third an NG.
    static void FillSlots(TCWave* w, int count) {
        w->model->Clear();
        for (int s = 0; s < count; ++s) {
            w->model->Buffer[s] = MakeWave(s + 1, 20);
            w->model->Buffer[s].Result = MakeResult(s + 1, 1, 100 + s, s % 3 == 0 ? J::Ng : J::Ok);
        }
    }
    static TPoint CellCentre(TCWaveN* n, int col, int row) {
        const TRect r = n->StringGrid->CellRect(col, row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(WaveDataTest, DataFillsOneRowPerSlotAndEmptiesTheRowsOfEmptySlots) {
    TCWave* w = Open(1);
    FillSlots(w, 12);
    w->BitBtn[5]->Click(); // "Data"
    TCWaveN* data = CWaveN;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->StringGrid->RowCount(), 31);
    EXPECT_EQ(data->StringGrid->Cells(0, 0), "Spindle");
    EXPECT_EQ(data->StringGrid->Cells(kColumnJudgeCode, 0), "JudgeCode");
    EXPECT_EQ(data->StringGrid->Cells(0, 12), "12");
    EXPECT_EQ(data->StringGrid->Cells(2, 12), "111");
    EXPECT_EQ(data->StringGrid->Cells(0, 13), "");
    EXPECT_EQ(data->rows[11].Spindle, 12);

    // One wave left: a redraw refills the open window, rows 2..30 end empty.
    FillSlots(w, 1);
    w->RedrawCharts(0);
    EXPECT_EQ(CWaveN, data);
    EXPECT_EQ(data->StringGrid->Cells(0, 1), "01");
    for (int row = 2; row <= 30; ++row) {
        EXPECT_EQ(data->StringGrid->Cells(0, row), "") << row;
        EXPECT_EQ(data->RowRecord(row)->Spindle, 0) << row;
    }

    // "Data" again refills the same window; "Clear" empties its rows.
    FillSlots(w, 3);
    w->BitBtn[5]->Click();
    EXPECT_EQ(CWaveN, data);
    EXPECT_EQ(data->StringGrid->Cells(0, 3), "03");
    w->BitBtn[7]->Click();
    for (int row = 1; row <= 30; ++row)
        EXPECT_EQ(data->StringGrid->Cells(0, row), "") << row;
}

TEST_F(WaveDataTest, JudgeCodeCellsAndThePopupOpenTheJudgeViewOfAFilledRow) {
    TCWave* w = Open(1);
    FillSlots(w, 12);
    w->BitBtn[5]->Click();
    TCWaveN* data = CWaveN;
    ASSERT_NE(data, nullptr);
    data->StringGrid->SetLeftCol(8); // JudgeCode in view
    data->StringGrid->SetTopRow(1);

    GTestSeam seam;
    int judged = 0;
    seam.Modal([&judged](TForm& f) {
            judged = dynamic_cast<TCNumeJ&>(f).record.Spindle;
            f.SetModalResult(mrCancel);
        })
        .Popup("JudgeTable")
        .Modal(mrCancel);
    // Row 4 (spindle 4) opens its judge view; row 20 is empty and opens nothing.
    TPoint p = CellCentre(data, kColumnJudgeCode, 4);
    data->StringGridMouseUp(data->StringGrid, mbLeft, {}, p.x, p.y);
    EXPECT_EQ(judged, 4);
    data->StringGrid->SetTopRow(15);
    p = CellCentre(data, kColumnJudgeCode, 20);
    data->StringGridMouseUp(data->StringGrid, mbLeft, {}, p.x, p.y);
    // A right click on the header opens no menu; on a data row the menu's
    // "JudgeTable" opens the view of that row.
    data->StringGrid->SetTopRow(1);
    p = CellCentre(data, 10, 0);
    data->StringGridMouseUp(data->StringGrid, mbRight, {}, p.x, p.y);
    p = CellCentre(data, 10, 2);
    data->StringGridMouseUp(data->StringGrid, mbRight, {}, p.x, p.y);
    EXPECT_EQ(data->StringGrid->Row(), 2);
    EXPECT_TRUE(seam.Done());
}

TEST_F(WaveDataTest, ColumnChoiceIsKeptInItsOwnSection) {
    TCWave* w = Open(1);
    w->BitBtn[5]->Click();
    TCWaveN* data = CWaveN;
    ASSERT_NE(data, nullptr);
    GTestSeam seam;
    seam.Modal([](TForm& f) { f.SetModalResult(mrOk); });
    data->columnSet.Visible[5] = 0;
    data->BitBtn1->Click(); // "Setting"
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(data->StringGrid->ColWidths(5), -1);
    data->BitBtn2->Click(); // "Close"
    Application->ProcessMessages();
    EXPECT_EQ(CWaveN, nullptr);
    const std::string forms = folder_->Read("Forms.gin");
    EXPECT_NE(forms.find("[CWaveN]"), std::string::npos);
    EXPECT_NE(forms.find("ItemChecked5=0"), std::string::npos);
}

} // namespace
