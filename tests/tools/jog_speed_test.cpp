// "JOG speed" headless through the dialog seam against the emulator's JOG
// words, tool type name and speed limit.
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterCJogs.h"

using namespace settings_test;

namespace {

// The four speeds are written as one block starting at this address, so the transmit case expects
// its first write here carrying all four words.
constexpr uint32_t kSpeeds = 47128; // R047128, 4 words
constexpr uint32_t kName = 218;     // R000218, 8 words
// The receive uses this word to bound the speed keypad, capped at 327.67 (32767 hundredths): a
// limit of 500 gives 327.67, a limit of 150 gives 150.
constexpr uint32_t kLimit = 253;    // R000253
// The thrust is sent as its own one-word write, after the speed block.
constexpr uint32_t kThrust = 690;   // R000690

class JogSpeedWindow : public SettingsTest {
protected:
    // Spindles are counted from 1 here, but the Sp list is indexed from 0, so spindle 3 selects
    // item 2.
    TCJogs* Open(int spindle) {
        TCJogs* w = SettingsTest::Open(CJogs);
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    // Speeds in hundredths, the name "AB12" padded with spaces, the limit
    // and the thrust.
    void Seed(int spindle, const Words& speeds, int limit, int thrust) {
        // Values are seeded into that spindle's emulator memory, so only a window opened on the
        // same spindle reads them back.
        emulator_.SetWords(spindle, 'R', kSpeeds, speeds);
        emulator_.SetWords(spindle, 'R', kName,
                           {0x4142, 0x3132, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020});
        emulator_.Set(spindle, 'R', kLimit, W(limit));
        emulator_.Set(spindle, 'R', kThrust, W(thrust));
    }
    // The receive must show exactly this one OK box; any other box fails the case.
    void Receive(TCJogs* w) {
        Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    }
    // The range the keypad opens with on a click of `edit`; the keypad is
    // cancelled.
    ValueRange KeypadOf(TCJogs* w, TEdit* edit) {
        // If the keypad never opens, `seen` stays zeroed, and the Done check below reports it.
        ValueRange seen{};
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            // The reference cast throws if the modal form is not the keypad.
            seen = dynamic_cast<TAKeyN&>(f).range;
            f.SetModalResult(mrCancel);
        });
        w->EditClick(edit);
        EXPECT_TRUE(seam.Done());
        return seen;
    }
};

// With no limit received yet, the speed range collapses to 0..0, and a transmit is refused before
// any frame is sent or any history line is written.
TEST_F(JogSpeedWindow, BeforeAnyReceiveOnlyZeroCanBeEnteredAndTransmitRefuses) {
    TCJogs* w = Open(1);
    const ValueRange speed = KeypadOf(w, w->Jogs2);
    EXPECT_EQ(speed.min, 0);
    EXPECT_EQ(speed.max, 0);
    EXPECT_EQ(speed.decimals, 2);
    EXPECT_STREQ(speed.caption, "Speed");
    EXPECT_STREQ(speed.unit, "mm/s");
    const ValueRange thrust = KeypadOf(w, w->JogT);
    EXPECT_EQ(thrust.min, 5);
    EXPECT_EQ(thrust.max, 100);
    EXPECT_EQ(thrust.decimals, 0);
    EXPECT_STREQ(thrust.caption, "JOG Thrust");
    EXPECT_STREQ(thrust.unit, "%");

    // The log is cleared so the size check counts only frames from the refused transmit.
    emulator_.ClearLog();
    Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("JOG speed"), 0);
}

TEST_F(JogSpeedWindow, ReceiveShowsTheValuesAndBoundsTheSpeedKeypad) {
    // Speeds are held in hundredths: 1250 shows as "12.50", 29 as "0.29" and W(-100) as "-1.00".
    Seed(3, {1250, 29, 0, W(-100)}, 500, 80);
    TCJogs* w = Open(3);
    Receive(w);
    EXPECT_EQ(w->Tty->Caption(), "AB12");
    EXPECT_EQ(w->Jogs0->Text(), "12.50");
    EXPECT_EQ(w->Jogs1->Text(), "0.29");
    EXPECT_EQ(w->Jogs2->Text(), "0.00");
    EXPECT_EQ(w->Jogs3->Text(), "-1.00");
    EXPECT_EQ(w->JogT->Text(), "80");
    EXPECT_DOUBLE_EQ(KeypadOf(w, w->Jogs0).max, 327.67);

    // A second receive replaces the bound taken from the first one.
    emulator_.Set(3, 'R', kLimit, 150);
    Receive(w);
    EXPECT_DOUBLE_EQ(KeypadOf(w, w->Jogs0).max, 150);

    // A failed receive keeps what was shown and the limit.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Expect({{IDOK, "Communication"}}, [&] { w->BitBtn2->Click(); });
    emulator_.ClearFaults();
    EXPECT_EQ(w->Jogs0->Text(), "12.50");
    EXPECT_EQ(w->Tty->Caption(), "AB12");
    EXPECT_DOUBLE_EQ(KeypadOf(w, w->Jogs0).max, 150);
}

// Rounding matters here: 0.29 times 100 is just under 29 in floating point, so truncating would
// send 28, while rounding sends 29; 327.67 becomes 32767.
TEST_F(JogSpeedWindow, TransmitSendsHundredthsRoundedToTheNearestAndTheThrust) {
    TCJogs* w = Open(2);
    w->Jogs0->SetText("12.5");
    w->Jogs1->SetText("0.29");
    w->Jogs2->SetText("327.67");
    w->Jogs3->SetText("0");
    w->JogT->SetText("55");
    emulator_.ClearLog();
    Expect({{IDYES, "Transmit the data"}, {IDOK, "transfer has been completed"}},
           [&] { w->BitBtn1->Click(); });
    const auto writes = Writes();
    // Exactly two writes are expected: the speed block, then the thrust.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, kSpeeds);
    EXPECT_EQ(writes[0].words, (Words{1250, 29, 32767, 0}));
    EXPECT_EQ(writes[1].address, kThrust);
    EXPECT_EQ(writes[1].words, Words{55});
    EXPECT_EQ(HistoryLines("JOG speed"), 1);
}

// Every field is checked before anything is written. 327.68 would be 32768 hundredths, one above
// the largest accepted value, and 40000 is outside the thrust's range of 5 to 100.
TEST_F(JogSpeedWindow, AFieldThatIsEmptyNoNumberOrTooLargeRefusesBeforeAnythingIsWritten) {
    struct Case {
        const char* speed;
        const char* thrust;
    };
    const Case cases[] = {
        {"1.00", ""}, {"1.00", "x"}, {"1.00", "40000"}, {"", "50"}, {"abc", "50"}, {"327.68", "50"},
    };
    TCJogs* w = Open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " / " + c.thrust);
        // The other speeds are reset on every round, so only this case's two fields are invalid.
        for (TEdit* e : {w->Jogs0, w->Jogs1, w->Jogs2})
            e->SetText("1.00");
        w->Jogs3->SetText(c.speed);
        w->JogT->SetText(c.thrust);
        emulator_.ClearLog();
        Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_EQ(HistoryLines("JOG speed"), 0);
}

// The history line is written even when the link fails after the confirmation.
TEST_F(JogSpeedWindow, AFailedWriteWarnsAndIsStillLogged) {
    TCJogs* w = Open(4);
    for (TEdit* e : {w->Jogs0, w->Jogs1, w->Jogs2, w->Jogs3})
        e->SetText("2.00");
    w->JogT->SetText("50");
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'W');
    Expect({{IDYES, "Transmit the data"}, {IDOK, "Communication"}}, [&] { w->BitBtn1->Click(); });
    emulator_.ClearFaults();
    EXPECT_EQ(HistoryLines("JOG speed"), 1);
}

} // namespace
