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
// Between the signal and the close nothing new goes to the controller: not
// the rest of what a window does after a box, nor a timer's or a click's
// exchange; only a transfer under way finishes its step, and a window's
// close sends what it sends.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/shell/Commands.h"
#include "core/store/DBase.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "maintenance/ZTQMasterAMemoryI.h"
#include "maintenance/ZTQMasterCBack.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "maintenance/ZTQMasterCInde.h"
#include "maintenance/ZTQMasterCMainC.h"
#include "maintenance/ZTQMasterCMainI.h"
#include "platform/Profile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/maintenance/CalibrationFixture.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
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
            if (Application->EndRequested() && ++afterTheEnd == 1 && OnTheEnd)
                OnTheEnd();
        }
        Finished = afterTheEnd == 8;
    }
    TButton* Button = nullptr;
    bool Finished = false;
    // Runs once, as the work first finds the end asked.
    std::function<void()> OnTheEnd;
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

namespace {

using calibration_test::Channel;
using calibration_test::Q16;

// The frames the emulator logged from `from` on.
std::vector<emu::Request> FramesFrom(emu::Emulator& emulator, size_t from) {
    std::vector<emu::Request> out;
    const auto log = emulator.Log();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].valid)
            out.push_back(log[i].request);
    return out;
}

std::string Named(const emu::Request& r) {
    return std::string(1, r.command) + " " + std::to_string(r.spindle) + " " +
           std::string(1, r.area) + std::to_string(r.address);
}

// The box whose text holds `part` waits as one on screen does and the system
// ends the program while it is up (SeamEndingInBox); how many frames the
// emulator had logged when it came up is kept.
class SeamEndingInBoxAfterFrames : public ndtest::SeamEndingInBox {
public:
    SeamEndingInBoxAfterFrames(const std::string& part, emu::Emulator& emulator)
        : SeamEndingInBox(part), part_(part), emulator_(emulator) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (!counted_ && text.find(part_) != std::string::npos) {
            counted_ = true;
            FramesBefore = emulator_.LogSize();
        }
        return SeamEndingInBox::MessageBox(text, caption, flags);
    }
    size_t FramesBefore = 0;

private:
    std::string part_;
    emu::Emulator& emulator_;
    bool counted_ = false;
};

// The models a window's work needs: the EEPROM pages and the command
// register, which clears at once.
struct Models {
    explicit Models(emu::Emulator& e) : maint(e), tools(e) {
        tools.SetCommandBehaviour(emu::ToolModel::Command::Clears, 0, std::chrono::milliseconds(0));
    }
    emu::MaintenanceModel maint;
    emu::ToolModel tools;
};

// A box a window shows once its exchange is over, while its wait dialog may
// still be up, or as it opens; the system's end comes while it is up.
struct EndAtABox {
    const char* name;
    const char* caption; // the window's
    const char* box;     // part of the box's text
    void (*arrange)(emu::Emulator&, Models&);
    void (*start)();
    // A frame the window's own close sends, which may follow the signal.
    bool (*closeSends)(const emu::Request&);
};

// Spindle 1's maintenance information as a receive reads it: every date
// valid, so that the completion box is the only one.
void SeedMaintenanceInformation(emu::Emulator& emulator, Models& models) {
    auto page = [](const std::vector<uint8_t>& bytes) {
        emu::MaintenanceModel::Page p{};
        for (size_t i = 0; i < 16 && i < bytes.size(); ++i)
            p[i / 2] =
                static_cast<int16_t>(static_cast<uint16_t>(p[i / 2]) | (bytes[i] << (8 * (i % 2))));
        return p;
    };
    models.maint.SetPage(1, 0, page({1, 2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}));
    models.maint.SetPage(1, 1, page({0x25, 0x03, 0x07, 0, 0, 0, 0, 0, 0x24, 0x12, 0x31}));
    models.maint.SetPage(1, 2, page({0x23, 0x06, 0x15}));
    emulator.Set(1, 'R', 8, 1);
    emulator.Set(1, 'C', 7, 0x0102);
}

void OpenMaintenanceInformation() {
    Main->RunCommand(cmd::MaintenanceInformation);
    ASSERT_NE(CMainI, nullptr);
    CMainI->Sp->SetItemIndex(0);
}

void ArrangeInformationRead(emu::Emulator& emulator, Models& models) {
    SeedMaintenanceInformation(emulator, models);
    ASSERT_NO_FATAL_FAILURE(OpenMaintenanceInformation());
}

void ArrangeInformationReadFailing(emu::Emulator& emulator, Models&) {
    ASSERT_NO_FATAL_FAILURE(OpenMaintenanceInformation());
    emulator.SilenceSpindle(1);
}

void StartInformationReceive() {
    ClickAsUser(CMainI->BitBtn2);
}

// Spindle 1 of 100W: reference 100, channel 1's range 11.10.
void ArrangeCalibrationBelowTheReference(emu::Emulator& emulator, Models& models) {
    using calibration_test::PageOf;
    emulator.SetWords(1, 'R', 24, Q16(100.0));
    models.maint.SetPage(1, 5, PageOf(Channel(11.10, 2048, 100), Channel(20.25, 1000, 50)));
    models.maint.SetPage(1, 6, PageOf(Channel(30.0, 10, 7)));
    calibration_test::Words page4 = Channel(400.0, 4095, 255);
    for (int16_t w : Q16(-12.34))
        page4.push_back(w);
    models.maint.SetPage(1, 4, PageOf(page4));
}

void StartCalibration() {
    Main->RunCommand(cmd::MaintenanceAmpProofreading);
}

bool SendsNothing(const emu::Request&) {
    return false;
}

// The calibration window leaves the spindle as it closes: command 14 to the
// command register, read back.
bool LeavesTheCalibration(const emu::Request& r) {
    return r.area == 'C' && r.address == 324 &&
           (r.command == 'R' || (r.words.size() == 1 && r.words[0] == 14));
}

const EndAtABox kBoxes[] = {
    {"InformationReceivedBox", "Maintenance information", "The transfer has been completed.",
     ArrangeInformationRead, StartInformationReceive, SendsNothing},
    {"InformationReadFailedBox", "Maintenance information",
     "Communication with the spindle failed.", ArrangeInformationReadFailing,
     StartInformationReceive, SendsNothing},
    {"CalibrationBelowTheReferenceAsItOpens", "Proofreading of I/V amp.",
     "below the reference value", ArrangeCalibrationBelowTheReference, StartCalibration,
     LeavesTheCalibration},
};

void PrintTo(const EndAtABox& c, std::ostream* os) {
    *os << c.name;
}

class SystemEndAtABox : public SystemEndTest, public ::testing::WithParamInterface<EndAtABox> {};

// No transfer is under way at a box that follows the exchange (a wait
// dialog may still be up): the history says the system ended the program
// while the window was at work, under that window's caption, and nothing
// goes to the controller after the signal but what the window's close
// sends.
TEST_P(SystemEndAtABox, NotesNoTransferAndStartsNoExchange) {
    const EndAtABox& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"},
                  RegisterMaintenanceWindows));
    Models models(emulator_);
    ASSERT_NO_FATAL_FAILURE(c.arrange(emulator_, models));
    SeamEndingInBoxAfterFrames seam(c.box, emulator_);
    seam.Box(IDOK, c.box);
    ForgetWrittenFiles();

    RunUntilClosed(c.start);
    EXPECT_TRUE(seam.Ended());
    EXPECT_TRUE(seam.Done());
    bool closeSent = false;
    for (const emu::Request& r : FramesFrom(emulator_, seam.FramesBefore)) {
        EXPECT_TRUE(c.closeSends(r)) << "sent after the signal: " << Named(r);
        closeSent = true;
    }
    // The calibration's close still leaves the spindle.
    EXPECT_EQ(closeSent, c.closeSends != SendsNothing);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find(c.caption), std::string::npos) << history[0];
    EXPECT_NE(history[0].find(kEndedWork), std::string::npos) << history[0];
}

INSTANTIATE_TEST_SUITE_P(Maintenance, SystemEndAtABox, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<EndAtABox>& info) {
                             return info.param.name;
                         });

class SystemEndDuringTheCheck : public SystemEndTest {};

// Backup, Check: the comparison of the window's image with the spindle's
// exchanges nothing, and the end that comes during it stops it as its Cancel
// does: no transfer was under way, and nothing is sent after the signal.
TEST_F(SystemEndDuringTheCheck, NotesNoTransfer) {
    ASSERT_NO_FATAL_FAILURE(StartMain({"Message.gls", "Language.gls", "ErrorCode.gls",
                                       "WaveSelect.gls", "BackupCheck.gls", "BackupException.gls"},
                                      RegisterMaintenanceWindows));
    Main->RunCommand(cmd::MaintenanceBackup);
    ASSERT_NE(CBack, nullptr);
    CBack->RSNo->SetItemIndex(0);
    {
        GTestSeam receive;
        ClickAsUser(CBack->BitBtn4);
        ASSERT_TRUE(receive.Done());
    }
    ASSERT_TRUE(CBack->BitBtn6->Enabled());
    GTestSeam seam;
    ForgetWrittenFiles();
    // The signal once the comparison's own progress shows.
    bool signalled = false;
    size_t framesAtTheSignal = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (signalled || !AWait || AWait->Pb1->Max() != BackupImage::kWords ||
            AWait->Pb1->Position() < 10)
            return;
        signalled = true;
        framesAtTheSignal = emulator_.LogSize();
        ndtest::SendTerminate();
    });
    watch.start(1);

    RunUntilClosed([] { ClickAsUser(CBack->BitBtn6); });
    watch.stop();
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(seam.Done());
    for (const emu::Request& r : FramesFrom(emulator_, framesAtTheSignal))
        ADD_FAILURE() << "sent after the signal: " << Named(r);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find("Backup"), std::string::npos) << history.back();
    EXPECT_NE(history.back().find(kEndedWork), std::string::npos) << history.back();
    for (const std::string& line : history)
        EXPECT_EQ(line.find(kEndedTransfer), std::string::npos) << line;
}

// A window with a button whose click reads a word of spindle 1 (D000050)
// and counts in `clicks` (which outlives the window: the program's close
// frees it).
class TClickWork : public TForm {
public:
    TClickWork(TComponent* owner, int& clicks) : TForm(owner) {
        SetCaption("Click work");
        SetBounds(250, 0, 240, 120);
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetBounds(10, 10, 100, 30);
        Button->OnClick = [&clicks](TObject*) {
            ++clicks;
            short word = 0;
            WinComms->ReadWords(1, 1, &word, "D000050", 1);
        };
        Loaded();
    }
    TButton* Button = nullptr;
};

// A press and a release of the left button in the middle of `control`,
// queued as the window system queues them.
void PostClick(TControl* control) {
    QWidget* w = control->Widget();
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    const QPointF g = w->mapToGlobal(p);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

bool ReadOf(const emu::Request& r, char area, uint32_t address) {
    return r.command == 'R' && r.area == area && r.address == address;
}

class SystemEndWhileATransferEnds : public SystemEndTest {};

// A transfer under way when the end comes goes on to the end of its step
// (eight more reads); meanwhile no other window starts an exchange: the
// index monitor's timer does not fire, and a click on another window's
// button is not taken.
TEST_F(SystemEndWhileATransferEnds, NoTimerAndNoClickStartsAnExchange) {
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"},
                  RegisterMaintenanceWindows));
    Main->RunCommand(cmd::MonitorIndex);
    ASSERT_NE(CInde, nullptr);
    CInde->SelectFlags[0] = 1;
    CInde->Timer->SetInterval(1);
    CInde->Timer->SetEnabled(true);
    int clicks = 0;
    FormRef<TClickWork> other;
    other = new TClickWork(Main, clicks);
    other->Show();
    // Both read while the program runs.
    PostClick(other->Button);
    ASSERT_TRUE(ndtest::WaitFor(
        [&] {
            Application->ProcessMessages();
            bool monitored = false;
            for (const emu::Request& r : FramesFrom(emulator_, 0))
                monitored = monitored || ReadOf(r, 'D', 220);
            return monitored && clicks == 1;
        },
        std::chrono::seconds(30)));

    GTestSeam seam;
    ASSERT_NO_FATAL_FAILURE(ArrangeSlowWork(*this, emulator_, seam));
    size_t framesAtTheEnd = 0;
    SlowWork->OnTheEnd = [&] {
        framesAtTheEnd = emulator_.LogSize();
        PostClick(other->Button);
    };
    ForgetWrittenFiles();

    RunUntilClosed(StartSlowWork);
    EXPECT_TRUE(gSlowWorkFinished);
    EXPECT_TRUE(seam.Done());
    EXPECT_GT(framesAtTheEnd, 0u);
    EXPECT_EQ(other.get(), nullptr); // the close freed it
    EXPECT_EQ(clicks, 1);
    int slowReads = 0;
    for (const emu::Request& r : FramesFrom(emulator_, framesAtTheEnd)) {
        if (ReadOf(r, 'D', 0))
            ++slowReads;
        else
            ADD_FAILURE() << "sent after the signal: " << Named(r);
    }
    EXPECT_GE(slowReads, 7);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find("Slow work"), std::string::npos) << history.back();
    EXPECT_NE(history.back().find(kEndedTransfer), std::string::npos) << history.back();
}

} // namespace
