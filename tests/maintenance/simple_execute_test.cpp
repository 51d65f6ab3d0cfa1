// "Simple execute" headless against the emulator's execution model: a start
// asks first and reports a busy or silent spindle, the stop pulse and the
// error reset reach the spindle, and a bad program or spindle sends nothing.
#include "maintenance/ZTQMasterCDebu3.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/maintenance/MonitorsFixture.h"

#include <chrono>
#include <memory>
#include <utility>

using namespace monitors_test;
using namespace std::chrono_literals;

namespace {

// Each start or stop raises this flag to 1, writes the inputs, then lowers the flag to 0.
constexpr uint32_t kRemoteFlag = 0; // D000000
// Two words: a start writes {0, program << 8 | 8}, so program 3 gives 0x0308, and a stop writes
// {0, 0x2001}.
constexpr uint32_t kInputs = 118;   // C000118..119
// The error reset writes 4 here.
constexpr uint32_t kCommand = 324;  // C000324

// A write as the frame log shows it: area, address, words.
using WordWrite = std::tuple<char, uint32_t, Words>;

class SimpleExecute : public MonitorsTest {
protected:
    void SetUp() override {
        MonitorsTest::SetUp();
        press_ = std::make_unique<emu::PressModel>(emulator_);
        // The execution model holds a reference to the press model, so the press model is built
        // first and reset last.
        execution_ = std::make_unique<emu::ExecutionModel>(emulator_, *press_);
        execution_->SetRun(1, 50ms);
    }
    void TearDown() override {
        if (CDebu3)
            CDebu3->Free();
        MonitorsTest::TearDown();
        execution_.reset();
        press_.reset();
    }
    // The window on spindle 2 with program 3 under "Tighten 1".
    TCDebu3* Open() {
        auto* w = new TCDebu3(nullptr);
        CDebu3 = w;
        // Item index 1 is spindle 2.
        w->Sp->SetItemIndex(1);
        w->Edit1->SetCaption("3");
        // The log is cleared so that tests see only the traffic their own clicks cause, not that
        // of construction.
        emulator_.ClearLog();
        return w;
    }
    // The writes to the remote flag, the inputs and the command register.
    std::vector<WordWrite> InputWrites() {
        std::vector<WordWrite> out;
        for (const auto& r : Writes())
            if ((r.area == 'D' && r.address == kRemoteFlag) ||
                (r.area == 'C' && (r.address == kInputs || r.address == kCommand)))
                out.emplace_back(r.area, r.address, r.words);
        return out;
    }
    std::unique_ptr<emu::PressModel> press_;
    std::unique_ptr<emu::ExecutionModel> execution_;
};

TEST_F(SimpleExecute, AProgramThatIsNoneStartsNothingAndAsksNothing) {
    TCDebu3* w = Open();
    GTestSeam seam; // any box would fail the test
    // Only 1 to 31 are programs; each of these is refused before any question or traffic.
    for (const char* program : {"", "abc", "0", "32", "-1", "3x"}) {
        SCOPED_TRACE(program);
        w->Edit1->SetCaption(program);
        w->BitBtn1->Click();
    }
    // A hint that names no edit.
    w->Edit2->SetCaption("3");
    // Each button finds its program edit through its hint, so a hint naming no edit starts
    // nothing.
    w->BitBtn2->SetHint("Edit9");
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Log.empty());
    EXPECT_TRUE(emulator_.Log().empty());
}

TEST_F(SimpleExecute, NoToTheQuestionSendsNothing) {
    TCDebu3* w = Open();
    GTestSeam seam;
    seam.Box(IDNO, "Start program 3 on the chosen spindle?");
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(emulator_.Log().empty());
}

TEST_F(SimpleExecute, YesStartsTheProgramOfTheButtonsEditThroughTheRemoteInputs) {
    TCDebu3* w = Open();
    w->Edit3->SetCaption("12");
    GTestSeam seam;
    seam.Box(IDYES, "Start program 3");
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(InputWrites(),
              (std::vector<WordWrite>{
                  {'D', kRemoteFlag, {1}}, {'C', kInputs, {0, 0x0308}}, {'D', kRemoteFlag, {0}}}));
    for (const auto& r : Writes())
        EXPECT_EQ(r.spindle, 2);
    // The run set in SetUp must end before the next start, or the model would report the spindle
    // busy as in the busy test.
    ASSERT_TRUE(execution_->WaitIdle(2, 10s));
    emulator_.ClearLog();
    seam.Box(IDYES, "Start program 12");
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    // 1 and 31, the ends of the range, are asked and started like any other.
    for (const int program : {1, 31}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(execution_->WaitIdle(2, 10s));
        emulator_.ClearLog();
        w->Edit2->SetCaption(std::to_string(program));
        seam.Box(IDYES, "Start program " + std::to_string(program) + " ");
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(InputWrites(), (std::vector<WordWrite>{
                                     {'D', kRemoteFlag, {1}},
                                     {'C', kInputs, {0, static_cast<int16_t>(program << 8 | 8)}},
                                     {'D', kRemoteFlag, {0}}}));
    }
    const auto events = execution_->Events();
    // The model records one event per start, in order, all on spindle 2.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(std::make_pair(events[0].spindle, events[0].program), std::make_pair(2, 3));
    EXPECT_EQ(std::make_pair(events[1].spindle, events[1].program), std::make_pair(2, 12));
    EXPECT_EQ(std::make_pair(events[2].spindle, events[2].program), std::make_pair(2, 1));
    EXPECT_EQ(std::make_pair(events[3].spindle, events[3].program), std::make_pair(2, 31));
}

TEST_F(SimpleExecute, ABusyOrSilentSpindleIsReported) {
    TCDebu3* w = Open();
    execution_->SetBusy(2, true);
    {
        GTestSeam seam;
        seam.Box(IDYES, "Start program 3").Box(IDOK, "The spindle is busy.");
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    // The busy answer stops the start before any write is made.
    EXPECT_TRUE(Writes().empty());
    execution_->SetBusy(2, false);
    execution_->SetNoAcknowledge(2, true);
    {
        GTestSeam seam;
        // With no acknowledge, the start's failure is reported with the code shown.
        seam.Box(IDYES, "Start program 3").Box(IDOK, "Program start failed (4).");
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
        // A failed start is a warning, not a question.
        ASSERT_EQ(seam.Log.size(), 2u);
        EXPECT_EQ(seam.Log[1].caption, "Warning");
        EXPECT_EQ(seam.Log[1].flags, MB_ICONWARNING | MB_SETFOREGROUND);
    }
    EXPECT_TRUE(execution_->Events().empty());
}

TEST_F(SimpleExecute, ASpindleThatIsNoneIsRefusedForEveryButton) {
    TCDebu3* w = Open();
    // Spindle captions outside 1 to 32 are refused by start, stop and error reset alike, with no
    // traffic.
    for (const char* spindle : {"xx", "0", "33"}) {
        w->Sp->SetCaption(spindle);
        for (TBitBtn* b : {w->BitBtn1, w->BitBtn5, w->BitBtn6}) {
            SCOPED_TRACE(std::string(spindle) + " " + b->Name());
            GTestSeam seam;
            seam.Box(IDOK, "No spindle is selected.");
            b->Click();
            EXPECT_TRUE(seam.Done());
        }
    }
    EXPECT_TRUE(emulator_.Log().empty());
    // 32, the last spindle, is one.
    w->Sp->SetCaption("32");
    GTestSeam seam;
    w->BitBtn6->Click();
    // No box is expected here, and error reset writes its 4 to spindle 32 without first raising
    // the remote flag.
    EXPECT_EQ(InputWrites(), (std::vector<WordWrite>{{'C', kCommand, {4}}}));
    for (const auto& r : Writes())
        EXPECT_EQ(r.spindle, 32);
}

TEST_F(SimpleExecute, StopPulsesTheStopInputsForAbout200Ms) {
    TCDebu3* w = Open();
    GTestSeam seam;
    w->BitBtn5->Click();
    EXPECT_EQ(InputWrites(),
              (std::vector<WordWrite>{
                  {'D', kRemoteFlag, {1}}, {'C', kInputs, {0, 0x2001}}, {'D', kRemoteFlag, {0}}}));
    std::vector<std::chrono::steady_clock::time_point> at;
    for (const auto& e : emulator_.Log())
        if (e.valid && e.request.command == 'W')
            at.push_back(e.when);
    ASSERT_EQ(at.size(), 3u);
    // The third write, which lowers the flag, comes at least 190 ms after the inputs write, so the
    // stop inputs are held for about 200 ms.
    EXPECT_GE(at[2] - at[1], 190ms);
    EXPECT_EQ(execution_->Stops(2), 1);

    // A stop that does not reach the spindle is reported.
    emulator_.SilenceSpindle(2);
    seam.Box(IDOK, "Communication with the spindle failed.");
    w->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
}

TEST_F(SimpleExecute, ErrorResetWritesCodeFourEveryTimeAndAFailureIsReported) {
    TCDebu3* w = Open();
    emulator_.Set(2, 'C', kCommand, 4); // not yet cleared by the controller
    GTestSeam seam;
    w->BitBtn6->Click();
    w->BitBtn6->Click();
    // Both clicks write 4, even though the register already holds 4.
    EXPECT_EQ(InputWrites(), (std::vector<WordWrite>{{'C', kCommand, {4}}, {'C', kCommand, {4}}}));
    // Only the write to the command register goes unanswered, which must still be reported.
    emulator_.FaultWritesTo('C', kCommand, emu::Fault::NoAnswer);
    seam.Box(IDOK, "Communication with the spindle failed.");
    w->BitBtn6->Click();
    EXPECT_TRUE(seam.Done());
}

TEST_F(SimpleExecute, TheSpindleAndTheProgramNumbersAreKeptAndEscapeCloses) {
    TCDebu3* w = Open();
    w->Sp->SetItemIndex(9);
    w->Edit2->SetCaption("7");
    w->Edit4->SetCaption("31");
    char key = 27;
    w->FormKeyPress(w, key);
    // Escape is consumed by zeroing the key, and the window closes.
    EXPECT_EQ(key, 0);
    Application->ProcessMessages();
    ASSERT_FALSE(CDebu3);
    TIniFile ini(FormsFile());
    EXPECT_EQ(ini.ReadInteger("CDebu3", "SpindleIndex", -1), 9);
    EXPECT_EQ(ini.ReadString("CDebu3", "Edit1", "-"), "3");
    // Edit3 was never filled, so it is stored empty rather than skipped.
    EXPECT_EQ(ini.ReadString("CDebu3", "Edit3", "-"), "");

    // The value is written straight into Forms.gin to test what the constructor does with an index
    // outside the list.
    WritePrivateProfileString("CDebu3", "SpindleIndex", "32", FormsFile());
    auto* again = new TCDebu3(nullptr);
    CDebu3 = again;
    EXPECT_EQ(again->Sp->ItemIndex(), 0); // 32 lies outside the list
    EXPECT_EQ(again->Edit1->Caption(), "3");
    EXPECT_EQ(again->Edit2->Caption(), "7");
    EXPECT_EQ(again->Edit4->Caption(), "31");
}

} // namespace
