// The system ends the program (SIGTERM through the program's own signal
// path) while the program editor transmits to the chosen spindles and the
// box that says a spindle does not answer is up: the box is answered as its
// OK answers it, the run stops where Cancel stops it, and the spindles after
// it get nothing. What the stop shows and a line saying the system ended the
// program go into the operation history under the editor's caption, and then
// the program closes. An end taken as a transmit to one spindle begins sends
// nothing, and one taken while a command closes a window to open another in
// its place opens nothing.
#include "core/services/WindowKit.h"
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/store/DBase.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCTabl.h"
#include "tests/emulator/ToolModel.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFlags = 47068; // R047068 + (program - 1)
constexpr const char* kEndedWork =
    "The system ended the program while this window was at work; no transfer was under way.";

// A script under which the system's signal comes as the user answers the
// box whose text holds `part`: the answer is given before the message loop
// has taken the signal. The signal is raised on this thread, so its handler
// has run when the box returns.
class SeamSignalledAtBox : public GTestSeam {
public:
    explicit SeamSignalledAtBox(std::string part) : part_(std::move(part)) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (!signalled_ && text.find(part_) != std::string::npos) {
            signalled_ = true;
            ::raise(SIGTERM);
        }
        return GTestSeam::MessageBox(text, caption, flags);
    }
    bool Signalled() const { return signalled_; }

private:
    std::string part_;
    bool signalled_ = false;
};

class ProgramSystemEnd : public ndtest::SystemEndTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f : progtest::kDictionaryFiles)
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        auto line = [](const std::string& key, const std::string& value) {
            return fmt::format("{:<20},{}\r\n", key, value);
        };
        fs::create_directories(folder_.Dir() / "ToolTable");
        std::ofstream(folder_.Dir() / "ToolTable/Test.mtr") << line("Encoder_type", "2");
        std::ofstream(folder_.Dir() / "ToolTable/Press.tlst")
            << line("Tool_type_name", "Press") + line("Motor_type_file", "Test.mtr") +
                   line("Maxmum_stroke", "100") + line("TrqInpMax", "50") +
                   line("SpdInpMax", "300");
        ASSERT_NO_FATAL_FAILURE(StartMain(
            {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls", "ProgramCheck.gls"},
            [] {}));
        DBase->UserLevel = 1;
        editor_ = TCProg::CreateForWizard(1, nullptr);
        progtest::SetRows(*editor_->StringGrid,
                          {",zero_cal,,,,", ",home,,,,", "5,mov,#10.50,#20.00,,", ",clct,begin,,,",
                           ",judge,JT1,,,", ",clct,end,,,", ",end,,,,"},
                          1);
        editor_->SetToolType("Press");
        editor_->SetProgramIndex(11); // program 12
        editor_->SetModified(false);
        for (int s : {3, 5, 11}) {
            emulator_.Set(s, 'R', 680, 1);
            emulator_.SetWords(s, 'R', 200, emu::ToolModel::ToolWords("Press"));
            emulator_.SetWords(s, 'R', 660, emu::ToolModel::MotorWords());
        }
    }
    void TearDown() override {
        if (editor_) {
            editor_->SetModified(false);
            editor_->Free();
        }
        SystemEndTest::TearDown();
    }
    // Cleared when the program's close frees the editor.
    FormRef<TCProg> editor_;
};

TEST_F(ProgramSystemEnd, WithTheBoxOfASilentSpindleUpStopsTheTransmitThenCloses) {
    editor_->Sp->SetItemIndex(0);
    for (int s : {3, 5, 11})
        editor_->SpindleFlags[s - 1] = 1;
    emulator_.SilenceSpindle(5);
    ndtest::SeamEndingInBox seam("Communication with spindle 5");
    seam.Box(IDYES, "Transmit the data to the controller").Box(IDOK, "spindle 5");
    ForgetWrittenFiles();
    emulator_.ClearLog();
    const std::string caption = editor_->Caption();

    RunUntilClosed([this] { Dispatch(editor_, [this] { editor_->BitBtn4->Click(); }); });
    EXPECT_TRUE(seam.Ended());
    EXPECT_TRUE(seam.Done());

    // Spindle 3 has the program; spindle 11, after the stop, got nothing.
    EXPECT_EQ(emulator_.Get(3, 'R', kFlags + 11), 1);
    std::vector<int> written;
    for (const auto& r : emulator_.Writes())
        if (std::find(written.begin(), written.end(), r.spindle) == written.end())
            written.push_back(r.spindle);
    EXPECT_EQ(written, std::vector<int>{3});

    // The history: spindle 3's transmit, what the stop shows, then the end,
    // under the editor's caption.
    const std::vector<std::string> history = HistoryLines();
    ASSERT_GE(history.size(), 3u);
    EXPECT_NE(history[0].find("\"03\""), std::string::npos) << history[0];
    std::string stop;
    for (size_t i = 1; i + 1 < history.size(); ++i)
        stop += history[i] + "\n";
    EXPECT_NE(stop.find(caption), std::string::npos) << stop;
    EXPECT_NE(stop.find("The transfer failed on one or more spindles."), std::string::npos) << stop;
    EXPECT_EQ(stop.find("spindle 5 failed"), std::string::npos) << "the box up was shown";
    EXPECT_NE(history.back().find(caption), std::string::npos) << history.back();
    EXPECT_NE(history.back().find("The system ended the program"), std::string::npos)
        << history.back();
    EXPECT_NE(ReadText("Forms.gin").find("FormWidth="), std::string::npos);
}

// The signal comes as the user answers Yes to the transmit to spindle 3:
// the program is not sent, and the history says the system ended the program
// while the editor was at work, with no transfer under way.
TEST_F(ProgramSystemEnd, TakenAsATransmitToOneSpindleBeginsSendsNothing) {
    editor_->Sp->SetItemIndex(3);
    SeamSignalledAtBox seam("Transmit the data to spindle 3");
    seam.Box(IDYES, "Transmit the data to spindle 3");
    ForgetWrittenFiles();
    emulator_.ClearLog();
    const std::string caption = editor_->Caption();

    RunUntilClosed([this] { Dispatch(editor_, [this] { editor_->BitBtn4->Click(); }); });
    EXPECT_TRUE(seam.Signalled());
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(emulator_.Writes().empty());
    EXPECT_EQ(emulator_.Get(3, 'R', kFlags + 11), 0);
    const std::vector<std::string> history = HistoryLines();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find(caption), std::string::npos) << history[0];
    EXPECT_NE(history[0].find(kEndedWork), std::string::npos) << history[0];
}

class ReplaceAtTheEnd : public ndtest::SystemEndTest {
protected:
    void SetUp() override {
        saved_ = BackupViews();
        ASSERT_NO_FATAL_FAILURE(StartMain(
            {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls", "TableCheck.gls"},
            RegisterProgramsWindows));
    }
    void TearDown() override {
        SystemEndTest::TearDown();
        BackupViews() = saved_;
    }
    BackupViewHooks saved_;
};

// A Tables backup view is open and the Tables command closes it to open a
// normal Tables window; the signal comes as the view closes. No Tables
// window comes in its place, and the program closes.
TEST_F(ReplaceAtTheEnd, TheTablesCommandOpensNoWindowOnceTheEndIsTaken) {
    GTestSeam seam;
    float tables[128] = {};
    TForm* view = BackupViews().tables(tables, main_);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Tag, kit::kBackupViewTag);
    ndtest::SignalAsItCloses(view);
    ForgetWrittenFiles();
    int tablesWindows = -1;

    RunUntilClosed([this, &tablesWindows] {
        main_->RunCommand(cmd::ProgramTable);
        tablesWindows = 0;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* w = dynamic_cast<TCTabl*>(Screen->Forms(i)); w && !w->Releasing())
                ++tablesWindows;
    });
    EXPECT_EQ(tablesWindows, 0);
    EXPECT_TRUE(seam.Done());
    const std::vector<std::string> history = HistoryLines();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find(kEndedWork), std::string::npos) << history.back();
}

} // namespace

namespace {

// The backup window asks for a Tables view while a Tables window is open:
// the open one closes first, and the signal comes as it closes. No view
// comes in its place (nothing for the backup window to show), and the
// program closes.
TEST_F(ReplaceAtTheEnd, TheBackupsTablesViewComesNotOnceTheEndIsTaken) {
    GTestSeam seam;
    main_->RunCommand(cmd::ProgramTable);
    ASSERT_NE(CTabl, nullptr);
    ndtest::SignalAsItCloses(CTabl);
    ForgetWrittenFiles();
    bool viewOpened = true;

    RunUntilClosed([this, &viewOpened] {
        float tables[128] = {};
        viewOpened = BackupViews().tables(tables, main_) != nullptr;
    });
    EXPECT_FALSE(viewOpened);
    EXPECT_TRUE(seam.Done());
    const std::vector<std::string> history = HistoryLines();
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history.back().find(kEndedWork), std::string::npos) << history.back();
}

} // namespace
