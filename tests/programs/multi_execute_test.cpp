// "Program execute - multi" against the emulator: broadcast starts of two
// programs in turn on the selected spindles, the NG/alarm policy, Stop, the
// intervals, the emergency stop of every ticked spindle, the refusals and the
// settings within their bounds; and the manual-window rule of the menu.
#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCMope.h"
#include "programs/ZTQMasterCMopeM.h"
#include "tests/programs/ExecuteFixture.h"
#include "tests/ui/UiTestSupport.h"

using namespace std::chrono_literals;

namespace {

class MultiExecuteTest : public execute_test::ExecuteTest {
protected:
    // Frees whichever execute window a test left open before the base fixture shuts down.
    void TearDown() override {
        if (CMopeM)
            CMopeM->Free();
        if (CMope)
            CMope->Free();
        ExecuteTest::TearDown();
    }
    TCMopeM* Open(const std::string& keys) {
        // The keys first: the first of two equal keys counts.
        WriteForms("[CMopeM]\r\n" + keys + "ProgramInterval=0\r\nSequenceInterval=0\r\n");
        auto* w = new TCMopeM(nullptr);
        // Stored in CMopeM, so TearDown frees it if the test does not.
        CMopeM = w;
        return w;
    }
    // The grid row of a spindle: selected, with its two programs (0: none).
    static void Put(TCMopeM* w, int spindle, bool selected, int first, int second) {
        // Worked example: spindle 7 lies in column 0, row 7, with its programs in columns 1 and 2.
        // Spindle 31 lies in column 3, row 15, with its programs in columns 4 and 5.
        const int col = TCMopeM::ColumnOf(spindle), row = TCMopeM::RowOf(spindle);
        w->StringGrid->SetCells(col, row, selected ? "1" : "0");
        w->StringGrid->SetCells(col + 1, row, first ? std::to_string(first) : "");
        w->StringGrid->SetCells(col + 2, row, second ? std::to_string(second) : "");
    }
    bool Finish(TCMopeM* w, std::chrono::milliseconds timeout = 60s) {
        // Waits until the window reports no run, failing after the timeout (60 s unless given).
        return RunUntil([w] { return !w->Running(); }, timeout);
    }
    // The start blocks broadcast to D000018, in order.
    std::vector<std::vector<int16_t>> StartBlocks() {
        std::vector<std::vector<int16_t>> out;
        // Only valid write requests to D000018 count, in log order.
        for (const emu::LogEntry& e : emulator_.Log())
            if (e.valid && e.request.command == 'W' && e.request.area == 'D' &&
                e.request.address == 18)
                out.push_back(e.request.words);
        return out;
    }
};

TEST_F(MultiExecuteTest, EveryCycleStartsBothProgramsOnTheSelectedSpindles) {
    // Two cycles, each starting the first program and then the second on every selected spindle.
    TCMopeM* w = Open("ExecutionFrequency=2\r\n");
    Put(w, 1, true, 3, 4);
    Put(w, 5, true, 6, 7);
    Put(w, 31, true, 8, 9);
    Put(w, 2, false, 10, 11); // not selected
    emulator_.ClearLog();
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->StringGrid->Enabled());
    EXPECT_TRUE(w->BitBtn5->Enabled());
    ASSERT_TRUE(Finish(w));

    EXPECT_EQ(Starts(1), (std::vector<int>{3, 4, 3, 4}));
    EXPECT_EQ(Starts(5), (std::vector<int>{6, 7, 6, 7}));
    EXPECT_EQ(Starts(31), (std::vector<int>{8, 9, 8, 9}));
    EXPECT_TRUE(Starts(2).empty());
    const auto blocks = StartBlocks();
    ASSERT_EQ(blocks.size(), 12u); // four starts, each block three times
    for (size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        // Blocks come in threes per start: b / 3 numbers the start, and even starts carry the
        // first programs. For b = 4 (start 1), spindle 1's word is 4 << 8 | 8 = 1032.
        const bool first = (b / 3) % 2 == 0;
        ASSERT_EQ(blocks[b].size(), 34u);
        // Word spindle - 1 holds each spindle's entry, so words 0, 4 and 30 belong to spindles 1,
        // 5 and 31. Unselected spindle 2 (word 1) and spindle 32 (word 31) stay 0.
        EXPECT_EQ(blocks[b][0], ((first ? 3 : 4) << 8) | 8);
        EXPECT_EQ(blocks[b][4], ((first ? 6 : 7) << 8) | 8);
        EXPECT_EQ(blocks[b][30], ((first ? 8 : 9) << 8) | 8);
        EXPECT_EQ(blocks[b][1], 0);
        EXPECT_EQ(blocks[b][31], 0);
        EXPECT_EQ(blocks[b][33], 1);
    }
    for (const emu::LogEntry& e : emulator_.Log()) {
        if (e.valid && e.request.command == 'W' && e.request.address == 18) {
            // Every start block is addressed to 255 rather than to one spindle.
            EXPECT_EQ(e.request.spindle, 255);
        }
    }
    // ErCnt counts the cycles run, here both. Afterwards Stop is down again and the grid is
    // editable.
    EXPECT_EQ(w->ErCnt->Caption(), "2");
    EXPECT_TRUE(w->SpeedButton2->Down());
    EXPECT_TRUE(w->StringGrid->Enabled());
}

TEST_F(MultiExecuteTest, ThePolicyDecidesWhatAnNgSpindleDoesToTheRun) {
    // Policy 0 lets an NG spindle run on, policy 1 stops only that spindle after its first start,
    // and policy 2 ends the whole run. NgResult 0x40 is not taken as NG, while 0x48 is, through
    // its 0x08 bit.
    struct Case {
        int policy;
        emu::Outcome outcome;
        size_t startsOk, startsNg;
    } cases[] = {
        {0, emu::Outcome::NgResult(0x10), 4, 4},
        {1, emu::Outcome::NgResult(0x08), 4, 1},
        {1, emu::Outcome::AlarmCode(0x0200), 4, 1},
        {1, emu::Outcome::NgResult(0x40), 4, 4}, // bit 6 is no NG here
        {2, emu::Outcome::NgResult(0x48), 1, 1},
    };
    // Each case takes a new pair of spindles (1 and 2, then 3 and 4, and so on), so an outcome
    // queued for one case cannot reach another.
    int spindle = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << k.policy << " case spindle " << spindle);
        const int ok = ++spindle, ng = ++spindle;
        execution_->Queue(ng, k.outcome);
        TCMopeM* w =
            Open("ExecutionFrequency=2\r\nNGAlarmFlg=" + std::to_string(k.policy) + "\r\n");
        Put(w, ok, true, 1, 2);
        Put(w, ng, true, 1, 2);
        ClickAsUser(w->SpeedButton1);
        ASSERT_TRUE(Finish(w));
        EXPECT_EQ(Starts(ok).size(), k.startsOk);
        EXPECT_EQ(Starts(ng).size(), k.startsNg);
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(MultiExecuteTest, AnNgSpindleAloneEndsTheRunWithItsPhase) {
    // Under policy 1 the only selected spindle fails after its first start, which ends the run
    // with no cycle counted.
    execution_->Queue(9, emu::Outcome::NgResult(0x48));
    TCMopeM* w = Open("ExecutionFrequency=3\r\nNGAlarmFlg=1\r\n");
    Put(w, 9, true, 1, 2);
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(Finish(w));
    EXPECT_EQ(Starts(9), std::vector<int>{1});
    EXPECT_EQ(w->ErCnt->Caption(), "0");
}

TEST_F(MultiExecuteTest, StopInAFirstPhaseStillRunsTheSecond) {
    TCMopeM* w = Open("ExecutionFrequency=5\r\n");
    Put(w, 3, true, 5, 6);
    ClickAsUser(w->SpeedButton1);
    // Stop is pressed at once, yet the cycle still starts its second program and ErCnt counts that
    // one cycle.
    ClickAsUser(w->SpeedButton2);
    EXPECT_TRUE(w->SpeedButton2->Down());
    ASSERT_TRUE(Finish(w));
    EXPECT_EQ(Starts(3), (std::vector<int>{5, 6}));
    EXPECT_EQ(w->ErCnt->Caption(), "1");
}

TEST_F(MultiExecuteTest, IntervalsAreWholeSecondsAndZeroIsATenthOfASecond) {
    struct Case {
        int index;
        int ms;
    } cases[] = {{0, 100}, {1, 1000}, {11, 12000}, {20, 100000}};
    // Index 1 gives 1 s, 11 gives 12 s and 20 gives 100 s, so the list is not one second per
    // index. Index 0 is the 100 ms case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        TCMopeM* w = Open("ExecutionFrequency=1\r\n");
        w->PiVal->SetItemIndex(k.index);
        Put(w, 1, true, 1, 0);
        ClickAsUser(w->SpeedButton1);
        EXPECT_EQ(w->Timer1->Interval(), k.ms);
        // Ends the started run before the window is freed.
        w->RunStop();
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(MultiExecuteTest, EmergencyStopsEveryTickedSpindleEvenBeforeARun) {
    // With no spindle ticked, the button shows message 25 and sends nothing.
    TCMopeM* w = Open("");
    GTestSeam seam;
    seam.Box(IDOK);
    emulator_.ClearLog();
    w->BitBtn5->Click();
    ASSERT_EQ(seam.Log.size(), 1u);
    EXPECT_EQ(seam.Log[0].text, Msge->Text(25));
    EXPECT_EQ(emulator_.LogSize(), 0u);

    Put(w, 3, true, 0, 0);
    Put(w, 20, true, 0, 0);
    Put(w, 4, false, 0, 0);
    w->BitBtn5->Click();
    // The stop block goes out three times.
    EXPECT_EQ(execution_->Stops(3), 3);
    EXPECT_EQ(execution_->Stops(20), 3);
    EXPECT_EQ(execution_->Stops(4), 0);

    // A spindle that still reports busy afterwards is named.
    execution_->SetBusy(20, true);
    seam.Box(IDOK, "not confirmed by spindle 20.");
    w->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
    execution_->SetBusy(20, false);
}

TEST_F(MultiExecuteTest, StartRefusesAGridWithNothingOrSomethingWrongToRun) {
    struct Case {
        const char* name;
        std::string rows;
        int message;
    } cases[] = {
        {"nothing selected", "GridRows1=0,3,4,0,5,6\r\n", 136},
        {"selected without a first program", "GridRows1=1,,4,0,,\r\n", 136},
        {"program 40", "GridRows1=1,40,4,0,,\r\n", 12},
        {"program 40 on an unselected spindle", "GridRows2=1,1,1,0,2,40\r\n", 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCMopeM* w = Open(k.rows);
        emulator_.ClearLog();
        GTestSeam seam;
        seam.Box(IDOK);
        ClickAsUser(w->SpeedButton1);
        ASSERT_EQ(seam.Log.size(), 1u);
        EXPECT_EQ(seam.Log[0].text, Msge->Text(k.message));
        EXPECT_EQ(emulator_.LogSize(), 0u);
        // After a refusal the window stays stopped with Stop down.
        EXPECT_TRUE(w->SpeedButton2->Down());
        EXPECT_FALSE(w->Running());
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(MultiExecuteTest, GridEditingAndTheButtonsThatFillIt) {
    TCMopeM* w = Open("");
    EXPECT_EQ(w->StringGrid->Cells(0, 0), "SP No.");
    EXPECT_EQ(w->StringGrid->Cells(2, 0), "Prg No.2");
    // Enter on a spindle cell toggles its flag; spindle 32 has no place.
    w->StringGrid->SetCol(3);
    // Column 3, row 2 is spindle 18.
    w->StringGrid->SetRow(2);
    char enter = '\r';
    w->StringGridKeyPress(w->StringGrid, enter);
    EXPECT_EQ(w->StringGrid->Cells(3, 2), "1");
    w->StringGridKeyPress(w->StringGrid, enter);
    EXPECT_EQ(w->StringGrid->Cells(3, 2), "0");
    // Row 16 of column 3 would be spindle 32, so the cell stays empty and SpindleAt gives 0 there.
    w->StringGrid->SetRow(16);
    w->StringGridKeyPress(w->StringGrid, enter);
    EXPECT_EQ(w->StringGrid->Cells(3, 16), "");
    EXPECT_EQ(TCMopeM::SpindleAt(3, 16), 0);
    EXPECT_EQ(TCMopeM::SpindleAt(3, 15), 31);

    // A program cell opens the keypad with the program range.
    GTestSeam seam;
    // The keypad offered for a program cell allows at most 31 and is cancelled.
    seam.Modal([](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        EXPECT_EQ(k.range.max, 31);
        EXPECT_STREQ(k.range.caption, "Program number");
        f.SetModalResult(mrCancel);
    });
    w->StringGrid->SetCol(1);
    w->StringGrid->SetRow(1);
    w->StringGridKeyPress(w->StringGrid, enter);
    EXPECT_TRUE(seam.Done());

    // BitBtn1 ticks every cell that has a spindle, leaving row 16 of column 3 empty.
    w->BitBtn1->Click();
    EXPECT_EQ(w->StringGrid->Cells(0, 16), "1");
    EXPECT_EQ(w->StringGrid->Cells(3, 15), "1");
    EXPECT_EQ(w->StringGrid->Cells(3, 16), "");
    Put(w, 7, true, 3, 4);
    // BitBtn3 clears the first-program column, BitBtn4 clears the second, and BitBtn2 unticks
    // every spindle.
    w->BitBtn3->Click();
    EXPECT_EQ(w->StringGrid->Cells(1, 7), "");
    EXPECT_EQ(w->StringGrid->Cells(2, 7), "4");
    w->BitBtn4->Click();
    EXPECT_EQ(w->StringGrid->Cells(2, 7), "");
    w->BitBtn2->Click();
    EXPECT_EQ(w->StringGrid->Cells(0, 7), "0");
}

TEST_F(MultiExecuteTest, SettingsOutsideTheirBoundsTakeTheDefaultsAndRowsRoundTrip) {
    // Each setting lies outside its range, so the window takes the defaults: frequency 1, interval
    // item 1 for both and NG policy 0. The GridRows3 row still loads.
    TCMopeM* w = Open("GridRows3=1,12,13,0,,7\r\nExecutionFrequency=0\r\nProgramInterval=50\r\n"
                      "SequenceInterval=-1\r\nNGAlarmFlg=9\r\n");
    EXPECT_EQ(w->EfCnt->Text(), "1");
    EXPECT_EQ(w->PiVal->ItemIndex(), 1);
    EXPECT_EQ(w->SiVal->ItemIndex(), 1);
    EXPECT_EQ(w->ngAlarmFlg, 0);
    EXPECT_EQ(w->StringGrid->Cells(1, 3), "12");
    EXPECT_EQ(w->StringGrid->Cells(5, 3), "7");

    // The first settings dialog picks policy 2 and confirms with BitBtn1. The second picks 1 but
    // leaves with BitBtn2, so the policy stays 2.
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& s = dynamic_cast<TCMopeMs&>(f);
        EXPECT_EQ(s.RadioGroup1->ItemIndex(), 0);
        s.RadioGroup1->SetItemIndex(2);
        s.BitBtn1->Click();
    });
    seam.Modal([](TForm& f) {
        auto& s = dynamic_cast<TCMopeMs&>(f);
        s.RadioGroup1->SetItemIndex(1);
        s.BitBtn2->Click();
    });
    w->BitBtn6->Click();
    w->BitBtn6->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->ngAlarmFlg, 2);

    // Closing clears CMopeM and writes the settings to the forms file, where the checks below read
    // them.
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CMopeM, nullptr);
    TIniFile ini(FormsFile());
    EXPECT_EQ(ini.ReadInteger("CMopeM", "NGAlarmFlg", -1), 2);
    EXPECT_EQ(ini.ReadInteger("CMopeM", "ExecutionFrequency", -1), 1);
    // The rows come back as they were saved.
    auto* again = new TCMopeM(nullptr);
    CMopeM = again;
    EXPECT_EQ(again->StringGrid->RowItems(3),
              (std::vector<std::string>{"1", "12", "13", "0", "", "7"}));
    EXPECT_EQ(again->StringGrid->Cells(0, 0), "SP No.");
}

TEST_F(MultiExecuteTest, OnlyOneManualWindowOpensAtATime) {
    // The dispatcher is emptied and refilled with the programs windows, then emptied again at the
    // end.
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    std::vector<int> warned;
    const auto warn = [&warned](int n) { warned.push_back(n); };
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramExecuteMulti, context, warn),
              DispatchOutcome::Created);
    ASSERT_NE(CMopeM, nullptr);
    // While the multi window is open, the single execute window is refused with warning 147 and
    // not created.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramExecute, context, warn),
              DispatchOutcome::ManualRefused);
    EXPECT_EQ(warned, std::vector<int>{147});
    EXPECT_EQ(CMope, nullptr);
    CMopeM->Close();
    Application->ProcessMessages();
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramExecute, context, warn),
              DispatchOutcome::Created);
    EXPECT_NE(CMope, nullptr);
    MainDispatcher().Clear();
}

} // namespace
