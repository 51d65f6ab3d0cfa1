// "Execute" against the emulator: a sequence of programs over cycles, the
// ends a run can take (NG, alarm, link failures, refused or silent starts,
// the controller's stop request, Stop and Pause), the spindle a run keeps,
// the emergency stop and the settings read back within their bounds.
#include "core/services/Language.h"
#include "core/shell/Commands.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCMope.h"
#include "tests/programs/ExecuteFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "platform/IniFile.h"
#include "platform/ui/FormKit.h"

using namespace std::chrono_literals;

namespace {

// Fixture for the execution window driven against the emulator; each test opens its window through
// Open, which also sets the global CMope that TearDown frees if a test leaves it behind.
class ExecuteWindowTest : public execute_test::ExecuteTest {
protected:
    void SetUp() override {
        ExecuteTest::SetUp();
        // Stops here when the base fixture has already failed, so the emulator setting below is
        // applied only to a fixture that set up.
        if (HasFatalFailure())
            return;
        // The window knows a program has ended only by having seen it busy
        // (its tick comes every 100 ms); a loaded machine can hold the tick
        // back for longer than a whole short run.
        execution_->SetRunsWaitForStateReads(true);
    }
    void TearDown() override {
        // Frees the window CMope still points to, which covers a test that stops at a failed
        // ASSERT before reaching its own Free.
        if (CMope)
            CMope->Free();
        ExecuteTest::TearDown();
    }
    // The window on these settings, with the spindle chosen (0: none).
    TCMope* Open(const std::string& keys, int spindle) {
        // The settings are written as an ini section of CRLF lines before the window is built, so
        // its constructor reads them; an empty keys string leaves every setting at its default.
        WriteForms("[CMope]\r\n" + keys);
        auto* w = new TCMope(nullptr);
        // The global is set because TearDown and the settings test find the window through CMope.
        CMope = w;
        // Spindles count from 1 and list items from 0, so spindle 3 selects item 2; spindle 0
        // leaves the list unselected for the no-spindle cases.
        if (spindle > 0)
            w->SNo->SetItemIndex(spindle - 1);
        return w;
    }
    bool Finish(TCMope* w, std::chrono::milliseconds timeout = 60s) {
        // Waits on the window's own Running flag rather than the emulator, so the checks that
        // follow see the window after its run has ended; it gives up after the timeout, 60 s by
        // default.
        return RunUntil([w] { return !w->Running(); }, timeout);
    }
    // Frames the emulator received for a spindle's state words.
    std::vector<int> StateReadSpindles() {
        std::vector<int> out;
        // Keeps only valid read frames of ten D words from address 0 and records each one's
        // spindle, so a test can see which spindle a run polls.
        for (const emu::LogEntry& e : emulator_.Log())
            if (e.valid && e.request.command == 'R' && e.request.area == 'D' &&
                e.request.address == 0 && e.request.count == 10)
                out.push_back(e.request.spindle);
        return out;
    }
};

TEST_F(ExecuteWindowTest, StepsRunInOrderForEveryCycleWithTheirIntervals) {
    // Two steps, programs 1 and 2 with a 1 s interval each, repeated for two cycles on spindle 3.
    TCMope* w = Open("StringGridProg1=1\r\nStringGridVal1=1\r\nStringGridProg2=2\r\n"
                     "StringGridVal2=1\r\nActionCount=2\r\n",
                     3);
    w->BitBtn1->Click();
    // The run starts on the click itself, and the spindle list stays locked while it lasts.
    EXPECT_TRUE(w->Running());
    EXPECT_FALSE(w->SNo->Enabled());
    ASSERT_TRUE(Finish(w));

    // Two cycles of two steps give the starts 1, 2, 1, 2 in that order.
    EXPECT_EQ(Starts(3), (std::vector<int>{1, 2, 1, 2}));
    std::vector<emu::ExecutionEvent> starts;
    for (const emu::ExecutionEvent& e : execution_->Events())
        if (e.start)
            starts.push_back(e);
    ASSERT_EQ(starts.size(), 4u);
    // Every start, the first of the second cycle included, comes at least the 1 s interval after
    // the one before it.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i].when - starts[i - 1].when, 1s) << "start " << i;
    EXPECT_EQ(w->StatusText(), "");
    // After the run the last program, step and cycle stay on show: program 02, step 2, cycle 2.
    EXPECT_EQ(w->PNo->Caption(), "02");
    EXPECT_EQ(w->Stp->Caption(), "2");
    EXPECT_EQ(w->Cnt->Caption(), "2");
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_TRUE(w->SNo->Enabled());
}

TEST_F(ExecuteWindowTest, EachEndOfARunShowsItsStatus) {
    using emu::Outcome;
    // Each case queues one outcome on its own spindle, 1 to 10 in table order, so the outcomes and
    // starts of one case do not reach another.
    struct Case {
        const char* name;
        // NGProcessing as written to the settings: in these cases 0 lets any NG run on, 1 stops
        // only on bit 6, and 2 stops and plays the sound.
        int ngProcessing;
        bool soundFile;
        Outcome outcome;
        // With ActionCount 2, a run that goes on shows 2 starts, one that ends on its first
        // program shows 1, and a start that does not get going shows 0.
        int starts;
        const char* status;
        bool alarmDialog;
        int box; // message number shown, 0 none
    } cases[] = {
        {"NG bit 6 with Stop", 1, false, Outcome::NgResult(0x40), 1, "NG stop", false, 0},
        {"NG bit 4 runs on", 1, false, Outcome::NgResult(0x10), 2, "", false, 0},
        {"NG bit 3 runs on", 1, false, Outcome::NgResult(0x08), 2, "", false, 0},
        {"NG bit 5 runs on", 1, false, Outcome::NgResult(0x20), 2, "", false, 0},
        {"NG disregarded", 0, true, Outcome::NgResult(0x48), 2, "", false, 0},
        {"NG with sound", 2, true, Outcome::NgResult(0x48), 1, "NG stop", true, 0},
        {"NG sound without a file", 2, false, Outcome::NgResult(0x48), 1, "NG stop", false, 0},
        {"alarm", 0, false, Outcome::AlarmCode(0x0102), 1, "Alarm (0102)", true, 0},
        {"no acknowledgement", 0, false, Outcome::Silent(), 0, "It doesn't start", false, 0},
        {"busy from the machine", 0, false, Outcome::MachineBusy(), 0, "Start", false, 156},
    };
    int spindle = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ++spindle;
        // Cleared for each case, since sounds_ collects play and stop calls across the whole test.
        sounds_.clear();
        // Queued before the window opens, so the first start on this spindle gets this outcome.
        execution_->Queue(spindle, k.outcome);
        std::string keys =
            "StringGridProg1=4\r\nActionCount=2\r\nNGProcessing=" + std::to_string(k.ngProcessing) +
            "\r\n";
        if (k.soundFile)
            keys += "SoundFile=/sounds/alarm.wav\r\n";
        TCMope* w = Open(keys, spindle);
        // Set up before the click, since the dialogs of this case appear during the run.
        GTestSeam seam;
        if (k.alarmDialog)
            seam.Modal([this](TForm& f) {
                // When the alarm window is up, the sound has already been played once and not yet
                // stopped; its button is what adds the stop call checked below.
                EXPECT_EQ(f.Name(), "CMopeA");
                auto& alarm = dynamic_cast<TCMopeA&>(f);
                EXPECT_EQ(alarm.Label1->Caption(), "The sound stops by the stop button. ");
                EXPECT_EQ(sounds_.size(), 1u);
                alarm.BitBtn1->Click();
            });
        if (k.box)
            seam.Box(IDOK, "Program start failed (2).");
        w->BitBtn1->Click();
        ASSERT_TRUE(Finish(w));
        // Lets posted messages run before the status and dialog checks.
        Application->ProcessMessages();
        EXPECT_EQ(Starts(spindle).size(), static_cast<size_t>(k.starts));
        EXPECT_EQ(w->StatusText(), k.status);
        EXPECT_TRUE(seam.Done());
        if (k.box) {
            ASSERT_EQ(seam.Log.size(), 1u);
            EXPECT_EQ(seam.Log[0].caption, "Warning");
            EXPECT_EQ(seam.Log[0].flags, MB_ICONWARNING | MB_SETFOREGROUND);
        }
        if (k.alarmDialog)
            EXPECT_EQ(sounds_, (std::vector<std::string>{
                                   std::string("play ") + (k.soundFile ? "/sounds/alarm.wav" : ""),
                                   "stop"}));
        else
            EXPECT_TRUE(sounds_.empty());
        w->Free();
    }
}

TEST_F(ExecuteWindowTest, ThreeFailedReadsAreToleratedAndTheFourthStopsTheRun) {
    // The failure count doubles as the spindle, 3 and 4, so each pass has a spindle of its own.
    for (int failures : {3, 4}) {
        SCOPED_TRACE(failures);
        TCMope* w = Open("StringGridProg1=5\r\nActionCount=1\r\n", failures);
        w->BitBtn1->Click();
        // The program is confirmed as started before the faults go in, so they hit the state reads
        // of the running program and not its start.
        ASSERT_EQ(Starts(failures).size(), 1u);
        // Each failed state read is one lost frame (one attempt a frame).
        emulator_.Inject(emu::Fault::NoAnswer, failures, 'R');
        ASSERT_TRUE(Finish(w));
        emulator_.ClearFaults();
        // Three lost reads are absorbed and the counter is back at 0 when the run ends; a fourth
        // ends the run with Error and a count of 4.
        EXPECT_EQ(w->StatusText(), failures == 3 ? "" : "Error");
        EXPECT_EQ(w->comFailures, failures == 3 ? 0 : 4);
        w->Free();
    }
}

TEST_F(ExecuteWindowTest, TheControllersStopRequestHaltsTheRun) {
    // The stop request is queued on spindle 2 for its first program, so of five cycles only the
    // start of program 3 happens.
    execution_->Queue(2, emu::Outcome::AskStop());
    TCMope* w = Open("StringGridProg1=3\r\nActionCount=5\r\n", 2);
    w->BitBtn1->Click();
    ASSERT_TRUE(Finish(w));
    EXPECT_EQ(Starts(2), std::vector<int>{3});
    EXPECT_TRUE(w->stopRequested);
    EXPECT_FALSE(w->Timer1->Enabled());
}

TEST_F(ExecuteWindowTest, StopEndsAtTheCycleBoundaryButNotInTheLastCycle) {
    struct Case {
        const char* cycles;
        std::vector<int> starts;
    } cases[] = {{"3", {6, 7}}, {"1", {6, 7}}};
    int spindle = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cycles);
        ++spindle;
        // Stop is clicked right after Start: with 3 cycles the first cycle still finishes with
        // programs 6 and 7 before the run ends, and with 1 cycle the result is the same because
        // that cycle is the last anyway.
        TCMope* w = Open(std::string("StringGridProg1=6\r\nStringGridProg2=7\r\nActionCount=") +
                             k.cycles + "\r\n",
                         spindle);
        w->BitBtn1->Click();
        w->BitBtn2->Click();
        ASSERT_TRUE(Finish(w));
        EXPECT_EQ(Starts(spindle), k.starts);
        EXPECT_EQ(w->StatusText(), "");
        w->Free();
    }
}

TEST_F(ExecuteWindowTest, PauseHoldsTheRunBetweenProgramsUntilReleased) {
    // Spindle 7 with two programs in one cycle, so a pause can only hold the run between program 8
    // and program 9.
    TCMope* w = Open("StringGridProg1=8\r\nStringGridProg2=9\r\nActionCount=1\r\n", 7);
    w->BitBtn1->Click();
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(w->SpeedButton1->Down());
    ASSERT_TRUE(RunUntil([w] { return w->StatusText() == "Pause"; }));
    // 400 ms is several of the window's 100 ms ticks, time enough for program 9 to have started
    // had the pause not held it.
    std::this_thread::sleep_for(400ms);
    Application->ProcessMessages();
    EXPECT_EQ(Starts(7), std::vector<int>{8});
    EXPECT_TRUE(w->Running());
    EXPECT_FALSE(w->SNo->Enabled());

    // Releasing the button lets program 9 start and the run finish normally.
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(Finish(w));
    EXPECT_EQ(Starts(7), (std::vector<int>{8, 9}));
    EXPECT_EQ(w->StatusText(), "");
}

TEST_F(ExecuteWindowTest, ARunKeepsItsSpindleAndTheEmergencyStopReachesIt) {
    execution_->SetRun(20, 100ms);
    TCMope* w = Open("StringGridProg1=2\r\nActionCount=1\r\n", 4);
    w->BitBtn1->Click();
    ASSERT_TRUE(RunUntil([w] { return w->StatusText() == "Execution"; }));
    // The list is locked; a choice made anyway changes nothing for the run.
    EXPECT_FALSE(w->SNo->Enabled());
    // Item 8 is spindle 9, the one the later Stops(9) check shows untouched.
    w->SNo->SetItemIndex(8);
    // Cleared so that only reads made after the changed choice are counted.
    emulator_.ClearLog();
    ASSERT_TRUE(RunUntil([this] { return StateReadSpindles().size() >= 3; }));
    // Every state read made after the change still goes to spindle 4.
    for (int s : StateReadSpindles())
        EXPECT_EQ(s, 4);

    // A seam with no dialog queued for the emergency stop.
    GTestSeam seam;
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    // One stop reaches spindle 4 and none goes to the newly chosen spindle 9; afterwards the
    // window is idle, its list unlocked and its status empty.
    EXPECT_EQ(execution_->Stops(4), 1);
    EXPECT_EQ(execution_->Stops(9), 0);
    EXPECT_FALSE(execution_->Running(4));
    EXPECT_FALSE(w->Running());
    EXPECT_TRUE(w->SNo->Enabled());
    EXPECT_EQ(w->StatusText(), "");
}

TEST_F(ExecuteWindowTest, AnEmergencyStopThatIsNotConfirmedWarns) {
    execution_->SetRun(20, 100ms);
    // Spindle 6 ignores stops, so the confirmation the window waits for does not come.
    execution_->SetIgnoreStop(6, true);
    TCMope* w = Open("StringGridProg1=2\r\nActionCount=1\r\n", 6);
    w->BitBtn1->Click();
    GTestSeam seam;
    // The warning names the spindle and is matched by this fragment.
    seam.Box(IDOK, "not confirmed by spindle 6.");
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(execution_->Stops(6), 1);
    // Restores the emulator setting for spindle 6.
    execution_->SetIgnoreStop(6, false);
}

TEST_F(ExecuteWindowTest, StartRefusesWhatWouldSendNothingSensible) {
    // Each case must show exactly one box with the given Msge text, send no frame and leave the
    // window idle with its list free: 25 for no spindle, 12 for a bad step.
    struct Case {
        const char* name;
        const char* keys;
        int spindle;
        int message;
    } cases[] = {
        {"no spindle", "StringGridProg1=1\r\n", 0, 25},
        {"step 01 empty", "StringGridProg2=1\r\n", 1, 12},
        {"step 01 zero", "StringGridProg1=0\r\nStringGridProg2=3\r\n", 1, 12},
        {"program 32", "StringGridProg1=1\r\nStringGridProg3=32\r\n", 1, 12},
        {"negative program", "StringGridProg1=-1\r\n", 1, 12},
        {"interval beyond the keypad", "StringGridProg1=1\r\nStringGridVal1=5000\r\n", 1, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCMope* w = Open(k.keys, k.spindle);
        // Cleared after opening, so LogSize counts only what the click sends.
        emulator_.ClearLog();
        GTestSeam seam;
        seam.Box(IDOK);
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
        ASSERT_EQ(seam.Log.size(), 1u);
        EXPECT_EQ(seam.Log[0].text, Msge->Text(k.message));
        EXPECT_EQ(emulator_.LogSize(), 0u);
        EXPECT_FALSE(w->Running());
        EXPECT_TRUE(w->SNo->Enabled());
        // Emergency stop without a spindle warns too and sends nothing.
        if (k.spindle == 0) {
            // A second box is queued because the emergency stop checks for a spindle in the same
            // way.
            seam.Box(IDOK);
            w->BitBtn3->Click();
            EXPECT_EQ(seam.Log.back().text, Msge->Text(25));
            EXPECT_EQ(emulator_.LogSize(), 0u);
        }
        w->Free();
    }
}

TEST_F(ExecuteWindowTest, SettingsOutsideTheirBoundsTakeTheDefaultsAndAreSavedBack) {
    // NGProcessing 7, a retry count of 500 and a wait of -5 are out of range and fall back to 0, 3
    // and 0; SoundFile and step 4 are kept as given.
    TCMope* w = Open("NGProcessing=7\r\nComErrorRetryCount=500\r\nWaitAfterStart=-5\r\n"
                     "StartErrorMessage=0\r\nSoundFile=a.wav\r\nStringGridProg4=12\r\n",
                     0);
    EXPECT_EQ(w->ngProcessing, 0);
    EXPECT_EQ(w->comErrorRetryCount, 3);
    EXPECT_EQ(w->waitAfterStart, 0);
    EXPECT_FALSE(w->startErrorMessage);
    // With no ActionCount key the cycles default to 10, and a step with a program but no interval
    // shows interval 0.
    EXPECT_EQ(w->Acn->Text(), "10");
    EXPECT_EQ(w->StringGrid->Cells(4, 1), "12");
    EXPECT_EQ(w->StringGrid->Cells(4, 2), "0");
    EXPECT_EQ(w->StringGrid->Cells(0, 0), "Sequencial step");
    EXPECT_EQ(w->StringGrid->Cells(0, 1), "Program number");
    EXPECT_EQ(w->StringGrid->Cells(0, 2), "Interval(sec)");

    // Item 4 is saved back as SpindleNo 4, and the ngProcessing set here is the value Close
    // writes.
    w->SNo->SetItemIndex(4);
    w->ngProcessing = 2;
    w->Close();
    Application->ProcessMessages();
    // Closing clears CMope once messages are processed, so TearDown has nothing left to free.
    EXPECT_EQ(CMope, nullptr);
    TIniFile ini(FormsFile());
    EXPECT_EQ(ini.ReadInteger("CMope", "NGProcessing", -1), 2);
    // The corrected retry count of 3 is saved back, not the 500 that was read.
    EXPECT_EQ(ini.ReadInteger("CMope", "ComErrorRetryCount", -1), 3);
    EXPECT_EQ(ini.ReadInteger("CMope", "SpindleNo", -1), 4);
    EXPECT_EQ(ini.ReadString("CMope", "SoundFile", ""), "a.wav");
    EXPECT_EQ(ini.ReadString("CMope", "StringGridProg4", ""), "12");
}

TEST_F(ExecuteWindowTest, ATranslatedAlarmTextMustTakeTheCodeAlone) {
    const auto path = folder_.Dir() / "Language.gls";
    // StatusMessage1 is plain text and is taken; StatusMessage4 puts %s where the window formats a
    // number, so it is refused.
    std::ofstream(path) << "[CMope]\r\nStatusMessage1=Go\r\nStatusMessage4=Alarm %s\r\n";
    TLanguage translated(path.string());
    TLanguage* shipped = Language;
    // The translation is swapped in only for construction, since the window reads its status texts
    // there; the shipped Language is restored right afterwards.
    Language = &translated;
    TCMope* w = Open("", 0);
    Language = shipped;
    EXPECT_EQ(w->statusTexts[TCMope::kStatusStart], "Go");
    // The refused text keeps the built-in format, whose %4.4X prints an alarm code such as 0x0102
    // as 0102.
    EXPECT_EQ(w->statusTexts[TCMope::kStatusAlarm], "Alarm (%4.4X)");
    EXPECT_EQ(w->statusTexts[TCMope::kStatusEmpty], "");
}

TEST_F(ExecuteWindowTest, SettingDialogEditsTheCallersValuesOnOkOnly) {
    // A real bell.wav is written so that the browse answer names an existing file.
    std::filesystem::create_directories(folder_.Dir() / "snd");
    const std::string wav = (folder_.Dir() / "snd" / "bell.wav").string();
    std::ofstream(wav) << "RIFF";
    TCMope* w = Open("NGProcessing=1\r\n", 0);
    GTestSeam seam;
    // Two runs of the dialog are queued in order: the first picks 2 and a sound file and ends with
    // BitBtn1, the second picks 0 and ends with BitBtn2.
    seam.Modal([&](TForm& f) {
            auto& s = dynamic_cast<TCMopeS&>(f);
            // The dialog opens on the caller's NGProcessing of 1 and an empty sound file.
            EXPECT_EQ(s.Rg->ItemIndex(), 1);
            EXPECT_EQ(s.Sf->Text(), "");
            s.Rg->SetItemIndex(2);
            // BitBtn3 browses for a file, and the seam's File answer fills Sf.
            s.BitBtn3->Click();
            EXPECT_EQ(s.Sf->Text(), wav);
            s.BitBtn1->Click();
        })
        .File(wav)
        .Modal([](TForm& f) {
            auto& s = dynamic_cast<TCMopeS&>(f);
            EXPECT_EQ(s.Rg->ItemIndex(), 2);
            s.Rg->SetItemIndex(0);
            s.BitBtn2->Click();
        });
    w->BitBtn5->Click();
    // The values from the first run are taken.
    EXPECT_EQ(w->ngProcessing, 2);
    EXPECT_EQ(w->soundFile, wav);
    w->BitBtn5->Click();
    // The second run ends without taking its 0, so 2 remains.
    EXPECT_EQ(w->ngProcessing, 2);
    EXPECT_TRUE(seam.Done());
}

} // namespace
