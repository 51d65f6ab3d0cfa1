// "MR-J3A alarm history" headless through the dialog seam against the
// emulator's amplifier: the six entries and their texts, the clear, the
// user level and the window's settings.
#include "maintenance/ZTQMasterCM3ja.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/ListView.h"
#include "tests/maintenance/AmpFixture.h"

#include <filesystem>

using namespace amp_test;

namespace {

// Frees the window in TearDown unless closing has already cleared CM3ja.
class AmpAlarmHistory : public AmpTest {
protected:
    void TearDown() override {
        if (CM3ja)
            CM3ja->Free();
        AmpTest::TearDown();
    }
    // The spindle list is zero-based, so spindle 5 shows as "05".
    TCM3ja* Open(int spindle) {
        auto* w = new TCM3ja(nullptr);
        CM3ja = w;
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    void SetAll(uint32_t code, uint32_t time) {
        for (int i = 0; i < TCM3ja::kEntries; ++i)
            maint_->SetAmpAlarm(i, code, time);
    }
    // `box` is the closing notice expected: "completed", or "Communication" on failure.
    void Receive(TCM3ja* w, const char* box = "completed") {
        WithBoxes({{IDOK, box}}, [w] { w->BitBtn2->Click(); });
    }
    static std::vector<std::vector<std::string>> Rows(TCM3ja* w) {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < w->ListView->Items()->Count(); ++i) {
            const TListItem* item = w->ListView->Items()->Item(i);
            out.push_back({item->ColumnText(0), item->ColumnText(1), item->ColumnText(2)});
        }
        return out;
    }
};

TEST_F(AmpAlarmHistory, ReceiveListsCodeTimeAndTextAndSkipsCode255) {
    // Entries with code 0xFF are skipped. Code 0 is still listed as "00" with its text, and times
    // show in decimal: 0x1A is 26, and 0x12345 is 74565.
    SetAll(0xFF, 1);
    maint_->SetAmpAlarm(0, 0x16, 0x1A);
    maint_->SetAmpAlarm(1, 0, 7);
    maint_->SetAmpAlarm(4, 0x8E, 0x12345);
    TCM3ja* w = Open(3);
    Receive(w);
    const std::vector<std::vector<std::string>> expected = {
        {"16", "26", "Encoder error 1 (at power on)"},
        {"00", "7", "No alarm"},
        {"8E", "74565", "Serial communication error"}};
    EXPECT_EQ(Rows(w), expected);
    // Entry 0's code: command 0x33 high, data number 0x10 low; the relay is
    // switched on first and off at the end.
    const auto box = WritesTo('C', 770, 3);
    ASSERT_EQ(box.size(), 12u);
    EXPECT_EQ(static_cast<uint16_t>(box[0][0]), 0x3310);
    EXPECT_EQ(static_cast<uint16_t>(box[1][0]), 0x3320);
    EXPECT_EQ(WritesTo('C', 772, 3), std::vector<Words>({{1}, {0}}));

    // Without the list file the texts stay empty.
    RemoveFile("M3jaAlarmList.gls");
    Receive(w);
    ASSERT_EQ(w->ListView->Items()->Count(), 3);
    EXPECT_EQ(Rows(w)[0], std::vector<std::string>({"16", "26", ""}));
}

TEST_F(AmpAlarmHistory, SixEmptyEntriesGiveAnEmptyListAndStillTheNotice) {
    SetAll(0xFF, 0);
    TCM3ja* w = Open(1);
    Receive(w);
    // The "completed" box still comes, even though no row is listed.
    EXPECT_EQ(w->ListView->Items()->Count(), 0);
}

TEST_F(AmpAlarmHistory, AStuckMailboxWarnsAndKeepsTheEarlierRows) {
    SetAll(0xFF, 0);
    maint_->SetAmpAlarm(2, 0x32, 9);
    TCM3ja* w = Open(1);
    Receive(w);
    ASSERT_EQ(w->ListView->Items()->Count(), 1);
    maint_->SetAmpStuck(true);
    // The second receive fails and leaves the one earlier row as it was.
    Receive(w, "Communication");
    EXPECT_EQ(Rows(w), std::vector<std::vector<std::string>>({{"32", "9", "Overcurrent"}}));
    // The failed exchange leaves the relay on.
    EXPECT_EQ(emulator_.Get(1, 'C', 772), 2);
}

TEST_F(AmpAlarmHistory, ClearAsksFirstAndEmptiesTheAmplifiersHistory) {
    SetAll(0x10, 3);
    TCM3ja* w = Open(2);
    Receive(w);
    ASSERT_EQ(w->ListView->Items()->Count(), 6);
    emulator_.ClearLog();
    WithBoxes({{IDNO, "Clear"}}, [w] { w->BitBtn3->Click(); });
    // Refusing sends no frame at all.
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(w->ListView->Items()->Count(), 6);

    WithBoxes({{IDYES, "Clear"}, {IDOK, "completed"}}, [w] { w->BitBtn3->Click(); });
    EXPECT_EQ(w->ListView->Items()->Count(), 0);
    const auto clear = maint_->AmpExchanges(2).back();
    EXPECT_EQ(clear.command, 0x82);
    EXPECT_EQ(clear.dataNumber, 0x20);
    EXPECT_EQ(clear.text, "1EA5");
    EXPECT_EQ(maint_->AmpAlarm(0, 0), 0u);
    // The amplifier windows keep no operation history.
    EXPECT_FALSE(std::filesystem::exists(folder_.Dir() / "OperationHistory.txt"));

    // A failed clear keeps the list.
    Receive(w);
    maint_->SetAmpStuck(true);
    WithBoxes({{IDYES, "Clear"}, {IDOK, "Communication"}}, [w] { w->BitBtn3->Click(); });
    EXPECT_EQ(w->ListView->Items()->Count(), 6);
}

TEST_F(AmpAlarmHistory, ClearIsShownAtUserLevelOneOnly) {
    TCM3ja* w = Open(1);
    // The fixture's user level shows the clear. At level 2 it is hidden while the receive stays.
    EXPECT_TRUE(w->BitBtn3->Visible());
    w->Free();
    DBase->UserLevel = 2;
    w = Open(1);
    EXPECT_FALSE(w->BitBtn3->Visible());
    EXPECT_TRUE(w->BitBtn2->Visible());
}

TEST_F(AmpAlarmHistory, SpindleAndColumnWidthsComeBackAndStrayValuesFallBack) {
    TCM3ja* w = Open(5);
    w->ListView->Columns()->Items(2)->SetWidth(300);
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CM3ja, nullptr);
    // Closing writes the widths to the forms file under the window's section.
    EXPECT_EQ(GetPrivateProfileInt("CM3ja", "ListViewColumnWidth2", 0, FormsFile()), 300);
    w = new TCM3ja(nullptr);
    CM3ja = w;
    EXPECT_EQ(w->Sp->Text(), "05");
    EXPECT_EQ(w->ListView->Columns()->Items(2)->Width(), 300);
    // Column 0 keeps its default of 44. A negative width for column 1 falls back to 70, and item
    // index 32 falls back to "01".
    EXPECT_EQ(w->ListView->Columns()->Items(0)->Width(), 44);
    w->Free();

    WriteForms("CM3ja", "SpindleIndex", "32");
    WriteForms("CM3ja", "ListViewColumnWidth1", "-5");
    w = new TCM3ja(nullptr);
    CM3ja = w;
    EXPECT_EQ(w->Sp->Text(), "01");
    EXPECT_EQ(w->ListView->Columns()->Items(1)->Width(), 70);
}

} // namespace
