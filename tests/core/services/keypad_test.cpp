// The numeric keypad, driven as a user drives it inside a scripted modal run.
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Locale.h"
#include "tests/ui/UiTestSupport.h"

#include <cstring>
#include <functional>

namespace {

// Starts from a value-initialised ValueRange so every byte of caption and unit is zero; strncpy
// copies at most size - 1 characters, so a caption that is too long is cut short and still ends in
// a terminator.
ValueRange Range(double min, double max, int decimals, const char* caption, const char* unit) {
    ValueRange r{};
    r.min = min;
    r.max = max;
    r.decimals = decimals;
    std::strncpy(r.caption, caption, sizeof r.caption - 1);
    std::strncpy(r.unit, unit, sizeof r.unit - 1);
    return r;
}

// Each test runs one keypad session: the fixture fixes the decimal separator and counts beeps, and
// Run builds the global keypad, hands it to the script and returns what ExecuteKeypad returned.
class Keypad : public ::testing::Test {
protected:
    void SetUp() override {
        // With '.' forced, captions such as "-320.00 to 320.00 kN" do not depend on the machine's
        // locale; TearDown passes 0 to clear the override again.
        SetDecimalSeparatorOverride('.');
        beeps = 0;
        // Rejections are counted through this hook rather than sounded, so a test can check that
        // exactly one beep came from one rejected Enter.
        TAKeyN::Beep = [this] { ++beeps; };
    }
    void TearDown() override { SetDecimalSeparatorOverride(0); }

    // Runs the keypad on `range` and `current`; `act` works inside the modal
    // run and must end it (Enter accepted or ESC on an untouched entry).
    std::string Run(const ValueRange& range, const std::string& current,
                    std::function<void(TAKeyN&)> act) {
        // The seam runs `act` once the keypad's modal loop starts; Done then shows that the script
        // really ran and the loop ended.
        GTestSeam seam;
        seam.Modal([&](TForm& f) { act(static_cast<TAKeyN&>(f)); });
        AKeyN = new TAKeyN(nullptr);
        const std::string result = AKeyN->ExecuteKeypad(&range, current);
        delete AKeyN;
        // The global is expected to be reset by the keypad's own destruction, not by this fixture.
        EXPECT_EQ(AKeyN, nullptr);
        EXPECT_TRUE(seam.Done());
        return result;
    }
    // Typed characters go through FormKeyPress, the same handler the keyboard reaches: '\r' is
    // Enter, '\b' backspace and '\x1b' ESC.
    static void Keys(TAKeyN& k, const std::string& keys) {
        for (char c : keys)
            k.FormKeyPress(&k, c);
    }
    // Buttons are found by their tag, which is the character code they stand for: 45 '-', 13
    // Enter, 27 ESC; 127 toggles HEX and 126 clears the entry.
    static void Press(TAKeyN& k, int tag) { ClickAsUser(k.KeyButton(tag)); }
    int beeps = 0;
};

TEST_F(Keypad, SignedRangeWithTwoDecimals) {
    const auto range = Range(-320, 320, 2, "Load", "kN");
    const std::string r = Run(range, "12.5", [](TAKeyN& k) {
        EXPECT_EQ(k.Ran->Caption(), "-320.00 to 320.00 kN");
        EXPECT_EQ(k.Caption(), "Load");
        // maxLength follows the widest value in the range: "-320.00" is seven characters.
        EXPECT_EQ(k.maxLength, 7);
        EXPECT_TRUE(k.KeyButton(45)->Enabled());
        EXPECT_FALSE(k.HexButton()->Enabled());
        EXPECT_TRUE(k.KeyButton('.')->Enabled());
        // Silver marks the untouched initial value: the first key replaces it, so "-" on "12.5"
        // leaves a lone sign and the entry turns black once edited.
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kSilver);
        Press(k, 45); // "-" on 12.5 leaves only the sign
        EXPECT_EQ(k.Ans->Caption(), "-");
        Keys(k, "1.5.2"); // the second separator is ignored
        EXPECT_EQ(k.Ans->Caption(), "-1.52");
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kBlack);
        Press(k, 13);
    });
    EXPECT_EQ(r, "-1.52");
}

// In 0..3 with no decimals, "5" is refused on Enter: the entry turns red, one beep sounds and the
// modal result stays mrNone; a backspace turns it black again.
TEST_F(Keypad, OutOfRangeTurnsRedAndBeepsThenAnEditIsAccepted) {
    const auto range = Range(0, 3, 0, "Count", "");
    const std::string r = Run(range, "1", [this](TAKeyN& k) {
        EXPECT_FALSE(k.KeyButton(45)->Enabled());  // no "-" for min >= 0
        EXPECT_FALSE(k.KeyButton('.')->Enabled()); // no separator for 0 decimals
        EXPECT_TRUE(k.HexButton()->Enabled());
        Keys(k, "5\r");
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kRed);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(k.ModalResult(), mrNone); // still open
        Keys(k, "\b");
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kBlack);
        Keys(k, "2\r");
    });
    EXPECT_EQ(r, "2");
}

// Enter alone still range-checks the initial text and rewrites it with the range's decimals: "3"
// becomes "3.00", the unit after "-0.75" is dropped, and "abc" reads as 0, giving "0.0" with one
// decimal.
TEST_F(Keypad, EnterOnTheUntouchedValueChecksAndReformatsIt) {
    EXPECT_EQ(Run(Range(0, 10, 2, "X", "mm"), "3", [](TAKeyN& k) { Keys(k, "\r"); }), "3.00");
    // A field shown with a unit keeps its number.
    EXPECT_EQ(Run(Range(-2, 2, 2, "X", "mm"), "-0.75 mm", [](TAKeyN& k) { Keys(k, "\r"); }),
              "-0.75");
    // Non-numeric text counts as 0 and is accepted when 0 lies in the range.
    EXPECT_EQ(Run(Range(-5, 5, 1, "X", ""), "abc", [](TAKeyN& k) { Keys(k, "\r"); }), "0.0");
}

// ".5" on the silver "4.000" replaces it instead of appending, and Enter formats the new 0.5 with
// three decimals.
TEST_F(Keypad, SeparatorOnASilverEntryStartsANewEntry) {
    const std::string r =
        Run(Range(0, 10, 3, "X", ""), "4.000", [](TAKeyN& k) { Keys(k, ".5\r"); });
    EXPECT_EQ(r, "0.500");
}

// kHexDecimals switches the keypad into hex from the start: 255 shows as FF, the range as 0 to
// FFFF, and the typed 1F comes back in decimal as 31.
TEST_F(Keypad, HexadecimalEntry) {
    const auto range = Range(0, 65535, kHexDecimals, "Address", "h");
    const std::string r = Run(range, "255", [](TAKeyN& k) {
        EXPECT_TRUE(k.HexButton()->Down());
        EXPECT_EQ(k.Ran->Caption(), "0 to FFFF h");
        EXPECT_EQ(k.Ans->Caption(), "FF");
        EXPECT_EQ(k.Height(), TAKeyN::kHexHeight);
        EXPECT_TRUE(k.KeyButton('F')->Visible());
        Keys(k, "1F\r");
    });
    EXPECT_EQ(r, "31");
}

// In hex a negative bound is shown as its 32-bit two's complement, so -10 becomes FFFFFFF6 while
// 100 becomes 64 and 20 becomes 14; the typed 7 is discarded and switching back shows 20 again.
TEST_F(Keypad, HexKeyTogglesTheModeAndDiscardsTheTyping) {
    const std::string r = Run(Range(-10, 100, 0, "N", "ms"), "20", [](TAKeyN& k) {
        EXPECT_FALSE(k.KeyButton('A')->Visible());
        Keys(k, "7");
        Press(k, 127);
        EXPECT_TRUE(k.HexButton()->Down());
        EXPECT_EQ(k.Ran->Caption(), "FFFFFFF6 to 64 ms");
        EXPECT_EQ(k.Ans->Caption(), "14");
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kSilver);
        Press(k, 127);
        EXPECT_FALSE(k.HexButton()->Down());
        EXPECT_EQ(k.Ran->Caption(), "-10 to 100 ms");
        EXPECT_EQ(k.Ans->Caption(), "20");
        EXPECT_EQ(k.Height(), TAKeyN::kNormalHeight);
        Keys(k, "\r");
    });
    EXPECT_EQ(r, "20");
}

// The entry accepts nine hex digits, but nine F's exceed 32 bits and are refused; after one
// backspace FFFFFFFF is returned signed, as -1.
TEST_F(Keypad, HexEntryThatDoesNotFitIsRejected) {
    // Eight digits fit the entry; the ninth would not fit 32 bits.
    const std::string r =
        Run(Range(-2147483648.0, 4294967295.0, kHexDecimals, "W", ""), "0", [this](TAKeyN& k) {
            EXPECT_EQ(k.maxLength, 11);
            Keys(k, "FFFFFFFFF\r");
            EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kRed);
            EXPECT_EQ(beeps, 1);
            Keys(k, "\b\r"); // FFFFFFFF: -1 signed and 4294967295 unsigned are in range
        });
    EXPECT_EQ(r, "-1");
}

// 4294967296 is 2 to the power 32; it lies inside the range but is refused instead of wrapping to
// 0.
TEST_F(Keypad, DecimalEntryBeyond32BitsIsRejectedNotWrapped) {
    const std::string r = Run(Range(-1e12, 1e12, 0, "Big", ""), "0", [this](TAKeyN& k) {
        Keys(k, "4294967296\r");
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kRed);
        EXPECT_EQ(beeps, 1);
        Keys(k, "\x1b\r"); // ESC restores the initial value, Enter accepts it
    });
    EXPECT_EQ(r, "0");
}

// The first ESC restores the silver initial value and leaves the keypad open; the second ESC, on
// an untouched entry, closes it, and an empty string is the cancel result.
TEST_F(Keypad, EscRestoresThenCancels) {
    const std::string r = Run(Range(0, 100, 0, "N", ""), "42", [](TAKeyN& k) {
        Keys(k, "7");
        EXPECT_EQ(k.Ans->Caption(), "7");
        Press(k, 27);
        EXPECT_EQ(k.Ans->Caption(), "42");
        EXPECT_EQ(k.Ans->Font()->Color(), TAKeyN::kSilver);
        EXPECT_EQ(k.ModalResult(), mrNone);
        Press(k, 27);
    });
    EXPECT_EQ(r, ""); // the field keeps its old text
}

// "3000" is the widest value, so four digits are allowed and "123456" keeps "1234"; tag 126 clears
// the entry before "2999" is typed.
TEST_F(Keypad, DigitsBeyondTheMaximumLengthAreIgnored) {
    const std::string r = Run(Range(100, 3000, 0, "ACC+", "ms"), "500", [](TAKeyN& k) {
        EXPECT_EQ(k.maxLength, 4);
        Keys(k, "123456");
        EXPECT_EQ(k.Ans->Caption(), "1234");
        Keys(k, "abc"); // lower-case letters are ignored
        EXPECT_EQ(k.Ans->Caption(), "1234");
        Press(k, 126);
        EXPECT_EQ(k.Ans->Caption(), "");
        Keys(k, "2999\r");
    });
    EXPECT_EQ(r, "2999");
}

// These are real key events sent to the answer label; the Delete key's character 127 must not
// toggle HEX even though the HEX button has that tag.
TEST_F(Keypad, KeyboardKeysReachTheKeyHandler) {
    const std::string r = Run(Range(0, 100, 0, "N", ""), "1", [](TAKeyN& k) {
        KeyAsUser(k.Ans, Qt::Key_9, "9");
        KeyAsUser(k.Ans, Qt::Key_Delete, QString(QChar(127))); // not the HEX key
        EXPECT_FALSE(k.HexButton()->Down());
        KeyAsUser(k.Ans, Qt::Key_4, "4");
        EXPECT_EQ(k.Ans->Caption(), "94");
        KeyAsUser(k.Ans, Qt::Key_Return, "\r");
    });
    EXPECT_EQ(r, "94");
}

// With ',' as separator the range caption uses commas and ends in a space from the empty unit,
// button 11 shows and sends ',', and "2" "," "5" returns "2,50".
TEST_F(Keypad, LocaleSeparatorIsTheKeyAndTheFormat) {
    SetDecimalSeparatorOverride(',');
    const std::string r = Run(Range(0, 10, 2, "X", ""), "1,00", [](TAKeyN& k) {
        EXPECT_EQ(k.Ran->Caption(), "0,00 to 10,00 ");
        EXPECT_EQ(k.SpeedButtons[11]->Caption(), ",");
        EXPECT_EQ(k.SpeedButtons[11]->Tag, ',');
        Keys(k, "2");
        Press(k, ',');
        Keys(k, "5\r");
    });
    EXPECT_EQ(r, "2,50");
}

} // namespace
