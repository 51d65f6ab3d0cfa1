// The store: settings with their defaults, the collection table file, the
// lists of newest results and waves, and the collected data files.
#include "core/access/WaveChannels.h"
#include "core/store/DBase.h"
#include "core/store/DBaseMaintenance.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/support/ProgramFolder.h"

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAllBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void PutU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF32(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, at, v);
}

// A decoded result record built byte by byte: spindle, program, index and the
// date 2013-01-24 at 14:07:<second>.
Bytes ResultBytes(int spindle, int program, int index, int second = 9, float pload = 1.25f) {
    Bytes b(120, 0);
    b[0] = static_cast<uint8_t>(program);
    b[1] = static_cast<uint8_t>(spindle);
    PutU16(b, 2, static_cast<uint16_t>(index));
    b[4] = 0x01;                                                   // month
    b[5] = 0x13;                                                   // year - 2000
    b[6] = 0x22;                                                   // 2 p.m.
    b[7] = 0x24;                                                   // day
    b[8] = static_cast<uint8_t>((second / 10) * 16 + second % 10); // second
    b[9] = 0x07;                                                   // minute
    PutF32(b, 12, pload);
    PutU16(b, 68, 1); // judged, judge code 0: OK
    return b;
}

ResultRecord AsResult(const Bytes& b) {
    ResultRecord r;
    std::memcpy(&r, b.data(), sizeof r);
    return r;
}

// A wave: its header bytes and N samples per channel (value = c * 1000 + i).
struct WaveFixture {
    Bytes header;
    std::vector<float> ch[4];
};

WaveFixture MakeWave(int spindle, int index, int n, int second = 9) {
    WaveFixture w;
    w.header.assign(352, 0);
    Bytes r = ResultBytes(spindle, 2, index, second);
    std::copy(r.begin(), r.end(), w.header.begin());
    PutU16(w.header, 312, 1);
    PutU16(w.header, 314, 4);
    PutU16(w.header, 316, static_cast<uint16_t>(n));
    PutU16(w.header, 318, 0x0C05); // Exp1 code 12, Exp2 code 5
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            w.ch[c].push_back(static_cast<float>(c * 1000 + i) * 0.5f);
    return w;
}

std::unique_ptr<WaveRecord> AsWave(const WaveFixture& f) {
    auto w = std::make_unique<WaveRecord>();
    std::memset(w.get(), 0, sizeof *w);
    std::memcpy(w.get(), f.header.data(), 352);
    for (int c = 0; c < 4; ++c)
        std::memcpy(w->Channel[c], f.ch[c].data(), f.ch[c].size() * 4);
    return w;
}

Bytes WaveFileBytes(const WaveFixture& f, int channels) {
    Bytes b = f.header;
    for (int c = 0; c < channels; ++c) {
        size_t at = b.size();
        b.resize(at + f.ch[c].size() * 4);
        for (size_t i = 0; i < f.ch[c].size(); ++i)
            PutF32(b, at + 4 * i, f.ch[c][i]);
    }
    return b;
}

Bytes IndexEntryBytes(const WaveFixture& f, uint32_t n, uint32_t offset, uint32_t length,
                      uint32_t mode) {
    Bytes b(f.header.begin(), f.header.begin() + 120);
    b.resize(136, 0);
    PutU32(b, 120, n);
    PutU32(b, 124, offset);
    PutU32(b, 128, length);
    PutU32(b, 132, mode);
    return b;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<ndtest::ProgramFolder>();
        dir_ = folder_->Dir();
    }
    void TearDown() override {
        db_.reset();
        folder_.reset();
    }
    TDBase& Open() {
        db_ = std::make_unique<TDBase>();
        db_->SetDateFormat("yyyy/mm/dd");
        db_->ListSeparator = ",";
        return *db_;
    }
    fs::path Data(const std::string& name) const { return dir_ / "Data" / name; }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    fs::path dir_;
    std::unique_ptr<TDBase> db_;
};

TEST_F(StoreTest, FirstStartDefaults) {
    fs::remove(dir_ / "FolderSetting.gin");
    TDBase& db = Open();
    EXPECT_EQ(db.UserLevel, 0);
    EXPECT_FALSE(db.IsUserLevel1());
    for (const std::string* f :
         {&db.SpeedFormat, &db.LoadFormat, &db.StrokeFormat, &db.TimeFormat, &db.LoadrateFormat})
        EXPECT_EQ(*f, "%1.2f");
    const int32_t expected[8] = {0, 0, 0, 0, 100, 10000, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(db.Maintenance[i], expected[i]) << i;
    EXPECT_EQ(db.DataFolder, dir_.string() + "/Data");
    for (const auto& e : db.Receive.Entry)
        EXPECT_EQ(e.NumReceive + e.NumFilter + e.WaveReceive + e.WaveFilter + e.AnyCollection, 0);
    EXPECT_EQ(db.ScaleTable[3], 1000.0f);
    db_.reset();
    // Saved at exit, except the user level.
    const std::string ini = TDBase::MainSettingsFile();
    EXPECT_EQ(GetPrivateProfileInt("Maintenance", "SpecifiedDays", -1, ini), 100);
    EXPECT_EQ(GetPrivateProfileString("Forms", "LoadFormat", "", ini), "%1.2f");
    EXPECT_EQ(GetPrivateProfileString("System", "UserLevel", "missing", ini), "missing");
    EXPECT_EQ(ReadAll(dir_ / "ReceiveSetting.gdt"), Bytes(640, 0));
}

TEST_F(StoreTest, SettingsAreReadAndBadFormatsReplaced) {
    const std::string ini = TDBase::MainSettingsFile();
    WritePrivateProfileString("System", "UserLevel", "1", ini);
    WritePrivateProfileString("Forms", "LoadFormat", "%1.3f", ini);
    WritePrivateProfileString("Forms", "StrokeFormat", "%s%s%n", ini);
    WritePrivateProfileString("Forms", "TimeFormat", "%d", ini);
    WritePrivateProfileString("CSV save", "Wave", "1", ini);
    TDBase& db = Open();
    EXPECT_TRUE(db.IsUserLevel1());
    EXPECT_EQ(db.StartLevel, 1);
    EXPECT_EQ(db.LoadFormat, "%1.3f");
    EXPECT_EQ(db.StrokeFormat, "%1.2f");
    EXPECT_EQ(db.TimeFormat, "%1.2f");
    EXPECT_EQ(db.CsvSave[1], 1);
}

TEST_F(StoreTest, ReceiveSettingFile) {
    // 639 bytes: too short, loads as all zeros.
    WriteAllBytes(dir_ / "ReceiveSetting.gdt", Bytes(639, 0x01));
    {
        TDBase& db = Open();
        EXPECT_EQ(db.Receive.Entry[0].NumReceive, 0);
        EXPECT_EQ(db.Receive.Entry[31].AnyCollection, 0);
        db_.reset();
    }
    // 640 bytes: entry s - 1 for spindle s, five little-endian int32.
    Bytes b(640, 0);
    PutU32(b, 20 * 2 + 0, 1);  // spindle 3 numerical on
    PutU32(b, 20 * 2 + 8, 2);  // four channels
    PutU32(b, 20 * 2 + 12, 1); // wave OK only
    PutU32(b, 20 * 2 + 16, 3);
    WriteAllBytes(dir_ / "ReceiveSetting.gdt", b);
    TDBase& db = Open();
    EXPECT_EQ(db.Receive.Entry[2].NumReceive, 1);
    EXPECT_EQ(db.Receive.Entry[2].WaveReceive, 2);
    EXPECT_EQ(db.Receive.Entry[2].WaveFilter, 1);
    EXPECT_EQ(db.Receive.Entry[2].AnyCollection, 3);
    db.Receive.Entry[31].NumFilter = 2;
    ASSERT_TRUE(db.LoadSaveReceiveSetting(&db.Receive, 1));
    PutU32(b, 20 * 31 + 4, 2);
    EXPECT_EQ(ReadAll(dir_ / "ReceiveSetting.gdt"), b);

    // A save that cannot be written answers false and keeps the table.
    fs::remove(dir_ / "ReceiveSetting.gdt");
    fs::create_directory(dir_ / "ReceiveSetting.gdt");
    EXPECT_FALSE(db.LoadSaveReceiveSetting(&db.Receive, 1));
    EXPECT_TRUE(db.ReceiveSaveFailed);
    EXPECT_EQ(db.Receive.Entry[31].NumFilter, 2);
    fs::remove(dir_ / "ReceiveSetting.gdt");
}

TEST_F(StoreTest, ResultListKeepsTheNewestHundred) {
    TDBase& db = Open();
    for (int i = 1; i <= 101; ++i)
        db.AddResult(AsResult(ResultBytes(1, 1, i)));
    EXPECT_EQ(db.Results[0].Index, 101);
    EXPECT_EQ(db.Results[99].Index, 2);
}

TEST_F(StoreTest, WaveStoreIgnoresSpindlesOutOfRange) {
    TDBase& db = Open();
    for (int spindle : {0, 33}) {
        auto w = AsWave(MakeWave(spindle, 5, 10));
        db.SaveWave("", *w, 1);
    }
    for (const auto& row : db.Waves)
        EXPECT_EQ(row[0].Result.Spindle, 0);
    auto w = AsWave(MakeWave(7, 5, 10));
    for (int i = 0; i < 31; ++i) {
        w->Result.Index = static_cast<uint16_t>(i);
        ASSERT_TRUE(db.SaveWave("", *w, 1));
    }
    EXPECT_EQ(db.Waves[6][0].Result.Index, 30);
    EXPECT_EQ(db.Waves[6][29].Result.Index, 1);
}

TEST_F(StoreTest, DayResultFileGrowsByRecords) {
    TDBase& db = Open();
    Bytes a = ResultBytes(3, 1, 41);
    Bytes b = ResultBytes(3, 1, 42, 10, -2.5f);
    ASSERT_TRUE(db.AddResult(AsResult(a)));
    EXPECT_EQ(ReadAll(Data("2013-01-24.gnd")), a);
    ASSERT_TRUE(db.AddResult(AsResult(b)));
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(ReadAll(Data("2013-01-24.gnd")), both);
    EXPECT_FALSE(fs::exists(Data("NUM_2013-01-24.csv")));
}

TEST_F(StoreTest, NumericalCsvFile) {
    TDBase& db = Open();
    db.CsvSave[0] = 1;
    ASSERT_TRUE(db.AddResult(AsResult(ResultBytes(3, 1, 41))));
    ASSERT_TRUE(db.AddResult(AsResult(ResultBytes(3, 1, 42, 10))));
    const std::string header =
        "Spindle,Program,Index,Date,P.Load,P.Stroke,P.Loadrate,F.Load,F.Stroke,F.Loadrate,"
        "B.Load,Cycle_time,Judge,JudgeCode,R1.Speed,R1.Stroke,R1.Load,R1.Loadrate,R1.PIO,"
        "LastStep,UserHome,SysHome,Z.NGLoad,Z.NGStroke,R2.Stroke,R2.Load,R1.Timer,WorkPos,"
        "ZeroValue\r\n";
    auto line = [](int index) {
        return "03,01," + std::to_string(index) +
               ",\"2013/01/24 14:07\",1.25,0.00,0.00,0.00,0.00,0.00,0.00,0.00,OK,000/000,"
               "0.00,0.00,0.00,0.00,00000000,0,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0,0.00\r\n";
    };
    std::string expected = header + line(41) + line(42);
    Bytes got = ReadAll(Data("NUM_2013-01-24.csv"));
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);
}

TEST_F(StoreTest, WaveFilesOffsetsAndLengths) {
    TDBase& db = Open();
    WaveFixture four = MakeWave(3, 42, 1000);
    WaveFixture two = MakeWave(3, 43, 500, 11);
    ASSERT_TRUE(db.SaveWave("", *AsWave(four), 2));
    ASSERT_TRUE(db.SaveWave("", *AsWave(two), 1));

    Bytes data = WaveFileBytes(four, 4);
    Bytes second = WaveFileBytes(two, 2);
    data.insert(data.end(), second.begin(), second.end());
    EXPECT_EQ(ReadAll(Data("2013-01-24.ggd")), data);

    Bytes index = IndexEntryBytes(four, 1000, 0, 16352, 2);
    Bytes e2 = IndexEntryBytes(two, 500, 16352, 4352, 1);
    index.insert(index.end(), e2.begin(), e2.end());
    EXPECT_EQ(ReadAll(Data("2013-01-24.ggi")), index);
    EXPECT_EQ(GetPrivateProfileString("UpdatingFile", "Name", "", TDBase::MainSettingsFile()),
              "2013-01-24");

    // Read back: the two-channel wave has zero channels 3 and 4.
    auto out = std::make_unique<WaveRecord>();
    ASSERT_TRUE(db.ReadWave(Data("2013-01-24.ggi").string(), out.get(), 1));
    EXPECT_EQ(out->Result.Index, 43);
    EXPECT_EQ(out->Count, 500);
    EXPECT_EQ(out->Channel[1][499], two.ch[1][499]);
    EXPECT_EQ(out->Channel[2][0], 0.0f);
    EXPECT_EQ(out->Channel[3][499], 0.0f);
    ASSERT_TRUE(db.ReadWave(Data("2013-01-24.any").string(), out.get(), 0));
    EXPECT_EQ(out->Channel[3][999], four.ch[3][999]);
    EXPECT_FALSE(db.ReadWave(Data("2013-01-24.ggd").string(), out.get(), 2));
}

TEST_F(StoreTest, UserNamedWaveSaveLeavesCollectionAlone) {
    TDBase& db = Open();
    db.CsvSave[1] = 1;
    WaveFixture w = MakeWave(4, 7, 20);
    const std::string name = (dir_ / "mine.ggd").string();
    ASSERT_TRUE(db.SaveWave(name, *AsWave(w), 7)); // not 1: four channels, mode 2
    EXPECT_EQ(ReadAll(dir_ / "mine.ggd"), WaveFileBytes(w, 4));
    EXPECT_EQ(ReadAll(dir_ / "mine.ggi"), IndexEntryBytes(w, 20, 0, 352 + 320, 2));
    EXPECT_EQ(GetPrivateProfileString("UpdatingFile", "Name", "none", TDBase::MainSettingsFile()),
              "none");
    EXPECT_EQ(db.Waves[3][0].Result.Spindle, 0);
    EXPECT_FALSE(fs::exists(Data("2013-01-24")));
}

TEST_F(StoreTest, FailedWaveWriteAppendsNoIndexEntry) {
    TDBase& db = Open();
    // The data file cannot be opened for writing: a folder of that name.
    fs::create_directory(Data("2013-01-24.ggd"));
    EXPECT_FALSE(db.SaveWave("", *AsWave(MakeWave(1, 1, 10)), 1));
    EXPECT_FALSE(fs::exists(Data("2013-01-24.ggi")));
    // A count above 1000 is refused before anything is written.
    auto w = AsWave(MakeWave(1, 1, 10));
    w->Count = 1001;
    EXPECT_FALSE(db.SaveWave((dir_ / "x.ggd").string(), *w, 2));
    EXPECT_FALSE(fs::exists(dir_ / "x.ggd"));
    EXPECT_FALSE(fs::exists(dir_ / "x.ggi"));
}

TEST_F(StoreTest, ReaderRefusesBadIndexEntries) {
    TDBase& db = Open();
    WaveFixture w = MakeWave(2, 1, 10);
    WriteAllBytes(dir_ / "bad.ggd", WaveFileBytes(w, 2));
    Bytes entries = IndexEntryBytes(w, 1001, 0, 352 + 8008, 1); // N above 1000
    Bytes beyond = IndexEntryBytes(w, 10, 40, 352 + 80, 1);     // past the end
    Bytes good = IndexEntryBytes(w, 10, 0, 352 + 80, 1);
    entries.insert(entries.end(), beyond.begin(), beyond.end());
    entries.insert(entries.end(), good.begin(), good.end());
    WriteAllBytes(dir_ / "bad.ggi", entries);
    auto out = std::make_unique<WaveRecord>();
    EXPECT_FALSE(db.ReadWave((dir_ / "bad.ggi").string(), out.get(), 0));
    EXPECT_FALSE(db.ReadWave((dir_ / "bad.ggi").string(), out.get(), 1));
    EXPECT_TRUE(db.ReadWave((dir_ / "bad.ggi").string(), out.get(), 2));
    EXPECT_EQ(out->Channel[0][9], w.ch[0][9]);
}

TEST_F(StoreTest, FindWaveForResultMatchesTheWholeKey) {
    TDBase& db = Open();
    WaveFixture a = MakeWave(5, 100, 10, 20);
    WaveFixture b = MakeWave(5, 101, 12, 21);
    const std::string name = (dir_ / "find.ggd").string();
    ASSERT_TRUE(db.SaveWave(name, *AsWave(a), 1));
    ASSERT_TRUE(db.SaveWave(name, *AsWave(b), 1));
    auto out = std::make_unique<WaveRecord>();
    Bytes key(b.header.begin(), b.header.begin() + 10);
    ASSERT_TRUE(db.FindWaveForResult(name, out.get(), key.data()));
    EXPECT_EQ(out->Result.Index, 101);
    EXPECT_EQ(out->Count, 12);
    key[8] = 0x22; // other second
    EXPECT_FALSE(db.FindWaveForResult(name, out.get(), key.data()));
    EXPECT_EQ(db.ReaderHandle, -1);
}

TEST_F(StoreTest, SequentialReader) {
    TDBase& db = Open();
    const std::string path = Data("seq.gnd").string();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db.WriteDataBlock(path, ResultBytes(1, 1, i).data(), 120, TDBase::kAppend));
    auto idx = [](void* p) { return p ? static_cast<ResultRecord*>(p)->Index : -1; };
    EXPECT_EQ(db.ReadRecord(path, 4, 0), nullptr); // closed: nothing to read
    db.ReadRecord(path, 0, 120);
    EXPECT_EQ(idx(db.ReadRecord({}, 5, 0)), 2); // previous-or-last, first call: last
    EXPECT_EQ(idx(db.ReadRecord({}, 5, 0)), 1);
    EXPECT_EQ(idx(db.ReadRecord({}, 3, 0)), 0);
    EXPECT_EQ(db.ReadRecord({}, 3, 0), nullptr); // before the start
    EXPECT_EQ(idx(db.ReadRecord({}, 1, 0)), 0);
    EXPECT_EQ(idx(db.ReadRecord({}, 4, 0)), 1);
    EXPECT_EQ(idx(db.ReadRecord({}, 6, 2)), 2);
    EXPECT_EQ(db.ReadRecord({}, 4, 0), nullptr); // end of file
    EXPECT_EQ(idx(db.ReadRecord({}, 2, 0)), 2);
    db.ReadRecord({}, 7, 0);
    EXPECT_EQ(db.ReaderHandle, -1);
    EXPECT_EQ(db.ReadRecord({}, 1, 0), nullptr);
}

TEST_F(StoreTest, BlocksAtIndexAndAppendOfFiles) {
    TDBase& db = Open();
    const std::string dst = Data("dst.gnd").string();
    const std::string src = Data("src.gnd").string();
    Bytes r0 = ResultBytes(1, 1, 0), r1 = ResultBytes(1, 1, 1), r2 = ResultBytes(1, 1, 2);
    ASSERT_TRUE(db.WriteDataBlock(dst, r0.data(), 120, TDBase::kAppend));
    ASSERT_TRUE(db.AppendRecordsOfFile(dst, Data("missing.gnd").string(), 120));
    EXPECT_EQ(ReadAll(dst), r0);
    ASSERT_TRUE(db.WriteDataBlock(src, r1.data(), 120, TDBase::kAppend));
    ASSERT_TRUE(db.WriteDataBlock(src, r2.data(), 120, TDBase::kAppend));
    ASSERT_TRUE(db.AppendRecordsOfFile(dst, src, 120));
    Bytes all = r0;
    all.insert(all.end(), r1.begin(), r1.end());
    all.insert(all.end(), r2.begin(), r2.end());
    EXPECT_EQ(ReadAll(dst), all);
    EXPECT_EQ(db.DataFileSize(dst), 360u);
    EXPECT_EQ(db.DataFileSize(Data("none.gnd").string()), 0u);
    // Overwrite record 1 in place, read it back.
    ASSERT_TRUE(db.WriteDataBlock(dst, r2.data(), 120, 1));
    Bytes back(120);
    ASSERT_TRUE(db.ReadRecordAt(dst, back.data(), 120, 1));
    EXPECT_EQ(back, r2);
    EXPECT_FALSE(db.ReadRecordAt(dst, back.data(), 120, 3));
}

TEST_F(StoreTest, WaveCsvFile) {
    WaveChannelList channels;
    channels.AddLine("00,12,2,Torque");
    ActiveWaveChannels = &channels;
    TDBase& db = Open();
    db.CsvSave[1] = 1;
    WaveFixture w = MakeWave(3, 42, 2);
    ASSERT_TRUE(db.SaveWave("", *AsWave(w), 1));
    ActiveWaveChannels = nullptr;
    fs::path csv = Data("2013-01-24") / "WAV_2013-01-24_03_00042.csv";
    ASSERT_TRUE(fs::exists(csv));
    Bytes got = ReadAll(csv);
    std::string text(got.begin(), got.end());
    const std::string expectedTail = "Time,Load,Stroke,Torque,\r\n"
                                     "0,0.00,500.00,1000.000,1500.000\r\n"
                                     "4,0.50,500.50,1000.500,1500.500\r\n";
    ASSERT_GE(text.size(), expectedTail.size());
    EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail);
    EXPECT_EQ(text.rfind("Spindle,Program,Index,Date,", 0), 0u);
    EXPECT_NE(text.find("\r\n03,02,42,\"2013/01/24 14:07\","), std::string::npos);
}

TEST_F(StoreTest, AppendsStopAtFourGigabytes) {
    TDBase& db = Open();
    // A sparse day file of whole records just short of the 32-bit positions.
    const uint64_t last = 0xFFFFFFFFull / 120 * 120; // the last whole-record size
    const fs::path day = Data("2013-01-24.gnd");
    { std::ofstream(day, std::ios::binary); }
    fs::resize_file(day, last);
    EXPECT_FALSE(db.AddResult(AsResult(ResultBytes(1, 1, 1))));
    EXPECT_EQ(fs::file_size(day), last);
    fs::resize_file(day, last - 120);
    EXPECT_TRUE(db.AddResult(AsResult(ResultBytes(1, 1, 2))));
    EXPECT_EQ(fs::file_size(day), last);
    fs::remove(day);
    // The same for the wave data file: no data and no index entry.
    const fs::path data = dir_ / "big.ggd";
    { std::ofstream(data, std::ios::binary); }
    fs::resize_file(data, 0xFFFFFFFFull - 1000);
    EXPECT_FALSE(db.SaveWave(data.string(), *AsWave(MakeWave(1, 1, 1000)), 2));
    EXPECT_EQ(fs::file_size(data), 0xFFFFFFFFull - 1000);
    EXPECT_FALSE(fs::exists(dir_ / "big.ggi"));
    fs::remove(data);
}

TEST_F(StoreTest, RecordWithoutAValidDateIsFiledUnderThePcDate) {
    TDBase& db = Open();
    db.CsvSave[0] = 1;
    Bytes b = ResultBytes(2, 1, 5);
    b[4] = 0x13; // month 13: a controller whose clock was never set
    const std::string today = FormatDateTime("yyyy-mm-dd", Now());
    EXPECT_TRUE(db.AddResult(AsResult(b)));
    EXPECT_TRUE(db.FiledUnderPcDate);
    EXPECT_EQ(db.Results[0].Index, 5);
    EXPECT_EQ(ReadAll(Data(today + ".gnd")), b);
    EXPECT_TRUE(fs::exists(Data("NUM_" + today + ".csv")));
    EXPECT_TRUE(db.AddResult(AsResult(ResultBytes(2, 1, 6))));
    EXPECT_FALSE(db.FiledUnderPcDate);
}

// A day file that ends in part of a record (a crash, a full disk) has that
// part moved to "<name>.partial" before the next append; the records before
// stay as they are and one file-error warning says so.
TEST_F(StoreTest, PartialTailsAreMovedAsideBeforeAnAppend) {
    TDBase& db = Open();
    using Warnings = std::vector<TDBase::FileWarning>;
    Warnings warnings;
    db.ShowWarning = [&](int m, const std::string& file) { warnings.push_back({m, file}); };
    const Warnings gnd{{9, Data("2013-01-24.gnd").string()}};
    Bytes filed = ResultBytes(1, 1, 1);
    const Bytes second = ResultBytes(1, 1, 2);
    filed.insert(filed.end(), second.begin(), second.end());
    Bytes damaged = filed;
    damaged.insert(damaged.end(), 50, 0xEE);
    WriteAllBytes(Data("2013-01-24.gnd"), damaged);
    const Bytes third = ResultBytes(1, 1, 3);
    ASSERT_TRUE(db.AddResult(AsResult(third)));
    Bytes expected = filed;
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(ReadAll(Data("2013-01-24.gnd")), expected);
    EXPECT_EQ(ReadAll(Data("2013-01-24.gnd.partial")), Bytes(50, 0xEE));
    EXPECT_EQ(warnings, gnd);
    ASSERT_TRUE(db.AddResult(AsResult(ResultBytes(1, 1, 4))));
    EXPECT_EQ(warnings, gnd); // whole records: nothing to say

    // Wave files: the index cut mid-entry, the data beyond its last entry.
    const fs::path name = dir_ / "w.ggd";
    const WaveFixture one = MakeWave(3, 1, 100);
    ASSERT_TRUE(db.SaveWave(name.string(), *AsWave(one), 1));
    const Bytes data = ReadAll(dir_ / "w.ggd");
    const Bytes index = ReadAll(dir_ / "w.ggi");
    Bytes badData = data;
    badData.insert(badData.end(), 70, 0xAB);
    Bytes badIndex = index;
    badIndex.insert(badIndex.end(), 20, 0xCD);
    WriteAllBytes(dir_ / "w.ggd", badData);
    WriteAllBytes(dir_ / "w.ggi", badIndex);
    const WaveFixture two = MakeWave(3, 2, 50);
    ASSERT_TRUE(db.SaveWave(name.string(), *AsWave(two), 1));
    // One warning naming both files.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1].message, 9);
    EXPECT_EQ(warnings[1].file, (dir_ / "w.ggi").string() + "\n" + (dir_ / "w.ggd").string());
    EXPECT_EQ(ReadAll(dir_ / "w.ggd.partial"), Bytes(70, 0xAB));
    EXPECT_EQ(ReadAll(dir_ / "w.ggi.partial"), Bytes(20, 0xCD));
    Bytes expectData = data;
    const Bytes twoBytes = WaveFileBytes(two, 2);
    expectData.insert(expectData.end(), twoBytes.begin(), twoBytes.end());
    EXPECT_EQ(ReadAll(dir_ / "w.ggd"), expectData);
    EXPECT_EQ(fs::file_size(dir_ / "w.ggi"), 2 * 136u);
    auto back = std::make_unique<WaveRecord>();
    ASSERT_TRUE(db.ReadWave(name.string(), back.get(), 1));
    EXPECT_EQ(back->Result.Index, 2);
}

// An append that the file system cuts short (here a file-size limit) is taken
// back off and reported, so the next record starts on its boundary.
TEST_F(StoreTest, ShortAppendIsCutBackOff) {
    TDBase& db = Open();
    const Bytes first = ResultBytes(1, 1, 1);
    ASSERT_TRUE(db.AddResult(AsResult(first)));
    bool appended = true;
    {
        const ndtest::FileSizeLimit full(120 + 50); // room for 50 bytes of the next record
        appended = db.AddResult(AsResult(ResultBytes(1, 1, 2)));
    }
    EXPECT_FALSE(appended);
    EXPECT_EQ(ReadAll(Data("2013-01-24.gnd")), first);
    const Bytes third = ResultBytes(1, 1, 3);
    ASSERT_TRUE(db.AddResult(AsResult(third)));
    EXPECT_EQ(fs::file_size(Data("2013-01-24.gnd")), 240u);
    EXPECT_FALSE(fs::exists(Data("2013-01-24.gnd.partial")));
}

// A record that could not be filed is offered again later: until it is in
// its day file it goes neither into the store's list nor into a CSV copy, and
// a wave whose index entry failed is taken back off the data file, so the
// second offer files everything exactly once.
TEST_F(StoreTest, ARecordThatCouldNotBeFiledLeavesNothingBehind) {
    TDBase& db = Open();
    db.CsvSave[0] = db.CsvSave[1] = 1;
    const Bytes result = ResultBytes(3, 1, 41);
    fs::create_directory(Data("2013-01-24.gnd")); // the day file cannot be opened
    EXPECT_FALSE(db.AddResult(AsResult(result)));
    EXPECT_EQ(db.Results[0].Spindle, 0);
    EXPECT_FALSE(fs::exists(Data("NUM_2013-01-24.csv")));
    fs::remove(Data("2013-01-24.gnd"));
    ASSERT_TRUE(db.AddResult(AsResult(result)));
    EXPECT_EQ(ReadAll(Data("2013-01-24.gnd")), result);
    EXPECT_EQ(db.Results[0].Index, 41);
    EXPECT_EQ(db.Results[1].Spindle, 0);
    const Bytes csv = ReadAll(Data("NUM_2013-01-24.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2); // the header and one line

    const WaveFixture wave = MakeWave(3, 41, 200);
    const WaveFixture first = MakeWave(3, 40, 100, 8);
    ASSERT_TRUE(db.SaveWave("", *AsWave(first), 2));
    const Bytes data = ReadAll(Data("2013-01-24.ggd"));
    // The index made longer than the data file (its entry repeated), so that
    // a file-size limit lets the wave's data through and stops its entry.
    const Bytes entry = ReadAll(Data("2013-01-24.ggi"));
    Bytes index;
    for (int i = 0; i < 100; ++i)
        index.insert(index.end(), entry.begin(), entry.end());
    WriteAllBytes(Data("2013-01-24.ggi"), index);
    {
        const ndtest::FileSizeLimit full(data.size() + WaveFileBytes(wave, 4).size());
        EXPECT_FALSE(db.SaveWave("", *AsWave(wave), 2));
    }
    EXPECT_EQ(ReadAll(Data("2013-01-24.ggd")), data);
    EXPECT_EQ(ReadAll(Data("2013-01-24.ggi")), index);
    EXPECT_EQ(db.Waves[2][0].Result.Index, 40);
    EXPECT_FALSE(fs::exists(Data("2013-01-24/WAV_2013-01-24_03_00041.csv")));
    ASSERT_TRUE(db.SaveWave("", *AsWave(wave), 2));
    Bytes both = data;
    const Bytes second = WaveFileBytes(wave, 4);
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(ReadAll(Data("2013-01-24.ggd")), both);
    EXPECT_EQ(fs::file_size(Data("2013-01-24.ggi")), 101 * 136u);
    EXPECT_EQ(db.Waves[2][0].Result.Index, 41);
    EXPECT_EQ(db.Waves[2][1].Result.Index, 40);
    EXPECT_TRUE(fs::exists(Data("2013-01-24/WAV_2013-01-24_03_00041.csv")));
    EXPECT_FALSE(fs::exists(Data("2013-01-24.ggd.partial")));
}

// A record the link could not confirm as the program ended is kept apart,
// whole, in a file of its kind in the data folder: neither a day's file, nor
// the store's lists, nor a CSV copy takes it, and no file kind (the file
// manager's lists, the viewers' masks, the maintenance) finds the files. An
// append the disk cuts short leaves nothing of it, and a tail an interrupted
// append left is moved aside before the next.
TEST_F(StoreTest, AnUnconfirmedRecordIsKeptWholeApartFromTheDaysRecords) {
    TDBase& db = Open();
    db.CsvSave[0] = db.CsvSave[1] = 1;
    std::vector<TDBase::FileWarning> warnings;
    db.ShowWarning = [&](int m, const std::string& file) { warnings.push_back({m, file}); };
    const fs::path results = Data(TDBase::kUnconfirmedResults);
    const fs::path waves = Data(TDBase::kUnconfirmedWaves);
    const Bytes first = ResultBytes(3, 1, 41);
    const Bytes second = ResultBytes(4, 2, 42);
    ASSERT_TRUE(db.KeepUnconfirmed(AsResult(first)));
    ASSERT_TRUE(db.KeepUnconfirmed(AsResult(second)));
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(ReadAll(results), both);
    const auto wave = AsWave(MakeWave(3, 41, 300));
    ASSERT_TRUE(db.KeepUnconfirmed(*wave));
    const Bytes image(reinterpret_cast<const uint8_t*>(wave.get()),
                      reinterpret_cast<const uint8_t*>(wave.get()) + sizeof *wave);
    EXPECT_EQ(ReadAll(waves), image);

    // Nothing else holds them.
    EXPECT_EQ(ndtest::FolderState((dir_ / "Data").string()),
              (std::map<std::string, std::string>{
                  {TDBase::kUnconfirmedResults, std::string(both.begin(), both.end())},
                  {TDBase::kUnconfirmedWaves, std::string(image.begin(), image.end())}}));
    EXPECT_EQ(db.Results[0].Spindle, 0);
    EXPECT_EQ(db.Waves[2][0].Result.Spindle, 0);
    EXPECT_EQ(GetPrivateProfileString("UpdatingFile", "Name", "", TDBase::MainSettingsFile()), "");
    for (unsigned kind = 1; kind < (1u << kFileKindCount); kind <<= 1) {
        std::string mask;
        db.GetFileKindText(3, kind, mask);
        EXPECT_TRUE(FindFiles(fs::path(mask).parent_path().string(), ExtractFileName(mask)).empty())
            << mask;
    }
    for (const char* mask : {"*.gnd", "*.ggi", "*.ggd", "*.ggs", "*.csv", "*_"})
        EXPECT_TRUE(FindFiles((dir_ / "Data").string(), mask).empty()) << mask;

    // A full disk: the record is refused, and nothing of it is left.
    {
        const ndtest::FileSizeLimit full(both.size() + 50);
        EXPECT_FALSE(db.KeepUnconfirmed(AsResult(ResultBytes(5, 1, 43))));
    }
    EXPECT_EQ(ReadAll(results), both);
    {
        const ndtest::FileSizeLimit full(image.size() + 1000);
        EXPECT_FALSE(db.KeepUnconfirmed(*wave));
    }
    EXPECT_EQ(ReadAll(waves), image);
    // A folder that cannot take it at all.
    fs::remove(results);
    fs::create_directory(results);
    EXPECT_FALSE(db.KeepUnconfirmed(AsResult(first)));
    fs::remove(results);

    // The tail of an append that was cut off goes aside.
    Bytes damaged = first;
    damaged.insert(damaged.end(), 30, 0xEE);
    WriteAllBytes(results, damaged);
    ASSERT_TRUE(db.KeepUnconfirmed(AsResult(second)));
    EXPECT_EQ(ReadAll(results), both);
    EXPECT_EQ(ReadAll(Data(std::string(TDBase::kUnconfirmedResults) + ".partial")),
              Bytes(30, 0xEE));
    EXPECT_EQ(warnings, (std::vector<TDBase::FileWarning>{{9, results.string()}}));
}

// A collected record's CSV copy that the disk cannot take whole is not left
// in part: no new file with a header and no samples, no old file with a
// result line added. The record itself is filed.
TEST_F(StoreTest, ACsvCopyTheDiskCannotTakeWholeLeavesNothingBehind) {
    TDBase& db = Open();
    db.CsvSave[0] = db.CsvSave[1] = 1;
    const std::string old = "old\r\n";
    fs::create_directories(Data("2013-01-24"));
    WriteAllBytes(Data("2013-01-24/WAV_2013-01-24_03_00041.csv"), Bytes(old.begin(), old.end()));
    const auto before = ndtest::FolderState(Data("").string());

    // The day file takes the record; its copy's header and line do not fit.
    {
        const ndtest::FileSizeLimit room(200);
        EXPECT_TRUE(db.AddResult(AsResult(ResultBytes(3, 1, 40))));
        EXPECT_TRUE(db.CsvCopyFailed);
    }
    EXPECT_FALSE(fs::exists(Data("NUM_2013-01-24.csv")));
    // The data and index files take the wave; its copy's result line fits,
    // its samples do not: over an existing copy and to a new name.
    std::uint64_t end = 0;
    for (int index : {41, 42}) {
        SCOPED_TRACE(index);
        const WaveFixture wave = MakeWave(3, index, 200);
        end += WaveFileBytes(wave, 4).size();
        const ndtest::FileSizeLimit room(end);
        EXPECT_TRUE(db.SaveWave("", *AsWave(wave), 2));
        EXPECT_TRUE(db.CsvCopyFailed);
    }
    // The first wave of a new day: the day folder made for its copy goes
    // again.
    WaveFixture nextDay = MakeWave(3, 43, 200);
    nextDay.header[7] = 0x25;
    {
        const ndtest::FileSizeLimit room(WaveFileBytes(nextDay, 4).size());
        EXPECT_TRUE(db.SaveWave("", *AsWave(nextDay), 2));
        EXPECT_TRUE(db.CsvCopyFailed);
    }
    EXPECT_FALSE(fs::exists(Data("2013-01-25")));
    auto after = ndtest::FolderState(Data("").string());
    for (const char* filed :
         {"2013-01-24.gnd", "2013-01-24.ggd", "2013-01-24.ggi", "2013-01-25.ggd", "2013-01-25.ggi"})
        EXPECT_EQ(after.erase(filed), 1u) << filed;
    EXPECT_EQ(after, before);

    // With room, the copies are written whole.
    EXPECT_TRUE(db.SaveWave("", *AsWave(MakeWave(3, 42, 200)), 2));
    EXPECT_FALSE(db.CsvCopyFailed);
    EXPECT_TRUE(db.AddResult(AsResult(ResultBytes(3, 1, 44))));
    EXPECT_FALSE(db.CsvCopyFailed);
    const Bytes copy = ReadAll(Data("2013-01-24/WAV_2013-01-24_03_00042.csv"));
    const std::string text(copy.begin(), copy.end());
    EXPECT_EQ(text.rfind("Spindle,Program,Index,Date,", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 200);
}

// A "ReceiveSetting.gdt" of the wrong size, or with values outside their
// ranges: a file-error warning, nothing collected from the bad values, and
// the file left as the user has it unless the table is saved.
TEST_F(StoreTest, BadCollectionTableIsWarnedAndLeftUntouched) {
    const std::vector<TDBase::FileWarning> tableWarning{{9, TDBase::ReceiveSettingFile()}};
    WriteAllBytes(dir_ / "ReceiveSetting.gdt", Bytes(639, 0x01));
    {
        TDBase& db = Open();
        EXPECT_EQ(db.PendingWarnings, tableWarning);
        EXPECT_EQ(db.Receive.Entry[0].NumReceive, 0);
        db_.reset();
    }
    EXPECT_EQ(ReadAll(dir_ / "ReceiveSetting.gdt"), Bytes(639, 0x01));

    Bytes b(640, 0);
    PutU32(b, 20 * 1 + 0, 1); // spindle 2 numerical on
    PutU32(b, 20 * 1 + 4, 7); // judge filter 7: outside 0..2
    PutU32(b, 20 * 1 + 16, 1);
    WriteAllBytes(dir_ / "ReceiveSetting.gdt", b);
    {
        TDBase& db = Open();
        EXPECT_EQ(db.PendingWarnings, tableWarning);
        EXPECT_EQ(db.Receive.Entry[1].NumReceive, 1);
        EXPECT_EQ(db.Receive.Entry[1].NumFilter, 0);
        db_.reset();
    }
    EXPECT_EQ(ReadAll(dir_ / "ReceiveSetting.gdt"), b);
    {
        // Saved on purpose: the table in memory is written, then and at exit.
        TDBase& db = Open();
        ASSERT_TRUE(db.LoadSaveReceiveSetting(&db.Receive, 1));
        db.Receive.Entry[5].WaveReceive = 2;
        db_.reset();
    }
    const Bytes saved = ReadAll(dir_ / "ReceiveSetting.gdt");
    ASSERT_EQ(saved.size(), 640u);
    EXPECT_EQ(saved[20 * 1 + 4], 0);
    EXPECT_EQ(saved[20 * 5 + 8], 2);
}

TEST_F(StoreTest, BadSettingTextsGiveTheDefaultsAndStayInTheFile) {
    const std::string ini = TDBase::MainSettingsFile();
    WritePrivateProfileString("Maintenance", "SpecifiedDays", "12abc", ini);
    WritePrivateProfileString("Maintenance", "TotalFileSize", "$10", ini);
    WritePrivateProfileString("Forms", "LoadFormat", "%.99999999f", ini);
    WritePrivateProfileString("Forms", "SpeedFormat", "%123.1f", ini);
    WritePrivateProfileString("Forms", "StrokeFormat", "%8.3f", ini);
    {
        TDBase& db = Open();
        EXPECT_EQ(db.Maintenance[4], 100);
        EXPECT_EQ(db.Maintenance[5], 16);
        EXPECT_EQ(db.LoadFormat, "%1.2f");
        EXPECT_EQ(db.SpeedFormat, "%1.2f");
        EXPECT_EQ(db.StrokeFormat, "%8.3f");
        db.SpeedFormat = "%1.1f"; // changed since: the new one is written
        db_.reset();
    }
    EXPECT_EQ(GetPrivateProfileString("Forms", "LoadFormat", "", ini), "%.99999999f");
    EXPECT_EQ(GetPrivateProfileString("Forms", "SpeedFormat", "", ini), "%1.1f");
    EXPECT_EQ(GetPrivateProfileString("Forms", "StrokeFormat", "", ini), "%8.3f");
}

} // namespace
