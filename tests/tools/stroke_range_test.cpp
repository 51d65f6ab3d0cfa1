// "Stroke range" headless through the dialog seam against the emulator's
// stroke range block.
#include "platform/Profile.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterCSRng.h"

using namespace settings_test;

namespace {

// The block's five words are the upper stroke in hundredths as two words (high word first), the
// lower stroke the same way, and then 0x8000 joined with the output bit. For example, 10.00 sends
// 0 and 1000, and output bit 3 makes the last word 0x8003.
constexpr uint32_t kBlock = 47216; // R047216, 5 words

// Open takes a 1-based spindle number, so Open(4) selects list index 3.
class StrokeRangeWindow : public SettingsTest {
protected:
    TCSRng* Open(int spindle) {
        TCSRng* w = SettingsTest::Open(CSRng);
        w->Sp->SetItemIndex(spindle - 1);
        return w;
    }
};

struct TransmitCase {
    const char* name;
    const char* upper;
    const char* lower;
    const char* outputBit; // "Forms.gin" [CSRng] OutputBit; null: as it stands (the first
                           // case finds it missing)
    std::vector<Box> boxes;
    Words sent; // the block written; empty: nothing is written
};

// A transmit that goes through shows two boxes: the question, answered Yes, and then the
// completion notice.
const std::vector<Box> kSent = {{IDYES, "Transmit the data"},
                                {IDOK, "transfer has been completed"}};

TEST_F(StrokeRangeWindow, TransmitChecksTheStrokesAndSendsTheBlock) {
    // In the third case, 12.345 becomes 1234 (0x04D2) and -0.01 becomes the two-word value 0xFFFF
    // 0xFFFF. With no OutputBit key, or with 300, the last word holds 7.
    const TransmitCase cases[] = {
        {"equal strokes pass", "10.00", "10.00", nullptr, kSent, {0, 1000, 0, 1000, W(0x8007)}},
        {"crossed strokes", "5.00", "5.01", nullptr, {{IDOK, "lower stroke is greater"}}, {}},
        {"rounding and a negative stroke",
         "12.345",
         "-0.01",
         "3",
         kSent,
         {0, 0x04D2, W(0xFFFF), W(0xFFFF), W(0x8003)}},
        {"an output bit outside 0..255", "1.00", "0.00", "300", kSent, {0, 100, 0, 0, W(0x8007)}},
        {"an empty upper stroke", "", "1.00", nullptr, {{IDOK, "invalid"}}, {}},
        {"a lower stroke that is no number", "1.00", "x", nullptr, {{IDOK, "invalid"}}, {}},
    };
    // History lines pile up across the cases, so the expected count is the number of cases so far
    // that sent a block.
    int logged = 0;
    for (const TransmitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is written only when a case gives one, so 300 stays in force for the cases after
        // it, which are refused before anything is sent.
        if (c.outputBit)
            WritePrivateProfileString("CSRng", "OutputBit", c.outputBit, FormsFile());
        TCSRng* w = Open(4);
        w->Upp->SetText(c.upper);
        w->Low->SetText(c.lower);
        // Clearing the log just before the click makes the log size count only this case's
        // traffic.
        emulator_.ClearLog();
        GTestSeam seam;
        for (const auto& [reply, text] : c.boxes)
            seam.Box(reply, text);
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
        const auto writes = Writes();
        if (c.sent.empty()) {
            EXPECT_EQ(emulator_.LogSize(), 0u);
        } else {
            ++logged;
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].spindle, 4);
            EXPECT_EQ(writes[0].address, kBlock);
            EXPECT_EQ(writes[0].words, c.sent);
        }
        EXPECT_EQ(HistoryLines("Stroke range"), logged);
        w->Free();
    }
}

// The window reads 12 from the profile, and after the close the key still holds 12. Answering No
// to the question sends nothing and logs nothing.
TEST_F(StrokeRangeWindow, TheOutputBitIsKeptAndNoAnswerSendsNothing) {
    WritePrivateProfileString("CSRng", "OutputBit", "12", FormsFile());
    TCSRng* w = Open(1);
    EXPECT_EQ(w->OutputBit(), 12);
    w->Upp->SetText("2.00");
    w->Low->SetText("1.00");
    emulator_.ClearLog();
    Expect({{IDNO, "Transmit the data"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("Stroke range"), 0);
    w->Close();
    // Lets the close run before the profile is read back.
    Application->ProcessMessages();
    EXPECT_EQ(GetPrivateProfileInt("CSRng", "OutputBit", -1, FormsFile()), 12);
}

// A receive turns the words back into text, including the negative two-word lower stroke. A
// receive that fails clears both fields, so a transmit afterwards is refused as invalid.
TEST_F(StrokeRangeWindow, ReceiveShowsBothStrokesAndAFailedOneEmptiesThem) {
    emulator_.SetWords(2, 'R', kBlock, {0, 1234, W(0xFFFF), W(0xFFFF), W(0x8005)});
    TCSRng* w = Open(2);
    Expect({{IDOK, "transfer has been completed"}}, [&] { w->BitBtn2->Click(); });
    EXPECT_EQ(w->Upp->Text(), "12.34");
    EXPECT_EQ(w->Low->Text(), "-0.01");

    emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
    Expect({{IDOK, "Communication"}}, [&] { w->BitBtn2->Click(); });
    emulator_.ClearFaults();
    EXPECT_EQ(w->Upp->Text(), "");
    EXPECT_EQ(w->Low->Text(), "");
    emulator_.ClearLog();
    Expect({{IDOK, "invalid"}}, [&] { w->BitBtn1->Click(); });
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

// A write the spindle never answers still adds one history line, after the Communication box.
TEST_F(StrokeRangeWindow, FailedWriteWarnsAndIsLogged) {
    TCSRng* w = Open(3);
    w->Upp->SetText("3.00");
    w->Low->SetText("1.00");
    emulator_.Inject(emu::Fault::NoAnswer, 100, 'W');
    Expect({{IDYES, "Transmit the data"}, {IDOK, "Communication"}}, [&] { w->BitBtn1->Click(); });
    emulator_.ClearFaults();
    EXPECT_EQ(HistoryLines("Stroke range"), 1);
}

} // namespace
