// The system ends the program (SIGTERM through the program's own signal
// path) while the program editor transmits to the chosen spindles and the
// box that says a spindle does not answer is up: the box is answered as its
// OK answers it, the run stops where Cancel stops it, and the spindles after
// it get nothing. What the stop shows and a line saying the system ended the
// program go into the operation history under the editor's caption, and then
// the program closes.
#include "core/shell/Dispatcher.h"
#include "core/store/DBase.h"
#include "programs/ZTQMasterCProg.h"
#include "tests/emulator/ToolModel.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <QDialog>
#include <QTimer>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFlags = 47068; // R047068 + (program - 1)

// A script under which the box whose text holds `part` waits in a loop of
// its own, as a box on screen does, and the system ends the program while
// it is up; the program must answer it. Then it is answered as scripted.
class SeamEndingInBox : public GTestSeam {
public:
    explicit SeamEndingInBox(std::string part) : part_(std::move(part)) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (!ended_ && text.find(part_) != std::string::npos) {
            QDialog box;
            box.setModal(true);
            QTimer::singleShot(0, [] { ndtest::SendTerminate(); });
            // Nobody answers it but the program.
            QTimer::singleShot(30000, &box, &QDialog::accept);
            answeredByTheProgram_ = box.exec() == QDialog::Rejected;
            ended_ = true;
        }
        return GTestSeam::MessageBox(text, caption, flags);
    }
    bool Ended() const { return ended_ && answeredByTheProgram_; }

private:
    std::string part_;
    bool ended_ = false;
    bool answeredByTheProgram_ = false;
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
    SeamEndingInBox seam("Communication with spindle 5");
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

} // namespace
