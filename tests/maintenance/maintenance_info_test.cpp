// "Maintenance information" headless through the dialog seam against the
// emulator: the record and the memo both ways, the refusals before anything
// is sent, the life counters on a tool's memory chip and the window's place
// in the Maintenance menu.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCMainI.h"
#include "platform/DateTime.h"
#include "platform/Profile.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/maintenance/MaintenanceInfoFixture.h"

#include <functional>

using namespace maint_test;

namespace {

// The spindle list is zero-based, so Open selects this spindle through index kSpindle - 1.
constexpr int kSpindle = 3;

class MaintenanceInfo : public MaintenanceTest {
protected:
    void TearDown() override {
        if (CMainI)
            CMainI->Free();
        MaintenanceTest::TearDown();
    }
    // The debug flag goes to the window; without it the panels are locked, as one test checks.
    TCMainI* Open(bool debug = true) {
        auto* w = new TCMainI(debug, nullptr);
        CMainI = w;
        w->Sp->SetItemIndex(kSpindle - 1);
        return w;
    }
    // Fields a user would have after a receive.
    static void Fill(TCMainI* w) {
        w->HVer1->SetText("1");
        w->HVer2->SetText("2");
        w->Seri1->SetText("SN-0001");
        w->SDat->SetDateTime(EncodeDate(2025, 3, 7));
        w->KDat->SetDateTime(EncodeDate(2025, 4, 1));
        w->BDat->SetDateTime(EncodeDate(2024, 5, 13));
        w->Ruub1->SetText("1234");
        w->Mstr->SetText("1.500");
        w->Clok1->SetText("5");
        w->DFmt->SetItemIndex(2);
    }
    void SeedPages(uint8_t productionMonth = 0x03) {
        // Page 0: bytes 0 and 1 become HVer1 and HVer2, and bytes 2 to 11 the ten-byte serial.
        // Bytes 12 to 15 must survive a transmit.
        std::vector<uint8_t> p0 = {1,   2,   'A', 'B', 'C',  'D',  'E',  'F',
                                   'G', 'H', 'I', 'J', 0x11, 0x22, 0x33, 0x44};
        // Page 1 holds dates as BCD year, month, day: 0x25 0x03 0x07 reads as 2025-03-07, and 0x24
        // 0x12 0x31 as 2024-12-31. A month of 0x13 is invalid.
        std::vector<uint8_t> p1 = {
            0x25, productionMonth, 0x07, 0, 0, 0, 0, 0, 0x24, 0x12, 0x31, 0, 0, 0, 0, 0};
        // Bytes 4 to 7 carry Ruub1 (1234), and bytes 12 to 15 hold words 6 and 7, which a transmit
        // keeps.
        Put32(p1, 4, 1234);
        Put32(p1, 12, 0x00010002);
        std::vector<uint8_t> p2(16, 0);
        // Page 2: 0x23 0x06 0x15 is BDat 2023-06-15. The 300 minutes show as 5 hours in Clok1, and
        // 1234 shows as "1.234" in Mstr.
        p2[0] = 0x23;
        p2[1] = 0x06;
        p2[2] = 0x15;
        Put32(p2, 4, 300);  // minutes
        Put32(p2, 8, 1234); // thousandths of a metre
        maint_->SetPage(kSpindle, 0, PageOf(p0));
        maint_->SetPage(kSpindle, 1, PageOf(p1));
        maint_->SetPage(kSpindle, 2, PageOf(p2));
        // R8 appears as the DFmt index after a receive, 1 here; a transmit writes Fill's 2 back to
        // it.
        emulator_.Set(kSpindle, 'R', 8, 1);
        emulator_.Set(kSpindle, 'C', 7, 0x0102);
    }
    // Answers the question with Yes and then the result message with OK; `outcome` is the text
    // expected of that message.
    void Transmit(TCMainI* w, const char* outcome) {
        Click(w->BitBtn1, {{IDYES, "Transmit"}, {IDOK, outcome}});
    }
    // Where in the write log the first write to `area` `address` stands (-1:
    // none).
    int FirstWrite(char area, uint32_t address, int16_t value) {
        const auto writes = Writes();
        for (size_t i = 0; i < writes.size(); ++i)
            if (writes[i].area == area && writes[i].address == address &&
                writes[i].words.at(0) == value)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(MaintenanceInfo, ReceiveShowsTheRecord) {
    SeedPages();
    TCMainI* w = Open();
    Click(w->BitBtn2, {{IDOK, "completed"}});
    EXPECT_EQ(w->SVer->Caption(), "1.01.05");
    EXPECT_EQ(w->FVer->Caption(), "1.02");
    EXPECT_EQ(w->HVer1->Text(), "1");
    EXPECT_EQ(w->HVer2->Text(), "2");
    EXPECT_EQ(w->Seri1->Text(), "ABCDEFGHIJ"); // all ten, unterminated
    EXPECT_EQ(w->SDat->Date(), EncodeDate(2025, 3, 7));
    EXPECT_EQ(w->KDat->Date(), EncodeDate(2024, 12, 31));
    EXPECT_EQ(w->BDat->Date(), EncodeDate(2023, 6, 15));
    EXPECT_EQ(w->Ruub1->Text(), "1234");
    EXPECT_EQ(w->Clok1->Text(), "5"); // 300 minutes
    EXPECT_EQ(w->Mstr->Text(), "1.234");
    EXPECT_EQ(w->DFmt->ItemIndex(), 1);
    EXPECT_EQ(HistoryLines(), 0);
}

TEST_F(MaintenanceInfo, AnInvalidDateShowsTheYear2000AndTheReadingGoesOn) {
    // Month 0x13 fails the date check: a "production date" message comes first, SDat shows
    // 2000-01-01, and the later fields are still read.
    SeedPages(0x13);
    TCMainI* w = Open();
    Click(w->BitBtn2, {{IDOK, "production date"}, {IDOK, "completed"}});
    EXPECT_EQ(w->SDat->Date(), EncodeDate(2000, 1, 1));
    EXPECT_EQ(w->KDat->Date(), EncodeDate(2024, 12, 31));
    EXPECT_EQ(w->Seri1->Text(), "ABCDEFGHIJ");
    EXPECT_EQ(w->Mstr->Text(), "1.234");

    // A spindle that does not answer leaves every field as it was.
    emulator_.SilenceSpindle(kSpindle);
    Click(w->BitBtn2, {{IDOK, "Communication"}});
    EXPECT_EQ(w->Ruub1->Text(), "1234");
}

TEST_F(MaintenanceInfo, NoToTheQuestionSendsNothing) {
    TCMainI* w = Open();
    Fill(w);
    emulator_.ClearLog();
    Click(w->BitBtn1, {{IDNO, "Transmit"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines(), 0);
}

TEST_F(MaintenanceInfo, TransmitWritesTheRecordAndOneHistoryLine) {
    // R249 = 2 is a tool kind without a chip (only kinds 0 and 3 have one), so this transmit
    // writes only the record.
    emulator_.Set(kSpindle, 'R', 249, 2);
    TCMainI* w = Open();
    Fill(w);
    w->Seri1->SetText("0123456789");
    emulator_.ClearLog();
    Transmit(w, "completed");
    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    // The record write starts with 15 to C324 and ends with 0 to C232.
    EXPECT_EQ(writes.front().address, 324u);
    EXPECT_EQ(writes.front().words, std::vector<int16_t>({15}));
    EXPECT_EQ(writes.back().address, 232u);
    EXPECT_EQ(writes.back().words, std::vector<int16_t>({0}));
    EXPECT_EQ(HistoryLines(), 1);
    EXPECT_NE(History().find("Maintenance information"), std::string::npos);

    const auto p0 = PageBytes(kSpindle, 0);
    EXPECT_EQ(std::vector<uint8_t>(p0.begin(), p0.begin() + 12),
              std::vector<uint8_t>({1, 2, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    const auto p1 = PageBytes(kSpindle, 1);
    EXPECT_EQ(std::vector<uint8_t>(p1.begin(), p1.begin() + 3),
              std::vector<uint8_t>({0x25, 0x03, 0x07}));
    // Page 2 word 3 holds Clok1 in minutes (5 × 60 = 300), and word 5 holds Mstr in thousandths
    // (1.500 becomes 1500).
    EXPECT_EQ(maint_->GetPage(kSpindle, 2)[3], 300); // 5 h as minutes
    EXPECT_EQ(maint_->GetPage(kSpindle, 2)[5], 1500);
    EXPECT_EQ(emulator_.Get(kSpindle, 'R', 8), 2);

    // A write the controller refuses: warning 6, and the attempt is logged.
    tool_->SetCommandBehaviour(emu::ToolModel::Command::Stuck);
    Transmit(w, "Communication");
    EXPECT_EQ(HistoryLines(), 2);
}

TEST_F(MaintenanceInfo, WithoutTheDebugFlagTheFieldsAreLockedButSent) {
    TCMainI* w = Open(false);
    EXPECT_FALSE(w->ProhibitionPanel->Enabled());
    EXPECT_FALSE(w->GroupBox2->Enabled());
    Fill(w);
    // Set from code, HVer1 passes the locked panel, and its 7 lands in byte 0 of page 0.
    w->HVer1->SetText("7");
    Transmit(w, "completed");
    EXPECT_EQ(PageBytes(kSpindle, 0)[0], 7);
    EXPECT_EQ(maint_->GetPage(kSpindle, 1)[3], 1234);
}

TEST_F(MaintenanceInfo, TransmitIsShownAtUserLevelOneOnly) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        DBase->UserLevel = level;
        TCMainI* w = Open();
        EXPECT_EQ(w->BitBtn1->Visible(), level == 1);
        EXPECT_TRUE(w->BitBtn2->Visible());
        EXPECT_FALSE(w->BitBtn3->Visible());
        w->Free();
    }
}

TEST_F(MaintenanceInfo, FieldsThatCannotBeSentAreRefusedBeforeTheQuestion) {
    // Each case starts from Fill and spoils one field. The refusal comes before the Transmit
    // question, so the emulator log stays empty; an empty serial, HVer2 or Clok1 all bring the
    // same "serial number" text.
    const std::pair<std::function<void(TCMainI*)>, const char*> cases[] = {
        {[](TCMainI* w) { w->Seri1->SetText(""); }, "serial number"},
        {[](TCMainI* w) { w->HVer2->SetText(""); }, "serial number"},
        {[](TCMainI* w) { w->Clok1->SetText(""); }, "serial number"},
        {[](TCMainI* w) { w->Ruub1->SetText("12a"); }, "invalid"},
        {[](TCMainI* w) { w->Mstr->SetText("x"); }, "invalid"},
        {[](TCMainI* w) { w->HVer1->SetText("one"); }, "invalid"},
        {[](TCMainI* w) {
             w->Seri1->SetText("\xC3\x84"
                               "BCDEFGHIJ");
         },
         "invalid"}, // 11 bytes
        {[](TCMainI* w) { w->BDat->SetDateTime(EncodeDate(1999, 12, 31)); }, "invalid"},
        {[](TCMainI* w) { w->DFmt->SetItemIndex(-1); }, "invalid"},
    };
    TCMainI* w = Open();
    for (const auto& [spoil, text] : cases) {
        SCOPED_TRACE(text);
        Fill(w);
        spoil(w);
        emulator_.ClearLog();
        Click(w->BitBtn1, {{IDOK, text}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_EQ(HistoryLines(), 0);
}

TEST_F(MaintenanceInfo, TheTorqueFieldsOfPagesZeroAndOneSurvive) {
    SeedPages();
    TCMainI* w = Open();
    Fill(w);
    Transmit(w, "completed");
    const auto p0 = PageBytes(kSpindle, 0), p1 = PageBytes(kSpindle, 1);
    EXPECT_EQ(std::vector<uint8_t>(p0.begin() + 12, p0.end()),
              std::vector<uint8_t>({0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(maint_->GetPage(kSpindle, 1)[6], 0x0001);
    EXPECT_EQ(maint_->GetPage(kSpindle, 1)[7], 0x0002);
}

TEST_F(MaintenanceInfo, ToolsWithAChipGetTheLifeCountersFirst) {
    for (int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        const int spindle = 4 + kind;
        emulator_.Set(spindle, 'R', 249, static_cast<int16_t>(kind));
        TCMainI* w = Open();
        // Open selects kSpindle, so the spindle is set again. Each kind uses its own spindle, 4 to
        // 7, so chip traces do not mix.
        w->Sp->SetItemIndex(spindle - 1);
        Fill(w);
        emulator_.ClearLog();
        Transmit(w, "completed");
        const bool chip = kind == 0 || kind == 3;
        if (chip) {
            // Item K gets Ruub1's 1234 as six digits, and item M gets Mstr's 1.500 in thousandths,
            // "001500".
            EXPECT_EQ(chip_->Trace(spindle), "DJ DK DL DM E");
            EXPECT_EQ(chip_->Item(spindle, 'K'), "001234");
            EXPECT_EQ(chip_->Item(spindle, 'M'), "001500");
            EXPECT_GE(FirstWrite('C', 410, 0x4440), 0);
            // The chip's write to C410 must come before the record's first write to C324.
            EXPECT_LT(FirstWrite('C', 410, 0x4440), FirstWrite('C', 324, 15));
            // C425 and D8616 are set to 2 and 1 for the chip session and reset to 0 after it.
            EXPECT_EQ(WritesTo('C', 425), std::vector<std::vector<int16_t>>({{2}, {0}}));
            EXPECT_EQ(WritesTo('D', 8616), std::vector<std::vector<int16_t>>({{1}, {0}}));
        } else {
            EXPECT_TRUE(chip_->Requests(spindle).empty());
            EXPECT_TRUE(WritesTo('C', 425).empty());
        }
        w->Free();
    }
}

TEST_F(MaintenanceInfo, AFailingChipClosesItsSessionAndShowsTheFailure) {
    emulator_.Set(kSpindle, 'R', 249, 0);
    // The chip refuses the first life counter item.
    chip_->RefuseItem('J');
    TCMainI* w = Open();
    Fill(w);
    emulator_.ClearLog();
    Transmit(w, "Communication");
    // Even though item J is refused, both session words are still reset to 0, and the record and
    // its history line follow.
    EXPECT_EQ(WritesTo('C', 425), std::vector<std::vector<int16_t>>({{2}, {0}}));
    EXPECT_EQ(WritesTo('D', 8616), std::vector<std::vector<int16_t>>({{1}, {0}}));
    EXPECT_EQ(emulator_.Get(kSpindle, 'C', 425), 0);
    EXPECT_EQ(emulator_.Get(kSpindle, 'D', 8616), 0);
    // The record itself still went to the controller.
    EXPECT_EQ(maint_->GetPage(kSpindle, 1)[3], 1234);
    EXPECT_EQ(HistoryLines(), 1);
}

TEST_F(MaintenanceInfo, TheMemoGoesLineByLine) {
    TCMainI* w = Open();
    w->PageControl->SetActivePage(w->TabSheet2);
    w->Memo->Lines()->Assign({"first", "second", "third"});
    Transmit(w, "completed");
    std::string stored;
    // Pages 13 to 31 are 19 pages of 16 bytes, 304 in all. Each line is stored with CR LF and the
    // rest is zero-filled: 22 bytes of text, then 282 zeros.
    for (int page = 13; page <= 31; ++page) {
        const auto bytes = PageBytes(kSpindle, page);
        stored.append(bytes.begin(), bytes.end());
    }
    const std::string text = "first\r\nsecond\r\nthird\r\n";
    EXPECT_EQ(stored.substr(0, text.size()), text);
    EXPECT_EQ(stored.substr(text.size()), std::string(304 - text.size(), '\0'));
    EXPECT_EQ(HistoryLines(), 1);

    // Text beyond the plain letters comes back as it went.
    const std::vector<std::string> lines = {"Gr\xC3\xB6\xC3\x9F"
                                            "e",
                                            "\xE2\x84\x96 5 \xE2\x80\x93 ok"};
    // These lines must survive a transmit, a clear with BitBtn5 and a receive unchanged.
    w->Memo->Lines()->Assign(lines);
    Transmit(w, "completed");
    Click(w->BitBtn5, {});
    EXPECT_EQ(w->Memo->Lines()->Count(), 0);
    Click(w->BitBtn2, {{IDOK, "completed"}});
    EXPECT_EQ(w->Memo->Lines()->ToVector(), lines);
    EXPECT_EQ(HistoryLines(), 2);
}

TEST_F(MaintenanceInfo, AnOldMemoReadsAsWindows1252) {
    // The old memo's bytes are read as Windows-1252 and turned into UTF-8, and CR LF splits the
    // lines.
    maint_->SetPage(kSpindle, 13, PageOf({'G', 'r', 0xF6, 0xDF, 'e', '\r', '\n', 'x'}));
    TCMainI* w = Open();
    w->PageControl->SetActivePage(w->TabSheet2);
    Click(w->BitBtn2, {{IDOK, "completed"}});
    EXPECT_EQ(w->Memo->Lines()->ToVector(), std::vector<std::string>({"Gr\xC3\xB6\xC3\x9F"
                                                                      "e",
                                                                      "x"}));
}

TEST_F(MaintenanceInfo, AMemoBeyond304BytesIsRefused) {
    TCMainI* w = Open();
    w->PageControl->SetActivePage(w->TabSheet2);
    w->Memo->Lines()->Assign({std::string(303, 'x')}); // with CR LF: 305 bytes
    emulator_.ClearLog();
    // The memo is refused with "too long" before anything is sent. 302 bytes plus CR LF is exactly
    // 304 and goes through.
    Click(w->BitBtn1, {{IDOK, "too long"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    w->Memo->Lines()->Assign({std::string(302, 'x')});
    Transmit(w, "completed");
}

TEST_F(MaintenanceInfo, TheKeypadTakesItsCaptionFromTheLabel) {
    TCMainI* w = Open();
    w->Ruub1->SetText("5");
    // Enter on Ruub1 opens the keypad captioned with its label. The first pass types 42 and the
    // second cancels with Escape, so Ruub1 reads "42" both times; the order of the two passes
    // matters.
    for (const char* keys : {"42\r", "\x1b"}) {
        GTestSeam seam;
        seam.Modal([keys](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            EXPECT_EQ(k.Caption(), "Total operation number");
            for (const char* c = keys; *c; ++c) {
                char key = *c;
                k.FormKeyPress(&k, key);
            }
        });
        char enter = '\r';
        w->EditKeyPress(w->Ruub1, enter);
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(w->Ruub1->Text(), "42"); // Escape keeps it
    }
}

TEST_F(MaintenanceInfo, TheMenuPassesTheDebugFlagAndTheSpindleIsKept) {
    // The stored index 40 is beyond the spindle list, so the window falls back to index 0, "01".
    WritePrivateProfileString("CMainI", "SpindleIndex", "40", FormsFile());
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    // debugMenuVisible is passed on as the debug flag, which enables ProhibitionPanel.
    context.debugMenuVisible = true;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MaintenanceInformation, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CMainI, nullptr);
    EXPECT_EQ(CMainI->Sp->Text(), "01"); // an index beyond the list falls back
    EXPECT_TRUE(CMainI->ProhibitionPanel->Enabled());
    // Index 11 is spindle "12". Closing stores it, and the next window opens on it.
    CMainI->Sp->SetItemIndex(11);
    CMainI->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CMainI, nullptr);
    context.debugMenuVisible = false;
    MainDispatcher().Dispatch(cmd::MaintenanceInformation, context, [](int) {});
    ASSERT_NE(CMainI, nullptr);
    EXPECT_EQ(CMainI->Sp->Text(), "12");
    EXPECT_FALSE(CMainI->ProhibitionPanel->Enabled());
    MainDispatcher().Clear();
}

} // namespace
