// The stroke monitor against the emulator: speed, stroke and load from the
// raw motor values and the tool record, the bar and the marks of the press
// drawing, and what it shows when the tool gives nothing to scale by.
#include "maintenance/ZTQMasterCDebu6.h"
#include "platform/Convert.h"
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtCtrls2.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/DebugToolFixture.h"
#include "tests/support/LanguageCheck.h"

#include <cmath>

using namespace monitors_test;

namespace {

class StrokeMonitor : public DebugToolTest {
protected:
    void TearDown() override {
        if (CDebu6)
            CDebu6->Free();
        Application->ProcessMessages();
        DebugToolTest::TearDown();
    }
    // The window on spindle 1 with its first tick run; the timer is left
    // to the test.
    TCDebu6* Open() {
        auto* w = new TCDebu6(nullptr);
        CDebu6 = w;
        w->Timer->SetEnabled(false);
        return w;
    }
    // C000330: motor speed (rpm, 16.16), count, a fourth value and the
    // load, each of the last two x 100.
    void SetMotor(double rpm, int32_t count, int32_t loadHundredths) {
        Words w = Pair(static_cast<int32_t>(std::lround(rpm * 65536.0)));
        for (int32_t v : {count, 777, loadHundredths}) {
            const Words p = Pair(v);
            w.insert(w.end(), p.begin(), p.end());
        }
        emulator_.SetWords(1, 'C', 330, w);
    }
    static int Cut(double v) { return static_cast<int>(std::trunc(v)); }
};

// The seeded tool: gear 5.000, lead 5.00 mm, 8192 pulses, stroke 150.00 mm;
// 600 rpm is 10 mm/s and 81920 pulses are 10 mm.
TEST_F(StrokeMonitor, ShowsSpeedStrokeAndLoadWithTheBarAndTheMarks) {
    emulator_.SetWords(1, 'R', 47100, Pair(1250)); // home 12.50 mm
    SetMotor(600, 81920, 2512);
    TCDebu6* w = Open();
    EXPECT_EQ(w->MStr->Caption(), "150.00mm");
    EXPECT_EQ(w->Off->Caption(), "10.00 mm");
    EXPECT_EQ(w->SHom2->Caption(), "System home ( 12.50mm )");
    const int top = w->Image2->Top();
    EXPECT_EQ(w->Bevel1->Top(), Cut(w->Bevel4->Height() * 10.0 / 150.0 + top - 1));
    EXPECT_EQ(w->Bevel3->Top(), w->Bevel1->Top() + 1);
    EXPECT_EQ(w->Bevel3->Top() + w->Bevel3->Height(), w->Bevel2->Top());
    EXPECT_EQ(w->SHom1->Top(), Cut((12.5 + 10.0) * w->Bevel3->Height() / 150.0 + top));
    EXPECT_TRUE(w->SHom1->Visible());
    EXPECT_EQ(w->SHom2->Top() + w->SHom2->Height() / 2, w->SHom1->Top());
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Spd->Caption(), "10.00");
    EXPECT_EQ(w->Str->Caption(), "10.00");
    EXPECT_EQ(w->Loa->Caption(), "25.12");
    EXPECT_EQ(w->Image2->Height(), Cut(20.0 * (w->Bevel3->Height() + 1) / 150.0));
    EXPECT_GT(w->Image2->Height(), 0);
    EXPECT_TRUE(w->Timer->Enabled());
}

TEST_F(StrokeMonitor, AToolWithNothingToDivideByShowsZero) {
    const struct {
        const char* name;
        int word;  // of the tool block
        bool pair; // a 32-bit value
        const char *speed, *stroke;
    } cases[] = {
        {"gear rate 0", 2, true, "0.00", "0.00"},
        {"encoder pulses 0", 46, true, "10.00", "0.00"},
        {"lead 0", 7, false, "0.00", "0.00"},
    };
    SetMotor(600, 81920, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTool(1);
        if (c.pair)
            SetToolPair(1, c.word, 0);
        else
            SetToolWord(1, c.word, 0);
        TCDebu6* w = Open();
        w->TimerTimer(w->Timer);
        EXPECT_EQ(w->Spd->Caption(), c.speed);
        EXPECT_EQ(w->Str->Caption(), c.stroke);
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(StrokeMonitor, AStrokeBelowMinusTheOffsetGivesNoBar) {
    SetMotor(0, -20 * 8192, 0); // -20 mm, the offset is 10 mm
    TCDebu6* w = Open();
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Str->Caption(), "-20.00");
    EXPECT_EQ(w->Image2->Height(), 0);
}

TEST_F(StrokeMonitor, NoMaximumStrokeDrawsNoBarAndNoHomeMark) {
    SetToolPair(1, 8, 0);
    SetMotor(600, 81920, 100);
    TCDebu6* w = Open();
    EXPECT_FALSE(w->SHom1->Visible());
    EXPECT_EQ(w->MStr->Caption(), "0.00mm");
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Str->Caption(), "10.00");
    EXPECT_EQ(w->Image2->Height(), 0);
}

TEST_F(StrokeMonitor, AnUnreadableToolStopsTheMonitor) {
    emulator_.Set(1, 'R', 680, 0); // no tool
    auto* w = new TCDebu6(nullptr);
    CDebu6 = w;
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_EQ(w->SHom2->Caption(), "System home ( Error )");
    EXPECT_EQ(w->SHom1->Top(), w->Image2->Top());
    EXPECT_EQ(w->MStr->Caption(), "");
    EXPECT_EQ(w->Spd->Caption(), "");
    EXPECT_EQ(w->Image2->Height(), 0);
    // Choosing the spindle again retries.
    emulator_.Set(1, 'R', 680, 1);
    w->SpChange(w->Sp);
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->MStr->Caption(), "150.00mm");
}

TEST_F(StrokeMonitor, AFailedTickEmptiesTheValuesAndGoesOn) {
    SetMotor(600, 81920, 100);
    TCDebu6* w = Open();
    w->TimerTimer(w->Timer);
    ASSERT_GT(w->Image2->Height(), 0);
    emulator_.SilenceSpindle(1);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Spd->Caption(), "");
    EXPECT_EQ(w->Loa->Caption(), "");
    EXPECT_EQ(w->Image2->Height(), 0);
    EXPECT_EQ(w->MStr->Caption(), "150.00mm");
    EXPECT_TRUE(w->Timer->Enabled());
}

TEST_F(StrokeMonitor, TheWindowShowsItsShippedTexts) {
    ExpectTranslatedAsShipped(Open(), "CDebu6");
}

TEST_F(StrokeMonitor, SettingsAreBoundedAndEscapeCloses) {
    const std::string file = FormsFile();
    WritePrivateProfileString("CDebu6", "TimerInterval", "20", file);
    WritePrivateProfileString("CDebu6", "StrokeOffset", "abc", file);
    WritePrivateProfileString("CDebu6", "SpindleIndex", "40", file);
    TCDebu6* w = Open();
    EXPECT_EQ(w->Timer->Interval(), 400);
    EXPECT_DOUBLE_EQ(w->StrokeOffset, 10.0);
    EXPECT_EQ(w->Sp->ItemIndex(), 0);
    WritePrivateProfileString("CDebu6", "StrokeOffset", "5", file);
    w->Sp->SetItemIndex(2);
    char key = 27;
    w->FormKeyPress(w, key);
    EXPECT_EQ(key, 0);
    Application->ProcessMessages();
    EXPECT_EQ(CDebu6, nullptr);
    EXPECT_EQ(GetPrivateProfileString("CDebu6", "SpindleIndex", "", file), "2");
    EXPECT_EQ(GetPrivateProfileString("CDebu6", "TimerInterval", "", file), "400");
    EXPECT_EQ(StrToFloatDef(GetPrivateProfileString("CDebu6", "StrokeOffset", "", file), 0), 10.0);
}

// The offset is written with a point, so it reads back the same under a
// decimal comma and under a decimal point alike.
TEST_F(StrokeMonitor, TheOffsetReadsBackUnderEitherDecimalSeparator) {
    for (const char written : {',', '.'})
        for (const char read : {',', '.'}) {
            SCOPED_TRACE(std::string("written with ") + written + ", read with " + read);
            SetDecimalSeparatorOverride(written);
            TCDebu6* w = Open();
            w->StrokeOffset = -12.375;
            w->Close();
            Application->ProcessMessages();
            ASSERT_EQ(CDebu6, nullptr);
            SetDecimalSeparatorOverride(read);
            w = Open();
            EXPECT_DOUBLE_EQ(w->StrokeOffset, -12.375);
            w->StrokeOffset = 10.0;
            w->Close();
            Application->ProcessMessages();
        }
    SetDecimalSeparatorOverride(0);
    EXPECT_EQ(GetPrivateProfileString("CDebu6", "StrokeOffset", "", FormsFile()), "10");
}

} // namespace
