// The serial monitor and its code setting headless against the emulator:
// start and stop of the channel, frames cut from the rings and listed in
// their colours, and the header and terminal codes kept in "Forms.gin".
// The test ticks the timer by hand.
#include "maintenance/ZTQMasterCSemo.h"
#include "maintenance/ZTQMasterCSemoS.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/StdCtrls.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/maintenance/MonitorsFixture.h"

#include <QTextCursor>
#include <QTextEdit>

#include <memory>
#include <string>

using namespace monitors_test;

namespace {

// The start writes three words here on the chosen spindle, the channel number first; with
// ObjectChannel=1 they are {2, 0, 0}. The stop clears the first word back to 0.
constexpr uint32_t kSelect = 1000; // C001000
// One hour in milliseconds, so the window's timer never fires on its own during a test and every
// poll comes from a direct TimerTimer call.
constexpr int kSerialHour = 3600 * 1000;
// SpindleIndex=1 in Forms.gin is a zero-based index, so the window talks to spindle 2.
constexpr int kSpindle = 2;
// The character form shows this text in place of each header or terminal code byte; 0x02 and 0x0A
// in the frame test both become it.
const std::string kSerialDot = "\xEF\xBD\xA5";

class SerialMonitor : public MonitorsTest {
protected:
    // The base fixture runs first because the maintenance model is built on its emulator_.
    void SetUp() override {
        MonitorsTest::SetUp();
        maint_ = std::make_unique<emu::MaintenanceModel>(emulator_);
    }
    // The window is freed first, and messages are processed so its deferred destruction finishes
    // before the maintenance model and the emulator go away. CSemo is already null here when a
    // test closed the window itself.
    void TearDown() override {
        if (CSemo)
            CSemo->Free();
        Application->ProcessMessages();
        maint_.reset();
        MonitorsTest::TearDown();
    }
    // Spindle 2, channel 2, the IN ring read.
    TCSemo* Open() {
        // The settings must be on disk before construction, because the constructor reads
        // Forms.gin; its stored frame codes are loaded there too.
        folder_.Write("Forms.gin", "[CSemo]\r\nSpindleIndex=1\r\nObjectChannel=1\r\n"
                                   "ReferenceINBuffer=1\r\n");
        auto* w = new TCSemo(nullptr);
        // The global pointer lets TearDown free the window and lets a test see it cleared once the
        // window closes.
        CSemo = w;
        // The interval is set after construction, so no tick can come from the window's own
        // interval.
        w->Timer->SetInterval(kSerialHour);
        return w;
    }
    TCSemo* OpenMonitoring() {
        TCSemo* w = Open();
        // SpeedButton1 starts monitoring, and only a successful start leaves the timer enabled.
        ClickAsUser(w->SpeedButton1);
        EXPECT_TRUE(w->Timer->Enabled());
        return w;
    }
    // The colour of the first character of a line of the list.
    static TColor LineColour(TCSemo* w, int line) {
        auto* edit = static_cast<QTextEdit*>(w->RichEdit->Widget());
        QTextCursor c(edit->document());
        // QTextCursor::charFormat gives the format of the character before the cursor, so
        // LineStart + 1 reads the line's first character.
        c.setPosition(w->RichEdit->LineStart(line) + 1);
        return FromQColor(c.charFormat().foreground().color());
    }
    int Reads() {
        int n = 0;
        // Only valid read requests are counted; the test with no ring chosen compares this count
        // before and after a tick.
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'R')
                ++n;
        return n;
    }
    std::unique_ptr<emu::MaintenanceModel> maint_;
};

TEST_F(SerialMonitor, StartSelectsTheChannelAndStopEndsIt) {
    TCSemo* w = OpenMonitoring();
    // All three words are checked, so the start may not leave old values in the two after the
    // channel.
    EXPECT_EQ(emulator_.GetWords(kSpindle, 'C', kSelect, 3), Words({2, 0, 0}));
    EXPECT_FALSE(w->Sp->Enabled());
    EXPECT_FALSE(w->Ch->Enabled());
    ClickAsUser(w->SpeedButton1);
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_EQ(emulator_.Get(kSpindle, 'C', kSelect), 0);
    EXPECT_TRUE(w->Sp->Enabled());
    EXPECT_TRUE(w->Ch->Enabled());
}

TEST_F(SerialMonitor, AFailedStartWarnsAndReleasesTheButton) {
    TCSemo* w = Open();
    // With the spindle silent the start fails. The button must pop back up, the timer must stay
    // off and the spindle choice must become editable again.
    emulator_.SilenceSpindle(kSpindle);
    GTestSeam seam;
    seam.Box(IDOK, "Communication with the spindle failed");
    ClickAsUser(w->SpeedButton1);
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(w->SpeedButton1->Down());
    EXPECT_FALSE(w->Timer->Enabled());
    EXPECT_TRUE(w->Sp->Enabled());
}

TEST_F(SerialMonitor, ClosingWhileMonitoringStopsPollingWithoutAStop) {
    TCSemo* w = OpenMonitoring();
    const size_t writes = Writes().size();
    w->Close();
    Application->ProcessMessages();
    EXPECT_FALSE(CSemo);
    // An unchanged write count shows the close sent no stop, and the select word still holds the
    // channel.
    EXPECT_EQ(Writes().size(), writes);
    EXPECT_EQ(emulator_.Get(kSpindle, 'C', kSelect), 2);
}

TEST_F(SerialMonitor, AFrameIsCutByTheDefaultCodesAndListedInBothForms) {
    TCSemo* w = OpenMonitoring();
    // This adds the OUT ring to the IN ring that Forms.gin already chose.
    w->RbO->SetChecked(true);
    // With the default codes (header 02, 06 or 15, terminal 0A), 'x' before the header and 'y'
    // after the terminal are dropped. InIndex still moves past all six bytes.
    ASSERT_TRUE(maint_->FeedSerial(kSpindle, 0, {'x', 0x02, 'A', 'B', 0x0A, 'y'}));
    ASSERT_TRUE(maint_->FeedSerial(kSpindle, 1, {0x06, 'O', 'K', 0x0A}));
    w->TimerTimer(w->Timer);
    EXPECT_TRUE(w->Timer->Enabled());
    ASSERT_EQ(w->RichEdit->Lines()->Count(), 2);
    EXPECT_EQ(w->RichEdit->Lines()->Strings(0), "IN:" + kSerialDot + "AB" + kSerialDot);
    EXPECT_EQ(w->RichEdit->Lines()->Strings(1), "OUT:" + kSerialDot + "OK" + kSerialDot);
    EXPECT_EQ(LineColour(w, 0), TCSemo::kInColour);
    EXPECT_EQ(LineColour(w, 1), TCSemo::kOutColour);
    EXPECT_EQ(w->InIndex, 6);
    EXPECT_EQ(w->OutIndex, 4);
    w->Df->SetItemIndex(1);
    ASSERT_EQ(w->RichEdit->Lines()->Count(), 2);
    // In the hex form each byte is two upper-case digits and a space. Switching the form lists the
    // kept frames again rather than appending to them.
    EXPECT_EQ(w->RichEdit->Lines()->Strings(0), "IN:02 41 42 0A ");
    EXPECT_EQ(w->RichEdit->Lines()->Strings(1), "OUT:06 4F 4B 0A ");
    EXPECT_EQ(LineColour(w, 0), TCSemo::kInColour);
    EXPECT_EQ(LineColour(w, 1), TCSemo::kOutColour);
    // Nothing new: nothing listed.
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->RichEdit->Lines()->Count(), 2);
    ClickAsUser(w->BitBtn1);
    EXPECT_EQ(w->RichEdit->Lines()->Count(), 0);
    EXPECT_EQ(w->RecordCount, 0);
}

TEST_F(SerialMonitor, CuttingTable) {
    const struct {
        std::vector<uint8_t> in;
        std::vector<uint8_t> hed, ter;
        std::vector<uint8_t> frame;
    } cases[] = {
        {{'x', 2, 'A', 0x0A, 'y'}, {2}, {0x0A}, {2, 'A', 0x0A}},
        {{'x', 'y'}, {2}, {0x0A}, {}},                         // no header: nothing
        {{'a', 'b', 0x0A, 'c'}, {}, {0x0A}, {'a', 'b', 0x0A}}, // no header codes
        {{'a', 6, 'b', 'c'}, {2, 6}, {}, {6, 'b', 'c'}},       // no terminal codes
        {{6, 0x0A, 0x0A}, {6}, {0x0A}, {6, 0x0A}},
    };
    for (const auto& c : cases) {
        // Value-initialised, so code slots past each count are zero.
        FrameCodes codes{};
        std::copy(c.hed.begin(), c.hed.end(), codes.Hed);
        codes.HedCount = static_cast<int32_t>(c.hed.size());
        std::copy(c.ter.begin(), c.ter.end(), codes.Ter);
        codes.TerCount = static_cast<int32_t>(c.ter.size());
        std::vector<uint8_t> bytes = c.in;
        // The zero lies past the length given to CutFrame, so it never belongs to an expected
        // frame.
        bytes.push_back(0);
        // CutFrame moves the frame to the start of the buffer and returns its length. It starts at
        // the first header code, or at the first byte when there are no header codes. It ends at
        // the first terminal code, or at the end of the input when there are none. With no header
        // byte present the result is 0.
        const int n = TCSemo::CutFrame(bytes.data(), static_cast<int>(c.in.size()), codes);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), c.frame);
    }
}

TEST_F(SerialMonitor, APositionWrappingPastTheRingEndReadsAcrossIt) {
    TCSemo* w = OpenMonitoring();
    // With no codes, every byte read becomes part of one frame.
    w->Codes.HedCount = 0;
    w->Codes.TerCount = 0;
    ASSERT_TRUE(maint_->FeedSerial(kSpindle, 0, std::vector<uint8_t>(250, 'a')));
    w->TimerTimer(w->Timer);
    ASSERT_EQ(w->InIndex, 250);
    ASSERT_TRUE(
        maint_->FeedSerial(kSpindle, 0, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    w->TimerTimer(w->Timer);
    // 250 + 10 = 260 leaves the position at 4, as a 256-byte ring wraps it. The ten bytes are
    // still read in order across the ring's end.
    EXPECT_EQ(w->InIndex, 4);
    ASSERT_EQ(w->RecordCount, 2);
    EXPECT_EQ(w->Records[1].Length, 10);
    EXPECT_EQ(w->RichEdit->Lines()->Strings(1), "IN:0123456789");
}

TEST_F(SerialMonitor, NoRingChosenReadsNothing) {
    TCSemo* w = OpenMonitoring();
    // The OUT ring is unchecked by default, so clearing IN leaves no ring chosen.
    w->RbI->SetChecked(false);
    ASSERT_TRUE(maint_->FeedSerial(kSpindle, 0, {2, 'A', 0x0A}));
    const int reads = Reads();
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Reads(), reads);
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->RecordCount, 0);
}

TEST_F(SerialMonitor, TheListKeepsTheLastHundredFrames) {
    TCSemo* w = Open();
    for (int i = 0; i < 101; ++i) {
        const std::string text = std::to_string(i);
        // The third argument picks the ring: 0 lists as IN and 1 as OUT.
        w->AddRecord(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()),
                     i % 2);
    }
    // The 101st record pushes out the first, so record "0" is gone and "1" leads.
    EXPECT_EQ(w->RecordCount, TCSemo::kRecords);
    ASSERT_EQ(w->RichEdit->Lines()->Count(), 100);
    EXPECT_EQ(w->RichEdit->Lines()->Strings(0), "OUT:1");
    EXPECT_EQ(w->RichEdit->Lines()->Strings(99), "IN:100");
    EXPECT_EQ(LineColour(w, 99), TCSemo::kInColour);
    // Shown again in the other form: the same hundred.
    w->Df->SetItemIndex(1);
    ASSERT_EQ(w->RichEdit->Lines()->Count(), 100);
    // "1" is the byte 0x31.
    EXPECT_EQ(w->RichEdit->Lines()->Strings(0), "OUT:31 ");
    EXPECT_EQ(LineColour(w, 0), TCSemo::kOutColour);
}

TEST_F(SerialMonitor, TheDialogKeepsSixteenCodesAndEmptyListsComeBackAsDefaults) {
    TCSemo* w = Open();
    EXPECT_EQ(TCSemoS::CodesText(w->Codes.Hed, w->Codes.HedCount), "02,06,15");
    EXPECT_EQ(TCSemoS::CodesText(w->Codes.Ter, w->Codes.TerCount), "0A");
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCSemoS&>(f);
        EXPECT_EQ(d.Hed->Text(), "02,06,15");
        EXPECT_EQ(d.Ter->Text(), "0A");
        EXPECT_EQ(d.Hed->MaxLength(), 48);
        // 20 codes in 44 characters; an item that is no number gives 0.
        d.Hed->SetText("1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14");
        d.Ter->SetText("");
        d.BitBtn1->Click();
    });
    ClickAsUser(w->BitBtn2);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Codes.HedCount, 16);
    EXPECT_EQ(w->Codes.Hed[15], 0x10);
    EXPECT_EQ(w->Codes.TerCount, 0);
    // Cancel leaves the codes.
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCSemoS&>(f);
        d.Hed->SetText("zz,7F");
        d.BitBtn2->Click();
    });
    ClickAsUser(w->BitBtn2);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->Codes.HedCount, 16);
    w->Close();
    Application->ProcessMessages();
    {
        TIniFile ini(FormsFile());
        EXPECT_EQ(ini.ReadInteger("CSemo", "HTCode_HedCnt", -1), 16);
        // The key numbers start at 1, so the sixteenth code is stored under Hed16.
        EXPECT_EQ(ini.ReadString("CSemo", "HTCode_Hed16", ""), "0x10");
        EXPECT_EQ(ini.ReadInteger("CSemo", "HTCode_TerCnt", -1), 0);
    }
    auto* again = new TCSemo(nullptr);
    CSemo = again;
    EXPECT_EQ(again->Codes.HedCount, 16);
    // The empty terminal list stored as count 0 comes back as the default 0x0A, while the header
    // list keeps its 16 codes.
    EXPECT_EQ(again->Codes.TerCount, 1);
    EXPECT_EQ(again->Codes.Ter[0], 0x0A);
}

TEST_F(SerialMonitor, StoredCodesAreBoundedAndOnlyBytesAreRead) {
    std::string forms = "[CSemo]\r\nHTCode_HedCnt=99\r\nHTCode_TerCnt=3\r\n";
    for (int i = 1; i <= 20; ++i)
        forms += "HTCode_Hed" + std::to_string(i) + "=0x" + std::to_string(10 + i) + "\r\n";
    // "zz" is no number and 0x1FF does not fit a byte, so both are skipped rather than stored as
    // 0. Only 0x0D is kept.
    forms += "HTCode_Ter1=zz\r\nHTCode_Ter2=0x1FF\r\nHTCode_Ter3=0x0D\r\n";
    folder_.Write("Forms.gin", forms);
    auto* w = new TCSemo(nullptr);
    CSemo = w;
    // A stored count of 99 is cut to the 16 slots.
    EXPECT_EQ(w->Codes.HedCount, 16);
    EXPECT_EQ(w->Codes.Hed[15], 0x26);
    EXPECT_EQ(w->Codes.TerCount, 1);
    EXPECT_EQ(w->Codes.Ter[0], 0x0D);
}

} // namespace
