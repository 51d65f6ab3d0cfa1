// The wave parameters dialog: its rows by the wave window's mode, the two
// grids with the colour dialog and the line pop-up, the zone page, and the
// sampling and judge words against the emulator over UDP on loopback.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Chart.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCWaveP.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/results/WaveFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
using wave_test::MakeWave;

namespace {

// Word addresses in area 'R' used with the emulator: kSampling starts the four sampling words
// (start, end, interval and count, as the detail page shows them), and kJudge is the single judge
// word.
constexpr uint32_t kSampling = 47200;
constexpr uint32_t kJudge = 47205;

// Adds a controller link that opens only when first used, plus dialog helpers; setting_ is the
// block each dialog reads when it is built and writes back on OK.
class WaveParamTest : public wave_test::WaveTest {
protected:
    void SetUp() override {
        WaveTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / "Message.gls",
                                   dir_ / "Message.gls");
        folder_->Start(ndtest::ProgramFolder::Shared::Utils);
    }
    void TearDown() override {
        // Only a link that Comms() opened is closed, and the emulator is stopped after the link
        // and before the base fixture tears down.
        if (comms_) {
            WinComms->Close();
            emulator_.Stop();
        }
        WaveTest::TearDown();
    }
    // The controller access object against the emulator on loopback.
    TWinComms& Comms() {
        // Opens once, on first use: the emulator must already listen on the folder's port when
        // Open runs, and warnings do nothing, so failures show only through the EXPECTs.
        if (!comms_) {
            EXPECT_TRUE(emulator_.ListenUdp(folder_->Port(), "127.0.0.2"));
            WinComms->ShowWarning = [](int) {};
            EXPECT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
            comms_ = true;
        }
        return *WinComms;
    }
    // A dialog on the fixture's block, shown (its lists and grids filled).
    TCWaveP* Dialog(int spindle, int withReferences, const std::string& forms = {}) {
        // The forms file is written before the dialog is built, so values such as JSpindleNo are
        // in place when it reads them; FormShow is called directly because the dialog is never
        // shown modally here.
        WriteForms(forms);
        auto* d = new TCWaveP(spindle, &setting_, withReferences, nullptr);
        d->FormShow(d);
        return d;
    }
    static void ShowPage(TCWaveP* d, int page) {
        // The page handler is called by hand after the index is set; on the judge and detail pages
        // it fills the lists from the controller.
        d->PageControl1->SetActivePageIndex(page);
        d->PageControlChange(d->PageControl1);
    }
    // A left click in the middle of a cell.
    static void ClickCell(TStringGrid* grid, TCWaveP* d, int col, int row) {
        // The centre of the cell is the average of its opposite edges in grid pixels.
        const TRect r = grid->CellRect(col, row);
        d->StringGridMouseUp(grid, mbLeft, 0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::string History() const { return mainwin::ReadFile(dir_ / "OperationHistory.txt"); }
    // Counts valid write frames to one area and address in the emulator's log; comparing counts
    // before and after a click shows that the click sent no write.
    size_t Writes(char area, uint32_t address) {
        size_t n = 0;
        for (const emu::LogEntry& e : emulator_.Log())
            if (e.valid && e.request.command == 'W' && e.request.area == area &&
                e.request.address == address)
                ++n;
        return n;
    }

    emu::Emulator emulator_;
    bool comms_ = false;
};

TEST_F(WaveParamTest, RowsFollowTheModeAndEverySlotRecordIsWrittenBack) {
    // Slot s gets width s%5+1, colour 0x010101*s and shown s%2; slot 31's colour 0x123456 is
    // 1193046 in decimal, which is what the Ref2 row shows.
    for (int s = 0; s < 32; ++s) {
        setting_.Slot[s] = {s % 5 + 1, 0x010101 * s, s % 2};
    }
    setting_.Slot[31].Colour = 0x123456;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        WaveSetting before = setting_;
        TCWaveP* d = Dialog(0, mode);
        // Mode 0 has a heading row and the 30 numbered slots, 31 rows; mode 1 adds Ref1 and Ref2
        // for slots 30 and 31, 33 rows.
        ASSERT_EQ(d->StringGrid1->RowCount(), mode == 0 ? 31 : 33);
        EXPECT_EQ(d->StringGrid1->Cells(0, 1), "01");
        EXPECT_EQ(d->StringGrid1->Cells(0, 30), "30");
        if (mode == 1) {
            EXPECT_EQ(d->StringGrid1->Cells(0, 31), "Ref1");
            EXPECT_EQ(d->StringGrid1->Cells(0, 32), "Ref2");
            EXPECT_EQ(d->StringGrid1->Cells(1, 32), "1193046");
        }
        // Row 4 is slot 3: shown is 3%2 = 1 in column 2, and width is 3%5+1 = 4 in column 3.
        EXPECT_EQ(d->StringGrid1->Cells(2, 4), "1");
        EXPECT_EQ(d->StringGrid1->Cells(3, 4), "4");
        // A display cell toggles; OK writes all 32 records.
        ClickCell(d->StringGrid1, d, TCWaveP::kColDisplay, 1);
        d->BitBtn2->Click();
        EXPECT_EQ(d->ModalResult(), mrOk);
        EXPECT_EQ(setting_.Slot[0].Shown, 1);
        // Slot 0 started hidden (0%2); with that one change, the whole block must match byte for
        // byte, including slots 30 and 31 in mode 0.
        before.Slot[0].Shown = 1;
        EXPECT_EQ(std::memcmp(&setting_, &before, sizeof setting_), 0);
        // Cancel leaves the block alone.
        ClickCell(d->StringGrid1, d, TCWaveP::kColDisplay, 1);
        d->BitBtn3->Click();
        EXPECT_EQ(d->ModalResult(), mrCancel);
        EXPECT_EQ(setting_.Slot[0].Shown, 1);
        d->Free();
        // Slot 0 is hidden again so the next mode starts from the same block.
        setting_.Slot[0].Shown = 0;
    }
}

TEST_F(WaveParamTest, CellsThatAreNoNumberAndTheZonePage) {
    // Zone from the controller (source 0, the first Kin page) with table 7, which the page shows
    // as "07".
    setting_.ZoneShown = 1;
    setting_.ZoneSource = 0;
    setting_.ZoneTable = 7;
    std::strcpy(setting_.ZonePath, "/x/old.ggz");
    TCWaveP* d = Dialog(0, 0);
    EXPECT_TRUE(d->Use->Checked());
    EXPECT_EQ(d->Kin->ActivePageIndex(), 0);
    EXPECT_EQ(d->ZNo->Text(), "07");
    EXPECT_EQ(d->Nam->Text(), "/x/old.ggz");
    // Cells that hold no number: the colour falls back to the grid's own colour, and the width to
    // 0.
    d->StringGrid1->SetCells(TCWaveP::kColColour, 2, "blue");
    d->StringGrid1->SetCells(TCWaveP::kColLine, 2, "thick");
    d->StringGrid1->SetColor(clWindow);
    d->ZNo->SetItemIndex(-1); // no table chosen keeps the number
    // Unchecking Use clears ZoneShown on OK.
    d->Use->SetChecked(false);
    d->BitBtn2->Click();
    EXPECT_EQ(setting_.Slot[1].Colour, static_cast<int32_t>(ColorToRGB(clWindow)));
    EXPECT_EQ(setting_.Slot[1].LineWidth, 0);
    EXPECT_EQ(setting_.ZoneTable, 7);
    EXPECT_EQ(setting_.ZoneShown, 0);
    d->Free();
}

TEST_F(WaveParamTest, ZoneFileIsCheckedOnlyWhenItIsTheSource) {
    GTestSeam seam;
    // Zone from a file that does not exist: OK shows the box and ModalResult stays 0, so the
    // dialog would stay open.
    setting_.ZoneSource = 1;
    std::strcpy(setting_.ZonePath, (dir_ / "missing.ggz").string().c_str());
    TCWaveP* d = Dialog(0, 1);
    seam.Box(IDOK, "zone file does not exist");
    d->BitBtn2->Click();
    EXPECT_EQ(d->ModalResult(), 0);
    // Another source: the name is never looked at.
    d->Kin->SetActivePageIndex(0);
    d->BitBtn2->Click();
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_EQ(setting_.ZoneSource, 0);

    // "Open": a path the block cannot hold is refused, a good one taken.
    const std::string longPath = "/" + std::string(255, 'z') + ".ggz";
    const std::string good = (dir_ / "zone.ggz").string();
    // The seam answers the two file dialogs in order: the first gives a 260-character path, which
    // is refused with the box and leaves Nam at the old name; the second gives the good path.
    seam.File(longPath).Box(IDOK, "could not be read").File(good);
    d->Kin->SetActivePageIndex(1);
    d->BitBtn4->Click();
    EXPECT_EQ(d->Nam->Text(), (dir_ / "missing.ggz").string());
    d->BitBtn4->Click();
    EXPECT_EQ(d->Nam->Text(), good);
    // The chosen file is created only now, so the existence check on OK passes.
    std::ofstream(good) << std::string(1224, '\0');
    // ModalResult is reset from the earlier mrOk so that this OK's own result is what gets
    // checked.
    d->SetModalResult(0);
    d->BitBtn2->Click();
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_STREQ(setting_.ZonePath, good.c_str());
    EXPECT_EQ(setting_.ZoneSource, 1);
    EXPECT_TRUE(seam.Done());
    d->Free();
}

TEST_F(WaveParamTest, JudgePageReadsAndWritesTheJudgeWord) {
    // The link is opened before the dialog so its page handler can reach the emulator.
    Comms();
    // In 0x0805 the high byte 8 reads as R1_LOAD and the low byte 5 as F_STRK.
    emulator_.Set(3, 'R', kJudge, 0x0805);
    // The saved JSpindleNo=2 puts the page on spindle 03, whose word was set and which the history
    // line names.
    TCWaveP* d = Dialog(0, 0, "[CWaveP]\nJSpindleNo=2\n");
    ShowPage(d, TCWaveP::kPageJudge);
    EXPECT_EQ(d->JLoa->Text(), "R1_LOAD");
    EXPECT_EQ(d->JStr->Text(), "F_STRK");
    EXPECT_TRUE(d->BitBtn5->Enabled());

    // A load code with no item: no selection and no Transmit.
    emulator_.Set(3, 'R', kJudge, 0x0705);
    // BitBtn7 reads the judge word again, now 0x0705.
    d->BitBtn7->Click();
    EXPECT_EQ(d->JLoa->ItemIndex(), -1);
    EXPECT_EQ(d->JStr->Text(), "F_STRK");
    EXPECT_FALSE(d->BitBtn5->Enabled());

    GTestSeam seam;
    seam.Box(IDOK, "completed");
    d->JLoa->SetItemIndex(5); // R2_LOAD (12)
    // The selection handler is called by hand after the index is set, before Transmit (BitBtn5) is
    // clicked.
    d->SelectionChange(d->JLoa);
    d->BitBtn5->Click();
    // Transmit puts code 12 in the high byte and keeps the stroke byte: 0x0C05.
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(3, 'R', kJudge)), 0x0C05);
    EXPECT_NE(History().find("\"Wave - Judge\",\"03\",\"WOH_TRANSMIT\""), std::string::npos)
        << History();
    EXPECT_TRUE(seam.Done());
    d->Free();
}

TEST_F(WaveParamTest, DetailPageReadsAndWritesTheSamplingWords) {
    Comms();
    // Spindle 5 holds start 2, end 9, interval 16 and count 800; spindle 6 holds an interval of 7,
    // which the list lacks.
    emulator_.SetWords(5, 'R', kSampling, {2, 9, 16, 800});
    emulator_.SetWords(6, 'R', kSampling, {1, 3, 7, 500});
    TCWaveP* d = Dialog(5, 0);
    EXPECT_EQ(d->SNo->Text(), "05");
    ShowPage(d, TCWaveP::kPageDetail);
    EXPECT_EQ(d->Sta->Text(), "2");
    EXPECT_EQ(d->End->Text(), "9");
    EXPECT_EQ(d->Val->Text(), "16");
    EXPECT_EQ(d->Cnt->Text(), "800");
    EXPECT_TRUE(d->BitBtn1->Enabled());

    // An interval the list does not hold.
    d->SNo->SetItemIndex(5);
    d->BitBtn6->Click();
    EXPECT_EQ(d->Val->ItemIndex(), -1);
    EXPECT_EQ(d->Cnt->Text(), "500");
    EXPECT_FALSE(d->BitBtn1->Enabled());

    // "ALL": Receive asks nothing, Transmit reaches every spindle.
    d->Val->SetItemIndex(d->Val->Items()->IndexOf("4"));
    d->SNo->SetItemIndex(32);
    ASSERT_EQ(d->SNo->Text(), "ALL");
    // The log is cleared so that an empty log shows Receive sent nothing for ALL.
    emulator_.ClearLog();
    d->BitBtn6->Click();
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(d->Val->Text(), "4");
    d->SelectionChange(d->SNo);
    GTestSeam seam;
    seam.Box(IDOK, "completed");
    // For ALL, Transmit writes start 1, end 3 and count 500, kept from spindle 06, with the chosen
    // interval 4; spindles 1, 6 and 32 are sampled, and the history names spindle 255.
    d->BitBtn1->Click();
    EXPECT_TRUE(emulator_.WaitForLog(1, 20s));
    for (int s : {1, 6, 32})
        EXPECT_EQ(emulator_.GetWords(s, 'R', kSampling, 4), (std::vector<int16_t>{1, 3, 4, 500}))
            << s;
    EXPECT_NE(History().find("\"Wave - Detail\",\"255\",\"WOH_TRANSMIT\""), std::string::npos)
        << History();
    EXPECT_TRUE(seam.Done());
    d->Free();
}

TEST_F(WaveParamTest, FailedExchangesClearTheListsAndAFailedWriteIsReported) {
    Comms();
    emulator_.SetWords(2, 'R', kSampling, {2, 9, 16, 800});
    TCWaveP* d = Dialog(2, 0);
    ShowPage(d, TCWaveP::kPageDetail);
    ASSERT_TRUE(d->BitBtn1->Enabled());

    // Writes to the sampling words get a NAK, so Transmit reports failure in a box, yet the
    // history still records the attempt for spindle 02.
    emulator_.FaultWritesTo('R', kSampling, emu::Fault::Nak);
    GTestSeam seam;
    seam.Box(IDOK, "Communication with the spindle failed");
    d->BitBtn1->Click();
    EXPECT_NE(History().find("\"Wave - Detail\",\"02\",\"WOH_TRANSMIT\""), std::string::npos)
        << History();
    EXPECT_TRUE(seam.Done());
    emulator_.ClearFaults();

    // A receive that fails leaves nothing chosen, so nothing undefined is sent.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    d->BitBtn6->Click();
    for (TComboBox* list : {d->Sta, d->End, d->Val, d->Cnt})
        EXPECT_EQ(list->ItemIndex(), -1) << list->Name();
    EXPECT_FALSE(d->BitBtn1->Enabled());
    // The write count is taken first, so the Transmit click can be shown to add none.
    const size_t writes = Writes('R', kSampling);
    d->BitBtn1->Click();
    EXPECT_EQ(Writes('R', kSampling), writes);
    emulator_.ClearFaults();
    d->Free();
}

TEST_F(WaveParamTest, ColoursAndLineWidthsThroughTheSeamRedrawTheWaveWindow) {
    // The viewer (mode 1), whose dialog shows the two Ref rows; a wave is placed in slot 0 and
    // drawn so its series can be checked after the redraw.
    TCWave* w = Open(1);
    w->model->Buffer[0] = MakeWave(1, 20);
    w->RedrawCharts(0);
    GTestSeam seam;
    // The seam answers in call order: the modal dialog, then the colour dialog for the colour
    // cell, the pop-up for the width cell, the colour dialog for the second grid's cell, and the
    // colour dialog for the background panel.
    seam.Modal([&](TForm& f) {
            auto& d = static_cast<TCWaveP&>(f);
            EXPECT_EQ(d.StringGrid1->RowCount(), 33);
            ClickCell(d.StringGrid1, &d, TCWaveP::kColColour, 1);
            ClickCell(d.StringGrid1, &d, TCWaveP::kColLine, 1);
            ClickCell(d.StringGrid2, &d, 2, 1);
            d.Panel_BackColorClick(d.Panel_BackColor);
            d.BitBtn2->Click();
        })
        .Color(RGB(10, 200, 30))
        .Popup("4")
        .Color(RGB(1, 2, 3))
        .Color(RGB(250, 250, 250));
    // BitBtn[1] opens the parameters dialog; after OK the window holds the new block and its
    // charts show the new colour, width and background.
    w->BitBtn[1]->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->model->WaveSetting.Slot[0].Colour, static_cast<int32_t>(RGB(10, 200, 30)));
    EXPECT_EQ(w->model->WaveSetting.Slot[0].LineWidth, 4);
    EXPECT_EQ(w->model->WaveSetting.LowerColour, static_cast<int32_t>(RGB(1, 2, 3)));
    EXPECT_EQ(w->Series(0, 0)->Color(), RGB(10, 200, 30));
    EXPECT_EQ(w->Series(0, 0)->LineWidth(), 4);
    EXPECT_EQ(w->Chart[0]->BackWallColor(), RGB(250, 250, 250));
    EXPECT_EQ(w->Chart[0]->LeftAxis()->LabelsFont()->Color(), clBlack);
}

TEST_F(WaveParamTest, OkReadsTheZoneFileWhenTheZoneIsShownFromAFile) {
    // A zone file holds the raw ZoneLines bytes: the upper line has two points, the second at load
    // 7.5.
    ZoneLines zone{};
    zone.Line[0].Count = 2;
    zone.Line[0].Point[1][0] = 7.5f;
    const std::string path = (dir_ / "z.ggz").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&zone), sizeof zone);
    setting_.ZoneShown = 1;
    setting_.ZoneSource = 1;
    std::strcpy(setting_.ZonePath, path.c_str());
    // The block is saved before the window opens, so the window starts with the zone shown from
    // this file.
    WriteSetting();
    TCWave* w = Open(0);
    GTestSeam seam;
    // OK alone, with nothing changed, makes the window read the file into its zone.
    seam.Modal([](TForm& f) { static_cast<TCWaveP&>(f).BitBtn2->Click(); });
    w->BitBtn[1]->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->model->Zone.Line[0].Count, 2);
    EXPECT_FLOAT_EQ(w->model->Zone.Line[0].Point[1][0], 7.5f);
}

} // namespace
