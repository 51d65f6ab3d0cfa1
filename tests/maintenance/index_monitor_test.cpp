// "Index" headless against the emulator: the chosen spindles are read into
// their cells, and the keypad on a value cell writes a spindle's index.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCInde.h"
#include "platform/Format.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/maintenance/MonitorsFixture.h"

#include <initializer_list>
#include <set>

using namespace monitors_test;

namespace {

// D000220 holds a spindle's index. A keypad write also sets R047251 to the same value, as the
// keypad test checks.
constexpr uint32_t kIndex = 220;       // D000220
constexpr uint32_t kIndexCopy = 47251; // R047251

class IndexMonitor : public MonitorsTest {
protected:
    void TearDown() override {
        if (CInde)
            CInde->Free();
        MonitorsTest::TearDown();
    }
    TCInde* Open() {
        auto* w = new TCInde(nullptr);
        CInde = w;
        // The test ticks by hand.
        w->Timer->SetEnabled(false);
        return w;
    }
    // Chooses the spindles through "Select" as a user does.
    void Choose(TCInde* w, std::initializer_list<int> spindles) {
        // The seam runs the handler when the Select dialog is shown modally. Because each listed
        // button is clicked rather than set, a spindle that is already chosen is taken out again.
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            auto& d = dynamic_cast<TASele&>(f);
            for (int s : spindles)
                ClickAsUser(d.SpeedButtons[static_cast<size_t>(s)]);
            d.BitBtn1->Click();
        });
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    // The keypad on the cell of `spindle` opened by Enter; `keys` are typed
    // into it ("\x1b" cancels).
    void EnterIndex(TCInde* w, int spindle, const std::string& keys) {
        // By the cells the tests read, spindles 1 to 16 have their value in column 1 and 17 to 32
        // in column 3: spindle 5 is at row 4, and spindle 20 at column 3, row 3.
        ASSERT_TRUE(w->StringGrid->FocusCell(TCInde::ValueCol(spindle), TCInde::RowOf(spindle)));
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            // "%2.2d" pads to two digits, so spindle 3 gives "SP No.03".
            EXPECT_EQ(k.Caption(), Format("SP No.%2.2d", spindle));
            EXPECT_FALSE(w->Timer->Enabled()); // no tick while the keypad is open
            for (char c : keys)
                k.FormKeyPress(&k, c);
        });
        // The timer is enabled before Enter so the test can see it stopped while the keypad is
        // open and running again after. It is disabled at the end so ticks stay manual.
        w->Timer->SetEnabled(true);
        KeyAsUser(w->StringGrid, Qt::Key_Return, "\r");
        EXPECT_TRUE(seam.Done());
        EXPECT_TRUE(w->Timer->Enabled());
        w->Timer->SetEnabled(false);
    }
    // Collects the spindles of valid read requests in the emulator's log since its last ClearLog.
    std::set<int> SpindlesRead() {
        std::set<int> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'R')
                out.insert(e.request.spindle);
        return out;
    }
};

TEST_F(IndexMonitor, OnlyChosenSpindlesAreReadAndSeventeenOpensTheSecondPair) {
    emulator_.Set(1, 'D', kIndex, 111);
    emulator_.Set(17, 'D', kIndex, W(54321));
    emulator_.Set(5, 'D', kIndex, 5);
    emulator_.SilenceSpindle(5);
    TCInde* w = Open();
    // Column 0 labels spindles 01 to 16 and column 2 labels 17 to 32, row by row; each value
    // column sits to the right of its label.
    EXPECT_EQ(w->StringGrid->Cells(0, 0), "01");
    EXPECT_EQ(w->StringGrid->Cells(2, 0), "17");
    EXPECT_EQ(w->StringGrid->Cells(2, 15), "32");
    Choose(w, {1, 5, 17});
    // The log is cleared so only this tick's reads count. Silenced spindle 5 is still asked, so it
    // shows "Error", while unchosen spindles stay empty.
    emulator_.ClearLog();
    w->TimerTimer(w->Timer);
    EXPECT_EQ(SpindlesRead(), (std::set<int>{1, 5, 17}));
    EXPECT_EQ(w->StringGrid->Cells(1, 0), "111");
    EXPECT_EQ(w->StringGrid->Cells(3, 0), "54321"); // read unsigned
    EXPECT_EQ(w->StringGrid->Cells(1, 4), "Error");
    EXPECT_EQ(w->StringGrid->Cells(1, 1), "");
    EXPECT_EQ(w->StringGrid->Cells(3, 15), "");

    // A spindle taken out of the choice is emptied on the next tick.
    Choose(w, {5});
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->StringGrid->Cells(1, 4), "");
    EXPECT_EQ(w->StringGrid->Cells(1, 0), "111");
}

TEST_F(IndexMonitor, TheKeypadWritesBothIndexWordsOfItsSpindleAndLogsEveryAttempt) {
    emulator_.Set(17, 'D', kIndex, 7);
    TCInde* w = Open();
    Choose(w, {17});
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->StringGrid->Cells(3, 0), "7");
    emulator_.ClearLog();
    // "\r" ends the entry. The value goes to both index words of spindle 17, and every write in
    // the log is to that spindle.
    EnterIndex(w, 17, "1234\r");
    EXPECT_EQ(emulator_.Get(17, 'D', kIndex), 1234);
    EXPECT_EQ(emulator_.Get(17, 'R', kIndexCopy), 1234);
    for (const auto& r : Writes())
        EXPECT_EQ(r.spindle, 17);
    EXPECT_EQ(Occurrences(History(), "\"Index\",\"17\",\"Transmit\""), 1);

    // A failed write shows nothing and is logged all the same.
    emulator_.FaultWritesTo('D', kIndex, emu::Fault::NoAnswer);
    EnterIndex(w, 17, "99\r");
    emulator_.ClearFaults();
    EXPECT_EQ(emulator_.Get(17, 'D', kIndex), 1234);
    EXPECT_EQ(Occurrences(History(), "\"Index\",\"17\",\"Transmit\""), 2);
}

TEST_F(IndexMonitor, CancellingTheKeypadWritesAndLogsNothing) {
    TCInde* w = Open();
    Choose(w, {3});
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->StringGrid->Cells(1, 2), "0");
    emulator_.ClearLog();
    // Escape closes the keypad with no write and no history line.
    EnterIndex(w, 3, "\x1b");
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(History(), "");
}

TEST_F(IndexMonitor, NoKeypadOnAnErrorOrAnEmptyCell) {
    emulator_.SilenceSpindle(2);
    TCInde* w = Open();
    Choose(w, {2});
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->StringGrid->Cells(1, 1), "Error");
    // Spindle 4 is not chosen, so its cell is empty. Enter on it, as on spindle 2's error cell,
    // must show no modal form.
    GTestSeam seam; // any keypad would fail the test
    for (int spindle : {2, 4}) {
        ASSERT_TRUE(w->StringGrid->FocusCell(1, TCInde::RowOf(spindle)));
        KeyAsUser(w->StringGrid, Qt::Key_Return, "\r");
    }
    EXPECT_TRUE(seam.Log.empty());
}

// A press and release of `button` in the middle of a cell.
void ClickCell(TStringGrid* g, int col, int row, Qt::MouseButton button) {
    const TRect cell = g->CellRect(col, row);
    // The centre of the cell in widget coordinates; the global position is mapped from the grid's
    // widget.
    const QPointF at((cell.left + cell.right) / 2.0, (cell.top + cell.bottom) / 2.0);
    const QPointF global = g->Widget()->mapToGlobal(at);
    // The press carries the button in its buttons state and the release carries none, as in a real
    // click.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(g->Widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(g->Widget(), &release);
}

TEST_F(IndexMonitor, ALeftClickOnAValueCellOpensTheKeypadAndLabelsCannotBeChosen) {
    TCInde* w = Open();
    Choose(w, {20});
    w->TimerTimer(w->Timer);
    // Column 2 holds labels, and FocusCell refuses them.
    EXPECT_FALSE(w->StringGrid->FocusCell(2, 3)); // a label
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        for (char c : std::string("65535\r"))
            k.FormKeyPress(&k, c);
    });
    ClickCell(w->StringGrid, 2, 3, Qt::LeftButton);  // a label opens nothing
    ClickCell(w->StringGrid, 3, 3, Qt::RightButton); // nor does the right button
    // The one handler still pending shows that neither click opened the keypad.
    EXPECT_EQ(seam.Pending(), 1u);
    ClickCell(w->StringGrid, 3, 3, Qt::LeftButton);
    EXPECT_TRUE(seam.Done());
    // Get returns a signed word, so the value is cast to 16 bits to check that 65535 was stored.
    EXPECT_EQ(static_cast<uint16_t>(emulator_.Get(20, 'D', kIndex)), 65535);
}

TEST_F(IndexMonitor, EscapeClosesAndTheMenuOpensOneWindowWithNoChoice) {
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorIndex, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CInde, nullptr);
    // Opened from the menu, the window runs its own timer at 1000 ms, unlike the hand-ticked Open.
    EXPECT_TRUE(CInde->Timer->Enabled());
    EXPECT_EQ(CInde->Timer->Interval(), 1000);
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorIndex, context, [](int) {}),
              DispatchOutcome::BroughtToFront);
    // After Escape closes the window and the menu reopens it, the flag is 0 again, so a choice is
    // not kept across windows.
    CInde->SelectFlags[0] = 1;
    KeyAsUser(CInde->StringGrid, Qt::Key_Escape, "\x1b");
    Application->ProcessMessages();
    EXPECT_EQ(CInde, nullptr);
    MainDispatcher().Dispatch(cmd::MonitorIndex, context, [](int) {});
    ASSERT_NE(CInde, nullptr);
    EXPECT_EQ(CInde->SelectFlags[0], 0u);
    MainDispatcher().Clear();
}

} // namespace
