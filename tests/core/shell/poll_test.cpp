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
    // folder "Expected" (its result, its wave, or both).
    const Produced& Expect(const Produced& p, bool result = true, bool wave = true) {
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
        if (result) {
            EXPECT_TRUE(store_->WriteDataBlock((Expected() / (day + ".gnd")).string(), &r, sizeof r,
                                               TDBase::kAppend));
        }
        if (wave) {
            EXPECT_TRUE(store_->SaveWave((Expected() / (day + ".ggd")).string(), *w, 2));
        }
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
    // The spindle's records in a day file of results (".gnd") or of wave
    // index entries (".ggi"), by their cycle k (MakeCycle), in file order.
    std::vector<int> FiledCycles(const std::string& day, const std::string& ext,
                                 int spindle) const {
        const std::string bytes = mainwin::ReadFile(folder_->Data() / (day + ext));
        const size_t size = ext == ".gnd" ? sizeof(ResultRecord) : sizeof(WaveIndexRecord);
        std::vector<int> out;
        for (size_t at = 0; at + size <= bytes.size(); at += size) {
            ResultRecord r{};
            std::memcpy(&r, bytes.data() + at, sizeof r);
            if (r.Spindle == spindle)
                out.push_back(r.Index - 100);
        }
        return out;
    }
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
// the records written over and the one in the slot the controller writes
// next, and only those: the status bar says so until the ring is read to its
// end, every other wave the ring still holds is filed from the oldest on, the
// first of them in the turn that files the waiting wave, and nothing is filed
// twice.
TEST_F(PollTest, ARingThatOverrunsWhileARecordWaitsIsShownAndLosesOnlyWhatWasWrittenOver) {
    constexpr int kRing = 5;
    model_ = std::make_unique<emu::PressModel>(emulator_, 3600, kRing);
    comms_->WaveCount = kRing;
    Collect(3, 0, 0, 2, 0);
    model_->SetState(3, 0x4000);
    std::vector<Produced> waves;
    for (int k = 0; k < 8; ++k)
        waves.push_back(MakeCycle(3, k));
    // What the day files are to hold: 2 was written over, and 3 is in the
    // slot the controller writes next.
    for (int k : {0, 1, 4, 5, 6, 7})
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
    Tick(); // the held wave is filed, and then 4
    EXPECT_FALSE(poll_.Holds(3, 1));
    EXPECT_EQ(poll_.Panels[4], "Ring overrun 03");
    for (int k = 5; k < 8; ++k) { // what the ring still holds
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
    for (int k : {0, 3, 7, 8}) // what the day file is to hold
        Expect(cycles[static_cast<size_t>(k)]);
    PushResults(cycles, 0, 3);
    Tick();
    EXPECT_EQ(poll_.Panels[3], "OK");
    PushResults(cycles, 3, 7); // two unread and four more: 1 written over
    Tick();                    // past 2, in the slot the controller writes next, to 3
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
    for (int k : {0, 3, 5, 6, 7, 8}) // what the day file is to hold
        Expect(cycles[static_cast<size_t>(k)]);
    push(0, 3);
    Tick();
    push(3, 7); // two unread and four more: 1 written over
    Tick();     // past 2, in the slot the controller writes next, to 3
    EXPECT_EQ(poll_.Panels[3], "Ring overrun 12");
    push(7, 9); // 4 is in the slot the controller writes next
    // The state, the indexes, the oldest readable record (5 in slot 0) and
    // the indexes once more are read; the index write is taken without an
    // answer, and the read-back is not answered either.
    emulator_.FaultWritesTo('R', 47211, emu::Fault::AppliedNoAnswer);
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R', 4);
    Tick();
    emulator_.ClearFaults();
    EXPECT_EQ(model_->Pointers(12, Ring::Results)[1], 1);
    EXPECT_EQ(poll_.Panels[3], "Ring overrun 12");
    for (int k = 5; k < 9; ++k) {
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
// record is the oldest the ring holds, in the slot the controller writes
// next. It is not read again but given up, shown and noted as an overrun, and
// every other record is filed once, in order.
TEST_F(PollTest, AReadIndexWriteNeverTakenLeavesItsRecordToAFullRing) {
    constexpr int kRing = 5;
    const std::vector<Produced> cycles = ResultsOnly(13, kRing, kRing);
    for (size_t k = 1; k < cycles.size(); ++k)
        Expect(cycles[k]);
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
    Tick();
    EXPECT_EQ(poll_.Panels[3], "Ring overrun 13");
    for (int tick = 0; tick < 3 * kRing && poll_.Panels[3] != "No data"; ++tick)
        Tick();
    EXPECT_EQ(poll_.Panels[3], "No data");
    ExpectDayFilesAsProduced({".gnd"});
    EXPECT_EQ(History().size(), 1u);
}

// The wrapped word set between two turns of a spindle tells that the
// controller's write index went past the ring's end since: what was written
// reaches from the write index seen last to the ring's end and on from 0 to
// the one seen now, a whole turn or more when that one is not below the last.
// Rings of 5 as the last turn left them (the wrapped word clear), then
// records written: more than the ring had free is an overrun, shown and
// noted for each ring, and every record the ring still holds is filed but the
// one in the slot the controller writes next; fewer is none, and every record
// is filed. Each record once.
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
        {3, 3, 1, 6, 4, true},  // seen next as (4, 1, wrapped): 2 unread, 6 written
        {4, 2, 1, 5, 4, true},  // (2, 1, wrapped): 1 unread, 5 written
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
// whose unread records came to its size is seen to hold them all, its oldest
// in the slot the controller writes next, which is given up: an overrun as
// much as a record written past that, shown and noted. Rings of 5: one that
// has gone round, whose waiting record was in its last slot, so that its read
// index is back at 0 (and its write index comes to 0 too: the ring looks
// empty, or goes one further); and one that goes round for the first time
// while its record waits (and ends where it was, or one further). Once
// filed, the waiting records are in the day files, and after them every
// record the ring holds but its oldest, each once.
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
    } cases[] = {
        {7, 1, 4, 1, 4, 0, 0, 26},  // slot 4's record waits: 2 unread, 4 written
        {8, 1, 4, 1, 5, 1, 0, 28},  // the same, 5 written
        {9, 3, 2, 0, 5, 3, 3, 27},  // slot 2's record waits: 1 unread, 5 written
        {10, 3, 2, 0, 6, 4, 3, 29}, // the same, 6 written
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
        for (size_t i = later.size() - kRing + 1; i < later.size(); ++i)
            Expect(later[i]); // what the ring holds but its oldest
        Tick();
        const std::string overrun = TCollectionPoll::OverrunText(c.spindle);
        EXPECT_EQ(poll_.Panels[3], overrun);
        EXPECT_EQ(poll_.Panels[4], overrun);
        lines += 2;
        const auto history = History();
        ASSERT_EQ(history.size(), lines);
        for (size_t kind = 0; kind < 2; ++kind) {
            auto line = history[lines - 2 + kind];
            line[0].clear(); // the date
            EXPECT_EQ(line, (std::vector<std::string>{"", "Main", Format("%2.2d", c.spindle),
                                                      TCollectionPoll::kOverrunHistoryText[kind]}));
        }
        for (const char* ext : {".gnd", ".ggd"})
            fs::remove(folder_->Data() / (day + ext));

        Tick(); // the waiting records are filed, and the ring is read on
        EXPECT_FALSE(poll_.Holds(c.spindle, 0));
        EXPECT_FALSE(poll_.Holds(c.spindle, 1));
        for (int i = 0; i < kRing - 1; ++i) { // and then what the ring holds
            EXPECT_EQ(poll_.Panels[3], overrun) << i;
            EXPECT_EQ(poll_.Panels[4], overrun) << i;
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
// the turn that files the waiting records reads on from the oldest record
// that will still be there once read, and a press before the next turn
// costs nothing more: the day files hold every record read before, then
// every record the rings held but the one in the slot the controller wrote
// next, then every record written after, each once and in order. Each run
// of overruns is shown and noted. Rings of 6.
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
        for (size_t i = written.size() - kRing + 1; i < written.size(); ++i)
            Expect(written[i]); // what the rings hold but their oldest

        Tick(); // the waiting records are filed, and the rings are read on
        EXPECT_FALSE(poll_.Holds(s, 0));
        EXPECT_FALSE(poll_.Holds(s, 1));
        EXPECT_EQ(poll_.Panels[3], TCollectionPoll::OverrunText(s));
        EXPECT_EQ(poll_.Panels[4], TCollectionPoll::OverrunText(s));
        // Written after, while the rings are read: the first before the
        // next turn, into the slot the last turn gave up.
        Expect(produce());
        Tick();
        Tick();
        Expect(produce());
        drain();
        if (c.refusal == Refusal::Full) {
            lines = History().size(); // the disk took a line or not
            continue;
        }
        lines += 2;
        EXPECT_EQ(History().size(), lines);
    }
    ExpectDayFilesAsProduced();
}

// Where the poll stands against a ring as the controller writes into it
// while a record is read.
enum class RingState {
    Far,   // one record unread: its slot lies far from the write index
    Half,  // three unread: half the ring from the write index
    Short, // one short of full: the slot read is the next one written
    Full,  // full: the oldest record is in the slot written next
    // Full, the controller having written three records while the last one
    // was read: the next read lies four on from the write index.
    Outrun,
};
// Where in the read of a record the controller writes.
enum class Into {
    Start,  // between the look at the indexes and the record's first frame
    Middle, // before the frame that holds the record's middle word
};
// What the second look at the indexes, after the record's frames, gets.
enum class SecondLook {
    Answered,
    Unanswered,
    OutsideRing,  // a write index outside the ring
    StartedAgain, // the indexes of a controller that started again
};

// The controller writes into its ring while the poll reads a record from it:
// a burst of whole records, then maybe the first half of the next one (its
// rest and the write index follow after the turn), and the second look at
// the indexes may go unanswered, find the write index outside the ring, or
// find the controller started again (its records kept). A
// record is filed only where its slot cannot have been written meanwhile:
// one whose slot lies far from the write index is filed as read, one the
// controller may have written into is not filed and nothing moves, and the
// next read begins as many records on from the oldest readable one as were
// written during the last read (the slot the controller writes next is
// never read). The day files hold each record filed once, whole and in
// order, and the operation history notes a run of overruns where records
// were lost to the controller. Each ring of 6 on its own, after two records
// read (0 and 1); record numbers as written.
TEST_F(PollTest, ARecordIsFiledOnlyWhereItsSlotCannotHaveBeenWrittenWhileItWasRead) {
    constexpr int kRing = 6;
    SmallRings(kRing);
    poll_.HistoryCaption = "Main";
    using enum Ring;
    using enum RingState;
    using enum Into;
    using enum SecondLook;
    struct Case {
        Ring ring;
        RingState state;
        Into into;
        int burst; // whole records written there
        bool part; // and the first half of the next one
        SecondLook look;
        std::vector<int> filed; // after 0 and 1, in this order
        bool noted;             // an overrun in the operation history
    } cases[] = {
        // One unread: a burst cannot reach its slot while it is read.
        {Results, Far, Start, 2, false, Answered, {2, 3, 4}, false},
        {Waves, Far, Start, 5, false, Answered, {2, 3, 4, 5, 6, 7}, false},
        // 2..4 unread: 2 is filed; the controller wrote two records while it
        // was read, so the next read goes past 3, which it is to write next.
        {Results, Half, Start, 2, false, Answered, {2, 4, 5, 6}, true},
        // The burst reaches the slot read, and a record is begun in it.
        {Waves, Half, Start, 3, true, Answered, {7, 8}, true},
        // 2..6 unread: the read of 2 is dropped, 2 lost to the burst, and
        // the next read begins as many on from the oldest readable one.
        {Results, Short, Start, 2, false, Answered, {6, 7, 8}, true},
        {Waves, Short, Start, 2, false, Answered, {6, 7, 8}, true},
        {Results, Short, Start, 5, false, Answered, {11}, true},
        {Waves, Short, Start, 5, false, Answered, {11}, true},
        // A record begun in the slot written next is no harm; one begun in
        // the slot read is.
        {Waves, Short, Start, 0, true, Answered, {2, 3, 4, 5, 6, 7}, false},
        {Results, Short, Start, 1, true, Answered, {5, 6, 7, 8}, true},
        {Waves, Short, Start, 1, true, Answered, {5, 6, 7, 8}, true},
        // A second look that tells nothing: nothing moves.
        {Results, Short, Start, 2, false, Unanswered, {4, 5, 6, 7, 8}, true},
        {Waves, Short, Start, 2, false, Unanswered, {4, 5, 6, 7, 8}, true},
        // The next look repairs the ring (its records are gone with that).
        {Results, Short, Start, 0, false, OutsideRing, {}, false},
        // The next look sees the ring afresh, with nothing unread.
        {Results, Half, Start, 0, false, StartedAgain, {}, false},
        // 2 read, then full with 3 in the slot written next: the oldest
        // readable is 4.
        {Results, Full, Start, 0, true, Answered, {2, 4, 5, 6, 7, 8, 9}, true},
        {Results, Full, Start, 2, false, Answered, {2, 8, 9, 10}, true},
        {Waves, Full, Start, 5, false, Answered, {2, 13}, true},
        {Waves, Full, Middle, 1, false, Answered, {2, 6, 7, 8, 9}, true},
        // Cut through halfway.
        {Waves, Full, Middle, 2, false, Answered, {2, 8, 9, 10}, true},
        // The read of 2 dropped, 7..9 written meanwhile, 8 is read next,
        // more than half the ring from the write index: the second look
        // still counts what the burst wrote and passes 8, then 9 is passed
        // as the read before; where the burst reaches 8's slot, the next read
        // goes further.
        {Waves, Outrun, Start, 2, false, Answered, {8, 10, 11}, true},
        {Waves, Outrun, Start, 4, true, Answered, {14}, true},
    };
    // The frames a wave of four channels is read in (the link carries up to
    // 490 words a frame): the second look follows them.
    constexpr int kWaveFrames = (emu::kWaveWords + 489) / 490;
    size_t lines = 0;
    int spindle = 0;
    for (const Case& c : cases) {
        const int s = ++spindle;
        const bool waves = c.ring == Waves;
        SCOPED_TRACE(::testing::Message() << "spindle " << s << (waves ? ", waves" : ", results"));
        store_->Receive = {};
        Collect(s, waves ? 0 : 1, 0, waves ? 2 : 0, 0);
        model_->SetState(s, 0x4000);
        const size_t panel = waves ? 4 : 3;
        std::vector<Produced> cycles;
        auto write = [&](int n) {
            for (int i = 0; i < n; ++i) {
                cycles.push_back(MakeCycle(s, static_cast<int>(cycles.size()), 25));
                model_->Push(s, c.ring, waves ? cycles.back().wave : cycles.back().result);
            }
        };
        auto drain = [&] {
            Tick();
            for (int tick = 0; tick < 4 * kRing && poll_.Panels[panel] != "No data"; ++tick)
                Tick();
            ASSERT_EQ(poll_.Panels[panel], "No data");
        };
        // One turn while the controller writes `burst` records and maybe
        // part of the next (finished after the turn) into its ring at `into`
        // of the record's read, and the second look gets `look`.
        const emu::RingLayout layout = model_->Layout(c.ring);
        auto underRead = [&](int burst, bool part, Into into, SecondLook look) {
            bool wrote = false;
            const int hook = emulator_.OnRead(
                'R', layout.base, layout.base + layout.words * kRing - 1,
                [&](emu::Memory& m, const emu::Access& a) {
                    const uint32_t at = (a.address - layout.base) % layout.words;
                    const uint32_t middle = layout.words / 2;
                    const bool here =
                        into == Start
                            ? at == 0
                            : at <= middle && middle < at + static_cast<uint32_t>(a.count);
                    if (a.spindle != s || !here || std::exchange(wrote, true))
                        return;
                    write(burst);
                    if (part) {
                        cycles.push_back(MakeCycle(s, static_cast<int>(cycles.size()), 25));
                        const auto& next = waves ? cycles.back().wave : cycles.back().result;
                        model_->PushPart(s, c.ring, next, 0, next.size() / 2);
                    }
                    if (look == OutsideRing)
                        m.Set(s, 'R', layout.pointer,
                              static_cast<int16_t>(m.Get(s, 'R', layout.pointer) + kRing));
                    if (look == StartedAgain)
                        m.SetWords(s, 'R', layout.pointer, {0, 0, 0});
                });
            if (look == Unanswered) // after the state, the indexes and the record
                emulator_.Inject(emu::Fault::NoAnswer, 1, 'R', 2 + (waves ? kWaveFrames : 1));
            Tick();
            emulator_.Remove(hook);
            EXPECT_TRUE(wrote);
            if (part)
                model_->Push(s, c.ring, waves ? cycles.back().wave : cycles.back().result);
        };
        model_->SetPointers(s, c.ring, 0, 0, 0);
        write(2);
        drain();
        switch (c.state) {
        case Far:
            write(1);
            break;
        case Half:
            write(kRing / 2);
            break;
        case Short:
        case Outrun:
            write(kRing - 1);
            break;
        case Full:
            write(kRing - 1);
            Tick(); // 2 is read
            write(2);
            break;
        }
        if (c.state == Outrun)
            underRead(3, false, Start, Answered); // 2 is not filed
        underRead(c.burst, c.part, c.into, c.look);
        drain();
        std::vector<int> filed{0, 1};
        filed.insert(filed.end(), c.filed.begin(), c.filed.end());
        EXPECT_EQ(FiledCycles("2013-01-25", waves ? ".ggi" : ".gnd", s), filed);
        for (int k : filed)
            Expect(cycles[static_cast<size_t>(k)], !waves, waves);
        lines += c.noted ? 1 : 0;
        EXPECT_EQ(History().size(), lines);
    }
    ExpectDayFilesAsProduced({".gnd", ".ggd", ".ggi"});
    EXPECT_TRUE(warnings_.empty());
}

// The controller presses faster than the link reads a wave: a press every 9
// or 13 of the frames the link reads from the spindle (a wave takes 19: the
// look at the indexes, 17 frames of the wave and the second look), each
// written in two halves 3 frames apart. From a ring of 6, the poll files a
// wave in at least 90 % of its turns, each whole, once and in order, the
// newest last.
TEST_F(PollTest, PressingFasterThanAWaveIsReadFilesAWaveAboutEveryTurn) {
    constexpr int kRing = 6;
    constexpr int kTurns = 60;
    SmallRings(kRing);
    struct Case {
        int spindle;
        int every; // frames from one press to the next
    } cases[] = {{3, 9}, {4, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        store_->Receive = {};
        Collect(c.spindle, 0, 0, 2, 0);
        model_->SetState(c.spindle, 0x4000);
        std::vector<Produced> cycles;
        int frames = 0;
        bool pressing = true;
        auto halves = [&](int phase) {
            const std::vector<int16_t>& wave = cycles.back().wave;
            if (phase == 0)
                model_->PushPart(c.spindle, Ring::Waves, wave, 0, wave.size() / 2);
            else
                model_->Push(c.spindle, Ring::Waves, wave);
        };
        const int hook = emulator_.OnRead(
            'R', 0, emu::kAddressLimit - 1, [&](emu::Memory&, const emu::Access& a) {
                if (a.spindle != c.spindle || !pressing)
                    return;
                const int phase = frames++ % c.every;
                if (phase == 0)
                    cycles.push_back(MakeCycle(c.spindle, static_cast<int>(cycles.size()), 25));
                if (phase == 0 || phase == 3)
                    halves(phase);
            });
        for (int turn = 0; turn < kTurns; ++turn)
            Tick();
        emulator_.Run([&](emu::Memory&) {
            pressing = false;
            if (frames % c.every != 0 && frames % c.every <= 3)
                halves(3); // the press under way ends
        });
        emulator_.Remove(hook);
        const size_t filed = FiledCycles("2013-01-25", ".ggi", c.spindle).size();
        EXPECT_GE(filed, kTurns * 9 / 10);
        EXPECT_GT(cycles.size(), kTurns * 5 / 4); // it did press faster
        for (int tick = 0; tick < 4 * kRing && !Drained({c.spindle}); ++tick)
            Tick();
        const std::vector<int> got = FiledCycles("2013-01-25", ".ggi", c.spindle);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), static_cast<int>(cycles.size()) - 1);
        for (int k : got)
            Expect(cycles[static_cast<size_t>(k)], false, true);
    }
    ExpectDayFilesAsProduced({".ggd", ".ggi"});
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
