// The fieldbus settings window headless through the dialog seam against the
// emulator's settings words and its fieldbus handshake.
#include "platform/ui/ExtCtrls.h"
#include "tests/emulator/SettingsModel.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterCAnyb.h"

#include <chrono>

using namespace settings_test;

namespace {

// Runs the fieldbus window against the emulator. A `SettingsModel` drives the emulator's fieldbus
// handshake.
class FieldbusWindow : public SettingsTest {
protected:
    void SetUp() override {
        // The model is created after the base SetUp and released only after the base TearDown.
        SettingsTest::SetUp();
        model_ = std::make_unique<emu::SettingsModel>(emulator_);
    }
    void TearDown() override {
        SettingsTest::TearDown();
        model_.reset();
    }
    TCAnyb* Open(int spindle) {
        TCAnyb* w = SettingsTest::Open(CAnyb);
        // Spindle n is at index n - 1 in the list.
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
    // Address, mask and gateway as octets.
    static void SetAddresses(TCAnyb* w, const std::array<std::array<int, 4>, 3>& octets) {
        // Row 0 holds the address, row 1 the mask and row 2 the gateway. `AddressEdit` numbers the
        // octets from 1 to 4.
        for (int a = 0; a < 3; ++a)
            for (int i = 1; i <= 4; ++i)
                w->AddressEdit(a, i)->SetText(std::to_string(octets[a][i - 1]));
    }
    // Flattens the rows as a * 4 + i - 1, so the gateway's last octet is at index 11.
    static std::array<std::string, 12> Addresses(TCAnyb* w) {
        std::array<std::string, 12> out;
        for (int a = 0; a < 3; ++a)
            for (int i = 1; i <= 4; ++i)
                out[static_cast<size_t>(a * 4 + i - 1)] = w->AddressEdit(a, i)->Text();
        return out;
    }
    // Every field filled and valid.
    static void Fill(TCAnyb* w) {
        // Type selection 1 is the choice that enables the extension box, and device type 4 reads
        // back as "EtherNet/IP".
        w->Use->SetItemIndex(1);
        w->Mon->SetItemIndex(4);
        w->ComCheck->SetItemIndex(1);
        SetAddresses(w, {{{1, 2, 3, 4}, {255, 255, 255, 0}, {192, 168, 0, 254}}});
        w->Edit_StationName->SetText("press-line-07");
    }
    void Receive(TCAnyb* w) {
        Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    }
    // Transmit answered Yes, then its two notices.
    void TransmitSent(TCAnyb* w) {
        Expect({{IDYES, "Transmit the data"},
                {IDOK, "transfer has been completed"},
                {IDOK, "Restart the controller"}},
               [&] { w->BitBtn1->Click(); });
    }
    void ReceiveFails(TCAnyb* w) {
        Expect({{IDOK, "Communication"}}, [&] { w->BitBtn2->Click(); });
    }

    std::unique_ptr<emu::SettingsModel> model_;
};

// Checks that every block is written in one fixed order and that a receive restores every field
// from those words.
TEST_F(FieldbusWindow, TransmitWritesTheBlocksInOrderAndTellsToRestart) {
    TCAnyb* w = Open(6);
    Fill(w);
    w->CheckBox_Anybus->SetChecked(true);
    w->CheckBox_Use_IP->SetChecked(true);
    w->Edit_StationName->SetText("ABCDEFGHIJKLMNOP");
    emulator_.ClearLog();
    TransmitSent(w);

    struct Block {
        uint32_t address;
        Words words;
    };
    const Block expected[] = {
        {13, {4, 0, 1}},
        {22, {1, 1}},
        {28, {1, 0}},
        {16, {0x0102, 0x0304}},
        {18, {W(0xFFFF), W(0xFF00)}},
        {20, {W(0xC0A8), 0x00FE}},
        {30, {0x4142, 0x4344, 0x4546, 0x4748, 0x494A, 0x4B4C, 0x4D4E, 0x4F50}},
        {50, {0}},
        {40, {0}},
    };
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), std::size(expected));
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].spindle, 6);
        EXPECT_EQ(writes[i].area, 'R');
        EXPECT_EQ(writes[i].address, expected[i].address);
        EXPECT_EQ(writes[i].words, expected[i].words);
    }
    EXPECT_EQ(HistoryLines("Anybus"), 1);

    // Clearing the name before the receive proves the name shown afterwards comes from the words
    // just written.
    w->Edit_StationName->SetText("");
    Receive(w);
    EXPECT_EQ(w->Edit_StationName->Text(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(w->Mon->Text(), "EtherNet/IP");
    EXPECT_EQ(w->Use->ItemIndex(), 1);
    EXPECT_EQ(w->ComCheck->ItemIndex(), 1);
    EXPECT_TRUE(w->CheckBox_Anybus->Checked());
    EXPECT_TRUE(w->CheckBox_Use_IP->Checked());
    EXPECT_FALSE(w->CheckBox_Use_SN->Checked());
    EXPECT_EQ(Addresses(w), (std::array<std::string, 12>{"1", "2", "3", "4", "255", "255", "255",
                                                         "0", "192", "168", "0", "254"}));
}

TEST_F(FieldbusWindow, TheStopSignalIsSentAsWireWhateverWasReceived) {
    // The stop signal word at R14 is 2 here, and the first word, 1, is not the type selection that
    // enables the extension box.
    emulator_.SetWords(2, 'R', 13, {1, 2, 0});
    TCAnyb* w = Open(2);
    Receive(w);
    EXPECT_EQ(w->Sig->ItemIndex(), 2);
    EXPECT_FALSE(w->CheckBox_Anybus->Enabled());
    Fill(w);
    emulator_.ClearLog();
    TransmitSent(w);
    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    // Whatever stop signal was received, the transmit writes 0 in its place.
    EXPECT_EQ(writes[0].words, (Words{4, 0, 1}));
}

TEST_F(FieldbusWindow, ChoosingAnybusEnablesTheExtensionBox) {
    TCAnyb* w = Open(1);
    EXPECT_FALSE(w->CheckBox_Anybus->Enabled());
    w->Use->SetItemIndex(1);
    // Only type selection 1 enables the extension box, and going back to 0 disables it again.
    EXPECT_TRUE(w->CheckBox_Anybus->Enabled());
    w->Use->SetItemIndex(0);
    EXPECT_FALSE(w->CheckBox_Anybus->Enabled());
}

TEST_F(FieldbusWindow, AProfinetSpindleShowsTheAddressesItsModuleReports) {
    emulator_.SetWords(3, 'R', 13, {5, 0, 1});
    emulator_.SetWords(3, 'R', 16, {0x0A00, 0x0001, W(0xFFFF), 0, 0x0A00, 0x00FE});
    // For device type 5, the addresses shown come from the module's block at C800, not from R16.
    // The words 0xC0A8 and 0x0105 give 192.168.1.5.
    emulator_.SetWords(3, 'C', 800, {W(0xC0A8), 0x0105, W(0xFFFF), W(0xFF00), W(0xC0A8), 0x0101});
    TCAnyb* w = Open(3);
    Receive(w);
    EXPECT_EQ(w->Mon->Text(), "PROFINET I/O");
    EXPECT_EQ(Addresses(w), (std::array<std::string, 12>{"192", "168", "1", "5", "255", "255",
                                                         "255", "0", "192", "168", "1", "1"}));
}

TEST_F(FieldbusWindow, AProfinetHandshakeThatNeverEndsFailsAfterAboutThreeSecondsAndEmpties) {
    emulator_.SetWords(3, 'R', 13, {5, 1, 1});
    // With zero fieldbus reads the model never completes the handshake, so the receive must give
    // up on its own.
    model_->SetFieldbusReads(0);
    TCAnyb* w = Open(3);
    Fill(w);
    w->CheckBox_Use_IP->SetChecked(true);
    w->CheckBox_Use_SN->SetChecked(true);
    w->CheckBox_Anybus->SetChecked(true);
    const auto start = std::chrono::steady_clock::now();
    ReceiveFails(w);
    // A lower bound of 2.8 s allows for timer slack around the roughly three-second limit the
    // test's name states.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2800));
    EXPECT_EQ(w->Use->ItemIndex(), -1);
    EXPECT_EQ(w->Sig->ItemIndex(), -1);
    EXPECT_EQ(w->Mon->ItemIndex(), -1);
    EXPECT_FALSE(w->CheckBox_Use_IP->Checked());
    EXPECT_FALSE(w->CheckBox_Use_SN->Checked());
    EXPECT_EQ(Addresses(w), (std::array<std::string, 12>{}));
    EXPECT_EQ(w->Edit_StationName->Text(), "");
    // What the window keeps.
    EXPECT_EQ(w->ComCheck->ItemIndex(), 1);
    EXPECT_TRUE(w->CheckBox_Anybus->Checked());

    emulator_.ClearLog();
    // Once the fields are emptied, transmit refuses with "invalid" before sending any frame.
    Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("Anybus"), 0);
}

TEST_F(FieldbusWindow, TransmitRefusesWhatIsNotChosenOrNoAddressOrNoAsciiName) {
    struct Case {
        const char* name;
        std::function<void(TCAnyb*)> spoil;
    };
    // Each case spoils one field of a fully filled form. `Fill` runs again before each case, so
    // earlier spoils do not carry over.
    const Case cases[] = {
        {"no device type", [](TCAnyb* w) { w->Mon->SetItemIndex(-1); }},
        {"no type selection", [](TCAnyb* w) { w->Use->SetItemIndex(-1); }},
        {"no communication check", [](TCAnyb* w) { w->ComCheck->SetItemIndex(-1); }},
        {"an empty octet", [](TCAnyb* w) { w->AddressEdit(1, 3)->SetText(""); }},
        {"an octet above 255", [](TCAnyb* w) { w->AddressEdit(2, 4)->SetText("256"); }},
        {"a name that is no ASCII",
         [](TCAnyb* w) { w->Edit_StationName->SetText("Pr\xC3\xA4sse"); }},
    };
    TCAnyb* w = Open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(w);
        c.spoil(w);
        emulator_.ClearLog();
        Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_EQ(HistoryLines("Anybus"), 0);
}

TEST_F(FieldbusWindow, AFailedWriteWarnsOnceAndIsLogged) {
    TCAnyb* w = Open(1);
    Fill(w);
    // The first three writes get their answers and the fourth gets none, so the transmit stops
    // partway through.
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'W', 3);
    Expect({{IDYES, "Transmit the data"}, {IDOK, "Communication"}}, [&] { w->BitBtn1->Click(); });
    emulator_.ClearFaults();
    EXPECT_EQ(HistoryLines("Anybus"), 1);
    // The blocks before the failure stay written.
    EXPECT_EQ(Mem(1, 'R', 13, 3), (Words{4, 0, 1}));
}

} // namespace
