// "Communication test" headless against the emulator: the start and stop
// codes of the chosen direction, the spindle and direction held while the
// test runs, the counters read unsigned, the reset, the stop sent on close
// and "Setting" through the main window's port setting command.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/ZTQMasterCTcom.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/MonitorsFixture.h"

using namespace monitors_test;

namespace {

constexpr uint32_t kControl = 483;  // C000483
constexpr uint32_t kCounters = 484; // C000484..485

class CommunicationTest : public MonitorsTest {
protected:
    void TearDown() override {
        if (CTcom)
            CTcom->Free();
        MainDispatcher().Clear();
        MonitorsTest::TearDown();
    }
    // The window on `spindle`, direction `direction`; the test ticks by hand.
    TCTcom* Open(int spindle, int direction) {
        auto* w = new TCTcom(nullptr);
        CTcom = w;
        w->Sp->SetItemIndex(spindle - 1);
        w->Rg1->SetItemIndex(direction);
        emulator_.ClearLog();
        return w;
    }
    // The codes written to the control word, with their spindles.
    std::vector<std::pair<int, int>> Codes() {
        std::vector<std::pair<int, int>> out;
        for (const auto& r : Writes())
            if (r.area == 'C' && r.address == kControl && r.words.size() == 1)
                out.emplace_back(r.spindle, r.words[0]);
        return out;
    }
};

TEST_F(CommunicationTest, StartAndStopSendTheCodesOfTheStartedTestWhateverIsChosenMeanwhile) {
    TCTcom* w = Open(3, 2);
    EXPECT_TRUE(w->SpeedButton2->Down());
    EXPECT_FALSE(w->Timer->Enabled());
    ClickAsUser(w->SpeedButton1);
    EXPECT_TRUE(w->SpeedButton1->Down());
    EXPECT_TRUE(w->Running());
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Timer->Interval(), 500);
    EXPECT_FALSE(w->Sp->Enabled());
    EXPECT_FALSE(w->Rg1->Enabled());
    EXPECT_FALSE(w->BitBtn2->Enabled());
    // What the locked controls would have let choose does not move the test.
    w->Sp->SetItemIndex(7);
    w->Rg1->SetItemIndex(0);
    ClickAsUser(w->SpeedButton2);
    EXPECT_FALSE(w->Running());
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_TRUE(w->Sp->Enabled());
    EXPECT_TRUE(w->Rg1->Enabled());
    EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{{3, 3}, {3, 23}}));
}

TEST_F(CommunicationTest, PressingTheButtonThatIsDownSendsItsCodeAgain) {
    TCTcom* w = Open(1, 3);
    ClickAsUser(w->SpeedButton2);
    ClickAsUser(w->SpeedButton1);
    ClickAsUser(w->SpeedButton1);
    ClickAsUser(w->SpeedButton2);
    EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{{1, 24}, {1, 4}, {1, 4}, {1, 24}}));
}

TEST_F(CommunicationTest, NoSpindleStartsNothing) {
    TCTcom* w = Open(1, 0);
    w->Sp->SetItemIndex(-1);
    GTestSeam seam;
    seam.Box(IDOK, "No spindle is selected.");
    ClickAsUser(w->SpeedButton1);
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(w->SpeedButton2->Down());
    EXPECT_FALSE(w->Running());
    EXPECT_TRUE(emulator_.Log().empty());
}

TEST_F(CommunicationTest, CountersAreShownUnsignedAndAFailedReadEmptiesThem) {
    TCTcom* w = Open(2, 0);
    ClickAsUser(w->SpeedButton1);
    emulator_.SetWords(2, 'C', kCounters, {W(0xFFFF), 7});
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->LCnt->Caption(), "65535");
    EXPECT_EQ(w->ECnt->Caption(), "7");
    EXPECT_TRUE(w->Timer->Enabled());
    emulator_.SilenceSpindle(2);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->LCnt->Caption(), "");
    EXPECT_EQ(w->ECnt->Caption(), "");
    EXPECT_TRUE(w->Timer->Enabled());

    // Reset shows 0 whatever the write gave.
    w->BitBtn1->Click();
    EXPECT_EQ(w->LCnt->Caption(), "0");
    EXPECT_EQ(w->ECnt->Caption(), "0");
    emulator_.ClearFaults();
    emulator_.ClearLog();
    w->BitBtn1->Click();
    EXPECT_EQ(emulator_.GetWords(2, 'C', kCounters, 2), (Words{0, 0}));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].address, kCounters);
}

TEST_F(CommunicationTest, ClosingWhileItRunsSendsTheStopFirst) {
    TCTcom* w = Open(5, 1);
    ClickAsUser(w->SpeedButton1);
    w->BitBtn3->Click();
    Application->ProcessMessages();
    EXPECT_FALSE(CTcom);
    EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{{5, 2}, {5, 22}}));
    EXPECT_EQ(GetPrivateProfileInt("CTcom", "SpindleIndex", -1, FormsFile()), 4);
}

TEST_F(CommunicationTest, SettingOpensThePortSettingOnlyWhileNothingRuns) {
    TCTcom* w = Open(1, 0);
    EXPECT_FALSE(w->BitBtn2->Enabled()); // no port setting registered
    w->Free();
    Application->ProcessMessages();

    int opened = 0;
    MainDispatcher().RegisterAction(cmd::SettingPort, [&](const OpenContext&) { ++opened; });
    w = Open(1, 0);
    ASSERT_TRUE(w->BitBtn2->Enabled());
    w->BitBtn2->Click();
    EXPECT_EQ(opened, 1);
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->BitBtn2->Enabled());
    ClickAsUser(w->SpeedButton2);
    EXPECT_TRUE(w->BitBtn2->Enabled());
}

} // namespace
