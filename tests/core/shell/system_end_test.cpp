// The system ends the program (SIGTERM through the program's own signal
// path) within the collection tick that read a record and lost the answer
// to its read-index write, and whose read-back of the index failed too: the
// link holds the record for the spindle's next turn, which never comes. The
// close settles it: when the link answers again, the record is filed once,
// whole, whether or not the controller had taken the write; when it does
// not, the record is not filed with the day's records, where a controller
// that had not taken it could file it a second time at the next start, but
// kept whole apart from them, and the close says so on standard error and in
// the operation history; or that the data folder refused to keep it too. A
// record that would not be filed at all (it does not decode, or its filter
// leaves it out) is neither filed nor kept nor said. Or the user closes the
// program after that tick, and the signal comes while the box of the user's
// close that says where the record is kept is up: it is said once, and the
// program closes.
#include "core/access/Records.h"
#include "core/access/WinComms.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "link/Transports.h"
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
// Message 132: kept apart; 131: the data folder refused to keep it.
constexpr const char* kKeptApart =
    "1 collected results and waves were not filed with the day's records";
constexpr const char* kNotKept =
    "1 collected results and waves were not filed and could not be kept";

// What the record read is: one to file, or one that its receive would not
// file (it does not decode; the spindle collects OK results only, and it is
// NG).
enum class Record { ToFile, Undecodable, FilteredOut };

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
    Record record = Record::ToFile;
    // The data folder cannot take the file of records kept apart.
    bool keepRefused = false;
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
    // What the day files hold: the result records of the results (ring 0)
    // or of the waves (ring 1) filed, whole.
    std::vector<std::string> Filed(int ring) const {
        std::vector<std::string> records;
        const char* ext = ring == 0 ? ".gnd" : ".ggi";
        const size_t size = ring == 0 ? sizeof(ResultRecord) : sizeof(WaveIndexRecord);
        for (const auto& e : fs::directory_iterator(folder_.Data())) {
            if (e.path().extension() != ext)
                continue;
            const std::string bytes = ReadText("Data/" + e.path().filename().string());
            for (size_t at = 0; at + size <= bytes.size(); at += size)
                records.push_back(bytes.substr(at, sizeof(ResultRecord)));
        }
        return records;
    }
    // The records kept apart of a kind, whole.
    std::vector<std::string> KeptApart(int ring) const {
        const char* name = ring == 0 ? TDBase::kUnconfirmedResults : TDBase::kUnconfirmedWaves;
        const size_t size = ring == 0 ? sizeof(ResultRecord) : sizeof(WaveRecord);
        std::vector<std::string> records;
        if (!fs::is_regular_file(folder_.Data() / name))
            return records;
        const std::string bytes = ReadText(std::string("Data/") + name);
        EXPECT_EQ(bytes.size() % size, 0u) << name;
        for (size_t at = 0; at + size <= bytes.size(); at += size)
            records.push_back(bytes.substr(at, size));
        return records;
    }
};

std::string Bytes(const void* p, size_t size) {
    return std::string(static_cast<const char*>(p), size);
}

TEST_P(HeldAtTheEnd, IsFiledOnceWhenTheLinkAnswersAndKeptApartWhenItDoesNot) {
    const HeldCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartMain({"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"}, [] {}));
    emu::PressModel model(emulator_);
    model.SetState(kSpindle, 0x4000);
    DBase->Receive.Entry[kSpindle - 1] = {1, c.record == Record::FilteredOut ? 1 : 0, 2, 0, 3};
    DBase->DataFolder = folder_.Data().string();
    if (c.keepRefused) {
        fs::create_directory(folder_.Data() / TDBase::kUnconfirmedResults);
        fs::create_directory(folder_.Data() / TDBase::kUnconfirmedWaves);
    }
    const emu::Ring ring = c.ring == 0 ? emu::Ring::Results : emu::Ring::Waves;
    emu::Cycle cycle;
    cycle.spindle = kSpindle;
    cycle.index = kIndex;
    cycle.samples = 300;
    cycle.pLoad = 1234;
    cycle.pStroke = 5678;
    cycle.cycleMs = 2500;
    if (c.record == Record::FilteredOut)
        cycle.judge = emu::Judge::Ng;
    std::vector<int16_t> words =
        c.ring == 0 ? emu::PressModel::ResultWords(cycle) : emu::PressModel::WaveWords(cycle);
    if (c.record == Record::Undecodable)
        words[0] = 1; // spindle byte 0, program 1
    model.Push(kSpindle, ring, words);
    // The record as a receive that went well gives it.
    words.resize(c.ring == 0 ? emu::kResultWords : emu::kWaveWords, 0);
    auto expected = std::make_unique<WaveRecord>();
    std::memcpy(static_cast<void*>(expected.get()), words.data(), words.size() * 2);
    if (c.ring == 0)
        EXPECT_EQ(TWinComms::DecodeResult(&expected->Result), c.record != Record::Undecodable);
    else
        ASSERT_TRUE(WinComms->DecodeWave(expected.get()));
    const std::string expectedResult = Bytes(&expected->Result, sizeof expected->Result);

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
    if (c.answersAtTheClose) {
        // The answers lost on purpose are spent in the tick that read the
        // record. From then on each must arrive, and a loaded machine can
        // send one later than the usual second: the close gets the time-out
        // of a link that loses none.
        const TNotifyEvent tick = main_->Timer2->OnTimer;
        main_->Timer2->OnTimer = [tick, armed](TObject* sender) {
            tick(sender);
            if (*armed && WinComms && WinComms->Udp)
                WinComms->Udp->ReceiveTimeout = ndtest::kAnsweringLinkTimeoutMs;
        };
    }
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
    const bool toFile = c.record == Record::ToFile;
    if (c.answersAtTheClose && toFile)
        EXPECT_EQ(Filed(c.ring), std::vector<std::string>{expectedResult});
    else
        EXPECT_TRUE(Filed(c.ring).empty());
    // Kept apart, whole, once: what the link could not settle and its
    // receive would have filed.
    const bool keep = !c.answersAtTheClose && toFile;
    std::vector<std::string> kept;
    if (keep && !c.keepRefused)
        kept.push_back(c.ring == 0 ? expectedResult : Bytes(expected.get(), sizeof *expected));
    EXPECT_EQ(KeptApart(c.ring), kept);
    EXPECT_TRUE(KeptApart(1 - c.ring).empty());
    const char* say = !keep ? nullptr : c.keepRefused ? kNotKept : kKeptApart;
    if (!say) {
        EXPECT_EQ(all.find(kNotFiled), std::string::npos) << all;
        EXPECT_EQ(errors.find(kNotFiled), std::string::npos) << errors;
    } else {
        int said = 0;
        for (const std::string& line : history)
            if (line.find(kNotFiled) != std::string::npos) {
                ++said;
                EXPECT_NE(line.find(say), std::string::npos) << line;
                EXPECT_NE(line.find(caption), std::string::npos) << line;
            }
        // Once: the user's close said it before the signal came.
        EXPECT_EQ(said, 1) << all;
        if (!c.atTheUsersBox) {
            EXPECT_NE(errors.find(std::string("nutdesk: ") + say), std::string::npos) << errors;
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
    {"ResultWriteLostLinkSilent", 0, emu::Fault::NoAnswer, false, false},
    {"WaveTakenLinkSilentFolderRefuses", 1, emu::Fault::AppliedNoAnswer, false, false, false,
     Record::ToFile, true},
    {"UndecodableResultTakenLinkAnswers", 0, emu::Fault::AppliedNoAnswer, true, false, false,
     Record::Undecodable},
    {"FilteredOutResultWriteLostLinkAnswers", 0, emu::Fault::NoAnswer, true, false, false,
     Record::FilteredOut},
    {"UndecodableResultTakenLinkSilent", 0, emu::Fault::AppliedNoAnswer, false, false, false,
     Record::Undecodable},
    {"FilteredOutResultWriteLostLinkSilent", 0, emu::Fault::NoAnswer, false, false, false,
     Record::FilteredOut},
};

INSTANTIATE_TEST_SUITE_P(Collection, HeldAtTheEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                             return info.param.name;
                         });

} // namespace
