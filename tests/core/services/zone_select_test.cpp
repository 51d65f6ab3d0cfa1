// The zone editor's data select dialog against wave files the store writes:
// filters, the selection of at most ten, the reference wave set it writes
// on OK and reads back, and files and sets that cannot be trusted.
#include "core/model/ReferenceWaveSet.h"
#include "core/services/Language.h"
#include "core/services/ZTQMasterCZoneF.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Status bytes by judgement: OK, NG, Alarm, STOP, ERROR.
constexpr uint8_t kOk = 0x04, kNg = 0x08, kAlarm = 0x01, kStop = 0x02, kError = 0x10;

// Each field is derived from the arguments so that tests can rebuild the expected wave: index 12
// gives PLoad 18, channel 0 samples 1200 to 1219 and channel 1 samples 0.0 to 1.9; the judgement
// byte goes into Word50 and Count is always 20.
WaveRecord MakeWave(int spindle, int program, int index, uint8_t status) {
    WaveRecord w{};
    w.Result.Spindle = static_cast<uint8_t>(spindle);
    w.Result.Program = static_cast<uint8_t>(program);
    w.Result.Index = static_cast<uint16_t>(index);
    w.Result.DateTime = {0x01, 0x13, 0x03, 0x24, 0x05, 0x04};
    w.Result.PLoad = 1.5f * index;
    w.Result.Word50 = status;
    w.Count = 20;
    for (int i = 0; i < 20; ++i) {
        w.Channel[0][i] = static_cast<float>(index * 100 + i);
        w.Channel[1][i] = static_cast<float>(i) / 10;
    }
    return w;
}

// Compares byte by byte and stops at the first non-zero byte; a length of 0 yields true.
bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// Fixture that runs the zone dialog in a temporary folder set as the executable's folder, with the
// global Msge and DBase pointing at objects it owns and an empty reference set.
class ZoneSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files that the dialog keeps beside the executable, such as Forms.gin, land in the
        // temporary folder.
        SetExeDirOverride(tmp_.Dir());
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / "Message.gls", tmp_.Path("Message.gls"));
        fs::create_directories(tmp_.Path("Data"));
        msge_ = std::make_unique<TMsge>(tmp_ / "Message.gls");
        Msge = msge_.get();
        store_ = std::make_unique<TDBase>();
        store_->DataFolder = tmp_ / "Data/";
        DBase = store_.get();
        set_ = std::make_unique<ReferenceWaveSet>();
        // Count 0 and every slot zeroed: the dialog starts with no selection.
        std::memset(set_.get(), 0, sizeof *set_);
    }
    void TearDown() override {
        // Pending messages run while Msge and DBase still point at live objects; only then are the
        // globals cleared and their owners released.
        Application->ProcessMessages();
        DBase = nullptr;
        store_.reset();
        Msge = nullptr;
        msge_.reset();
        SetExeDirOverride("");
    }

    // Seven waves of spindles 1..7, judged OK, NG, Alarm, STOP, ERROR, OK, OK.
    std::string WriteWaves(const std::string& name = "Data/day.ggi") {
        // Record i has spindle i+1, program 1 or 2 in turn and index 10+i, so records 0..6 have
        // programs 1,2,1,2,1,2,1.
        const uint8_t status[7] = {kOk, kNg, kAlarm, kStop, kError, kOk, kOk};
        const std::string path = tmp_ / name;
        for (int i = 0; i < 7; ++i)
            EXPECT_TRUE(store_->SaveWave(path, MakeWave(i + 1, 1 + i % 2, 10 + i, status[i]), 2));
        return path;
    }

    // FormShow is called directly instead of a modal loop, so the selection list is filled from
    // set_; the caller must Free the dialog.
    TCZoneF* Dialog() {
        TCZoneF* f = TCZoneF::CreateForZone(&spindle_, set_.get(), nullptr);
        f->FormShow(f);
        return f;
    }

    // One entry per row, in row order.
    static std::vector<std::string> Column(TListView* v, int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < v->Items()->Count(); ++i)
            texts.push_back(v->Items()->Item(i)->ColumnText(column));
        return texts;
    }

    TempDir tmp_;
    std::unique_ptr<TMsge> msge_;
    std::unique_ptr<TDBase> store_;
    std::unique_ptr<ReferenceWaveSet> set_;
    int spindle_ = 3;
};

TEST_F(ZoneSelectTest, OkWithThreeRowsWritesThreeSlotsAndZeroesTheRestThenListsThemAgain) {
    const std::string path = WriteWaves();
    // Filling the set with non-zero bytes shows that OK overwrites the unused slots and path tails
    // rather than leaving setup's zeros.
    std::memset(set_.get(), 0xAB, sizeof *set_); // whatever the editor held
    set_->Count = 0;

    GTestSeam seam;
    // The lambda runs once the modal form is up, and the seam answers the file dialog with path.
    seam.Modal([&](TForm& form) {
            auto& z = dynamic_cast<TCZoneF&>(form);
            z.BitBtn1->Click(); // Open
            ASSERT_EQ(z.ListView1->Items()->Count(), 7);
            EXPECT_EQ(z.Nam->Caption(), "day.ggi");
            // Rows come highest record first: rows 6, 4 and 0 are records 0, 2, 6.
            for (int row : {6, 4, 0})
                z.ListView1->Items()->Item(row)->SetChecked(true);
            z.BitBtn2->Click(); // Add
            z.BitBtn5->Click(); // OK
        })
        .File(path, 1);
    TCZoneF* dlg = TCZoneF::CreateForZone(&spindle_, set_.get(), nullptr);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();

    ASSERT_EQ(set_->Count, 3u);
    const uint32_t records[3] = {6, 2, 0}; // top to bottom as added
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ReferenceWaveSlot& slot = set_->Slot[i];
        // Status 0 is harmless because only spindle, index, count and sample 19 are compared;
        // record 2, for example, gives spindle 3, index 12 and channel 0 sample 19 = 1219.
        const WaveRecord expected =
            MakeWave(records[i] + 1, 1 + records[i] % 2, 10 + static_cast<int>(records[i]), 0);
        EXPECT_EQ(slot.Record, records[i]);
        EXPECT_EQ(std::string(slot.Path), path);
        EXPECT_EQ(slot.Wave.Result.Spindle, expected.Result.Spindle);
        EXPECT_EQ(slot.Wave.Result.Index, expected.Result.Index);
        EXPECT_EQ(slot.Wave.Count, 20);
        EXPECT_EQ(slot.Wave.Channel[0][19], expected.Channel[0][19]);
        // The bytes after the path's terminator must be zero, not the earlier 0xAB fill.
        EXPECT_TRUE(AllZero(slot.Path + path.size(), sizeof slot.Path - path.size()));
    }
    for (int i = 3; i < 10; ++i)
        EXPECT_TRUE(AllZero(&set_->Slot[i], sizeof set_->Slot[i])) << "slot " << i;
    // The dialog stores the opened file under CZoneF/OpenFileName in Forms.gin in the executable's
    // folder.
    EXPECT_EQ(GetPrivateProfileString("CZoneF", "OpenFileName", "", tmp_ / "Forms.gin"), path);

    // Shown again with that set, the selection lists the same three rows.
    TCZoneF* again = Dialog();
    // Column 0 shows spindle-program with two digits each: record 6 is spindle 7, program 1,
    // giving "07-01".
    EXPECT_EQ(Column(again->ListView2, 0), (std::vector<std::string>{"07-01", "03-01", "01-01"}));
    EXPECT_EQ(Column(again->ListView2, 7),
              (std::vector<std::string>{"day.ggi", "day.ggi", "day.ggi"}));
    EXPECT_EQ(Column(again->ListView2, 8), (std::vector<std::string>{"6", "2", "0"}));
    // Column 7 shows only the file name, while subitem 8 holds the full path the slot was written
    // with.
    EXPECT_EQ(again->ListView2->Items()->Item(1)->SubItems()->Strings(8), path);
    again->Free();
}

TEST_F(ZoneSelectTest, FiltersBySpindleProgramAndJudgement) {
    const std::string path = WriteWaves();
    TCZoneF* z = Dialog();
    ASSERT_TRUE(z->OpenFile(path));
    struct Case {
        int sp, pr, jud;
        std::vector<std::string> records;
    } cases[] = {
        {0, 0, 0, {"6", "5", "4", "3", "2", "1", "0"}},
        {0, 0, 1, {"6", "5", "0"}},
        {0, 0, 2, {"4", "3", "2", "1"}}, // NG, Alarm, STOP and ERROR
        {5, 0, 0, {"4"}},                // "05"
        {0, 2, 0, {"5", "3", "1"}},      // program 2
        {2, 2, 2, {"1"}},
        {2, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sp << "/" << c.pr << "/" << c.jud);
        z->Sp->SetItemIndex(c.sp);
        z->Pr->SetItemIndex(c.pr);
        z->Jud->SetItemIndex(c.jud);
        // Rebuilds ListView1 from the records already read, with the highest record first.
        z->FilterRecords();
        EXPECT_EQ(Column(z->ListView1, 8), c.records);
    }
    EXPECT_EQ(z->Sp->Items()->Strings(5), "05");
    EXPECT_EQ(z->ListView1->Columns()->Count(), 9);
    z->Free();
}

TEST_F(ZoneSelectTest, EmptyAndShortFilesListWholeRecordsOnly) {
    // An empty file opens successfully and lists nothing.
    const std::string empty = tmp_.Write("Data/empty.ggi", "");
    TCZoneF* z = Dialog();
    EXPECT_TRUE(z->OpenFile(empty));
    EXPECT_EQ(z->ListView1->Items()->Count(), 0);
    EXPECT_TRUE(z->Records().empty());

    // Two whole records and 50 bytes of a third.
    const std::string whole = WriteWaves();
    // The index file is cut 50 bytes into its third record, and no partial.ggd is written, yet
    // both whole rows show 20 in column 7.
    std::string bytes = tmp_.Read("Data/day.ggi").substr(0, 2 * sizeof(WaveIndexRecord) + 50);
    const std::string partial = tmp_.Write("Data/partial.ggi", bytes);
    EXPECT_TRUE(z->OpenFile(partial));
    EXPECT_EQ(Column(z->ListView1, 8), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Column(z->ListView1, 7), (std::vector<std::string>{"20", "20"}));
    (void)whole;
    z->Free();
}

TEST_F(ZoneSelectTest, TwelveTickedRowsAddTenAndDeleteFollowsTheSelection) {
    const std::string path = tmp_ / "Data/many.ggi";
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(store_->SaveWave(path, MakeWave(1, 1, i, kOk), 2));
    TCZoneF* z = Dialog();
    ASSERT_TRUE(z->OpenFile(path));
    // Rows run from record 11 down to 0, so Add takes rows 0..9, records 11 down to 2, and drops
    // the last two.
    for (int i = 0; i < 12; ++i)
        z->ListView1->Items()->Item(i)->SetChecked(true);
    z->BitBtn2->Click();
    EXPECT_EQ(z->ListView2->Items()->Count(), 10);
    EXPECT_EQ(z->ListView2->Items()->Item(0)->ColumnText(8), "11");
    z->BitBtn2->Click(); // full: nothing more, no message
    EXPECT_EQ(z->ListView2->Items()->Count(), 10);

    // Delete stays disabled until a row of the selection list is selected.
    EXPECT_FALSE(z->BitBtn3->Enabled());
    z->ListView2->SetSelected(z->ListView2->Items()->Item(0));
    EXPECT_TRUE(z->BitBtn3->Enabled());
    z->BitBtn3->Click();
    EXPECT_EQ(z->ListView2->Items()->Count(), 9);
    // Deleting the top row, record 11, moves record 10 up to row 0.
    EXPECT_EQ(z->ListView2->Items()->Item(0)->ColumnText(8), "10");
    z->BitBtn4->Click(); // Clear
    EXPECT_EQ(z->ListView2->Items()->Count(), 0);
    // OK with nothing selected does nothing to the set.
    set_->Count = 7;
    z->BitBtn5->Click();
    EXPECT_EQ(set_->Count, 7u);
    z->Free();
}

TEST_F(ZoneSelectTest, ASetFromAZoneFileIsReadWithinItsBounds) {
    // No path has a terminator and Count is far above ten, so reading is bounded by the slot count
    // and by 255 path bytes.
    std::memset(set_.get(), 'x', sizeof *set_); // no terminator in any path
    set_->Count = 4000;
    TCZoneF* z = Dialog();
    ASSERT_EQ(z->ListView2->Items()->Count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(z->ListView2->Items()->Item(i)->SubItems()->Strings(8), std::string(255, 'x'));
    z->Free();
}

TEST_F(ZoneSelectTest, APathLongerThanASlotHoldsIsRefusedAtOpen) {
    // Two 120-character folders plus the temporary prefix and "/long.ggi" make the path at least
    // 256 bytes, which the assert below checks.
    const std::string folder = tmp_ / (std::string(120, 'a') + "/" + std::string(120, 'b'));
    fs::create_directories(folder);
    const std::string path = folder + "/long.ggi";
    ASSERT_GE(path.size(), 256u);
    ASSERT_TRUE(store_->SaveWave(path, MakeWave(1, 1, 1, kOk), 2));

    TCZoneF* z = Dialog();
    GTestSeam seam;
    // The seam answers the file dialog with the long path and expects a box with that text,
    // answered OK.
    seam.File(path, 1).Box(IDOK, "could not be read or written");
    z->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(z->ListView1->Items()->Count(), 0);
    // The refused file is not remembered as the open path.
    EXPECT_TRUE(z->OpenPath().empty());
    z->Free();
}

TEST_F(ZoneSelectTest, WavesThatCannotBeReadStayZeroWithOneWarning) {
    const std::string path = WriteWaves();
    TCZoneF* z = Dialog();
    ASSERT_TRUE(z->OpenFile(path));
    // Rows 0 and 1 are the two highest records, 6 and 5.
    z->ListView1->Items()->Item(0)->SetChecked(true);
    z->ListView1->Items()->Item(1)->SetChecked(true);
    z->BitBtn2->Click();
    // With the data file gone, the index still lists both waves, but their samples cannot be read.
    fs::remove(tmp_.Path("Data/day.ggd"));

    GTestSeam seam;
    seam.Box(IDOK, "could not be read or written");
    z->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
    ASSERT_EQ(set_->Count, 2u);
    for (int i = 0; i < 2; ++i) {
        // The slots still keep path and record number, with the wave itself left zeroed.
        EXPECT_TRUE(AllZero(&set_->Slot[i].Wave, sizeof(WaveRecord)));
        EXPECT_EQ(std::string(set_->Slot[i].Path), path);
    }
    EXPECT_EQ(set_->Slot[0].Record, 6u);
    EXPECT_EQ(set_->Slot[1].Record, 5u);
    z->Free();
}

} // namespace
