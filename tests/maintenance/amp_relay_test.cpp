// "MR-J3A test" and "MR-J3A Pulse reset" headless against the emulator: the
// request word on the wire, the reply lines, the fields' reading, the
// spindle range and the fields kept; the pulse reset's command.
#include "maintenance/ZTQMasterCM3jaDebug.h"
#include "maintenance/ZTQMasterCM3jaPr.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/AmpFixture.h"

using namespace amp_test;

namespace {

// Each window is built by the test and kept in its global. TearDown frees it only if it is still
// open.
class AmpRelayTest : public AmpTest {
protected:
    void TearDown() override {
        if (CM3jaDebug)
            CM3jaDebug->Free();
        AmpTest::TearDown();
    }
    TCM3jaDebug* Open() {
        auto* w = new TCM3jaDebug(nullptr);
        CM3jaDebug = w;
        return w;
    }
    // The arguments fill the spindle, station, command, data number and data text edits, in that
    // order.
    static void Fill(TCM3jaDebug* w, const char* sp, const char* station, const char* command,
                     const char* data, const char* text) {
        w->SNo->SetText(sp);
        w->ENo->SetText(station);
        w->Cmd->SetText(command);
        w->DNo->SetText(data);
        w->Dat->SetText(text);
    }
    // Clicks Send inside WithBoxes, which expects exactly the given message boxes, each as an
    // answer and a text to match. An empty list means no box may appear.
    void Transmit(TCM3jaDebug* w, std::initializer_list<std::pair<int, const char*>> boxes = {}) {
        WithBoxes(boxes, [w] { w->BitBtn1->Click(); });
    }
    static std::vector<std::string> Lines(TCM3jaDebug* w) {
        std::vector<std::string> out;
        for (int i = 0; i < w->Memo->Lines()->Count(); ++i)
            out.push_back((*w->Memo->Lines())[i]);
        return out;
    }
};

// Command 0x33 and data number 0x10 pack into word 0 of the request at 770 on spindle 4, giving
// 0x3310. Entry zero of the amplifier's alarm history is 0x16, so the reply line is "16". Register
// 772 reads 0 again after the exchange.
TEST_F(AmpRelayTest, CommandHighDataNumberLowAsTheAlarmHistoryAsksForEntryZero) {
    maint_->SetAmpAlarm(0, 0x16, 0x1A);
    TCM3jaDebug* w = Open();
    Fill(w, "4", "0", "33", "10", "");
    Transmit(w);
    const auto box = WritesTo('C', 770, 4);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(static_cast<uint16_t>(box[0][0]), 0x3310);
    EXPECT_EQ(box[0][1], 0);
    EXPECT_EQ(box[0][4], 0); // no data text
    EXPECT_EQ(Lines(w), std::vector<std::string>({"16"}));
    EXPECT_EQ(emulator_.Get(4, 'C', 772), 0); // relay off again

    // Lines pile up; the station goes in the high byte of word 1.
    Fill(w, "4", "ab", "33", "20", "");
    // Station "ab" reads as 0xAB and goes high in word 1, giving 0xAB00.
    Transmit(w);
    EXPECT_EQ(static_cast<uint16_t>(WritesTo('C', 770, 4).back()[1]), 0xAB00);
    EXPECT_EQ(Lines(w), std::vector<std::string>({"16", "1A"}));
}

// Command 0x82 carries the text "1EA5" and clears the amplifier's alarm history. Its reply has no
// text, so the memo gets the kNoData line.
TEST_F(AmpRelayTest, AReplyWithoutTextAddsNoDataOk) {
    maint_->SetAmpAlarm(3, 0x50, 0x10);
    TCM3jaDebug* w = Open();
    Fill(w, "2", "0", "82", "20", "1EA5");
    Transmit(w);
    EXPECT_EQ(maint_->AmpExchanges(2).back().text, "1EA5");
    EXPECT_EQ(maint_->AmpAlarm(3, 0), 0u); // the amplifier's history was cleared
    EXPECT_EQ(Lines(w), std::vector<std::string>({TCM3jaDebug::kNoData}));
}

// "1FF" keeps its low byte 0xFF. Non-hex characters, an empty text, a sign, a "0x" prefix and the
// nine-digit text all read as 0.
TEST_F(AmpRelayTest, HexadecimalFieldsKeepTheirLowByteAndOtherTextsReadAsZero) {
    const struct Case {
        const char* text;
        int value;
    } cases[] = {{"33", 0x33}, {"3f", 0x3F}, {"3F", 0x3F}, {"1FF", 0xFF},   {"1G", 0},
                 {"", 0},      {"-1", 0},    {"0x10", 0},  {"123456789", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TCM3jaDebug::HexByte(c.text), c.value) << c.text;
    // "1G" as the command asks for command 0.
    TCM3jaDebug* w = Open();
    Fill(w, "1", "0", "1G", "10", "");
    // Command "1G" reads as 0, so word 0 becomes 0x0010. The amplifier rejects it, which brings up
    // a communication box.
    Transmit(w, {{IDOK, "Communication"}}); // the amplifier knows no command 0
    EXPECT_EQ(static_cast<uint16_t>(WritesTo('C', 770, 1).back()[0]), 0x0010);
}

// Each text outside 1 to 32, including non-numbers and an empty one, brings up a warning and
// leaves the emulator log empty.
TEST_F(AmpRelayTest, ASpindleOutside1To32IsRefusedBeforeAnyFrame) {
    TCM3jaDebug* w = Open();
    for (const char* sp : {"0", "255", "33", "-1", "x", ""}) {
        SCOPED_TRACE(sp);
        Fill(w, sp, "0", "33", "10", "");
        emulator_.ClearLog();
        Transmit(w, {{IDOK, "out of range"}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_TRUE(Lines(w).empty());
}

// A stuck amplifier gives a communication warning and the memo stays empty.
TEST_F(AmpRelayTest, AFailedExchangeWarnsAndAddsNoLine) {
    maint_->SetAmpStuck(true);
    TCM3jaDebug* w = Open();
    Fill(w, "1", "0", "33", "10", "");
    Transmit(w, {{IDOK, "Communication"}});
    EXPECT_TRUE(Lines(w).empty());
}

// All five fields are stored on close and restored on reopen, but the memo lines are not kept. The
// data edit takes 18 characters, so a longer stored text comes back cut to 18.
TEST_F(AmpRelayTest, TheFieldsComeBackWhenTheWindowReopens) {
    TCM3jaDebug* w = Open();
    Fill(w, "12", "a", "33", "1f", "ABCDEFGHIJKLMNOPQR");
    w->Memo->Lines()->Add("old");
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CM3jaDebug, nullptr);
    w = Open();
    EXPECT_EQ(w->SNo->Text(), "12");
    EXPECT_EQ(w->ENo->Text(), "a");
    EXPECT_EQ(w->Cmd->Text(), "33");
    EXPECT_EQ(w->DNo->Text(), "1f");
    EXPECT_EQ(w->Dat->Text(), "ABCDEFGHIJKLMNOPQR");
    EXPECT_TRUE(Lines(w).empty());
    w->Free();

    // A longer data text from the settings is cut to what the edit takes.
    WriteForms("CM3jaDebug", "Dat", "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(Open()->Dat->Text(), "ABCDEFGHIJKLMNOPQR");
}

class AmpPulseReset : public AmpTest {
protected:
    void TearDown() override {
        if (CM3jaPr)
            CM3jaPr->Free();
        AmpTest::TearDown();
    }
};

// Item index 5 is spindle 6. Each click writes 20 to register 324 at once with no box. Once the
// spindle is silenced, a click brings up a communication box.
TEST_F(AmpPulseReset, EachPressWritesTheCommandAtOnceAndOnlyAFailureIsShown) {
    auto* w = new TCM3jaPr(nullptr);
    CM3jaPr = w;
    w->Sp->SetItemIndex(5);
    emulator_.ClearLog();
    WithBoxes({}, [w] {
        w->BitBtn1->Click();
        w->BitBtn1->Click();
    });
    EXPECT_EQ(WritesTo('C', 324, 6), std::vector<Words>({{20}, {20}}));
    EXPECT_EQ(emulator_.LogSize(), 2u); // no poll of the command register

    emulator_.SilenceSpindle(6);
    WithBoxes({{IDOK, "Communication"}}, [w] { w->BitBtn1->Click(); });
}

} // namespace
