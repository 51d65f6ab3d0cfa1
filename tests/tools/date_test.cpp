// "Date setting" and "Format" headless through the dialog seam against the
// emulator's clock and settings memory.
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterADate.h"
#include "tools/ZTQMasterCDFmt.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QElapsedTimer>

#include <array>
#include <optional>

using namespace settings_test;

namespace {

// Each of these texts is expected in a notice the window shows, and Expect answers that notice
// with the button paired with the text.
constexpr const char* kStored = "setting has been completed";
constexpr const char* kSentToAll = "sent to all spindles";
constexpr const char* kCommError = "Communication";

// Runs the "Date setting" window against the emulator, with `TADate::PcClock` replaced wherever a
// test needs a fixed PC time.
class DateWindow : public SettingsTest {
protected:
    void TearDown() override {
        // Puts back a clock that follows `Now()` before the base teardown, so that a fixed time
        // set by one test does not reach the next.
        TADate::PcClock = [] { return Now(); };
        SettingsTest::TearDown();
    }
    TADate* Open() { return SettingsTest::Open(ADate); }
    // Index 0 is "ALL", then spindle n at index n.
    static void Choose(TADate* w, int spindle) {
        // 255 selects index 0, which is "ALL". Any other number selects its own index, so
        // `Choose(w, 3)` selects index 3.
        w->Sp->SetItemIndex(spindle == 255 ? 0 : spindle);
    }
    // Returns the captions in the order the panels are given, so tests can compare them with a
    // literal vector.
    static std::vector<std::string> Panels(const std::array<TPanel*, 6>& panels) {
        std::vector<std::string> out;
        for (TPanel* p : panels)
            out.push_back(p->Caption());
        return out;
    }
    static std::vector<std::string> Controller(TADate* w) {
        // Returns the panels in year, month, day, hour, minute, second order, which is the order
        // `ControllerTime` decodes them in.
        return Panels({w->Myy, w->Mmm, w->Mdd, w->Mhh, w->Mnn, w->Mss});
    }
    // The controller panels as a date and time (nothing when one is empty).
    static std::optional<TDateTime> ControllerTime(TADate* w) {
        int v[6] = {};
        const auto texts = Controller(w);
        for (int i = 0; i < 6; ++i) {
            // Stops at the first caption that is not an integer, so an empty or half-filled set of
            // panels gives no time.
            const auto n = TryStrToInt(texts[static_cast<size_t>(i)]);
            if (!n)
                return std::nullopt;
            v[i] = *n;
        }
        TDateTime t = 0;
        // A set of numbers that parse but form no date, such as month 0, is also treated as no
        // time.
        if (!TryEncodeDateTime(v[0], v[1], v[2], v[3], v[4], v[5], t))
            return std::nullopt;
        return t;
    }
    // What `Controller` returns once the window has emptied its panels.
    const std::vector<std::string> kEmpty = std::vector<std::string>(6, "");
};

TEST_F(DateWindow, ShowSelectsAllFillsThePcPanelsAndReadsNothing) {
    DBase->UserLevel = 0;
    // The fixed time has one-digit month, hour, minute and second, so the expected captions show
    // that the PC panels are not zero-padded.
    TADate::PcClock = [] { return EncodeDate(2024, 2, 29) + EncodeTime(7, 8, 9, 0); };
    emulator_.ClearLog();
    TADate* w = Open();
    EXPECT_EQ(w->Sp->Text(), "ALL");
    EXPECT_EQ(Panels({w->Pyy, w->Pmm, w->Pdd, w->Phh, w->Pnn, w->Pss}),
              (std::vector<std::string>{"2024", "2", "29", "7", "8", "9"}));
    EXPECT_EQ(Controller(w), kEmpty);
    EXPECT_TRUE(w->BitBtn2->Visible()); // Transmit at every user level
    EXPECT_FALSE(w->SNo_->Visible());
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Timer->Interval(), 1000);
    // Opening the window and filling the PC panels must send no frame to the controller.
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(DateWindow, TransmitEncodesThePcTimeAndTheClockRunsFromIt) {
    struct Case {
        int year, month, day, hour, minute, second;
        uint16_t words[3];
    };
    // The cases are just after midnight, noon, the last second of a day and a year's end. Each
    // triple is the three words the transmit must write at C10.
    const Case cases[] = {
        {2013, 1, 24, 0, 30, 0, {0x1301, 0x2412, 0x3000}},
        {2013, 1, 24, 12, 5, 0, {0x1301, 0x2432, 0x0500}},
        {2013, 1, 24, 23, 59, 59, {0x1301, 0x2431, 0x5959}},
        {2009, 12, 31, 23, 0, 0, {0x0912, 0x3131, 0x0000}},
    };
    TADate* w = Open();
    Choose(w, 3);
    for (const Case& c : cases) {
        // Labels a failing case by its time, for example 2359 for 23:59:59.
        SCOPED_TRACE(c.hour * 100 + c.minute);
        const TDateTime sent =
            EncodeDate(c.year, c.month, c.day) + EncodeTime(c.hour, c.minute, c.second, 0);
        TADate::PcClock = [sent] { return sent; };
        emulator_.ClearLog();
        Expect({{IDOK, kStored}}, [&] { w->BitBtn2->Click(); });
        const auto writes = Writes();
        // Each transmit must produce exactly two writes in this order: the time block at C10, then
        // the single word 1 at C9.
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].spindle, 3);
        EXPECT_EQ(writes[0].area, 'C');
        EXPECT_EQ(writes[0].address, 10u);
        EXPECT_EQ(writes[0].words, (Words{W(c.words[0]), W(c.words[1]), W(c.words[2])}));
        EXPECT_EQ(writes[1].address, 9u);
        EXPECT_EQ(writes[1].words, Words{1});
        // The panels show the clock read back after the write.
        const auto shown = ControllerTime(w);
        ASSERT_TRUE(shown.has_value());
        // The panels show the clock as read back after the write, so they may have moved on. The
        // date difference is converted from days to seconds and allowed up to 5 s.
        EXPECT_NEAR((*shown - sent) * 86400.0, 0.0, 5.0);
    }
}

// The controller gets the whole second the PC panels show: pressed at
// hh:mm:59.6 its clock is not a second, a minute, an hour or a year ahead.
TEST_F(DateWindow, TransmitKeepsTheWholeSecondOfThePcTime) {
    struct Case {
        int year, month, day, hour, minute;
        uint16_t words[3];
    };
    const Case cases[] = {
        {2024, 5, 7, 22, 15, {0x2405, 0x0730, 0x1559}},
        {2024, 5, 7, 10, 59, {0x2405, 0x0710, 0x5959}},
        {2013, 12, 31, 23, 59, {0x1312, 0x3131, 0x5959}},
    };
    TADate* w = Open();
    Choose(w, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour * 100 + c.minute);
        const TDateTime pressed =
            EncodeDate(c.year, c.month, c.day) + EncodeTime(c.hour, c.minute, 59, 600);
        TADate::PcClock = [pressed] { return pressed; };
        // Calling the timer handler directly refreshes the PC panels from the fixed clock. The
        // second must read "59", which shows the fraction is dropped.
        w->TimerTimer(w->Timer);
        EXPECT_EQ(Panels({w->Pyy, w->Pmm, w->Pdd, w->Phh, w->Pnn, w->Pss}),
                  (std::vector<std::string>{IntToStr(c.year), IntToStr(c.month), IntToStr(c.day),
                                            IntToStr(c.hour), IntToStr(c.minute), "59"}));
        emulator_.ClearLog();
        Expect({{IDOK, kStored}}, [&] { w->BitBtn2->Click(); });
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].address, 10u);
        EXPECT_EQ(writes[0].words, (Words{W(c.words[0]), W(c.words[1]), W(c.words[2])}));
    }
}

TEST_F(DateWindow, AllReceiveEmptiesThePanelsWithoutAFrame) {
    TADate* w = Open();
    Choose(w, 2);
    // Reading spindle 2 first fills the controller panels, so the later check proves that "ALL"
    // empties them.
    w->ComboBoxClick(w->Sp);
    EXPECT_TRUE(ControllerTime(w).has_value());
    Choose(w, 255);
    emulator_.ClearLog();
    // An empty list means no notice may appear. The "ALL" receive empties the panels and sends no
    // frame.
    Expect({}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(Controller(w), kEmpty);
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

TEST_F(DateWindow, AllTransmitIsABroadcastThatClaimsNoAnswer) {
    const TDateTime sent = EncodeDate(2013, 1, 24) + EncodeTime(14, 7, 9, 0);
    TADate::PcClock = [sent] { return sent; };
    TADate* w = Open();
    emulator_.ClearLog();
    // With nothing selected, Open leaves the window on "ALL", so this transmit goes out as a
    // broadcast to spindle 255.
    Expect({{IDOK, kSentToAll}}, [&] { w->BitBtn2->Click(); });
    // Nothing answers a broadcast: the frames may still be on their way.
    ASSERT_TRUE(emulator_.WaitForLog(2, std::chrono::seconds(20)));
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    for (const auto& r : writes)
        EXPECT_EQ(r.spindle, 255);
    EXPECT_EQ(writes[0].address, 10u);
    EXPECT_EQ(writes[1].address, 9u);
    EXPECT_EQ(Controller(w), kEmpty);
    // The history line must name the broadcast address 255, not any one spindle.
    EXPECT_NE(History().find("\"Date setting\",\"255\""), std::string::npos) << History();
    // Every spindle took the time.
    const Words taken = press_->ClockWords(17);
    EXPECT_EQ(taken[0], W(0x1301));
}

TEST_F(DateWindow, AClockWithoutAValidDateWarnsAndASilentOneDoesNot) {
    // Raw clock words let the emulator hold a clock that fails date validation.
    press_->SetRawClockWords(4, {W(0x1300), W(0x2410), W(0x3015)}); // month 0
    TADate* w = Open();
    Choose(w, 4);
    // Receiving such a clock warns with the spindle number and leaves the panels empty instead of
    // showing a bad date.
    Expect({{IDOK, "spindle 4 holds no valid date"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(Controller(w), kEmpty);

    // An empty word list clears the raw words, so the next receive gets a valid clock and fills
    // the panels.
    press_->SetRawClockWords(4, {});
    w->BitBtn1->Click();
    EXPECT_TRUE(ControllerTime(w).has_value());
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    // While reads get no answer, the receive shows no notice at all but still empties the panels.
    Expect({}, [&] { w->BitBtn1->Click(); });
    emulator_.ClearFaults();
    EXPECT_EQ(Controller(w), kEmpty);
}

TEST_F(DateWindow, AFailedTransmitWarnsAndIsStillLogged) {
    emulator_.FaultWritesTo('C', 10, emu::Fault::NoAnswer);
    TADate* w = Open();
    Choose(w, 2);
    Expect({{IDOK, kCommError}}, [&] { w->BitBtn2->Click(); });
    // A transmit that fails is still logged exactly once in the history.
    EXPECT_EQ(HistoryLines("Date setting"), 1);
}

class FormatWindow : public SettingsTest {
protected:
    TCDFmt* Open(int spindle) {
        TCDFmt* w = SettingsTest::Open(CDFmt);
        // The format window's spindle list has no "ALL" entry, so spindle n is at index n - 1.
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
};

TEST_F(FormatWindow, TransmitAsksThenWritesTheFormatAndLogsOnce) {
    TCDFmt* w = Open(6);
    w->DFmt->SetItemIndex(2);
    emulator_.ClearLog();
    Expect({{IDYES, "Transmit the data"}, {IDOK, "transfer has been completed"}},
           [&] { w->BitBtn1->Click(); });
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].spindle, 6);
    EXPECT_EQ(writes[0].area, 'R');
    EXPECT_EQ(writes[0].address, 8u);
    // The selected format's index, 2, becomes the value of word R8 on the spindle.
    EXPECT_EQ(emulator_.Get(6, 'R', 8), 2);
    EXPECT_EQ(HistoryLines("\"Format\""), 1);

    emulator_.ClearLog();
    // Answering No to the question sends nothing and adds no second history line.
    Expect({{IDNO, "Transmit the data"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("\"Format\""), 1);
}

// A format chosen as an accessibility tool chooses it (its radio button's
// toggle or press action) is the only one ticked, and Transmit sends it.
TEST_F(FormatWindow, AFormatChosenThroughAccessibilityIsTheOneTransmitted) {
    TCDFmt* w = Open(4);
    emulator_.Set(4, 'R', 8, 1);
    // Receiving a stored value of 1 first makes the second radio the ticked one, so each case
    // below moves the selection away from it.
    Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    ASSERT_EQ(w->DFmt->ItemIndex(), 1);
    const auto radios = w->DFmt->Widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(radios.size(), 3);
    struct Case {
        int choice;
        QString action;
    };
    // Format 2 is chosen through the toggle action and format 0 through the press action, so both
    // ways of choosing are covered.
    const Case cases[] = {{2, QAccessibleActionInterface::toggleAction()},
                          {0, QAccessibleActionInterface::pressAction()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(radios[c.choice]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::RadioButton);
        ASSERT_NE(a->actionInterface(), nullptr);
        a->actionInterface()->doAction(c.action);
        auto ticked = [&] {
            std::vector<int> out;
            for (int i = 0; i < 3; ++i)
                if (QAccessible::queryAccessibleInterface(radios[i])->state().checked)
                    out.push_back(i);
            return out;
        };
        // The wait lasts until exactly the chosen radio is ticked. It processes events in 20 ms
        // slices and gives up after 10 s.
        QElapsedTimer waited; // the press action clicks a moment later
        waited.start();
        while (ticked() != std::vector<int>{c.choice} && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(ticked(), std::vector<int>{c.choice});
        EXPECT_EQ(w->DFmt->ItemIndex(), c.choice);
        emulator_.ClearLog();
        Expect({{IDYES, "Transmit the data"}, {IDOK, "transfer has been completed"}},
               [&] { w->BitBtn1->Click(); });
        // The transmitted word equals the index chosen through accessibility.
        EXPECT_EQ(emulator_.Get(4, 'R', 8), c.choice);
    }
}

TEST_F(FormatWindow, AReceivedValueBeyondTheFormatsSelectsNoneAndTransmitRefuses) {
    TCDFmt* w = Open(3);
    emulator_.Set(3, 'R', 8, 1);
    Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    EXPECT_EQ(w->DFmt->ItemIndex(), 1);

    emulator_.Set(3, 'R', 8, 3);
    Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    // A stored value of 3 matches none of the three radios, so no format is selected.
    EXPECT_EQ(w->DFmt->ItemIndex(), -1);
    emulator_.ClearLog();
    Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    // The refused transmit writes nothing and logs nothing, and the receives before it add no
    // "Format" line either.
    EXPECT_EQ(HistoryLines("\"Format\""), 0);
}

TEST_F(FormatWindow, AFailedReceiveWarnsAndKeepsTheChoice) {
    TCDFmt* w = Open(3);
    w->DFmt->SetItemIndex(1);
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Expect({{IDOK, kCommError}}, [&] { w->BitBtn2->Click(); });
    emulator_.ClearFaults();
    // A receive that gets no answer warns and leaves the earlier selection as it was.
    EXPECT_EQ(w->DFmt->ItemIndex(), 1);
}

} // namespace
