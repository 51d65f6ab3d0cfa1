// The wave window's files: single wave files and zone files opened, waves
// saved as one wave, all waves, an envelope or CSV, and the buffers the pick
// dialogs and the numerical file viewer hand it.
#include "core/services/Language.h"
#include "core/shell/ZTQMasterMain.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Chart.h"
#include "platform/ui/Dialogs.h"
#include "tests/results/WaveFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using wave_test::MakeWave;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<WaveIndexRecord> IndexEntries(const std::string& path) {
    const std::string bytes = ReadAll(path);
    std::vector<WaveIndexRecord> out(bytes.size() / sizeof(WaveIndexRecord));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(WaveIndexRecord));
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

class WaveFilesTest : public wave_test::WaveTest {
protected:
    void SetUp() override {
        WaveTest::SetUp();
        msge_ = std::make_unique<TMsge>(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
        Msge = msge_.get();
    }
    void TearDown() override {
        Msge = nullptr;
        msge_.reset();
        WaveTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::unique_ptr<TMsge> msge_;
};

TEST_F(WaveFilesTest, OpenTakesOnlyAWholeSingleWaveRecord) {
    TCWave* w = Open(1, "CH1_Gra=0\n");
    for (int s = 0; s < kShownWaveSlots; ++s)
        w->model->Buffer[s] = MakeWave(4, 10);
    const WaveRecord wave = MakeWave(9, 40);
    const std::string whole = Path("ONE.GGS");
    WriteBytes(whole, &wave, sizeof wave);
    WaveRecord overlong = MakeWave(9, 40);
    overlong.Count = 1500;
    const std::string longCount = Path("long.ggs");
    WriteBytes(longCount, &overlong, sizeof overlong);
    const std::string cut = Path("cut.ggs");
    WriteBytes(cut, &wave, sizeof wave - 1);

    // No message for a file the window does not take: the seam fails on one.
    GTestSeam seam;
    seam.File(cut).File(longCount).File(whole).File("");
    EXPECT_TRUE(w->OpenFile());
    EXPECT_TRUE(w->OpenFile());
    for (int s = 0; s < kShownWaveSlots; ++s)
        EXPECT_EQ(w->model->Buffer[s].Result.Spindle, 4) << s;
    w->BitBtn[2]->Click(); // "Open"
    EXPECT_FALSE(w->OpenFile());
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(std::memcmp(&w->model->Buffer[0], &wave, sizeof wave), 0);
    for (int s = 1; s < kShownWaveSlots; ++s)
        EXPECT_EQ(w->model->Buffer[s].Count, 0) << s;
    EXPECT_EQ(w->Series(0, 0)->Count(), 40);
    EXPECT_EQ(w->fileOpenFolder, dir_.string() + "/");
}

TEST_F(WaveFilesTest, SaveSingleRoundTripsAndAnEmptyColumnIsRefused) {
    TCWave* w = Open(1);
    w->model->Buffer[2] = MakeWave(3, 25);
    const std::string path = Path("single.ggs");
    GTestSeam seam;
    seam.File(path, 1).File(Path("empty.ggs"), 1).Box(IDOK, "no wave in the selected column");
    w->StringGrid->SetCol(2);
    w->BitBtn[3]->Click();
    w->StringGrid->SetCol(5);
    w->BitBtn[3]->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(FileExists(Path("empty.ggs")));
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), sizeof(WaveRecord));
    EXPECT_EQ(std::memcmp(bytes.data(), &w->model->Buffer[2], sizeof(WaveRecord)), 0);
}

TEST_F(WaveFilesTest, AllWavesAppendsTheShownSlotsFromTheLastAndLeavesTheStore) {
    for (WaveSlotSetting& s : setting_.Slot)
        s.Shown = 0;
    setting_.Slot[0].Shown = setting_.Slot[3].Shown = setting_.Slot[7].Shown = 1;
    WriteSetting();
    store_->CsvSave[1] = 1;
    store_->Waves[0][0] = MakeWave(1, 5);
    const WaveRecord storeBefore = store_->Waves[0][0];
    TCWave* w = Open(1);
    w->model->Buffer[0] = MakeWave(2, 10);
    w->model->Buffer[3] = MakeWave(3, 20);
    w->model->Buffer[7] = MakeWave(7, 30);
    w->model->Buffer[9] = MakeWave(9, 30); // not shown
    const std::string path = Path("all.ggi");
    GTestSeam seam;
    seam.File(path, 2);
    w->BitBtn[3]->Click();
    EXPECT_TRUE(seam.Done());
    // One entry per shown wave, slot 0 the last.
    const std::vector<WaveIndexRecord> entries = IndexEntries(path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Result.Spindle, 7);
    EXPECT_EQ(entries[1].Result.Spindle, 3);
    EXPECT_EQ(entries[2].Result.Spindle, 2);
    for (const WaveIndexRecord& e : entries)
        EXPECT_EQ(e.Mode, 2u);
    WaveRecord back{};
    ASSERT_TRUE(store_->ReadWave(path, &back, 1));
    EXPECT_EQ(std::memcmp(&back, &w->model->Buffer[3], sizeof back), 0);
    EXPECT_EQ(std::memcmp(&store_->Waves[0][0], &storeBefore, sizeof storeBefore), 0);
    // Nothing else in the data folder: no collected file and no CSV.
    std::vector<std::string> others;
    for (const auto& e : std::filesystem::recursive_directory_iterator(store_->DataFolder))
        others.push_back(e.path().string());
    EXPECT_TRUE(others.empty()) << others.front();
}

// Every kind of save into a folder that cannot take it (a full disk), over
// files of the same name and to a new name: one file warning naming the
// file, and the folder as it was, without the waves that went in before the
// one that did not and without the old envelope pair lost.
TEST_F(WaveFilesTest, ASaveThatDoesNotFitWarnsOnceAndLeavesTheFolderAsItWas) {
    for (WaveSlotSetting& s : setting_.Slot)
        s.Shown = 1;
    WriteSetting();
    TCWave* w = Open(1);
    w->model->Buffer[0] = MakeWave(2, 1000);
    w->model->Buffer[3] = MakeWave(3, 1000, 0.7f);
    w->StringGrid->SetCol(3);
    const std::string folder = Path("Waves");
    ASSERT_TRUE(ForceDirectories(folder));
    ASSERT_TRUE(store_->SaveWave(folder + "/old.ggi", MakeWave(5, 100), 2));
    ASSERT_TRUE(store_->SaveWave(folder + "/old.ggi", MakeWave(6, 100), 2));
    WriteBytes(folder + "/old.ggs", "old single wave", 15);
    WriteBytes(folder + "/old.csv", "old;csv\r\n", 9);
    const std::int64_t oldData = FileSize(folder + "/old.ggd");
    struct Case {
        int filter; // 1 single, 2 all waves, 3 envelope, 4 CSV
        const char* name;
        std::int64_t room; // bytes a file may grow to
    };
    const Case cases[] = {
        {1, "old.ggs", 100},
        {1, "new.ggs", 100},
        {2, "old.ggi", oldData + 20000}, // the first wave fits, the second not
        {2, "new.ggi", 20000},
        {3, "old.ggi", 0},
        {3, "new.ggi", 0},
        {3, "old.ggi", 1000}, // the index fits, the data not
        {3, "new.ggi", 1000},
        {4, "old.csv", 100},
        {4, "new.csv", 100},
    };
    const auto before = ndtest::FolderState(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " " << c.name << " " << c.room);
        const std::string path = folder + "/" + c.name;
        {
            GTestSeam seam;
            seam.File(path, c.filter).Box(IDOK, "could not be read or written.\n" + path);
            const ndtest::FileSizeLimit room(static_cast<rlim_t>(c.room));
            w->BitBtn[3]->Click();
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(ndtest::FolderState(folder), before);
    }

    // With room, the envelope replaces the old pair whole.
    GTestSeam seam;
    seam.File(folder + "/old.ggi", 3);
    w->BitBtn[3]->Click();
    EXPECT_TRUE(seam.Done());
    const std::vector<WaveIndexRecord> entries = IndexEntries(folder + "/old.ggi");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Mode, 1u);
    EXPECT_EQ(FileSize(folder + "/old.ggd"), std::int64_t{entries[1].Offset} + entries[1].Length);
}

TEST_F(WaveFilesTest, SlotCsvUnderADecimalCommaLocale) {
    // A store started under a decimal-comma locale.
    SetDecimalSeparatorOverride(',');
    store_->ListSeparator = std::string(1, ListSeparator());
    TCWave* w = Open(1);
    w->model->Buffer[4] = MakeWave(5, 12);
    const std::string path = Path("slot.CSV");
    GTestSeam seam;
    seam.File(path, 4);
    w->StringGrid->SetCol(4);
    w->BitBtn[3]->Click();
    SetDecimalSeparatorOverride(0);
    EXPECT_TRUE(seam.Done());
    const std::string text = ReadAll(path);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u + 12u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(lines[0].rfind("Spindle;Program;Index;Date;P.Load;", 0), 0u) << lines[0];
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), 25);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), ";R2.Load");
    std::string result;
    store_->FormatResult(&w->model->Buffer[4].Result, result, 0x07FFFFEE, 0x80000001);
    EXPECT_EQ(lines[1], result);
    std::string exp1, exp2;
    TCWave::ExtraChannelNames(0x0102, exp1, exp2);
    EXPECT_EQ(lines[2], "Time;Load;Stroke;" + exp1 + ";" + exp2);
    // Sample 3: time 6 ms, load 1.5, stroke 0.04, Exp1 0.3, Exp2 -3, the
    // numbers written as the store's collected wave CSV writes them.
    EXPECT_EQ(lines[6], "6;1.50;0.04;0.300;-3.000");
    EXPECT_EQ(lines[14].rfind("22;", 0), 0u);
}

// The envelope's sample count as the stroke grid and the waves give it,
// worked out apart from the window: a wave has a load at a stroke only
// below its last sample's stroke.
int ExpectedEnvelopeCount(float low, float step, float strokeEnd) {
    for (int k = 0; k < 300; ++k)
        if (static_cast<float>(k) * step + low >= strokeEnd)
            return k;
    return 300;
}

TEST_F(WaveFilesTest, EnvelopeOverTenMillimetresStepsByFourHundredths) {
    TCWave* w = Open(1);
    // Two waves over 0.0 .. 10.0 mm and 0.0 .. 6.0 mm, loads 2x and 3x the stroke.
    for (int s = 0; s < 2; ++s) {
        WaveRecord wave = MakeWave(s + 1, 101);
        const float end = s == 0 ? 10.0f : 6.0f;
        for (int i = 0; i < 101; ++i) {
            wave.Channel[1][i] = end * static_cast<float>(i) / 100.0f;
            wave.Channel[0][i] = (2.0f + static_cast<float>(s)) * wave.Channel[1][i];
        }
        w->model->Buffer[s] = wave;
    }
    const std::string path = Path("env.ggi");
    WriteBytes(Path("env.ggd"), "stale", 5);
    ASSERT_TRUE(w->SaveEnvelope(path));
    const std::vector<WaveIndexRecord> entries = IndexEntries(path);
    ASSERT_EQ(entries.size(), 2u);
    WaveRecord upper{}, lower{};
    ASSERT_TRUE(store_->ReadWave(path, &upper, 0));
    ASSERT_TRUE(store_->ReadWave(path, &lower, 1));
    EXPECT_EQ(entries[0].Mode, 1u);
    float step = 0.01f;
    while (10.0f / step > 300.0f)
        step += 0.01f;
    EXPECT_NEAR(step, 0.04f, 1e-6);
    const int count = ExpectedEnvelopeCount(0.0f, step, 10.0f);
    EXPECT_EQ(upper.Count, count);
    EXPECT_EQ(lower.Count, count);
    EXPECT_EQ(upper.Result.Spindle, 0);
    EXPECT_FLOAT_EQ(upper.Channel[1][0], 0.0f);
    EXPECT_FLOAT_EQ(upper.Channel[1][100], 100 * step);
    // At 4 mm both waves pass: the upper envelope is the steeper one.
    EXPECT_NEAR(upper.Channel[0][100], 3.0f * 100 * step, 1e-3);
    EXPECT_NEAR(lower.Channel[0][100], 2.0f * 100 * step, 1e-3);
    // Beyond 6 mm only the first wave is left.
    EXPECT_NEAR(upper.Channel[0][200], 2.0f * 200 * step, 1e-3);
    // The pair is the one the store files for the two records, the stale
    // data file replaced.
    ASSERT_TRUE(store_->SaveWave(Path("same.ggi"), upper, 1));
    ASSERT_TRUE(store_->SaveWave(Path("same.ggi"), lower, 1));
    EXPECT_EQ(ReadAll(path), ReadAll(Path("same.ggi")));
    EXPECT_EQ(ReadAll(Path("env.ggd")), ReadAll(Path("same.ggd")));

    // Equal strokes write nothing.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 101; ++i)
            w->model->Buffer[s].Channel[1][i] = 1.0f;
    const std::string flat = Path("flat.ggi");
    EXPECT_FALSE(w->SaveEnvelope(flat));
    EXPECT_FALSE(FileExists(flat));
    EXPECT_FALSE(FileExists(Path("flat.ggd")));
}

TEST_F(WaveFilesTest, LoadWavesReplacesAddsOrFillsTheReferences) {
    std::vector<WaveRecord> buffer(kShownWaveSlots);
    for (int r = 0; r < 5; ++r)
        buffer[r] = MakeWave(11 + r, 10 + r);

    // Replace.
    TCWave* w = Open(1);
    for (int s = 0; s < kShownWaveSlots; ++s)
        w->model->Buffer[s] = MakeWave(1, 10);
    w->LoadWaves(buffer.data(), 0);
    EXPECT_EQ(w->model->Buffer[0].Result.Spindle, 11);
    EXPECT_EQ(w->model->Buffer[4].Result.Spindle, 15);
    EXPECT_EQ(w->model->Buffer[5].Count, 0);
    EXPECT_EQ(w->Series(0, 4)->Count(), 14);

    // Additional: slots 0, 2, 4 and 6 shown, 2 and 6 empty.
    for (WaveSlotSetting& s : w->model->WaveSetting.Slot)
        s.Shown = 0;
    for (int s : {0, 2, 4, 6})
        w->model->WaveSetting.Slot[s].Shown = 1;
    w->model->Clear();
    w->model->Buffer[0] = MakeWave(1, 10);
    w->model->Buffer[4] = MakeWave(2, 10);
    w->model->Buffer[1] = MakeWave(3, 10); // hidden: never taken
    w->LoadWaves(buffer.data(), 1);
    EXPECT_EQ(w->model->Buffer[2].Result.Spindle, 11);
    EXPECT_EQ(w->model->Buffer[6].Result.Spindle, 12);
    EXPECT_EQ(w->model->Buffer[0].Result.Spindle, 13);
    EXPECT_EQ(w->model->Buffer[4].Result.Spindle, 14);
    EXPECT_EQ(w->model->Buffer[1].Result.Spindle, 3);
    for (int s = 7; s < kShownWaveSlots; ++s)
        EXPECT_EQ(w->model->Buffer[s].Result.Spindle, 0) << s;

    // Reference with one record: "Ref1" filled and shown, "Ref2" zeroed and hidden.
    w->model->Buffer[31] = MakeWave(8, 10);
    w->model->WaveSetting.Slot[31].Shown = 1;
    std::vector<WaveRecord> one(kShownWaveSlots);
    one[0] = MakeWave(21, 33);
    w->LoadWaves(one.data(), 2);
    EXPECT_EQ(w->model->Buffer[30].Result.Spindle, 21);
    EXPECT_EQ(w->model->WaveSetting.Slot[30].Shown, 1);
    EXPECT_EQ(w->model->Buffer[31].Count, 0);
    EXPECT_EQ(w->model->WaveSetting.Slot[31].Shown, 0);
    EXPECT_EQ(w->Series(0, 30)->Count(), 33);
    EXPECT_EQ(w->Series(0, 31)->Count(), 0);
}

TEST_F(WaveFilesTest, ASingleWaveFromAResultFileNamesItsIndexAndEntry) {
    TCWave* w = Open(1);
    for (int s = 0; s < kShownWaveSlots; ++s)
        w->model->Buffer[s] = MakeWave(1, 10);
    const WaveRecord wave = MakeWave(6, 50);
    w->ShowSingleWave(&wave);
    w->SetSourceFile("/data/2013-03-24.gnd", 17);
    EXPECT_EQ(w->model->Buffer[0].Result.Spindle, 6);
    EXPECT_EQ(w->model->Buffer[1].Count, 0);
    EXPECT_EQ(w->Series(0, 0)->Count(), 50);
    EXPECT_EQ(w->OpenDialog->FileName, "/data/2013-03-24.ggi");
    EXPECT_EQ(w->fileEntry, 17);
}

} // namespace
