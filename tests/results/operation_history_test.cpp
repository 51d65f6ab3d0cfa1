// The operation history viewer over history files of every shape: newest
// line on top, quoted fields, empty and missing files, old encodings, and
// the layout it keeps in "Forms.gin".
#include "core/store/DBaseHistory.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "results/ZTQMasterCOLog.h"
#include "tests/results/ResultsFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Fixture that writes the history file into the test folder and reads grid rows back as text.
class OperationHistoryTest : public results_test::ResultsTest {
protected:
    void WriteHistory(const std::string& text) const {
        // Binary mode keeps the \r\n line ends exactly as written.
        std::ofstream(dir_ / "OperationHistory.txt", std::ios::binary) << text;
    }
    // Collects all kColumns column texts of list row i.
    static std::vector<std::string> Row(TCOLog* w, int i) {
        std::vector<std::string> texts;
        for (int c = 0; c < TCOLog::kColumns; ++c)
            texts.push_back(w->ListView->Items()->Item(i)->ColumnText(c));
        return texts;
    }
};

TEST_F(OperationHistoryTest, FiveHundredLinesGiveFiveHundredRowsNewestOnTop) {
    std::string text;
    // The spindle text cycles 1..32. For i = 500 it is 500 % 32 + 1 = 21, the value expected on
    // the top row.
    for (int i = 1; i <= 500; ++i)
        text += QuotedField("2026/12/12 10:00:" + std::to_string(i)) + ",\"Program\"," +
                QuotedField(HistorySpindleText(i % 32 + 1)) + ",\"WOH_TRANSMIT\"\r\n";
    WriteHistory(text);
    auto* w = new TCOLog(nullptr);
    // Stored in COLog so the check after Close can see the global cleared.
    COLog = w;
    ASSERT_EQ(w->ListView->Items()->Count(), 500);
    EXPECT_EQ(Row(w, 0),
              (std::vector<std::string>{"2026/12/12 10:00:500", "Program", "21", "WOH_TRANSMIT"}));
    EXPECT_EQ(Row(w, 499)[0], "2026/12/12 10:00:1");
    // The spindle column is centred.
    EXPECT_EQ(w->ListView->Columns()->Items(2)->Alignment(), taCenter);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(COLog, nullptr);
}

TEST_F(OperationHistoryTest, FieldsAreSplitAsTheHistoryWritesThem) {
    // Spindle 0 is shown as "--". Quoting keeps the comma and the inner quotes inside one field.
    AppendOperationHistory(dir_.string() + "/", "Zone, 2 \"upper\"", 0, "WOH_CLEAR",
                           "2026/12/12 10:00:00");
    // A line from an old Windows-1252 file and a line cut short.
    std::ofstream(dir_ / "OperationHistory.txt", std::ios::app | std::ios::binary)
        << "\"2026/12/12 10:30:00\",\"Caf\xE9\",\"01\",\"Register\"\r\n"
        << "\"2026/12/12 11:00:00\",\"Tool\"\r\n";
    auto* w = new TCOLog(nullptr);
    ASSERT_EQ(w->ListView->Items()->Count(), 3);
    // The newest line first: a short line leaves its missing fields empty.
    EXPECT_EQ(Row(w, 0), (std::vector<std::string>{"2026/12/12 11:00:00", "Tool", "", ""}));
    // Windows-1252 is read as such.
    EXPECT_EQ(Row(w, 1)[1], "Caf\xC3\xA9");
    EXPECT_EQ(Row(w, 2), (std::vector<std::string>{"2026/12/12 10:00:00", "Zone, 2 \"upper\"", "--",
                                                   "WOH_CLEAR"}));
    // Freed directly, without Close, so no settings are saved and no deferred step is needed.
    w->Free();
}

TEST_F(OperationHistoryTest, EmptyOrMissingFileGivesNoRowsAndNoMessage) {
    GTestSeam seam; // any box fails the test
    // Runs once with no file and once with an empty one.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            WriteHistory("");
        auto* w = new TCOLog(nullptr);
        EXPECT_EQ(w->ListView->Items()->Count(), 0);
        w->Free();
    }
    EXPECT_TRUE(seam.Done());
}

TEST_F(OperationHistoryTest, PlaceSizeAndColumnWidthsPersist) {
    // Widths of -5 and 99999 fall back to the design widths of 200 and 180.
    WriteForms("[COLog]\r\nListViewColumns1=-5\r\nListViewColumns3=99999\r\n");
    auto* w = new TCOLog(nullptr);
    EXPECT_EQ(w->ListView->Columns()->Items(1)->Width(), 200); // design width
    EXPECT_EQ(w->ListView->Columns()->Items(3)->Width(), 180);
    w->SetBounds(30, 40, 700, 380);
    w->ListView->Columns()->Items(0)->SetWidth(210);
    w->ListView->Columns()->Items(3)->SetWidth(90);
    w->Close();
    Application->ProcessMessages();
    // Position, size and column widths are written when the window closes and read back by the
    // next one.
    EXPECT_EQ(GetPrivateProfileString("COLog", "ListViewColumns0", "", FormsFile()), "210");
    EXPECT_EQ(GetPrivateProfileString("COLog", "FormWidth", "", FormsFile()), "700");

    auto* again = new TCOLog(nullptr);
    EXPECT_EQ(again->ListView->Columns()->Items(0)->Width(), 210);
    EXPECT_EQ(again->ListView->Columns()->Items(3)->Width(), 90);
    EXPECT_EQ(again->Width(), 700);
    EXPECT_EQ(again->Left(), 30);
    again->Free();
}

} // namespace
