// The collection poll and the clock of the main window against the emulator
// over UDP on loopback.
#include "core/services/Language.h"
#include "core/shell/CollectionNotices.h"
#include "core/shell/CollectionPoll.h"
#include "core/shell/Dispatcher.h"
#include "core/store/DBaseHistory.h"
#include "core/store/DBaseTextFiles.h"
#include "platform/Format.h"
#include "platform/Strings.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using emu::Judge;
using emu::Ring;

namespace {

class PollTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<mainwin::ExeFolder>();
        folder_->Write("ErrorCode.gls", "[Application]\r\n"
                                        "14=Step stopped\r\n"
                                        "6=Program missing\r\n"
                                        "38=Amplifier alarm\r\n"
                                        "default=Unknown alarm\r\n"
                                        "[MR-J3Alarm]\r\n"
                                        "16=Undervoltage\r\n"
                                        "default=Amplifier\r\n"
                                        "[Driver]\r\n"
                                        "5=Encoder\r\n"
                                        "default=Driver\r\n");
        ASSERT_TRUE(emulator_.ListenUdp(folder_->Port(), "127.0.0.2"));
        model_ = std::make_unique<emu::PressModel>(emulator_);
        store_ = std::make_unique<TDBase>();
        DBase = store_.get();
        comms_ = std::make_unique<TWinComms>();
        comms_->ShowWarning = [](int) {};
        ASSERT_TRUE(comms_->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
        poll_.ShowWarning = [this](int m) { warnings_.push_back(m); };
        MainDispatcher().Clear();
    }
    void TearDown() override {
        MainDispatcher().Clear();
        comms_.reset();
        model_.reset();
        emulator_.Stop();
        DBase = nullptr;
        store_.reset();
        folder_.reset();
    }
    void Collect(int spindle, int num, int numFilter, int wave, int waveFilter) {
        store_->Receive.Entry[spindle - 1] = {num, numFilter, wave, waveFilter, num + wave};
    }
    std::vector<fs::path> DataFiles(const std::string& ext) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder_->Data()))
            if (e.path().extension() == ext)
                out.push_back(e.path());
        return out;
    }
    void Tick() { poll_.CollectTick(*comms_, *store_); }

    // Cycle k of a spindle as the controller keeps it: its result and wave
    // words (spindle 2 on the 24th, any other on the 25th: one day file per
    // spindle; or on the given day of the month).
    struct Produced {
        int spindle;
        std::vector<int16_t> result, wave;
    };
    static Produced MakeCycle(int spindle, int k, int day = 0) {
        emu::Cycle c;
        c.spindle = spindle;
        c.program = 1 + k % 3;
        c.index = 100 + k;
        c.day = day != 0 ? day : spindle == 2 ? 24 : 25;
        c.pLoad = 1000 + 10 * k;
        c.pStroke = 500 + k;
        c.cycleMs = 900 + k;
        c.samples = 200 + k;
        return Produced{spindle, emu::PressModel::ResultWords(c), emu::PressModel::WaveWords(c)};
    }
    // The cycle as the day files must hold it, filed the same way into the
    // folder "Expected".
    const Produced& Expect(const Produced& p) {
        ResultRecord r{};
        std::memcpy(&r, p.result.data(), sizeof r);
        EXPECT_TRUE(TWinComms::DecodeResult(&r));
        auto w = std::make_unique<WaveRecord>();
        std::memcpy(w.get(), p.wave.data(), sizeof(WaveRecord));
        EXPECT_TRUE(comms_->DecodeWave(w.get()));
        const std::string day = store_->DayText(r.DateTime);
        if (std::find(days_.begin(), days_.end(), day) == days_.end())
            days_.push_back(day);
        fs::create_directories(Expected());
        EXPECT_TRUE(store_->WriteDataBlock((Expected() / (day + ".gnd")).string(), &r, sizeof r,
                                           TDBase::kAppend));
        EXPECT_TRUE(store_->SaveWave((Expected() / (day + ".ggd")).string(), *w, 2));
        return p;
    }
    void Push(const Produced& p) {
        model_->Push(p.spindle, Ring::Results, p.result);
        model_->Push(p.spindle, Ring::Waves, p.wave);
    }
    // Result and wave rings of `ring` records each, in the controller and as
    // the link knows them.
    void SmallRings(int ring) {
        model_ = std::make_unique<emu::PressModel>(emulator_, ring, ring);
        comms_->NumeCount = comms_->WaveCount = ring;
    }
    // Results alone collected on the spindle, from a result ring of `ring`
    // records; `count` cycles of it made, none written yet.
    std::vector<Produced> ResultsOnly(int spindle, int ring, int count) {
        model_ = std::make_unique<emu::PressModel>(emulator_, ring, ring);
        comms_->NumeCount = ring;
        Collect(spindle, 1, 0, 0, 0);
        model_->SetState(spindle, 0x4000);
        std::vector<Produced> cycles;
        for (int k = 0; k < count; ++k)
            cycles.push_back(MakeCycle(spindle, k));
        return cycles;
    }
    // Writes the results of cycles from .. to - 1 into their spindle's ring.
    void PushResults(const std::vector<Produced>& cycles, int from, int to) {
        for (int k = from; k < to; ++k) {
            const Produced& p = cycles[static_cast<size_t>(k)];
            model_->Push(p.spindle, Ring::Results, p.result);
        }
    }
    fs::path Expected() const { return folder_->Dir() / "Expected"; }
    // The operation history's lines, each as its four fields.
    std::vector<std::vector<std::string>> History() const {
        std::vector<std::string> lines;
        LoadTextLines(OperationHistoryPath(folder_->Temp().Dir()), lines);
        std::vector<std::vector<std::string>> out;
        for (const std::string& line : lines)
            out.push_back(SplitCommaText(line));
        return out;
    }
    // Every ring of the spindles read to its end.
    bool Drained(const std::vector<int>& spindles) {
        for (int s : spindles)
            for (Ring ring : {Ring::Results, Ring::Waves}) {
                const auto p = model_->Pointers(s, ring);
                if (p[0] != p[1])
                    return false;
            }
        return true;
    }
    // The day files hold what "Expected" holds, byte for byte.
    void ExpectDayFilesAsProduced(std::vector<std::string> exts = {".gnd", ".ggd", ".ggi"}) {
        for (const std::string& day : days_)
            for (const std::string& ext : exts) {
                SCOPED_TRACE(day + ext);
                const std::string got = mainwin::ReadFile(folder_->Data() / (day + ext));
                EXPECT_FALSE(got.empty());
                EXPECT_TRUE(got == mainwin::ReadFile(Expected() / (day + ext)));
            }
    }

    std::unique_ptr<mainwin::ExeFolder> folder_;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> model_;
    std::unique_ptr<TDBase> store_;
    std::unique_ptr<TWinComms> comms_;
    TCollectionPoll poll_;
    std::vector<int> warnings_;
    std::vector<std::string> days_;
};

TEST(ErrorCodeText, KeysAreMatchedAsNumbers) {
    mainwin::ExeFolder folder;
    folder.Write("ErrorCode.gls", "[Application]\r\n"
                                  "x12=not a number\r\n"
                                  "012=Twelve\r\n"
                                  "12=Second twelve\r\n"
                                  "20=\r\n"
                                  "default=Other\r\n"
                                  "[Driver]\r\n"
                                  "3=Three\r\n");
    struct Case {
        const char* section;
        int code;
        const char* text;
    } cases[] = {
        {"Application", 12, "Twelve"}, // "012" matches 12, and the first key wins
        {"Application", 13, "Other"},  // no key: "default"
        {"Application", 20, "Other"},  // an empty value: "default"
        {"Driver", 3, "Three"},        {"Driver", 4, ""}, // no "default" either
        {"MR-J3Alarm", 1, ""},                            // no section
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetErrorCodeText(c.section, c.code), c.text) << c.section << " " << c.code;
}

TEST_F(PollTest, NoSpindleCollectingWritesOnlyTheDashes) {
    poll_.Panels[2] = "kept";
    Tick();
    EXPECT_EQ(poll_.Panels[1], "--");
    EXPECT_EQ(poll_.Panels[2], "kept");
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(PollTest, EnabledSpindlesTakeTurns) {
    Collect(3, 1, 0, 0, 0);
    Collect(7, 0, 0, 1, 0);
    std::vector<int> order;
    for (int k = 0; k < 5; ++k)
        order.push_back(poll_.NextCollectSpindle(store_->Receive));
    EXPECT_EQ(order, (std::vector<int>{3, 7, 3, 7, 3}));
    // Spindle 32 wraps the position back to 0.
    ReceiveSetting only32{};
    only32.Entry[31].AnyCollection = 1;
    EXPECT_EQ(poll_.NextCollectSpindle(only32), 32);
    EXPECT_EQ(poll_.Position(), 0);
    EXPECT_EQ(poll_.NextCollectSpindle(only32), 32);
}

TEST_F(PollTest, ResultAndWaveGoIntoTheDayFiles) {
    Collect(2, 1, 0, 2, 0);
    int refreshed = 0, waveRefreshed = 0;
    auto results = CollectionNotices().OnResultStored([&] { ++refreshed; });
    auto waves = CollectionNotices().OnWaveStored([&](int s) { waveRefreshed += s; });
    model_->SetState(2, 0x4000);
    const emu::Cycle c1 = model_->Produce(2, Judge::Ok);
    const emu::Cycle c2 = model_->Produce(2, Judge::Ng);
    Tick();
    EXPECT_EQ(poll_.Panels[1], "2");
    EXPECT_EQ(poll_.Panels[2], "Standby");
    EXPECT_EQ(poll_.Panels[3], "OK");
    EXPECT_EQ(poll_.Panels[4], "OK");
    Tick(); // the second record of each ring comes one turn later
    Tick();
    EXPECT_EQ(poll_.Panels[3], "No data");
    EXPECT_EQ(poll_.Panels[4], "No data");
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(waveRefreshed, 4);
    auto gnd = DataFiles(".gnd");
    ASSERT_EQ(gnd.size(), 1u);
    const std::string bytes = mainwin::ReadFile(gnd[0]);
    ASSERT_EQ(bytes.size(), 2 * sizeof(ResultRecord));
    ResultRecord r[2];
    std::memcpy(r, bytes.data(), sizeof r);
    EXPECT_EQ(r[0].Index, c1.index);
    EXPECT_EQ(r[1].Index, c2.index);
    EXPECT_EQ(r[1].Spindle, 2);
    auto ggi = DataFiles(".ggi");
    ASSERT_EQ(ggi.size(), 1u);
    EXPECT_EQ(fs::file_size(ggi[0]), 2 * sizeof(WaveIndexRecord));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(PollTest, FilteredResultShowsNoCollectionAndTheRingAdvances) {
    Collect(5, 1, 1, 0, 0); // OK results only
    model_->SetState(5, 0x4000);
    model_->Produce(5, Judge::Ng, false);
    Tick();
    EXPECT_EQ(poll_.Panels[3], "No collection");
    EXPECT_EQ(poll_.Panels[4], "No collection"); // wave collection off
    EXPECT_TRUE(DataFiles(".gnd").empty());
    const auto p = model_->Pointers(5, Ring::Results);
    EXPECT_EQ(p[1], p[0]); // read index caught up with the write index
}

TEST_F(PollTest, AlarmTextsWithStepProgramAndAmplifier) {
    Collect(4, 1, 0, 0, 0);
    emulator_.Set(4, 'D', 8550, 4);
    model_->SetState(4, 0, 14);
    Tick();
    EXPECT_EQ(poll_.Panels[2], "Alarm(014)");
    EXPECT_EQ(poll_.Panels[5], "Step stopped (Step:5)");

    model_->SetState(4, 0, 6, 9);
    Tick();
    EXPECT_EQ(poll_.Panels[5], "Program missing (Prg:9)");

    emulator_.Set(4, 'C', 760, 0x10);
    model_->SetState(4, 0, 38);
    Tick();
    EXPECT_EQ(poll_.Panels[5], "Amplifier alarm");
    EXPECT_EQ(poll_.Panels[6], "AL.10");
    EXPECT_EQ(poll_.Panels[7], "Undervoltage");

    emulator_.Set(4, 'C', 339, 5);
    model_->SetState(4, 0, 17);
    Tick();
    EXPECT_EQ(poll_.Panels[2], ""); // code 17 shows no state
    EXPECT_EQ(poll_.Panels[5], "Unknown alarm");
    EXPECT_EQ(poll_.Panels[6], "5");
    EXPECT_EQ(poll_.Panels[7], "Encoder");
}

TEST_F(PollTest, AlarmTextsAreKeptPerSpindle) {
    Collect(3, 1, 0, 0, 0);
    Collect(7, 1, 0, 0, 0);
    emulator_.Set(3, 'D', 8550, 1);
    emulator_.Set(7, 'D', 8550, 8);
    model_->SetState(3, 0, 14);
    model_->SetState(7, 0, 14);
    const char* expected[] = {"Step stopped (Step:2)", "Step stopped (Step:9)",
                              "Step stopped (Step:2)", "Step stopped (Step:9)"};
    for (const char* text : expected) {
        Tick();
        EXPECT_EQ(poll_.Panels[5], text) << poll_.Panels[1];
    }
    // The step word is read again only when the code changes.
    emulator_.ClearLog();
    Tick();
    for (const auto& e : emulator_.Log())
        EXPECT_NE(e.request.address, 8550u);
}

TEST_F(PollTest, BatteryErrorWithoutAlarm) {
    Collect(6, 1, 0, 0, 0);
    model_->SetState(6, 0x4000, 0, 0, 99);
    Tick();
    EXPECT_EQ(poll_.Panels[2], "Standby");
    EXPECT_EQ(poll_.Panels[5], "Battery error");
}

TEST_F(PollTest, SilentSpindleShowsErrorAndCollectsNothing) {
    Collect(9, 1, 0, 1, 0);
    poll_.Panels[3] = "before";
    emulator_.Inject(emu::Fault::NoAnswer, 10);
    Tick();
    EXPECT_EQ(poll_.Panels[1], "9");
    EXPECT_EQ(poll_.Panels[2], "Error");
    EXPECT_EQ(poll_.Panels[3], "before");
}

TEST_F(PollTest, FailedStoreWriteWarnsOncePerRunOfFailures) {
    Collect(1, 1, 0, 0, 0);
    model_->SetState(1, 0x4000);
    // The data folder is a plain file: every append fails.
    const std::string blocked = (folder_->Dir() / "blocked").string();
    folder_->Write("blocked", "x");
    store_->DataFolder = blocked;
    for (int k = 0; k < 3; ++k) {
        model_->Produce(1, Judge::Ok, false);
        Tick();
        EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText);
    }
    EXPECT_EQ(warnings_, (std::vector<int>{87}));
    Tick(); // nothing new: the failure stays in view
    EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText);
    store_->DataFolder = folder_->Data().string();
    model_->Produce(1, Judge::Ok, false);
    Tick();
    EXPECT_EQ(poll_.Panels[3], "OK");
    EXPECT_FALSE(poll_.ResultSaveFailing());
    store_->DataFolder = blocked;
    model_->Produce(1, Judge::Ok, false);
    Tick();
    EXPECT_EQ(warnings_, (std::vector<int>{87, 87}));
}

TEST_F(PollTest, TheSaveErrorTextComesFromTheLanguageFile) {
    folder_->Write("Language.gls", "[Main]\r\nStatusSaveError=Write failed\r\n");
    TLanguage language;
    Language = &language;
    Collect(1, 1, 0, 0, 0);
    model_->SetState(1, 0x4000);
    folder_->Write("blocked", "x");
    store_->DataFolder = (folder_->Dir() / "blocked").string();
    model_->Produce(1, Judge::Ok, false);
    Tick();
    Language = nullptr;
    EXPECT_EQ(poll_.Panels[3], "Write failed");
}

// Every answer to a read-index write is lost (the controller takes the
// writes): after ten cycles on two spindles the day files hold every record
// exactly once, byte for byte as the emulator produced them.
TEST_F(PollTest, IndexWritesWithoutAnswersLoseAndRepeatNothing) {
    const std::vector<int> spindles{2, 5};
    for (int s : spindles) {
        Collect(s, 1, 0, 2, 0);
        model_->SetState(s, 0x4000);
    }
    for (int k = 0; k < 10; ++k)
        for (int s : spindles)
            Push(Expect(MakeCycle(s, k)));
    emulator_.FaultWritesTo('R', 47211, emu::Fault::AppliedNoAnswer);
    emulator_.FaultWritesTo('R', 47214, emu::Fault::AppliedNoAnswer);
    for (int tick = 0; tick < 80 && !Drained(spindles); ++tick)
        Tick();
    Tick(); // settles what the last ticks still held
    Tick();
    emulator_.ClearFaults();
    EXPECT_TRUE(Drained(spindles));
    ExpectDayFilesAsProduced();
    EXPECT_TRUE(warnings_.empty());
}

// The data folder's disk fills up while two spindles go on producing: first
// nothing fits (a result is cut short, a wave does not start), then results
// fit again but waves are still cut short. Each spindle's records wait in
// their rings, one result and one wave held per spindle; once there is room
// every record is filed exactly once, byte for byte as produced, in order,
// and the user was warned once.
TEST_F(PollTest, RecordsThatCouldNotBeFiledWaitAndAreFiledOnceWhenThereIsRoom) {
    const std::vector<int> spindles{2, 5};
    for (int s : spindles) {
        Collect(s, 1, 0, 2, 0);
        model_->SetState(s, 0x4000);
    }
    std::vector<Produced> cycles;
    for (int k = 0; k < 9; ++k)
        for (int s : spindles)
            cycles.push_back(Expect(MakeCycle(s, k)));
    auto produce = [&](int from, int to) { // cycles k = from .. to - 1 of both spindles
        for (int i = 2 * from; i < 2 * to; ++i)
            Push(cycles[static_cast<size_t>(i)]);
    };
    auto fileSize = [&](const std::string& ext) {
        std::uintmax_t largest = 0;
        for (const std::string& day : days_)
            largest = std::max(largest, fs::file_size(folder_->Data() / (day + ext)));
        return largest;
    };
    produce(0, 2);
    for (int tick = 0; tick < 20 && !Drained(spindles); ++tick)
        Tick();
    ASSERT_TRUE(Drained(spindles));
    {
        // Half a result more fits into the result files, nothing into the
        // wave files.
        const ndtest::FileSizeLimit full(fileSize(".gnd") + 60);
        for (int k = 2; k < 5; ++k) {
            produce(k, k + 1);
            for (int tick = 0; tick < 4; ++tick)
                Tick();
        }
        for (int s : spindles) {
            EXPECT_TRUE(poll_.Holds(s, 0)) << s;
            EXPECT_TRUE(poll_.Holds(s, 1)) << s;
        }
        EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText);
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
    }
    {
        // Results fit again; each wave is cut short.
        const ndtest::FileSizeLimit full(fileSize(".ggd") + 1000);
        produce(5, 7);
        for (int tick = 0; tick < 20; ++tick)
            Tick();
        for (int s : spindles) {
            EXPECT_FALSE(poll_.Holds(s, 0)) << s;
            EXPECT_TRUE(poll_.Holds(s, 1)) << s;
        }
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
    }
    produce(7, 9);
    for (int tick = 0; tick < 60 && !(Drained(spindles) && !poll_.WaveSaveFailing()); ++tick)
        Tick();
    EXPECT_TRUE(Drained(spindles));
    EXPECT_FALSE(poll_.ResultSaveFailing());
    EXPECT_FALSE(poll_.WaveSaveFailing());
    ExpectDayFilesAsProduced();
    EXPECT_EQ(warnings_, std::vector<int>{87}); // one run of failures, one warning
    for (const std::string& day : days_)
        for (const char* ext : {".gnd.partial", ".ggd.partial", ".ggi.partial"})
            EXPECT_FALSE(fs::exists(folder_->Data() / (day + ext))) << day << ext;
}

// A wave ring that overruns while its spindle's wave waits to be filed loses
// the records written over, and only those: the status bar says so until the
// ring is read to its end, every wave the ring still holds is filed from the
// oldest on, and nothing is filed twice.
TEST_F(PollTest, ARingThatOverrunsWhileARecordWaitsIsShownAndLosesOnlyWhatWasWrittenOver) {
    constexpr int kRing = 5;
    model_ = std::make_unique<emu::PressModel>(emulator_, 3600, kRing);
    comms_->WaveCount = kRing;
    Collect(3, 0, 0, 2, 0);
    model_->SetState(3, 0x4000);
    std::vector<Produced> waves;
    for (int k = 0; k < 8; ++k)
        waves.push_back(MakeCycle(3, k));
    for (int k : {0, 1, 3, 4, 5, 6, 7}) // what the day files are to hold: 2 was written over
        Expect(waves[static_cast<size_t>(k)]);
    model_->Push(3, Ring::Waves, waves[0].wave);
    Tick();
    EXPECT_EQ(poll_.Panels[4], "OK");
    {
        const ndtest::FileSizeLimit full(1);
        model_->Push(3, Ring::Waves, waves[1].wave);
        Tick();
        EXPECT_TRUE(poll_.Holds(3, 1));
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
        for (int k = 2; k < 5; ++k)
            model_->Push(3, Ring::Waves, waves[static_cast<size_t>(k)].wave);
        Tick(); // three unread: nothing written over yet
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
        for (int k = 5; k < 8; ++k)
            model_->Push(3, Ring::Waves, waves[static_cast<size_t>(k)].wave);
        Tick();
        EXPECT_EQ(poll_.Panels[4], "Ring overrun 03");
    }
    Tick(); // the held wave is filed
    EXPECT_FALSE(poll_.Holds(3, 1));
    EXPECT_EQ(poll_.Panels[4], "Ring overrun 03");
    for (int k = 3; k < 8; ++k) { // what the ring still holds, from its oldest wave
        Tick();
        EXPECT_EQ(poll_.Panels[4], "Ring overrun 03") << k;
    }
    Tick();
    EXPECT_EQ(poll_.Panels[4], "No data");
    ExpectDayFilesAsProduced({".ggd", ".ggi"});
    EXPECT_EQ(warnings_, std::vector<int>{87});
}

// The link falls behind a spindle: between two of its turns the controller
// writes more than its ring holds beside what was still unread. The status
// bar says so until the ring is read to its end, and the operation history
// gets one line for each such run (the spindle and the ring, with no count:
// the indexes cannot tell how many turns were written). Both rings, each of
// its own size.
TEST_F(PollTest, ARingWrittenOverBetweenTwoTurnsIsShownAndNotedOncePerRun) {
    struct Case {
        int spindle;
        Ring ring;
        int capacity;
        const char* text;
    } cases[] = {
        {3, Ring::Results, 6,
         "Ring overrun: results were written over before they were collected."},
        {4, Ring::Waves, 5, "Ring overrun: waves were written over before they were collected."}};
    poll_.HistoryCaption = "Main";
    size_t lines = 0;
    for (const Case& c : cases) {
        const int kind = c.ring == Ring::Results ? 0 : 1;
        const size_t panel = kind == 0 ? 3 : 4;
        SCOPED_TRACE(panel);
        model_ = std::make_unique<emu::PressModel>(emulator_, c.capacity, c.capacity);
        comms_->NumeCount = comms_->WaveCount = c.capacity;
        store_->Receive = {};
        Collect(c.spindle, kind == 0 ? 1 : 0, 0, kind == 1 ? 2 : 0, 0);
        model_->SetState(c.spindle, 0x4000);
        int k = 0;
        auto produce = [&](int n) {
            for (int i = 0; i < n; ++i, ++k) {
                const Produced p = MakeCycle(c.spindle, k);
                model_->Push(c.spindle, c.ring, kind == 0 ? p.result : p.wave);
            }
        };
        auto drain = [&] {
            for (int tick = 0; tick < 3 * c.capacity && poll_.Panels[panel] != "No data"; ++tick)
                Tick();
            EXPECT_EQ(poll_.Panels[panel], "No data");
        };
        const std::string overrun = TCollectionPoll::OverrunText(c.spindle);
        const std::vector<std::string> line{"", "Main", Format("%2.2d", c.spindle), c.text};
        auto lastLine = [&] {
            auto history = History();
            EXPECT_EQ(history.size(), lines);
            if (history.empty())
                return std::vector<std::string>{};
            history.back()[0].clear(); // the date
            return history.back();
        };

        produce(c.capacity - 1); // a full ring
        Tick();
        EXPECT_EQ(poll_.Panels[panel], "OK");
        produce(c.capacity - 1); // more than the ring holds beside the unread ones
        Tick();
        EXPECT_EQ(poll_.Panels[panel], overrun);
        ++lines;
        EXPECT_EQ(lastLine(), line);
        produce(c.capacity - 1); // again, within the same run
        Tick();
        EXPECT_EQ(poll_.Panels[panel], overrun);
        drain();
        EXPECT_EQ(lastLine(), line);

        // A new run, a new line.
        produce(c.capacity - 2);
        Tick();
        EXPECT_EQ(poll_.Panels[panel], "OK");
        produce(c.capacity - 1);
        Tick();
        EXPECT_EQ(poll_.Panels[panel], overrun);
        ++lines;
        EXPECT_EQ(lastLine(), line);
        drain();
        Collect(c.spindle, 0, 0, 0, 0);
    }
    EXPECT_TRUE(warnings_.empty());
}

// The controller is switched off and on between two turns of a spindle,
// with records still unread: its rings start again at 0 (their wrapped words
// cleared, or kept by a controller that keeps them) and it may have written
// new records since. Neither ring shows or notes an overrun, and the day
// files hold what was read before and every record written since, each
// once.
TEST_F(PollTest, AControllerThatStartedAgainIsNoOverrunAndItsNewRecordsAreFiled) {
    constexpr int kRing = 5;
    SmallRings(kRing);
    poll_.HistoryCaption = "Main";
    struct Case {
        int spindle;
        // The indexes the turn before the restart reads (it reads one
        // record, the others stay unread) and the ring's wrapped flag.
        int write, read, wrapped;
        int written;       // records written after the restart
        bool keepsWrapped; // the restart leaves the wrapped word as it was
    } cases[] = {
        {3, 2, 0, 0, 0, false}, {4, 1, 4, 1, 0, false}, {5, 3, 0, 0, 1, false},
        {6, 1, 4, 1, 2, false}, {7, 2, 0, 0, 2, false}, {8, 0, 3, 1, 4, false},
        {9, 2, 0, 1, 0, true},  {10, 3, 0, 1, 1, true},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spindle);
        store_->Receive = {};
        Collect(c.spindle, 1, 0, 2, 0);
        model_->SetState(c.spindle, 0x4000);
        for (Ring ring : {Ring::Results, Ring::Waves})
            model_->SetPointers(c.spindle, ring, static_cast<int16_t>(c.read),
                                static_cast<int16_t>(c.read), static_cast<int16_t>(c.wrapped));
        Push(Expect(MakeCycle(c.spindle, k++)));
        while (model_->Pointers(c.spindle, Ring::Results)[0] != c.write)
            Push(MakeCycle(c.spindle, k++)); // left unread by the restart
        ASSERT_EQ(model_->Pointers(c.spindle, Ring::Waves)[0], c.write);
        Tick();
        ASSERT_EQ(poll_.Panels[3], "OK");
        ASSERT_EQ(poll_.Panels[4], "OK");

        for (Ring ring : {Ring::Results, Ring::Waves})
            model_->SetPointers(c.spindle, ring, 0, 0,
                                static_cast<int16_t>(c.keepsWrapped ? c.wrapped : 0));
        for (int i = 0; i < c.written; ++i)
            Push(Expect(MakeCycle(c.spindle, k++)));
        for (int tick = 0; tick < 3 * kRing; ++tick) {
            Tick();
            EXPECT_EQ(poll_.Panels[3].rfind(TCollectionPoll::kOverrunText, 0), std::string::npos)
                << tick;
            EXPECT_EQ(poll_.Panels[4].rfind(TCollectionPoll::kOverrunText, 0), std::string::npos)
                << tick;
            if (poll_.Panels[3] == "No data" && poll_.Panels[4] == "No data")
                break;
        }
        EXPECT_EQ(poll_.Panels[3], "No data");
        EXPECT_EQ(poll_.Panels[4], "No data");
        EXPECT_TRUE(Drained({c.spindle}));
    }
    ExpectDayFilesAsProduced();
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(warnings_.empty());
}

// A ring that overran and then started again with new records: the overrun
// is noted once and shown until the restart, not over the new records, which
// are filed.
TEST_F(PollTest, AControllerThatStartedAgainEndsTheRunOfOverrunsShown) {
    const std::vector<Produced> cycles = ResultsOnly(11, 5, 9);
    for (int k : {0, 2, 7, 8}) // what the day file is to hold
        Expect(cycles[static_cast<size_t>(k)]);
    PushResults(cycles, 0, 3);
    Tick();
    EXPECT_EQ(poll_.Panels[3], "OK");
    PushResults(cycles, 3, 7); // two unread and four more: one written over
    Tick();                    // the oldest record the ring holds
    EXPECT_EQ(poll_.Panels[3], "Ring overrun 11");
    EXPECT_EQ(History().size(), 1u);

    model_->SetPointers(11, Ring::Results, 0, 0, 0);
    PushResults(cycles, 7, 9);
    for (const char* shown : {"OK", "OK", "No data"}) {
        Tick();
        EXPECT_EQ(poll_.Panels[3], shown);
    }
    EXPECT_EQ(History().size(), 1u);
    ExpectDayFilesAsProduced({".gnd"});
}

// During a run of overruns the controller takes a read-index write whose
// answers are all lost, and so is the read that would tell: its read index
// has moved past the oldest record it held, where the poll could not tell
// whether it had. That is no restart: the run goes on being shown until the
// ring is read to its end, and what was read then is filed once.
TEST_F(PollTest, AReadIndexWriteWithItsAnswersLostIsNoRestart) {
    const std::vector<Produced> cycles = ResultsOnly(12, 5, 9);
    auto push = [&](int from, int to) { PushResults(cycles, from, to); };
    for (int k : {0, 2, 4, 5, 6, 7, 8}) // what the day file is to hold
        Expect(cycles[static_cast<size_t>(k)]);
    push(0, 3);
    Tick();
    push(3, 7); // two unread and four more: one written over
    Tick();     // the oldest held, 2 in slot 2
    EXPECT_EQ(poll_.Panels[3], "Ring overrun 12");
    push(7, 9); // 3 in slot 3 written over
    // The state, the indexes, the oldest record (4 in slot 4) and the
    // indexes once more are read; the index write is taken without an
    // answer, and the read-back is not answered either.
    emulator_.FaultWritesTo('R', 47211, emu::Fault::AppliedNoAnswer);
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R', 4);
    Tick();
    emulator_.ClearFaults();
    EXPECT_EQ(model_->Pointers(12, Ring::Results)[1], 0);
    EXPECT_EQ(poll_.Panels[3], "Ring overrun 12");
    for (int k = 4; k < 9; ++k) {
        Tick();
        EXPECT_EQ(poll_.Panels[3], "Ring overrun 12") << k;
    }
    Tick();
    EXPECT_EQ(poll_.Panels[3], "No data");
    EXPECT_EQ(History().size(), 1u);
    ExpectDayFilesAsProduced({".gnd"});
}

// A read-index write that the controller never took, with its answer and
// the read-back that would tell both lost, leaves its record unread: once the
// ring has filled up behind it (its indexes stand as an empty ring's), that
// record is read again as the oldest the ring holds, and every record is
// filed once, in order.
TEST_F(PollTest, AReadIndexWriteNeverTakenLeavesItsRecordToReadFromAFullRing) {
    constexpr int kRing = 5;
    const std::vector<Produced> cycles = ResultsOnly(13, kRing, kRing);
    for (const Produced& p : cycles)
        Expect(p);
    PushResults(cycles, 0, 2);
    // The state, the indexes and the record are read; the index write is
    // lost, and so is the read-back.
    emulator_.FaultWritesTo('R', 47211, emu::Fault::NoAnswer);
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R', 3);
    Tick();
    emulator_.ClearFaults();
    ASSERT_EQ(model_->Pointers(13, Ring::Results)[1], 0);
    PushResults(cycles, 2, kRing);
    ASSERT_EQ(model_->Pointers(13, Ring::Results), (std::vector<int16_t>{0, 0, 1}));
    for (int tick = 0; tick < 3 * kRing && poll_.Panels[3] != "No data"; ++tick)
        Tick();
    EXPECT_EQ(poll_.Panels[3], "No data");
    ExpectDayFilesAsProduced({".gnd"});
    EXPECT_TRUE(History().empty()); // nothing was written over
}

// The wrapped word set between two turns of a spindle tells that the
// controller's write index went past the ring's end since: what was written
// reaches from the write index seen last to the ring's end and on from 0 to
// the one seen now, a whole turn or more when that one is not below the last.
// Rings of 5 as the last turn left them (the wrapped word clear), then
// records written: more than the ring had free is an overrun, shown and
// noted for each ring, and every record the ring still holds is filed; fewer
// is none, and every record is filed. Each record once.
TEST_F(PollTest, TheFirstWrapOfARingCountsWhatWasWrittenPastItsEnd) {
    constexpr int kRing = 5;
    SmallRings(kRing);
    poll_.HistoryCaption = "Main";
    struct Case {
        int spindle;
        int write, read; // as the last turn left the rings
        int written;     // records written since
        int filed;       // of those, and of the unread ones, still held
        bool overrun;
    } cases[] = {
        {3, 3, 1, 6, 5, true},  // seen next as (4, 1, wrapped): 2 unread, 6 written
        {4, 2, 1, 5, 5, true},  // (2, 1, wrapped): 1 unread, 5 written
        {5, 3, 1, 2, 4, false}, // (0, 1, wrapped): 2 unread, 2 written
        {6, 4, 3, 3, 4, false}, // (2, 3, wrapped): 1 unread, 3 written
    };
    size_t lines = 0;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spindle);
        store_->Receive = {};
        Collect(c.spindle, 1, 0, 2, 0);
        model_->SetState(c.spindle, 0x4000);
        for (Ring ring : {Ring::Results, Ring::Waves})
            model_->SetPointers(c.spindle, ring, static_cast<int16_t>(c.read - 1),
                                static_cast<int16_t>(c.read - 1), 0);
        Push(Expect(MakeCycle(c.spindle, k++))); // read by the last turn
        std::vector<Produced> later;
        while (model_->Pointers(c.spindle, Ring::Results)[0] != c.write) {
            later.push_back(MakeCycle(c.spindle, k++));
            Push(later.back());
        }
        Tick();
        ASSERT_EQ(poll_.Panels[3], "OK");
        ASSERT_EQ(poll_.Panels[4], "OK");
        for (int i = 0; i < c.written; ++i) {
            later.push_back(MakeCycle(c.spindle, k++));
            Push(later.back());
        }
        for (Ring ring : {Ring::Results, Ring::Waves}) {
            const auto p = model_->Pointers(c.spindle, ring);
            ASSERT_EQ(p[1], c.read);
            ASSERT_EQ(p[2], 1); // the ring's first wrap
        }
        for (size_t i = later.size() - static_cast<size_t>(c.filed); i < later.size(); ++i)
            Expect(later[i]);

        Tick();
        const std::string shown =
            c.overrun ? TCollectionPoll::OverrunText(c.spindle) : std::string("OK");
        EXPECT_EQ(poll_.Panels[3], shown);
        EXPECT_EQ(poll_.Panels[4], shown);
        auto history = History();
        lines += c.overrun ? 2 : 0;
        EXPECT_EQ(history.size(), lines);
        if (c.overrun && history.size() == lines) {
            for (int kind = 0; kind < 2; ++kind) {
                auto line = history[lines - 2 + static_cast<size_t>(kind)];
                line[0].clear(); // the date
                EXPECT_EQ(line,
                          (std::vector<std::string>{"", "Main", Format("%2.2d", c.spindle),
                                                    TCollectionPoll::kOverrunHistoryText[kind]}));
            }
        }
        for (int tick = 0; tick < 3 * kRing; ++tick) {
            if (poll_.Panels[3] == "No data" && poll_.Panels[4] == "No data")
                break;
            Tick();
            if (!c.overrun) {
                EXPECT_EQ(poll_.Panels[3].rfind(TCollectionPoll::kOverrunText, 0),
                          std::string::npos);
                EXPECT_EQ(poll_.Panels[4].rfind(TCollectionPoll::kOverrunText, 0),
                          std::string::npos);
            }
        }
        EXPECT_EQ(poll_.Panels[3], "No data");
        EXPECT_EQ(poll_.Panels[4], "No data");
        EXPECT_EQ(History().size(), lines);
    }
    ExpectDayFilesAsProduced();
    EXPECT_TRUE(warnings_.empty());
}

// A record that could not be filed waits, and nothing more is read from its
// ring, while the controller goes round it: from the indexes alone, a ring
// whose unread records came to its size is seen to hold them all, and one
// written past that is an overrun, shown and noted. Rings of 5: one that has
// gone round, whose waiting record was in its last slot, so that its read
// index is back at 0 (and its write index comes to 0 too: the ring looks
// empty, or goes one further); and one that goes round for the first time
// while its record waits (and ends where it was, or one further). Once
// filed, the waiting records are in the day files, and after them every
// record the ring holds, each once.
TEST_F(PollTest, ARingThatGoesRoundWhileItsRecordWaitsIsSeenWhereverItsIndexesStand) {
    constexpr int kRing = 5;
    SmallRings(kRing);
    poll_.HistoryCaption = "Main";
    struct Case {
        int spindle;
        int write, read, wrapped; // as the turn that reads the record to wait finds them
        int written;              // records written while it waits
        int nowWrite, nowRead;    // as the next turn finds them
        int day;                  // of January 2013: the cycles' day files
        bool overrun;
    } cases[] = {
        {7, 1, 4, 1, 4, 0, 0, 26, false}, // slot 4's record waits: 2 unread, 4 written
        {8, 1, 4, 1, 5, 1, 0, 28, true},  // the same, 5 written
        {9, 3, 2, 0, 5, 3, 3, 27, false}, // slot 2's record waits: 1 unread, 5 written
        {10, 3, 2, 0, 6, 4, 3, 29, true}, // the same, 6 written
    };
    size_t lines = 0;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spindle);
        store_->Receive = {};
        Collect(c.spindle, 1, 0, 2, 0);
        model_->SetState(c.spindle, 0x4000);
        for (Ring ring : {Ring::Results, Ring::Waves})
            model_->SetPointers(c.spindle, ring, static_cast<int16_t>(c.read),
                                static_cast<int16_t>(c.read), static_cast<int16_t>(c.wrapped));
        Push(Expect(MakeCycle(c.spindle, k++, c.day))); // the record to wait
        std::vector<Produced> later;
        while (model_->Pointers(c.spindle, Ring::Results)[0] != c.write) {
            later.push_back(MakeCycle(c.spindle, k++, c.day));
            Push(later.back());
        }
        // The day files cannot be written while folders take their names
        // (the history can).
        const std::string day = Format("2013-01-%2.2d", c.day);
        for (const char* ext : {".gnd", ".ggd"})
            fs::create_directory(folder_->Data() / (day + ext));
        Tick();
        EXPECT_TRUE(poll_.Holds(c.spindle, 0));
        EXPECT_TRUE(poll_.Holds(c.spindle, 1));
        EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText);
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
        // Never a whole ring between two looks: the poll looks at the ring
        // on each of its turns.
        for (int i = 0; i < c.written; ++i) {
            later.push_back(MakeCycle(c.spindle, k++, c.day));
            Push(later.back());
            if (i == kRing - 2)
                Tick();
        }
        for (Ring ring : {Ring::Results, Ring::Waves})
            ASSERT_EQ(model_->Pointers(c.spindle, ring),
                      (std::vector<int16_t>{static_cast<int16_t>(c.nowWrite),
                                            static_cast<int16_t>(c.nowRead), 1}));
        for (size_t i = later.size() - kRing; i < later.size(); ++i)
            Expect(later[i]); // what the ring holds
        Tick();
        const std::string shown = c.overrun ? TCollectionPoll::OverrunText(c.spindle)
                                            : std::string(TCollectionPoll::kSaveErrorText);
        EXPECT_EQ(poll_.Panels[3], shown);
        EXPECT_EQ(poll_.Panels[4], shown);
        lines += c.overrun ? 2 : 0;
        const auto history = History();
        ASSERT_EQ(history.size(), lines);
        for (size_t kind = 0; c.overrun && kind < 2; ++kind) {
            auto line = history[lines - 2 + kind];
            line[0].clear(); // the date
            EXPECT_EQ(line, (std::vector<std::string>{"", "Main", Format("%2.2d", c.spindle),
                                                      TCollectionPoll::kOverrunHistoryText[kind]}));
        }
        for (const char* ext : {".gnd", ".ggd"})
            fs::remove(folder_->Data() / (day + ext));

        Tick(); // the waiting records are filed
        EXPECT_FALSE(poll_.Holds(c.spindle, 0));
        EXPECT_FALSE(poll_.Holds(c.spindle, 1));
        const std::string filed = c.overrun ? TCollectionPoll::OverrunText(c.spindle) : "OK";
        for (int i = 0; i <= kRing; ++i) { // and then what the ring holds
            EXPECT_EQ(poll_.Panels[3], filed) << i;
            EXPECT_EQ(poll_.Panels[4], filed) << i;
            Tick();
        }
        EXPECT_EQ(poll_.Panels[3], "No data");
        EXPECT_EQ(poll_.Panels[4], "No data");
    }
    ExpectDayFilesAsProduced();
    EXPECT_EQ(History().size(), lines);
    EXPECT_EQ(warnings_, (std::vector<int>{87, 87, 87, 87}));
}

// What keeps the day files from taking records for a while, as a user meets
// it: the data folder gone (renamed away), read-only, or a full disk.
enum class Refusal { Missing, ReadOnly, Full };

class RefusedFolder {
public:
    RefusedFolder(Refusal refusal, const fs::path& data) : data_(data), aside_(data) {
        aside_ += ".away";
        switch (refusal) {
        case Refusal::Missing:
            fs::rename(data_, aside_);
            break;
        case Refusal::ReadOnly:
            readOnly_ = std::make_unique<ndtest::ReadOnlyFolder>(data_);
            break;
        case Refusal::Full:
            full_ = std::make_unique<ndtest::FileSizeLimit>(1);
            break;
        }
    }
    ~RefusedFolder() {
        if (!readOnly_ && !full_)
            fs::rename(aside_, data_);
    }
    RefusedFolder(const RefusedFolder&) = delete;
    RefusedFolder& operator=(const RefusedFolder&) = delete;

private:
    fs::path data_, aside_;
    std::unique_ptr<ndtest::ReadOnlyFolder> readOnly_;
    std::unique_ptr<ndtest::FileSizeLimit> full_;
};

// The data folder refuses the day files for a while (gone, read-only, or a
// full disk) as a spindle goes on pressing: the first record read then waits,
// nothing more is read from its rings, and the controller goes round them past
// their read indexes, once or twice, and on by none, one, half or all but one
// of its records. Some rows lose the link for a turn once the poll has seen
// it, while the controller writes on. Once the folder takes records again,
// the rings are read on from the oldest record the controller still holds:
// the day files hold every record read before, then every record the rings
// held, then every record written after, each once and in order. An overrun
// is shown and noted only where a record was written over. Rings of 6.
TEST_F(PollTest, ARingThatWentRoundWhileRecordsWaitedIsReadOnFromItsOldestRecord) {
    constexpr int kRing = 6;
    SmallRings(kRing);
    poll_.HistoryCaption = "Main";
    struct Case {
        Refusal refusal;
        int laps;      // whole turns written past the read index
        int offset;    // and records beyond them
        bool linkLost; // the last two of them written while the link is lost
    };
    std::vector<Case> cases;
    for (Refusal refusal : {Refusal::Missing, Refusal::ReadOnly, Refusal::Full})
        for (int laps : {1, 2})
            for (int offset : {0, 1, kRing / 2, kRing - 1})
                cases.push_back({refusal, laps, offset, offset == 1});
    size_t lines = 0;
    int spindle = 0;
    for (const Case& c : cases) {
        const int s = ++spindle;
        SCOPED_TRACE(::testing::Message()
                     << "spindle " << s << ", refusal " << static_cast<int>(c.refusal) << ", laps "
                     << c.laps << ", offset " << c.offset);
        store_->Receive = {};
        Collect(s, 1, 0, 2, 0);
        model_->SetState(s, 0x4000);
        int k = 0;
        auto produce = [&] {
            const Produced p = MakeCycle(s, k++);
            Push(p);
            return p;
        };
        // Until both rings are read to their end (a full ring's indexes
        // stand as an empty one's) and nothing waits.
        auto drain = [&] {
            auto drained = [&] {
                return poll_.Panels[3] == "No data" && poll_.Panels[4] == "No data" &&
                       poll_.HeldCount() == 0;
            };
            Tick();
            for (int tick = 0; tick < 4 * kRing && !drained(); ++tick)
                Tick();
            EXPECT_TRUE(drained());
            EXPECT_TRUE(Drained({s}));
        };
        for (int i = 0; i < 2; ++i)
            Expect(produce()); // filed before
        drain();

        std::vector<Produced> written; // while records wait
        const int count = c.laps * kRing + c.offset;
        std::optional<Produced> waiting;
        {
            const RefusedFolder refused(c.refusal, folder_->Data());
            waiting = produce();
            Tick();
            ASSERT_TRUE(poll_.Holds(s, 0));
            ASSERT_TRUE(poll_.Holds(s, 1));
            // The poll looks at the rings each turn: never a whole ring
            // written between two looks.
            const int looked = c.linkLost ? count - 2 : count;
            while (static_cast<int>(written.size()) < looked) {
                for (int i = 0; i < kRing - 1 && static_cast<int>(written.size()) < looked; ++i)
                    written.push_back(produce());
                Tick();
            }
            if (c.linkLost) {
                emulator_.SilenceSpindle(s);
                for (int i = 0; i < 2; ++i)
                    written.push_back(produce());
                Tick();
                EXPECT_EQ(poll_.Panels[2], "Error");
            }
        }
        if (c.linkLost)
            emulator_.SilenceSpindle(s, -1);
        Expect(*waiting);
        for (Ring ring : {Ring::Results, Ring::Waves}) {
            const auto p = model_->Pointers(s, ring);
            ASSERT_EQ((p[0] - p[1] + kRing) % kRing, c.offset);
        }
        for (size_t i = written.size() - kRing; i < written.size(); ++i)
            Expect(written[i]); // what the rings hold
        const bool overrun = count > kRing;

        Tick(); // the waiting records are filed
        EXPECT_FALSE(poll_.Holds(s, 0));
        EXPECT_FALSE(poll_.Holds(s, 1));
        for (int i = 0; i < 2; ++i)
            Tick();
        for (int i = 0; i < 2; ++i)
            Expect(produce()); // written after, while the rings are read
        drain();
        if (c.refusal == Refusal::Full) {
            lines = History().size(); // the disk took a line or not
            continue;
        }
        lines += overrun ? 2 : 0;
        EXPECT_EQ(History().size(), lines);
    }
    ExpectDayFilesAsProduced();
}

// The controller writes a record over the oldest one it holds while the poll
// reads that one, from a ring that went round while a record waited: the
// result read whole just after the write, and the wave that the write cut
// through, are not filed. The rings are read on from the oldest record the
// controller holds then, and the day files hold each record once, whole and
// in order.
TEST_F(PollTest, ARecordWrittenOverWhileItIsReadIsNotFiled) {
    constexpr int kRing = 6;
    constexpr int kSpindle = 4;
    SmallRings(kRing);
    Collect(kSpindle, 1, 0, 2, 0);
    model_->SetState(kSpindle, 0x4000);
    int k = 0;
    std::vector<Produced> written;
    Push(Expect(MakeCycle(kSpindle, k++)));
    Tick();
    {
        const RefusedFolder refused(Refusal::Missing, folder_->Data());
        Push(Expect(MakeCycle(kSpindle, k++)));
        Tick();
        ASSERT_TRUE(poll_.Holds(kSpindle, 0));
        for (int chunk : {kRing - 1, 2}) {
            for (int i = 0; i < chunk; ++i) {
                written.push_back(MakeCycle(kSpindle, k++));
                Push(written.back());
            }
            Tick();
        }
    }
    Tick(); // the waiting records are filed
    ASSERT_FALSE(poll_.Holds(kSpindle, 0));
    ASSERT_FALSE(poll_.Holds(kSpindle, 1));

    // The oldest record of each ring is where its write index stands.
    const int oldest = model_->Pointers(kSpindle, Ring::Results)[0];
    ASSERT_EQ(model_->Pointers(kSpindle, Ring::Waves)[0], oldest);
    written.push_back(MakeCycle(kSpindle, k++));
    const Produced& over = written.back();
    bool resultWritten = false, waveWritten = false;
    const auto at = static_cast<uint32_t>(oldest);
    const uint32_t result = emu::kResultBase + emu::kResultWords * at;
    const int resultHook = emulator_.OnRead(
        'R', result, result + emu::kResultWords - 1, [&](emu::Memory&, const emu::Access&) {
            if (!std::exchange(resultWritten, true))
                model_->Push(kSpindle, Ring::Results, over.result);
        });
    // Halfway through the wave's frames.
    const uint32_t wave = emu::kWaveBase + emu::kWaveWords * at + emu::kWaveWords / 2;
    const int waveHook = emulator_.OnRead('R', wave, wave, [&](emu::Memory&, const emu::Access&) {
        if (!std::exchange(waveWritten, true))
            model_->Push(kSpindle, Ring::Waves, over.wave);
    });
    Tick();
    emulator_.Remove(resultHook);
    emulator_.Remove(waveHook);
    EXPECT_TRUE(resultWritten);
    EXPECT_TRUE(waveWritten);
    for (size_t i = written.size() - kRing; i < written.size(); ++i)
        Expect(written[i]); // what the rings hold now
    for (int tick = 0; tick < 4 * kRing && !Drained({kSpindle}); ++tick)
        Tick();
    EXPECT_TRUE(Drained({kSpindle}));
    ExpectDayFilesAsProduced();
}

// A spindle whose controller never gets a whole ring ahead of the link (up to
// a full ring between two turns, the indexes wrapping around the ring many
// times) shows no overrun and notes none, and every record is filed once.
TEST_F(PollTest, RingsThatStayWithinTheirSizeOverALongRunShowNoOverrun) {
    constexpr int kRing = 5;
    SmallRings(kRing);
    Collect(6, 1, 0, 2, 0);
    model_->SetState(6, 0x4000);
    // Cycles made before each turn: the unread ones go up to four, a full
    // ring, and back to none every 14 turns.
    const int perTurn[] = {1, 2, 0, 4, 0, 0, 0, 1, 3, 0, 0, 2, 1, 0};
    int k = 0;
    for (int turn = 0; turn < 70; ++turn) {
        for (int i = 0; i < perTurn[turn % 14]; ++i)
            Push(Expect(MakeCycle(6, k++)));
        Tick();
        EXPECT_EQ(poll_.Panels[3].rfind(TCollectionPoll::kOverrunText, 0), std::string::npos)
            << turn;
        EXPECT_EQ(poll_.Panels[4].rfind(TCollectionPoll::kOverrunText, 0), std::string::npos)
            << turn;
    }
    EXPECT_TRUE(Drained({6}));
    EXPECT_EQ(k, 70);
    ExpectDayFilesAsProduced();
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(warnings_.empty());
}

// The CSV copies cannot be written (the numerical copy's name is taken by a
// folder, the wave copies' day folder by a file) while the day files take
// every record: the status bar shows the save error and message 87 comes
// once, until copies can be written again; a new run of failures warns
// again. Each record is filed exactly once all along.
TEST_F(PollTest, CsvCopiesThatCannotBeWrittenAreSaidOncePerRunOfFailures) {
    Collect(2, 1, 0, 2, 0);
    model_->SetState(2, 0x4000);
    store_->CsvSave[0] = store_->CsvSave[1] = 1;
    const std::string day = "2013-01-24"; // the day of spindle 2's cycles
    const fs::path numCopy = folder_->Data() / ("NUM_" + day + ".csv");
    const fs::path dayFolder = folder_->Data() / day;
    fs::create_directory(numCopy);
    folder_->Write("Data/" + day, "x");
    int k = 0;
    for (; k < 3; ++k) {
        Push(Expect(MakeCycle(2, k)));
        Tick();
        EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText) << k;
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText) << k;
    }
    EXPECT_EQ(warnings_, std::vector<int>{87});
    Tick(); // nothing new: the failure stays in view
    EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText);
    EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
    EXPECT_FALSE(poll_.ResultSaveFailing()); // nothing waits: the records are filed
    EXPECT_FALSE(poll_.WaveSaveFailing());

    fs::remove(numCopy);
    fs::remove(dayFolder);
    Push(Expect(MakeCycle(2, k++)));
    Tick();
    EXPECT_EQ(poll_.Panels[3], "OK");
    EXPECT_EQ(poll_.Panels[4], "OK");
    const std::string copy = mainwin::ReadFile(numCopy);
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 2); // the header and one line
    EXPECT_TRUE(fs::exists(dayFolder / ("WAV_" + day + "_02_00103.csv")));
    EXPECT_EQ(warnings_, std::vector<int>{87});

    fs::remove(numCopy);
    fs::create_directory(numCopy);
    Push(Expect(MakeCycle(2, k++)));
    Tick();
    EXPECT_EQ(poll_.Panels[3], TCollectionPoll::kSaveErrorText);
    EXPECT_EQ(poll_.Panels[4], "OK");
    EXPECT_EQ(warnings_, (std::vector<int>{87, 87}));
    ExpectDayFilesAsProduced();
}

// The disk is full for the first wave of a new day: the wave goes into its
// day files, its CSV copy does not fit, and the day folder made for the copy
// is not left behind. Once there is room the next wave's copy is written.
TEST_F(PollTest, AWaveCopyThatDoesNotFitLeavesNoNewDayFolder) {
    Collect(5, 0, 0, 2, 0);
    model_->SetState(5, 0x4000);
    store_->CsvSave[1] = 1;
    const std::string day = "2013-01-25";  // the day of spindle 5's cycles
    constexpr std::uintmax_t kRoom = 5000; // a wave's day files fit, its copy does not
    {
        const ndtest::FileSizeLimit full(kRoom);
        Push(Expect(MakeCycle(5, 0)));
        Tick();
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::kSaveErrorText);
    }
    EXPECT_EQ(warnings_, std::vector<int>{87});
    EXPECT_FALSE(fs::exists(folder_->Data() / day));
    Push(Expect(MakeCycle(5, 1)));
    Tick();
    EXPECT_EQ(poll_.Panels[4], "OK");
    const fs::path copy = folder_->Data() / day / ("WAV_" + day + "_05_00101.csv");
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_GT(fs::file_size(copy), kRoom);
    EXPECT_FALSE(fs::exists(folder_->Data() / day / ("WAV_" + day + "_05_00100.csv")));
    ExpectDayFilesAsProduced({".ggd", ".ggi"});
    EXPECT_EQ(warnings_, std::vector<int>{87});
}

TEST_F(PollTest, MidnightMaintenanceRunsOncePerMidnight) {
    int runs = 0;
    poll_.RunMaintenance = [&](TDBase&) { ++runs; };
    store_->Maintenance[1] = 1; // "RegularTime"
    const TDateTime day1 = EncodeDate(2013, 1, 24);
    const TDateTime day2 = EncodeDate(2013, 1, 25);
    poll_.ClockTick(*store_, day1 + EncodeTime(23, 59, 55, 0));
    EXPECT_EQ(runs, 0);
    for (int s = 5; s <= 55; s += 10)
        poll_.ClockTick(*store_, day2 + EncodeTime(0, 0, s, 0));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(poll_.Panels[0].empty());
    poll_.ClockTick(*store_, day2 + EncodeTime(0, 1, 5, 0));
    poll_.ClockTick(*store_, day2 + 1 + EncodeTime(0, 0, 5, 0));
    EXPECT_EQ(runs, 2);
    // "RegularTime" off: never.
    store_->Maintenance[1] = 0;
    poll_.ClockTick(*store_, day2 + 2 + EncodeTime(0, 0, 5, 0));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(poll_.Panels[0], FormatDateTime("ddddd hh:nn", day2 + 2 + EncodeTime(0, 0, 5, 0)));
}

} // namespace
