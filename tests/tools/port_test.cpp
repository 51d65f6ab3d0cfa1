// "Port setting" headless through the dialog seam against the emulator's
// port words.
#include "platform/ui/ExtCtrls.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterCOFmt.h"

using namespace settings_test;

namespace {

// Three ports of four words each, so the ports start at R100, R104 and R108.
constexpr uint32_t kPorts = 100;   // R000100, four words a port
constexpr uint32_t kTrigger = 685; // R000685

// The four words of a port: baud rate (high word first), device code.
Words Port(int32_t baud, uint32_t device) {
    // Pair splits a 32-bit value high word first. For example, 115200 = 0x0001C200 becomes {1,
    // 0xC200}, and the device code follows as a second pair.
    Words w = Pair(baud);
    const Words d = Pair(static_cast<int32_t>(device));
    w.insert(w.end(), d.begin(), d.end());
    return w;
}

// SetUp seeds spindle 1 with valid ports and trigger word 1, so that Open, which receives on show,
// finds data it can display and brings up no box.
class PortWindow : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Seed(1, Port(38400, TCOFmt::kPrinter), Port(115200, TCOFmt::kAmplifier),
             Port(57600, TCOFmt::kPcAppAscii), 1);
    }
    // The three ports are joined into one 12-word block written from R100, followed by the trigger
    // word at R685.
    void Seed(int spindle, const Words& ch1, const Words& ch2, const Words& ch3, int trigger) {
        Words all = ch1;
        all.insert(all.end(), ch2.begin(), ch2.end());
        all.insert(all.end(), ch3.begin(), ch3.end());
        emulator_.SetWords(spindle, 'R', kPorts, all);
        emulator_.Set(spindle, 'R', kTrigger, W(trigger));
    }
    // Opens on spindle 1, which it receives without a box.
    TCOFmt* Open() {
        TCOFmt* w = nullptr;
        // An empty box list asserts that opening the window and its receive on show bring up no
        // box at all.
        Expect({}, [&] { w = SettingsTest::Open(COFmt); });
        return w;
    }
    // Selecting the item does not by itself apply the device rules, such as locking the baud box,
    // so the change handler is called as a user change would call it.
    static void ChooseDevice(TCOFmt* w, TComboBox* box, const char* device) {
        box->SetItemIndex(box->Items()->IndexOf(device));
        w->ComboBoxChange(box);
    }
    // Transmit with the expected boxes; answers the writes it made.
    std::vector<emu::Request> Transmit(TCOFmt* w, std::initializer_list<Box> boxes) {
        // Clearing the log first makes the returned writes only those made by this Transmit.
        emulator_.ClearLog();
        Expect(boxes, [&] { w->BitBtn1->Click(); });
        return Writes();
    }
};

TEST_F(PortWindow, ShowReceivesAndTransmitWritesEachPortThenTheTrigger) {
    TCOFmt* w = Open();
    EXPECT_EQ(w->CH1B->Text(), "38400");
    EXPECT_EQ(w->CH1D->Text(), "Printer");
    EXPECT_EQ(w->CH2B->Text(), "115200");
    EXPECT_EQ(w->CH2D->Text(), "MR-J3A");
    EXPECT_EQ(w->CH3B->Text(), "57600");
    EXPECT_EQ(w->CH3D->Text(), "PC App(ASCII)");
    // Trigger word 1 selects Prt item 0, and word 2 selects item 1.
    EXPECT_EQ(w->Prt->ItemIndex(), 0);

    w->CH1B->SetItemIndex(w->CH1B->Items()->IndexOf("115200"));
    ChooseDevice(w, w->CH3D, "PC App");
    w->Prt->SetItemIndex(1);
    const auto writes = Transmit(w, {{IDOK, "transfer has been completed"}});
    struct Step {
        char area;
        uint32_t address;
        Words words;
    };
    // For each port: its four words at R100, R104 or R108, then D149 holding that port's number 1
    // to 3. Last comes the trigger at R685, which is the Prt index plus 1, so item 1 sends 2.
    const Step steps[] = {
        {'R', 100, Port(115200, TCOFmt::kPrinter)},
        {'D', 149, {1}},
        {'R', 104, Port(115200, TCOFmt::kAmplifier)},
        {'D', 149, {2}},
        {'R', 108, Port(57600, TCOFmt::kPcApp)},
        {'D', 149, {3}},
        {'R', 685, {2}}, // "Communication"
    };
    ASSERT_EQ(writes.size(), std::size(steps));
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].spindle, 1);
        EXPECT_EQ(writes[i].area, steps[i].area);
        EXPECT_EQ(writes[i].address, steps[i].address);
        EXPECT_EQ(writes[i].words, steps[i].words);
    }
    EXPECT_EQ(HistoryLines("Port setting"), 1);
}

// Opening receives spindle 1, whose third port is not an LED display, so CH3B starts enabled.
// Switching SNo to item 1 receives spindle 2, where port 3 was seeded at 38400 with an LED
// display.
TEST_F(PortWindow, LedDisplayRunsAt19200WithTheBaudBoxLocked) {
    Seed(2, Port(19200, TCOFmt::kPcApp), Port(115200, TCOFmt::kAmplifier),
         Port(38400, TCOFmt::kLedDisplay), 2);
    TCOFmt* w = Open();
    EXPECT_TRUE(w->CH3B->Enabled());
    w->SNo->SetItemIndex(1);
    w->ComboBoxChange(w->SNo);
    // A received LED display shows the only rate it runs at.
    EXPECT_EQ(w->CH3B->Text(), "19200");
    EXPECT_FALSE(w->CH3B->Enabled());
    EXPECT_EQ(w->Prt->ItemIndex(), 1);

    // Choosing LED display on port 1 forces 19200 and locks the box. Choosing Printer on port 3
    // unlocks it, and choosing LED display again locks it once more.
    ChooseDevice(w, w->CH1D, "LED DISPLAY");
    EXPECT_EQ(w->CH1B->Text(), "19200");
    EXPECT_FALSE(w->CH1B->Enabled());
    ChooseDevice(w, w->CH3D, "Printer");
    EXPECT_TRUE(w->CH3B->Enabled());
    ChooseDevice(w, w->CH3D, "LED DISPLAY");

    const auto writes = Transmit(w, {{IDOK, "transfer has been completed"}});
    ASSERT_EQ(writes.size(), 7u);
    // writes[0] is port 1 and writes[4] is port 3 (each port is followed by its D149 write). Both
    // go out at 19200 although 38400 had been seeded or shown.
    EXPECT_EQ(writes[0].words, Port(19200, TCOFmt::kLedDisplay));
    EXPECT_EQ(writes[4].words, Port(19200, TCOFmt::kLedDisplay));
}

// 9600 is not in the rate list, so CH1B stays blank while the device is still shown. Transmit
// refuses before any write and records no history.
TEST_F(PortWindow, ARateOutsideTheListLeavesItBlankAndTransmitRefuses) {
    Seed(1, Port(9600, TCOFmt::kPrinter), Port(115200, TCOFmt::kAmplifier),
         Port(57600, TCOFmt::kPcApp), 1);
    TCOFmt* w = Open();
    EXPECT_EQ(w->CH1B->ItemIndex(), -1);
    EXPECT_EQ(w->CH1D->Text(), "Printer");
    EXPECT_TRUE(Transmit(w, {{IDOK, "invalid"}}).empty());
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("Port setting"), 0);
}

// Device codes 0x12345678 and 0 match no list item. Port 1's blank device blocks Transmit, but
// once port 1 has a device, port 2 is sent with its blank device as 0.
TEST_F(PortWindow, ABlankDeviceIsRefusedExceptOnTheRs485PortWhichSendsNone) {
    Seed(1, Port(19200, 0x12345678), Port(115200, 0), Port(19200, TCOFmt::kPcApp), 1);
    TCOFmt* w = Open();
    EXPECT_EQ(w->CH1D->ItemIndex(), -1);
    EXPECT_EQ(w->CH2D->ItemIndex(), -1);
    EXPECT_TRUE(Transmit(w, {{IDOK, "invalid"}}).empty());

    ChooseDevice(w, w->CH1D, "PC App");
    const auto writes = Transmit(w, {{IDOK, "transfer has been completed"}});
    ASSERT_EQ(writes.size(), 7u);
    // writes[2] is port 2's four words, after port 1 and its D149 write.
    EXPECT_EQ(writes[2].words, Port(115200, 0));
}

// Writes to port 2's address fail. Port 1's new device was already written and stays in place, the
// trigger at R685 is never reached, and the history still gains one line.
TEST_F(PortWindow, AFailureAtTheSecondPortKeepsTheFirstAndLogsOnce) {
    TCOFmt* w = Open();
    ChooseDevice(w, w->CH1D, "PC App(ASCII)");
    emulator_.FaultWritesTo('R', kPorts + 4, emu::Fault::NoAnswer);
    const auto writes = Transmit(w, {{IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(emulator_.GetWords(1, 'R', kPorts, 4), Port(38400, TCOFmt::kPcAppAscii));
    for (const auto& r : writes)
        EXPECT_NE(r.address, kTrigger);
    EXPECT_EQ(HistoryLines("Port setting"), 1);
}

// A trigger word that names no choice leaves the choice blank, and Transmit
// writes the word back as it came instead of 0.
TEST_F(PortWindow, AnUnknownTriggerWordIsWrittenBackUnchanged) {
    // Words 0, 3 and -1 match neither Prt item, so Prt shows blank. Transmit still sends seven
    // writes and puts the received word back unchanged at R685.
    for (const int16_t word : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
        SCOPED_TRACE(word);
        Seed(1, Port(38400, TCOFmt::kPrinter), Port(115200, TCOFmt::kAmplifier),
             Port(57600, TCOFmt::kPcAppAscii), word);
        TCOFmt* w = Open();
        EXPECT_EQ(w->Prt->ItemIndex(), -1);
        const auto writes = Transmit(w, {{IDOK, "transfer has been completed"}});
        ASSERT_EQ(writes.size(), 7u);
        EXPECT_EQ(writes[6].address, kTrigger);
        EXPECT_EQ(writes[6].words, Words{word});
        EXPECT_EQ(emulator_.Get(1, 'R', kTrigger), word);
        // Freed on each pass so that the next Open creates a fresh window that receives the new
        // seed.
        w->Free();
    }
}

// After a failed receive there is no word to keep: with no trigger chosen,
// Transmit refuses before anything is written.
TEST_F(PortWindow, WithNoTriggerChosenAndNoneReceivedTransmitRefuses) {
    // Trigger word 0 names no choice. The silent failed receive then drops it, so Transmit has no
    // word to write back and refuses until Prt is chosen.
    Seed(1, Port(38400, TCOFmt::kPrinter), Port(115200, TCOFmt::kAmplifier),
         Port(57600, TCOFmt::kPcAppAscii), 0);
    TCOFmt* w = Open();
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Expect({}, [&] { w->BitBtn2->Click(); });
    emulator_.ClearFaults();
    // The failed receive blanked every rate box, so each one is set to its first rate to get past
    // the rate check.
    for (TComboBox* box : {w->CH1B, w->CH2B, w->CH3B})
        box->SetItemIndex(0);
    // Only ports 1 and 3 get a device. Port 2 may stay blank and is sent as 0.
    ChooseDevice(w, w->CH1D, "PC App");
    ChooseDevice(w, w->CH3D, "PC App");
    EXPECT_TRUE(Transmit(w, {{IDOK, "invalid"}}).empty());
    EXPECT_EQ(HistoryLines("Port setting"), 0);
    w->Prt->SetItemIndex(0);
    const auto writes = Transmit(w, {{IDOK, "transfer has been completed"}});
    ASSERT_EQ(writes.size(), 7u);
    // Prt item 0 is sent as word 1.
    EXPECT_EQ(writes[6].words, Words{1});
}

// Port 1 starts as an LED display with CH1B locked. The failed receive shows no box, blanks all
// six port boxes and unlocks CH1B, but Prt keeps item 1 from trigger word 2.
TEST_F(PortWindow, AFailedReceiveBlanksThePortsSilentlyAndKeepsTheTrigger) {
    Seed(1, Port(19200, TCOFmt::kLedDisplay), Port(115200, TCOFmt::kAmplifier),
         Port(19200, TCOFmt::kPcApp), 2);
    TCOFmt* w = Open();
    EXPECT_FALSE(w->CH1B->Enabled());
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Expect({}, [&] { w->BitBtn2->Click(); });
    emulator_.ClearFaults();
    for (TComboBox* box : {w->CH1B, w->CH1D, w->CH2B, w->CH2D, w->CH3B, w->CH3D})
        EXPECT_EQ(box->ItemIndex(), -1) << box->Name();
    EXPECT_TRUE(w->CH1B->Enabled());
    EXPECT_EQ(w->Prt->ItemIndex(), 1);
}

} // namespace
