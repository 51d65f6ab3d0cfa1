// "Proofreading of I/V amp." headless through the dialog seam against the
// emulator: what is loaded on show, the trial sends, the monitor, Write,
// Receive and leaving a spindle, with the frame log as the witness.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCMainC.h"
#include "maintenance/ZTQMasterCMainC2.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/CalibrationFixture.h"
#include "tests/support/LanguageCheck.h"

using namespace calibration_test;

namespace {

class AmpCalibration : public CalibrationTest {
protected:
    // A stored calibration of spindle 1, capacity 100W (pages 5, 6 and 4).
    void SeedCapacity100W() {
        StoreCalibration(0, Channel(12.5, 2048, 100), Channel(20.25, 1000, 50),
                         Channel(30.0, 10, 7), Channel(400.0, 4095, 255), -12.34);
    }
    void TearDown() override {
        if (CMainC)
            CMainC->Free();
        CalibrationTest::TearDown();
    }
    // The dialog as it is shown; `boxes` are the messages showing it brings.
    TCMainC* Show(std::initializer_list<std::pair<int, const char*>> boxes = {}) {
        auto* w = new TCMainC(nullptr);
        CMainC = w;
        Answer([w] { w->FormShow(w); }, boxes);
        return w;
    }
    static void Answer(const std::function<void()>& act,
                       std::initializer_list<std::pair<int, const char*>> boxes) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        act();
        EXPECT_TRUE(seam.Done());
    }
    // What the trial sends wrote, as "C380:<words>/<word 24>" and "C404:<n>".
    std::vector<std::string> Sends() {
        std::vector<std::string> out;
        for (const auto& r : Writes()) {
            if (r.area == 'C' && r.address == 380)
                out.push_back("C380:" + std::to_string(r.words.size()) +
                              (r.words.size() > 24 ? "/" + std::to_string(r.words[24]) : ""));
            else if (r.area == 'C' && r.address == 404)
                out.push_back("C404:" + std::to_string(r.words.at(0)));
        }
        return out;
    }
    static const std::vector<std::string> kApplied;
};

const std::vector<std::string> AmpCalibration::kApplied = {"C380:24", "C404:1", "C404:2", "C404:3",
                                                           "C404:4"};

TEST_F(AmpCalibration, ShowLoadsTheStoredCapacityAndAppliesIt) {
    SeedCapacity100W();
    emulator_.SetWords(1, 'R', 24, Q16(12.5)); // channel 1 is not below it
    emulator_.ClearLog();
    TCMainC* w = Show();
    EXPECT_EQ(Pages(1), std::vector<int>({5, 6, 4}));
    EXPECT_EQ(w->Cur->Text(), "100W");
    EXPECT_EQ(w->SNo->Text(), "01");
    const char* shown[4][4] = {{"12.50", "2048", "0.00", "100"},
                               {"20.25", "1000", "0.00", "50"},
                               {"30.00", "10", "0.00", "7"},
                               {"400.00", "4095", "-12.34", "255"}};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(w->Ran[n]->Caption(), shown[n][0]);
        EXPECT_EQ(w->Dac[n]->Caption(), shown[n][1]);
        EXPECT_EQ(w->Das[n]->Caption(), shown[n][2]);
        EXPECT_EQ(w->Gai[n]->Caption(), shown[n][3]);
    }
    EXPECT_EQ(w->Rans[0]->Position(), 1250 - 30000);
    EXPECT_EQ(w->Dass[3]->Position(), -1234);

    // The settings go out once, applied to all four channels, then ZERO off.
    EXPECT_EQ(Sends(), kApplied);
    const Words sent = WritesTo('C', 380).at(0);
    EXPECT_EQ(Words(sent.begin(), sent.begin() + 6),
              Words({0x000C, W(0x8000), 2048, W(100 << 8), 0, 0}));
    EXPECT_EQ(Words(sent.begin() + 22, sent.end()), Q16(-12.34));
    const auto all = Writes();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().area, 'D');
    EXPECT_EQ(all.back().address, 6u);
    EXPECT_EQ(all.back().words, Words({3}));
    EXPECT_TRUE(w->BitBtn2->Visible());
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_TRUE(tools_.Commands(1).empty()); // nothing was loaded before
}

TEST_F(AmpCalibration, WriteIsHiddenBelowUserLevelOne) {
    DBase->UserLevel = 2;
    TCMainC* w = Show();
    EXPECT_FALSE(w->BitBtn2->Visible());
    EXPECT_TRUE(w->BitBtn5->Visible());
}

TEST_F(AmpCalibration, AFailedLoadWarnsOnceAndKeepsThePanels) {
    maint_.SetEepromBusy(true);
    emulator_.ClearLog();
    TCMainC* w = Show({{IDOK, "Communication"}});
    EXPECT_EQ(w->Ran[0]->Caption(), "");
    EXPECT_TRUE(WritesTo('C', 380).empty());
    EXPECT_EQ(WritesTo('D', 6), std::vector<Words>({{3}})); // ZERO off all the same

    maint_.SetEepromBusy(false);
    SeedCapacity100W();
    Answer([w] { w->BitBtn3->Click(); }, {{IDOK, "completed"}});
    EXPECT_EQ(w->Ran[1]->Caption(), "20.25");

    // Receive after a failed load: warning 6 alone, the panels as they were.
    maint_.SetEepromBusy(true);
    Answer([w] { w->BitBtn3->Click(); }, {{IDOK, "Communication"}});
    EXPECT_EQ(w->Ran[1]->Caption(), "20.25");
}

TEST_F(AmpCalibration, AChannelOneRangeBelowTheReferenceWarnsAndLoads) {
    emulator_.SetWords(1, 'R', 24, Q16(15.0));
    SeedCapacity100W();
    TCMainC* w = Show({{IDOK, "reference"}});
    EXPECT_EQ(w->Ran[0]->Caption(), "12.50");
}

// The reference read from a spindle is that spindle's whether or not the load
// after the read succeeded, and it is never another spindle's: warning 27
// comes exactly when channel 1's range is below the reference of the spindle
// loaded.
TEST_F(AmpCalibration, ChannelOneIsCheckedAgainstTheReferenceOfItsOwnSpindle) {
    struct Case {
        const char* what;
        bool openFails;      // the EEPROM is busy while the dialog opens
        bool toSpindle2;     // then spindle 02 is chosen, else 200W
        bool referenceFails; // and the read of its reference fails
        const char* warning; // the box the choice brings, if any
        float reference;     // the reference of the spindle loaded then
    };
    const Case cases[] = {
        {"capacity after a failed open", true, false, false, "reference", 100.0f},
        {"spindle after a failed open", true, true, false, nullptr, 5.0f},
        {"spindle whose reference cannot be read", true, true, true, nullptr, 0.0f},
        {"spindle whose reference cannot be read, after a load", false, true, true, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulator_.SetWords(1, 'R', 24, Q16(100.0));
        emulator_.SetWords(2, 'R', 24, Q16(5.0));
        // Channel 1 at 111.00 on 100W of spindle 1 (not below its reference),
        // at 11.10 on 200W of spindle 1 and on 100W of spindle 2.
        StoreCalibration(0, Channel(111.0, 1, 1), {}, {}, {}, 0.0);
        StoreCalibration(1, Channel(11.1, 1, 1), {}, {}, {}, 0.0);
        maint_.SetPage(2, 5, PageOf(Channel(11.1, 1, 1)));
        maint_.SetEepromBusy(c.openFails);
        TCMainC* w = c.openFails ? Show({{IDOK, "Communication"}}) : Show();
        maint_.SetEepromBusy(false);
        ASSERT_EQ(w->LoadedSpindle, c.openFails ? -1 : 1);

        TComboBox* list = c.toSpindle2 ? w->SNo : w->Cur;
        list->SetItemIndex(1);
        emulator_.ClearLog();
        if (c.referenceFails)
            // The first read of the change: the link of these tests tries once.
            emulator_.Inject(emu::Fault::WrongSpindle, 1, 'R', c.openFails ? 0 : 1);
        if (c.warning)
            Answer([w, list] { w->ComboBoxChange(list); }, {{IDOK, c.warning}});
        else
            Answer([w, list] { w->ComboBoxChange(list); }, {});
        emulator_.ClearFaults();
        EXPECT_EQ(w->Ran[0]->Caption(), "11.10");
        EXPECT_EQ(w->LoadedSpindle, c.toSpindle2 ? 2 : 1);
        EXPECT_FLOAT_EQ(w->ReferenceValue, c.reference);
        CMainC->Free();
        Application->ProcessMessages();
    }
}

// A failed change to another spindle keeps the panels and the lists at the
// spindle loaded: its next load is checked against its own reference, not
// against the one just read from the spindle that could not be loaded.
TEST_F(AmpCalibration, AFailedChangeOfSpindleKeepsTheReferenceOfTheSpindleLoaded) {
    emulator_.SetWords(1, 'R', 24, Q16(10.0));
    emulator_.SetWords(2, 'R', 24, Q16(300.0));
    StoreCalibration(0, Channel(12.5, 1, 1), {}, {}, {}, 0.0);
    StoreCalibration(1, Channel(9.5, 1, 1), {}, {}, {}, 0.0);
    TCMainC* w = Show();
    maint_.SetEepromBusy(true);
    w->SNo->SetItemIndex(1);
    Answer([w] { w->ComboBoxChange(w->SNo); }, {{IDOK, "Communication"}});
    maint_.SetEepromBusy(false);
    ASSERT_EQ(w->SNo->Text(), "01");

    // 100W again: 12.50 is not below spindle 1's 10.00.
    Answer([w] { w->ComboBoxChange(w->Cur); }, {});
    EXPECT_EQ(w->Ran[0]->Caption(), "12.50");
    // 200W: 9.50 is.
    w->Cur->SetItemIndex(1);
    Answer([w] { w->ComboBoxChange(w->Cur); }, {{IDOK, "reference"}});
    EXPECT_EQ(w->Ran[0]->Caption(), "9.50");
    EXPECT_FLOAT_EQ(w->ReferenceValue, 10.0f);
}

// A spindle whose reference cannot be read when it is chosen again keeps the
// one read from it before, across another spindle's: a capacity loaded after
// it is checked against that one.
TEST_F(AmpCalibration, AFailedReadKeepsTheReferenceReadFromThatSpindleBefore) {
    emulator_.SetWords(1, 'R', 24, Q16(100.0));
    emulator_.SetWords(2, 'R', 24, Q16(5.0));
    // Channel 1 at 111.00 on 100W of spindle 1 (not below its reference),
    // at 11.10 on 200W of spindle 1 and on 100W of spindle 2.
    StoreCalibration(0, Channel(111.0, 1, 1), {}, {}, {}, 0.0);
    StoreCalibration(1, Channel(11.1, 1, 1), {}, {}, {}, 0.0);
    maint_.SetPage(2, 5, PageOf(Channel(11.1, 1, 1)));
    TCMainC* w = Show();
    ASSERT_FLOAT_EQ(w->ReferenceValue, 100.0f);

    w->SNo->SetItemIndex(1);
    Answer([w] { w->ComboBoxChange(w->SNo); }, {});
    ASSERT_EQ(w->LoadedSpindle, 2);
    ASSERT_FLOAT_EQ(w->ReferenceValue, 5.0f);

    // Back to spindle 1; its reference read fails (the read after leaving
    // spindle 2's command register).
    w->SNo->SetItemIndex(0);
    emulator_.Inject(emu::Fault::WrongSpindle, 1, 'R', 1);
    Answer([w] { w->ComboBoxChange(w->SNo); }, {});
    emulator_.ClearFaults();
    ASSERT_EQ(w->LoadedSpindle, 1);
    EXPECT_EQ(w->Ran[0]->Caption(), "111.00");
    EXPECT_FLOAT_EQ(w->ReferenceValue, 100.0f);

    w->Cur->SetItemIndex(1);
    Answer([w] { w->ComboBoxChange(w->Cur); }, {{IDOK, "reference"}});
    EXPECT_EQ(w->Ran[0]->Caption(), "11.10");
    EXPECT_FLOAT_EQ(w->ReferenceValue, 100.0f);
}

TEST_F(AmpCalibration, AStepOnTheWRangeSendsThatChannelOnly) {
    SeedCapacity100W();
    TCMainC* w = Show();
    emulator_.ClearLog();
    w->Rans[1]->ClickButton(btNext);
    EXPECT_EQ(w->Ran[1]->Caption(), "20.26");
    EXPECT_EQ(Sends(), std::vector<std::string>({"C380:25/2"}));
    emulator_.ClearLog();
    w->Gais[3]->ClickButton(btPrev);
    EXPECT_EQ(w->Gai[3]->Caption(), "254");
    EXPECT_EQ(Sends(), std::vector<std::string>({"C380:25/4"}));
}

TEST_F(AmpCalibration, KeypadEntriesSetThePositionAndSend) {
    SeedCapacity100W();
    TCMainC* w = Show();
    struct Case {
        TPanel* panel;
        const char* typed;
        int position;
        const char* shown;
        const char* sent;
    };
    const Case cases[] = {
        {w->Ran[0], "250", -5000, "250.00", "C380:25/1"},
        {w->Ran[2], "1.15", 115 - 30000, "1.15", "C380:25/3"},
        {w->Dac[1], "4095", 4095, "4095", "C380:25/2"},
        {w->Das[3], "-1.5", -150, "-1.50", "C380:25/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        emulator_.ClearLog();
        GTestSeam seam;
        seam.Modal([&c](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            for (char key : std::string(c.typed) + "\r")
                k.FormKeyPress(&k, key);
        });
        w->PanelClick(c.panel);
        EXPECT_TRUE(seam.Done());
        auto* upDown = dynamic_cast<TUpDown*>(w->FindComponent(c.panel->Name() + "s"));
        ASSERT_NE(upDown, nullptr);
        EXPECT_EQ(upDown->Position(), c.position);
        EXPECT_EQ(c.panel->Caption(), c.shown);
        EXPECT_EQ(Sends(), std::vector<std::string>({c.sent}));
    }
}

TEST_F(AmpCalibration, MonitorAppliesLocksTheListsAndShowsTheMeasuredValues) {
    SeedCapacity100W();
    SetMeasured({1.25, -2.5, 3.75, 230.0, 0.5, -0.25, 0.3});
    TCMainC* w = Show();
    emulator_.ClearLog();
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(w->SpeedButton1->Down());
    EXPECT_EQ(Sends(), kApplied);
    EXPECT_FALSE(w->SNo->Enabled());
    EXPECT_FALSE(w->Cur->Enabled());
    EXPECT_TRUE(w->Timer->Enabled());

    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Mon[0]->Caption(), "1.25");
    EXPECT_EQ(w->Mon[1]->Caption(), "-2.50");
    EXPECT_EQ(w->Mon[3]->Caption(), "230.00");
    EXPECT_EQ(w->Das[0]->Caption(), "0.50");
    EXPECT_EQ(w->Das[2]->Caption(), "0.30");
    EXPECT_EQ(w->Das[3]->Caption(), "-12.34"); // the voltage's soft offset is a setting
    EXPECT_TRUE(w->Timer->Enabled());

    // A failed read empties the seven measured panels; the monitor goes on.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    w->TimerTimer(w->Timer);
    emulator_.ClearFaults();
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(w->Mon[n]->Caption(), "") << n;
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(w->Das[n]->Caption(), "") << n;
    EXPECT_EQ(w->Das[3]->Caption(), "-12.34");
    EXPECT_TRUE(w->Timer->Enabled());

    emulator_.ClearLog();
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_TRUE(w->SNo->Enabled());
    EXPECT_TRUE(w->Cur->Enabled());
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_EQ(Sends(), kApplied);
}

TEST_F(AmpCalibration, AStoredRangeKeepsItsHundredthsThroughWriteAndReceive) {
    maint_.SetPage(1, 5, PageOf(Channel(123.45, 1, 2)));
    TCMainC* w = Show();
    EXPECT_EQ(w->Ran[0]->Caption(), "123.45");
    EXPECT_EQ(w->Rans[0]->Position(), 12345 - 30000);
    Answer([w] { w->BitBtn2->Click(); }, {{IDYES, "Transmit"}, {IDOK, "completed"}});
    w->Ran[0]->SetCaption("");
    Answer([w] { w->BitBtn3->Click(); }, {{IDOK, "completed"}});
    EXPECT_EQ(w->Ran[0]->Caption(), "123.45");
}

TEST_F(AmpCalibration, Capacity600WUsesPages11And12AndTheCheckByte) {
    TCMainC* w = Show();
    emulator_.ClearLog();
    w->Cur->SetItemIndex(3);
    w->ComboBoxChange(w->Cur);
    EXPECT_EQ(Pages(1), std::vector<int>({11, 12, 4}));
    size_t referenceReads = 0;
    for (const auto& e : emulator_.Log())
        if (e.valid && e.request.command == 'R' && e.request.area == 'R')
            ++referenceReads;
    EXPECT_EQ(referenceReads, 0u); // the reference is read for a new spindle only

    // Range 1.00 and hard offset 16: bytes 01 00 00 00 10 00 in the page.
    w->Rans[0]->SetPosition(100 - 30000);
    w->Dacs[0]->SetPosition(16);
    w->Gais[0]->SetPosition(9);
    emulator_.ClearLog();
    Answer([w] { w->BitBtn2->Click(); }, {{IDYES, "Transmit"}, {IDOK, "completed"}});
    EXPECT_EQ(Pages(2), std::vector<int>({11, 12, 4}));
    const auto page = maint_.GetPage(1, 11);
    EXPECT_EQ(Words(page.begin(), page.begin() + 4), Words({1, 0, 16, W(0x0911)}));
}

TEST_F(AmpCalibration, WriteAsksFirstAndAFailureIsLoggedOnce) {
    TCMainC* w = Show();
    emulator_.ClearLog();
    Answer([w] { w->BitBtn2->Click(); }, {{IDNO, "Transmit"}});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(monitors_test::Occurrences(History(), "Proofreading of I/V amp."), 0);

    maint_.SetEepromBusy(true);
    Answer([w] { w->BitBtn2->Click(); },
           {{IDYES, "Transmit"}, {IDOK, "Writing to the controller failed"}});
    EXPECT_EQ(monitors_test::Occurrences(History(), "Proofreading of I/V amp."), 1);
}

// Write stores nothing while a panel the user sets shows no number (after a
// load that failed): the panel is named; no question, no frame, no history
// line. The measured soft offsets of channels 1 .. 3, which a failed monitor
// reading empties and Write never stores, do not stop it.
TEST_F(AmpCalibration, WriteStoresNothingWhileAPanelShowsNoNumber) {
    maint_.SetEepromBusy(true);
    TCMainC* w = Show({{IDOK, "Communication"}});
    maint_.SetEepromBusy(false);
    emulator_.ClearLog();
    Answer([w] { w->BitBtn2->Click(); },
           {{IDOK, "invalid.\nCheck the input values.\nU phase current Range"}});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(monitors_test::Occurrences(History(), "Proofreading of I/V amp."), 0);

    SeedCapacity100W();
    Answer([w] { w->BitBtn3->Click(); }, {{IDOK, "completed"}});
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    w->TimerTimer(w->Timer);
    emulator_.ClearFaults();
    ASSERT_EQ(w->Das[1]->Caption(), "");
    emulator_.ClearLog();
    Answer([w] { w->BitBtn2->Click(); }, {{IDYES, "Transmit"}, {IDOK, "completed"}});
    EXPECT_EQ(Pages(2), std::vector<int>({5, 6, 4}));
    EXPECT_EQ(monitors_test::Occurrences(History(), "Proofreading of I/V amp."), 1);
}

// A load that fails after a change of spindle or capacity keeps the panels,
// and the lists show again whose values those are: every trial step, the
// monitor and Write then go to that spindle and that capacity's pages.
TEST_F(AmpCalibration, AFailedLoadShowsAgainWhoseValuesThePanelsHold) {
    struct Case {
        const char* change;
        bool spindle; // SNo, else Cur
    };
    for (const Case& c : {Case{"spindle 02", true}, Case{"capacity 200W", false}}) {
        SCOPED_TRACE(c.change);
        SeedCapacity100W();
        emulator_.SetWords(1, 'R', 24, Q16(10.0));
        emulator_.SetWords(2, 'R', 24, Q16(300.0));
        TCMainC* w = Show();
        TComboBox* list = c.spindle ? w->SNo : w->Cur;
        maint_.SetEepromBusy(true);
        list->SetItemIndex(1);
        Answer([w, list] { w->ComboBoxChange(list); }, {{IDOK, "Communication"}});
        maint_.SetEepromBusy(false);
        EXPECT_EQ(w->SNo->Text(), "01");
        EXPECT_EQ(w->Cur->Text(), "100W");
        EXPECT_EQ(w->Ran[0]->Caption(), "12.50");
        EXPECT_FLOAT_EQ(w->ReferenceValue, 10.0f);

        emulator_.ClearLog();
        w->Rans[0]->ClickButton(btNext);
        ClickAsUser(w->SpeedButton1);
        w->TimerTimer(w->Timer);
        ClickAsUser(w->SpeedButton1);
        Answer([w] { w->BitBtn2->Click(); }, {{IDYES, "Transmit"}, {IDOK, "completed"}});
        std::vector<std::string> sent = {"C380:25/1"};
        sent.insert(sent.end(), kApplied.begin(), kApplied.end());
        sent.insert(sent.end(), kApplied.begin(), kApplied.end());
        EXPECT_EQ(Sends(), sent);
        EXPECT_EQ(WritesTo('C', 365, 1), std::vector<Words>({{1}, {0}})); // the monitor
        EXPECT_EQ(Pages(2), std::vector<int>({5, 6, 4}));
        const auto page = maint_.GetPage(1, 5);
        EXPECT_EQ(Words(page.begin(), page.begin() + 4), Channel(12.51, 2048, 100, 0x25));
        for (const auto& r : Writes())
            EXPECT_EQ(r.spindle, 1) << r.area << r.address;
        CMainC->Free();
        Application->ProcessMessages();
    }
}

// With no load succeeded, nothing goes to the amplifier: a trial step, the
// monitor and Write are refused before any frame, naming the first panel the
// user sets that shows no number, and warning 126 once every panel shows one.
TEST_F(AmpCalibration, NothingGoesOutUntilALoadSucceeds) {
    maint_.SetEepromBusy(true);
    TCMainC* w = Show({{IDOK, "Communication"}});
    struct Case {
        const char* action;
        std::function<void()> act;
    };
    const Case actions[] = {
        {"trial step", [w] { w->Rans[0]->ClickButton(btNext); }},
        {"monitor", [w] { ClickAsUser(w->SpeedButton1); }},
        {"write", [w] { w->BitBtn2->Click(); }},
    };
    struct State {
        const char* panels;
        const char* refusal;
    };
    // The step comes first and shows a range on channel 1: the hard offset
    // is the first panel without a number from then on.
    for (const State& state : {State{"empty", "U phase current Hard offset"},
                               State{"filled", "No calibration has been received"}}) {
        if (std::string(state.panels) == "filled")
            for (int n = 0; n < 4; ++n)
                for (TPanel* p : {w->Ran[n], w->Dac[n], w->Gai[n], w->Das[3]})
                    p->SetCaption("1"); // the measured soft offsets stay empty
        for (const Case& a : actions) {
            SCOPED_TRACE(std::string(state.panels) + " panels, " + a.action);
            emulator_.ClearLog();
            Answer(a.act, {{IDOK, state.refusal}});
            EXPECT_TRUE(Writes().empty());
            EXPECT_FALSE(w->SpeedButton1->Down());
            EXPECT_FALSE(w->Timer->Enabled());
            EXPECT_TRUE(w->SNo->Enabled());
        }
    }
    EXPECT_EQ(monitors_test::Occurrences(History(), "Proofreading of I/V amp."), 0);

    // A load that succeeds opens the way.
    maint_.SetEepromBusy(false);
    SeedCapacity100W();
    Answer([w] { w->BitBtn3->Click(); }, {{IDOK, "completed"}});
    emulator_.ClearLog();
    w->Rans[0]->ClickButton(btNext);
    EXPECT_EQ(Sends(), std::vector<std::string>({"C380:25/1"}));
}

TEST_F(AmpCalibration, ChangingTheSpindleLeavesThePreviousOneFirst) {
    TCMainC* w = Show();
    emulator_.SetWords(5, 'R', 24, Q16(0.5));
    maint_.SetPage(5, 5, PageOf(Channel(1.0, 0, 0)));
    emulator_.ClearLog();
    w->SNo->SetItemIndex(4);
    w->ComboBoxChange(w->SNo);
    EXPECT_EQ(tools_.Commands(1), std::vector<int>({14}));
    EXPECT_TRUE(tools_.Commands(5).empty());
    const auto log = emulator_.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().request.spindle, 1); // the command before anything of spindle 5
    EXPECT_EQ(log.front().request.address, 324u);
    EXPECT_FLOAT_EQ(w->ReferenceValue, 0.5f);
    EXPECT_EQ(w->LoadedSpindle, 5);

    bool canClose = true;
    w->FormCloseQuery(w, canClose);
    EXPECT_EQ(tools_.Commands(5), std::vector<int>({14}));
    EXPECT_EQ(GetPrivateProfileInt("CMainC", "SpindleNo", -1, FormsFile()), 4);
}

TEST_F(AmpCalibration, TheMenuCommandShowsTheDialogModallyAndClosingLeavesTheSpindle) {
    WritePrivateProfileString("CMainC", "SpindleNo", "2", FormsFile());
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& w = dynamic_cast<TCMainC&>(f);
        EXPECT_EQ(w.SNo->Text(), "03");
        EXPECT_EQ(w.LoadedSpindle, 3);
        w.BitBtn4->Click();
    });
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MaintenanceAmpProofreading, context, [](int) {}),
              DispatchOutcome::ShownModal);
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
    EXPECT_EQ(CMainC, nullptr);
    EXPECT_EQ(tools_.Commands(3), std::vector<int>({14}));
    MainDispatcher().Clear();
}

TEST_F(AmpCalibration, OutOfRangeSettingsAreBounded) {
    WritePrivateProfileString("CMainC", "SpindleNo", "40", FormsFile());
    // A range the up-down cannot take shows as position 0.
    maint_.SetPage(1, 5, PageOf(Channel(600.0, 1, 2)));
    TCMainC* w = Show();
    EXPECT_EQ(w->SNo->Text(), "01");
    EXPECT_EQ(w->Rans[0]->Position(), 0);
    EXPECT_EQ(w->Ran[0]->Caption(), "300.00");
}

TEST_F(AmpCalibration, BothDialogsAreTranslatedAsShipped) {
    auto* w = new TCMainC(nullptr);
    ExpectTranslatedAsShipped(w, "CMainC");
    auto* preset = new TCMainC2(0, w);
    ExpectTranslatedAsShipped(preset, "CMainC2");
    w->Free();
    Application->ProcessMessages();
}

} // namespace
