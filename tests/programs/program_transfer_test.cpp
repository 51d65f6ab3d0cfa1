// The program editor's "Transmit" and "Rec/Del" against the emulator:
// one spindle, a chosen set inside the wait dialog, receiving, comparing and
// the comment file that follows a program.
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "platform/ui/ListView.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgR.h"
#include "tests/programs/ProgramTransferFixture.h"

#include <QTimer>

#include <cmath>
#include <filesystem>

using namespace progxfer_test;

namespace {

// The editor's program: row 3 holds operand "#10.50" and the comment "move down", which the tests
// look for in the grid and in the comment file.
const std::vector<std::string> kRows = {
    ",zero_cal,,,,first", ",home,,,,",     "5,mov,#10.50,#20.00,,move down",
    ",clct,begin,,,",     ",judge,JT1,,,", ",clct,end,,,",
    ",end,,,,last",
};

class ProgramTransfer : public ProgramTransferTest {
protected:
    // Before each test the editor holds kRows as program 12 for tool type "Press"; spindles 3, 5
    // and 11 hold "Press" and spindle 7 holds "Other".
    void SetUp() override {
        ProgramTransferTest::SetUp();
        // The checker holds the program to the limits of the tool "Press".
        auto line = [](const std::string& key, const std::string& value) {
            // Pads the key to 20 characters, for example "Encoder_type        ,2\r\n".
            return fmt::format("{:<20},{}\r\n", key, value);
        };
        folder_.Write("ToolTable/Test.mtr", line("Encoder_type", "2"));
        folder_.Write("ToolTable/Press.tlst",
                      line("Tool_type_name", "Press") + line("Motor_type_file", "Test.mtr") +
                          line("Maxmum_stroke", "100") + line("TrqInpMax", "50") +
                          line("SpdInpMax", "300"));
        editor_ = TCProg::CreateForWizard(1, nullptr);
        progtest::SetRows(*editor_->StringGrid, kRows, 1);
        editor_->SetToolType("Press");
        editor_->SetProgramIndex(11); // program 12
        // Marked unmodified so that nothing counts as an unsaved edit before the test acts.
        editor_->SetModified(false);
        for (int s : {3, 5, 11})
            StoreTool(s, "Press");
        StoreTool(7, "Other");
    }
    void TearDown() override {
        // Skipped when a test has already freed the editor and set editor_ to null; the modified
        // flag is cleared so Free does not ask about saving.
        if (editor_) {
            editor_->SetModified(false);
            editor_->Free();
        }
        ProgramTransferTest::TearDown();
    }
    // Item 0 is the "Select" choice of several spindles; item n is spindle n.
    void ChooseSpindle(int index) { editor_->Sp->SetItemIndex(index); }
    // The controller words the editor's program becomes.
    Words Expected() {
        // Builds the block the same way a transmit does: CheckProgram fills it (0 means no error),
        // the tool type is set, ConvertProgramBlock converts it, and its bytes are copied into
        // kBlockWords words.
        ProgramBlock block{};
        SetProgramToolType(block, "Press");
        EXPECT_EQ(editor_->ProgramCode->CheckProgram(block, false), 0);
        SetProgramToolType(block, "Press");
        TWinComms::ConvertProgramBlock(&block, 1);
        Words w(kBlockWords);
        std::memcpy(w.data(), &block, sizeof block);
        return w;
    }
    // Collapses runs of writes to the same spindle, so writes to 3, 3, 3, 11, 11 give {3, 11}; a
    // spindle written again after another would appear twice.
    std::vector<int> WrittenSpindles() {
        std::vector<int> out;
        for (const auto& r : Writes())
            if (out.empty() || out.back() != r.spindle)
                out.push_back(r.spindle);
        return out;
    }
    TCProg* editor_ = nullptr;
};

TEST_F(ProgramTransfer, OneSpindleGetsTheBlockFlagDateCommentFileAndHistoryLine) {
    ChooseSpindle(3);
    const Words expected = Expected();
    GTestSeam seam;
    seam.Box(IDYES, "spindle 3");
    const TDateTime before = Now();
    editor_->BitBtn4->Click();
    const TDateTime after = Now();
    EXPECT_TRUE(seam.Done());
    // Program 12 uses block 12, flag kFlags + 11 and the two date words at kDates + 2 * 11 =
    // kDates + 22.
    EXPECT_EQ(Mem(3, 'R', BlockOf(12), kBlockWords), expected);
    EXPECT_EQ(Mem(3, 'R', kFlags + 11, 1), Words{1});
    short date[2] = {};
    const Words d = Mem(3, 'R', kDates + 22, 2);
    date[0] = d[0];
    date[1] = d[1];
    // Stamped during the click, to the second.
    const TDateTime stamped = TWinComms::DecodeProgramDate(date);
    // One second each way (1 / 86400 of a day), because the stored date is only accurate to the
    // second.
    EXPECT_GE(stamped, before - 1.0 / 86400.0);
    EXPECT_LE(stamped, after + 1.0 / 86400.0);
    // The comment file is named by spindle and program, so spindle 3 and program 12 give
    // "03-12.gpc".
    const std::string comments = folder_.Read("Program/03-12.gpc");
    EXPECT_EQ(comments.rfind("<SP_Program_Comment>", 0), 0u);
    EXPECT_NE(comments.find("move down"), std::string::npos);
    EXPECT_EQ(HistoryLines("\"Transmit\""), 1);
    // The history line carries the editor's caption and the spindle number.
    EXPECT_NE(History().find("\"Editor1\",\"03\""), std::string::npos);
}

TEST_F(ProgramTransfer, ARefusedSpindleGetsNoWriteAndNoLine) {
    // Spindle 9's tool word is zeroed so that it has no tool registered.
    emulator_.Set(9, 'R', 680, 0); // no tool
    struct Case {
        const char* what;
        int spindle;
        const char* box;
    } cases[] = {{"another tool type", 7, "tool type of spindle 7"},
                 {"no tool", 9, "No data is registered"},
                 {"silent", 13, "Communication with spindle 13"}};
    emulator_.SilenceSpindle(13);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ChooseSpindle(k.spindle);
        emulator_.ClearLog();
        GTestSeam seam;
        // Each refusal comes after the confirmation and shows its own box, and nothing is written.
        seam.Box(IDYES, "Transmit").Box(IDOK, k.box);
        editor_->BitBtn4->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_TRUE(Writes().empty());
    }
    EXPECT_EQ(HistoryLines("\"Transmit\""), 0);
    // No comment file is written for the refused spindle 7.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("Program/07-12.gpc")));
}

TEST_F(ProgramTransfer, ABlockWriteFailingPartWayWarnsAndIsStillLogged) {
    ChooseSpindle(5);
    // The tool (2 reads + presence), the link check and one block frame pass.
    emulator_.SilenceSpindle(5, 5);
    GTestSeam seam;
    seam.Box(IDYES, "Transmit").Box(IDOK, "Communication with the spindle failed");
    editor_->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    emulator_.SilenceSpindle(5, -1);
    // The flag of program 12 stays 0 when its block write breaks off, so the half-written block is
    // not marked present.
    EXPECT_EQ(Mem(5, 'R', kFlags + 11, 1), Words{0});
    EXPECT_EQ(HistoryLines("\"Transmit\""), 1);
    // The failure is logged, but no comment file follows the program.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("Program/05-12.gpc")));
}

TEST_F(ProgramTransfer, SelectWritesTheAcceptedSpindlesAndWarnsOnceAtTheEnd) {
    ChooseSpindle(0);
    // SpindleFlags is 0-based: spindle s uses index s - 1.
    for (int s : {3, 7, 9, 11})
        editor_->SpindleFlags[s - 1] = 1;
    emulator_.SilenceSpindle(9);
    // Spindle 11 answers its tool, the link check and one block frame.
    emulator_.SilenceSpindle(11, 5);
    const Words expected = Expected();
    emulator_.ClearLog();
    GTestSeam seam;
    // One question at the start, then one box for each spindle refused before sending, and a
    // single summary box after all spindles have been tried.
    seam.Box(IDYES, "Transmit the data to the controller")
        .Box(IDOK, "tool type of spindle 7")
        .Box(IDOK, "Communication with spindle 9")
        .Box(IDOK, "failed on one or more spindles");
    editor_->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Mem(3, 'R', BlockOf(12), kBlockWords), expected);
    // Spindle 11 received part of a block before it fell silent; spindles 7 and 9 received
    // nothing.
    EXPECT_EQ(WrittenSpindles(), (std::vector<int>{3, 11}));
    const std::string history = History();
    EXPECT_EQ(HistoryLines("\"Transmit\""), 2);
    EXPECT_NE(history.find("\"03\""), std::string::npos);
    EXPECT_NE(history.find("\"11\""), std::string::npos);
    // The wait dialog is gone once the click returns.
    EXPECT_EQ(AWait, nullptr);
}

// Another window's transfer holds the wait dialog: Select says a transfer
// is running, asks nothing and sends nothing.
TEST_F(ProgramTransfer, SelectWhileAnotherTransferRunsSaysSoAndSendsNothing) {
    ChooseSpindle(0);
    editor_->SpindleFlags[2] = 1;
    // Creating this wait dialog first leaves no room for Select's own, so the click shows only the
    // "running" box.
    TAWait* other = TAWait::Create(nullptr, 0x0B);
    ASSERT_NE(other, nullptr);
    emulator_.ClearLog();
    GTestSeam seam;
    seam.Box(IDOK, "A transfer is running.");
    editor_->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("\"Transmit\""), 0);
    // Closes the other wait dialog and processes the messages so that it does not outlive the
    // test.
    other->Close();
    Application->ProcessMessages();
}

TEST_F(ProgramTransfer, SelectWithNothingChosenOnlyOpensTheWaitDialog) {
    ChooseSpindle(0);
    emulator_.ClearLog();
    bool waited = false;
    QTimer watch;
    // A 0 ms timer fires on each pass of the event loop while the click's dialogs run, and records
    // whether the wait dialog existed at any point.
    QObject::connect(&watch, &QTimer::timeout, [&] { waited = waited || AWait != nullptr; });
    watch.start(0);
    GTestSeam seam;
    seam.Box(IDYES, "Transmit the data to the controller");
    editor_->BitBtn4->Click();
    watch.stop();
    EXPECT_TRUE(seam.Done());
    // With no spindle marked nothing is sent, and the wait dialog is closed again.
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(AWait, nullptr);
}

TEST_F(ProgramTransfer, CancelAfterTheFirstSpindleLeavesTheNextUntouchedAndCloseIsRefused) {
    ChooseSpindle(0);
    editor_->SpindleFlags[2] = 1;
    editor_->SpindleFlags[4] = 1;
    bool closed = true;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // Acts only after spindle 3's flag for program 12 reads 1, that is once the first spindle
        // is finished, and only once, since `cancelled` is then set.
        if (AWait && emulator_.Get(3, 'R', kFlags + 11) == 1 && !AWait->cancelled) {
            editor_->Close();
            // The close is refused while the transfer runs, so CProg is still set here.
            closed = CProg == nullptr;
            AWait->cancelled = true;
        }
    });
    cancel.start(0);
    GTestSeam seam;
    seam.Box(IDYES, "Transmit the data to the controller");
    editor_->BitBtn4->Click();
    cancel.stop();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(closed);
    // Spindle 5, next in line, was never written.
    EXPECT_EQ(Mem(5, 'R', kFlags + 11, 1), Words{0});
    EXPECT_EQ(WrittenSpindles(), std::vector<int>{3});
    // The close asked for meanwhile runs once the wait dialog is gone.
    Application->ProcessMessages();
    EXPECT_EQ(CProg, nullptr);
    // The deferred close freed the editor, so TearDown must not free it again.
    editor_ = nullptr;
}

TEST_F(ProgramTransfer, RecDelWorksOnlyWhileOneSpindleIsChosen) {
    // Rec/Del works on one spindle, so it is disabled while "Select" (item 0) is chosen.
    EXPECT_TRUE(editor_->BitBtn5->Enabled());
    GTestSeam seam;
    // Choosing item 0 opens the spindle choice of "Select", which is cancelled here.
    seam.Modal(mrCancel); // the spindle choice of "Select"
    ChooseSpindle(0);
    editor_->ComboBoxChange(editor_->Sp);
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(editor_->BitBtn5->Enabled());
    ChooseSpindle(4);
    editor_->ComboBoxChange(editor_->Sp);
    EXPECT_TRUE(editor_->BitBtn5->Enabled());
}

// --- Rec/Del -----------------------------------------------------------------------

class ProgramReceive : public ProgramTransfer {
protected:
    // Spindle 3 holds program 5 with one operand changed, so Receive and Compare have a known
    // difference from the editor.
    void SetUp() override {
        ProgramTransfer::SetUp();
        // Program 5 of spindle 3 is the editor's program with one operand
        // changed.
        ChooseSpindle(3);
        Words block = Expected();
        block[8 * 2 + 3] = tables_test::W(1099); // step 3 operand 1: 10.99
        emulator_.SetWords(3, 'R', BlockOf(5), block);
        // Program 5's flag is kFlags + 4 and its date is at kDates + 2 * 4 = kDates + 8.
        emulator_.Set(3, 'R', kFlags + 4, 1);
        emulator_.SetWords(3, 'R', kDates + 8, DateWords(2026, 1, 2, 3, 4, 5));
    }
    // Rec/Del with `result` chosen on program `program`.
    // `beforeChoice` runs in the list once the row is selected.
    void RecDel(int program, int result, const std::function<void(GTestSeam&)>& after,
                const std::function<void()>& beforeChoice = {}) {
        // `after` queues the boxes that follow the list, so they must come after the modal
        // handler.
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            auto& list = dynamic_cast<TCProgR&>(f);
            // Rows are found by the program number kept in each item's Data, not by their
            // position.
            for (int i = 0; i < list.ListView->Items()->Count(); ++i)
                if (list.ListView->Items()->Item(i)->Data() == program)
                    list.ListView->SetSelected(list.ListView->Items()->Item(i));
            if (beforeChoice)
                beforeChoice();
            (result == TCProgR::kReceive ? list.BitBtn1 : list.BitBtn3)->Click();
        });
        after(seam);
        editor_->BitBtn5->Click();
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(ProgramReceive, ReceiveFillsTheGridAndLoadsTheCommentFile) {
    folder_.Write("Program/03-05.gpc", "<SP_Program_Comment>\r\nfrom file\r\n");
    editor_->SetModified(true);
    RecDel(5, TCProgR::kReceive, [&](GTestSeam& s) {
        s.Box(IDYES, "comment file").File(folder_.Path("Program/03-05.gpc").string(), 2);
    });
    // The caption names the received program, and the editor is left unmodified even though it was
    // modified before.
    EXPECT_EQ(editor_->Caption(), "ReceivePrg05");
    EXPECT_FALSE(editor_->Modified());
    EXPECT_EQ(editor_->StringGrid->Cells(colOperand1, 3), "#10.99");
    EXPECT_EQ(editor_->StringGrid->Cells(colCode, 7), "end");
    // Comments come from the comment file: row 1 gets "from file" and row 3 loses "move down".
    EXPECT_EQ(editor_->StringGrid->Cells(colComment, 1), "from file");
    EXPECT_EQ(editor_->StringGrid->Cells(colComment, 3), "");
    // ProgramIndex is 0-based, so program 5 is 4.
    EXPECT_EQ(editor_->ProgramIndex(), 4);
    EXPECT_EQ(editor_->ToolType(), "Press");
    EXPECT_EQ(editor_->OpenDialog->FilterIndex, 1);
}

TEST_F(ProgramReceive, AnAbsentProgramWarnsAndLeavesTheGrid) {
    // Listed, but deleted before it is received.
    RecDel(
        5, TCProgR::kReceive, [](GTestSeam& s) { s.Box(IDOK, "No data is registered"); },
        [&] { emulator_.Set(3, 'R', kFlags + 4, 0); });
    // The grid and caption are unchanged after the warning.
    EXPECT_EQ(editor_->StringGrid->Cells(colOperand1, 3), "#10.50");
    EXPECT_EQ(editor_->Caption(), "Editor1");
}

TEST_F(ProgramReceive, CompareListsTheDifferencesOrSaysThereAreNone) {
    RecDel(5, TCProgR::kCompare, [](GTestSeam&) {});
    ASSERT_NE(CCollationList, nullptr);
    // Only the changed operand differs, and the entry starts with its quoted name
    // "Step3_Operand1".
    ASSERT_EQ(editor_->DifferenceList.Count(), 1);
    EXPECT_EQ(editor_->DifferenceList[0].rfind("\"Step3_Operand1\"", 0), 0u);
    // Setting the grid to the received value leaves nothing to report, so the second compare shows
    // "No difference" and empties the list.
    editor_->StringGrid->SetCells(colOperand1, 3, "#10.99");
    RecDel(5, TCProgR::kCompare, [](GTestSeam& s) { s.Box(IDOK, "No difference"); });
    EXPECT_EQ(editor_->DifferenceList.Count(), 0);
}

} // namespace
