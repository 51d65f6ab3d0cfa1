// The system ends the program (SIGTERM through the program's own signal
// path) within the collection tick that read a record and lost the answer
// to its read-index write, and whose read-back of the index failed too: the
// link holds the record for the spindle's next turn, which never comes. The
// close settles it: when the link answers again, the record is filed once,
// whether or not the controller had taken the write; when it does not, the
// record is not filed and the close says so on standard error and in the
// operation history. Or the user closes the program after that tick, and the
// signal comes while the box of the user's close that says the record was
// not filed is up: it is said once, and the program closes.
#include "core/access/Records.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/SystemEndFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSpindle = 2;
constexpr int kIndex = 41; // the record's own number
constexpr const char* kBeneath = "Collection goes on beneath this box.";
constexpr const char* kNotFiled = "1 collected results and waves were not filed";

struct HeldCase {
    const char* name;
    int ring;              // 0 a result, 1 a wave
    emu::Fault indexWrite; // AppliedNoAnswer: taken, its answer lost; NoAnswer: lost
    bool answersAtTheClose;
    // The tick runs beneath a box that the end cancels: from then on the
    // end holds every exchange but the close's own.
    bool underABox;
    // No signal in the tick: the user closes the program after it, and the
    // signal comes while the box that says what the link could not settle
    // is up.
    bool atTheUsersBox = false;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

// A box up until the end cancels it, as one on screen no one answers; with
// `endAtNotFiled` the box that says records were not filed too, and the
// signal comes while it is up.
class BoxUntilTheEnd : public GTestSeam {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        const bool notFiled = endAtNotFiled && text.find(kNotFiled) != std::string::npos;
        if (text != kBeneath && !notFiled)
            return GTestSeam::MessageBox(text, caption, flags);
        QDialog box;
        box.setModal(true);
        if (notFiled) {
            ++notFiledBoxes;
            QTimer::singleShot(0, [] { ndtest::SendTerminate(); });
        }
        QTimer::singleShot(30000, &box, &QDialog::accept);
        cancelledByTheEnd = box.exec() == QDialog::Rejected;
        return IDOK;
    }
    bool endAtNotFiled = false;
    int notFiledBoxes = 0;
    bool cancelledByTheEnd = false;
};

class HeldAtTheEnd : public ndtest::SystemEndTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    // What the day files hold: the numbers of the results (ring 0) or of
    // the waves (ring 1) filed.
    std::vector<int> Filed(int ring) const {
        std::vector<int> numbers;
        const char* ext = ring == 0 ? ".gnd" : ".ggi";
        const size_t size = ring == 0 ? sizeof(ResultRecord) : sizeof(WaveIndexRecord);
        for (const auto& e : fs::directory_iterator(folder_.Data())) {
            if (e.path().extension() != ext)
                continue;
            const std::string bytes = ReadText("Data/" + e.path().filename().string());
            for (size_t at = 0; at + size <= bytes.size(); at += size) {
                ResultRecord r{};
                std::memcpy(&r, bytes.data() + at, sizeof r);
                numbers.push_back(r.Index);
            }
        }
        return numbers;
    }
};

TEST_P(HeldAtTheEnd, IsFiledOnceWhenTheLinkAnswersAndSaidWhenItDoesNot) {
    const HeldCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"}, [] {}));
    emu::PressModel model(emulator_);
    model.SetState(kSpindle, 0x4000);
    DBase->Receive.Entry[kSpindle - 1] = {1, 0, 2, 0, 3};
    DBase->DataFolder = folder_.Data().string();
    const emu::Ring ring = c.ring == 0 ? emu::Ring::Results : emu::Ring::Waves;
    emu::Cycle cycle;
    cycle.spindle = kSpindle;
    cycle.index = kIndex;
    cycle.samples = 300;
    model.Push(kSpindle, ring,
               c.ring == 0 ? emu::PressModel::ResultWords(cycle)
                           : emu::PressModel::WaveWords(cycle));

    // As the record's last words are read: the index write that follows
    // loses its answer (or is lost), the read-back after it gets none, and
    // the signal comes. A link that does not answer at the close answers
    // nothing from then on.
    const uint32_t last = c.ring == 0 ? emu::kResultBase + emu::kResultWords - 1
                                      : emu::kWaveBase + emu::kWaveWords - 1;
    auto armed = std::make_shared<std::atomic<bool>>(false);
    emulator_.OnRead('R', last, last, [this, c, armed](emu::Memory&, const emu::Access& a) {
        if (a.spindle != kSpindle || armed->exchange(true))
            return;
        emulator_.Inject(c.indexWrite, 1, 'W');
        if (c.answersAtTheClose) {
            emulator_.Inject(emu::Fault::NoAnswer, 1, 'R');
        } else {
            emulator_.Inject(emu::Fault::NoAnswer, 1000, 'R');
            emulator_.Inject(emu::Fault::NoAnswer, 1000, 'W');
        }
        if (!c.atTheUsersBox)
            ndtest::SendTerminate();
    });
    BoxUntilTheEnd seam;
    seam.endAtNotFiled = c.atTheUsersBox;
    if (c.atTheUsersBox) {
        // The user closes the program as the tick that read the record
        // returns.
        const TNotifyEvent tick = main_->Timer2->OnTimer;
        main_->Timer2->OnTimer = [tick, armed, closed = false](TObject* sender) mutable {
            tick(sender);
            if (*armed && !closed) {
                closed = true;
                Main->Close();
            }
        };
    }
    ASSERT_EQ(model.Pointers(kSpindle, ring)[1], 0);
    const std::string caption = main_->Caption();
    ForgetWrittenFiles();

    // Collection is switched on as a click does, and the box comes up at
    // once: the first tick comes beneath it.
    testing::internal::CaptureStderr();
    RunUntilClosed([underABox = c.underABox] {
        Main->MenuItemClick(Main->MainMenu6_1_1);
        if (underABox)
            Application->MessageBox(kBeneath, "Test", MB_OK);
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(*armed) << "the record was not read";
    EXPECT_EQ(seam.cancelledByTheEnd, c.underABox || c.atTheUsersBox);
    EXPECT_EQ(seam.notFiledBoxes, c.atTheUsersBox ? 1 : 0);
    EXPECT_TRUE(seam.Done());

    // The controller moved its read index past the record once, when the
    // write went through at the tick or at the close.
    const bool taken = c.indexWrite == emu::Fault::AppliedNoAnswer || c.answersAtTheClose;
    EXPECT_EQ(model.Pointers(kSpindle, ring)[1], taken ? 1 : 0);
    const std::vector<std::string> history = HistoryLines();
    std::string all;
    for (const std::string& line : history)
        all += line + "\n";
    EXPECT_EQ(all.find("were lost"), std::string::npos) << all;
    if (c.answersAtTheClose) {
        EXPECT_EQ(Filed(c.ring), std::vector<int>{kIndex});
        EXPECT_EQ(all.find("were not filed"), std::string::npos) << all;
        EXPECT_EQ(errors.find("were not filed"), std::string::npos) << errors;
    } else {
        EXPECT_TRUE(Filed(c.ring).empty());
        int said = 0;
        for (const std::string& line : history)
            if (line.find(kNotFiled) != std::string::npos) {
                ++said;
                EXPECT_NE(line.find(caption), std::string::npos) << line;
            }
        // Once: the user's close said it before the signal came.
        EXPECT_EQ(said, 1) << all;
        if (!c.atTheUsersBox) {
            EXPECT_NE(errors.find(std::string("nutdesk: ") + kNotFiled), std::string::npos)
                << errors;
        }
    }
    EXPECT_TRUE(Filed(1 - c.ring).empty());
    // The work the end stopped (a box up) is noted once, also where the
    // user's close whose box it was went on and closed the window itself.
    int stopped = 0;
    for (const std::string& line : history)
        if (line.find("while this window was at work") != std::string::npos)
            ++stopped;
    EXPECT_EQ(stopped, c.underABox || c.atTheUsersBox ? 1 : 0) << all;
}

const HeldCase kCases[] = {
    {"ResultTakenLinkAnswers", 0, emu::Fault::AppliedNoAnswer, true, false},
    {"ResultWriteLostLinkAnswers", 0, emu::Fault::NoAnswer, true, false},
    {"ResultTakenLinkSilent", 0, emu::Fault::AppliedNoAnswer, false, false},
    {"WaveTakenLinkAnswers", 1, emu::Fault::AppliedNoAnswer, true, false},
    {"WaveWriteLostLinkSilent", 1, emu::Fault::NoAnswer, false, false},
    {"ResultTakenUnderABox", 0, emu::Fault::AppliedNoAnswer, true, true},
    {"WaveWriteLostUnderABox", 1, emu::Fault::NoAnswer, true, true},
    {"ResultTakenLinkSilentAtTheUsersBox", 0, emu::Fault::AppliedNoAnswer, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Collection, HeldAtTheEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                             return info.param.name;
                         });

} // namespace
