// "Table setting" headless through the dialog seam against the emulator: the
// wire image of a transmit, files, several spindles, receive, the backup
// view, the keypad and the print-out.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Profile.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCTabl.h"
#include "tests/programs/TablesFixture.h"

#include <QTimer>

#include <cstring>

using namespace tables_test;

namespace {

// Entry e of table t sits at kBase[t] + 2 * (e - 1), and each entry is two words.
constexpr uint32_t kBase[4] = {46420, 46560, 46490, 46630}; // position, speed, load, home

class ValueTables : public TablesTest {
protected:
    void TearDown() override {
        // A test may leave its window open, so TearDown frees whatever CTabl still points to.
        if (CTabl)
            CTabl->Free();
        TablesTest::TearDown();
    }
    // Setting CTabl here lets TearDown free the window. Index n is spindle n, and index 0 is the
    // mode that sends to the spindles flagged in SelectFlags.
    TCTabl* Open(int spindle = 1) {
        auto* w = new TCTabl(nullptr);
        CTabl = w;
        w->Sp->SetItemIndex(spindle);
        return w;
    }
    static void SetEntry(TCTabl* w, int table, int entry, const std::string& text) {
        // Entries run down columns of eight, with values in the odd columns and numbers in the
        // even ones. Entry 12 gives column 3, row 3, and entry 32 gives column 7, row 7.
        w->Grid(table)->SetCells((entry - 1) / 8 * 2 + 1, (entry - 1) % 8, text);
    }
    static std::string Entry(TCTabl* w, int table, int entry) {
        return w->Grid(table)->Cells((entry - 1) / 8 * 2 + 1, (entry - 1) % 8);
    }
    // Transmit with Yes to the question; `box` is the text of the box after.
    void Transmit(TCTabl* w, const char* box) {
        GTestSeam seam;
        seam.Box(IDYES, "Transmit");
        // A null box scripts nothing after the question, as when a Select transmit ends without a
        // box.
        if (box)
            seam.Box(IDOK, box);
        w->BitBtn3->Click();
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(ValueTables, TransmitPutsEachTableAtItsAddressInHundredthsCutTowardZero) {
    TCTabl* w = Open(2);
    // Hundredths are cut toward zero. "-0.004" is -0.4 hundredths and so sends 0, and "-1.5" sends
    // -150.
    struct Case {
        int table, entry;
        const char* text;
        int32_t hundredths;
    } cases[] = {
        {0, 1, "0.29", 29},       {0, 32, "999.99", 99999}, {1, 1, "-0.29", -29},
        {1, 17, "500.00", 50000}, {2, 1, "-0.004", 0},      {2, 9, "-999.99", -99999},
        {3, 1, "12.34", 1234},    {3, 32, "-1.5", -150},
    };
    for (const auto& k : cases)
        SetEntry(w, k.table, k.entry, k.text);
    // A cell that shows no number refuses the whole transmit, save or check,
    // named, before the question or the file dialog: nothing is sent or
    // read and nothing logged.
    SetEntry(w, 3, 2, "no number");
    // Putting 777 at home entry 2 beforehand lets the later check show that an empty cell
    // overwrites it with 0.
    emulator_.SetWords(2, 'R', kBase[3] + 2, Pair(777));
    emulator_.ClearLog();
    // Each of the three buttons gets its own seam and must name the bad cell, "Home 02", which is
    // table 3, entry 2.
    for (TBitBtn* b : {w->BitBtn3, w->BitBtn2, w->BitBtn6}) { // Transmit, Save, Check
        SCOPED_TRACE(b->Caption());
        GTestSeam seam;
        seam.Box(IDOK, "invalid.\nCheck the input values.\nHome 02");
        b->Click();
        EXPECT_TRUE(seam.Done());
    }
    // An empty log shows that none of the three refusals touched the controller.
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(History().find("Table setting"), std::string::npos);
    // An empty cell of the grid is 0.
    SetEntry(w, 3, 2, "");
    Transmit(w, "completed");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(Mem(2, 'R', kBase[k.table] + 2 * (k.entry - 1), 2), Pair(k.hundredths));
    }
    EXPECT_EQ(Mem(2, 'R', kBase[3] + 2, 2), Pair(0));
    EXPECT_NE(History().find("Table setting"), std::string::npos);
    // The grid keeps what was typed.
    EXPECT_EQ(Entry(w, 0, 1), "0.29");
}

TEST_F(ValueTables, AFailedTransmitWarnsAndIsLoggedToo) {
    TCTabl* w = Open(4);
    // Writes to position entry 1 of spindle 4 get no answer. The box still comes and the history
    // still records the attempt.
    emulator_.FaultWritesTo('R', kBase[0], emu::Fault::NoAnswer);
    Transmit(w, "Communication with the spindle failed");
    EXPECT_NE(History().find("Table setting"), std::string::npos);
}

TEST_F(ValueTables, ShortFileIsRefusedLongFileLoadsItsFirst512Bytes) {
    TCTabl* w = Open();
    SetEntry(w, 0, 1, "7.00");
    // At 511 bytes the file is one byte short of the 512 a full set of tables takes, so it is
    // refused and the grid stays as it was.
    std::vector<uint8_t> shortFile(511, 0x11);
    WriteBytes("short.dpt", shortFile.data(), shortFile.size());
    {
        GTestSeam seam;
        seam.File(Path("short.dpt")).Box(IDOK, "could not be read");
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(Entry(w, 0, 1), "7.00");
    EXPECT_EQ(Entry(w, 3, 32), "");

    // A 600-byte file of 150 floats loads only the first 128. Table t, entry e shows value 32t + e
    // - 1, so value 32 is 32 * 0.5 - 20 = -4.00 and value 127 is 43.50.
    float values[150];
    for (int i = 0; i < 150; ++i)
        values[i] = static_cast<float>(i) * 0.5f - 20.0f;
    WriteBytes("long.dpt", values, sizeof values); // 600 bytes
    {
        GTestSeam seam;
        seam.File(Path("long.dpt"));
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(Entry(w, 0, 1), "-20.00");
    EXPECT_EQ(Entry(w, 1, 1), "-4.00");  // value 32
    EXPECT_EQ(Entry(w, 3, 32), "43.50"); // value 127
}

TEST_F(ValueTables, SavedTablesOpenWithTheSameTexts) {
    TCTabl* w = Open();
    const char* texts[] = {"1.25", "-3.50", "0.29", "999.99", "-500.00", "0.00"};
    // Text index (t + e) % 6 gives neighbouring entries different texts, so a shifted read would
    // not match.
    for (int t = 0; t < 4; ++t)
        for (int e = 1; e <= 32; ++e)
            SetEntry(w, t, e, texts[(t + e) % 6]);
    {
        GTestSeam seam;
        seam.File(Path("ProgramTable/round.dpt"));
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    // The 512 bytes are the 128 values of four bytes each.
    EXPECT_EQ(ReadText("ProgramTable/round.dpt").size(), 512u);
    for (int t = 0; t < 4; ++t)
        for (int e = 1; e <= 32; ++e)
            SetEntry(w, t, e, "");
    {
        GTestSeam seam;
        seam.File(Path("ProgramTable/round.dpt"));
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    for (int t = 0; t < 4; ++t)
        for (int e = 1; e <= 32; ++e)
            EXPECT_EQ(Entry(w, t, e), texts[(t + e) % 6]) << t << " " << e;
}

TEST_F(ValueTables, EmptyCellsSaveAsZeros) {
    TCTabl* w = Open();
    GTestSeam seam;
    seam.File(Path("zeros.dpt"));
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    // With nothing typed, every cell counts as 0, and the file is all zero bytes.
    EXPECT_EQ(ReadText("zeros.dpt"), std::string(512, '\0'));
}

TEST_F(ValueTables, SelectSendsTheSameValuesToEveryChosenSpindle) {
    TCTabl* w = Open(0);
    // SelectFlags is indexed by spindle minus one, so flags 2 and 6 choose spindles 3 and 7. Table
    // 2, entry 5 sits at base + 8, and "-12.5" goes as -1250.
    w->SelectFlags[2] = 1;
    w->SelectFlags[6] = 1;
    SetEntry(w, 0, 1, "0.29");
    SetEntry(w, 2, 5, "-12.5");
    Transmit(w, nullptr);
    for (int s : {3, 7}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(Mem(s, 'R', kBase[0], 2), Pair(29));
        EXPECT_EQ(Mem(s, 'R', kBase[2] + 8, 2), Pair(-1250));
    }
    for (const auto& r : Writes())
        EXPECT_TRUE(r.spindle == 3 || r.spindle == 7) << r.spindle;
    const std::string history = History();
    EXPECT_NE(history.find("03"), std::string::npos);
    EXPECT_NE(history.find("07"), std::string::npos);
}

TEST_F(ValueTables, CancelAfterTheFirstSpindleLeavesTheNextUntouched) {
    TCTabl* w = Open(0);
    w->SelectFlags[2] = 1;
    w->SelectFlags[6] = 1;
    SetEntry(w, 0, 1, "1.00");
    QTimer cancel;
    // The zero-interval timer fires from the message loop during the transfer. As soon as spindle
    // 3 holds 1.00 (100 hundredths), it sets the wait dialog's cancelled flag, so spindle 7 is
    // never written.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (AWait && Mem(3, 'R', kBase[0], 2) == Pair(100))
            AWait->cancelled = true;
    });
    cancel.start(0);
    Transmit(w, nullptr);
    cancel.stop();
    EXPECT_EQ(Mem(3, 'R', kBase[0], 2), Pair(100));
    EXPECT_EQ(Mem(7, 'R', kBase[0], 2), Pair(0));
    for (const auto& r : Writes())
        EXPECT_EQ(r.spindle, 3);
}

// Another window's transfer holds the wait dialog: Select says a transfer
// is running, asks nothing and sends nothing.
TEST_F(ValueTables, SelectWhileAnotherTransferRunsSaysSoAndSendsNothing) {
    TCTabl* w = Open(0);
    w->SelectFlags[2] = 1;
    // A wait dialog built here holds the place of another window's transfer. It is closed, and
    // messages processed, at the end so that it does not outlive the test.
    TAWait* other = TAWait::Create(nullptr, 0x0B);
    ASSERT_NE(other, nullptr);
    const std::string history = History();
    emulator_.ClearLog();
    GTestSeam seam;
    seam.Box(IDOK, "A transfer is running.");
    w->BitBtn3->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(History(), history);
    other->Close();
    Application->ProcessMessages();
}

TEST_F(ValueTables, SelectWithNothingChosenSendsNothingAndShowsNoMessage) {
    TCTabl* w = Open(0);
    emulator_.ClearLog();
    // The question is still asked and answered Yes. With no flag set, no wait dialog appears and
    // nothing is sent.
    Transmit(w, nullptr);
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(AWait, nullptr);
}

TEST_F(ValueTables, AFailedSpindleAmongTheChosenIsReportedAtTheEnd) {
    TCTabl* w = Open(0);
    // Flags 0 and 31 choose spindles 1 and 32. Both writes fail, and a single box at the end
    // reports them.
    w->SelectFlags[0] = 1;
    w->SelectFlags[31] = 1;
    emulator_.FaultWritesTo('R', kBase[0], emu::Fault::NoAnswer);
    Transmit(w, "failed on one or more");
}

TEST_F(ValueTables, ReceiveShowsTheSpindlesTablesInTheDisplayFormats) {
    // Values are t * 10000 + e * 25 - 300 hundredths. Table 0, entry 1 is -300, shown as -3.00.
    // Table 1, entry 2 is 9725, shown as 97.25. Table 3, entry 32 is 30475, shown as 304.75.
    for (int t = 0; t < 4; ++t)
        for (int e = 0; e < 32; ++e)
            emulator_.SetWords(5, 'R', kBase[t] + 2 * e, Pair(t * 10000 + e * 25 - 300));
    TCTabl* w = Open(5);
    {
        GTestSeam seam;
        seam.Box(IDOK, "completed");
        w->BitBtn4->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(Entry(w, 0, 1), "-3.00");
    EXPECT_EQ(Entry(w, 1, 2), "97.25");
    EXPECT_EQ(Entry(w, 3, 32), "304.75");
    // The wizard's receive: the spindle is chosen, no success box.
    SetEntry(w, 0, 1, "");
    EXPECT_TRUE(w->ReceiveTable(5));
    EXPECT_EQ(w->Sp->ItemIndex(), 5);
    EXPECT_EQ(Entry(w, 0, 1), "-3.00");
    EXPECT_TRUE(w->BitBtn4->Enabled());
    // Spindle 33 is out of range and ReceiveTable returns false.
    EXPECT_FALSE(w->ReceiveTable(33));

    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    GTestSeam seam;
    seam.Box(IDOK, "Communication");
    // With the reads failing, ReceiveTable shows the communication box and returns false.
    EXPECT_FALSE(w->ReceiveTable(6));
    EXPECT_TRUE(seam.Done());
    emulator_.ClearFaults();
}

TEST_F(ValueTables, SelectOpensTheChoiceDisablesReceiveAndCheckAndIsNeverKept) {
    // The window takes its spindle from the profile when it is built, so index 9 is shown without
    // any user choice.
    WritePrivateProfileString("CTabl", "SpindleIndex", "9", FormsFile());
    TCTabl* w = new TCTabl(nullptr);
    CTabl = w;
    EXPECT_EQ(w->Sp->ItemIndex(), 9);
    EXPECT_TRUE(w->BitBtn3->Visible());
    w->Sp->SetItemIndex(0);
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TASele&>(f);
        ClickAsUser(d.SpeedButtons[4]);
        d.BitBtn1->Click();
    });
    // Changing to index 0 opens the choice dialog. The fourth flag is set by the click on
    // SpeedButtons[4], and Receive and Check are then disabled.
    w->ComboBoxChange(w->Sp);
    EXPECT_TRUE(seam.Done());
    EXPECT_NE(w->SelectFlags[3], 0u);
    EXPECT_FALSE(w->BitBtn4->Enabled());
    EXPECT_FALSE(w->BitBtn6->Enabled());
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CTabl, nullptr);
    // After the close, the profile still holds 9, because the select index 0 is not written back.
    EXPECT_EQ(GetPrivateProfileInt("CTabl", "SpindleIndex", 0, FormsFile()), 9);

    // Out of range the spindle is the first one; Transmit is hidden below
    // user level 1.
    WritePrivateProfileString("CTabl", "SpindleIndex", "33", FormsFile());
    DBase->UserLevel = 2;
    w = new TCTabl(nullptr);
    CTabl = w;
    // A stored 33 is out of range and falls back to index 1.
    EXPECT_EQ(w->Sp->ItemIndex(), 1);
    EXPECT_FALSE(w->BitBtn3->Visible());
}

TEST_F(ValueTables, KeypadEditsOnlyValueCellsWithinTheTablesRange) {
    TCTabl* w = Open();
    // Only the value columns accept focus. Column 2 holds numbers, so focusing it fails.
    EXPECT_FALSE(w->StringGrid2->FocusCell(2, 3)); // a number cell
    ASSERT_TRUE(w->StringGrid2->FocusCell(3, 3));  // entry 12
    GTestSeam seam;
    // The keypad is titled with the table name and shows that table's range. The keys are fed one
    // by one, and the final Enter ends the entry.
    seam.Modal([](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        EXPECT_EQ(k.Caption(), "Speed");
        EXPECT_EQ(k.Ran->Caption(), "-500.00 to 500.00 mm/s");
        char keys[] = "12.5\r";
        for (char* c = keys; *c; ++c)
            k.FormKeyPress(&k, *c);
    });
    char enter = '\r';
    w->StringGridKeyPress(w->StringGrid2, enter);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Entry(w, 1, 12), "12.50");
    // Cancel keeps the text.
    seam.Modal(2);
    enter = '\r';
    w->StringGridKeyPress(w->StringGrid2, enter);
    EXPECT_EQ(Entry(w, 1, 12), "12.50");
}

TEST_F(ValueTables, BackupViewShowsTheImageAndTheMenuReplacesIt) {
    float image[128];
    // Image value i is i + 0.25, and table 2, entry 3 is value 66, shown as 66.25.
    for (int i = 0; i < 128; ++i)
        image[i] = static_cast<float>(i) + 0.25f;
    TCTabl* view = TCTabl::CreateBackupView(image, nullptr);
    CTabl = view;
    EXPECT_EQ(view->Tag, 1000);
    EXPECT_EQ(view->Caption(), "Table setting (Backup view)");
    EXPECT_EQ(Entry(view, 0, 1), "0.25");
    EXPECT_EQ(Entry(view, 2, 3), "66.25");

    // The dispatcher is cleared before registering and after the check, so registrations from this
    // test do not carry into others.
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramTable, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CTabl, nullptr);
    // The Tables command replaces the backup view (tag 1000) with a normal window, whose tag is 0.
    EXPECT_EQ(CTabl->Tag, 0);
    EXPECT_EQ(CTabl->Caption(), "Table setting");
    MainDispatcher().Clear();
}

TEST_F(ValueTables, CheckListsTheEntriesThatDifferFromTheController) {
    for (int t = 0; t < 4; ++t)
        for (int e = 0; e < 32; ++e)
            emulator_.SetWords(2, 'R', kBase[t] + 2 * e, Pair(100 * t + e));
    TCTabl* w = Open(2);
    ASSERT_TRUE(w->ReceiveTable(2));
    {
        GTestSeam seam;
        seam.Box(IDOK, "No difference");
        w->BitBtn6->Click();
        EXPECT_TRUE(seam.Done());
    }
    // When nothing differs, only the box appears and no list window is made.
    EXPECT_EQ(CCollationList, nullptr);

    SetEntry(w, 1, 5, "7.50");
    SetEntry(w, 3, 32, "");
    w->BitBtn6->Click();
    ASSERT_NE(CCollationList, nullptr);
    EXPECT_EQ(CCollationList->Owner(), w);
    // Each line holds the entry's name in quotes, then the grid value, then the controller value.
    // An empty cell compares as 0.00.
    EXPECT_EQ(Lines(w->CompareList),
              (std::vector<std::string>{"\"Speed5\",7.50,1.04", "\"Home32\",0.00,3.31"}));
    // A check again replaces the list window.
    SetEntry(w, 1, 5, "1.04");
    w->BitBtn6->Click();
    // Processing messages lets the first list window go before the one that replaces it is
    // checked.
    Application->ProcessMessages();
    ASSERT_NE(CCollationList, nullptr);
    EXPECT_EQ(Lines(w->CompareList), (std::vector<std::string>{"\"Home32\",0.00,3.31"}));

    // A check whose read gets no answer shows the communication box.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    GTestSeam seam;
    seam.Box(IDOK, "Communication");
    w->BitBtn6->Click();
    EXPECT_TRUE(seam.Done());
    emulator_.ClearFaults();
}

TEST_F(ValueTables, PrintOutListsTheFourTablesSideBySide) {
    TCTabl* w = Open(3);
    SetEntry(w, 0, 1, "1.25");
    SetEntry(w, 3, 32, "-7.75");
    // PrintedText returns the text printed by clicking BitBtn5. Spindle 3 appears as "03", and
    // entry numbers run up to 32.
    const std::string text = PrintedText(w->BitBtn5);
    for (const char* s : {"Table setting", "The printing date :", "SP No.:", "03", "Number",
                          "Position", "Speed", "Load", "Home", "1.25", "-7.75", "32"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
}

} // namespace
