// The Receive selection dialog: its settings, its outputs and the keypad.
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Profile.h"
#include "results/ZTQMasterCNumeRs.h"
#include "tests/results/ResultsFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Fixture for the receive selection dialog; the two fields below are the dialog's output targets,
// read by each test after `Run` returns.
class ReceiveSelectionTest : public results_test::ResultsTest {
protected:
    // Runs the dialog with the act; answers the modal result.
    int Run(std::function<void(TCNumeRs&)> act) {
        // The seam holds a script for the next modal form, so `act` runs while `ShowModal` is
        // blocked and must end the dialog itself, by OK, by Cancel or through the keypad.
        GTestSeam seam;
        seam.Modal([act](TForm& f) { act(dynamic_cast<TCNumeRs&>(f)); });
        // The dialog gets the addresses of `spindle` and `count`; the cancel test shows that they
        // stay untouched unless OK is pressed.
        auto* dlg = new TCNumeRs(nullptr, &spindle, &count);
        const int result = dlg->ShowModal();
        // `Done` checks that the queued script really ran, so a dialog that never went modal fails
        // here.
        EXPECT_TRUE(seam.Done());
        Application->ProcessMessages();
        return result;
    }
    // Both start at -1, so a test can tell "never written" apart from a written zero.
    std::int32_t spindle = -1;
    std::int32_t count = -1;
};

TEST_F(ReceiveSelectionTest, OkAnswersTheChosenSpindleAndCount) {
    // The stored index is zero-based and the answer is one-based: `SpIndex=2` selects the third of
    // the 32 items, shown as "03", and OK gives spindle 3.
    WriteForms("[CNumeRs]\nSpIndex=2\nReceiveCount=250\n");
    EXPECT_EQ(Run([](TCNumeRs& d) {
                  EXPECT_EQ(d.Sp->Items()->Count(), 32);
                  EXPECT_EQ(d.Sp->Text(), "03");
                  d.BitBtn1->Click();
              }),
              mrOk);
    EXPECT_EQ(spindle, 3);
    EXPECT_EQ(count, 250);
}

TEST_F(ReceiveSelectionTest, StoredValuesThatAreNoChoiceGiveZero) {
    // Index 40 lies past the 32 items, so nothing is selected and OK writes spindle 0; the count
    // "abc" is not a number and also gives 0.
    WriteForms("[CNumeRs]\nSpIndex=40\nReceiveCount=abc\n");
    Run([](TCNumeRs& d) {
        EXPECT_EQ(d.Sp->ItemIndex(), -1);
        d.BitBtn1->Click();
    });
    EXPECT_EQ(spindle, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(ReceiveSelectionTest, CancelWritesNothingButTheSettingsAreSaved) {
    // With no Forms file written, the count box shows its default of "100".
    EXPECT_EQ(Run([](TCNumeRs& d) {
                  EXPECT_EQ(d.Num->Text(), "100");
                  d.Sp->SetItemIndex(5);
                  d.BitBtn2->Click();
              }),
              mrCancel);
    EXPECT_EQ(spindle, -1);
    EXPECT_EQ(count, -1);
    // The settings are saved even on Cancel: the chosen index 5 and the unchanged count 100 reach
    // the profile, while the output fields keep -1.
    EXPECT_EQ(GetPrivateProfileString("CNumeRs", "SpIndex", "", FormsFile()), "5");
    EXPECT_EQ(GetPrivateProfileString("CNumeRs", "ReceiveCount", "", FormsFile()), "100");
}

TEST_F(ReceiveSelectionTest, TheKeypadTakesOnlyCountsFrom10To4000) {
    auto type = [](TAKeyN& k, const std::string& keys) {
        for (char c : keys) {
            char key = c;
            // Each key goes through a local copy, because `FormKeyPress` takes the key by
            // reference and may change it.
            k.FormKeyPress(&k, key);
        }
    };
    // The three keypad scripts are used in order, one for each time the keypad opens: "5" is
    // refused, "4001" is refused and then escaped, "2000" is accepted.
    Run([&](TCNumeRs& d) {
        GTestSeam keypad;
        keypad.Modal([&](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            EXPECT_EQ(k.Caption(), "Number");
            EXPECT_EQ(AKeyN, &k); // the keypad is kept in its global pointer
            type(k, "5\r");       // refused: the keypad stays open
            EXPECT_EQ(k.ModalResult(), mrNone);
            type(k, "\x1b\x1b"); // back to the old text, then cancel
        });
        keypad.Modal([&](TForm& f) { type(dynamic_cast<TAKeyN&>(f), "4001\r\x1b\x1b"); });
        keypad.Modal([&](TForm& f) { type(dynamic_cast<TAKeyN&>(f), "2000\r"); });
        // The first two clicks each open the keypad, and the refused entries leave the count at
        // "100".
        d.NumClick(d.Num);
        EXPECT_EQ(d.Num->Text(), "100");
        d.NumClick(d.Num);
        EXPECT_EQ(d.Num->Text(), "100");
        // 13 is the carriage return, so Enter in the count box opens the keypad a third time.
        char enter = 13;
        d.NumKeyPress(d.Num, enter);
        EXPECT_EQ(d.Num->Text(), "2000");
        EXPECT_TRUE(keypad.Done());
        EXPECT_EQ(AKeyN, nullptr); // and let go of once it is deleted
        d.BitBtn1->Click();
    });
    EXPECT_EQ(count, 2000);
}

} // namespace
