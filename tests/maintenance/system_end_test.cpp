// The system ends the program (SIGTERM through the program's own signal
// path) while a maintenance window's work lets messages run: the work stops
// where its Cancel stops it (after the step in hand where it has none), what
// its stop would show and a line saying the system ended the program go
// into the operation history under the window's caption (during a transfer,
// which was stopped, only where one was under way), and then, once the work
// has returned, the program closes as its window's close does, every window
// saving its settings. The process never ends inside the work. Where the
// signal comes with an exchange, it comes while the link waits for the
// answer, which is then given late: the wait goes on and the exchange holds.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/shell/Commands.h"
#include "core/store/DBase.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "maintenance/ZTQMasterAMemoryI.h"
#include "maintenance/ZTQMasterCBack.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using ndtest::SystemEndTest;

// The line the end leaves in the history: during a transfer, which was
// stopped, or while the window was at work with none under way.
constexpr const char* kEndedTransfer =
    "The system ended the program during this transfer, which was stopped.";
constexpr const char* kEndedWork =
    "The system ended the program while this window was at work; no transfer was under way.";

// One work of a window, ended by the signal at a moment its hooks choose.
struct Work {
    const char* name;
    const char* caption;  // the window's
    const char* section;  // its settings in "Forms.gin"
    const char* stopText; // what its stop shows (empty: nothing)
    const char* endText;  // the line of the end
    // Opens the window and sets the work up; the signal's hook included.
    void (*arrange)(SystemEndTest&, emu::Emulator&, GTestSeam&);
    // Starts the work from the message loop, as a click does.
    void (*start)();
    // What the controller holds and was sent once the program has closed.
    void (*check)(emu::Emulator&);
};

constexpr int kFillRows = 40;
constexpr int kFillColumns = 4;
constexpr uint32_t kFillAt = 500;
constexpr int16_t kFillValue = 7;

std::vector<int16_t> Seeded(int count) {
    std::vector<int16_t> words(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        words[static_cast<size_t>(i)] = static_cast<int16_t>(1000 + i);
    return words;
}

// Memory control opened on 40 rows of spindle 2's D500, received once.
void OpenMemoryControl(emu::Emulator& emulator) {
    emulator.SetWords(2, 'D', kFillAt, Seeded(kFillRows * kFillColumns));
    Main->RunCommand(cmd::DebugMemoryControl);
    ASSERT_NE(AMemory, nullptr);
    TAMemory* w = AMemory;
    w->SNo->SetItemIndex(2);
    w->Adr->SetText("D000500");
    w->Col->SetText(std::to_string(kFillColumns));
    w->Row->SetText(std::to_string(kFillRows));
    {
        GTestSeam receive;
        w->BitBtn1->Click();
        ASSERT_TRUE(receive.Done());
    }
    ASSERT_EQ(w->Buffer().Rows, kFillRows);
    emulator.ClearLog();
}

// Memory control fills 40 rows of spindle 2; the signal comes while the
// link waits for the answer to the 5th row's write.
void ArrangeFill(SystemEndTest&, emu::Emulator& emulator, GTestSeam& seam) {
    ASSERT_NO_FATAL_FAILURE(OpenMemoryControl(emulator));
    emulator.Inject(emu::Fault::LateAnswer, 1, 'W', 4);
    auto writes = std::make_shared<std::atomic<int>>(0);
    emulator.OnWrite('D', 0, emu::kAddressLimit - 1, [writes](emu::Memory&, const emu::Access&) {
        if (++*writes == 5)
            ndtest::SendTerminateWhileTheLinkWaits();
    });
    seam.Popup("Fill memory")
        .Modal([](TForm& f) {
            auto& d = dynamic_cast<TAMemoryI&>(f);
            d.Ans->SetText(std::to_string(kFillValue));
            d.BitBtn1->Click();
        })
        .Box(IDYES, "spindle 2");
}

// The fill's value entry is up when the signal comes: it takes its Cancel,
// and no row is written.
void ArrangeValueEntry(SystemEndTest&, emu::Emulator& emulator, GTestSeam& seam) {
    ASSERT_NO_FATAL_FAILURE(OpenMemoryControl(emulator));
    seam.Popup("Fill memory").Modal([](TForm&) { ndtest::SendTerminateAndWait(); });
}

// Nothing was sent to the controller.
void CheckNothingSent(emu::Emulator& emulator) {
    EXPECT_EQ(emulator.LogSize(), 0u);
}

int Reads(emu::Emulator& emulator) {
    int reads = 0;
    for (const auto& e : emulator.Log())
        if (e.valid && e.request.command == 'R')
            ++reads;
    return reads;
}

// Memory control receives the 40 rows again; the signal comes while the
// link waits for the 5th row, whose answer comes late.
void ArrangeReceive(SystemEndTest&, emu::Emulator& emulator, GTestSeam&) {
    ASSERT_NO_FATAL_FAILURE(OpenMemoryControl(emulator));
    emulator.Inject(emu::Fault::LateAnswer, 1, 'R', 4);
    auto reads = std::make_shared<std::atomic<int>>(0);
    emulator.OnRead('D', 0, emu::kAddressLimit - 1, [reads](emu::Memory&, const emu::Access&) {
        if (++*reads == 5)
            ndtest::SendTerminateWhileTheLinkWaits();
    });
}

void StartReceive() {
    ClickAsUser(AMemory->BitBtn1);
}

// The row in hand was read whole; no row after the next one was asked for.
void CheckReceive(emu::Emulator& emulator) {
    EXPECT_TRUE(emulator.Writes().empty());
    const int reads = Reads(emulator);
    EXPECT_GE(reads, 5);
    EXPECT_LE(reads, 6);
}

// A right click on the window's grid.
void StartFill() {
    Dispatch(AMemory, [] { AMemory->PopupMenu->Popup(0, 0); });
}

// Each row went out whole or not at all, and the fill stopped well before
// the last: the rows after the stop keep their words.
void CheckFill(emu::Emulator& emulator) {
    const auto writes = emulator.Writes();
    const int rows = static_cast<int>(writes.size());
    EXPECT_GE(rows, 5);
    EXPECT_LT(rows, kFillRows);
    for (const auto& w : writes)
        EXPECT_EQ(w.words, std::vector<int16_t>(kFillColumns, kFillValue));
    const std::vector<int16_t> seeded = Seeded(kFillRows * kFillColumns);
    const std::vector<int16_t> held = emulator.GetWords(2, 'D', kFillAt, kFillRows * kFillColumns);
    for (int i = 0; i < kFillRows * kFillColumns; ++i) {
        const size_t at = static_cast<size_t>(i);
        EXPECT_EQ(held[at], i < rows * kFillColumns ? kFillValue : seeded[at]) << "word " << i;
    }
}

// Backup receives spindle 1 in the wait dialog; the signal comes with the
// 20th read.
void ArrangeBackupReceive(SystemEndTest&, emu::Emulator& emulator, GTestSeam&) {
    DBase->UserLevel = 1;
    Main->RunCommand(cmd::MaintenanceBackup);
    ASSERT_NE(CBack, nullptr);
    CBack->RSNo->SetItemIndex(0);
    emulator.ClearLog();
    emulator.Inject(emu::Fault::LateAnswer, 1, 'R', 19);
    auto reads = std::make_shared<std::atomic<int>>(0);
    emulator.OnRead('R', 0, emu::kAddressLimit - 1, [reads](emu::Memory&, const emu::Access&) {
        if (++*reads == 20)
            ndtest::SendTerminateWhileTheLinkWaits();
    });
}

void StartBackupReceive() {
    ClickAsUser(CBack->BitBtn4);
}

// A receive writes nothing, and it stopped long before the image's end.
void CheckBackupReceive(emu::Emulator& emulator) {
    EXPECT_TRUE(emulator.Writes().empty());
    const int reads = Reads(emulator);
    EXPECT_GE(reads, 20);
    EXPECT_LT(reads, 200);
}

// The connected spindle list scans spindles 1 to 32; the signal comes while
// spindle 3's name is read.
void ArrangeScan(SystemEndTest&, emu::Emulator& emulator, GTestSeam&) {
    Main->RunCommand(cmd::MonitorConnectedSpindle);
    ASSERT_NE(CCSmo, nullptr);
    emulator.ClearLog();
    emulator.OnRead('R', 218, 218, [](emu::Memory&, const emu::Access& a) {
        if (a.spindle == 3)
            ndtest::SendTerminateWhileTheLinkWaits();
    });
}

void StartScan() {
    ClickAsUser(CCSmo->SpeedButton1);
}

// The spindle in hand is read to its end; no later one is asked.
void CheckScan(emu::Emulator& emulator) {
    int last = 0;
    for (const auto& e : emulator.Log())
        if (e.valid)
            last = std::max(last, e.request.spindle);
    EXPECT_GE(last, 3);
    EXPECT_LE(last, 4);
}

// A window whose work reads the controller word by word (each answer some
// 25 ms away) and, once the end is asked, still finishes what it has begun:
// it lets messages run for eight more reads before it returns.
class TSlowWork : public TForm {
public:
    explicit TSlowWork(TComponent* owner) : TForm(owner) {
        SetCaption("Slow work");
        SetBounds(0, 0, 240, 120);
        Button = new TButton(this);
        Button->SetParent(this);
        Button->OnClick = [this](TObject*) { Work(); };
        Loaded();
    }
    void Work() {
        const TransferUnderWay transfer;
        int afterTheEnd = 0;
        for (int step = 0; step < 400 && afterTheEnd < 8; ++step) {
            short word = 0;
            WinComms->ReadWords(1, 1, &word, "D000000", 1);
            Application->ProcessMessages();
            if (Application->EndRequested())
                ++afterTheEnd;
        }
        Finished = afterTheEnd == 8;
    }
    TButton* Button = nullptr;
    bool Finished = false;
};

FormRef<TSlowWork> SlowWork;

void ArrangeSlowWork(SystemEndTest&, emu::Emulator& emulator, GTestSeam&) {
    SlowWork = new TSlowWork(Main);
    SlowWork->Show();
    emulator.SetLatency(std::chrono::milliseconds(25));
    auto reads = std::make_shared<std::atomic<int>>(0);
    emulator.OnRead('D', 0, 0, [reads](emu::Memory&, const emu::Access&) {
        if (++*reads == 3)
            ndtest::SendTerminateWhileTheLinkWaits();
    });
}

bool gSlowWorkFinished = false;

void StartSlowWork() {
    gSlowWorkFinished = false;
    ClickAsUser(SlowWork->Button);
    gSlowWorkFinished = SlowWork->Finished;
}

void CheckSlowWork(emu::Emulator& emulator) {
    EXPECT_TRUE(gSlowWorkFinished);
    EXPECT_GE(Reads(emulator), 3 + 7);
}

const Work kWorks[] = {
    {"MemoryControlFill", "Memory control", "[AMemory]", "The transfer has been cancelled.",
     kEndedTransfer, ArrangeFill, StartFill, CheckFill},
    {"MemoryControlReceive", "Memory control", "[AMemory]", "", kEndedTransfer, ArrangeReceive,
     StartReceive, CheckReceive},
    {"MemoryControlValueEntry", "Memory control", "[AMemory]", "", kEndedWork, ArrangeValueEntry,
     StartFill, CheckNothingSent},
    {"BackupReceive", "Backup", "[CBack]", "The transfer has been cancelled.", kEndedTransfer,
     ArrangeBackupReceive, StartBackupReceive, CheckBackupReceive},
    {"ConnectedSpindleScan", "Connected spindle list", "[CCSmo]", "", kEndedTransfer, ArrangeScan,
     StartScan, CheckScan},
    {"AWorkThatFinishesItsStep", "Slow work", nullptr, "", kEndedTransfer, ArrangeSlowWork,
     StartSlowWork, CheckSlowWork},
};

class SystemEndDuringWork : public SystemEndTest, public ::testing::WithParamInterface<Work> {};

TEST_P(SystemEndDuringWork, StopsItAsItsCancelDoesThenCloses) {
    const Work& work = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls",
                   "MemoryControlItems.gls", "BackupCheck.gls", "BackupException.gls"},
                  RegisterMaintenanceWindows));
    GTestSeam seam;
    ASSERT_NO_FATAL_FAILURE(work.arrange(*this, emulator_, seam));
    ForgetWrittenFiles();

    RunUntilClosed(work.start);
    EXPECT_TRUE(seam.Done());
    work.check(emulator_);

    // The history: what the stop shows, then the end, under the caption.
    const std::vector<std::string> history = HistoryLines();
    ASSERT_FALSE(history.empty());
    const std::string& last = history.back();
    EXPECT_NE(last.find(work.caption), std::string::npos) << last;
    EXPECT_NE(last.find(work.endText), std::string::npos) << last;
    std::string before;
    for (size_t i = 0; i + 1 < history.size(); ++i)
        before += history[i] + "\n";
    if (*work.stopText) {
        EXPECT_NE(before.find(work.caption), std::string::npos) << before;
        EXPECT_NE(before.find(work.stopText), std::string::npos) << before;
    } else {
        EXPECT_EQ(before, "");
    }
    // The windows' settings were written as the close writes them.
    const std::string forms = ReadText("Forms.gin");
    if (work.section) {
        EXPECT_NE(forms.find(work.section), std::string::npos) << forms;
    }
    EXPECT_NE(forms.find("FormWidth="), std::string::npos) << forms;
}

INSTANTIATE_TEST_SUITE_P(Maintenance, SystemEndDuringWork, ::testing::ValuesIn(kWorks),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return info.param.name;
                         });

} // namespace

namespace {

class SystemEndAtTheStart : public SystemEndTest {};

// The link cannot be opened as the run shows the main window, and the
// signal comes while the box that says so is up: the box takes its OK, the
// program closes, and the history says the system ended it while the main
// window was at work, not during a transfer.
TEST_F(SystemEndAtTheStart, WithTheBoxOfTheLinkUpNotesNoTransfer) {
    // An address of three parts cannot be opened; nothing is sent anywhere.
    WritePrivateProfileString("Communication", "LAN_IPAddress", "127.0.0",
                              TDBase::MainSettingsFile());
    ndtest::SeamEndingInBox seam("The communication port could not be opened");
    seam.Box(IDOK, "The communication port could not be opened");
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"},
                  RegisterMaintenanceWindows, false));
    const std::string caption = main_->Caption();
    ForgetWrittenFiles();

    RunUntilClosed(nullptr);
    EXPECT_TRUE(seam.Ended());
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(emulator_.LogSize(), 0u);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find(caption), std::string::npos) << history[0];
    EXPECT_NE(history[0].find(kEndedWork), std::string::npos) << history[0];
    EXPECT_NE(ReadText("Forms.gin").find("FormWidth="), std::string::npos);
}

} // namespace

namespace {

class SystemEndAtTheClose : public SystemEndTest {};

// Collected records wait for a data folder that takes no writes, the user
// closes the program, and the signal comes while the question whether to
// close anyway is up: the question takes its No, the program closes all the
// same, and the history says the system ended it while the main window was
// at work (no transfer was under way), and that the waiting records were
// lost.
TEST_F(SystemEndAtTheClose, WithTheHeldRecordsQuestionUpNotesNoTransfer) {
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"},
                  RegisterMaintenanceWindows));
    emu::PressModel model(emulator_);
    model.SetState(1, 0x4000);
    DBase->Receive.Entry[0] = {1, 0, 2, 0, 3};
    DBase->DataFolder = folder_.Data().string();
    main_->MenuItemClick(main_->MainMenu6_1_1);
    ASSERT_TRUE(main_->Timer2->Enabled());
    const std::string caption = main_->Caption();

    const std::string question = "could not be written to the data folder";
    ndtest::SeamEndingInBox seam(question);
    const ndtest::ReadOnlyFolder readOnly(folder_.Data());
    seam.Notice(Msge->Text(87));
    model.Produce(1, emu::Judge::Ok, true);
    for (int k = 0; k < 40 && main_->Poll().HeldCount() < 2; ++k)
        main_->Timer2Timer(main_->Timer2);
    ASSERT_EQ(main_->Poll().HeldCount(), 2);
    // The program answers the question as its No; the script's answer is the
    // same.
    seam.Box(IDNO, question);
    ForgetWrittenFiles();

    RunUntilClosed([] { Main->Close(); });
    EXPECT_TRUE(seam.Ended());
    EXPECT_TRUE(seam.Done());
    const std::vector<std::string> history = HistoryLines();
    std::string all;
    for (const std::string& line : history)
        all += line + "\n";
    int ended = 0;
    for (const std::string& line : history) {
        EXPECT_EQ(line.find(kEndedTransfer), std::string::npos) << all;
        if (line.find(kEndedWork) != std::string::npos) {
            ++ended;
            EXPECT_NE(line.find(caption), std::string::npos) << line;
        }
    }
    EXPECT_EQ(ended, 1) << all;
    EXPECT_NE(all.find("2 collected results and waves could not be written"), std::string::npos)
        << all;
    EXPECT_NE(ReadText("Forms.gin").find("FormWidth="), std::string::npos);
}

} // namespace
