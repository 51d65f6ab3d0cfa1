// The program editor's step monitor against the emulator over UDP on
// loopback ("Step" follows D008598 and records the steps run, "TAG Trace"
// reads D000010 and D009000), and the trace dialog with its trace files.
// Tests write the controller's step words straight into the emulator.
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgT.h"
#include "tests/programs/EditorFolder.h"

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace progtest;

// Keeps the low 16 bits and reads them as a signed word, so values past 32767 wrap: W(2 << 8 | 9)
// is 521, while W(0x8000) is -32768.
int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// Spindle 3 is item 3 of the spindle list, whose item 0 is "Select"; program 2 is item 1 of the
// program list. Trace files written by these editors therefore carry "Spindle,3" and "Program,2".
constexpr int kSpindle = 3;
constexpr int kProgram = 2;

// Only the first Count entries are copied, so comparisons ignore whatever the fixed step array
// holds past the record.
std::vector<int> Steps(const TraceSequence& s) {
    return {s.Steps.begin(), s.Steps.begin() + s.Count};
}
std::vector<int> Steps(const TagSequence& s) {
    return {s.Steps.begin(), s.Steps.begin() + s.Count};
}

class MonitorTest : public ::testing::Test {
protected:
    // The emulator must listen on the folder's port before the link opens. Link warnings are
    // collected in linkWarnings_ instead of reaching a message box. Every test starts with one
    // editor on spindle 3.
    void SetUp() override {
        folder_ = MakeEditorFolder();
        ASSERT_TRUE(emulator_.ListenUdp(folder_->Port(), ndtest::kEmulatorAddress));
        WinComms->ShowWarning = [this](int m) { linkWarnings_.push_back(m); };
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
        editor_ = NewEditor(1, kSpindle);
    }
    void TearDown() override {
        // Editors are stopped and freed first, then pending messages run, and only then are the
        // link and the emulator shut down.
        for (TCProg* e : {editor_, second_})
            if (e) {
                e->Timer->SetEnabled(false);
                e->SetModified(false);
                e->Free();
            }
        Application->ProcessMessages();
        if (WinComms)
            WinComms->Close();
        emulator_.Stop();
        folder_.reset();
    }
    TCProg* NewEditor(int number, int spindle) {
        // Created without an owner, so TearDown frees it by hand.
        TCProg* e = TCProg::CreateForWizard(number, nullptr);
        e->Sp->SetItemIndex(spindle);
        e->Pr->SetItemIndex(kProgram - 1);
        return e;
    }
    // The running-step record: program << 8 | step, then the record flag.
    void SetRunning(int spindle, int program, int step, int flag) {
        // Worked example: program 2, step 9, flag 1 writes 0x0209 (521) to D008598 and 1 to the
        // word after it.
        emulator_.SetWords(spindle, 'D', 8598, {W(program << 8 | step), W(flag)});
    }
    // The controller's record of its last run: the program and its steps as
    // bytes, two a word, the first in the high byte.
    void SetTagRecord(int spindle, int program, const std::vector<int>& steps) {
        // Sixty-four words hold at most 128 steps. The steps {1, 2, 3, 5, 120} pack as 0x0102,
        // 0x0305, 0x7800, and the rest stay zero. The program number goes separately to D000010.
        std::vector<int16_t> words(64, 0);
        for (size_t i = 0; i < steps.size(); ++i)
            words[i / 2] = W(words[i / 2] | (steps[i] << (i % 2 ? 0 : 8)));
        emulator_.SetWords(spindle, 'D', 10, {W(program)});
        emulator_.SetWords(spindle, 'D', 9000, words);
    }
    void Tick(TCProg* e, int program, int step, int flag) {
        SetRunning(kSpindle, program, step, flag);
        // Calls the timer handler directly, so each tick is one poll at a moment the test chooses.
        e->TimerTimer(e->Timer);
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    emu::Emulator emulator_;
    std::vector<int> linkWarnings_;
    TCProg* editor_ = nullptr;
    TCProg* second_ = nullptr;
};

TEST_F(MonitorTest, StepFollowsTheRunningStepAndRecordsTheStepsRun) {
    // A record flag is already up before the monitor starts. The click must clear both words, so
    // the first tick below sees the flag rise.
    SetRunning(kSpindle, kProgram, 9, 1);
    ClickAsUser(editor_->SpeedButton1);
    ASSERT_TRUE(editor_->SpeedButton1->Down());
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'D', 8598, 2), (std::vector<int16_t>{0, 0}));
    EXPECT_TRUE(editor_->Timer->Enabled());
    // While the monitor runs, every control that could change the program, the spindle or the
    // shown trace is disabled.
    for (TControl* c : std::initializer_list<TControl*>{
             editor_->SpeedButton2, editor_->SpeedButton3, editor_->Sp, editor_->Pr,
             editor_->StringGrid, editor_->BitBtn1, editor_->BitBtn13})
        EXPECT_FALSE(c->Enabled()) << c->Name();

    struct TickCase {
        int program, step, flag;
        int current;
        std::vector<int> recorded;
    };
    // Each row gives the words written before one tick, then the mark and the record expected
    // after it. The recorded and shown sequences must match at every tick.
    const TickCase ticks[] = {
        {kProgram, 5, 1, 5, {5}},             // the flag rises: a new record
        {kProgram, 7, 1, 7, {5, 7}},          // held: appended
        {0, 70, 1, 70, {5, 7, 70}},           // program 0 is taken as the selected one
        {kProgram, 9, 0, 9, {5, 7, 70, 9}},   // the flag falls: one more
        {kProgram, 11, 0, 11, {5, 7, 70, 9}}, // still down: nothing
        {kProgram, 0, 1, 0, {5, 7, 70, 9}},   // step 0 removes the mark
        {kProgram, 3, 1, 3, {3}},             // the flag rises again: a fresh record
    };
    for (const TickCase& t : ticks) {
        Tick(editor_, t.program, t.step, t.flag);
        EXPECT_EQ(editor_->CurrentStep, t.current) << t.step;
        EXPECT_EQ(Steps(editor_->MonitorTrace), t.recorded) << t.step;
        EXPECT_EQ(Steps(editor_->ShownTrace), t.recorded) << t.step;
        EXPECT_TRUE(editor_->Timer->Enabled());
    }
    // After the table the grid has not scrolled past row 70. Marking step 70 again must scroll it,
    // so the top row moves below 1.
    EXPECT_LE(editor_->StringGrid->TopRow(), 70);
    Tick(editor_, kProgram, 70, 1);
    EXPECT_GT(editor_->StringGrid->TopRow(), 1);

    // A failed read removes the mark without a message and goes on.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    editor_->TimerTimer(editor_->Timer);
    EXPECT_EQ(editor_->CurrentStep, 0);
    EXPECT_TRUE(editor_->Timer->Enabled());
    emulator_.ClearFaults();

    // Another program: warning 140, the button comes up, the timer stops.
    GTestSeam seam;
    seam.Box(IDOK, "differs from the selected program");
    // Program 4 is neither the selected program 2 nor 0, so this tick raises the warning.
    Tick(editor_, 4, 2, 1);
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(editor_->SpeedButton1->Down());
    EXPECT_FALSE(editor_->Timer->Enabled());
    EXPECT_EQ(editor_->CurrentStep, 0);
    for (TControl* c : std::initializer_list<TControl*>{editor_->SpeedButton2, editor_->Sp,
                                                        editor_->StringGrid, editor_->BitBtn1})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_TRUE(editor_->BitBtn5->Enabled()); // on before the monitor: one spindle is chosen
}

TEST_F(MonitorTest, StepWithoutASpindleOrAProgramSpringsBackWithoutAFrame) {
    struct Case {
        const char* what;
        int spindle, program;
    } cases[] = {{"Select", 0, kProgram - 1}, {"no program", kSpindle, -1}};
    for (const Case& c : cases) {
        // Spindle item 0 and program item -1 are the two ways of lacking a selection. The click
        // must leave the button up and send nothing, which the cleared log shows.
        editor_->Sp->SetItemIndex(c.spindle);
        editor_->Pr->SetItemIndex(c.program);
        emulator_.ClearLog();
        ClickAsUser(editor_->SpeedButton1);
        EXPECT_FALSE(editor_->SpeedButton1->Down()) << c.what;
        EXPECT_FALSE(editor_->Timer->Enabled()) << c.what;
        EXPECT_TRUE(editor_->Sp->Enabled()) << c.what;
        EXPECT_EQ(emulator_.LogSize(), 0u) << c.what;
    }
}

TEST_F(MonitorTest, TheRecordNeverPassesTheSequenceLength) {
    ClickAsUser(editor_->SpeedButton1);
    // The flag stays up at step 4 for 2100 ticks, more than the sequence can take.
    SetRunning(kSpindle, kProgram, 4, 1);
    for (int i = 0; i < 2100; ++i)
        editor_->TimerTimer(editor_->Timer);
    // Held ticks stop at 2047 entries. The falling flag then takes slot 2048 with step 6, and a
    // further tick still adds nothing.
    EXPECT_EQ(editor_->MonitorTrace.Count, 2047);
    EXPECT_EQ(editor_->ShownTrace.Count, 2047);
    Tick(editor_, kProgram, 6, 0);
    EXPECT_EQ(editor_->MonitorTrace.Count, 2048);
    EXPECT_EQ(editor_->MonitorTrace.Steps[2047], 6);
    Tick(editor_, kProgram, 6, 0);
    EXPECT_EQ(editor_->MonitorTrace.Count, 2048);
}

TEST_F(MonitorTest, TwoEditorsRecordApart) {
    // The second editor polls spindle 4 for program 2.
    second_ = NewEditor(2, 4);
    ClickAsUser(editor_->SpeedButton1);
    ClickAsUser(second_->SpeedButton1);
    Tick(editor_, kProgram, 2, 1);
    // Spindle 4 shows step 6 with the flag down from the start. The second editor therefore marks
    // step 6 but records nothing. Meanwhile the first editor's record of spindle 3 grows to {2, 3}
    // across the other editor's tick.
    SetRunning(4, kProgram, 6, 0);
    second_->TimerTimer(second_->Timer);
    Tick(editor_, kProgram, 3, 1);
    EXPECT_EQ(Steps(editor_->MonitorTrace), (std::vector<int>{2, 3}));
    EXPECT_EQ(Steps(second_->MonitorTrace), std::vector<int>{});
    EXPECT_EQ(second_->CurrentStep, 6);
}

TEST_F(MonitorTest, TagTraceShowsTheControllersRecord) {
    SetTagRecord(kSpindle, kProgram, {1, 2, 3, 5, 120});
    ClickAsUser(editor_->SpeedButton3);
    ASSERT_TRUE(editor_->SpeedButton3->Down());
    // "TAG Trace" reads the controller's record into TagTrace and shows it. The dialog opens in
    // mode 1 at the first entry, so step 1 is marked.
    EXPECT_EQ(Steps(editor_->TagTrace), (std::vector<int>{1, 2, 3, 5, 120}));
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{1, 2, 3, 5, 120}));
    TCProgT* dialog = CProgT;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Mode(), 1);
    EXPECT_EQ(dialog->Caption(), "TAG Trace");
    EXPECT_EQ(dialog->Count(), 5);
    EXPECT_EQ(dialog->StatusBar->Panels(1)->Text(), "5");
    EXPECT_EQ(editor_->CurrentStep, 1);
    EXPECT_FALSE(editor_->StringGrid->Enabled());
    EXPECT_FALSE(editor_->SpeedButton1->Enabled());
    // Button4 jumps to the last entry: step 120, with panel 3 showing position 5 of the 5 that
    // panel 1 counts.
    dialog->ButtonClick(dialog->Button4);
    EXPECT_EQ(editor_->CurrentStep, 120);
    EXPECT_EQ(dialog->StatusBar->Panels(3)->Text(), "5");

    // Up: the dialog closes, the mark goes, editing comes back.
    ClickAsUser(editor_->SpeedButton3);
    Application->ProcessMessages();
    EXPECT_EQ(static_cast<TCProgT*>(CProgT), nullptr);
    EXPECT_EQ(editor_->CurrentStep, 0);
    EXPECT_TRUE(editor_->StringGrid->Enabled());
    EXPECT_TRUE(editor_->SpeedButton1->Enabled());

    // Another program's record is shown anyway, after warning 140.
    SetTagRecord(kSpindle, 7, {9, 8});
    {
        GTestSeam seam;
        seam.Box(IDOK, "differs from the selected program");
        // The warning is answered with OK, and the two steps of program 7 still replace the shown
        // sequence.
        ClickAsUser(editor_->SpeedButton3);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{9, 8}));
    // Raised again, so the next click makes a fresh read.
    ClickAsUser(editor_->SpeedButton3);
    Application->ProcessMessages();

    // A failed read: warning 6 and the record read last.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    {
        GTestSeam seam;
        seam.Box(IDOK, "Communication with the spindle failed");
        ClickAsUser(editor_->SpeedButton3);
        EXPECT_TRUE(seam.Done());
    }
    // The failed read leaves the shown sequence and the dialog on program 7's record.
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{9, 8}));
    ASSERT_NE(static_cast<TCProgT*>(CProgT), nullptr);
    EXPECT_EQ(CProgT->Count(), 2);
}

TEST_F(MonitorTest, AProgramRunByTheControllerIsFollowedAndItsRecordRead) {
    // The press and execution models answer the start as a controller would, stepping through 1,
    // 2, 4 and 6.
    emu::PressModel press(emulator_);
    emu::ExecutionModel execution(emulator_, press);
    execution.SetRun(4, std::chrono::milliseconds(200));
    execution.SetSteps({1, 2, 4, 6});
    // However slowly this test gets to poll, no step passes unseen.
    execution.SetStepsWaitForReads(true);
    emulator_.Set(kSpindle, 'D', emu::kRemoteFlag, 1);
    ClickAsUser(editor_->SpeedButton1);
    int status = 0;
    ASSERT_EQ(WinComms->StartProgram(kSpindle, kProgram, &status), 0);
    std::vector<int> marked;
    // Polls every 10 ms until the run has been seen running and then stopped, giving up after 60
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seenRunning = false;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool running = execution.Running(kSpindle);
        seenRunning = seenRunning || running;
        editor_->TimerTimer(editor_->Timer);
        // Keeps each mark that differs from the last one, so a step seen on several polls counts
        // once and a blank mark (0) is skipped.
        if (editor_->CurrentStep != 0 && (marked.empty() || marked.back() != editor_->CurrentStep))
            marked.push_back(editor_->CurrentStep);
        if (seenRunning && !running)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(marked, (std::vector<int>{1, 2, 4, 6}));
    std::vector<int> recorded = Steps(editor_->MonitorTrace);
    // Several polls of one step can each append it, so adjacent repeats are folded before
    // comparing.
    recorded.erase(std::unique(recorded.begin(), recorded.end()), recorded.end());
    EXPECT_EQ(recorded, (std::vector<int>{1, 2, 4, 6}));
    EXPECT_FALSE(editor_->PreviousRecordFlag);

    // Raising "Step" re-enables "TAG Trace", which then reads the record the emulator kept of the
    // run.
    ClickAsUser(editor_->SpeedButton1);
    ClickAsUser(editor_->SpeedButton3);
    EXPECT_EQ(Steps(editor_->TagTrace), (std::vector<int>{1, 2, 4, 6}));
    ASSERT_NE(static_cast<TCProgT*>(CProgT), nullptr);
    EXPECT_EQ(CProgT->Count(), 4);
}

// --- the trace dialog ---------------------------------------------------------------

class TraceDialogTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        // Creates the Program folder that the trace files below are written into.
        std::filesystem::create_directories(folder_->Path("Program"));
    }
    // "Trace" down on a sequence the monitor recorded.
    TCProgT* OpenTrace(const std::vector<int>& steps) {
        // The monitor sequence is rebuilt and copied into the shown one, which the dialog steps
        // through.
        editor_->MonitorTrace.Clear();
        for (int s : steps)
            editor_->MonitorTrace.Append(s);
        editor_->ShownTrace.Assign(editor_->MonitorTrace);
        ClickAsUser(editor_->SpeedButton2);
        return CProgT;
    }
    std::string Path(const std::string& name) const { return folder_->Path(name).string(); }
};

TEST_F(TraceDialogTest, TheButtonsStepThroughTheSequence) {
    TCProgT* d = OpenTrace({4, 8, 15, 16});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Trace");
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{4, 8, 15, 16}));
    EXPECT_EQ(editor_->CurrentStep, 4);
    // Button3 steps forward and stops at the last entry. Button2 steps back and stops at the
    // first. Button1 jumps to the first and Button4 to the last. Panel 3 shows the position
    // counted from 1.
    struct Case {
        TButton* button;
        int position, step;
    } cases[] = {{d->Button3, 1, 8},  {d->Button3, 2, 15}, {d->Button3, 3, 16},
                 {d->Button3, 3, 16}, {d->Button2, 2, 15}, {d->Button1, 0, 4},
                 {d->Button2, 0, 4},  {d->Button4, 3, 16}};
    for (const Case& c : cases) {
        ClickAsUser(c.button);
        EXPECT_EQ(d->Position(), c.position) << c.button->Caption();
        EXPECT_EQ(d->StatusBar->Panels(3)->Text(), std::to_string(c.position + 1));
        EXPECT_EQ(editor_->CurrentStep, c.step) << c.button->Caption();
    }
    // Closing the dialog raises "Trace" and ends the display.
    d->Close();
    Application->ProcessMessages();
    EXPECT_FALSE(editor_->SpeedButton2->Down());
    EXPECT_EQ(editor_->CurrentStep, 0);
    // Closing also re-enables "TAG Trace" and the grid.
    EXPECT_TRUE(editor_->SpeedButton3->Enabled());
    EXPECT_TRUE(editor_->StringGrid->Enabled());
}

TEST_F(TraceDialogTest, LastOnAnEmptySequenceEndsTheDisplay) {
    TCProgT* d = OpenTrace({});
    ASSERT_NE(d, nullptr);
    GTestSeam seam;
    seam.Box(IDOK, "Nothing has been recorded");
    ClickAsUser(d->Button4);
    EXPECT_TRUE(seam.Done());
    // With nothing recorded, position -1 shows as "0" and no step is marked.
    EXPECT_EQ(d->Position(), -1);
    EXPECT_EQ(d->StatusBar->Panels(3)->Text(), "0");
    EXPECT_EQ(editor_->CurrentStep, 0);
}

TEST_F(TraceDialogTest, ATraceFileIsSavedAndLoadedBack) {
    TCProgT* d = OpenTrace({4, 8, 15});
    ASSERT_NE(d, nullptr);
    const std::string file = Path("Program/run.dtc");
    {
        GTestSeam seam;
        seam.File(file);
        ClickAsUser(d->Button6);
        EXPECT_TRUE(seam.Done());
    }
    // Header line, spindle, program, count, then one step per line, each ended by CRLF. Spindle 3
    // and program 2 come from the editor's selection.
    EXPECT_EQ(folder_->Read("Program/run.dtc"),
              "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,3\r\n4\r\n8\r\n15\r\n");
    {
        GTestSeam seam;
        seam.File(file);
        ClickAsUser(d->Button5);
        EXPECT_TRUE(seam.Done());
    }
    // Loading ticks "File", so the loaded steps become the shown sequence and set the dialog's
    // count.
    EXPECT_TRUE(d->CheckBox_File->Checked());
    EXPECT_EQ(Steps(editor_->FileTrace), (std::vector<int>{4, 8, 15}));
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{4, 8, 15}));
    EXPECT_EQ(d->Count(), 3);

    // A second file while "File" is ticked fills the file sequence but the
    // shown one stays until "File" changes.
    folder_->Write("Program/other.dtc",
                   "<Program_Trace_Data>\r\nSpindle,9\r\nProgram,2\r\nCount,2\r\n300\r\n7\r\n");
    {
        GTestSeam seam;
        seam.File(Path("Program/other.dtc"));
        ClickAsUser(d->Button5);
        EXPECT_TRUE(seam.Done());
    }
    // The file names spindle 9 yet loads, while a different program is refused below. Step 300 is
    // kept as 44, its low byte (300 - 256).
    EXPECT_EQ(Steps(editor_->FileTrace), (std::vector<int>{44, 7}));
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{4, 8, 15}));
    d->CheckBox_File->SetChecked(false);
    // Unticking shows the monitor's {4, 8, 15}; ticking again brings in the file sequence loaded
    // last.
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{4, 8, 15}));
    d->CheckBox_File->SetChecked(true);
    EXPECT_EQ(Steps(editor_->ShownTrace), (std::vector<int>{44, 7}));
}

TEST_F(TraceDialogTest, RefusedFilesLeaveTheFileSequence) {
    TCProgT* d = OpenTrace({1});
    ASSERT_NE(d, nullptr);
    folder_->Write("Program/good.dtc",
                   "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,2\r\n5\r\n6\r\n");
    // A good file loads first, so each refusal below can be seen to leave its {5, 6} in place.
    ASSERT_TRUE(d->ReadTraceFile(Path("Program/good.dtc")));
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"another program", "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,5\r\nCount,1\r\n1\r\n",
         "belongs to another program"},
        {"a TAG trace file", "<Program_Tag_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,1\r\n1\r\n",
         "not a trace file"},
        {"count 5000", "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,5000\r\n1\r\n",
         "could not be read"},
        {"negative count", "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,-1\r\n",
         "could not be read"},
        {"short of lines", "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,3\r\n1\r\n",
         "could not be read"},
        {"no count line", "<Program_Trace_Data>\r\nSpindle,3\r\n", "could not be read"},
    };
    // Each bad file must be refused with its own message and leave FileTrace as it was.
    for (const Case& c : cases) {
        folder_->Write("Program/bad.dtc", c.text);
        GTestSeam seam;
        seam.Box(IDOK, c.message);
        EXPECT_FALSE(d->ReadTraceFile(Path("Program/bad.dtc"))) << c.what;
        EXPECT_TRUE(seam.Done()) << c.what;
        EXPECT_EQ(Steps(editor_->FileTrace), (std::vector<int>{5, 6})) << c.what;
    }
    GTestSeam seam;
    seam.Box(IDOK, "could not be read");
    // A missing file is refused with the same message as an unreadable one.
    EXPECT_FALSE(d->ReadTraceFile(Path("Program/missing.dtc")));
}

TEST_F(TraceDialogTest, TagTraceFilesHaveTheirOwnHeader) {
    // In TAG mode the dialog writes the TAG header and reads back into FileTagTrace.
    SetTagRecord(kSpindle, kProgram, {3, 4});
    ClickAsUser(editor_->SpeedButton3);
    TCProgT* d = CProgT;
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->WriteTraceFile(Path("Program/tag.dtg")));
    EXPECT_EQ(folder_->Read("Program/tag.dtg"),
              "<Program_Tag_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,2\r\n3\r\n4\r\n");
    ASSERT_TRUE(d->ReadTraceFile(Path("Program/tag.dtg")));
    EXPECT_EQ(Steps(editor_->FileTagTrace), (std::vector<int>{3, 4}));
    folder_->Write("Program/trace.dtc",
                   "<Program_Trace_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,1\r\n1\r\n");
    GTestSeam seam;
    seam.Box(IDOK, "not a TAG trace file");
    // A plain trace file's header is refused in TAG mode.
    EXPECT_FALSE(d->ReadTraceFile(Path("Program/trace.dtc")));
    // Too many entries for the controller's record.
    std::string big = "<Program_Tag_Data>\r\nSpindle,3\r\nProgram,2\r\nCount,129\r\n";
    // 129 entries are one more than the 128 steps that 64 two-step words hold.
    for (int i = 0; i < 129; ++i)
        big += "1\r\n";
    folder_->Write("Program/big.dtg", big);
    // The seam queues a second box, and Done then checks that both were shown.
    seam.Box(IDOK, "could not be read");
    EXPECT_FALSE(d->ReadTraceFile(Path("Program/big.dtg")));
    EXPECT_TRUE(seam.Done());
    // Both refusals leave the loaded TAG steps.
    EXPECT_EQ(Steps(editor_->FileTagTrace), (std::vector<int>{3, 4}));
}

} // namespace
