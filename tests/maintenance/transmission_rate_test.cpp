// "Transmission rate" headless against the emulator: the area and word count
// a run transfers, its figures, the bounds of the fields, the question and
// the zeros of a write run, and the settings kept per control.
#include "maintenance/ZTQMasterCDebu7.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/MonitorsFixture.h"

using namespace monitors_test;

namespace {

enum Letter { C, D, R, S };
enum Access { Read, Write };

class TransmissionRate : public MonitorsTest {
protected:
    void TearDown() override {
        if (CDebu7)
            CDebu7->Free();
        MonitorsTest::TearDown();
    }
    // The window on spindle 1 with the fields given; the test ticks by hand.
    TCDebu7* Open(Letter letter, const char* address, const char* words, const char* loops,
                  Access access = Read) {
        auto* w = new TCDebu7(nullptr);
        CDebu7 = w;
        w->Sp->SetItemIndex(0);
        w->Syu->SetItemIndex(letter);
        w->Adr->SetCaption(address);
        w->Suu->SetCaption(words);
        w->Cnt->SetCaption(loops);
        w->Acc->SetItemIndex(access);
        emulator_.ClearLog();
        return w;
    }
    // Presses "Start" and runs the ticks until the run ends.
    void Run(TCDebu7* w) {
        ClickAsUser(w->SpeedButton1);
        for (int i = 0; i < 1000 && w->Timer->Enabled(); ++i)
            w->TimerTimer(w->Timer);
        EXPECT_FALSE(w->Timer->Enabled());
        EXPECT_FALSE(w->SpeedButton1->Down());
        EXPECT_EQ(w->ProgressBar->Position(), 0);
    }
    std::vector<emu::Request> Requests(char command) {
        std::vector<emu::Request> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == command)
                out.push_back(e.request);
        return out;
    }
    // The words a run of requests covered, from the first address on.
    static int WordsCovered(const std::vector<emu::Request>& run, uint32_t first) {
        int words = 0;
        for (const auto& r : run) {
            EXPECT_EQ(r.address, first + static_cast<uint32_t>(words));
            words += r.count;
        }
        return words;
    }
};

TEST_F(TransmissionRate, AWordCountAbove2000RunsWith2000AndShowsIt) {
    TCDebu7* w = Open(R, "100", "2500", "1");
    Run(w);
    EXPECT_EQ(w->Suu->Caption(), "2000");
    const auto reads = Requests('R');
    EXPECT_EQ(WordsCovered(reads, 100), 2000);
    for (const auto& r : reads) {
        EXPECT_EQ(r.area, 'R');
        EXPECT_EQ(r.spindle, 1);
    }
    EXPECT_EQ(w->Ncn->Caption(), "0");
    const int total = StrToIntDef(w->Ttm->Caption(), -1);
    EXPECT_GE(total, 0);
    EXPECT_EQ(w->Mtm->Caption(), IntToStr(total));
}

TEST_F(TransmissionRate, LetterSGoesOutAsItIsAndCountsNg) {
    TCDebu7* w = Open(S, "123", "5", "2");
    Run(w);
    const auto reads = Requests('R');
    ASSERT_EQ(reads.size(), 2u);
    for (const auto& r : reads) {
        EXPECT_EQ(r.area, 'S');
        EXPECT_EQ(r.address, 123u);
        EXPECT_EQ(r.count, 5);
    }
    EXPECT_EQ(w->Ncn->Caption(), "2");
    EXPECT_EQ(w->Ttm->Caption(), "0");
    EXPECT_EQ(w->Mtm->Caption(), "0");
}

TEST_F(TransmissionRate, AnAreaThatIsNoneIsRefusedBeforeAnythingIsSent) {
    const struct {
        const char* address;
        const char* words;
        const char* shownWords;
    } cases[] = {{"999995", "10", "10"}, {"999992", "9", "9"}, {"-1", "1", "1"},
                 {"abc", "1", "1"},      {"", "1", "1"},       {"999999", "0", "1"},
                 {"1000000", "1", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TCDebu7* w = Open(R, c.address, c.words, "1");
        GTestSeam seam;
        if (std::string(c.address) != "999999")
            seam.Box(IDOK, "A required input field is empty or invalid.");
        ClickAsUser(w->SpeedButton1);
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(w->Suu->Caption(), c.shownWords);
        if (std::string(c.address) == "999999") {
            // The last word of the last address: one word is a valid area.
            ASSERT_TRUE(w->Timer->Enabled());
            w->TimerTimer(w->Timer);
            ASSERT_EQ(Requests('R').size(), 1u);
            EXPECT_EQ(Requests('R')[0].address, 999999u);
        } else {
            EXPECT_FALSE(w->SpeedButton1->Down());
            EXPECT_FALSE(w->Timer->Enabled());
            EXPECT_TRUE(emulator_.Log().empty());
        }
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(TransmissionRate, AWriteRunAsksEveryTimeAndSendsZeros) {
    emulator_.SetWords(1, 'D', 500, {1, 2, 3, 4});
    // A read run first fills the window's buffer.
    TCDebu7* w = Open(D, "500", "4", "1");
    Run(w);
    w->Acc->SetItemIndex(Write);
    emulator_.ClearLog();
    {
        GTestSeam seam;
        seam.Box(IDNO, "Write zeros into the chosen area of spindle 1");
        ClickAsUser(w->SpeedButton1);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_TRUE(emulator_.Log().empty());
    w->Cnt->SetCaption("3");
    for (int run = 0; run < 2; ++run) {
        GTestSeam seam;
        seam.Box(IDYES, "spindle 1");
        Run(w);
        EXPECT_TRUE(seam.Done());
    }
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 6u);
    for (const auto& r : writes) {
        EXPECT_EQ(r.area, 'D');
        EXPECT_EQ(r.address, 500u);
        EXPECT_EQ(r.words, Words(4, 0));
    }
    EXPECT_EQ(emulator_.GetWords(1, 'D', 500, 4), Words(4, 0));
}

TEST_F(TransmissionRate, ALoopCountOfZeroMakesOneTransfer) {
    for (const char* loops : {"0", "-5", "x"}) {
        SCOPED_TRACE(loops);
        TCDebu7* w = Open(C, "10", "3", loops);
        Run(w);
        EXPECT_EQ(Requests('R').size(), 1u);
        EXPECT_EQ(w->Ncn->Caption(), "0");
        w->Free();
        Application->ProcessMessages();
    }
}

TEST_F(TransmissionRate, RaisingTheButtonShowsTheFiguresSoFar) {
    TCDebu7* w = Open(R, "0", "10", "5");
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->ProgressBar->Max(), 5);
    ClickAsUser(w->SpeedButton1); // up before the first transfer
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_EQ(w->Ttm->Caption(), "0");
    EXPECT_EQ(w->Mtm->Caption(), "");
    EXPECT_EQ(w->Ncn->Caption(), "0");
    EXPECT_TRUE(emulator_.Log().empty());

    ClickAsUser(w->SpeedButton1);
    w->TimerTimer(w->Timer);
    emulator_.SilenceSpindle(1);
    w->TimerTimer(w->Timer);
    ASSERT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->ProgressBar->Position(), 2);
    ClickAsUser(w->SpeedButton1);
    EXPECT_EQ(w->Ncn->Caption(), "1");
    EXPECT_EQ(w->Mtm->Caption(), IntToStr(StrToIntDef(w->Ttm->Caption(), 0) / 2));
    EXPECT_EQ(Requests('R').size(), 2u);
}

TEST_F(TransmissionRate, EveryFieldAndListIsKeptAndEscapeClosesWhileItRuns) {
    TCDebu7* w = Open(S, "42", "7", "9", Write);
    w->Sp->SetItemIndex(31);
    GTestSeam seam;
    seam.Box(IDYES, "spindle 32");
    ClickAsUser(w->SpeedButton1);
    ASSERT_TRUE(w->Timer->Enabled());
    char key = 27;
    w->FormKeyPress(w, key);
    EXPECT_EQ(key, 0);
    Application->ProcessMessages();
    ASSERT_FALSE(CDebu7);
    TIniFile ini(FormsFile());
    EXPECT_EQ(ini.ReadInteger("CDebu7", "Sp", -1), 31);
    EXPECT_EQ(ini.ReadInteger("CDebu7", "Syu", -1), 3);
    EXPECT_EQ(ini.ReadInteger("CDebu7", "Acc", -1), 1);
    EXPECT_EQ(ini.ReadString("CDebu7", "Adr", ""), "42");
    EXPECT_EQ(ini.ReadString("CDebu7", "Suu", ""), "7");
    EXPECT_EQ(ini.ReadString("CDebu7", "Cnt", ""), "9");

    WritePrivateProfileString("CDebu7", "Syu", "4", FormsFile());
    auto* again = new TCDebu7(nullptr);
    CDebu7 = again;
    EXPECT_EQ(again->Sp->ItemIndex(), 31);
    EXPECT_EQ(again->Syu->ItemIndex(), 0); // 4 lies outside the list
    EXPECT_EQ(again->Acc->ItemIndex(), 1);
    EXPECT_EQ(again->Adr->Caption(), "42");
    EXPECT_EQ(again->Cnt->Caption(), "9");
}

} // namespace
