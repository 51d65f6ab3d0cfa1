// "Others setting" headless through the dialog seam against the emulator's
// settings words.
#include "core/services/ZTQMasterAKeyN.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterCOthe.h"

using namespace settings_test;

namespace {

// The five words in the order they are exchanged.
constexpr uint32_t kAddresses[5] = {47246, 47244, 47147, 47296, 694};

// Fixture for the Others window: opens it on a chosen spindle, seeds the five emulator words the
// window exchanges, and runs Receive.
class OthersWindow : public SettingsTest {
protected:
    // Spindles are counted from 1 and the Sp box from 0, so spindle 5 selects item 4. Opening does
    // not receive; each test calls Receive itself.
    TCOthe* Open(int spindle) {
        TCOthe* w = SettingsTest::Open(COthe);
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    // Writes words[i] to kAddresses[i] in area 'R', so `words` must hold five values in the
    // kAddresses order.
    void Seed(int spindle, const Words& words) {
        for (size_t i = 0; i < 5; ++i)
            emulator_.Set(spindle, 'R', kAddresses[i], words[i]);
    }
    // BitBtn2 is the Receive button. Expect checks that clicking it brings up the listed
    // completion box.
    void Receive(TCOthe* w) {
        Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    }
};

TEST_F(OthersWindow, ReceiveShowsTheWordsAndTransmitSendsTheOppositeYesLists) {
    Seed(5, {4, 8, 300, 1, 0});
    TCOthe* w = Open(5);
    Receive(w);
    EXPECT_EQ(w->Trci->Text(), "4");
    EXPECT_EQ(w->Trmt->Text(), "8");
    EXPECT_EQ(w->Lsi->Text(), "300");
    // The fourth word was 1 and the fifth was 0, yet both show "No": the two Yes/No fields map
    // their words in opposite senses. Choosing "Yes" below therefore sends 0 for Zeca and 1 for
    // OperateHistory.
    EXPECT_EQ(w->Zeca->Text(), "No");
    EXPECT_EQ(w->OperateHistory->Text(), "No");

    w->Trci->SetItemIndex(w->Trci->Items()->IndexOf("10"));
    w->Trmt->SetItemIndex(w->Trmt->Items()->IndexOf("16"));
    w->Lsi->SetText("1000");
    w->Zeca->SetItemIndex(w->Zeca->Items()->IndexOf("Yes"));
    w->OperateHistory->SetItemIndex(w->OperateHistory->Items()->IndexOf("Yes"));
    // The log is cleared so that Writes() returns only the frames from this Transmit.
    emulator_.ClearLog();
    Expect({{IDYES, "Transmit the data"}, {IDOK, "transfer has been completed"}},
           [&] { w->BitBtn1->Click(); });
    const Words sent = {10, 16, 1000, 0, 1};
    const auto writes = Writes();
    // Each of the five values goes out as its own one-word write, in kAddresses order, for example
    // 1000 to 47147.
    ASSERT_EQ(writes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].address, kAddresses[i]);
        EXPECT_EQ(writes[i].words, Words{sent[i]});
    }
    EXPECT_EQ(HistoryLines("Others setting"), 1);

    emulator_.ClearLog();
    // Answering No to the confirmation stops before any frame is sent and before the history is
    // written, so the count stays at the one line from the Transmit above.
    Expect({{IDNO, "Transmit the data"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("Others setting"), 1);
}

// Intervals 0 and 11 match no item in Trci, so the box shows nothing. Transmit then reports
// "invalid", sends nothing and adds no history line.
TEST_F(OthersWindow, ASamplingIntervalOutsideTheListLeavesItBlankAndTransmitRefuses) {
    TCOthe* w = Open(2);
    for (int16_t interval : {0, 11}) {
        SCOPED_TRACE(interval);
        Seed(2, {interval, 1, 10, 0, 1});
        Receive(w);
        EXPECT_EQ(w->Trci->ItemIndex(), -1);
        emulator_.ClearLog();
        Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_EQ(HistoryLines("Others setting"), 0);
}

// A good Receive runs first, so the blank fields after the failed one show that a failed Receive
// clears the earlier values instead of keeping them.
TEST_F(OthersWindow, AFailedReceiveBlanksEveryFieldAndTransmitThenRefuses) {
    Seed(2, {1, 1, 10, 0, 1});
    TCOthe* w = Open(2);
    Receive(w);
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Expect({{IDOK, "Communication"}}, [&] { w->BitBtn2->Click(); });
    emulator_.ClearFaults();
    for (TComboBox* box : {w->Trci, w->Trmt, w->Zeca, w->OperateHistory})
        EXPECT_EQ(box->ItemIndex(), -1) << box->Name();
    EXPECT_EQ(w->Lsi->Text(), "");
    emulator_.ClearLog();
    Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

// Enter in Lsi opens the keypad modally. Its callback types 1001 and Enter, which the keypad
// refuses and stays open. Backspace then leaves 100, and Enter accepts it.
TEST_F(OthersWindow, EnterOpensTheKeypadWhichRefusesAnIntervalAbove1000) {
    TCOthe* w = Open(1);
    w->Lsi->SetText("20");
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& k = dynamic_cast<TAKeyN&>(f);
        EXPECT_EQ(k.Caption(), "Interval");
        for (char c : std::string("1001\r"))
            k.FormKeyPress(&k, c);
        EXPECT_EQ(k.ModalResult(), mrNone); // refused: still open
        for (char c : std::string("\b\r"))
            k.FormKeyPress(&k, c);
    });
    char enter = '\r';
    // The key is passed by reference. Setting it to 0 consumes the Enter, which the next check
    // relies on.
    w->EditKeyPress(w->Lsi, enter);
    EXPECT_EQ(enter, 0);
    // Done confirms that the modal callback actually ran.
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Lsi->Text(), "100");
}

} // namespace
