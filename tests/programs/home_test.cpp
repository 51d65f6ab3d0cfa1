// "Standard position" and "Home" headless through the dialog seam against
// the emulator.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterCSpos.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/ui/ExtCtrls.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCHome.h"
#include "tests/programs/TablesFixture.h"

using namespace tables_test;

namespace {

// R-area address of the home position table; entries are two words each, so entry 5 starts at
// kHomeTable + 8.
constexpr uint32_t kHomeTable = 46630;

class StandardPosition : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // Spindle 4 gets entry 5 of the table and a system home, which the dialog reads when a
        // choice needs them.
        emulator_.SetWords(4, 'R', kHomeTable + 8, Pair(1234)); // entry 5: 12.34 mm
        emulator_.SetWords(4, 'R', 47100, Pair(-550));          // system home -5.5 mm
    }
    // Shows the dialog on spindle 4; `act` works in it and ends it.
    int Run(std::function<void(TCSpos&)> act, std::initializer_list<const char*> boxes = {}) {
        GTestSeam seam;
        seam.Modal([&](TForm& f) { act(dynamic_cast<TCSpos&>(f)); });
        for (const char* b : boxes)
            seam.Box(IDOK, b);
        TCSpos* d = TCSpos::CreateForSpindle(4, &selection_, &position_, nullptr);
        const int result = d->ShowModal();
        d->Free();
        EXPECT_TRUE(seam.Done());
        return result;
    }
    static void Choose(TCSpos& d, int choice, int tableIndex = 0) {
        // Sets the radio choice and the table item, then presses OK.
        d.RadioGroup1->SetItemIndex(choice);
        d.PNo->SetItemIndex(tableIndex);
        d.BitBtn1->Click();
    }
    // Start values that the dialog would not write itself, so each test can see whether it wrote
    // them.
    int selection_ = 1;
    float position_ = 99.0f;
};

TEST_F(StandardPosition, SensorWritesOnlyTheSelection) {
    // The controller holds choice 2, yet the dialog opens on the caller's selection of 1.
    emulator_.Set(4, 'D', 8567, 2);
    emulator_.ClearLog();
    EXPECT_EQ(Run([](TCSpos& d) {
                  EXPECT_EQ(d.Sp->Text(), "04");
                  EXPECT_EQ(d.RadioGroup1->ItemIndex(), 1); // the caller's selection
                  EXPECT_FALSE(d.PNo->Enabled());
                  Choose(d, 0);
              }),
              mrOk);
    EXPECT_EQ(selection_, 0);
    EXPECT_EQ(position_, 0.0f);
    // The sensor choice needs a single write of 0 to D 8567, and position_ becomes 0.
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].area, 'D');
    EXPECT_EQ(writes[0].address, 8567u);
    EXPECT_EQ(emulator_.Get(4, 'D', 8567), 0);
    EXPECT_NE(History().find("Standard position"), std::string::npos);
}

TEST_F(StandardPosition, PositionTableCopiesTheEntryAndAddsItToTheSystemHome) {
    EXPECT_EQ(Run([](TCSpos& d) {
                  d.RadioGroup1->SetItemIndex(2);
                  EXPECT_TRUE(d.PNo->Enabled());
                  // Choice 2 with item 4 is table entry 5.
                  Choose(d, 2, 4);
              }),
              mrOk);
    // Entry 5's 12.34 mm goes to D 8564..8565, the entry number 5 to D 8566 and choice 2 to D
    // 8567; position_ is system home plus entry, -5.5 + 12.34 = 6.84.
    EXPECT_EQ(Mem(4, 'D', 8564, 2), Pair(1234));
    EXPECT_EQ(emulator_.Get(4, 'D', 8566), 5);
    EXPECT_EQ(emulator_.Get(4, 'D', 8567), 2);
    EXPECT_EQ(selection_, 2);
    EXPECT_NEAR(position_, -5.5 + 12.34, 1e-4);

    // Choice 1 gives position_ the system home alone, -5.5.
    EXPECT_EQ(Run([](TCSpos& d) { Choose(d, 1); }), mrOk);
    EXPECT_NEAR(position_, -5.5, 1e-6);
}

TEST_F(StandardPosition, AFailedWriteWarnsAndKeepsTheDialogOpen) {
    // Writes to D 8567 get no answer, so the write of the choice fails.
    emulator_.FaultWritesTo('D', 8567, emu::Fault::NoAnswer);
    EXPECT_EQ(Run(
                  [](TCSpos& d) {
                      Choose(d, 1);
                      // After the failure ModalResult stays mrNone, so the dialog stays open until
                      // Cancel.
                      EXPECT_EQ(d.ModalResult(), mrNone);
                      d.BitBtn2->Click();
                  },
                  {"Communication"}),
              mrCancel);
    // selection_ keeps 1 while position_ has been set to 0.
    EXPECT_EQ(selection_, 1);
    EXPECT_EQ(position_, 0.0f);
    EXPECT_NE(History().find("Standard position"), std::string::npos);
}

TEST_F(StandardPosition, NoChoiceIsRefusedAndWritesNothing) {
    emulator_.ClearLog();
    EXPECT_EQ(Run(
                  [](TCSpos& d) {
                      // Item index -1 means no choice; OK refuses it with an invalid box and
                      // writes nothing, so position_ keeps 99.
                      d.RadioGroup1->SetItemIndex(-1);
                      d.BitBtn1->Click();
                      EXPECT_EQ(d.ModalResult(), mrNone);
                      d.BitBtn2->Click();
                  },
                  {"invalid"}),
              mrCancel);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(position_, 99.0f);
}

TEST_F(StandardPosition, ChoosingASpindleShowsItsSelection) {
    // Spindle 7 holds choice 2 with entry 9.
    emulator_.Set(7, 'D', 8567, 2);
    emulator_.Set(7, 'D', 8566, 9);
    Run([this](TCSpos& d) {
        d.Sp->SetItemIndex(6);
        // CombBoxChange reads the chosen spindle's D 8567 and D 8566 into the radio group and the
        // table list, where entry 9 is item 8.
        d.CombBoxChange(d.Sp);
        EXPECT_EQ(d.RadioGroup1->ItemIndex(), 2);
        EXPECT_EQ(d.PNo->ItemIndex(), 8);
        EXPECT_TRUE(d.PNo->Enabled());
        // With 100 lost reads the read fails, and both controls are cleared to -1.
        emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
        d.CombBoxChange(d.Sp);
        emulator_.ClearFaults();
        EXPECT_EQ(d.RadioGroup1->ItemIndex(), -1);
        EXPECT_EQ(d.PNo->ItemIndex(), -1);
        d.BitBtn2->Click();
    });
}

class Home : public TablesTest {
protected:
    void TearDown() override {
        // Frees the window the global CHome still points to.
        if (CHome)
            CHome->Free();
        TablesTest::TearDown();
    }
    TCHome* Open(int spindle) {
        auto* w = new TCHome(nullptr);
        CHome = w;
        // Spindles count from 1 and list items from 0.
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    void Click(TBitBtn* b, std::initializer_list<std::pair<int, const char*>> boxes) {
        // Queues the boxes as reply and expected text, in the order they must appear, then presses
        // the button.
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        b->Click();
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(Home, TransmitWritesTheSystemHomeAndTheUserHomeEntry) {
    // Entry 5 of spindle 6's table holds -2.75 mm.
    emulator_.SetWords(6, 'R', kHomeTable + 2 * 4, Pair(-275));
    TCHome* w = Open(6);
    w->Sys->SetText("1.25");
    w->Pn->SetItemIndex(4);
    // IDYES answers the Transmit question, and IDOK the completion box.
    Click(w->BitBtn1, {{IDYES, "Transmit"}, {IDOK, "completed"}});
    // Sys 1.25 mm goes to R 47100 as 125, entry number 5 to D 8566, and entry 5's -275 to D
    // 8564..8565.
    EXPECT_EQ(Mem(6, 'R', 47100, 2), Pair(125));
    EXPECT_EQ(emulator_.Get(6, 'D', 8566), 5);
    EXPECT_EQ(Mem(6, 'D', 8564, 2), Pair(-275));
    EXPECT_NE(History().find("Home"), std::string::npos);

    // A system home that is no number is refused, named, before the
    // question and before any frame: the home position keeps its value.
    w->Sys->SetText("abc");
    emulator_.ClearLog();
    Click(w->BitBtn1, {{IDOK, "invalid.\nCheck the input values.\nSys home"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(Mem(6, 'R', 47100, 2), Pair(125));
}

TEST_F(Home, ReceiveShowsTheValuesAndAFailureEmptiesTheSystemHome) {
    // System home -0.75 mm, entry number 3, and entry 3 at kHomeTable + 4 holding 43.21 mm.
    emulator_.SetWords(2, 'R', 47100, Pair(-75));
    emulator_.Set(2, 'D', 8566, 3);
    emulator_.SetWords(2, 'R', kHomeTable + 4, Pair(4321));
    TCHome* w = Open(2);
    Click(w->BitBtn2, {{IDOK, "completed"}});
    EXPECT_EQ(w->Sys->Text(), "-0.75");
    EXPECT_EQ(w->Pn->Text(), "03");
    EXPECT_EQ(w->Usr->Caption(), "43.21");

    // With every read lost the receive fails, and Sys is emptied.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Click(w->BitBtn2, {{IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(w->Sys->Text(), "");
}

TEST_F(Home, TableNumberZeroIsRefusedBeforeAnyFrame) {
    TCHome* w = Open(1);
    // Item -1 gives table number 0.
    w->Pn->SetItemIndex(-1);
    emulator_.ClearLog();
    Click(w->BitBtn1, {{IDOK, "invalid"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(Home, TheKeypadRefusesASystemHomeBeyondTwoMillimetres) {
    TCHome* w = Open(1);
    for (const char* typed : {"2.01", "-2.01"}) {
        SCOPED_TRACE(typed);
        GTestSeam seam;
        // Enter in Sys opens the keypad captioned Sys home; 2.01 is beyond ±2 and is refused, so
        // the keypad stays open, then Backspace drops the last digit and Enter accepts 2.0, which
        // Sys shows as 2.00.
        seam.Modal([typed](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            EXPECT_EQ(k.Caption(), "Sys home");
            std::string keys = std::string(typed) + "\r";
            for (char c : keys)
                k.FormKeyPress(&k, c);
            EXPECT_EQ(k.ModalResult(), mrNone); // refused: still open
            for (char c : std::string("\b\r"))
                k.FormKeyPress(&k, c);
        });
        char enter = '\r';
        w->EditKeyPress(w->Sys, enter);
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(w->Sys->Text(), typed[0] == '-' ? "-2.00" : "2.00");
    }
}

TEST_F(Home, TheMenuOpensOneWindowAndTheSpindleIsKept) {
    // The dispatcher is cleared and the windows registered, so this test alone decides what the
    // command opens; it is cleared again at the end.
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::SettingHome, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CHome, nullptr);
    // A second dispatch brings the same window to the front instead of opening another.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::SettingHome, context, [](int) {}),
              DispatchOutcome::BroughtToFront);
    // Item 11 is spindle 12, which is kept after Close and shown when the menu opens the window
    // again.
    CHome->Sp->SetItemIndex(11);
    CHome->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CHome, nullptr);
    MainDispatcher().Dispatch(cmd::SettingHome, context, [](int) {});
    ASSERT_NE(CHome, nullptr);
    EXPECT_EQ(CHome->Sp->Text(), "12");
    MainDispatcher().Clear();
}

} // namespace
