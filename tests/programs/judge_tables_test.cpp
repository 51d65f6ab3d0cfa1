// "Judge table" and its NG bit dialog headless through the dialog seam
// against the emulator: the wire image, files, cell editing, the table
// number kept between sessions, the backup view and the print-out.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/ui/ExtCtrls.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCJudgB.h"
#include "tests/programs/TablesFixture.h"

#include <cstring>

using namespace tables_test;

namespace {

// R-area address of judge table 1; each table is 96 words, 16 items of 6, so table n starts at
// kJudgeBase + 96 * (n - 1).
constexpr uint32_t kJudgeBase = 34492;
// Grid columns; column 0 holds the item name.
constexpr int kUse = 1, kLower = 2, kLowerBit = 3, kUpper = 4, kUpperBit = 5;

class JudgeTables : public TablesTest {
protected:
    void TearDown() override {
        // Frees the window the global CJudg still points to.
        if (CJudg)
            CJudg->Free();
        TablesTest::TearDown();
    }
    TCJudg* Open(int spindle, int table) {
        // Opens the given table through CreateForTable, then selects the spindle, which counts
        // from 1.
        auto* w = TCJudg::CreateForTable(table, nullptr);
        CJudg = w;
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    static void Set(TCJudg* w, int item, int col, const std::string& text) {
        // Item rows start at grid row 2, so item 15 is row 17.
        w->StringGrid->SetCells(col, 2 + item, text);
    }
    static std::string Cell(TCJudg* w, int item, int col) {
        return w->StringGrid->Cells(col, 2 + item);
    }
    void Click(TCJudg* w, int button, std::initializer_list<std::pair<int, const char*>> boxes) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        // Indexes count from 0: 0 loads a file, 1 saves, 2 transmits, 3 receives, 4 prints and 5
        // checks, as the tests below use them.
        TBitBtn* const buttons[] = {w->BitBtn1, w->BitBtn2, w->BitBtn3, w->BitBtn4,
                                    w->BitBtn5, w->BitBtn6, w->BitBtn7};
        buttons[button]->Click();
        EXPECT_TRUE(seam.Done());
    }
    // Runs the cell edit of (col, item) with `act` on the modal window.
    void Edit(TCJudg* w, int item, int col, std::function<void(TForm&)> act) {
        // Selects the cell and then calls EditCell; a null `act` queues no modal window, so the
        // edit is expected to open none.
        w->StringGrid->SetCol(col);
        w->StringGrid->SetRow(2 + item);
        GTestSeam seam;
        if (act)
            seam.Modal(act);
        w->EditCell();
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(JudgeTables, TransmitScalesTheZoneItemByOneAndTheOthersByAHundred) {
    // Spindle 2, table 5.
    TCJudg* w = Open(2, 5);
    EXPECT_EQ(w->Tn->Text(), "5");
    Set(w, 0, kUse, "1");
    Set(w, 0, kLowerBit, "2");
    Set(w, 0, kUpperBit, "3");
    Set(w, 0, kLower, "4");
    Set(w, 0, kUpper, "9");
    Set(w, 1, kUse, "1");
    Set(w, 1, kLower, "-1.50");
    Set(w, 1, kUpper, "250.25");
    Set(w, 1, kUpperBit, "7");
    Set(w, 15, kLower, "0.29");
    Set(w, 15, kUpper, "-0.004");
    Click(w, 2, {{IDYES, "Transmit"}, {IDOK, "completed"}});
    // Table 5 starts 96 * 4 words past table 1.
    const uint32_t base = kJudgeBase + 96 * 4; // table 5
    // Item 0 is the zone item and is scaled by one: word 0 holds use 1 in the high byte and lower
    // NG bit 2 in the low byte, word 1 holds upper NG bit 3 in the high byte, then lower 4 and
    // upper 9 follow as high-low word pairs.
    EXPECT_EQ(Mem(2, 'R', base, 6), (Words{0x0102, 0x0300, 0, 4, 0, 9}));
    // Item 1 is scaled by a hundred: -1.50 becomes -150 with high word -1, and 250.25 becomes
    // 25025.
    EXPECT_EQ(Mem(2, 'R', base + 6, 6), (Words{0x0100, 0x0700, -1, -150, 0, 25025}));
    // Item 15 starts at word 90: 0.29 becomes 29, and -0.004 comes out as 0.
    EXPECT_EQ(Mem(2, 'R', base + 90, 6), (Words{0, 0, 0, 29, 0, 0}));
    EXPECT_NE(History().find("Judge table"), std::string::npos);
    // Every write frame starts at the table's first address.
    for (const auto& r : Writes())
        EXPECT_EQ(r.address, base);
}

TEST_F(JudgeTables, OneUsedItemWithTheOtherRowsEmptySendsTheOthersAsZero) {
    // Table 1 is filled with 0x1111 beforehand, so any word left unwritten would show.
    emulator_.SetWords(1, 'R', kJudgeBase, Words(96, 0x1111));
    TCJudg* w = Open(1, 1);
    Set(w, 4, kUse, "1");
    Set(w, 4, kLower, "1.00");
    Set(w, 4, kUpper, "2.00");
    Click(w, 2, {{IDYES, "Transmit"}, {IDOK, "completed"}});
    // Item 4 takes words 24..29: the use flag at 24, the low word of lower 1.00 at 27 and the low
    // word of upper 2.00 at 29.
    Words expected(96, 0);
    expected[24] = 0x0100;
    expected[27] = 100;
    expected[29] = 200;
    EXPECT_EQ(Mem(1, 'R', kJudgeBase, 96), expected);
}

// A limit that shows no number refuses Transmit, Save and Check, named by
// its item and column, before the question, any frame or any file.
TEST_F(JudgeTables, ALimitThatShowsNoNumberRefusesEverythingThatReadsIt) {
    TCJudg* w = Open(2, 1);
    // P_STRK is item 4, and the box names its bad upper limit as P_STRK Upper.
    Set(w, 4, kLower, "1.00");
    Set(w, 4, kUpper, "n/a");
    emulator_.ClearLog();
    const char* named = "invalid.\nCheck the input values.\nP_STRK Upper";
    for (int button : {2, 1, 5}) { // Transmit, Save, Check
        SCOPED_TRACE(button);
        Click(w, button, {{IDOK, named}});
    }
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(History().find("Judge table"), std::string::npos);
}

TEST_F(JudgeTables, ReceiveShowsUseFlagsNgBitsAndFormattedLimits) {
    // Table 32 of spindle 3, stored 96 * 31 words past table 1.
    Words words(96, 0);
    words[0] = 0x0103; // item 0: used, lower NG bit 3
    words[6 + 1] = 0x0700;
    words[6 + 3] = 1234;
    // Item 1's upper limit as the pair (-1, -5), which the grid shows as -0.05.
    words[6 + 4] = W(-1);
    words[6 + 5] = W(-5);
    words[90] = 0x0009; // item 15: lower NG bit 9, which has no name
    emulator_.SetWords(3, 'R', kJudgeBase + 96 * 31, words);
    TCJudg* w = Open(3, 32);
    Click(w, 3, {{IDOK, "completed"}});
    EXPECT_EQ(Cell(w, 0, kUse), "1");
    // CellText gives the shown text of a grid row: use 1 shows Yes and 0 shows No, NG bit 3 shows
    // USER2 and bit 7 USER6, bit 0 shows nothing and bit 9 its bare number.
    EXPECT_EQ(w->CellText(kUse, 2), "Yes");
    EXPECT_EQ(w->CellText(kUse, 3), "No");
    EXPECT_EQ(Cell(w, 0, kLower), ""); // the zone item shows no limits
    EXPECT_EQ(w->CellText(kLowerBit, 2), "USER2");
    EXPECT_EQ(w->CellText(kUpperBit, 3), "USER6");
    EXPECT_EQ(w->CellText(kLowerBit, 3), "");
    EXPECT_EQ(w->CellText(kLowerBit, 17), "9");
    EXPECT_EQ(Cell(w, 1, kLower), "12.34");
    EXPECT_EQ(Cell(w, 1, kUpper), "-0.05");
}

TEST_F(JudgeTables, NoSpindleOrAnNgBitWithoutAnOutputIsRefused) {
    TCJudg* w = Open(1, 1);
    // Without a spindle, Transmit and Receive are refused before any frame.
    w->Sp->SetItemIndex(-1);
    emulator_.ClearLog();
    Click(w, 2, {{IDOK, "No spindle"}});
    Click(w, 3, {{IDOK, "No spindle"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);

    w->Sp->SetItemIndex(0);
    // NG bits 8 and -1 are refused alike by Transmit and by Save, and nothing is sent.
    Set(w, 3, kUpperBit, "8");
    Click(w, 2, {{IDOK, "invalid"}});
    Set(w, 3, kUpperBit, "-1");
    Click(w, 1, {{IDOK, "invalid"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(JudgeTables, ShortFileIsRefusedAndARoundTripKeepsTheTexts) {
    TCJudg* w = Open(1, 1);
    // 191 bytes is one short of the 192 a saved table takes, so the load is refused and the grid
    // keeps its 5.00.
    std::vector<uint8_t> bytes(191, 0);
    WriteBytes("short.gjt", bytes.data(), bytes.size());
    Set(w, 2, kLower, "5.00");
    {
        GTestSeam seam;
        seam.File(Path("short.gjt")).Box(IDOK, "could not be read");
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(Cell(w, 2, kLower), "5.00");

    for (int i = 0; i < 16; ++i) {
        // Every item gets varied values; the zone item keeps empty limits because it shows none.
        Set(w, i, kUse, i % 2 ? "1" : "0");
        Set(w, i, kLowerBit, std::to_string(i % 8));
        Set(w, i, kUpperBit, std::to_string(7 - i % 8));
        if (i > 0) {
            Set(w, i, kLower, i % 3 ? "-12.25" : "0.29");
            Set(w, i, kUpper, "1999.99");
        }
    }
    {
        GTestSeam seam;
        seam.File(Path("JudgeTable/t.gjt"));
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(ReadText("JudgeTable/t.gjt").size(), 192u);
    std::vector<std::string> before;
    // Records every edited cell and then blanks it, so the load has to refill all of them.
    for (int r = 2; r < 18; ++r)
        for (int c = 1; c < 6; ++c) {
            before.push_back(w->StringGrid->Cells(c, r));
            w->StringGrid->SetCells(c, r, "");
        }
    {
        GTestSeam seam;
        seam.File(Path("JudgeTable/t.gjt"));
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    size_t k = 0;
    for (int r = 2; r < 18; ++r)
        for (int c = 1; c < 6; ++c)
            EXPECT_EQ(w->StringGrid->Cells(c, r), before[k++]) << c << "," << r;
}

TEST_F(JudgeTables, UseTogglesAndTheNgBitDialogPicksANumber) {
    TCJudg* w = Open(1, 1);
    Set(w, 3, kUse, "0");
    // Editing Use opens nothing and flips the flag between 0 and 1.
    Edit(w, 3, kUse, nullptr);
    EXPECT_EQ(Cell(w, 3, kUse), "1");
    EXPECT_EQ(w->CellText(kUse, 5), "Yes");
    Edit(w, 3, kUse, nullptr);
    EXPECT_EQ(Cell(w, 3, kUse), "0");
    EXPECT_EQ(w->CellText(kUse, 5), "No");

    Set(w, 3, kLowerBit, "2");
    // The NG bit dialog opens on the current bit, and picking an item sets the cell to that
    // number; just showing the value leaves ModalResult at mrNone.
    Edit(w, 3, kLowerBit, [](TForm& f) {
        auto& d = dynamic_cast<TCJudgB&>(f);
        EXPECT_EQ(d.Ngb->ItemIndex(), 2);
        EXPECT_EQ(d.ModalResult(), mrNone); // showing the value is no choice
        d.Ngb->SetItemIndex(7);
    });
    EXPECT_EQ(Cell(w, 3, kLowerBit), "7");
    EXPECT_EQ(w->CellText(kLowerBit, 5), "USER6");
    // Bit 0 shows no name.
    Edit(w, 3, kLowerBit, [](TForm& f) { dynamic_cast<TCJudgB&>(f).Ngb->SetItemIndex(0); });
    EXPECT_EQ(Cell(w, 3, kLowerBit), "0");
    EXPECT_EQ(w->CellText(kLowerBit, 5), "");
    // Escape and Cancel change nothing.
    Edit(w, 3, kLowerBit, [](TForm& f) {
        char esc = 27;
        dynamic_cast<TCJudgB&>(f).FormKeyPress(&f, esc);
        // Escape sets ModalResult 2, and the cell keeps its 0.
        EXPECT_EQ(f.ModalResult(), 2);
    });
    Edit(w, 3, kLowerBit, [](TForm& f) { dynamic_cast<TCJudgB&>(f).BitBtn1->Click(); });
    EXPECT_EQ(Cell(w, 3, kLowerBit), "0");

    // The zone item's limits open nothing; another limit opens the keypad.
    Edit(w, 0, kLower, nullptr);
    // R1_SPD is item 10; the keypad shows its range, and 42 followed by Enter is stored formatted
    // as 42.00.
    Edit(w, 10, kUpper, [](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        EXPECT_EQ(k.Caption(), "R1_SPD");
        EXPECT_EQ(k.Ran->Caption(), "-500.00 to 500.00 mm/s");
        char keys[] = "42\r";
        for (char* c = keys; *c; ++c)
            k.FormKeyPress(&k, *c);
    });
    EXPECT_EQ(Cell(w, 10, kUpper), "42.00");
}

TEST_F(JudgeTables, CreateForTableShowsTheGivenTableAsAChildOfItsOwner) {
    struct Case {
        int tableNo;
        const char* shown;
    };
    // 0 has no table of an earlier session here; outside 1..32 falls back.
    const Case cases[] = {{12, "12"}, {32, "32"}, {0, "1"}, {33, "1"}, {-1, "1"}};
    // The owner lives on the stack, so each window is freed inside the loop before the owner goes
    // out of scope.
    TForm owner(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableNo);
        TCJudg* w = TCJudg::CreateForTable(c.tableNo, &owner);
        EXPECT_EQ(w->Owner(), &owner);
        EXPECT_EQ(w->FormStyle(), fsMDIChild);
        EXPECT_TRUE(w->Visible());
        EXPECT_EQ(w->Tn->Text(), c.shown);
        EXPECT_EQ(w->Table(), std::stoi(c.shown));
        // Item 15's name shows in every case.
        EXPECT_EQ(Cell(w, 15, 0), "F_EX_STRK");
        w->Free();
    }
}

TEST_F(JudgeTables, TheTableOfTheWizardsWindowIsTheMenusNextTime) {
    TCJudg* w = Open(1, 5);
    EXPECT_EQ(w->Tn->Text(), "5");
    // Closing the window is what leaves table 5 for the menu to open.
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CJudg, nullptr);
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramJudge, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CJudg, nullptr);
    EXPECT_EQ(CJudg->Tn->Text(), "5");
    EXPECT_EQ(CJudg->Sp->ItemIndex(), 0);
    MainDispatcher().Clear();
}

TEST_F(JudgeTables, BackupViewShowsTheHeldBlockOfTheChosenTable) {
    std::vector<JudgeTableBlock> blocks(32);
    // All 32 blocks are zeroed, so only item 1 of tables 1 and 7 holds values.
    std::memset(blocks.data(), 0, sizeof(JudgeTableBlock) * 32);
    blocks[0].Item[1] = {1, 1, 0, 2, 1.5f, 2.5f};
    blocks[6].Item[1] = {3, 0, 0, 4, -7.0f, 8.0f};
    TCJudg* view = TCJudg::CreateBackupView(blocks.data(), nullptr);
    CJudg = view;
    EXPECT_EQ(view->Tag, 1000);
    EXPECT_EQ(view->Caption(), "Judge table (Backup view)");
    // Choosing a table loads its block into the grid: list item 0 is table 1 and item 6 is table
    // 7.
    view->Tn->SetItemIndex(0);
    view->ComboBoxChange(view->Tn);
    EXPECT_EQ(Cell(view, 1, kLower), "1.50");
    EXPECT_EQ(Cell(view, 1, kLowerBit), "1");
    view->Tn->SetItemIndex(6);
    view->ComboBoxChange(view->Tn);
    EXPECT_EQ(Cell(view, 1, kLower), "-7.00");
    EXPECT_EQ(Cell(view, 1, kUpperBit), "4");

    // The ordinary window keeps its grid when the table changes.
    TCJudg* w = TCJudg::CreateForTable(0, nullptr);
    Set(w, 1, kLower, "3.00");
    w->Tn->SetItemIndex(3);
    w->ComboBoxChange(w->Tn);
    EXPECT_EQ(Cell(w, 1, kLower), "3.00");
    w->Free();
}

TEST_F(JudgeTables, CheckListsTheItemsThatDifferAndSkipsTheZoneLimits) {
    Words words(96, 0);
    words[0] = 0x0101;         // zone item: used, lower NG bit 1
    words[3] = 5;              // zone item lower limit: never shown, not compared
    words[6] = 0x0100;         // P_LOAD used
    words[6 + 3] = 150;        // P_LOAD lower 1.50
    words[6 + 5] = 300;        // P_LOAD upper 3.00
    words[6 * 4 + 1] = 0x0300; // P_STRK upper NG bit 3
    emulator_.SetWords(1, 'R', kJudgeBase + 96 * 2, words);
    TCJudg* w = Open(1, 3);
    // Receive followed by Check with no edits finds no difference.
    Click(w, 3, {{IDOK, "completed"}});
    Click(w, 5, {{IDOK, "No difference"}});

    // Three edits: the lower limit of P_LOAD, the upper NG bit of P_STRK, and the use flag of item
    // 9, R1_STRK; the zone item's lower limit of 5 is not listed.
    Set(w, 1, kLower, "1.25");
    Set(w, 4, kUpperBit, "0");
    Set(w, 9, kUse, "1");
    // With differences, Check opens the collation list instead of a box; each line gives the item
    // and field, then the grid value and then the controller value, with NG and use fields as four
    // hex digits of their word.
    w->BitBtn6->Click();
    ASSERT_NE(CCollationList, nullptr);
    EXPECT_EQ(Lines(w->CompareList), (std::vector<std::string>{
                                         "\"P_LOAD_Lower\",1.25,1.50",
                                         "\"P_STRK_UpperNG\",0000,0300",
                                         "\"R1_STRK_Use_LowerNG\",0100,0000",
                                     }));
    // Check also needs a spindle.
    w->Sp->SetItemIndex(-1);
    emulator_.ClearLog();
    Click(w, 5, {{IDOK, "No spindle"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(JudgeTables, PrintOutHoldsEveryRowOfTheGrid) {
    TCJudg* w = Open(1, 1);
    Set(w, 1, kUse, "1");
    Set(w, 1, kLower, "-3.25");
    Set(w, 1, kUpperBit, "6");
    // PrintedText captures what BitBtn5 prints; the headings, the item names from the first row to
    // the last, and the edited value must all appear in it.
    const std::string text = PrintedText(w->BitBtn5);
    for (const char* s : {"Judge table", "The printing date :", "Name", "Upper", "NG out bit",
                          "ZONE_JUD", "P_LOAD", "F_EX_STRK", "-3.25"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
}

} // namespace
