// "I/O monitor" and "I/O operation" headless against the emulator: the
// buttons follow the controller's images, the operation mode hands one group
// to the user's clicks, the mode word is written only by the operation window
// and only set back where it set it, the groups, the interlock, the masks
// and failed writes, the two commands and the settings.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/tools/MonitorFixture.h"
#include "tools/Register.h"
#include "tools/ZTQMasterCIOmo.h"

#include <filesystem>

using namespace monitor_test;

namespace {

// Addresses in area C of the 32-bit input and output images. Each image is stored as the two words
// `Pair` produces.
constexpr int kInputsAddress = 118;
constexpr int kOutputsAddress = 166;

class IoWindow : public MonitorTest {
protected:
    void TearDown() override {
        // `CIOmo` is the window's global pointer. Closing the window clears it, so a test that
        // leaves the window open has it freed here.
        if (CIOmo)
            CIOmo->Free();
        MonitorTest::TearDown();
    }
    // The window in `mode` on `spindle`, its timer stopped: the test runs the
    // refreshes.
    TCIOmo* Open(int mode, int spindle, const std::string& keys = "") {
        // SpindleIndex is zero-based, and any extra keys are appended to the same [CIOmo] section
        // of the forms settings.
        WriteForms("[CIOmo]\r\nSpindleIndex=" + std::to_string(spindle - 1) + "\r\n" + keys);
        // Mode 0 opens the monitor and mode 1 opens the operation window, as the captions tested
        // below show.
        auto* w = new TCIOmo(nullptr, mode);
        CIOmo = w;
        w->Timer->SetEnabled(false);
        return w;
    }
    void SetImages(int spindle, uint32_t inputs, uint32_t outputs) {
        // `SetImages` writes each 32-bit image as its `Pair` of words at that image's address.
        emulator_.SetWords(spindle, 'C', kInputsAddress, Pair(inputs));
        emulator_.SetWords(spindle, 'C', kOutputsAddress, Pair(outputs));
    }
    // Chooses an item of `Cm` as the user does.
    static void ChooseMode(TCIOmo* w, int mode) {
        // Setting the index alone does not fire the change handler, so it is called here as a
        // user's choice would.
        w->Cm->SetItemIndex(mode);
        w->ComboBoxChange(w->Cm);
    }
    static void ChooseSpindle(TCIOmo* w, int spindle) {
        w->Sp->SetItemIndex(spindle - 1);
        w->ComboBoxChange(w->Sp);
    }
    // The bits of the buttons that are down.
    template <class Buttons> static uint32_t Down(const Buttons& buttons) {
        uint32_t bits = 0;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->Down())
                bits |= 1u << i;
        return bits;
    }
    // Every button shows its state: red and bold when down, else black.
    template <class Buttons> static void ExpectFonts(const Buttons& buttons) {
        for (TSpeedButton* b : buttons) {
            EXPECT_EQ(b->Font()->Color(), b->Down() ? clRed : clBlack) << b->Name();
            EXPECT_EQ(b->Font()->Style(), b->Down() ? fsBold : 0) << b->Name();
        }
    }
    // The masks written to the inputs or outputs, in order.
    std::vector<uint32_t> Masks(int address) {
        std::vector<uint32_t> out;
        for (const emu::Request& r : Writes())
            if (r.area == 'C' && r.address == static_cast<uint32_t>(address))
                out.push_back(Value32(r));
        return out;
    }
};

TEST_F(IoWindow, TheMonitorShowsBothImagesAndWritesNothing) {
    // The second image has a bit above the low 16, so the output image needs both of its words.
    SetImages(2, 0x0005, 0x10002); // inputs 1 and 3; outputs 2 and 17
    TCIOmo* w = Open(0, 2);
    EXPECT_EQ(w->Caption(), "I/O monitor");
    EXPECT_FALSE(w->Cm->Visible());
    EXPECT_FALSE(w->Label2->Visible());
    emulator_.ClearLog();
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Down(w->Inp), 0x0005u);
    EXPECT_EQ(Down(w->Out), 0x10002u);
    EXPECT_TRUE(w->Out[16]->Down());
    ExpectFonts(w->Inp);
    ExpectFonts(w->Out);
    EXPECT_EQ(w->Inp[0]->Caption(), "In 1");
    EXPECT_EQ(w->Out[16]->Caption(), "Out 17");
    EXPECT_FALSE(w->GroupBox1->Enabled());
    EXPECT_FALSE(w->GroupBox2->Enabled());

    // The controller changes: the monitor follows both images.
    SetImages(2, 0x8000, 0x0001);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Down(w->Inp), 0x8000u);
    EXPECT_EQ(Down(w->Out), 0x0001u);
    // The monitor only reads: no refresh in monitor mode writes anything.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(IoWindow, AModeWordBeyondOutputShowsNoModeAndEveryButtonUp) {
    SetImages(1, 0xFFFF, 0x3FFFF);
    // Mode word D0 = 3 is beyond 2, the outputs mode.
    emulator_.Set(1, 'D', 0, 3);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TCIOmo* w = Open(mode, 1);
        w->TimerTimer(w->Timer);
        // Both windows then show no mode, disable the mode list and show every button up, even
        // though every image bit is set.
        EXPECT_EQ(w->Cm->ItemIndex(), -1);
        EXPECT_FALSE(w->Cm->Enabled());
        EXPECT_FALSE(w->GroupBox1->Enabled());
        EXPECT_FALSE(w->GroupBox2->Enabled());
        EXPECT_EQ(Down(w->Inp), 0u);
        EXPECT_EQ(Down(w->Out), 0u);
        w->Free();
    }
}

TEST_F(IoWindow, TheMonitorSendsOnlyReadsOnASpindleChangeAndOnClose) {
    // D0 was set by someone other than this window, so neither the spindle change nor the close
    // may reset it.
    emulator_.Set(3, 'D', 0, 1); // a mode someone else set
    TCIOmo* w = Open(0, 3);
    w->TimerTimer(w->Timer);
    emulator_.ClearLog();
    ChooseSpindle(w, 5);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CIOmo, nullptr);
    EXPECT_FALSE(Requests('R').empty());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(emulator_.Get(3, 'D', 0), 1);
}

TEST_F(IoWindow, InputModeLoadsTheInputsOnceThenKeepsTheClicksWhileOutputsFollow) {
    SetImages(4, 0x0002, 0x0008);
    TCIOmo* w = Open(1, 4);
    EXPECT_EQ(w->Caption(), "I/O operation");
    EXPECT_TRUE(w->Cm->Visible());
    w->TimerTimer(w->Timer);
    EXPECT_EQ(w->Cm->ItemIndex(), 0);
    EXPECT_TRUE(w->Cm->Enabled());

    // Choosing mode 1 writes 1 to D0 and hands only the inputs box to the user.
    ChooseMode(w, 1);
    EXPECT_EQ(emulator_.Get(4, 'D', 0), 1);
    EXPECT_TRUE(w->GroupBox1->Enabled());
    EXPECT_FALSE(w->GroupBox2->Enabled());
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Down(w->Inp), 0x0002u);

    ClickAsUser(w->Inp[1]); // releases input 2
    ClickAsUser(w->Inp[8]); // sets input 9
    // Each click writes the whole input mask. Releasing input 2 sends 0, then setting input 9
    // sends 0x0100.
    EXPECT_EQ(Masks(kInputsAddress), (std::vector<uint32_t>{0x0000, 0x0100}));
    SetImages(4, 0x4000, 0x0030);
    w->TimerTimer(w->Timer);
    // Once the PC holds the inputs, later refreshes keep the clicked bits and ignore the
    // controller's new inputs, 0x4000.
    EXPECT_EQ(Down(w->Inp), 0x0100u);
    EXPECT_EQ(Down(w->Out), 0x0020u); // output 5 is in group 0
    ExpectFonts(w->Inp);
    ExpectFonts(w->Out);
}

TEST_F(IoWindow, NoWritesZeroAndDisablesBothBoxes) {
    SetImages(2, 0x0001, 0x0001);
    TCIOmo* w = Open(1, 2);
    w->TimerTimer(w->Timer);
    // Mode 2 writes 2 to D0 and enables the outputs box, then mode 0 writes 0 and disables both
    // boxes.
    ChooseMode(w, 2);
    EXPECT_EQ(emulator_.Get(2, 'D', 0), 2);
    EXPECT_TRUE(w->GroupBox2->Enabled());
    ChooseMode(w, 0);
    EXPECT_EQ(emulator_.Get(2, 'D', 0), 0);
    EXPECT_FALSE(w->GroupBox1->Enabled());
    EXPECT_FALSE(w->GroupBox2->Enabled());

    // Both groups follow the controller again.
    SetImages(2, 0x0004, 0x0008);
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Down(w->Inp), 0x0004u);
    EXPECT_EQ(Down(w->Out), 0x0008u);
    emulator_.ClearLog();
    w->Close();
    Application->ProcessMessages();
    EXPECT_TRUE(Writes().empty()); // the mode is already 0 where it was set
}

TEST_F(IoWindow, ASpindleChangeSetsTheModeBackBeforeTheNewSpindleIsRead) {
    TCIOmo* w = Open(1, 3);
    w->TimerTimer(w->Timer);
    ChooseMode(w, 1);
    ASSERT_EQ(emulator_.Get(3, 'D', 0), 1);
    emulator_.ClearLog();
    // Leaving a spindle whose mode this window set writes D0 = 0 there first. Every request after
    // it goes to the new spindle.
    ChooseSpindle(w, 5);
    const auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].command, 'W');
    EXPECT_EQ(requests[0].spindle, 3);
    EXPECT_EQ(requests[0].area, 'D');
    EXPECT_EQ(requests[0].address, 0u);
    EXPECT_EQ(requests[0].words, Words{0});
    EXPECT_EQ(emulator_.Get(3, 'D', 0), 0);
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].spindle, 5) << i;

    // Nothing was set on spindle 5: leaving it writes nothing, nor does the
    // close.
    emulator_.Set(5, 'D', 0, 1);
    w->TimerTimer(w->Timer);
    emulator_.ClearLog();
    ChooseSpindle(w, 6);
    w->Close();
    Application->ProcessMessages();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(emulator_.Get(5, 'D', 0), 1);
}

TEST_F(IoWindow, ANewSpindleInAModeShowsItsOwnBitsAndNotTheOldClicks) {
    TCIOmo* w = Open(1, 3);
    w->TimerTimer(w->Timer);
    ChooseMode(w, 1);
    w->TimerTimer(w->Timer);
    ClickAsUser(w->Inp[1]);
    ASSERT_EQ(Down(w->Inp), 0x0002u);
    // Spindle 5 takes its inputs from the PC already, with input 4 set.
    emulator_.Set(5, 'D', 0, 1);
    SetImages(5, 0x0008, 0);
    ChooseSpindle(w, 5);
    EXPECT_EQ(w->Cm->ItemIndex(), 1);
    EXPECT_EQ(Down(w->Inp), 0x0008u);
    ExpectFonts(w->Inp);
    emulator_.ClearLog();
    ClickAsUser(w->Inp[8]);
    // The new mask is spindle 5's input 4 plus the clicked input 9, 0x0008 | 0x0100. Input 2,
    // clicked on spindle 3, is not carried over.
    EXPECT_EQ(Masks(kInputsAddress), std::vector<uint32_t>{0x0108});
}

TEST_F(IoWindow, ClosingTheOperationWindowSetsItsModeBack) {
    TCIOmo* w = Open(1, 7);
    w->TimerTimer(w->Timer);
    ChooseMode(w, 2);
    ASSERT_EQ(emulator_.Get(7, 'D', 0), 2);
    w->Close();
    Application->ProcessMessages();
    // The close writes D0 = 0 on the spindle whose mode this window set.
    EXPECT_EQ(emulator_.Get(7, 'D', 0), 0);
}

TEST_F(IoWindow, ASpindleThatCannotBeSetBackWarnsAndTheCloseTriesAgain) {
    TCIOmo* w = Open(1, 3);
    w->TimerTimer(w->Timer);
    ChooseMode(w, 1);
    emulator_.FaultWritesTo('D', 0, emu::Fault::NoAnswer);
    {
        GTestSeam seam;
        seam.Box(IDOK, "Communication");
        // The failed set-back warns once, but the spindle still changes; the list shows "05",
        // zero-padded.
        ChooseSpindle(w, 5);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(w->Sp->Text(), "05");
    EXPECT_EQ(emulator_.Get(3, 'D', 0), 1);
    emulator_.ClearFaults();
    w->Close();
    Application->ProcessMessages();
    // The spindle that could not be set back stays remembered, so the close writes its D0 again
    // once writes succeed.
    EXPECT_EQ(emulator_.Get(3, 'D', 0), 0);
}

struct ClickCase {
    const char* name;
    // 1 for inputs, 2 for outputs; the other image must get no mask write.
    int mode;                // 1 inputs, 2 outputs
    uint32_t inputs;         // the controller's inputs
    std::vector<int> clicks; // button numbers, negative for outputs
    uint32_t down;           // the operated box afterwards
    // The number of "interlock" warnings the clicks must raise, each answered with OK.
    int refused;             // warnings 82
    std::vector<uint32_t> masks;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class IoClicks : public IoWindow, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(IoClicks, GroupsAndTheInterlockDecideWhatIsSent) {
    const ClickCase& c = GetParam();
    SetImages(1, c.inputs, 0);
    TCIOmo* w = Open(1, 1);
    w->TimerTimer(w->Timer);
    ChooseMode(w, c.mode);
    w->TimerTimer(w->Timer);
    emulator_.ClearLog();
    GTestSeam seam;
    // One expected box is queued per refused click, and `seam.Done` fails if any of them was not
    // shown.
    for (int i = 0; i < c.refused; ++i)
        seam.Box(IDOK, "interlock");
    for (int n : c.clicks)
        ClickAsUser(n > 0 ? w->Inp[static_cast<size_t>(n - 1)]
                          : w->Out[static_cast<size_t>(-n - 1)]);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(c.mode == 1 ? Down(w->Inp) : Down(w->Out), c.down);
    EXPECT_EQ(Masks(c.mode == 1 ? kInputsAddress : kOutputsAddress), c.masks);
    EXPECT_TRUE(Masks(c.mode == 1 ? kOutputsAddress : kInputsAddress).empty());
    ExpectFonts(w->Inp);
    ExpectFonts(w->Out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IoClicks,
    ::testing::Values(
        ClickCase{"OneOfAGroupReleasesTheOther", 1, 0, {5, 6}, 0x20, 0, {0x10, 0x20}},
        ClickCase{"AGroupMayBeAllUp", 1, 0, {5, 5}, 0, 0, {0x10, 0}},
        ClickCase{"GroupZeroNeverStaysDown", 1, 0x0001, {7}, 0x0001, 0, {0x0001}},
        ClickCase{"Input1LocksInputs3And4", 1, 0x0001, {3, 4}, 0x0001, 2, {}},
        ClickCase{"Input1LocksOutputs3And4", 2, 0x0001, {-3, -4}, 0, 2, {}},
        ClickCase{"Inputs8And9LockInput10", 1, 0x0180, {10}, 0x0180, 1, {}},
        ClickCase{"Inputs8And10LockInput9", 1, 0x0280, {9}, 0x0280, 1, {}},
        ClickCase{"Input10IsFreeWithInput8Up", 1, 0x0180, {8, 10}, 0x0300, 0, {0x0100, 0x0300}},
        ClickCase{"Output17GoesInTheFirstWord", 2, 0, {-17, -2}, 0x10002, 0, {0x10000, 0x10002}},
        ClickCase{"ReleasingALockedBitIsAllowed", 1, 0x0009, {4}, 0x0001, 0, {0x0001}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(IoWindow, ARefusedClickKeepsTheGroupPartnerItReleased) {
    // Input 1 is named "Stop" in group 1, and inputs 3 and 5 share group 9.
    folder_.Write("IOlist.gls", "[Input]\r\n01=1,Stop\r\n03=9,A\r\n05=9,B\r\n");
    SetImages(1, 0x0011, 0); // inputs 1 and 5
    TCIOmo* w = Open(1, 1);
    w->TimerTimer(w->Timer);
    ChooseMode(w, 1);
    w->TimerTimer(w->Timer);
    emulator_.ClearLog();
    GTestSeam seam;
    seam.Box(IDOK, "interlock");
    ClickAsUser(w->Inp[2]); // group 9 with input 5, refused under input 1
    EXPECT_TRUE(seam.Done());
    // The refused click on input 3 must not release its group partner, input 5, so the bits stay
    // 0x0011 and nothing is written.
    EXPECT_EQ(Down(w->Inp), 0x0011u);
    ExpectFonts(w->Inp);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(IoWindow, AFailedMaskWriteWarnsAndShowsTheControllersBits) {
    SetImages(6, 0, 0x0003);
    TCIOmo* w = Open(1, 6);
    w->TimerTimer(w->Timer);
    ChooseMode(w, 2);
    w->TimerTimer(w->Timer);
    ASSERT_EQ(Down(w->Out), 0x0003u);
    emulator_.FaultWritesTo('C', kOutputsAddress, emu::Fault::NoAnswer);
    GTestSeam seam;
    seam.Box(IDOK, "Communication");
    ClickAsUser(w->Out[3]);
    EXPECT_TRUE(seam.Done());
    // After the failed write the buttons show the controller's outputs, not the click, and the
    // outputs mode stays selected.
    EXPECT_EQ(Down(w->Out), 0x0003u);
    ExpectFonts(w->Out);
    EXPECT_EQ(w->Cm->ItemIndex(), 2);
}

TEST_F(IoWindow, AFailedModeWriteWarnsAndShowsTheControllersMode) {
    SetImages(6, 0x0004, 0);
    TCIOmo* w = Open(1, 6);
    w->TimerTimer(w->Timer);
    emulator_.FaultWritesTo('D', 0, emu::Fault::NoAnswer);
    GTestSeam seam;
    seam.Box(IDOK, "Communication");
    ChooseMode(w, 1);
    EXPECT_TRUE(seam.Done());
    // The failed mode write leaves the list showing the controller's mode 0, the inputs box
    // disabled and the controller's inputs.
    EXPECT_EQ(w->Cm->ItemIndex(), 0);
    EXPECT_FALSE(w->GroupBox1->Enabled());
    EXPECT_EQ(Down(w->Inp), 0x0004u);

    // The lost write may have arrived: the close sets the mode back.
    emulator_.ClearFaults();
    emulator_.Set(6, 'D', 0, 1);
    // The close still writes D0 = 0 because the lost write may have reached the controller, which
    // D0 = 1 here stands for.
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(emulator_.Get(6, 'D', 0), 0);
}

// One refresh whose read fails shows every button up; the next good read
// shows the operated inputs as the controller holds them again, so a click
// afterwards keeps what the PC set before. Either read may be the one that
// fails: the mode word's or the images'.
TEST_F(IoWindow, AfterAFailedReadTheNextGoodReadReloadsTheOperatedInputs) {
    const struct {
        const char* what;
        int passedReads; // reads of the refresh that still get their answer
    } cases[] = {{"the mode word's read fails", 0}, {"the images' read fails", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetImages(4, 0, 0x0004);
        emulator_.Set(4, 'D', 0, 0);
        TCIOmo* w = Open(1, 4);
        w->TimerTimer(w->Timer);
        ChooseMode(w, 1);
        w->TimerTimer(w->Timer);
        ClickAsUser(w->Inp[8]); // the PC sets input 9
        // The PC-set input 9 must have reached the controller before the fault, so the reload
        // after it has a bit to bring back.
        ASSERT_EQ(emulator_.GetWords(4, 'C', kInputsAddress, 2), Pair(0x0100));

        emulator_.Inject(emu::Fault::NoAnswer, 100, 'R', c.passedReads);
        w->TimerTimer(w->Timer);
        emulator_.ClearFaults();
        EXPECT_EQ(Down(w->Inp), 0u);
        w->TimerTimer(w->Timer);
        EXPECT_EQ(w->Cm->ItemIndex(), 1);
        EXPECT_EQ(Down(w->Inp), 0x0100u);
        EXPECT_EQ(Down(w->Out), 0x0004u);
        ExpectFonts(w->Inp);

        emulator_.ClearLog();
        ClickAsUser(w->Inp[11]); // input 12
        // The new mask is the reloaded input 9 plus input 12, 0x0100 | 0x0800 = 0x0900.
        EXPECT_EQ(Masks(kInputsAddress), std::vector<uint32_t>{0x0900});
        EXPECT_EQ(emulator_.GetWords(4, 'C', kInputsAddress, 2), Pair(0x0900));
        w->Free();
    }
}

TEST_F(IoWindow, EitherCommandBringsTheOpenWindowForwardInItsMode) {
    MainDispatcher().Clear();
    RegisterToolsWindows();
    WriteForms("");
    OpenContext context;
    const auto none = [](int) { ADD_FAILURE() << "no message expected"; };
    // Each pass opens the window with one command, then sends the other, which must bring the same
    // window forward and keep the first command's mode, caption and mode list.
    for (const auto& [first, second, mode, caption] :
         {std::tuple{cmd::ManualIo, cmd::MonitorIo, 1, "I/O operation"},
          std::tuple{cmd::MonitorIo, cmd::ManualIo, 0, "I/O monitor"}}) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(MainDispatcher().Dispatch(first, context, none), DispatchOutcome::Created);
        TCIOmo* w = CIOmo;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(MainDispatcher().Dispatch(second, context, none),
                  DispatchOutcome::BroughtToFront);
        EXPECT_EQ(CIOmo, w);
        EXPECT_EQ(w->Tag, mode);
        EXPECT_EQ(w->Caption(), caption);
        EXPECT_EQ(w->Cm->Visible(), mode == 1);
        w->Close();
        Application->ProcessMessages();
        ASSERT_EQ(CIOmo, nullptr);
    }
    MainDispatcher().Clear();
}

TEST_F(IoWindow, WithoutTheListTheButtonsShowTheirKeysAndOnlyDisplay) {
    // Without the list file the captions fall back to the two-digit keys, and every button shows
    // up and stays up when clicked, whatever the images hold.
    std::filesystem::remove(folder_.Dir() / "IOlist.gls");
    SetImages(1, 0x0003, 0x20000);
    TCIOmo* w = Open(1, 1);
    EXPECT_EQ(w->Inp[0]->Caption(), "01");
    EXPECT_EQ(w->Inp[15]->Caption(), "16");
    EXPECT_EQ(w->Out[17]->Caption(), "18");
    w->TimerTimer(w->Timer);
    EXPECT_EQ(Down(w->Inp), 0u);
    EXPECT_EQ(Down(w->Out), 0u);
    ChooseMode(w, 1);
    ClickAsUser(w->Inp[2]);
    EXPECT_FALSE(w->Inp[2]->Down());
    // The click still writes a mask of 0.
    EXPECT_EQ(Masks(kInputsAddress), std::vector<uint32_t>{0});
}

TEST_F(IoWindow, AOneItemOrBadListEntryOnlyDisplays) {
    // A one-item entry, a non-numeric group and a negative group each give group 0, and the second
    // item, when present, becomes the caption.
    folder_.Write("IOlist.gls", "[Input]\r\n01=4\r\n02=x,Named\r\n03=-2,Minus\r\n");
    TCIOmo* w = Open(0, 1);
    EXPECT_EQ(w->Inp[0]->Caption(), "01");
    EXPECT_EQ(w->Inp[0]->GroupIndex(), 0);
    EXPECT_EQ(w->Inp[1]->Caption(), "Named");
    EXPECT_EQ(w->Inp[1]->GroupIndex(), 0);
    EXPECT_EQ(w->Inp[2]->GroupIndex(), 0);
}

TEST_F(IoWindow, SettingsOutOfRangeFallBackAndChCountIsKept) {
    // Spindle index 41 and a 20 ms interval are out of range, so they fall back to spindle "01"
    // and 300 ms, while ChCount=7 is kept and written back.
    TCIOmo* w = Open(0, 41, "TimerInterval=20\r\nChCount=7\r\nFormTop=30\r\nFormLeft=40\r\n");
    EXPECT_EQ(w->Sp->Text(), "01");
    EXPECT_EQ(w->Timer->Interval(), 300);
    EXPECT_EQ(w->Top(), 30);
    EXPECT_EQ(w->Left(), 40);
    w->Sp->SetItemIndex(8);
    w->Close();
    Application->ProcessMessages();
    const std::string forms = folder_.Read("Forms.gin");
    // The close saves the index now selected, 8, and the interval in use, 300, not the values that
    // were read.
    EXPECT_NE(forms.find("SpindleIndex=8"), std::string::npos) << forms;
    EXPECT_NE(forms.find("ChCount=7"), std::string::npos) << forms;
    EXPECT_NE(forms.find("TimerInterval=300"), std::string::npos) << forms;
}

} // namespace
