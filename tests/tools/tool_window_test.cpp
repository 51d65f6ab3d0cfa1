// "Tool" headless through the dialog seam against the emulator: transmit to
// one spindle and to a chosen set, refusals, reserved words, the stroke,
// receive, check, the tool table, the window's settings, the menu and the
// backup view.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/tools/ToolFixture.h"
#include "tools/Register.h"

#include <QTimer>

#include <cstring>

using namespace tool_test;

namespace {

// Offset of the ACC- word within the tool block that ToolMem reads: the first test types 500 into
// Acm and reads 500 back here on spindles 5 and 6.
constexpr int kAccTimeWord = 17;
// The stroke travels as two words holding the value times 100, cut toward zero: a record stroke of
// 123.456 reads back as Pair(12345).
constexpr int kStrokeWord = 8;
// Read and written as one 18-word run at kToolBlock plus this offset, through ToolMem on one side
// and emulator_.SetWords on the other.
constexpr int kReservedWord = 64; // the 18 words 64..81

// Adds two helpers to the fixture: a count of emulator writes per spindle, and a way to drive the
// numeric keypad that an edit opens.
class ToolWindow : public ToolTest {
protected:
    // The writes that went to `spindle`.
    int WritesTo(int spindle) {
        // Counts the entries of Writes() whose spindle matches, so a test can prove that a silent
        // or skipped spindle got no frame at all.
        int n = 0;
        for (const auto& r : Writes())
            n += r.spindle == spindle ? 1 : 0;
        return n;
    }
    // Types `keys` into the keypad that the edit opens.
    static void KeypadEntry(TCTool* w, TEdit* edit, const std::string& keys,
                            const std::function<void(TAKeyN&)>& look = {}) {
        // The seam must be armed before EditKeyPress, because the keypad opens as a modal form
        // inside that call and the callback runs only then.
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            // A reference dynamic_cast throws std::bad_cast if the modal form is not a keypad, so
            // a wrong dialog fails loudly rather than being typed into.
            auto& k = dynamic_cast<TAKeyN&>(f);
            if (look)
                look(k);
            for (char c : keys)
                k.FormKeyPress(&k, c);
        });
        char enter = '\r';
        w->EditKeyPress(edit, enter);
        // If the keypad never opened, Done is false and the expectation fails.
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(ToolWindow, TransmitToOneSpindleAnswersWithTheAccessorsResult) {
    struct Case {
        const char* what;
        int spindle;
        const char* stored; // the spindle's tool type; null: the spindle is silent
        bool registerTurns; // the command register turns into another code
        std::vector<std::string> after;
    };
    // Four outcomes of one transmit: own type, another type, a command register that turns into
    // another code, and a spindle that does not answer.
    const Case cases[] = {
        {"own type, ACC- changed",
         5,
         "SP-50KN-A",
         false,
         {"completed", "motion parameters of spindle 5"}},
        {"another type", 6, "OTHER-TYPE", false, {"completed", "tool settings of spindle 6"}},
        {"the register turns", 7, "SP-50KN-A", true, {"Writing to the controller failed"}},
        {"silent spindle", 8, nullptr, false, {"Communication with the spindle failed"}},
    };
    // Each transmit, failed or not, adds exactly one history line, so the expected count rises by
    // one per case.
    size_t lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            tools_.StoreTool(c.spindle, c.stored);
        else
            emulator_.SilenceSpindle(c.spindle);
        // Clears lets the command finish; TurnsInto makes the window report a failed write, as the
        // third case expects.
        tools_.SetCommandBehaviour(c.registerTurns ? emu::ToolModel::Command::TurnsInto
                                                   : emu::ToolModel::Command::Clears,
                                   99);
        TCTool* w = Open(c.spindle);
        Show(w, EmulatorTool());
        w->Acm->SetText("500");
        // The boxes are answered in order: Yes to the confirmation, then OK to each message listed
        // in the case.
        Boxes boxes = {{IDYES, "Transmit the data to spindle " + std::to_string(c.spindle)}};
        for (const std::string& text : c.after)
            boxes.push_back({IDOK, text});
        Click(w->BitBtn3, boxes);
        const auto history = History();
        ASSERT_EQ(history.size(), ++lines);
        // The history line names "Tool" and the spindle as two digits with a leading zero, e.g.
        // spindle 5 gives "05"; the pattern holds only for spindles below 10.
        EXPECT_NE(history.back().find("\"Tool\",\"0" + std::to_string(c.spindle) + "\""),
                  std::string::npos)
            << history.back();
        // Freed each round, so that the next Open builds a fresh window for the next spindle.
        w->Free();
    }
    // The own type: the record and the two commands; the other type: the
    // tool change flag instead of the commands.
    EXPECT_EQ(ToolMem(5, kAccTimeWord, 1), Words{500});
    // Spindle 5 holds the shown type, so it gets the two commands in this order and no tool change
    // request.
    EXPECT_EQ(tools_.Commands(5), (std::vector<int>{3, 12}));
    EXPECT_EQ(ToolMem(6, kAccTimeWord, 1), Words{500});
    EXPECT_EQ(tools_.ToolChangeRequests(6), std::vector<int>{1});
    EXPECT_TRUE(tools_.Commands(6).empty());
    // Spindle 8 was silenced, and the failed transmit sent it no frame.
    EXPECT_EQ(WritesTo(8), 0);
}

TEST_F(ToolWindow, SelectSendsToTheChosenSpindlesAndSumsUpTheFailures) {
    tools_.StoreTool(3);
    tools_.StoreTool(7, "OTHER-TYPE");
    tools_.StoreTool(9);
    // Spindle 9 is chosen but silent, so its failure is folded into one summary box rather than a
    // box of its own.
    emulator_.SilenceSpindle(9);
    TCTool* w = Open(0);
    for (int s : {3, 7, 9})
        w->SpindleFlags[s - 1] = 1;
    // Spindle 3 holds this very record: no motion change, and no box for it.
    Show(w, EmulatorTool());
    // Only spindle 7, whose type differs, gets a box of its own; spindle 3 gets none and spindle 9
    // shows up in the final summary.
    Click(w->BitBtn3, {{IDYES, "Transmit the data to the controller?"},
                       {IDOK, "tool settings of spindle 7"},
                       {IDOK, "failed on one or more"}});
    EXPECT_EQ(tools_.Commands(3), (std::vector<int>{3, 12}));
    EXPECT_EQ(tools_.ToolChangeRequests(7), std::vector<int>{1});
    const auto history = History();
    // One history line per chosen spindle, failed spindle 9 included, in ascending spindle order.
    ASSERT_EQ(history.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(history[i].find(i == 0   ? "\"03\""
                                  : i == 1 ? "\"07\""
                                           : "\"09\""),
                  std::string::npos)
            << history[i];
}

TEST_F(ToolWindow, CancelAfterTheFirstSpindleWarnsAndLeavesTheOthers) {
    for (int s : {3, 7, 9})
        tools_.StoreTool(s);
    TCTool* w = Open(0);
    for (int s : {3, 7, 9})
        w->SpindleFlags[s - 1] = 1;
    Show(w, EmulatorTool());
    // With an interval of 0 the timer fires on every pass of the event loop, including the loop
    // that runs while Click waits on the transfer.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // AWait is checked for null first; the cancel waits until the first spindle's history line
        // exists, so exactly one spindle is done.
        if (AWait && History().size() == 1)
            AWait->cancelled = true;
    });
    cancel.start(0);
    Click(w->BitBtn3, {{IDYES, "Transmit the data to the controller?"}, {IDOK, "cancelled"}});
    // Stopped before the timer leaves scope, so it cannot fire into a later click.
    cancel.stop();
    EXPECT_EQ(History().size(), 1u);
    // Spindle 3 was written before the cancel, while spindles 7 and 9 got no frames at all.
    EXPECT_GT(WritesTo(3), 0);
    EXPECT_EQ(WritesTo(7), 0);
    EXPECT_EQ(WritesTo(9), 0);
}

// During another window's transfer (a backup holds the wait dialog), Select
// says that a transfer is running before it asks anything, and sends
// nothing; once that transfer has finished, Select transmits.
TEST_F(ToolWindow, SelectWhileAnotherTransferRunsSaysSoAndSendsNothing) {
    tools_.StoreTool(3);
    TCTool* w = Open(0);
    w->SpindleFlags[2] = 1;
    Show(w, EmulatorTool());
    TAWait* other = TAWait::Create(nullptr, 0x0B);
    ASSERT_NE(other, nullptr);
    // Cleared so that LogSize counts only the frames from the clicks below.
    emulator_.ClearLog();
    Click(w->BitBtn3, {{IDOK, "A transfer is running."}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_TRUE(History().empty());
    // AWait still points at the other window's dialog, so Select neither replaced nor closed it.
    EXPECT_EQ(AWait, other);
    other->Close();
    // Lets the close of the other dialog complete before the second click tries again.
    Application->ProcessMessages();
    Click(w->BitBtn3, {{IDYES, "Transmit the data to the controller?"}});
    EXPECT_EQ(tools_.Commands(3), (std::vector<int>{3, 12}));
    EXPECT_EQ(History().size(), 1u);
}

TEST_F(ToolWindow, SelectWithoutAChosenSpindleOnlyOpensTheWaitDialog) {
    TCTool* w = Open(0);
    Show(w, EmulatorTool());
    emulator_.ClearLog();
    // Yes is answered, but with no spindle chosen no frame goes out, no history line is written
    // and AWait is null again afterwards.
    Click(w->BitBtn3, {{IDYES, "Transmit the data to the controller?"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(AWait, nullptr);
    EXPECT_TRUE(History().empty());
}

TEST_F(ToolWindow, AnIncompleteRecordIsRefusedBeforeAnyFrame) {
    // Offset_gear=5 is a value the Off list cannot show, so loading this file leaves the list
    // blank (-1), which makes the record incomplete.
    const std::string offset5 =
        folder_.Write("Tool/offset5.gtl", "[Tool parametor]\nTool_type_name=T\nMotor_type_name=M\n"
                                          "Offset_gear=5\nacc_time=100\nacc_time_pls=100\n");
    const struct {
        const char* what;
        std::function<void(TCTool*)> prepare;
    } cases[] = {
        {"new window", [](TCTool*) {}},
        {"Offset_gear 5 from a file",
         [&](TCTool* w) {
             GTestSeam seam;
             seam.File(offset5);
             w->BitBtn1->Click();
             EXPECT_EQ(w->Off->ItemIndex(), -1);
         }},
        {"empty ACC+",
         [](TCTool* w) {
             Show(w, EmulatorTool());
             w->Acp->SetText("");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCTool* w = Open(2);
        c.prepare(w);
        emulator_.ClearLog();
        // The same refusal box comes for each of the three causes, and LogSize stays 0, so the
        // check runs before any frame is built.
        Click(w->BitBtn3, {{IDOK, "A required input field is empty"}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
        w->Free();
    }
    EXPECT_TRUE(History().empty());

    // With user level 0 the window hides Transmit altogether.
    DBase->UserLevel = 0;
    TCTool* w = Open(2);
    EXPECT_FALSE(w->BitBtn3->Visible());
}

TEST_F(ToolWindow, ReservedWordsComeFromTheTargetUnlessTheRecordWasReceived) {
    tools_.StoreTool(2);
    tools_.StoreTool(4);
    // A fill that differs from spindle 2's words, as the ASSERT below checks, so that the test can
    // tell which of the two sets reached spindle 4.
    const Words own(18, W(0x7777));
    emulator_.SetWords(4, 'R', kToolBlock + kReservedWord, own);
    const Words received = ToolMem(2, kReservedWord, 18);
    ASSERT_NE(received, own);

    // Received from spindle 2 and saved: the file has no reserved words.
    TCTool* w = Open(2);
    // BitBtn4 receives from spindle 2; BitBtn2 then saves the record through the file seam.
    Click(w->BitBtn4, {{IDOK, "completed"}});
    {
        GTestSeam seam;
        seam.File(Path("Tool/two.gtl"));
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    w->Free();

    TCTool* fromFile = Open(4);
    {
        GTestSeam seam;
        seam.File(Path("Tool/two.gtl"));
        fromFile->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    // A record loaded from a file carries zeros in its reserved words.
    EXPECT_EQ(fromFile->Record.Reserved64[0], 0);
    Click(fromFile->BitBtn3, {{IDYES, "spindle 4"}, {IDOK, "completed"}});
    // Transmitting a record loaded from a file keeps the target's own reserved words.
    EXPECT_EQ(ToolMem(4, kReservedWord, 18), own);
    fromFile->Free();

    // The received record carries spindle 2's words to spindle 4.
    TCTool* receivedWindow = Open(2);
    Click(receivedWindow->BitBtn4, {{IDOK, "completed"}});
    receivedWindow->Sp->SetItemIndex(4);
    // Called by hand after SetItemIndex, so the window takes spindle 4 (list index 4) as its
    // target.
    receivedWindow->ComboBoxChange(receivedWindow->Sp);
    Click(receivedWindow->BitBtn3, {{IDYES, "spindle 4"}, {IDOK, "completed"}});
    // A received record sends the source spindle's reserved words on to the target.
    EXPECT_EQ(ToolMem(4, kReservedWord, 18), received);
}

TEST_F(ToolWindow, TheStrokeTravelsAsTheRecordHoldsItUntilTheKeypadChangesIt) {
    tools_.StoreTool(5);
    TCTool* w = Open(5);
    ToolRecord r = EmulatorTool();
    r.Maxmum_stroke = 123.456f;
    r.TrqInpMax = 12.345f;
    Show(w, r);
    // The display rounds to two places: 123.456 shows "123.46" and a TrqInpMax of 12.345 shows
    // "12.35".
    EXPECT_EQ(w->Str->Text(), "123.46");
    EXPECT_EQ(w->Trq->Caption(), "12.35");
    Click(w->BitBtn3,
          {{IDYES, "spindle 5"}, {IDOK, "completed"}, {IDOK, "motion parameters of spindle 5"}});
    // The written value comes from the record's 123.456, not from the shown "123.46": 123.456 ×
    // 100 cut gives 12345, where the text would give 12346.
    EXPECT_EQ(ToolMem(5, kStrokeWord, 2), Pair(12345));
    EXPECT_EQ(ToolMem(5, 50, 2), Pair(1234)); // TrqInpMax x100, cut toward zero

    // Raises the keypad bound so that 100 is an accepted entry.
    w->StrokeLimit = 150;
    KeypadEntry(w, w->Str, "100\r");
    Click(w->BitBtn3,
          {{IDYES, "spindle 5"}, {IDOK, "completed"}, {IDOK, "motion parameters of spindle 5"}});
    // Once the keypad has changed it, the stroke comes from the entry: 100 × 100 = 10000.
    EXPECT_EQ(ToolMem(5, kStrokeWord, 2), Pair(10000));
}

TEST_F(ToolWindow, ReceiveShowsTheSpindlesToolOrWarns) {
    tools_.StoreTool(1, "RECEIVED");
    emulator_.SilenceSpindle(3);
    TCTool* w = Open(1);
    Click(w->BitBtn4, {{IDOK, "completed"}});
    EXPECT_EQ(w->Tty->Caption(), "RECEIVED");
    EXPECT_EQ(w->Mty->Caption(), "MTR-750W");
    EXPECT_EQ(w->Trq->Caption(), "30.00");
    EXPECT_EQ(w->Str->Text(), "150.00");
    EXPECT_EQ(w->Off->ItemIndex(), 1);
    EXPECT_EQ(w->Gmo->ItemIndex(), -1); // Origin_mode 4
    EXPECT_EQ(w->Acm->Text(), "6");
    EXPECT_EQ(w->Acp->Text(), "56");
    // A snapshot of the record, for the byte compare after the two failed receives.
    const ToolRecord before = w->Record;

    // List index 2 is spindle 2, which has no stored tool; index 3 is spindle 3, which was
    // silenced.
    for (const auto& [index, text] : {std::pair<int, const char*>{2, "No data is registered"},
                                      std::pair<int, const char*>{3, "Communication"}}) {
        SCOPED_TRACE(text);
        w->Sp->SetItemIndex(index);
        Click(w->BitBtn4, {{IDOK, text}});
        // A byte compare: a failed receive leaves every byte of Record as it was.
        EXPECT_EQ(std::memcmp(&w->Record, &before, sizeof before), 0);
    }
}

// An origin mode the list does not know leaves the list blank; Check finds
// no difference in it and Transmit writes it back as it came. A choice in
// the list writes the mode it names.
TEST_F(ToolWindow, AnUnknownOriginModeIsWrittenBackUnchanged) {
    constexpr int kOriginModeWord = 15;
    // For example, spindle 5 stores the unknown 4; choosing list index 1 writes 2, and on spindle
    // 6 index 0 writes 0.
    const struct Case {
        int spindle;
        int16_t stored;
        int chosen; // the list's index after the receive; -1 nothing chosen
        int16_t written;
    } cases[] = {{2, 4, -1, 4}, {3, 1, -1, 1}, {4, W(0xFFFF), -1, W(0xFFFF)},
                 {5, 4, 1, 2},  {6, 2, 0, 0},  {7, 0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spindle);
        tools_.StoreTool(c.spindle);
        emulator_.Set(c.spindle, 'R', kToolBlock + kOriginModeWord, c.stored);
        TCTool* w = Open(c.spindle);
        Click(w->BitBtn4, {{IDOK, "completed"}});
        if (c.chosen < 0) {
            EXPECT_EQ(w->Gmo->ItemIndex(), -1);
            // A blank list counts as no difference against the unknown stored mode.
            Click(w->BitBtn6, {{IDOK, "No difference"}});
        } else {
            w->Gmo->SetItemIndex(c.chosen);
        }
        Click(w->BitBtn3, {{IDYES, "spindle " + std::to_string(c.spindle)}, {IDOK, "completed"}});
        EXPECT_EQ(ToolMem(c.spindle, kOriginModeWord, 1), Words{c.written});
        w->Free();
    }
}

TEST_F(ToolWindow, CheckComparesTheShownRecordWithTheSpindles) {
    tools_.StoreTool(2);
    emulator_.Set(2, 'R', kToolBlock + 15, 2); // an origin mode the window shows
    TCTool* w = Open(2);
    Click(w->BitBtn4, {{IDOK, "completed"}});
    // When there is no difference, no comparison list window is created.
    Click(w->BitBtn6, {{IDOK, "No difference"}});
    EXPECT_EQ(CCollationList, nullptr);

    emulator_.Set(2, 'R', kToolBlock + 7, 600); // Lead 6.00 mm
    // No box this time: the difference opens the comparison list, owned by this window, with one
    // quoted entry for Lead.
    w->BitBtn6->Click();
    ASSERT_NE(CCollationList, nullptr);
    EXPECT_EQ(CCollationList->Owner(), w);
    ASSERT_EQ(w->CompareList.Count(), 1);
    EXPECT_EQ(w->CompareList[0].rfind("\"Lead\",", 0), 0u) << w->CompareList[0];

    emulator_.SilenceSpindle(2);
    // Check on a silent spindle shows the communication warning.
    Click(w->BitBtn6, {{IDOK, "Communication"}});
}

TEST_F(ToolWindow, SelectOpensTheNumberChoiceAndDisablesTheOneSpindleButtons) {
    TCTool* w = Open(3);
    EXPECT_TRUE(w->BitBtn4->Enabled());
    EXPECT_TRUE(w->BitBtn6->Enabled());
    EXPECT_TRUE(w->BitBtn8->Enabled());
    // Index 0 is the "Select" entry; choosing it opens the spindle choice.
    w->Sp->SetItemIndex(0);
    // Two rounds: the first presses button 5, and the second checks that the dialog shows that
    // button still down.
    for (int round = 0; round < 2; ++round) {
        GTestSeam seam;
        seam.Modal([round](TForm& f) {
            auto& d = dynamic_cast<TASele&>(f);
            // The second time the last choice is shown.
            EXPECT_EQ(d.SpeedButtons[5]->Down(), round == 1);
            if (round == 0)
                ClickAsUser(d.SpeedButtons[5]);
            // BitBtn1 confirms the choice and closes the dialog.
            d.BitBtn1->Click();
        });
        w->ComboBoxChange(w->Sp);
        EXPECT_TRUE(seam.Done());
    }
    // Button 5 sets SpindleFlags[4], the flag of spindle 5, since the flags are indexed by spindle
    // minus one as in the Select tests.
    EXPECT_NE(w->SpindleFlags[4], 0u);
    // With several spindles possible, Receive, Check and BitBtn8 are disabled.
    EXPECT_FALSE(w->BitBtn4->Enabled());
    EXPECT_FALSE(w->BitBtn6->Enabled());
    EXPECT_FALSE(w->BitBtn8->Enabled());
}

TEST_F(ToolWindow, ToolTableChoiceReplacesTheRecordOnlyWhenItLoads) {
    TCTool* w = Open(1);
    Show(w, EmulatorTool());
    const ToolRecord before = w->Record;
    const std::string bad = folder_.Write("ToolTable/Bad.tlst", "acc_time            , 70000\r\n");
    {
        GTestSeam seam;
        // With no file given, the record stays byte for byte as it was.
        seam.File("");
        w->BitBtn10->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(std::memcmp(&w->Record, &before, sizeof before), 0);
    {
        GTestSeam seam;
        // The loader refuses this table, so a box is shown and the record and the tool type
        // caption stay unchanged.
        seam.File(bad).Box(IDOK, "could not be read");
        w->BitBtn10->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(std::memcmp(&w->Record, &before, sizeof before), 0);
    EXPECT_EQ(w->Tty->Caption(), "SP-50KN-A");
    {
        GTestSeam seam;
        seam.File(Path("ToolTable/NDT-050.tlst"));
        w->BitBtn10->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(w->Tty->Caption(), "NDT-050");
    EXPECT_EQ(w->Mty->Caption(), "M400W");
    EXPECT_EQ(w->Trq->Caption(), "10.00");
    EXPECT_EQ(w->Str->Text(), "50.00");
    EXPECT_EQ(w->Lcc->ItemIndex(), 1);
    // The table gives no reserved words, so they are zero, as with a file.
    EXPECT_EQ(w->Record.Reserved64[0], 0);
    // The chosen type's stroke bounds the keypad.
    KeypadEntry(w, w->Str, "45\r", [](TAKeyN& k) {
        EXPECT_EQ(k.range.max, 50.0);
        EXPECT_STREQ(k.range.caption, "Maximum stroke");
    });
    // The keypad accepted 45 because it is within the table's bound of 50.
    EXPECT_DOUBLE_EQ(StrToFloatDef(w->Str->Text(), 0), 45.0);
}

TEST_F(ToolWindow, ProofreadRefusesAWindowWithoutAToolType) {
    TCTool* w = Open(1);
    GTestSeam seam;
    seam.Box(IDOK, "No tool type is set");
    w->Proofread();
    EXPECT_TRUE(seam.Done());
}

TEST_F(ToolWindow, SettingsAreReadBoundedAndSelectIsNeverKept) {
    // 40 is read into a valid index: the window opens at list index 1.
    WritePrivateProfileString("CTool", "SpindleIndex", "40", FormsFile());
    auto* w = new TCTool(nullptr);
    // Set by hand because the window is built directly and not through the dispatcher.
    CTool = w;
    EXPECT_EQ(w->Sp->ItemIndex(), 1);
    EXPECT_FALSE(w->BitBtn7->Visible());
    for (TControl* c : {static_cast<TControl*>(w->Label14), static_cast<TControl*>(w->Lcc),
                        static_cast<TControl*>(w->Label15), static_cast<TControl*>(w->Tit)})
        EXPECT_FALSE(c->Visible()) << c->Name();
    // Closing stores the current index (12) and clears CTool; the defaults of 9 in the reads show
    // that the keys were really written.
    w->Sp->SetItemIndex(12);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CTool, nullptr);
    EXPECT_EQ(GetPrivateProfileInt("CTool", "SpindleIndex", 0, FormsFile()), 12);
    EXPECT_EQ(GetPrivateProfileInt("CTool", "ParameterButtonVisible", 9, FormsFile()), 0);

    WritePrivateProfileString("CTool", "SpindleIndex", "0", FormsFile());
    WritePrivateProfileString("CTool", "ParameterButtonVisible", "1", FormsFile());
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    // Index 0 opens at "Select", with Receive disabled, and the debug settings make BitBtn7, Lcc
    // and Tit visible.
    w = new TCTool(nullptr);
    CTool = w;
    EXPECT_EQ(w->Sp->Text(), "Select");
    EXPECT_FALSE(w->BitBtn4->Enabled());
    EXPECT_TRUE(w->BitBtn7->Visible());
    EXPECT_TRUE(w->BitBtn7->Enabled());
    EXPECT_TRUE(w->Lcc->Visible());
    EXPECT_TRUE(w->Tit->Visible());
    w->Close();
    Application->ProcessMessages();
    // Closing writes 0 back and keeps both visibility settings at 1.
    EXPECT_EQ(GetPrivateProfileInt("CTool", "SpindleIndex", 9, FormsFile()), 0);
    EXPECT_EQ(GetPrivateProfileInt("CTool", "ParameterButtonVisible", 9, FormsFile()), 1);
    EXPECT_EQ(GetPrivateProfileInt("Main", "MainMenu_Debug", 9, FormsFile()), 1);
}

TEST_F(ToolWindow, TheBackupViewIsNeverTheWindowThatTheMenuOpens) {
    MainDispatcher().Clear();
    RegisterToolsWindows();
    ASSERT_TRUE(BackupViews().tool);
    // The backup view is marked by Tag 1000 and its caption, and it shows the record it was given.
    TForm* view = BackupViews().tool(EmulatorTool("IMAGE"), nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Tag, 1000);
    EXPECT_EQ(view->Caption(), "Tool (Backup view)");
    EXPECT_EQ(dynamic_cast<TCTool*>(view)->Tty->Caption(), "IMAGE");
    // Building the view does not register it as the normal window.
    EXPECT_EQ(CTool, nullptr);

    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::SettingTool, context, [](int) {}),
              DispatchOutcome::Created);
    TCTool* normal = CTool;
    ASSERT_NE(normal, nullptr);
    EXPECT_NE(static_cast<TForm*>(normal), view);
    EXPECT_EQ(normal->Tag, 0);
    EXPECT_EQ(normal->Caption(), "Tool");
    view->Close();
    Application->ProcessMessages();
    // Closing the view leaves the normal window registered, so the next dispatch only brings it to
    // the front.
    EXPECT_EQ(CTool, normal);
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::SettingTool, context, [](int) {}),
              DispatchOutcome::BroughtToFront);

    // A new view closes the normal window first.
    TForm* second = BackupViews().tool(EmulatorTool("IMAGE"), nullptr);
    EXPECT_EQ(CTool, nullptr);
    second->Free();
    // The dispatcher and the backup hook are reset, so that later tests do not see this
    // registration.
    MainDispatcher().Clear();
    BackupViews().tool = nullptr;
}

} // namespace
